#pragma once
// Values written as SQL literals, the classification of ADO field types, and
// the statement texts of the database object's key lookups.
//
// Every value that goes between apostrophes has its own apostrophes doubled,
// so a value can never end its literal early. Dates are written as ODBC
// escapes ({d 'yyyy-mm-dd'}, {ts 'yyyy-mm-dd hh:mm:ss'}) by sqlDateLiteral,
// the one place where a date becomes SQL text: the server reads them the same
// whatever the workstation's date format, and the dialect layers translate
// them for the other engines.
#include "platform/vb/date.h"
#include "platform/vb/value.h"

#include <QString>

#include <optional>

namespace db {

// ---- Literals ---------------------------------------------------------------

// {d 'yyyy-mm-dd'} for a date at midnight, else {ts 'yyyy-mm-dd hh:mm:ss'}
// (with .zzz when there are milliseconds).
QString sqlDateLiteral(const vb::Date& date);

// A date written in a statement: ISO "yyyy-mm-dd" with an optional
// "hh:mm[:ss[.zzz]]", or day, month and a two- or four-digit year in the
// user's order with '/' or '-' between them and an optional time. A time
// alone, or a number such as "1.2.10", is not a date here.
std::optional<vb::Date> readDateText(const QString& text);

// 'text' with every apostrophe inside doubled.
QString quoteText(const QString& text);

// A number as an SQL numeric literal: '.' as decimal point whatever the
// locale, up to 15 significant digits, no grouping ("12", "12.5", "1E+20").
QString sqlNumberText(double value);

// The SQL literal of a value. `tipo` (compared without case):
//  "@"  a number: Null and Empty count as 0; the value's text is read as a
//       four-decimal fixed-point amount (TextoANumero: text that is no number
//       gives 0) and written with '.' ("1234,50" -> "1234.5");
//  "'"  the value's text between apostrophes, apostrophes doubled ("" -> "''");
//  any other kind: the value without quotes, which must then be a number:
//       a number value is written with '.', a text must read as an SQL
//       number ("12", "-1.5E3"), Empty stays ""; anything else raises error
//       13 and is never written.
// Apart from "@": Null gives NULL, and a date gives its sqlDateLiteral.
QString SQLValue(const vb::Value& valor, const QString& tipo = QStringLiteral("'"));

// ---- ADO field types ------------------------------------------------------------

bool adodate(int qtype);      // adDate, adFileTime, adDBDate, adDBTime, adDBTimeStamp, adDBFileTime
bool ADOText(int qtype);      // adBSTR, adChar, adWChar, adVarChar, adLongVarChar, adVarWChar, adLongVarWChar
bool ADONumeric(int qtype);   // integers, single, double, decimal, numeric; not currency, boolean or varnumeric
bool ADOCurrency(int qtype);  // adCurrency
bool ADOBoolean(int qtype);   // adBoolean
QString ADOComilla(int qtype);   // "'" for date and text types, "" otherwise

// ---- Key lookups --------------------------------------------------------------
//
// Key kinds (`tipodato`): 8 text (the default), 7 date, 3, 5 and 4 numbers
// (the number the value begins with, 0 when none), any other kind a plain
// number as written or else a quoted text. A date key may be written bare in
// the user's format, between apostrophes or '#', or as an ODBC escape; a key
// that is no date raises error 13.
//
// A condition is SQL written by the caller and is used as it stands; it
// replaces the key test (ExisteEnTablaST, ExisteEnTabla, ExisteEnTablaSS) or
// is added to it with AND (DatosTabla). A condition that brings its own WHERE
// (" WHERE " inside, or WHERE at its start) is not given a second one.

constexpr int kKeyText = 8;

// "SELECT MAX(<campo>) AS MAYOR FROM <tabla>" [+ " WHERE " + trimmed condition]
QString BuscaMaximoSql(const QString& queTabla, const QString& queCampo,
                       const QString& condicion = {});
// "SELECT MIN(<campo>) AS MENOR FROM <tabla>  with(nolock) " [+ " WHERE " + trimmed condition]
QString BuscaMinimoSql(const QString& queTabla, const QString& queCampo,
                       const QString& condicion = {});
// As BuscaMaximoSql, the condition appended untrimmed.
QString BuscaUltimoCodigoSql(const QString& queTabla, const QString& queCampo,
                             const QString& condicion = {});

// The result of BuscaMaximo, BuscaMinimo (with `tipo`) and BuscaUltimoCodigo
// (with 0) from the value read in the first row: for the date kind 7 the value
// as read (Null as an empty text), for any other kind the number its text
// begins with (Null as 0).
vb::Value extremeValue(const vb::Value& field, int tipo);

// Every matching row, the key compared as stored (no trimming).
QString ExisteEnTablaSTSql(const QString& tabla, const QString& valorBuscado,
                           const QString& campo = QStringLiteral("Codigo"),
                           int tipodato = kKeyText, const QString& condicion = {});
// The first matching row, a text key compared trimmed on both sides.
QString ExisteEnTablaSql(const QString& tabla, const QString& valorBuscado,
                         const QString& campo = QStringLiteral("Codigo"),
                         int tipodato = kKeyText, const QString& condicion = {});
// The first matching row; a text key is compared trimmed unless `usaTrim`
// is false; a condition is added with AND.
QString DatosTablaSql(const QString& tabla, const QString& valorBuscado,
                      const QString& campo = QStringLiteral("Codigo"),
                      int tipodato = kKeyText, const QString& condicion = {},
                      bool usaTrim = true);
// The shared module's row test: the column trimmed, the value as given.
QString ExisteEnTablaSSSql(const QString& tabla, const QString& valorBuscado,
                           const QString& campo = QStringLiteral("Codigo"),
                           int tipodato = kKeyText,
                           const QString& condicion = {});

} // namespace db
