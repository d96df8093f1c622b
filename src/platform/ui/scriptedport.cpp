/*
 * Answers dialogs from a prepared queue, with nothing on the screen. The answer calls fill queue_
 * and must come before the dialogs they serve; a dialog call first records itself in shown_, then
 * take hands out the front entry if its kind fits, and otherwise calls unexpected. PortGuard makes
 * a port the current one for as long as the guard lives.
 */
#include "platform/ui/scriptedport.h"

#include <stdexcept>

namespace ui {

ScriptedPort& ScriptedPort::answer(int a) {
    queue_.push_back({Shown::Message, a, {}, {}, {}});
    return *this;
}
ScriptedPort& ScriptedPort::answerWith(std::function<int()> look) {
    // `look` runs when the message appears, and its result is the answer instead of the 0 stored
    // here.
    queue_.push_back({Shown::Message, 0, {}, {}, std::move(look)});
    return *this;
}
ScriptedPort& ScriptedPort::answerInput(const QString& text) {
    queue_.push_back({Shown::Input, 0, text, {}, {}});
    return *this;
}
ScriptedPort& ScriptedPort::answerFile(const QString& path) {
    // Stored as OpenFile but good for a save dialog too: take lets both file kinds use it.
    queue_.push_back({Shown::OpenFile, 0, path, {}, {}});
    return *this;
}
ScriptedPort& ScriptedPort::answerModal(const QString& windowName, std::function<int(ModalWindow&)> play) {
    queue_.push_back({Shown::Modal, 0, windowName, std::move(play), {}});
    return *this;
}

std::vector<Shown> ScriptedPort::messages() const {
    std::vector<Shown> out;
    for (const Shown& s : shown_)
        if (s.kind == Shown::Message)
            out.push_back(s);
    return out;
}

// Throws unless onUnexpected is set; when that handler returns, the callers go on with a fallback,
// such as Cancel or an empty text.
void ScriptedPort::unexpected(const QString& what) {
    if (onUnexpected)
        onUnexpected(what);
    else
        throw std::logic_error(what.toStdString());
}

ScriptedPort::Scripted ScriptedPort::take(Shown::Kind kind, const QString& what) {
    const bool fileKind = kind == Shown::OpenFile || kind == Shown::SaveFile;
    if (queue_.empty()) {
        unexpected(QStringLiteral("diálogo sin respuesta preparada: %1").arg(what));
        return {kind, Cancel, {}, {}, {}};
    }
    Scripted s = queue_.front();
    const bool same = s.kind == kind || (fileKind && s.kind == Shown::OpenFile);
    // The entry stays in the queue, so a later dialog of its kind can still take it.
    if (!same) {
        unexpected(QStringLiteral("se esperaba otro diálogo; apareció: %1").arg(what));
        return {kind, Cancel, {}, {}, {}};
    }
    queue_.pop_front();
    return s;
}

int ScriptedPort::message(const Message& m) {
    Shown s{Shown::Message, m.title, m.text, m.buttons, m.icon, m.defaultButton, 0, {}};
    // Recorded before the answer is taken, so the message is in shown_ even when take throws.
    shown_.push_back(s);
    const Scripted a = take(Shown::Message, QStringLiteral("mensaje \"%1\" / \"%2\"").arg(m.title, m.text));
    return a.look ? a.look() : a.answer;
}

QString ScriptedPort::input(const QString& prompt, const QString& title, const QString& defaultText) {
    Shown s{Shown::Input, title, prompt};
    s.file.fileName = defaultText;
    shown_.push_back(s);
    return take(Shown::Input, QStringLiteral("entrada \"%1\"").arg(prompt)).text;
}

QString ScriptedPort::openFile(const FileRequest& r) {
    Shown s{Shown::OpenFile, r.title, {}};
    s.file = r;
    shown_.push_back(s);
    return take(Shown::OpenFile, QStringLiteral("abrir archivo \"%1\"").arg(r.title)).text;
}

QString ScriptedPort::saveFile(const FileRequest& r) {
    Shown s{Shown::SaveFile, r.title, {}};
    s.file = r;
    shown_.push_back(s);
    return take(Shown::SaveFile, QStringLiteral("guardar archivo \"%1\"").arg(r.title)).text;
}

int ScriptedPort::runModal(ModalWindow& w) {
    shown_.push_back(Shown{Shown::Modal, {}, w.windowName()});
    Scripted s = take(Shown::Modal, QStringLiteral("ventana %1").arg(w.windowName()));
    if (!s.play)
        return 0;
    // The entry is already off the queue here, so a wrong window uses it up.
    if (s.text.compare(w.windowName(), Qt::CaseInsensitive) != 0) {
        unexpected(QStringLiteral("se esperaba la ventana %1; apareció %2").arg(s.text, w.windowName()));
        return 0;
    }
    return s.play(w);
}

void ScriptedPort::progressStart(const QString& title, bool cancellable) {
    Shown s{Shown::ProgressStart, title, {}};
    s.buttons = cancellable ? Buttons::OKCancel : Buttons::OK;
    shown_.push_back(s);
}

bool ScriptedPort::progressShow(const QString& l1, const QString& l2, const QString& l3) {
    shown_.push_back(Shown{Shown::ProgressShow, {}, l1 + QLatin1Char('\n') + l2 + QLatin1Char('\n') + l3});
    // With cancelAt_ at 3, two calls give false and the third true; at 0 the count stops and later
    // calls give false.
    if (cancelAt_ > 0 && --cancelAt_ == 0)
        return true;
    return false;
}

void ScriptedPort::progressClose() { shown_.push_back(Shown{Shown::ProgressClose, {}, {}}); }

void ScriptedPort::processEvents() {
    if (onProcessEvents)
        onProcessEvents();
}

void ScriptedPort::endProcess(int exitCode) {
    Shown s{Shown::EndProcess, {}, {}};
    s.exitCode = exitCode;
    shown_.push_back(s);
    // Thrown instead of ending the process, so the code after the call does not run and a handler
    // can read the exit code.
    throw ProcessEnded{exitCode};
}

namespace {
std::vector<Port*>& stack() {
    static std::vector<Port*> s;
    return s;
}
Port* current = nullptr;
} // namespace

PortGuard::PortGuard(Port& p) {
    stack().push_back(current);
    current = &p;
    setPort(&p);
}

PortGuard::~PortGuard() {
    // Guards must end in the reverse order of their making. With A then B, the stack holds null
    // and A: ending B restores A, ending A restores null.
    current = stack().back();
    stack().pop_back();
    setPort(current);
}

} // namespace ui
