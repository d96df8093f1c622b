/*
 * Test fixture base that lets the base class prepare bd_ first, then creates the collector folder
 * beneath bd_'s own folder. Row helpers build SQL text through q and qn and run it on bd_, while
 * the file helpers work on full paths, normally obtained from ruta.
 */
#pragma once
// The suite's schema on SQLite or PostgreSQL with the main database object
// open, a folder for collector files, and helpers to write articles, price
// rows and settings as the collector tests need them.
#include "app/settings_fixture.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>

namespace intercambiotest {

class EnMotoresIntercambio : public settingstest::EnMotores {
protected:
    void SetUp() override {
        settingstest::EnMotores::SetUp();
        if (listo()) {
            ASSERT_TRUE(QDir().mkpath(carpetaArchivos()));
        }
    }
    // A fatal assertion or skip inside the base SetUp only returns from that function, so the
    // state must be checked before going on.
    bool listo() const { return !IsSkipped() && !HasFatalFailure(); }

    static QString q(const QString& s) {
        QString t = s;
        return QStringLiteral("'") + t.replace(QLatin1String("'"), QLatin1String("''")) + QStringLiteral("'");
    }
    // A null QString becomes NULL, but an empty one becomes '', so tests can store either.
    static QString qn(const QString& s) { return s.isNull() ? QStringLiteral("NULL") : q(s); }

    // costo, extra and valoresExtra enter the SQL unquoted. The last two need a leading comma and
    // must match in number: ", X" with ", 5". The single multi-argument arg call keeps a "%1"
    // inside a value from being substituted again.
    void articulo(const QString& id, const QString& barra, const QString& dun, const QString& abrev,
                  const QString& costo, const QString& extra = {}, const QString& valoresExtra = {}) {
        bd_.exec(QStringLiteral("INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, DESCRIPABREV, CODIGOBARRA, "
                                "CODIGOBARRADUN, COSTO%1) VALUES (%2, %3, %4, %5, %6, %7%8)")
                     .arg(extra, q(id), q(QStringLiteral("LARGA ") + abrev), qn(abrev), qn(barra), qn(dun), costo,
                          valoresExtra));
    }
    void ajuste(const QString& clave, const QString& valor) {
        bd_.exec(QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE CLAVE = %1").arg(q(clave)));
        bd_.exec(QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', %1, %2)")
                     .arg(q(clave.toUpper()), q(valor)));
    }
    QString carpetaArchivos() const { return bd_.carpeta() + QStringLiteral("/colector"); }
    QString ruta(const QString& nombre) const { return carpetaArchivos() + QLatin1Char('/') + nombre; }
    // The marker text separates a file that can't be opened from an empty one.
    static QByteArray contenido(const QString& ruta) {
        QFile f(ruta);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no existe>");
    }
    static void escribe(const QString& ruta, const QByteArray& bytes) {
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Null or empty results give -1, distinct from a real 0.
    double numero(const QString& sql) const {
        const vb::Value v = bd_.valor(sql);
        return v.isNull() || v.isEmpty() ? -1 : v.toDouble();
    }
};

} // namespace intercambiotest
