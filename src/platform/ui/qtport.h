#pragma once
#include "platform/ui/uiport.h"

#include <QPointer>

class QProgressDialog;

namespace ui {

// The real dialogs, on Qt widgets.
class QtPort : public Port {
public:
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

    // A progress widget of the program's own may replace the plain dialog.
    class ProgressView {
    public:
        virtual ~ProgressView() = default;
        virtual void start(const QString& title, bool cancellable) = 0;
        virtual bool show(const QString& l1, const QString& l2, const QString& l3) = 0;
        virtual void close() = 0;
        // A dialog that waits for the user is up (true) or gone again
        // (false): the notice must not cover it meanwhile.
        virtual void dialogShown(bool up) = 0;
    };
    void setProgressView(ProgressView* v) { progressView_ = v; }

private:
    // Keeps the progress display off the screen while a dialog waits for
    // the user, and brings it back afterwards (dialogs may nest).
    class DialogUp {
    public:
        explicit DialogUp(QtPort& p);
        ~DialogUp();
        DialogUp(const DialogUp&) = delete;
        DialogUp& operator=(const DialogUp&) = delete;

    private:
        QtPort& p_;
    };
    int dialogsUp_ = 0;
    bool progressHidden_ = false;   // the plain dialog, hidden by DialogUp
    ProgressView* progressView_ = nullptr;
    QPointer<QProgressDialog> progress_;
    bool cancelled_ = false;
};

// "Texto (*.txt)|*.txt|Todos|*.*" -> Qt filter list "Texto (*.txt);;Todos (*.*)".
QStringList qtFilters(const QString& vbFilter);
// Where a file dialog starts: the request's folder (the user's home when it
// names none), with the proposed name in it.
QString dialogStart(const FileRequest& r);

} // namespace ui
