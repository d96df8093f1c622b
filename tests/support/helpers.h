#pragma once
// Small helpers shared by every test program.
#include "platform/core/vberror.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace testsupport {

// The number of the VbError that f raises; 0 when it raises none.
inline long errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const core::VbError& e) {
        return e.number();
    }
    return 0;
}

// The bytes of a file; empty when it cannot be read.
inline QByteArray leeArchivo(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes a file, making its folder first.
inline void escribeArchivo(const QString& ruta, const QByteArray& datos) {
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(datos);
}

// Points the program's data and configuration folders at fresh temporary
// folders for one test, and puts the previous values back afterwards.
class CarpetasPrueba {
public:
    CarpetasPrueba()
        : datosAntes_(qgetenv("CONTARIOS_DATA_DIR")), configAntes_(qgetenv("CONTARIOS_CONFIG_DIR")),
          habiaDatos_(qEnvironmentVariableIsSet("CONTARIOS_DATA_DIR")),
          habiaConfig_(qEnvironmentVariableIsSet("CONTARIOS_CONFIG_DIR")) {
        qputenv("CONTARIOS_DATA_DIR", datos().toLocal8Bit());
        qputenv("CONTARIOS_CONFIG_DIR", config().toLocal8Bit());
    }
    ~CarpetasPrueba() {
        restaura("CONTARIOS_DATA_DIR", habiaDatos_, datosAntes_);
        restaura("CONTARIOS_CONFIG_DIR", habiaConfig_, configAntes_);
    }
    CarpetasPrueba(const CarpetasPrueba&) = delete;
    CarpetasPrueba& operator=(const CarpetasPrueba&) = delete;

    QString datos() const { return raiz_.path() + QStringLiteral("/datos"); }
    QString config() const { return raiz_.path() + QStringLiteral("/config"); }

private:
    static void restaura(const char* nombre, bool habia, const QByteArray& valor) {
        if (habia)
            qputenv(nombre, valor);
        else
            qunsetenv(nombre);
    }
    QTemporaryDir raiz_;
    QByteArray datosAntes_, configAntes_;
    bool habiaDatos_, habiaConfig_;
};

} // namespace testsupport

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
