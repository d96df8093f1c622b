#pragma once
// The statements of the paged grid, as pure functions of the grid's state so
// that their texts can be checked whole: the WHERE part, the page statement
// that takes the first rows whose key is not among the earlier pages' keys,
// the ORDER BY text, the count and the search clauses.
//
// Texts are T-SQL built by plain concatenation; every blank counts. Names,
// markers and statement words are found without regard to case.
#include <QString>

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
};

// The table that follows the first "FROM " of the statement, up to the next blank.
QString tablaPagina(const QString& sql);
// The page statement from " FROM" on; "" for statements with " join " or
// " group by ", which are loaded whole.
QString ArmarSqlPagina(const PaginaSql& p);
// The statement a page load sends: "SELECT " + " " + select list + " " +
// page statement + " " + WHERE part + " " + ORDER BY, every "|" made ",".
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
