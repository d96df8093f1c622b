/*
 * Converts between packed colour numbers and QColor. A number carrying the system flag is looked
 * up in the application palette at the time of the call, while any other is split into its three
 * bytes. The way back yields a plain RGB number, so a system colour does not regain its index and
 * alpha is lost.
 */
#include "platform/controls/colors.h"

#include <QGuiApplication>
#include <QPalette>

namespace ctl {

namespace {

// Returns the palette role and sets group as a second result; an unlisted index falls back to the
// window background.
QPalette::ColorRole systemRole(int index, QPalette::ColorGroup& group) {
    group = QPalette::Active;
    switch (index) {
    case 5: return QPalette::Base;                 // window background
    case 8: return QPalette::Text;                 // window text
    case 7: return QPalette::WindowText;           // menu text
    case 12: return QPalette::Mid;                 // application workspace
    case 13: return QPalette::Highlight;
    case 14: return QPalette::HighlightedText;
    case 15: return QPalette::Button;              // button face
    case 16: return QPalette::Dark;                // button shadow
    case 17: group = QPalette::Disabled; return QPalette::Text;   // grey text
    case 18: return QPalette::ButtonText;
    case 20: return QPalette::Light;               // button highlight
    case 21: return QPalette::Shadow;
    case 22: return QPalette::Midlight;
    case 23: return QPalette::ToolTipText;
    case 24: return QPalette::ToolTipBase;
    case 9: case 19: return QPalette::WindowText;  // caption texts
    default: return QPalette::Window;
    }
}

} // namespace

QColor toQColor(VbColor c) {
    if (c & SystemColorFlag) {
        QPalette::ColorGroup group;
        const QPalette::ColorRole role = systemRole(int(c & 0xFF), group);
        return QGuiApplication::palette().color(group, role);
    }
    // Red sits in the lowest byte: 0x0080FF gives red 255, green 128 and blue 0.
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

VbColor fromQColor(const QColor& c) { return rgb(c.red(), c.green(), c.blue()); }

} // namespace ctl
