// The database object's key lookups, extremes, value quoting and field-type
// classes, and the shared row test through the restricted views.
#include "db/dbdll.h"

#include "db/errordialogs.h"
#include "db/object_names.h"
#include "db/quoting.h"
#include "platform/ado/types.h"
#include "platform/core/steps.h"
#include "platform/ui/uiport.h"

namespace db {

namespace {

constexpr int kEstiloAviso = 18;   // Abort, Retry, Ignore with the stop icon

// The first row's `columna` of a query opened forward-only and read-only on
// `cn`; Empty when no row comes. Errors reach the caller.
vb::Value extremo(const ado::Connection& cn, const vexalon2::Utiles& utiles, const QString& sql,
                  const QString& columna, int tipo) {
    ado::Recordset rs;
    rs.Open(sql, cn, ado::adOpenForwardOnly, ado::adLockReadOnly, ado::adCmdUnspecified);
    vb::Value resultado;
    // Both flags are true only on a recordset without rows; resultado then stays Empty, and
    // MoveFirst, which ADO refuses on an empty recordset, is not reached.
    if (!(rs.Bof() && rs.Eof())) {
        rs.MoveFirst();
        resultado = extremeValue(utiles.ValorCampo(rs.Fields(columna).Value()), tipo);
    }
    rs.Close();
    return resultado;
}

// The button pressed goes back as the answer that runSteps acts on. errorParaMostrar rewords a
// timeout or a cancelled command and leaves other errors as they are.
int avisoAlOperador(const core::VbError& e) {
    return ui::msgBoxStyle(errorParaMostrar(e).description(), kEstiloAviso, QStringLiteral("Aviso al Operador"));
}

// Opens the caller's recordset on the text: forward-only and read-only when
// asked, otherwise with the cursor and lock the recordset already has.
void abreDelLlamador(ado::Recordset& lrcs, const QString& sql, const ado::Connection& cn, bool soloLectura) {
    // When soloLectura is false the caller must have set CursorType and LockType before handing
    // the recordset over, because they are read from it here. The recordset has to be closed by
    // now; the step that runs before this one sees to that.
    const long cursor = soloLectura ? long(ado::adOpenForwardOnly) : lrcs.CursorType();
    const long bloqueo = soloLectura ? long(ado::adLockReadOnly) : lrcs.LockType();
    lrcs.Open(sql, cn, cursor, bloqueo, ado::adCmdUnspecified);
}

} // namespace

int DB_Dll::avisoOperador(const core::VbError& e) const {
    // Its unit tells the user once, when it ends.
    if (EnUnidadDeshecha())
        return core::AnswerAbort;
    return avisoAlOperador(e);
}

// ---- Extremes ------------------------------------------------------------------------

vb::Value DB_Dll::BuscaMaximo(const QString& queTabla, const QString& queCampo, std::optional<int> tipo,
                              const QString& condicion) {
    // extremo reads the row by the column name MAYOR, so the text from BuscaMaximoSql has to
    // return a column of that name. An absent tipo counts as 0. No handler is installed here, so a
    // failed query reaches the caller as an error instead of a dialog.
    return extremo(gCnn, utiles_, BuscaMaximoSql(queTabla, queCampo, condicion), QStringLiteral("MAYOR"),
                   tipo.value_or(0));
}

vb::Value DB_Dll::BuscaMinimo(const QString& queTabla, const QString& queCampo, std::optional<int> tipo,
                              const QString& condicion) {
    return extremo(gCnn, utiles_, BuscaMinimoSql(queTabla, queCampo, condicion), QStringLiteral("MENOR"),
                   tipo.value_or(0));
}

// The unnamed int is ignored: extremeValue gets type 0 whatever the caller passes. The column read
// is MAYOR, as in BuscaMaximo.
vb::Value DB_Dll::BuscaUltimoCodigo(const QString& queTabla, const QString& queCampo, int,
                                    const QString& condicion) {
    return extremo(gCnn, utiles_, BuscaUltimoCodigoSql(queTabla, queCampo, condicion), QStringLiteral("MAYOR"), 0);
}

// ---- Row tests -----------------------------------------------------------------------

bool DB_Dll::ExisteEnTablaST(const QString& tabla, const QString& valorBuscado, const QString& campo,
                             ado::Recordset* lrcs, int tipodato, const QString& condicion, bool soloLectura) {
    // Stays false when the steps are given up after an error, so the return value does not tell a
    // failed query from a missing row.
    bool resultado = false;
    QString sql;
    ado::Recordset propio;
    // The text is built inside a step so that an error while building it meets the same handler as
    // the database calls. The lambdas hold sql and resultado by reference, so a later step sees
    // what the earlier ones left there.
    std::vector<core::Step> pasos{[&] { sql = ExisteEnTablaSTSql(tabla, valorBuscado, campo, tipodato, condicion); }};
    if (lrcs) {
        pasos.push_back([&] {
            // ADO refuses to open a recordset that is already open, so one the caller is reusing
            // is closed first.
            if (lrcs->State() != ado::adStateClosed)
                lrcs->Close();
        });
        pasos.push_back([&] { abreDelLlamador(*lrcs, sql, gCnn, soloLectura); });
        // The caller's recordset stays open on its first row, if there is one, for the caller to
        // read and close.
        pasos.push_back([&] { resultado = !lrcs->Eof(); });
    } else {
        pasos.push_back([&] { propio.Open(sql, gCnn, ado::adOpenForwardOnly, ado::adLockReadOnly, ado::adCmdUnspecified); });
        pasos.push_back([&] { resultado = !propio.Eof(); });
        pasos.push_back([&] { propio.Close(); });
    }
    core::runSteps(pasos, [&](const core::VbError& e) { return avisoOperador(e); });
    return resultado;
}

bool DB_Dll::ExisteEnTabla(const QString& tabla, const QString& valorBuscado, const QString& campo,
                           ado::Recordset* lrcs, int tipodato, const QString& condicion, bool soloLectura) {
    bool resultado = false;
    QString sql;
    ado::Recordset propio;
    // Unlike in ExisteEnTablaST, the text goes through SS_TSinonimos before it is opened, and a
    // lost connection may be retried without a dialog.
    std::vector<core::Step> pasos{
        [&] { sql = ExisteEnTablaSql(tabla, valorBuscado, campo, tipodato, condicion); },
        [&] { sql = SS_TSinonimos(sql); },
    };
    if (lrcs) {
        pasos.push_back([&] {
            if (lrcs->State() != ado::adStateClosed)
                lrcs->Close();
        });
        // The counter returns to 0 once the opening succeeds, so retries spent on this loss do not
        // count against a later one.
        pasos.push_back([&] {
            abreDelLlamador(*lrcs, sql, gCnn, soloLectura);
            IntentosExisteEnTabla = 0;
        });
        pasos.push_back([&] { resultado = !lrcs->Eof(); });
    } else {
        pasos.push_back([&] { sql = ORACLE_Dicc(sql); });
        pasos.push_back([&] {
            propio.Open(sql, gCnn, ado::adOpenForwardOnly, ado::adLockReadOnly, ado::adCmdUnspecified);
            IntentosExisteEnTabla = 0;
        });
        pasos.push_back([&] { resultado = !propio.Eof(); });
        pasos.push_back([&] { propio.Close(); });
    }
    core::runSteps(pasos, [&](const core::VbError& e) {
        // Only E_FAIL is put to reintentaSiSePerdio; for other numbers && stops before the call,
        // so they leave the counter alone and go straight to avisoOperador. When it says yes,
        // Retry is answered without asking the user.
        if (e.number() == core::err::E_FAIL
            && reintentaSiSePerdio(e.number(), IntentosExisteEnTabla, QStringLiteral("AbrirRecordset")))
            return core::AnswerRetry;
        return avisoOperador(e);
    });
    return resultado;
}

// The result is Empty when the connection is not open after the opening or when an error ended the
// read, an empty string when no row matches, and otherwise the column's value as text, even for a
// numeric column. With ignoraError an error gives an empty string instead, without a dialog.
vb::Value DB_Dll::DatosTabla(const QString& tabla, const QString& valorBuscado, const QString& campoDevuelto,
                             const QString& campo, int tipodato, const QString& condicion, bool usaTrim,
                             bool ignoraError) {
    vb::Value resultado;   // Empty until something is read
    QString sql;
    ado::Recordset rs;
    bool cerrada = false;   // the connection was not open after the opening
    core::runSteps(
        {
            [&] { sql = DatosTablaSql(tabla, valorBuscado, campo, tipodato, condicion, usaTrim); },
            // With errors to be ignored the opening keeps quiet too.
            [&] { abrir(sql, rs, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly, ado::adCmdUnspecified, true,
                        ignoraError); },
            [&] { cerrada = !gOpenFlag; },
            [&] {
                if (cerrada)
                    return;
                resultado = rs.Eof() ? QString() : utiles_.ValorCampo(rs.Fields(campoDevuelto).Value()).text();
            },
            [&] {
                if (!cerrada)
                    rs.Close();
            },
        },
        [&](const core::VbError& e) {
            if (ignoraError) {
                resultado = QString();
                return core::AnswerAbort;
            }
            return avisoOperador(e);
        });
    if (cerrada)
        return vb::Value();
    return resultado;
}

// ---- Quoting and field types -------------------------------------------------------

QString DB_Dll::SQLValue(const vb::Value& valor, const QString& tipo) { return db::SQLValue(valor, tipo); }

// The db:: prefix in these forwarders is needed: inside the class the bare name finds the member
// itself, which would then call itself without end.
bool DB_Dll::adodate(int qtype) { return db::adodate(qtype); }
QString DB_Dll::ADOComilla(int qtype) { return db::ADOComilla(qtype); }
bool DB_Dll::ADOText(int qtype) { return db::ADOText(qtype); }
bool DB_Dll::ADONumeric(int qtype) { return db::ADONumeric(qtype); }
bool DB_Dll::ADOCurrency(int qtype) { return db::ADOCurrency(qtype); }
bool DB_Dll::ADOBoolean(int qtype) { return db::ADOBoolean(qtype); }

// ---- Object names ---------------------------------------------------------------------

QString DB_Dll::stSTF(QString& rsName, int rnPart) { return db::stSTF(rsName, rnPart); }
QString DB_Dll::AddBrackets(const QString& rObjName) { return db::AddBrackets(rObjName); }
QString DB_Dll::StripConnect(const QString& rsTblName) { return db::StripConnect(rsTblName); }
QString DB_Dll::StripBrackets(const QString& rsObjName) { return db::StripBrackets(rsObjName); }
QString DB_Dll::StripOwner(QString& rsTblName) { return db::StripOwner(rsTblName); }
QString DB_Dll::StripFileName(const QString& rsFileName) { return db::StripFileName(rsFileName); }

// ---- Shared row test --------------------------------------------------------------------

bool ExisteEnTablaSS(const QString& tabla, const QString& valorBuscado, const QString& campo, ado::Recordset* lrcs,
                     int tipodato, const QString& condicion, bool soloLectura) {
    DB_Dll& base = gBaseDatos();
    bool resultado = false;
    QString sql;
    ado::Recordset propio;
    std::vector<core::Step> pasos{
        [&] { sql = ExisteEnTablaSSSql(tabla, valorBuscado, campo, tipodato, condicion); },
        [&] { sql = base.SS_TSinonimos(sql); },
    };
    if (lrcs) {
        pasos.push_back([&] {
            if (lrcs->State() != ado::adStateClosed)
                lrcs->Close();
        });
        pasos.push_back([&] { abreDelLlamador(*lrcs, sql, base.gCnn, soloLectura); });
        // Right after the opening Bof is true only when there are no rows, so it answers the same
        // question here as Eof does in the member versions.
        pasos.push_back([&] { resultado = !lrcs->Bof(); });
    } else {
        pasos.push_back([&] {
            propio.Open(sql, base.gCnn, ado::adOpenForwardOnly, ado::adLockReadOnly, ado::adCmdUnspecified);
        });
        pasos.push_back([&] { resultado = !propio.Bof(); });
        pasos.push_back([&] { propio.Close(); });
    }
    // The dialog is the handler itself, so the EnUnidadDeshecha test of avisoOperador does not
    // apply here and there are no silent retries.
    core::runSteps(pasos, avisoAlOperador);
    return resultado;
}

} // namespace db
