#pragma once
// The statements of the paged grid, as pure functions of the grid's state so
// that their texts can be checked whole: the WHERE part, the page statement,
// the ORDER BY text, the count and the search clauses.
//
// Pages go by the chosen order and then by the key, so that no two rows tie
// and every row has one place. A page is the first rows after the last row
// of the page before as that page showed it (its ordered values and key), so
// values changed between pages (a count typed on page 1) move no row past
// the next page; a page reached without the one before it skips the rows of
// the earlier pages by their keys in that same order.
//
// Texts are T-SQL built by plain concatenation; every blank counts. Names,
// markers and statement words are found without regard to case.
#include "platform/vb/value.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace grid {

struct Equivalencia;

// Case-blind helpers used throughout the grid.
bool contiene(const QString& texto, const QString& buscado);
int posicion(const QString& texto, const QString& buscado, int desde = 0);
QString reemplaza(QString texto, const QString& buscado, const QString& poner);

// The WHERE part of `sql` (from its first "WHERE" to just before its first
// "ORDER BY", or to its end) with " AND " + the search filter; without a
// WHERE in `sql`: " where " + filter, or "" when there is no filter.
QString ArmarWhere(const QString& sql, const QString& filtro);

// What the page statement is built from.
struct PaginaSql {
    QString sql;          // base statement
    QString clave;        // key column ("ID" when empty)
    qint64 pageSize = 0;
    qint64 pagina = 1;    // page wanted, from 1
    QString sqlWhere;     // ArmarWhere of sql and the filter
    QString orderBy;      // ORDER BY text
    QString filtro;       // accumulated search condition
    int find = 2;         // 1 search on the current page, 2 over all pages
    bool oracle = false;  // the provider is an Oracle one
    // The rows of the page come after this row (condicionDesde of the last
    // row of the page before, as shown); empty: the rows of the earlier
    // pages are skipped by their keys.
    QString desde;
};

// One term of an ORDER BY: its expression and its direction.
struct TerminoOrden {
    QString expresion;
    bool desc = false;
};
// The terms of an ORDER BY text (" Order by [A] Desc , convert(money,B)"),
// split at the commas outside parentheses, brackets and literals.
std::vector<TerminoOrden> terminosOrden(const QString& orderBy);
// The order pages go by: `orderBy` (" Order by " alone when it is empty)
// with the key after its terms, unless one of them is the key already.
QString ordenTotal(const QString& orderBy, const QString& clave);
// The terms of the page order up to the key (which ends it): what tells a
// row's place. Empty for statements loaded whole and for orders by column
// position, whose rows cannot be told after a given row.
std::vector<TerminoOrden> terminosPagina(const PaginaSql& p);
// The literal of a value read in a term, as the engines compare it with the
// term; "NULL" for a null. None when the comparison could disagree with the
// order: a text or date of an expression (its collation or form may not be
// the column's), a Boolean, an empty value.
std::optional<QString> literalOrden(const vb::Value& valor, const QString& expresion);
// The condition of the rows that come after the row whose terms had the
// values `literales` (from literalOrden), in the terms' order; NULL is the
// lowest value, as the server orders it.
QString condicionDesde(const std::vector<TerminoOrden>& terminos, const QStringList& literales);
// The names under which the page statement returns the terms' values after
// the select list, in order.
QString nombreTerminoPagina(int i);

// The table that follows the first "FROM " of the statement, up to the next blank.
QString tablaPagina(const QString& sql);
// The page statement from " FROM" on; "" for statements with " join " or
// " group by ", which are loaded whole.
QString ArmarSqlPagina(const PaginaSql& p);
// The statement a page load sends: "SELECT " + " " + select list + the
// values of terminosPagina (named nombreTerminoPagina) + " " + page
// statement + " " + WHERE part + " " + page order, every "|" made ","
// (except in the condition `desde`, whose literals are values as read).
// Statements with "exec ", " join " or " group by " are sent as they stand.
QString sentenciaPagina(const QString& listaExpandida, const PaginaSql& p);

// What the ordering text is built from.
struct Orden {
    int ordenSent = 0;     // 0 natural, 1 ascending, 2 descending, 3 none
    int order = 1;         // 1 single column, 2 several columns
    QString orderBy;       // the text so far
    QString sql;           // base statement
    QString expresion;     // the ordered column as EquiCampo("[" + header + "]", False)
};
// The new ORDER BY text.
QString ArmarOrden(const Orden& o);
// The ORDER BY text in the words the strip under the grid tells a clerk:
// " Order by [Descripcion] Desc , Id" gives
// "Descripcion descendente, Id ascendente"; no ORDER BY gives "".
QString textoOrden(const QString& orderBy);

// The statement counted for the page list: `sql` itself without a search;
// with one, the statement cut before its ORDER BY (or rebuilt from the
// expanded select list) and narrowed by the filter; every "|" made ",".
QString sqlConteo(const QString& sql, const QString& listaExpandida, const QString& filtro);
// A statement that counts the rows of `q` on the server, or "" when `q`
// is not a plain SELECT (a procedure call is counted by reading it whole).
QString sqlCuentaFilas(const QString& q);

// The page list of a count: "1" ... last page; "1" alone for no rows.
// Pages are counted in 32 bits.
qint32 cantidadPaginas(qint64 filas, qint64 pageSize);

// A text typed by the user inside a LIKE pattern: apostrophes doubled and
// the pattern characters %, _ and [ written as the literal classes [%], [_]
// and [[], so that they match only themselves.
QString textoLike(const QString& t);
// A text typed by the user inside '...' of an equality: apostrophes doubled.
QString textoIgual(const QString& t);

// One search column: its header title and whether it is a date column.
struct ColumnaBusqueda {
    QString titulo;
    bool fecha = false;
};
// The clause of a search over all pages: for "Todos" every column joined by
// " or " in parentheses (a date column only when `esFecha`); for one column
// its own test. A date column is compared with the date as an SQL date
// literal; other columns as text with LIKE. `expresion` maps "[" + title + "]" to the column's expression.
QString clausulaTodos(const std::vector<ColumnaBusqueda>& columnas, const QString& texto, bool esFecha,
                      const std::vector<Equivalencia>& eq);
QString clausulaCampo(const ColumnaBusqueda& columna, const QString& texto, const std::vector<Equivalencia>& eq);
// The accumulated filter with a new clause: joined by " and ".
QString sumaFiltro(const QString& filtro, const QString& clausula);

} // namespace grid
