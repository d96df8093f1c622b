#pragma once
// Every dialog the program shows goes through this port: message boxes,
// input boxes, file dialogs, the three-answer error dialogs, the progress
// display, modal windows, the message-loop turn and the end of the process.
// The program installs the Qt port; tests install the scripted one.
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace ui {

// Button sets and icons keep the message-box numbers the program is written with.
enum class Buttons { OK = 0, OKCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5 };
enum class Icon { None = 0, Critical = 16, Question = 32, Exclamation = 48, Information = 64 };

// Answers, also as the message-box numbers.
enum Answer : int { OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

struct Message {
    QString text;
    QString title;
    Buttons buttons = Buttons::OK;
    Icon icon = Icon::None;
    int defaultButton = 0;   // 0 = first, 1 = second, 2 = third
};

struct FileRequest {
    QString title;
    QString filter;      // "Texto (*.txt)|*.txt|Todos (*.*)|*.*" as the program writes it
    int filterIndex = 1; // 1-based
    QString folder;
    QString fileName;    // proposed name
};

// A window shown modally. Its owner keeps the logic; the port only runs it.
class ModalWindow {
public:
    virtual ~ModalWindow() = default;
    virtual QString windowName() const = 0;   // "frmAcceso", "frmReconectar", ...
    virtual QWidget* widget() = 0;            // nullptr when the window has no Qt face yet
};

// Thrown by the scripted port when the program ends the process, so a test
// sees where it stopped. The Qt port really ends the process.
struct ProcessEnded {
    int exitCode;
};

class Port {
public:
    virtual ~Port() = default;

    virtual int message(const Message& m) = 0;
    // VB's InputBox: the typed text, or "" when cancelled.
    virtual QString input(const QString& prompt, const QString& title, const QString& defaultText) = 0;
    // File dialogs: the chosen path, or "" when cancelled.
    virtual QString openFile(const FileRequest& r) = 0;
    virtual QString saveFile(const FileRequest& r) = 0;
    // Modal window: runs it and returns its result code.
    virtual int runModal(ModalWindow& w) = 0;

    // Progress sink: the long operation's notice with up to three lines.
    virtual void progressStart(const QString& title, bool cancellable) = 0;
    // Shows the lines; true when the user has asked to cancel.
    virtual bool progressShow(const QString& l1, const QString& l2, const QString& l3) = 0;
    virtual void progressClose() = 0;

    // Gives the message loop a turn.
    virtual void processEvents() = 0;
    // Ends the process at once: no window's unload handling runs.
    [[noreturn]] virtual void endProcess(int exitCode) = 0;
};

// The installed port; the Qt one unless a test installed another.
Port& port();
// Installs p (not owned); nullptr puts the Qt port back.
void setPort(Port* p);

// A message from the program's style number (buttons + icon + default button,
// as message boxes take it: 18 = Abort/Retry/Ignore with the stop icon).
Message messageFromStyle(const QString& text, int style, const QString& title);

// Shorthands.
int msgBoxStyle(const QString& text, int style, const QString& title = {});
int msgBox(const QString& text, Buttons b = Buttons::OK, Icon i = Icon::None, const QString& title = {},
           int defaultButton = 0);
// The program's title, used by message boxes that name none.
QString appTitle();
void setAppTitle(const QString& t);

} // namespace ui
