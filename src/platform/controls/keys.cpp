/*
 * Turns Qt key and mouse values into the numbers that control event handlers expect. One key event
 * can be read two ways: keyCode tells which key was pressed and keyAscii which character it types,
 * while shiftState packs the modifiers into bits. The functions keep no state, so they may be
 * called in any order.
 */
#include "platform/controls/keys.h"

#include <QKeyEvent>

namespace ctl {

int keyCode(const QKeyEvent* e) {
    const int k = e->key();
    const bool pad = e->modifiers() & Qt::KeypadModifier;
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return k;            // same codes
    // The keypad flag separates two keys that Qt gives one code: 5 on the keypad becomes 96 + 5 =
    // 101, while 5 in the top row stays 53.
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return pad ? key::Numpad0 + (k - Qt::Key_0) : k;
    // Counts on from F1, so F5 gives 112 + 4 = 116.
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return key::F1 + (k - Qt::Key_F1);
    switch (k) {
    case Qt::Key_Backspace: return key::Back;
    // Qt reports Shift+Tab as Backtab; both give Tab here, and shiftState tells them apart.
    case Qt::Key_Tab: case Qt::Key_Backtab: return key::Tab;
    case Qt::Key_Return: case Qt::Key_Enter: return key::Return;
    case Qt::Key_Shift: return key::Shift;
    case Qt::Key_Control: return key::Control;
    case Qt::Key_Alt: return key::Menu;
    case Qt::Key_Pause: return key::Pause;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return key::Escape;
    case Qt::Key_Space: return key::Space;
    case Qt::Key_PageUp: return key::PageUp;
    case Qt::Key_PageDown: return key::PageDown;
    case Qt::Key_End: return key::End;
    case Qt::Key_Home: return key::Home;
    case Qt::Key_Left: return key::Left;
    case Qt::Key_Up: return key::Up;
    case Qt::Key_Right: return key::Right;
    case Qt::Key_Down: return key::Down;
    case Qt::Key_Insert: return key::Insert;
    case Qt::Key_Delete: return key::Delete;
    case Qt::Key_Asterisk: return pad ? key::Multiply : 0;
    case Qt::Key_Plus: return pad ? key::Add : 187;
    case Qt::Key_Minus: return pad ? key::Subtract : 189;
    case Qt::Key_Period: return pad ? key::Decimal : 190;
    case Qt::Key_Comma: return pad ? key::Decimal : 188;
    case Qt::Key_Slash: return pad ? key::Divide : 191;
    default: return 0;
    }
}

int shiftState(Qt::KeyboardModifiers m) {
    return (m & Qt::ShiftModifier ? ShiftMask : 0) | (m & Qt::ControlModifier ? CtrlMask : 0) |
           (m & Qt::AltModifier ? AltMask : 0);
}

int keyAscii(const QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Return: case Qt::Key_Enter: return 13;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Tab: return 9;
    // X displays give Delete the DEL character as its text; like the other
    // editing keys it types nothing.
    case Qt::Key_Delete: return 0;
    default: break;
    }
    // Worked out from the key and not from the event's text: Ctrl+C gives 67 - 65 + 1 = 3.
    if ((e->modifiers() & Qt::ControlModifier) && e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z)
        return e->key() - Qt::Key_A + 1;
    const QString t = e->text();
    if (t.isEmpty()) return 0;
    return t.at(0).unicode();
}

int vbButton(Qt::MouseButton b) {
    switch (b) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
    }
}

} // namespace ctl
