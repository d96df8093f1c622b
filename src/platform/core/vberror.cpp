/*
 * Builds the what() text once, at construction: number 6 with "Overflow" gives "(6) Overflow".
 */
#include "platform/core/vberror.h"

namespace core {

VbError::VbError(long number, QString description, QString source)
    : number_(errorNumber(number)), description_(std::move(description)), source_(std::move(source)),
      what_(QStringLiteral("(%1) %2").arg(number_).arg(description_).toStdString()) {}

} // namespace core
