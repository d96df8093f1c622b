#pragma once
// The other databases of an installation, as the propagation's tests set
// them up: one point of sale, "Caja Norte" (code "   1"), and the company
// group, which takes the articles and their prices and lets inserts and
// updates through; both log in as the installation's ZT417mx.INI says.
#include "app/settings_fixture.h"
#include "db/quoting.h"
#include "support/pg_server.h"

#include <gtest/gtest.h>

namespace testsupport {

// One more point of sale in the local V_TA_TPV.
inline void agregaPuntoDeVenta(const settingstest::BaseDePrueba& bd, const QString& codigo, const QString& descripcion,
                               const QString& servidor, const QString& base)
{
    bd.exec(QStringLiteral("INSERT INTO V_TA_TPV (CODIGO, DESCRIPCION, SERVER, DBNAME, USUARIO) VALUES (%1, %2, %3, %4, "
                           "'tpv')")
                .arg(db::quoteText(codigo), db::quoteText(descripcion), db::quoteText(servidor), db::quoteText(base)));
}

inline void configuraDestinos(const settingstest::BaseDePrueba& bd, const QString& puntoDeVenta, const QString& grupo)
{
    vexalon2::gArchivoIni().GrabaIni(QStringLiteral("ZT417mx.INI"), QStringLiteral("GruposEmpresas"),
                                     QStringLiteral("Usuario"), bd.usuario);
    vexalon2::gArchivoIni().GrabaIni(QStringLiteral("ZT417mx.INI"), QStringLiteral("GruposEmpresas"),
                                     QStringLiteral("Clave"), bd.password);
    const QString ajustes[][3] = {
        {QStringLiteral("GRP_Deshabilitado"), QStringLiteral("0"), {}},
        {QStringLiteral("GRP_Tablas"), {}, QStringLiteral("V_MA_ARTICULOS|V_MA_PRECIOS|")},
        {QStringLiteral("GRP_Tipos"), QStringLiteral("110"), {}},
        {QStringLiteral("GRP_Server"), bd.servidor, {}},
        {QStringLiteral("GRP_Base"), grupo, {}},
        {QStringLiteral("GRP_User"), QStringLiteral("grupo"), {}},
    };
    for (const auto& a : ajustes)
        bd.exec(QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR, VALORAUX) VALUES ('DATOS', %1, %2, %3)")
                    .arg(db::quoteText(a[0]), db::quoteText(a[1]), db::quoteText(a[2])));
    agregaPuntoDeVenta(bd, QStringLiteral("   1"), QStringLiteral("Caja Norte"), QStringLiteral("/") + bd.servidor,
                       puntoDeVenta);
}

// The installation a test runs in: the point of sale's, the group's and
// the local database made on `motor`, the local one opened and the other
// two configured. Skips (or fails) the caller's test where they cannot be
// made: the caller returns when IsSkipped() or HasFatalFailure().
inline void creaInstalacion(settingstest::BaseDePrueba& bd, sql::Engine motor, const QString& puntoDeVenta,
                            const QString& grupo)
{
    for (const QString& n : {puntoDeVenta, grupo, settingstest::nombreUnico("lo")}) {
        if (!bd.crea(motor, n)) {
            if (motor == sql::Engine::PostgreSQL)
                SKIP_WITHOUT_POSTGRES(bd.why.toStdString());
            FAIL() << bd.why.toStdString();
        }
    }
    ASSERT_TRUE(bd.abre());
    configuraDestinos(bd, puntoDeVenta, grupo);
}

} // namespace testsupport
