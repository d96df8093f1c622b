#pragma once
// A UI port for tests: answers every dialog from a queue written by the test,
// records everything shown, and reports any dialog that nobody scripted.
#include "platform/ui/uiport.h"

#include <QString>

#include <deque>
#include <functional>
#include <vector>

namespace ui {

struct Shown {
    enum Kind { Message, Input, OpenFile, SaveFile, Modal, ProgressStart, ProgressShow, ProgressClose, EndProcess };
    Kind kind;
    QString title;
    QString text;          // message text, prompt, modal window name, progress lines joined by '\n'
    Buttons buttons = Buttons::OK;
    Icon icon = Icon::None;
    int defaultButton = 0;
    int exitCode = 0;
    FileRequest file;
};

class ScriptedPort : public Port {
public:
    // Queue one answer per dialog, in the order they will appear.
    ScriptedPort& answer(int a);                                   // next message box
    // Next message box: the callback looks at the screen while it is shown
    // and returns the answer.
    ScriptedPort& answerWith(std::function<int()> look);
    ScriptedPort& answerInput(const QString& text);                // next input box ("" = cancelled)
    ScriptedPort& answerFile(const QString& path);                 // next open/save dialog ("" = cancelled)
    // Next modal window: the callback plays the user on it and returns its result.
    ScriptedPort& answerModal(const QString& windowName, std::function<int(ModalWindow&)> play);
    // Cancel the progress display at the n-th progressShow call (1-based) from now.
    void cancelProgressAt(int n) { cancelAt_ = n; }

    const std::vector<Shown>& shown() const { return shown_; }
    std::vector<Shown> messages() const;   // only message boxes
    bool allAnswered() const { return queue_.empty(); }
    void clear() { shown_.clear(); queue_.clear(); }

    // Called for a dialog nobody scripted (and for a mismatched kind). The
    // default throws std::logic_error; the test support turns it into a
    // test failure.
    std::function<void(const QString&)> onUnexpected;
    // Called at each message-loop turn a long operation gives (the test
    // acts on the window there, as a user would between its steps).
    std::function<void()> onProcessEvents;

    int message(const Message& m) override;
    QString input(const QString& prompt, const QString& title, const QString& defaultText) override;
    QString openFile(const FileRequest& r) override;
    QString saveFile(const FileRequest& r) override;
    int runModal(ModalWindow& w) override;
    void progressStart(const QString& title, bool cancellable) override;
    bool progressShow(const QString& l1, const QString& l2, const QString& l3) override;
    void progressClose() override;
    void processEvents() override;
    [[noreturn]] void endProcess(int exitCode) override;

private:
    struct Scripted {
        Shown::Kind kind;
        int answer = 0;
        QString text;
        std::function<int(ModalWindow&)> play;
        std::function<int()> look;
    };
    Scripted take(Shown::Kind kind, const QString& what);
    void unexpected(const QString& what);

    std::deque<Scripted> queue_;
    std::vector<Shown> shown_;
    int cancelAt_ = 0;
};

// Installs a port for the life of the object and puts the previous one back.
class PortGuard {
public:
    explicit PortGuard(Port& p);
    ~PortGuard();
    PortGuard(const PortGuard&) = delete;
    PortGuard& operator=(const PortGuard&) = delete;
};

} // namespace ui
