#pragma once
// The three-answer error handling of the program's routines, written once.
//
// A routine is a list of steps. When a step raises a VbError the routine asks
// its error dialog, which answers like an Abort/Retry/Ignore box:
//   4 (Retry)  runs the failing step again,
//   5 (Ignore) goes on with the next step,
//   anything else leaves the routine.
#include "platform/core/vberror.h"

#include <functional>
#include <initializer_list>
#include <vector>

namespace core {

constexpr int AnswerAbort = 3;
constexpr int AnswerRetry = 4;
constexpr int AnswerIgnore = 5;

using Step = std::function<void()>;
using ErrorAnswer = std::function<int(const VbError&)>;

enum class StepsOutcome {
    Completed,   // every step ran (some may have been skipped with 5)
    Left,        // the dialog answered something other than 4 or 5
};

// Runs the steps in order with the answers above. Exceptions other than
// VbError pass through untouched.
StepsOutcome runSteps(const std::vector<Step>& steps, const ErrorAnswer& onError);

// One step, repeated on 4; true when it finally ran or was skipped with 5,
// false when the routine must be left.
bool runStep(const Step& step, const ErrorAnswer& onError);

} // namespace core
