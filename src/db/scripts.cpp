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

QString nombrePrograma() { return QCoreApplication::applicationName(); }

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

void GActualizarDatoScript(const QStringList& script, bool& fallo, long& errorNativo, bool tolera2627,
                           bool tolera547, QString& textoEjecutado, QString& descripcionError, bool muestraMensaje) {
    fallo = false;
    const QString lote = loteTransaccion(script);
    if (lote.isEmpty())
        return;
    DB_Dll& base = gBaseDatos();
    QString ejecutado = lote;
    long nativo = 0;
    QString texto;
    bool enviado = false;
    bool sinEnvio = false;
    core::runSteps(
        {
            [&] { textoEjecutado = lote; },
            [&] { enviado = ejecuta(base, ejecutado); },
            [&] {
                ado::Errors& errores = base.gCnn.Errors();
                if (!enviado && base.gCnn.State() != ado::adStateOpen) {
                    // The batch never reached the server and the database
                    // object has told the user so: nothing to roll back,
                    // and a row or a rollback on the closed connection
                    // would only ask about it again.
                    fallo = true;
                    sinEnvio = true;
                    nativo = errores.Count() > 0 ? errores.Item(0).NativeError() : 0;
                    errores.Clear();
                } else if (errores.Count() > 0) {
                    nativo = errores.Item(0).NativeError();
                    fallo = true;
                    texto = textoErroresScript(errores);
                    descripcionError = texto;
                    if ((tolera2627 && nativo == ado::native::DuplicateKey)
                        || (tolera547 && nativo == ado::native::Constraint)) {
                        descripcionError = errores.Item(0).Description();
                        texto.clear();
                    }
                    errores.Clear();
                } else if (!enviado) {
                    // Nothing reached the server (the database object has
                    // told the user why): no transaction to end, no row to
                    // write, but the caller must not take it for done.
                    fallo = true;
                    sinEnvio = true;
                }
            },
            [&] {
                if (sinEnvio)
                    return;
                QString fin = fallo ? kRollback : kCommit;
                ejecuta(base, fin);
            },
            [&] {
                if (fallo && !sinEnvio)
                    GrabaAuxErr(ejecutado, nombrePrograma(), nativo, texto, base);
            },
            [&] {
                if (fallo && muestraMensaje && !vb::Trim(texto).isEmpty())
                    ui::msgBoxStyle(texto, kEstiloCritico, QString::fromLatin1(kTituloAvisoScript));
            },
            [&] { errorNativo = nativo; },
        },
        [](const core::VbError& e) { return ManejoErrores(e, EstiloErrorPorDefecto, QStringLiteral("GActualizarDatoScript")); });
}

void GActualizarDatoScript(const QStringList& script, bool& fallo, long& errorNativo, bool tolera2627,
                           bool tolera547, bool muestraMensaje) {
    QString textoEjecutado, descripcionError;
    GActualizarDatoScript(script, fallo, errorNativo, tolera2627, tolera547, textoEjecutado, descripcionError,
                          muestraMensaje);
}

void gActualizarDatosScript2(QString& sentenciaSQL, bool& fallo, long& errorNativo) {
    fallo = false;
    DB_Dll& base = gBaseDatos();
    long nativo = 0;
    QString texto;
    QString ejecutado;
    bool enviado = false;
    bool sinEnvio = false;
    core::runSteps(
        {
            [&] { sentenciaSQL = loteTransaccion(sentenciaSQL); },
            [&] {
                enviado = ejecuta(base, sentenciaSQL);
                ejecutado = sentenciaSQL;
            },
            [&] {
                ado::Errors& errores = base.gCnn.Errors();
                if (!enviado && base.gCnn.State() != ado::adStateOpen) {
                    fallo = true;
                    sinEnvio = true;
                    nativo = errores.Count() > 0 ? errores.Item(0).NativeError() : 0;
                } else if (errores.Count() > 0) {
                    nativo = errores.Item(0).NativeError();
                    fallo = true;
                    texto = lineaErrorScript(errores.Item(0));
                } else if (!enviado) {
                    fallo = true;
                    sinEnvio = true;
                }
            },
            [&] {
                sentenciaSQL = fallo ? kRollback : kCommit;
                if (!sinEnvio)
                    ejecuta(base, sentenciaSQL);
            },
            [&] {
                if (fallo && !sinEnvio)
                    GrabaAuxErr(ejecutado, nombrePrograma(), nativo, texto, base);
            },
            [&] {
                if (fallo && !sinEnvio)
                    ui::msgBoxStyle(texto, kEstiloCritico, QString::fromLatin1(kTituloAvisoScript));
            },
            [&] {
                if (fallo)
                    base.gCnn.Errors().Clear();
            },
            [&] { errorNativo = nativo; },
        },
        [](const core::VbError& e) { return ManejoErrores(e, EstiloErrorPorDefecto, QStringLiteral("gActualizarDatosScript2")); });
}

} // namespace db
