/*
 * Records an action on a document as an inserted row, and a failed insert as an error row.
 * GrabaBuchon collects the clock, user, computer and program into an OrigenAccion, has
 * sqlGrabaBuchon build the statement, and sends it on the main connection. The builder works
 * through the shared db::gCamposSQL, so a caller's own pairs there do not survive a call.
 */
#include "app/actionlog.h"

#include "app/fechas.h"
#include "app/globals.h"
#include "db/builder.h"
#include "db/dbdll.h"
#include "db/quoting.h"
#include "db/scripts.h"
#include "platform/companion/globales.h"
#include "platform/core/steps.h"
#include "platform/vb/text.h"

#include <QCoreApplication>

namespace app {

// The error flag wins over the other two, and addition over change. With no flag set the action is
// a deletion. The apostrophes are part of the result, which goes into the value list as it is.
QString tipoAccion(bool alta, bool modificacion, bool error) {
    if (error)
        return QStringLiteral("'ER'");
    if (alta)
        return QStringLiteral("'A'");
    if (modificacion)
        return QStringLiteral("'M'");
    return QStringLiteral("'B'");
}

QString sqlGrabaBuchon(const QString& tc, const QString& idComprobante, const QString& idComplemento, bool alta,
                       bool modificacion, const QString& texto, const QString& cuenta, bool error,
                       const OrigenAccion& origen) {
    const vexalon2::Utiles& u = vexalon2::gUtiles();
    const QString complemento = idComplemento.isEmpty() ? QStringLiteral("0") : idComplemento;
    const QString proceso = u.CompletaTexto(vb::Trim(origen.programa) + QLatin1Char(' ') + origen.parametroAdicional, 255);
    // Quoting comes after the cuts, so the limits count the text's own characters and cannot split
    // a doubled apostrophe. The account is trimmed first so that leading blanks use none of its 15
    // places, and again because the cut may end on a blank.
    const std::pair<const char*, QString> columnas[] = {
        {"TC", db::quoteText(u.CompletaCodigo(vb::Trim(tc), 4))},
        {"IdComprobante", db::quoteText(idComprobante)},
        {"IdComplemento", db::SQLValue(complemento, QStringLiteral("@"))},
        {"Tipo_accion", tipoAccion(alta, modificacion, error)},
        {"FECHAHORA", db::sqlDateLiteral(origen.fechaHora)},
        {"Usuario", db::quoteText(origen.usuario)},
        {"PC", db::quoteText(origen.pc)},
        {"SYSTEMUSER", db::quoteText(vb::Trim(vb::Left(texto, 255)))},
        {"Proceso", db::quoteText(proceso)},
        {"ProcesoLote", db::quoteText(QString())},
        {"Cuenta", db::quoteText(vb::Trim(vb::Left(vb::Trim(cuenta), 15)))},
    };
    // ReDim takes the last index, not the count: 11 columns give 10, and the loop fills 0 to 10.
    db::gCamposSQL.ReDim(int(std::size(columnas)) - 1);
    int i = 0;
    for (const auto& [campo, valor] : columnas)
        db::gCamposSQL[i++] = {QString::fromLatin1(campo), valor};
    QString sql = QStringLiteral(" INSERT INTO V_MV_CPTEACCIONES ");
    db::ArmaListaValues(sql, db::gCamposSQL, true);
    return sql;
}

void GrabaBuchon(const QString& tc, const QString& idComprobante, const QString& idComplemento, bool alta,
                 bool modificacion, const QString& texto, const QString& cuenta, bool error) {
    QString sql;
    core::runSteps(
        {
            [&] {
                const OrigenAccion origen{FechaServidor(), gUsuarioLogeado, vexalon2::gEntorno().NombreEquipo(),
                                          QCoreApplication::applicationName(), gParametroAdicional};
                sql = sqlGrabaBuchon(tc, idComprobante, idComplemento, alta, modificacion, texto, cuenta, error,
                                     origen);
            },
            [&] {
                // Still empty if the first step failed before assigning it; there is then nothing
                // to send.
                if (sql.isEmpty())
                    return;
                db::DB_Dll& base = db::gBaseDatos();
                QString enviada = sql;
                if (base.EjecutaConsultaSQL(enviada))
                    return;
                // A row that did not land (the link lost on its way, the
                // server refusing it) leaves its trace where the program's
                // other failed writes go. It is not sent again: after a lost
                // link nobody knows whether the server stored it.
                ado::Errors& errores = base.gCnn.Errors();
                if (errores.Count() == 0)
                    return;   // it never left: the database object said why
                // The number and the text are copied before Clear empties the collection they come
                // from. This texto hides the parameter of the same name.
                const long nativo = errores.Item(0).NativeError();
                const QString texto = db::textoErroresScript(errores);
                errores.Clear();
                db::GrabaAuxErr(enviada, QCoreApplication::applicationName(), nativo, texto, base);
            },
        },
        [](const core::VbError&) { return core::AnswerIgnore; });
}

} // namespace app
