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
    static QtPort qt;
    return qt;
}

void setPort(Port* p) { installed = p; }

int msgBox(const QString& text, Buttons b, Icon i, const QString& title, int defaultButton) {
    return port().message(Message{text, title.isEmpty() ? appTitle() : title, b, i, defaultButton});
}

QString appTitle() { return titleStore(); }
void setAppTitle(const QString& t) { titleStore() = t; }

} // namespace ui
