// The database object's statements and recordsets: the statement runner, the
// recordset opener and closer, and the Oracle script runner.
#include "db/dbdll.h"

#include "db/connection_text.h"
#include "db/errordialogs.h"
#include "db/oracle_dialect.h"
#include "db/restricted_views.h"
#include "platform/ado/errors.h"
#include "platform/ado/types.h"
#include "platform/core/steps.h"
#include "platform/ui/uiport.h"
#include "platform/vb/text.h"

namespace db {

namespace {

// A plain substring test in any case: BEGIN TRANSACTION matches, COMMIT TRAN does not, and a table
// name such as TRANSPORTES does.
bool mentionsTrans(const QString& sql) { return sql.contains(QLatin1String("TRANS"), Qt::CaseInsensitive); }

// Failures the callers expect and handle by reading the error collection:
// unspecified failures, integrity violations, missing tables and errors in
// the command are not put in front of the user.
bool isQuietFailure(long n) {
    return n == ado::hr::Fail || n == ado::hr::IntegrityViolation || n == ado::hr::NoTable
        || n == ado::hr::ErrorsInCommand;
}

constexpr long kNoResultStatus = 265929;   // the Oracle provider's "no result" status

} // namespace

// The result is written back into the argument as well as returned; EjecutaScriptOracle relies on
// the write-back and ignores the return value.
QString DB_Dll::EsSentenciaControl(QString& sentenciaSQL) {
    sentenciaSQL = db::EsSentenciaControl(sentenciaSQL);
    return sentenciaSQL;
}

QString DB_Dll::ORACLE_Dicc(const QString& valor) const { return db::ORACLE_Dicc(valor, gConnString); }

void DB_Dll::QConsulta(const QString&, const vb::Value&, const QString&, const QString&, const QString&,
                       const vb::Value&) {}

void DB_Dll::QGridConsulta(const QString&, const QString&, const QString&, const vb::Value&, const vb::Value&) {}

// Works on a copy, so the caller's text is not rewritten. The copy is not const, which selects the
// overload below instead of calling this one again.
bool DB_Dll::EjecutaConsultaSQL(const QString& sentenciaSQL, long* recordsAffected, ado::Recordset* lrcs) {
    QString enviada = sentenciaSQL;
    return EjecutaConsultaSQL(enviada, recordsAffected, lrcs);
}

// Turns a VbError into a false result. The caller's text is replaced by the rewritten one. On the
// ordinary path *recordsAffected is overwritten and lrcs receives the recordset; on the Oracle
// path the count is added to what *recordsAffected already holds, so it must start at 0, and lrcs
// is left untouched.
bool DB_Dll::EjecutaConsultaSQL(QString& sentenciaSQL, long* recordsAffected, ado::Recordset* lrcs) {
    try {
        sentenciaSQL = rewriteForExecution(sentenciaSQL, viewContext());
        if (isOracleConnection(gCnn.ConnectionString())) {
            EjecutaScriptOracle(sentenciaSQL, recordsAffected);
        } else {
            if (!AsegurarConexion()) {
                ui::msgBox(QStringLiteral("No hay conexión con el servidor. Intentá de nuevo en unos segundos."),
                           ui::Buttons::OK, ui::Icon::Exclamation);
                return false;
            }
            long afectados = 0;
            ado::Recordset resultado = gCnn.Execute(sentenciaSQL, &afectados, -1);
            if (recordsAffected)
                *recordsAffected = afectados;
            if (lrcs)
                *lrcs = resultado;
        }
        ado::Errors& errores = gCnn.Errors();
        // The statement succeeded, so a truncation entry is dropped here; otherwise a caller that
        // reads the collection would take it for a failure.
        if ((errores.Count() == 1 || errores.Count() == 2) && !mentionsTrans(sentenciaSQL)
            && errores.Item(0).NativeError() == ado::native::Truncation)
            errores.Clear();
        return true;
    } catch (const core::VbError& e) {
        ado::Errors& errores = gCnn.Errors();
        // Judged on the text as it stands at the failure: after the rewriting, or, for an Oracle
        // script, from the failed unit to the end.
        const bool trans = mentionsTrans(sentenciaSQL);
        if (errores.Count() > 0 && !trans && errores.Item(0).NativeError() == ado::native::Truncation) {
            errores.Clear();
            return false;
        }
        // When no message is shown the entries stay in the collection and the false result is the
        // caller's cue to read them.
        if (!isQuietFailure(e.number()) && !trans && !EnUnidadDeshecha())
            ui::msgBox(errorParaMostrar(e).description(), ui::Buttons::OK, ui::Icon::Critical,
                       QStringLiteral("Aviso al operador!!!"));
        return false;
    }
}

bool DB_Dll::AbrirRecordset(const QString& sentenciaSQL, ado::Recordset& lrcs, const ado::Connection* conexionActiva,
                            long cursorType, long lockType, long options, bool convOracle) {
    QString enviada = sentenciaSQL;
    return abrir(enviada, lrcs, conexionActiva, cursorType, lockType, options, convOracle, false);
}

bool DB_Dll::AbrirRecordset(QString& sentenciaSQL, ado::Recordset& lrcs, const ado::Connection* conexionActiva,
                            long cursorType, long lockType, long options, bool convOracle) {
    return abrir(sentenciaSQL, lrcs, conexionActiva, cursorType, lockType, options, convOracle, false);
}

// Closes the recordset, rewrites the text, makes sure of the connection, converts for Oracle if
// asked, and opens. The order matters: Open needs a closed recordset, and the Oracle test reads
// the connection string after the connection has been checked. Returns true only if the steps
// completed.
bool DB_Dll::abrir(QString& sentenciaSQL, ado::Recordset& lrcs, const ado::Connection* conexionActiva, long cursorType,
                   long lockType, long options, bool convOracle, bool silencioso) {
    QString fuente;
    return core::runSteps(
        {
            [&] { CierraRecordset(lrcs); },
            [&] { sentenciaSQL = SS_TSinonimos(sentenciaSQL); },
            [&] {
                if (!AsegurarConexion())
                    throw core::VbError(core::err::UserObjectError, QStringLiteral("No hay conexión con la base de datos."),
                                        QStringLiteral("DB_Dll"));
            },
            [&] {
                // The caller's text keeps its T-SQL form.
                fuente = convOracle && isOracleConnection(gCnn.ConnectionString()) ? ORACLE_Dicc(sentenciaSQL)
                                                                                    : sentenciaSQL;
            },
            [&] {
                lrcs.Open(fuente, conexionActiva ? *conexionActiva : gCnn, cursorType, lockType, options);
                // Through: a loss met later in the session gets its silent reopens again.
                IntentosAbrirRecordset = 0;
            },
        },
        [&](const core::VbError& e) {
            // Asked before the silent test, so a silent opening gets its retries too. The handler
            // serves all the steps, including the error thrown when there is no connection.
            if (reintentaSiSePerdio(e.number(), IntentosAbrirRecordset, QStringLiteral("AbrirRecordset")))
                return core::AnswerRetry;
            if (silencioso || EnUnidadDeshecha())
                return core::AnswerAbort;
            return utiles_.MuestraError(errorParaMostrar(e), QStringLiteral("AbrirRecordset"));
        }) == core::StepsOutcome::Completed;
}

// A closed recordset is left alone, so this may be called at any point, even before the first
// opening.
void DB_Dll::CierraRecordset(ado::Recordset& lrcsTemp) {
    core::runSteps({[&] {
                       if (lrcsTemp.State() == ado::adStateClosed)
                           return;
                       try {
                           lrcsTemp.Close();
                       } catch (const core::VbError& e) {
                           // ADO refuses to close a recordset in the middle of an edit with this
                           // error; other errors go on to the handler and its dialog.
                           if (e.number() != core::err::OperationNotAllowed)
                               throw;
                           // A pending edit: drop it and close whatever else goes wrong.
                           try {
                               lrcsTemp.CancelUpdate();
                           } catch (const core::VbError&) {
                           }
                           try {
                               if (lrcsTemp.State() != ado::adStateClosed)
                                   lrcsTemp.Close();
                           } catch (const core::VbError&) {
                           }
                       }
                   }},
                   [&](const core::VbError& e) { return utiles_.MuestraError(e, QStringLiteral("CierraRecordset")); });
}

void DB_Dll::EjecutaScriptOracle(QString& sentenciaSQL, long* recordsAffected) {
    // Refuses, before running anything, a script whose guards Oracle cannot keep.
    const OracleScript script = splitOracleScript(sentenciaSQL);
    // Transaction units become calls on the connection and the others are sent one by one. For a
    // script of units A, B and C that fails in B, the caller's text is left holding B and C. The
    // start is an offset into script.normalised, not into the text passed in.
    for (const OracleUnit& unidad : script.units) {
        // What is left to run, should this unit fail.
        sentenciaSQL = script.normalised.mid(unidad.start);
        switch (unidad.kind) {
        case OracleUnit::Kind::Begin:
            gCnn.BeginTrans();
            break;
        case OracleUnit::Kind::Commit:
            gCnn.CommitTrans();
            break;
        case OracleUnit::Kind::Rollback:
            gCnn.RollbackTrans();
            break;
        case OracleUnit::Kind::Statement: {
            QString texto = unidad.text;
            EsSentenciaControl(texto);
            if (vb::Trim(texto).isEmpty())
                break;
            // Starts at -1 so that a statement without a count adds nothing: counts of 3, -1 and 2
            // add 5 to the caller's total.
            long afectados = -1;
            gCnn.Execute(texto, &afectados, -1);
            if (recordsAffected && afectados > 0)
                *recordsAffected += afectados;
            break;
        }
        }
    }
    // Everything ran, so nothing is left to run; the caller of a successful script gets its text
    // back empty.
    sentenciaSQL.clear();
    ado::Errors& errores = gCnn.Errors();
    if (errores.Count() == 1 && errores.Item(0).Number() == kNoResultStatus)
        errores.Clear();
}

} // namespace db
