#pragma once
// Folders of their own for one test: data (CarpetaSistema, "BASES.TXT",
// ".PRM" files, SQLite databases) and configuration ("ZT417mx.INI") from the
// shared fixture, plus temp (error logs) and the test's own files, the
// embedded engine pointed at the data folder, fresh program-wide objects, and
// a shell that records what it is asked to open or start instead of doing it.
#include "db/dbdll.h"
#include "platform/ado/engine_settings.h"
#include "platform/companion/entorno.h"
#include "platform/companion/globales.h"
#include "platform/ui/uiport.h"
#include "support/helpers.h"

#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace apptest {

class ShellDePrueba : public vexalon2::ShellBackend {
public:
    struct Inicio {
        QString programa;
        QStringList argumentos;
        QString carpeta;
        QProcessEnvironment variables;   // added to the program's environment
    };
    std::vector<QUrl> abiertas;
    std::vector<Inicio> iniciados;
    bool acepta = true;

    bool openUrl(const QUrl& url) override {
        abiertas.push_back(url);
        return acepta;
    }
    bool startDetached(const QString& programa, const QStringList& argumentos, const QString& carpeta) override {
        iniciados.push_back({programa, argumentos, carpeta, {}});
        return acepta;
    }
    bool startDetachedWithEnvironment(const QString& programa, const QStringList& argumentos, const QString& carpeta,
                                      const QProcessEnvironment& variables) override {
        iniciados.push_back({programa, argumentos, carpeta, variables});
        return acepta;
    }
};

// The program's title for one test.
class TituloPrueba {
public:
    explicit TituloPrueba(const QString& titulo) : antes_(ui::appTitle()) { ui::setAppTitle(titulo); }
    ~TituloPrueba() { ui::setAppTitle(antes_); }

private:
    QString antes_;
};

class CarpetasPrueba : public testsupport::CarpetasPrueba {
public:
    CarpetasPrueba() {
        fija("TEMP", otros_.path());
        fija("TMP", otros_.path());
        ado::EngineSettings s;
        s.dataFolder = datos();
        ado::setEngineSettings(s);
        vexalon2::setShellBackend(&shell);
        db::releaseBaseDatos();
        vexalon2::releaseGlobals();
    }
    ~CarpetasPrueba() {
        db::releaseBaseDatos();
        vexalon2::releaseGlobals();
        vexalon2::setShellBackend(nullptr);
        ado::setEngineSettings(motor_);
        for (const auto& [nombre, valor] : guardadas_) {
            if (valor)
                qputenv(nombre.c_str(), *valor);
            else
                qunsetenv(nombre.c_str());
        }
    }

    // A path for the test's own files, outside the data folder.
    QString ruta(const QString& nombre) const { return otros_.filePath(nombre); }

    ShellDePrueba shell;

private:
    void fija(const char* nombre, const QString& valor) {
        guardadas_[nombre] = qEnvironmentVariableIsSet(nombre) ? std::optional<QByteArray>(qgetenv(nombre)) : std::nullopt;
        qputenv(nombre, valor.toLocal8Bit());
    }

    QTemporaryDir otros_;
    ado::EngineSettings motor_ = ado::engineSettings();
    std::map<std::string, std::optional<QByteArray>> guardadas_;
};

} // namespace apptest
