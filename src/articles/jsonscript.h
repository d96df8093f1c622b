#pragma once
// cJSONScript: runs a small dialogue script written as JSON - texts and
// commands that show a message, ask for a text, choose among cases, set and
// read variables, compare two values, or leave a function placeholder
// "<%NAME(params)%>" in the output. Failures inside a script are raised to
// the caller of Eval as core::VbError.
#include "articles/json.h"

#include <QHash>
#include <QString>

namespace articles {

class JsonScript {
public:
    // Reads and runs the script; a text the reader finds faults in is shown
    // under "Parser Error" and gives an empty text.
    QString Eval(const QString& script);
    // One script value's output.
    QString ExecCommand(const json::Value& value);

    // Evaluations begun and not yet returned.
    int nesting() const { return nesting_; }

    static constexpr int MaxNesting = 40;
    static const QString NestingExceeded;

private:
    QString command(const QString& name, const json::Value& value);
    QString evalMember(const json::Value& args, const char* name);

    int nesting_ = 0;
    QHash<QString, QString> variables_;
};

} // namespace articles
