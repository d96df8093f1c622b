/*
 * Holds one program-wide query function and runs queries through it, turning a missing runner or a
 * failed result into a core::VbError. A good result goes back to the caller as it came.
 */
#include "platform/companion/consultas.h"

#include "platform/core/vberror.h"
#include "platform/ui/uiport.h"

#include <QRegularExpression>

namespace vexalon2 {

namespace {
EjecutorConsultas& instalado() {
    // Built on first use, so a runner can be installed during static initialisation whatever the
    // order of the source files.
    static EjecutorConsultas e;
    return e;
}
constexpr long SinComponente = 429;
constexpr long ErrorEnComando = core::hresult(0x80040E14);
} // namespace

void setQueryRunner(EjecutorConsultas ejecutor) { instalado() = std::move(ejecutor); }

bool hayQueryRunner() { return static_cast<bool>(instalado()); }

ResultadoConsulta ejecutaConsulta(const QString& conexion, const QString& sql) {
    if (!instalado())
        throw core::VbError(SinComponente,
                            QStringLiteral("No hay un ejecutor de consultas instalado: no se pueden leer los datos."),
                            ui::appTitle());
    ResultadoConsulta r = instalado()(conexion, sql);
    if (!r.ok())
        throw core::VbError(r.numeroError != 0 ? r.numeroError : ErrorEnComando,
                            r.descripcionError.isEmpty() ? QStringLiteral("La consulta no se pudo ejecutar.")
                                                         : ocultaClave(r.descripcionError, conexion),
                            ui::appTitle());
    return r;
}

// Works in two passes: first each password value found in the connection, wherever it stands in
// the text, then PWD= and Password= items. With "PWD=abc", the text "login abc failed" becomes
// "login **** failed".
QString ocultaClave(const QString& texto, const QString& conexion) {
    static const QRegularExpression item(QStringLiteral("\\b(pwd|password)\\s*=\\s*([^;]*)"),
                                         QRegularExpression::CaseInsensitiveOption);
    QString r = texto;
    auto it = item.globalMatch(conexion);
    while (it.hasNext()) {
        const QString clave = it.next().captured(2).trimmed();
        // An empty search text would match at every position and scatter asterisks through the
        // message.
        if (!clave.isEmpty())
            r.replace(clave, QStringLiteral("****"));
    }
    r.replace(item, QStringLiteral("\\1=****"));
    return r;
}

} // namespace vexalon2
