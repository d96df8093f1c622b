#pragma once
// The column side of the paged grid: the expression-as-alias pairs of the
// base statement, the mapping of an alias back to its expression (pages are
// read from the base table, where only expressions are valid), and the
// select lists built from the statement's fields with the server-side
// conversions of dates and amounts.
#include <QString>
#include <QStringList>

#include <vector>

namespace grid {

// One "expression AS alias" pair, both bracketed.
struct Equivalencia {
    QString Expresion;
    QString Alias;
};

// The pairs of `sql`, followed by one empty record. Ends on every input:
// a pair that cannot be taken out of the working text as it was found is
// skipped past instead of being parsed again.
std::vector<Equivalencia> Equias(const QString& sql);

// With `equivalencia` true the alias of an expression (whole text compared),
// with false the expression of an alias (blanks ignored); `campo` itself when
// no pair matches. Case is ignored.
QString EquiCampo(const std::vector<Equivalencia>& eq, const QString& campo, bool equivalencia);

// The select list with each alias item written as its expression + " as " +
// the item (the blank before the item kept).
QString ExpandirAlias(const std::vector<Equivalencia>& eq, const QString& lista);

// ADO field kinds as the grid treats them.
constexpr long adLongVarWChar = 203;
constexpr long adLongVarBinary = 205;
constexpr long adDBTimeStamp = 135;
constexpr long adNumeric = 131;
constexpr long adCurrency = 6;

struct CampoSql {
    QString nombre;
    long tipo = 0;
};

// The statement whose fields the grid learns: "SELECT TOP 1" forms of `sql`
// (its ORDER BY cut off) so that only one row is read. Statements the grid
// loads whole (procedure calls) are used as they stand.
QString sqlCampos(const QString& sql, bool conEleccion);

// What CargarCampos builds.
struct ListasCampos {
    QString campos;          // select list of all columns
    QString listaCampos;     // bracketed display list
    QString columnasFecha;   // "|i|" per date column (appended to the old text)
    QStringList filtro;      // search-field list, "Todos" first
};

struct EntradaCampos {
    QString sqlCampos;       // the statement the fields came from (alias test of amounts)
    std::vector<CampoSql> campos;
    bool conEleccion = false;   // a column choice is in force
    QString primaryKey;      // "ID" when empty
    int formatDate = 103;
    QString listaCamposSel;  // the chooser's display list (search fields under a choice)
    QString columnasFecha;   // kept from earlier loads
};
ListasCampos CargarCampos(const EntradaCampos& e);

// The select list sent for a page: the chosen list, or the full one with the
// placeholder of decimal(14,2) turned back into a comma; "," made "|" in both
// (the lists keep that form, as the page load leaves them).
QString listaParaPagina(QString& camposSel, QString& campos);

// The grid's lists after a column choice, from the fields of the one-row
// query of the chosen columns: every field but the last (the chooser's fixed
// column), dates converted, then the key.
struct EleccionAplicada {
    QString camposSel;
    QString listaCamposSel;
};
EleccionAplicada listasEleccion(const std::vector<CampoSql>& campos, const QString& primaryKey, int formatDate);

} // namespace grid
