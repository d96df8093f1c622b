/*
 * Keeps the process-wide state behind the port functions: a pointer to the installed port and the
 * default title. The message helpers only build a Message and send it through port(), so whichever
 * port is installed receives it.
 */
#include "platform/ui/uiport.h"
#include "platform/ui/qtport.h"

namespace ui {

namespace {
Port* installed = nullptr;
QString& titleStore() {
    static QString t = QStringLiteral("Contalia");
    return t;
}
} // namespace

Port& port() {
    if (installed)
        return *installed;
    // Built on the first call that finds nothing installed, so a test that installs its port
    // beforehand never constructs the Qt one.
    static QtPort qt;
    return qt;
}

void setPort(Port* p) { installed = p; }

int msgBox(const QString& text, Buttons b, Icon i, const QString& title, int defaultButton) {
    return port().message(Message{text, title.isEmpty() ? appTitle() : title, b, i, defaultButton});
}

Message messageFromStyle(const QString& text, int style, const QString& title) {
    Message m;
    m.text = text;
    m.title = title.isEmpty() ? appTitle() : title;
    // Style 18 splits into 18 & 7 = 2 (Abort/Retry/Ignore) and 18 & 0x70 = 16 (Critical); the
    // codes 6 and 7 have no button set and fall back to OK.
    const int b = style & 0x7;
    m.buttons = b <= 5 ? static_cast<Buttons>(b) : Buttons::OK;
    switch (style & 0x70) {
    case 16: m.icon = Icon::Critical; break;
    case 32: m.icon = Icon::Question; break;
    case 48: m.icon = Icon::Exclamation; break;
    case 64: m.icon = Icon::Information; break;
    default: m.icon = Icon::None; break;
    }
    m.defaultButton = (style & 0x300) >> 8;
    return m;
}

int msgBoxStyle(const QString& text, int style, const QString& title) {
    return port().message(messageFromStyle(text, style, title));
}

QString appTitle() { return titleStore(); }
void setAppTitle(const QString& t) { titleStore() = t; }

} // namespace ui
