/*
 * Fails the running test when an unscripted dialog appears or when prepared answers are left
 * unused.
 */
#include "scripted_ui.h"

namespace testsupport {

ScriptedUi::ScriptedUi() : guard_(port_) {
    port_.onUnexpected = [](const QString& what) { ADD_FAILURE() << what.toStdString(); };
}

ScriptedUi::~ScriptedUi() {
    if (!port_.allAnswered())
        ADD_FAILURE() << "quedaron respuestas preparadas sin usar";
}

} // namespace testsupport
