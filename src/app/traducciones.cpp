#include "app/traducciones.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstring>

namespace app {

namespace {

// Texts of Qt's dialogs that Qt's Spanish catalogue leaves in English: the
// page range and two-sided choices of the print dialog, and the kinds the
// file dialog gives folders and drives.
struct TextoFaltante {
    const char* contexto;
    const char* original;
    const char* traduccion;
};
const TextoFaltante kTextosFaltantes[] = {
    {"QPrintSettingsOutput", "Pages", "Páginas"},
    {"QPrintSettingsOutput",
     "Specify pages or ranges separated by commas. Ranges are specified by two numbers separated by a hyphen. "
     "E.g: 3,5-7,9 prints pages 3, 5, 6, 7 and 9.",
     "Indique páginas o intervalos separados por comas. Un intervalo son dos números separados por un guion. "
     "Por ejemplo: 3,5-7,9 imprime las páginas 3, 5, 6, 7 y 9."},
    {"QPrintSettingsOutput", "Double Sided Printing", "Impresión a doble cara"},
    {"QPrintSettingsOutput", "Off", "Desactivada"},
    {"QPrintSettingsOutput", "Long side binding", "Encuadernación por el lado largo"},
    {"QPrintSettingsOutput", "Short side binding", "Encuadernación por el lado corto"},
    {"QAbstractFileIconProvider", "Folder", "Carpeta"},
    {"QAbstractFileIconProvider", "Drive", "Unidad"},
};

class TraduccionesFaltantes : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char* contexto, const char* original, const char* /*desambiguacion*/,
                      int /*n*/) const override {
        if (!contexto || !original)
            return {};
        for (const TextoFaltante& t : kTextosFaltantes)
            if (std::strcmp(t.contexto, contexto) == 0 && std::strcmp(t.original, original) == 0)
                return QString::fromUtf8(t.traduccion);
        return {};
    }
    bool isEmpty() const override { return false; }
};

// Whether a locale variable's value names regional settings: empty, "C",
// "POSIX" and "C.<codeset>" name none.
bool nombraAjustes(const QByteArray& valor) {
    return !valor.isEmpty() && valor != "C" && valor != "POSIX" && !valor.startsWith("C.");
}

// Whether the environment gives any category Qt reads regional settings,
// taking each category as the C library does: LC_ALL, else its own
// variable, else LANG.
bool hayAjustesRegionales() {
    const QByteArray todo = qgetenv("LC_ALL");
    if (!todo.isEmpty())
        return nombraAjustes(todo);
    const QByteArray lang = qgetenv("LANG");
    for (const char* categoria : {"LC_NUMERIC", "LC_TIME", "LC_MONETARY", "LC_MESSAGES"}) {
        const QByteArray propio = qgetenv(categoria);
        if (nombraAjustes(propio.isEmpty() ? lang : propio))
            return true;
    }
    return false;
}

} // namespace

void preparaLocaleQt() {
    if (hayAjustesRegionales())
        return;
    // Qt reads the system's settings from the environment once, at its first
    // need of them, and keeps them: for that one reading the environment
    // names Spanish settings, and then it is as it was, for the C library
    // and for every program started from here.
    const bool habia = qEnvironmentVariableIsSet("LC_ALL");
    const QByteArray antes = qgetenv("LC_ALL");
    qputenv("LC_ALL", "es_AR.UTF-8");
    (void)QLocale::system();
    if (habia)
        qputenv("LC_ALL", antes);
    else
        qunsetenv("LC_ALL");
}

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
    // Installed last, asked first; it answers only the texts the catalogue
    // lacks, and goes with the catalogue's translator.
    QCoreApplication::installTranslator(new TraduccionesFaltantes(traductor));
    return traductor;
}

} // namespace app
