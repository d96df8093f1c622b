// The letter of a sales document and the numbering alias of a type.
#include "numbering/numeracion.h"

#include "app/fechas.h"
#include "app/globals.h"
#include "app/settings.h"
#include "platform/vb/convert.h"
#include "platform/vb/text.h"

#include <QDate>

namespace numbering {

QString ObtieneLetraComprobante(const QString& CondIvaEmisor, const QString& CondIvaCliente,
                                const std::function<vb::Date()>& fechaServidor) {
    if (vb::Val(CondIvaEmisor) != 1)
        return QStringLiteral("C");
    const double cliente = vb::Val(CondIvaCliente);
    if (cliente == 1)
        return QStringLiteral("A");
    // The server date is asked for here alone, so the other customers are resolved without calling
    // the function.
    if (cliente == 5)
        return fechaServidor().date() >= QDate(2021, 7, 1) ? QStringLiteral("A") : QStringLiteral("B");
    return QStringLiteral("B");
}

QString ObtieneLetraComprobante(const QString& CondIvaEmisor, const QString& CondIvaCliente) {
    // Passing the read as a function, not its result, keeps the server from being asked unless the
    // customer's condition needs it.
    return ObtieneLetraComprobante(CondIvaEmisor, CondIvaCliente, [] { return app::FechaServidor(); });
}

QString ObtieneTcNumeracion(const QString& TC, db::DB_Dll& base) {
    // Without an open database the setting can't be read, so the type numbers itself.
    if (!base.gOpenFlag)
        return TC;
    const QString clave = QStringLiteral("NUM_") + vb::Trim(TC);
    const QString tabla = app::tablaConfiguracion();
    QString valorAux;
    const QString alias = vb::Trim(app::leeConfiguracion(
        base, app::sqlCfg(clave, QString::fromLatin1(app::kGrupoDatos), tabla), clave, valorAux, QStringLiteral("Cfg")));
    // The key uses the trimmed type, but the fallback gives TC back untouched, blanks included.
    return alias.isEmpty() ? TC : alias;
}

} // namespace numbering
