#pragma once
// Key codes, shift states and key characters as the program's key handlers
// receive them (KeyDown's KeyCode and Shift, KeyPress's KeyAscii).
#include <Qt>

class QKeyEvent;

namespace ctl {

namespace key {
constexpr int Back = 8, Tab = 9, Return = 13, Shift = 16, Control = 17, Menu = 18, Pause = 19,
              Escape = 27, Space = 32, PageUp = 33, PageDown = 34, End = 35, Home = 36,
              Left = 37, Up = 38, Right = 39, Down = 40, Insert = 45, Delete = 46,
              Numpad0 = 96, Multiply = 106, Add = 107, Subtract = 109, Decimal = 110,
              Divide = 111, F1 = 112, F2 = 113, F3 = 114, F4 = 115, F5 = 116, F6 = 117,
              F7 = 118, F8 = 119, F9 = 120, F10 = 121, F11 = 122, F12 = 123;
} // namespace key

// Shift argument bits.
constexpr int ShiftMask = 1, CtrlMask = 2, AltMask = 4;

// The key code of a key event; letters give their capital (65-90) whatever
// the shift state, 0 for a key the program has no code for.
int keyCode(const QKeyEvent* e);
int shiftState(Qt::KeyboardModifiers m);
// The character a key event types: Enter 13, Backspace 8, Esc 27, Ctrl+letter
// 1-26, otherwise the character's code; 0 when the key types nothing.
int keyAscii(const QKeyEvent* e);

// The mouse button as VB numbers it in mouse events: 1 left, 2 right, 4 middle, 0 any other.
int vbButton(Qt::MouseButton b);

} // namespace ctl
