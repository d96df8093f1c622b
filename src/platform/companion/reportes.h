#pragma once
// Report definitions for the report engine. A report is code, not a file:
// it names itself, gives its title, where its rows come from, its columns
// and, when it wants them, its groups and totals. The engine lays it out on
// pages and writes a PDF.
#include "platform/companion/consultas.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace vexalon2 {

// The record selection of a report call, read from its formula:
// comparisons "{table.field} op value" (op one of = <> < > <= >=, value a
// number or a text in quotes) joined by "and" and "or" ("and" binds
// first). Nothing else is accepted, so a value typed by a user can never
// become part of a statement.
struct Seleccion {
    struct Comparacion {
        QString tabla;      // as written, may be empty
        QString campo;
        QString operador;   // "=", "<>", "<", ">", "<=", ">="
        QVariant valor;     // qlonglong / double for numbers, QString for texts
    };
    // Alternatives joined by "or", each a list of comparisons joined by "and".
    std::vector<std::vector<Comparacion>> alternativas;

    bool vacia() const { return alternativas.empty(); }
    // Raises core::VbError 5 for a formula outside the forms above. The
    // empty formula selects everything.
    static Seleccion lee(const QString& formula);
    // The condition as SQL: field names as written (with their table when
    // `conTabla`), numbers as numbers, texts quoted with doubled apostrophes.
    // "1=1" when empty.
    QString condicionSql(bool conTabla = true) const;
};

// Everything a report call brought, for the definition to use.
struct ContextoReporte {
    QString nombre;
    Seleccion seleccion;
    QString formulaSeleccion;   // as passed
    // The connection text, handed to the query runner only: it may carry a
    // password and is never printed.
    QString conexion;
    // Formula assignments "Nombre = 'valor'", in the order given.
    std::vector<std::pair<QString, QString>> formulas;
    QStringList subreportes;
    QStringList textos;
    qint32 opcionVisor1 = 0, opcionVisor2 = 0, opcionVisor3 = 0;

    // The value of a formula, case ignored; no value when it was not given.
    std::optional<QString> formula(const QString& nombre) const;
};

struct ColumnaReporte {
    QString titulo;
    QString campo;                       // column of the rows, case ignored
    double ancho = 1.0;                  // share of the page width
    std::optional<Qt::Alignment> alineacion;   // none: numbers right, the rest left
    int decimales = -1;                  // >= 0: numbers with that many decimals and grouping
    bool totaliza = false;               // summed per group and in a final total
    // An empty box on every line for the person who fills the printed sheet
    // in by hand: the column's value is not printed.
    bool casilla = false;
};

class ReportDefinition {
public:
    virtual ~ReportDefinition() = default;

    // The name callers ask for ("Pl_Contario"), compared without case.
    virtual QString name() const = 0;
    virtual QString title(const ContextoReporte& ctx) const = 0;
    // Line under the title; by default the formula "Parametros" when given.
    virtual QString subtitle(const ContextoReporte& ctx) const;
    // Upper left of every page; by default the formula "NombreEmpresa".
    virtual QString heading(const ContextoReporte& ctx) const;

    // The statement for the rows; empty when rows() is overridden instead.
    virtual QString query(const ContextoReporte& ctx) const { return {}; }
    // The rows: by default query() run on the call's connection through the
    // installed query runner.
    virtual ResultadoConsulta rows(const ContextoReporte& ctx) const;
    // The columns shown; by default every column of the rows, as named.
    virtual std::vector<ColumnaReporte> columns(const ResultadoConsulta& datos) const;

    // Grouping: rows with equal keys, which must come together in the rows,
    // form a group with a heading and, when columns totalise, a subtotal.
    // The empty key (the default) means no grouping.
    virtual QString groupKey(const QVariantList& fila, const ResultadoConsulta& datos) const { return {}; }
    virtual QString groupTitle(const QString& clave) const { return clave; }
    // The label of a group's subtotal line; by default "Total " and the title.
    virtual QString groupTotalTitle(const QString& clave) const { return QStringLiteral("Total ") + groupTitle(clave); }

    virtual bool landscape() const { return false; }
    // Height of a line in millimetres; a sheet written on by hand wants more.
    virtual double rowHeight() const { return 5.0; }
};

// A report made of a title and the rows of one statement. The statement may
// hold "{seleccion}", replaced by the call's selection as SQL; without it the
// selection, when there is one, is appended as a WHERE clause (or with AND
// when the statement already has a WHERE), so such a statement must end
// with its FROM or WHERE part.
class ReporteSimple : public ReportDefinition {
public:
    ReporteSimple(QString nombre, QString titulo, QString consulta);
    QString name() const override { return nombre_; }
    QString title(const ContextoReporte&) const override { return titulo_; }
    QString query(const ContextoReporte& ctx) const override;

private:
    QString nombre_, titulo_, consulta_;
};

// The reports the engine knows, by name (case ignored). A later
// registration of a name replaces the earlier one.
void registraReporte(std::shared_ptr<ReportDefinition> reporte);
std::shared_ptr<ReportDefinition> buscaReporte(const QString& nombre);
void quitaReportes();

} // namespace vexalon2
