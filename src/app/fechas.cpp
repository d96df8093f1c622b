/*
 * Converts hours and dates between typed text, minutes and display text, and answers what time it
 * is now. Settings and the server's clock are reached through two functions that are installed
 * from outside; either may be empty, and then settings read as one blank and the present time
 * comes from the workstation. MinutosAHoras takes its separator from the settings unless told
 * otherwise, and FechaServidor tries its sources in turn until one gives a date.
 */
#include "app/fechas.h"

#include "platform/vb/vb.h"

#include <exception>

namespace app {

bool gUtilizarFechaDia = false;

namespace {

// A function-local static is built on its first use, so a reader can be installed even while other
// files' globals are still being set up.
LectorCfg& lectorCfg() {
    static LectorCfg lector;
    return lector;
}

ConsultaFechaServidor& consultaFecha() {
    static ConsultaFechaServidor consulta;
    return consulta;
}

// The leading number of a text ("12abc" -> 12, "x" -> 0).
double numeroInicial(const QString& texto) { return vb::Val(texto); }

// "h:m" -> h * 60 + m; without ":" the whole text is hours.
double partesHora(const QString& hora) {
    const qsizetype dosPuntos = hora.indexOf(QLatin1Char(':'));
    if (dosPuntos < 0)
        return numeroInicial(hora) * 60;
    // Only the first colon splits: "1:30" gives 1 * 60 + 30 = 90, and in "1:30:15" the right side
    // "30:15" counts as 30.
    return numeroInicial(hora.left(dosPuntos)) * 60 + numeroInicial(hora.mid(dosPuntos + 1));
}

} // namespace

void instalaLectorCfg(LectorCfg lector) { lectorCfg() = std::move(lector); }

QString LeeCfg(const QString& clave, const QString& grupo) {
    if (!lectorCfg())
        return QStringLiteral(" ");
    return lectorCfg()(clave, grupo);
}

QString FormatoFechaHora() { return QStringLiteral("dd/mm/yy hh:mm"); }
QString FormatoFecha() { return QStringLiteral("dd/mm/yy"); }
QString FormatoHora() { return QStringLiteral("hh:mm"); }

QString FechaAAAAMMDD(const QString& fecha) { return vb::Format(vb::Value(fecha), QStringLiteral("yyyymmdd")); }

double HorasAMinutos(const QString& hora, const QString& horas, const QString& minutos, bool soloTexto) {
    if (soloTexto)
        return partesHora(hora);
    const vb::Value valor(hora);
    // A text that does not read as a date goes on to the split below, which has no upper limit for
    // the hours: "25:30" split gives 1530.
    if (vb::IsDate(valor)) {
        const vb::Date d = vb::CDate(valor);
        return vb::Hour(d) * 60 + vb::Minute(d);
    }
    if (!vb::Trim(hora).isEmpty())
        return partesHora(hora);
    const double h = numeroInicial(horas);
    const double m = numeroInicial(minutos);
    if (h > 0 || m > 0)
        return h * 60 + m;
    return 0;
}

QString MinutosAHoras(double minutos, qint32& horas, qint32& resto, bool forzarDosPuntos) {
    QString separador = QStringLiteral(":");
    if (!forzarDosPuntos) {
        const QString cfg = vb::Trim(LeeCfg(QStringLiteral("SeparadorHora")));
        if (!cfg.isEmpty())
            separador = cfg;
    }
    if (separador == QLatin1String(".")) {
        QString r = vb::Format(vb::Value(minutos / 60.0), QStringLiteral("#####.00"));
        return r.replace(QLatin1Char(','), QLatin1Char('.'));
    }
    const qint32 enteros = vb::CLng(vb::Value(minutos));   // ties to even
    // 130 gives 2 and 10; 90.5 is first rounded to 90, which gives 1 and 30.
    horas = enteros / 60;
    resto = enteros % 60;
    const QString mascara = QStringLiteral("#####00");
    return vb::Format(vb::Value(horas), mascara) + separador + vb::Format(vb::Value(resto), mascara);
}

QString MinutosAHoras(double minutos, bool forzarDosPuntos) {
    qint32 horas = 0;
    qint32 resto = 0;
    return MinutosAHoras(minutos, horas, resto, forzarDosPuntos);
}

void instalaConsultaFechaServidor(ConsultaFechaServidor consulta) { consultaFecha() = std::move(consulta); }

vb::Date FechaServidor() { return FechaServidor(consultaFecha()); }

vb::Date FechaServidor(const ConsultaFechaServidor& consulta) {
    if (!consulta)
        return vb::Now();
    try {
        const std::optional<vb::Value> fecha = consulta(sqlFechaServidor());
        // Only a missing row goes on to the operating date. A row with a Null date makes the
        // conversion throw, which leads straight to the workstation's clock.
        if (fecha)
            return vb::Date(vb::CDate(*fecha).toSecondDateTime());
        if (gUtilizarFechaDia) {
            const vb::Value operativa(LeeCfg(QStringLiteral("FECHAOPERHASTA")));
            if (vb::IsDate(operativa))
                return vb::CDate(operativa);
        }
    } catch (const std::exception&) {
        // No connection, a Null date or an unreadable setting: the caller
        // still needs "now", and the workstation's clock is the best left.
    }
    return vb::Now();
}

} // namespace app
