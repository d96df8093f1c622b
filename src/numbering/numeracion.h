#pragma once
// Business-document numbers from their number books (V_TA_CPTE): the choice
// of book, the next number past the documents already stored, the letter of
// a sales document, the numbering alias, the validation of a number against
// its book, and the recording of a used number.
//
// A number handed out must never be handed out twice, also when several
// workstations take numbers of one book at the same moment. The safe way to
// take one is ReservaNroComprobante: it proposes the number and moves the
// book past it in one conditional UPDATE (the book changes only when it
// still holds what the proposal was built on; otherwise the proposal is made
// again). Inside the caller's transaction the book row stays locked until the
// commit, so a workstation that meets it waits and then takes the next
// number. Obtener_Nro_Comprobante alone only proposes; Grabar_Nro_Comprobante
// moves a book forward afterwards and never back.
//
// Letters become column names (X_ULTIMO_NRO), so a letter is used only when it
// is one whole element of "A,B,C,E,R,X,M". Every value reaches SQL quoted.
// Each routine reads on the database object it is given (the main one unless
// said otherwise) and reports errors through its error dialog.
#include "db/dbdll.h"
#include "platform/vb/date.h"

#include <QString>

#include <atomic>
#include <functional>

namespace numbering {

// The TALONARIO of the book that the last choice took or that the last
// validation matched; 0 at start.
extern std::atomic<qint16> gTalonario;

// What came of asking for a number.
enum class Eleccion {
    Elegido,         // a book was chosen (and, when reserving, moved past the number)
    SinTipo,         // no document type given: nothing changed
    SinTalonario,    // the type has no number book: nothing changed
    Agotados,        // every book that fits is used up (the user was told)
    NingunoSirve,    // no book fits: all of another branch, or expired
    LetraInvalida,   // a forced letter that is not an allowed letter
    Conflicto,       // other workstations kept taking the number; nothing reserved
    Error,           // a database error the user chose to leave on
};

// The book's choice and its proposal. `TC` is already the numbering alias.
// `Sucursal` and `Letra` may start with "*" to force them (both restrict the
// books when both are forced). Outputs: branch "0000", number "00000000",
// letter, the book's free-numbering flag and the letter's upper bound.
// Without a chosen book the outputs keep the caller's values, except that a
// fallback proposal of another branch's book fills an empty `Numero`.
Eleccion Obtener_Nro_Comprobante_Contable(const QString& TC, QString& Sucursal, QString& Numero, QString& Letra,
                                          bool& Modificanumeracion, const QString& Fecha, const QString& UNegocio,
                                          QString& NroHasta, db::DB_Dll& base = db::gBaseDatos());

// The next number of a document type: alias, book choice and, with
// `ControlaNumero`, the number raised past the documents stored under it.
// Proposes only: nothing is reserved or deleted. `TC` is never changed.
// `TextoAux` is not read.
Eleccion Obtener_Nro_Comprobante(const QString& TC, QString& Sucursal, QString& Numero, QString& Letra,
                                 bool& Modificanumeracion, bool ControlaNumero, const QString& TextoAux,
                                 const QString& UNegocio, bool SinAlias, db::DB_Dll& base = db::gBaseDatos());

// Obtener_Nro_Comprobante with the collision check, and the book moved past
// the number in the same step: the number is this caller's alone. The
// control row of the number (V_MV_CTROL_CPTE, for the types that keep one)
// is deleted once the number is taken. Tried again while other workstations
// take the proposal first, up to `intentos` times.
Eleccion ReservaNroComprobante(const QString& TC, QString& Sucursal, QString& Numero, QString& Letra,
                               bool& Modificanumeracion, const QString& UNegocio, bool SinAlias = false,
                               db::DB_Dll& base = db::gBaseDatos(), int intentos = 50);

// Moves one book past `numero` when it still holds at most `numero`:
// "UPDATE V_TA_CPTE SET <L>_ULTIMO_NRO = numero + 1, ..." checked by the rows
// it changed. True when this call took the number. `codigoLibro` is the type
// whose books number the document (the alias).
bool TomaNroTalonario(const QString& codigoLibro, qint16 talonario, const QString& letra, qint64 numero,
                      db::DB_Dll& base = db::gBaseDatos());

// The letter of a sales document from the VAT conditions of the issuer and
// the customer: "C" unless the issuer is 1; "A" for customer 1, and for
// customer 5 from 1 July 2021 on (server date); "B" otherwise.
QString ObtieneLetraComprobante(const QString& CondIvaEmisor, const QString& CondIvaCliente);
// The same with the server date given by the caller.
QString ObtieneLetraComprobante(const QString& CondIvaEmisor, const QString& CondIvaCliente,
                                const std::function<vb::Date()>& fechaServidor);

// The type whose books number `TC`: the trimmed setting "NUM_<TC>" when it
// is not blank, else `TC` as passed. Applied once (no alias of an alias).
QString ObtieneTcNumeracion(const QString& TC, db::DB_Dll& base = db::gBaseDatos());

// Checks letter, number and date against the books of the type and writes
// the message a user would be shown. An empty letter becomes "X"; the book of
// the branch whose range holds the number becomes gTalonario. Errors reach
// the caller (core::VbError).
bool ValidaNroComprobante(const QString& TC, const QString& Sucursal, const QString& Numero, QString& Letra,
                          QString& Mensaje, const QString& Fecha, db::DB_Dll& base = db::gBaseDatos());

// What came of recording a used number.
enum class Grabacion {
    Grabado,         // direct mode: the book now holds the number
    Texto,           // text mode: SentenciaSQL holds the statements to run
    YaAlDia,         // the book already holds that number or a later one
    OtraSucursal,    // the book serves another branch: nothing recorded
    SinLibro,        // no book for gTalonario (or none at all): nothing recorded
    Externo,         // the type is numbered outside: SentenciaSQL emptied
    LetraInvalida,   // not an allowed letter: nothing recorded
    NumeroInvalido,  // the number is no whole number above 0: nothing recorded
    SinCambios,      // the UPDATE changed no row (another workstation moved the book)
    Error,           // a database error the user chose to leave on
};

// Records `Numero` (the used number plus one) as the next number of the book
// gTalonario of the type's alias, in the table the book was found in
// (V_TA_CPTE, else TA_Comprobantes). Direct mode runs the UPDATE; text mode
// (`GeneraSQL`) gives it back in `SentenciaSQL`, with the control row when
// the book's system is "Contable", `ControlaCpte` is set or the type is "OC".
// `TC` is never changed.
Grabacion Grabar_Nro_Comprobante(const QString& TC, const QString& Sistema, const QString& Sucursal,
                                 const QString& Numero, QString& Letra, bool GeneraSQL, QString& SentenciaSQL,
                                 bool ControlaCpte, bool NoActualiza, db::DB_Dll& base = db::gBaseDatos());

// The running program's name when it is the suite's stock-movement program,
// which is not told of used-up books and lays out documents without a number
// book as stock documents.
inline constexpr char kProgramaMovimientosStock[] = "QVStock";
bool esProgramaMovimientosStock();

} // namespace numbering
