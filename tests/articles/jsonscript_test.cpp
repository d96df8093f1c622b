/*
 * Runs JSON texts as small scripts through JsonScript::Eval, which returns the output of the
 * elements joined as one text. An object inside an array names a command by its key and passes the
 * parameters as its value. Variables stay in the evaluator from one Eval to the next, while
 * nesting() is back at 0 after a script, even one that threw. Dialogs take their answers from
 * ScriptedUi, which is given them before Eval runs.
 */
#include "articles/jsonscript.h"
#include "platform/core/vberror.h"
#include "support/scripted_ui.h"

#include <gtest/gtest.h>

using articles::JsonScript;

namespace {
// Scripts are written with apostrophes, which the reader takes as quotes.
QString s(const char* text)
{
    return QString::fromUtf8(text);
}
} // namespace

TEST(JsonScript, CommandsProduceTheirOutput)
{
    testsupport::ScriptedUi uiPort;
    struct Case { const char* script; const char* expected; };
    // Values compare as text without regard to case: 10 is lt 9 because 1 sorts before 9, and ABC
    // equals abc. An unknown type takes the false branch, and a missing branch gives nothing. An
    // unknown command is no error but is written out as a marker with its name in capitals.
    const Case cases[] = {
        {"['Hello ', {'return':'world'}]", "Hello world"},
        {"[{'get':{'name':'y','default':'none'}}]", "none"},
        {"[{'if':{'value1':'10','value2':'9','type':'lt','true':'yes','false':'no'}}]", "yes"},
        {"[{'if':{'value1':'ABC','value2':'abc','type':'eq','true':'same'}}]", "same"},
        {"[{'if':{'value1':'ABC','value2':'abc','type':'gt','true':'same'}}]", ""},
        {"[{'if':{'value1':'b','value2':'b','type':'GTE','true':'t','false':'f'}}]", "t"},
        {"[{'if':{'value1':'a','value2':'b','type':'other','true':'t','false':'f'}}]", "f"},
        {"[{'switch':{'case':'B','default':'none','items':[{'case':'a','return':'A'},{'case':'b','return':'B!'}]}}]", "B!"},
        {"[{'switch':{'case':'z','default':'none','items':[{'case':'a','return':'A'}]}}]", "none"},
        {"[{'myFunc':{'p1':'a','p2':'b'}}]", "<%MYFUNC(a,b)%>"},
        {"[{'now':'x'}]", "<%NOW(x)%>"},
        {"[{'f':[1,2]}]", "<%F()%>"},
        {"[null]", "null"},
        {"[[1.5]]", "1.5"},
        {"[[true, null, false]]", "truenullfalse"},
        {"{}", ""},
    };
    for (const auto& c : cases) {
        JsonScript js;
        EXPECT_EQ(js.Eval(s(c.script)), s(c.expected)) << c.script;
        EXPECT_EQ(js.nesting(), 0);
    }
    EXPECT_TRUE(uiPort->shown().empty());
}

TEST(JsonScript, VariablesLiveAcrossEvaluations)
{
    JsonScript js;
    EXPECT_EQ(js.Eval(s("[{'set':{'name':'x','value':'5'}}, {'get':{'name':'x'}}]")), QStringLiteral("5"));
    EXPECT_EQ(js.Eval(s("[{'get':{'name':'x','default':'none'}}]")), QStringLiteral("5"));
    // Names are exact.
    EXPECT_EQ(js.Eval(s("[{'get':{'name':'X','default':'none'}}]")), QStringLiteral("none"));
}

TEST(JsonScript, DialogsGoThroughThePort)
{
    testsupport::ScriptedUi uiPort;
    // Answers are queued in the order the dialogs open: OK for the alert, which adds no output,
    // then Ana for the input, whose answer becomes output.
    uiPort->answer(ui::OK).answerInput(QStringLiteral("Ana"));
    JsonScript js;
    const QString out = js.Eval(s("[{'alert':{'message':'Hola','title':'T'}},"
                                  "{'input':{'prompt':'Nombre?','title':'Alta','default':'x'}}, '!']"));
    EXPECT_EQ(out, QStringLiteral("Ana!"));
    const auto& shown = uiPort->shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, QStringLiteral("Hola"));
    EXPECT_EQ(shown[0].title, QStringLiteral("T"));
    EXPECT_EQ(shown[0].icon, ui::Icon::Information);
    EXPECT_EQ(shown[1].text, QStringLiteral("Nombre?"));
    EXPECT_EQ(shown[1].title, QStringLiteral("Alta"));

    uiPort->clear();
    uiPort->answer(ui::OK);
    // A text that cannot be read gives an empty result and a message box; a script that reads but
    // cannot be run throws instead.
    EXPECT_EQ(js.Eval(s("[1,2")), QString());
    ASSERT_EQ(uiPort->messages().size(), 1u);
    EXPECT_EQ(uiPort->messages()[0].title, QStringLiteral("Parser Error"));
    EXPECT_EQ(uiPort->messages()[0].text, QStringLiteral("Missing ']': [1,2\r\n"));
    EXPECT_EQ(uiPort->messages()[0].icon, ui::Icon::Exclamation);
}

TEST(JsonScript, NestingIsBounded)
{
    JsonScript js;
    // These 51 levels exceed the limit, while the 41 below fit. The excess is told through the
    // returned text, not by a throw.
    const QString deep = QStringLiteral("[") + QString(50, QLatin1Char('[')) + QString(50, QLatin1Char(']'))
                         + QStringLiteral("]");
    EXPECT_EQ(js.Eval(deep), JsonScript::NestingExceeded);
    EXPECT_EQ(js.nesting(), 0);
    const QString fits = QStringLiteral("[") + QString(40, QLatin1Char('[')) + QStringLiteral("'ok'")
                         + QString(40, QLatin1Char(']')) + QStringLiteral("]");
    EXPECT_EQ(js.Eval(fits), QStringLiteral("ok"));
}

TEST(JsonScript, BadScriptsRaiseErrorsAndLeaveTheEvaluatorUsable)
{
    // Depth matters: [1.5] throws here, while [[1.5]] gives 1.5 in the first test.
    const char* bad[] = {
        "[null, true]", "[1.5]", "{'a':'b'}", "[{'alert':5}]", "[{'set':'x'}]",
        "[{'switch':{'case':'a'}}]", "[{'return':{'a':1}}]", "[{'f':{'p':{'x':1}}}]", "[{'f':{'p':null}}]",
    };
    // One evaluator runs the whole list, so a level left open by one throw would show in the next
    // count.
    JsonScript js;
    for (const char* b : bad) {
        EXPECT_THROW(js.Eval(s(b)), core::VbError) << b;
        EXPECT_EQ(js.nesting(), 0) << b;
    }
    EXPECT_EQ(js.Eval(s("[[['still works']]]")), QStringLiteral("still works"));
}
