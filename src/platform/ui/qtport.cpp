/*
 * Puts messages, text prompts, file dialogs and modal windows on the screen with Qt widgets and
 * gives back the user's answer. These calls hold a DialogUp while they wait; through the shared
 * count dialogsUp_ it takes the progress display off the screen and brings it back. Progress goes
 * to progressView_ when one is set, otherwise to a QProgressDialog that progressStart makes and
 * progressClose only hides. Its cancel button sets cancelled_, which progressShow reports to the
 * running work.
 */
#include "platform/ui/qtport.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>

#include <cstdio>
#include <cstdlib>

namespace ui {

namespace {
// The room a title bar takes beside its title: the window's icon and its
// buttons.
constexpr int kMargenTitulo = 150;
} // namespace

QStringList qtFilters(const QString& vbFilter) {
    QStringList out;
    const QStringList parts = vbFilter.split(QLatin1Char('|'));
    // Labels and patterns come in pairs; a last part without a partner is left out.
    // "Datos|*.csv;*.txt" gives "Datos (*.csv *.txt)", since Qt separates patterns with spaces.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString label = parts[i].trimmed();
        QString pattern = parts[i + 1].trimmed();
        pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
        if (label.contains(QLatin1Char('(')))
            out << QStringLiteral("%1").arg(label);
        else
            out << QStringLiteral("%1 (%2)").arg(label, pattern);
    }
    // Text without a bar makes no pair, so "*.txt" goes to Qt as it stands; an empty filter gives
    // an empty list.
    if (out.isEmpty() && !vbFilter.isEmpty())
        out << vbFilter;
    return out;
}

QString dialogStart(const FileRequest& r) {
    // A request that names no folder starts in the user's home, never in
    // whatever folder the program happened to be started from.
    const QString folder = r.folder.isEmpty() ? QDir::homePath() : r.folder;
    const QFileInfo proposed(r.fileName);
    if (r.fileName.isEmpty())
        return folder;
    // With the folder "/datos", "a.txt" becomes "/datos/a.txt", while an absolute "/tmp/a.txt"
    // keeps its own folder.
    return proposed.isAbsolute() ? r.fileName : QDir(folder).filePath(r.fileName);
}

QtPort::DialogUp::DialogUp(QtPort& p) : p_(p) {
    // Only the step from 0 to 1 hides the display; a dialog opened from another one just raises
    // the count.
    if (p_.dialogsUp_++ > 0)
        return;
    if (p_.progressView_) {
        p_.progressView_->dialogShown(true);
    } else if (p_.progress_ && p_.progress_->isVisible()) {
        // Hidden and remembered only when visible, so that the destructor does not show a display
        // that was already off the screen.
        p_.progress_->hide();
        p_.progressHidden_ = true;
    }
}

QtPort::DialogUp::~DialogUp() {
    if (--p_.dialogsUp_ > 0)
        return;
    if (p_.progressView_) {
        p_.progressView_->dialogShown(false);
    } else if (p_.progressHidden_) {
        p_.progressHidden_ = false;
        if (p_.progress_)
            p_.progress_->show();
    }
}

int QtPort::message(const Message& m) {
    // Declared before the box and so destroyed after it: the progress display returns once the box
    // is gone.
    DialogUp up(*this);
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(m.title);
    box.setText(m.text);
    switch (m.icon) {
    case Icon::Critical: box.setIcon(QMessageBox::Critical); break;
    case Icon::Question:
        // A box with only OK asks nothing: it informs.
        box.setIcon(m.buttons == Buttons::OK ? QMessageBox::Information : QMessageBox::Question);
        break;
    case Icon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    case Icon::None: break;
    }
    struct B { QString text; int answer; QMessageBox::ButtonRole role; };
    std::vector<B> buttons;
    switch (m.buttons) {
    case Buttons::OK: buttons = {{"Aceptar", OK, QMessageBox::AcceptRole}}; break;
    case Buttons::OKCancel: buttons = {{"Aceptar", OK, QMessageBox::AcceptRole}, {"Cancelar", Cancel, QMessageBox::RejectRole}}; break;
    case Buttons::AbortRetryIgnore:
        buttons = {{"&Anular", Abort, QMessageBox::RejectRole}, {"&Reintentar", Retry, QMessageBox::AcceptRole},
                   {"&Omitir", Ignore, QMessageBox::ActionRole}};
        break;
    case Buttons::YesNoCancel:
        buttons = {{"&Sí", Yes, QMessageBox::YesRole}, {"&No", No, QMessageBox::NoRole}, {"Cancelar", Cancel, QMessageBox::RejectRole}};
        break;
    case Buttons::YesNo: buttons = {{"&Sí", Yes, QMessageBox::YesRole}, {"&No", No, QMessageBox::NoRole}}; break;
    case Buttons::RetryCancel: buttons = {{"&Reintentar", Retry, QMessageBox::AcceptRole}, {"Cancelar", Cancel, QMessageBox::RejectRole}}; break;
    }
    // Kept in the same order as `buttons`, so one index leads from the clicked button to its
    // answer.
    std::vector<QPushButton*> made;
    for (const B& b : buttons)
        made.push_back(box.addButton(b.text, b.role));
    if (m.defaultButton >= 0 && m.defaultButton < static_cast<int>(made.size()))
        box.setDefaultButton(made[m.defaultButton]);
    // The title bar shows the whole title: the box is at least as wide as
    // the title in a bold face, with room for the bar's icon and buttons
    // (added last: the box lays itself out again as it is set up).
    if (auto* capa = qobject_cast<QGridLayout*>(box.layout())) {
        QFont negrita = box.font();
        negrita.setBold(true);
        // A title 200 pixels wide gives 200 * 6 / 5 + 150 = 390; the multiplication comes first so
        // that the integer division loses less.
        const int ancho = QFontMetrics(negrita).horizontalAdvance(m.title) * 6 / 5 + kMargenTitulo;
        // A spacer of no height in a new last row, across all columns, widens the box without
        // moving its contents; the layout owns it.
        capa->addItem(new QSpacerItem(ancho, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), capa->rowCount(), 0, 1,
                      capa->columnCount());
    }
    box.exec();
    for (size_t i = 0; i < made.size(); ++i)
        if (box.clickedButton() == made[i])
            return buttons[i].answer;
    // Closed with Escape or the window's cross: the answer of the cancel role, as Windows does.
    for (const B& b : buttons)
        if (b.answer == Cancel || b.answer == No || b.answer == Abort)
            return b.answer;
    // Reached with OK as the only button: every other set holds Cancel, No or Abort.
    return buttons.front().answer;
}

QString QtPort::input(const QString& prompt, const QString& title, const QString& defaultText) {
    DialogUp up(*this);
    bool ok = false;
    QString s = QInputDialog::getText(QApplication::activeWindow(), title, prompt, QLineEdit::Normal, defaultText, &ok);
    return ok ? s : QString();
}

QString QtPort::openFile(const FileRequest& r) {
    DialogUp up(*this);
    const QStringList f = qtFilters(r.filter);
    // filterIndex counts from 1, so 2 picks f[1]. With 0 or a number past the end `selected` stays
    // empty and no filter is asked for.
    QString selected = (r.filterIndex >= 1 && r.filterIndex <= f.size()) ? f[r.filterIndex - 1] : QString();
    const QString start = dialogStart(r);
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), r.title, start, f.join(QStringLiteral(";;")), &selected);
}

QString QtPort::saveFile(const FileRequest& r) {
    DialogUp up(*this);
    const QStringList f = qtFilters(r.filter);
    QString selected = (r.filterIndex >= 1 && r.filterIndex <= f.size()) ? f[r.filterIndex - 1] : QString();
    const QString start = dialogStart(r);
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), r.title, start, f.join(QStringLiteral(";;")), &selected);
}

// Gives the result of the dialog's exec(); a window whose widget is not a QDialog is not run and
// gives 0.
int QtPort::runModal(ModalWindow& w) {
    if (auto* dlg = qobject_cast<QDialog*>(w.widget())) {
        DialogUp up(*this);
        return dlg->exec();
    }
    return 0;
}

void QtPort::progressStart(const QString& title, bool cancellable) {
    cancelled_ = false;
    if (progressView_) {
        progressView_->start(title, cancellable);
        return;
    }
    // Made once and reused. It belongs to the window active at that moment and is deleted with it;
    // the QPointer is then null and a new one is made.
    if (!progress_) {
        progress_ = new QProgressDialog(QApplication::activeWindow());
        progress_->setAutoReset(false);
        progress_->setAutoClose(false);
        progress_->setRange(0, 0);
        progress_->setMinimumDuration(0);
        progress_->setWindowModality(Qt::NonModal);
        QObject::connect(progress_, &QProgressDialog::canceled, [this] { cancelled_ = true; });
    }
    progress_->setWindowTitle(title);
    progress_->setCancelButtonText(cancellable ? QStringLiteral("Cancelar") : QString());
    if (dialogsUp_ > 0)
        progressHidden_ = true;   // shown once the dialog is gone
    else
        progress_->show();
}

bool QtPort::progressShow(const QString& l1, const QString& l2, const QString& l3) {
    if (progressView_)
        return progressView_->show(l1, l2, l3);
    if (progress_) {
        QStringList lines;
        for (const QString& l : {l1, l2, l3})
            if (!l.isEmpty())
                lines << l;
        progress_->setLabelText(lines.join(QLatin1Char('\n')));
    }
    // Lets a waiting click on the cancel button set cancelled_ before it is read. The flag stays
    // set until the next progressStart, so later calls report the cancel too.
    QCoreApplication::processEvents();
    return cancelled_;
}

void QtPort::progressClose() {
    if (progressView_) {
        progressView_->close();
        return;
    }
    // Cleared so that a dialog still up does not bring the closed display back when it ends.
    progressHidden_ = false;
    if (progress_)
        progress_->hide();
}

void QtPort::processEvents() { QCoreApplication::processEvents(); }

void QtPort::endProcess(int exitCode) {
    // _Exit runs no destructors or exit handlers and need not write out buffered output, so the C
    // streams are flushed first.
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

} // namespace ui
