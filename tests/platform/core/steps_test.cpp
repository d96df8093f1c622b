/*
 * Checks the runner that executes a list of steps and, when one throws a VbError, asks a handler
 * whether to retry, ignore or leave. The sample routine writes a letter for each attempt, so its
 * trace shows which steps ran and how often. The error type itself is checked last.
 */
#include "platform/core/steps.h"

#include <gtest/gtest.h>

#include <string>

using namespace core;

namespace {

// Three steps; the second fails `failures` times before it succeeds.
struct Routine {
    int failures = 0;
    std::string trace;
    std::vector<Step> steps() {
        // The steps capture this, so the Routine must stay in place for as long as they are run.
        return {
            [this] { trace += "a"; },
            [this] {
                // Written before the throw, so failed attempts show too: one failure and a retry
                // give "abbc".
                trace += "b";
                if (failures > 0) {
                    --failures;
                    throw VbError(13, QStringLiteral("No coinciden los tipos"));
                }
            },
            [this] { trace += "c"; },
        };
    }
};

} // namespace

TEST(Steps, AnswersDecideWhatRunsNext) {
    struct Case {
        int failures;
        std::vector<int> answers;
        std::string trace;
        StepsOutcome outcome;
    };
    const Case cases[] = {
        {0, {}, "abc", StepsOutcome::Completed},
        {1, {AnswerRetry}, "abbc", StepsOutcome::Completed},             // 4: the failing step again
        {2, {AnswerRetry, AnswerRetry}, "abbbc", StepsOutcome::Completed},
        {1, {AnswerIgnore}, "abc", StepsOutcome::Completed},             // 5: on with the next step
        {1, {AnswerAbort}, "ab", StepsOutcome::Left},                    // anything else leaves
        {1, {0}, "ab", StepsOutcome::Left},
        {2, {AnswerRetry, 2}, "abb", StepsOutcome::Left},
    };
    for (const Case& c : cases) {
        Routine r;
        r.failures = c.failures;
        size_t asked = 0;
        long seen = 0;
        const auto outcome = runSteps(r.steps(), [&](const VbError& e) {
            seen = e.number();
            // at() throws if the handler is asked more often than the case has answers; the count
            // checked below catches too few questions.
            return c.answers.at(asked++);
        });
        EXPECT_EQ(r.trace, c.trace);
        EXPECT_EQ(outcome, c.outcome) << c.trace;
        EXPECT_EQ(asked, c.answers.size()) << c.trace;
        // Without a failure the handler is not called and seen stays 0.
        if (c.failures) {
            EXPECT_EQ(seen, 13);
        }
    }
}

TEST(Steps, OtherExceptionsPassThrough) {
    // The handler would answer Ignore, so the exception gets out only if the handler is not
    // consulted for it.
    EXPECT_THROW(runStep([] { throw std::runtime_error("x"); }, [](const VbError&) { return AnswerIgnore; }),
                 std::runtime_error);
}

TEST(VbErrorTest, CarriesNumberDescriptionAndSource) {
    VbError e(err::E_FAIL, QStringLiteral("Falla"), QStringLiteral("DB_Dll"));
    // The program's number for this code is negative, as a 32-bit value.
    EXPECT_EQ(e.number(), -2147467259L);
    EXPECT_EQ(e.source(), QStringLiteral("DB_Dll"));
    EXPECT_NE(std::string(e.what()).find("Falla"), std::string::npos);
}
