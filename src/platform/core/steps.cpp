/*
 * Runs steps in order and lets onError decide after each VbError whether to repeat, skip or leave.
 */
#include "platform/core/steps.h"

namespace core {

bool runStep(const Step& step, const ErrorAnswer& onError) {
    for (;;) {
        try {
            // A retry starts the step from its beginning, so whatever it did before failing
            // happens again.
            step();
            return true;
        } catch (const VbError& e) {
            const int answer = onError(e);
            if (answer == AnswerRetry)
                continue;
            return answer == AnswerIgnore;
        }
    }
}

StepsOutcome runSteps(const std::vector<Step>& steps, const ErrorAnswer& onError) {
    for (const Step& step : steps) {
        if (!runStep(step, onError))
            return StepsOutcome::Left;
    }
    return StepsOutcome::Completed;
}

} // namespace core
