#pragma once
// A child workstation for the window tests of the count-sheet program and of
// its import: PAPEL_EQUIPO|CLARA takes sheet PAPEL_PLANILLA over from
// whoever holds it (as an administrator who answered "Sí" to take it), says
// "TOMADO" and stays, holding it, until it is killed.
#include "counts/planilla.h"
#include "app/globals.h"
#include "app/settings_fixture.h"
#include "platform/ui/scriptedport.h"
#include "support/papeles.h"

#include <QThread>

#include <cstdio>

namespace ventanatest {

inline const bool kPapelTomaOcupada = testsupport::registraPapel("toma_ocupada", [] {
    ado::setEngineSettings(settingstest::BaseDePrueba::motorHeredado());
    app::gUsuarioLogeado = QStringLiteral("CLARA");
    if (!settingstest::BaseDePrueba::abreHeredada())
        return 2;
    ui::ScriptedPort port;
    port.onUnexpected = [](const QString&) {};
    ui::PortGuard guard{port};
    ctl::FlexGrid grilla;
    counts::Planilla p{grilla};
    p.Equipo = qEnvironmentVariable("PAPEL_EQUIPO");
    p.BloqueoTomado = true;
    const bool tomado = p.TomaBloqueo(qEnvironmentVariable("PAPEL_PLANILLA").toLongLong());
    std::fputs(tomado ? "TOMADO\n" : "RECHAZADO\n", stdout);
    std::fflush(stdout);
    for (;;)
        QThread::msleep(200);
});

} // namespace ventanatest
