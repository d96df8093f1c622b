#pragma once
// Colours as the program writes them: 24-bit values with red in the low byte
// (RGB(r,g,b) = r + g*256 + b*65536), or a system colour &H800000nn whose low
// byte is the system colour index (15 button face, 5 window, ...).
#include <QColor>
#include <QtGlobal>

namespace ctl {

using VbColor = quint32;

constexpr VbColor rgb(int r, int g, int b) {
    return VbColor(r & 0xFF) | (VbColor(g & 0xFF) << 8) | (VbColor(b & 0xFF) << 16);
}

constexpr VbColor vbBlack = 0x000000;
constexpr VbColor vbWhite = 0xFFFFFF;
constexpr VbColor vbRed = 0x0000FF;
constexpr VbColor vbGreen = 0x00FF00;
constexpr VbColor vbBlue = 0xFF0000;
constexpr VbColor vbYellow = 0x00FFFF;
constexpr VbColor vbCyan = 0xFFFF00;
constexpr VbColor vbMagenta = 0xFF00FF;

constexpr VbColor SystemColorFlag = 0x80000000u;
constexpr VbColor sysWindow = SystemColorFlag | 5;
constexpr VbColor sysWindowText = SystemColorFlag | 8;
constexpr VbColor sysAppWorkspace = SystemColorFlag | 12;
constexpr VbColor sysHighlight = SystemColorFlag | 13;
constexpr VbColor sysHighlightText = SystemColorFlag | 14;
constexpr VbColor sysButtonFace = SystemColorFlag | 15;
constexpr VbColor sysButtonText = SystemColorFlag | 18;

// System colours come from the application's palette.
QColor toQColor(VbColor c);
VbColor fromQColor(const QColor& c);

} // namespace ctl
