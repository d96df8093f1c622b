#include "app/traducciones.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace app {

QString carpetaTraduccionesQt() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath); }

QTranslator* instalaTraduccionesQt(const QString& carpeta) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return nullptr;
    // Owned by the application: it lives as long as the dialogs it serves.
    auto* traductor = new QTranslator(app);
    const QString donde = carpeta.isEmpty() ? carpetaTraduccionesQt() : carpeta;
    if (!traductor->load(QLocale(QLocale::Spanish), QStringLiteral("qtbase"), QStringLiteral("_"), donde)) {
        delete traductor;
        return nullptr;
    }
    if (!QCoreApplication::installTranslator(traductor)) {
        delete traductor;
        return nullptr;
    }
    return traductor;
}

} // namespace app
