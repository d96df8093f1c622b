/*
 * Drives the ui dialogs without a person: a test queues answers on a ScriptedPort, makes it
 * current with a PortGuard, then calls msgBox or port() as program code would. The port hands back
 * the queued answers and records each request for the checks afterwards. Answers must be queued
 * before the call that uses them. The last two tests need no port; they check how filter text and
 * style numbers are translated.
 */
#include "platform/ui/qtport.h"
#include "platform/ui/scriptedport.h"

#include <gtest/gtest.h>

using namespace ui;

namespace {
// The least a modal window needs. It has no real widget, so value is the trace that shows the
// script reached it.
struct FakeWindow : ModalWindow {
    QString value;
    QString windowName() const override { return QStringLiteral("frmAcceso"); }
    QWidget* widget() override { return nullptr; }
};
} // namespace

TEST(ScriptedPort, AnswersInOrderAndRecordsWhatWasShown) {
    ScriptedPort p;
    PortGuard g(p);
    p.answer(Retry).answerInput(QStringLiteral("12")).answerFile(QStringLiteral("/tmp/a.txt"));

    EXPECT_EQ(msgBox(QStringLiteral("Falló"), Buttons::AbortRetryIgnore, Icon::Critical, QStringLiteral("Aviso"), 1), Retry);
    EXPECT_EQ(port().input(QStringLiteral("Número"), QStringLiteral("Planilla"), QString()), QStringLiteral("12"));
    EXPECT_EQ(port().saveFile(FileRequest{QStringLiteral("Guardar"), QStringLiteral("Texto|*.txt")}), QStringLiteral("/tmp/a.txt"));

    // messages() holds just the message box, while shown() below counts the input and the file
    // request as well.
    ASSERT_EQ(p.messages().size(), 1u);
    const Shown m = p.messages()[0];   // a copy: messages() gives a new list each call
    EXPECT_EQ(m.text, QStringLiteral("Falló"));
    EXPECT_EQ(m.title, QStringLiteral("Aviso"));
    EXPECT_EQ(m.buttons, Buttons::AbortRetryIgnore);
    EXPECT_EQ(m.icon, Icon::Critical);
    EXPECT_EQ(m.defaultButton, 1);
    EXPECT_EQ(p.shown().size(), 3u);
    EXPECT_TRUE(p.allAnswered());
}

TEST(ScriptedPort, UnscriptedOrMismatchedDialogIsReported) {
    ScriptedPort p;
    PortGuard g(p);
    QStringList complaints;
    p.onUnexpected = [&](const QString& w) { complaints << w; };
    // Nothing is queued, so the hook gets the complaint and the caller still receives Cancel.
    EXPECT_EQ(msgBox(QStringLiteral("¿Seguro?"), Buttons::YesNo), Cancel);
    // An answer of the wrong kind does not serve a message box, so this makes the second
    // complaint.
    p.answerInput(QStringLiteral("x"));
    msgBox(QStringLiteral("otra"));
    ASSERT_EQ(complaints.size(), 2);
    EXPECT_TRUE(complaints[0].contains(QStringLiteral("¿Seguro?")));

    ScriptedPort strict;   // without a hook the complaint is an exception
    PortGuard g2(strict);
    EXPECT_THROW(msgBox(QStringLiteral("x")), std::logic_error);
}

TEST(ScriptedPort, ModalWindowsAreShownByNameAndPlayed) {
    ScriptedPort p;
    PortGuard g(p);
    // The name differs in case from windowName() and must still match. The callback stands for the
    // user, and its return value becomes the result of runModal.
    p.answerModal(QStringLiteral("FRMACCESO"), [](ModalWindow& w) {
        static_cast<FakeWindow&>(w).value = QStringLiteral("typed");
        return 1;
    });
    FakeWindow w;
    EXPECT_EQ(port().runModal(w), 1);
    EXPECT_EQ(w.value, QStringLiteral("typed"));
}

TEST(ScriptedPort, EndProcessStopsTheCallerAndProgressCanBeCancelled) {
    ScriptedPort p;
    PortGuard g(p);
    // Calls to progressShow count from 1: the first returns false, the second returns true,
    // meaning cancelled.
    p.cancelProgressAt(2);
    port().progressStart(QStringLiteral("Cargando"), true);
    EXPECT_FALSE(port().progressShow(QStringLiteral("a"), {}, {}));
    EXPECT_TRUE(port().progressShow(QStringLiteral("b"), {}, {}));
    port().progressClose();
    try {
        port().endProcess(3);
        // Reached only if endProcess comes back to its caller; it has to leave by throwing.
        FAIL() << "endProcess returned";
    } catch (const ProcessEnded& e) {
        EXPECT_EQ(e.exitCode, 3);
    }
    EXPECT_EQ(p.shown().back().kind, Shown::EndProcess);
}

TEST(ScriptedPort, GuardsNestAndRestore) {
    ScriptedPort outer, inner;
    {
        PortGuard a(outer);
        {
            PortGuard b(inner);
            EXPECT_EQ(&port(), &inner);
        }
        EXPECT_EQ(&port(), &outer);
    }
    EXPECT_NE(&port(), &outer);
}

TEST(QtPortFilters, ProgramFilterTextBecomesQtFilters) {
    // A label that already shows its pattern is kept as it is; otherwise the pattern is added in
    // parentheses, with semicolons turned into spaces.
    EXPECT_EQ(qtFilters(QStringLiteral("Texto (*.txt)|*.txt|Todos los archivos|*.*")),
              (QStringList{QStringLiteral("Texto (*.txt)"), QStringLiteral("Todos los archivos (*.*)")}));
    EXPECT_EQ(qtFilters(QStringLiteral("Planillas|*.csv;*.txt")), QStringList{QStringLiteral("Planillas (*.csv *.txt)")});
}

TEST(MessageStyle, StyleNumbersGiveButtonsIconAndDefault) {
    // A style is a sum of button set, icon and default button. 4 + 32 + 256 gives YesNo, Question
    // and index 1, the second button, since def counts from 0.
    struct Case { int style; Buttons b; Icon i; int def; };
    const Case cases[] = {
        {18, Buttons::AbortRetryIgnore, Icon::Critical, 0},
        {5, Buttons::RetryCancel, Icon::None, 0},
        {4 + 32 + 256, Buttons::YesNo, Icon::Question, 1},
        {48, Buttons::OK, Icon::Exclamation, 0},
        {2 + 16 + 512, Buttons::AbortRetryIgnore, Icon::Critical, 2},
    };
    for (const Case& c : cases) {
        const Message m = messageFromStyle(QStringLiteral("t"), c.style, QString());
        EXPECT_EQ(m.buttons, c.b) << c.style;
        EXPECT_EQ(m.icon, c.i) << c.style;
        EXPECT_EQ(m.defaultButton, c.def) << c.style;
        EXPECT_EQ(m.title, appTitle());
    }
}
