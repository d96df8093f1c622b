#pragma once
// A bar's surroundings for one test: fresh data and configuration folders,
// the user, computer and database variables the style choice reads, and an
// empty command line; everything is put back afterwards.
#include "cmdbar/estilos.h"
#include "platform/companion/archivoini.h"
#include "support/helpers.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <string>

namespace testsupport {

class EntornoBarra {
public:
    EntornoBarra() {
        for (const char* v : {"USERNAME", "COMPUTERNAME", "TQL_DBNAME", "GDBNAME", "DBNAME"}) {
            antes_[v] = qEnvironmentVariableIsSet(v) ? std::optional<QByteArray>(qgetenv(v)) : std::nullopt;
            qunsetenv(v);
        }
        cmdbar::setLineaComandos(QStringLiteral(""));
    }
    ~EntornoBarra() {
        for (const auto& [v, valor] : antes_) {
            if (valor)
                qputenv(v.c_str(), *valor);
            else
                qunsetenv(v.c_str());
        }
        cmdbar::setLineaComandos(QString());
    }
    EntornoBarra(const EntornoBarra&) = delete;
    EntornoBarra& operator=(const EntornoBarra&) = delete;

    void pon(const char* variable, const QString& valor) { qputenv(variable, valor.toLocal8Bit()); }
    // Writes one key of "zt417mx.ini".
    void ini(const QString& seccion, const QString& clave, const QString& valor) {
        vexalon2::ArchivoIni().GrabaIni(QStringLiteral("zt417mx.ini"), seccion, clave, valor);
    }
    const CarpetasPrueba& carpetas() const { return carpetas_; }

private:
    CarpetasPrueba carpetas_;
    std::map<std::string, std::optional<QByteArray>> antes_;
};

} // namespace testsupport
