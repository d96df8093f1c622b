#pragma once
// The transactional script runner: several statements sent as one batch that
// opens a transaction on the main connection, then COMMIT TRANSACTION or
// ROLLBACK TRANSACTION as a statement of its own, chosen by whether the
// server reported errors for the batch. A failure is rolled back, recorded
// as a row of AUX_ERR and, unless the caller tolerates it, shown to the user;
// a COMMIT that does not go through is such a failure too.
#include "platform/ado/errors.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace db {

inline constexpr char kTituloAvisoScript[] = "Aviso al Operador!";

// "BEGIN TRANSACTION " CR CR, then CR + statement for every element that is
// not blank (untrimmed), then CR. The empty text when no element has text.
QString loteTransaccion(const QStringList& script);
// The same around one text that already holds several statements.
QString loteTransaccion(const QString& sentencias);

// "<native> : <description>" CR LF.
QString lineaErrorScript(const ado::Error& e);
// The message of a failed batch: the only error's line, or with two or more
// every line but the last (the server's closing "statement terminated").
QString textoErroresScript(const ado::Errors& errores);

// How one batch is run by ejecutaLote.
struct OpcionesLote {
    bool tolera2627 = false;        // a duplicate key is recorded but not shown
    bool tolera547 = false;         // a constraint conflict is recorded but not shown
    bool soloPrimerError = false;   // the message holds the first error's line alone
    bool muestraMensaje = true;
    bool limpiaErrores = false;     // a failure leaves the connection's error list empty
    const char* rutina = "";        // names the routine in the error dialog
};

// What running one batch left.
struct ResultadoLote {
    bool fallo = false;       // the server reported an error, or the batch or its commit could not be sent
    long errorNativo = 0;     // the first native error
    bool completo = false;    // false when the error dialog was answered with leave
    QString enviado;          // the batch as sent (after the database object's rewrites)
    QString fin;              // "COMMIT TRANSACTION" or "ROLLBACK TRANSACTION" as sent, or to be sent
    std::optional<QString> descripcion;   // the server's errors, when it reported any
};

// The transactional runner behind both callers below: sends `lote` (a batch
// from loteTransaccion) on the main database object, ends the transaction by
// the errors the server reported, records a failure in AUX_ERR and shows it
// unless tolerated.
ResultadoLote ejecutaLote(const QString& lote, const OpcionesLote& opciones);

// Runs the non-blank elements of `script` as one transaction on the main
// database object. `fallo` is true exactly when the server reported an
// error for the batch or for its COMMIT (or either could not be sent at
// all); `errorNativo` is then the first native error. A duplicate key (2627) or constraint conflict (547)
// that the caller tolerates is not shown and leaves `descripcionError` with
// the server's description alone, but is still rolled back and recorded.
// A script without text runs nothing and leaves the outputs but `fallo`
// untouched.
void GActualizarDatoScript(const QStringList& script, bool& fallo, long& errorNativo, bool tolera2627,
                           bool tolera547, QString& textoEjecutado, QString& descripcionError, bool muestraMensaje);
void GActualizarDatoScript(const QStringList& script, bool& fallo, long& errorNativo, bool tolera2627 = false,
                           bool tolera547 = false, bool muestraMensaje = true);

// Runs one text of several statements as one transaction; on failure the
// first error alone is shown, always. On return `sentenciaSQL` holds the
// last statement sent: "COMMIT TRANSACTION" or "ROLLBACK TRANSACTION".
void gActualizarDatosScript2(QString& sentenciaSQL, bool& fallo, long& errorNativo);

} // namespace db
