#pragma once
// A child workstation that merges the open sheets of one depot and day, as
// a clerk elsewhere runs "Cierre consolidado": PAPEL_EQUIPO|CLARA picks
// depot PAPEL_DEPOSITO and day PAPEL_FECHA (dd/mm/yyyy), has the stock
// read at that day, and says "CONSOLIDADO <new sheet>" when done, or
// "CONSOLIDADO 0 <what it was told>" when it failed; then it ends.
#include "app/globals.h"
#include "app/settings_fixture.h"
#include "counts/cierre.h"
#include "counts/planilla.h"
#include "lookup/clscons3.h"
#include "platform/ui/scriptedport.h"
#include "support/papeles.h"

#include <QDate>
#include <QProcessEnvironment>
#include <QStringList>

#include <cstdio>

namespace consolidadiatest {

inline const bool kPapelConsolidaDia = testsupport::registraPapel("consolida_dia", [] {
    ado::setEngineSettings(settingstest::BaseDePrueba::motorHeredado());
    app::gUsuarioLogeado = QStringLiteral("CLARA");
    if (!settingstest::BaseDePrueba::abreHeredada())
        return 2;
    const QString fecha = qEnvironmentVariable("PAPEL_FECHA");
    const QString deposito = qEnvironmentVariable("PAPEL_DEPOSITO");
    lookup::instalaVentanaLista([fecha, deposito](lookup::DatosVentanaLista& v) {
        v.ValorDevuelto = vb::Value(fecha);
        v.Valores = lookup::Coleccion(QList<vb::Value>{vb::Value(deposito)});
    });
    ui::ScriptedPort port;
    port.onUnexpected = [](const QString&) {};
    ui::PortGuard guard{port};
    // The stock at the sheets' own day.
    port.answerInput(QString());
    ctl::FlexGrid grilla;
    counts::Planilla p{grilla};
    p.Equipo = qEnvironmentVariable("PAPEL_EQUIPO");
    counts::OpcionesConsolidado o;
    o.hoy = [] { return QDate(1990, 1, 1); };
    const bool hecho = counts::CierreConsolidado(p, o);
    QStringList dichos;
    for (const ui::Shown& m : port.messages())
        dichos << m.text;
    const QString linea = hecho ? QStringLiteral("CONSOLIDADO ") + p.IdInventario
                                : QStringLiteral("CONSOLIDADO 0 ") + dichos.join(QLatin1Char('|')).replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    std::fputs((linea + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
    return 0;
});

// Runs that workstation on the database `bd` for depot `deposito` and day
// `fecha` (dd/mm/yyyy) and waits for it: what it said ("CONSOLIDADO <n>" or
// "CONSOLIDADO 0 <told>"), and in *errores what it wrote to its error output.
inline QString consolidaEnOtraEstacion(const settingstest::BaseDePrueba& bd, const QString& fecha, const QString& deposito,
                                       QString* errores = nullptr) {
    QProcessEnvironment e;
    bd.paraOtroProceso(e);
    e.insert(QStringLiteral("PAPEL_EQUIPO"), QStringLiteral("CAJA2"));
    e.insert(QStringLiteral("PAPEL_FECHA"), fecha);
    e.insert(QStringLiteral("PAPEL_DEPOSITO"), deposito);
    testsupport::OtraEstacion caja2("consolida_dia", e);
    const QString dicho = caja2.espera(QStringLiteral("CONSOLIDADO"));
    if (errores)
        *errores = caja2.errores();
    return dicho;
}

} // namespace consolidadiatest
