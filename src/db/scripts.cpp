#include "db/scripts.h"

#include "db/dbdll.h"
#include "db/errordialogs.h"
#include "platform/core/steps.h"
#include "platform/ui/uiport.h"
#include "platform/vb/text.h"

#include <QCoreApplication>

namespace db {

namespace {

const QString kCr = QStringLiteral("\r");
const QString kCommit = QStringLiteral("COMMIT TRANSACTION");
const QString kRollback = QStringLiteral("ROLLBACK TRANSACTION");
constexpr int kEstiloCritico = 16;   // OK button, stop icon

QString cabeceraLote() { return QStringLiteral("BEGIN TRANSACTION ") + kCr + kCr; }

// The database object reports its own failures; whatever it lets out here
// changes nothing of what the connection's error list says.
bool ejecuta(DB_Dll& base, QString& sentencia) {
    try {
        return base.EjecutaConsultaSQL(sentencia);
    } catch (const core::VbError&) {
        return false;
    }
}

QString nombreAplicacion() { return QCoreApplication::applicationName(); }

} // namespace

QString loteTransaccion(const QStringList& script) {
    QString cuerpo;
    for (const QString& s : script)
        if (!vb::Trim(s).isEmpty())
            cuerpo += kCr + s;
    if (cuerpo.isEmpty())
        return QString();
    return cabeceraLote() + cuerpo + kCr;
}

QString loteTransaccion(const QString& sentencias) { return cabeceraLote() + sentencias + kCr; }

QString lineaErrorScript(const ado::Error& e) {
    return QString::number(e.NativeError()) + QStringLiteral(" : ") + e.Description() + QStringLiteral("\r\n");
}

QString textoErroresScript(const ado::Errors& errores) {
    const long n = errores.Count();
    if (n == 1)
        return lineaErrorScript(errores.Item(0));
    QString texto;
    for (long i = 0; i <= n - 2; ++i)
        texto += lineaErrorScript(errores.Item(i));
    return texto;
}

ResultadoLote ejecutaLote(const QString& lote, const OpcionesLote& opciones) {
    ResultadoLote r;
    DB_Dll& base = gBaseDatos();
    long nativo = 0;
    QString texto;
    bool enviado = false;
    bool sinEnvio = false;
    // What the server reported, after the batch or after its commit, makes
    // the run a failure: the first native error, the text for the message
    // and the row, the description for the caller.
    const auto tomaErrores = [&](ado::Errors& errores) {
        nativo = errores.Item(0).NativeError();
        r.fallo = true;
        texto = opciones.soloPrimerError ? lineaErrorScript(errores.Item(0)) : textoErroresScript(errores);
        r.descripcion = texto;
        if ((opciones.tolera2627 && nativo == ado::native::DuplicateKey)
            || (opciones.tolera547 && nativo == ado::native::Constraint)) {
            r.descripcion = errores.Item(0).Description();
            texto.clear();
        }
        errores.Clear();
    };
    const core::StepsOutcome fin = core::runSteps(
        {
            [&] {
                r.enviado = lote;
                enviado = ejecuta(base, r.enviado);
            },
            [&] {
                ado::Errors& errores = base.gCnn.Errors();
                if (!enviado && base.gCnn.State() != ado::adStateOpen) {
                    // The batch never reached the server and the database
                    // object has told the user so: nothing to roll back,
                    // and a row or a rollback on the closed connection
                    // would only ask about it again.
                    r.fallo = true;
                    sinEnvio = true;
                    nativo = errores.Count() > 0 ? errores.Item(0).NativeError() : 0;
                    errores.Clear();
                } else if (errores.Count() > 0) {
                    tomaErrores(errores);
                } else if (!enviado) {
                    // Nothing reached the server (the database object has
                    // told the user why): no transaction to end, no row to
                    // write, but the caller must not take it for done.
                    r.fallo = true;
                    sinEnvio = true;
                }
            },
            [&] {
                r.fin = r.fallo ? kRollback : kCommit;
                if (sinEnvio)
                    return;
                const bool terminado = ejecuta(base, r.fin);
                if (r.fallo || (terminado && base.gCnn.Errors().Count() == 0))
                    return;
                // The commit did not go through (the session ended, the disk
                // filled): nothing of the script is stored, so it failed as
                // surely as a refused statement. Without an error from the
                // server the commit never left (no connection) and the
                // database object has already said why: no row to write.
                ado::Errors& errores = base.gCnn.Errors();
                if (errores.Count() > 0) {
                    tomaErrores(errores);
                } else {
                    r.fallo = true;
                    sinEnvio = true;
                }
                if (base.gCnn.State() == ado::adStateOpen && base.gCnn.TransactionDepth() > 0) {
                    // A commit refused with the transaction still open must not
                    // leave it for the next statement to end.
                    r.fin = kRollback;
                    ejecuta(base, r.fin);
                    base.gCnn.Errors().Clear();
                }
            },
            [&] {
                if (r.fallo && !sinEnvio)
                    GrabaAuxErr(r.enviado, nombreAplicacion(), nativo, texto, base);
            },
            [&] {
                if (r.fallo && opciones.muestraMensaje && !vb::Trim(texto).isEmpty())
                    ui::msgBoxStyle(texto, kEstiloCritico, QString::fromLatin1(kTituloAvisoScript));
            },
            [&] {
                // What the rollback and the error row left is of no use to the caller either.
                if (r.fallo && opciones.limpiaErrores)
                    base.gCnn.Errors().Clear();
            },
        },
        [&](const core::VbError& e) {
            return ManejoErrores(e, EstiloErrorPorDefecto, QString::fromLatin1(opciones.rutina));
        });
    r.completo = fin == core::StepsOutcome::Completed;
    r.errorNativo = nativo;
    return r;
}

void GActualizarDatoScript(const QStringList& script, bool& fallo, long& errorNativo, bool tolera2627,
                           bool tolera547, QString& textoEjecutado, QString& descripcionError, bool muestraMensaje) {
    fallo = false;
    const QString lote = loteTransaccion(script);
    if (lote.isEmpty())
        return;
    textoEjecutado = lote;
    OpcionesLote opciones;
    opciones.tolera2627 = tolera2627;
    opciones.tolera547 = tolera547;
    opciones.muestraMensaje = muestraMensaje;
    opciones.rutina = "GActualizarDatoScript";
    const ResultadoLote r = ejecutaLote(lote, opciones);
    fallo = r.fallo;
    if (r.descripcion)
        descripcionError = *r.descripcion;
    if (r.completo)
        errorNativo = r.errorNativo;
}

void GActualizarDatoScript(const QStringList& script, bool& fallo, long& errorNativo, bool tolera2627,
                           bool tolera547, bool muestraMensaje) {
    QString textoEjecutado, descripcionError;
    GActualizarDatoScript(script, fallo, errorNativo, tolera2627, tolera547, textoEjecutado, descripcionError,
                          muestraMensaje);
}

void gActualizarDatosScript2(QString& sentenciaSQL, bool& fallo, long& errorNativo) {
    OpcionesLote opciones;
    opciones.soloPrimerError = true;
    opciones.limpiaErrores = true;
    opciones.rutina = "gActualizarDatosScript2";
    const ResultadoLote r = ejecutaLote(loteTransaccion(sentenciaSQL), opciones);
    fallo = r.fallo;
    sentenciaSQL = r.fin.isNull() ? r.enviado : r.fin;
    if (r.completo)
        errorNativo = r.errorNativo;
}

} // namespace db
