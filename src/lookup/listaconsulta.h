#pragma once
// The list lookup without a display: the rows of one statement with their
// captions, widths, stock colours, ticks, order and quantities, the F5
// filter, the date ordering by the database, the shortage report and the
// maintenance program of the looked-up table. Lib_FrmCons3 (frmcons3.h) is
// its Qt face; tests drive this class directly.
#include "lookup/clscons3.h"
#include "platform/core/steps.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace db {
class DB_Dll;
}

namespace lookup {

// The result of a statement: field names, their ADO types and defined sizes
// (both may be left empty), and the rows as the list shows them (first
// column trimmed).
struct FilasConsulta {
    QStringList columnas;
    std::vector<long> tipos;
    std::vector<long> tamanos;
    std::vector<QStringList> filas;
};
using LectorFilasConsulta = std::function<FilasConsulta(const QString&)>;

// Reads a statement through a database object; an empty result when it
// cannot be opened (the database object has told the user).
FilasConsulta leeFilasConsultaEn(db::DB_Dll& base, const QString& sql);
// Through the main database object.
FilasConsulta leeFilasConsulta(const QString& sql);

// The second database object a lookup may read through (UsarUDBC). Nothing
// in this program connects it; a lookup over it while it is closed reads no
// rows and says so, instead of trying to open a connection it has no data for.
db::DB_Dll& gBaseDatosUDBC();
FilasConsulta leeFilasConsultaUDBC(const QString& sql);

// Where the statement's own clause `primera` [`segunda`] begins ("ORDER"
// "BY", "WHERE"): a keyword of the outer statement, never one inside a
// quoted text, a bracketed name, a comment or parentheses. -1 without one.
qsizetype clausulaPropia(const QString& sql, QLatin1StringView primera, QLatin1StringView segunda = {});

// The F5 filter: `sql` narrowed by the text of the search box of the field
// `campo` (" and " after an existing WHERE, before any ORDER BY or GROUP BY
// part). Word mode matches the words in order anywhere; prefix mode matches
// the beginning, a "*" typed standing for any text (the box then shows "%":
// `texto` receives it). The user's own wildcards ("%", "_") stay wildcards;
// apostrophes are doubled. `tipo`, the column's ADO type, makes a date or
// time column compare the text the list shows for it (05/03/2024, with the
// time when there is one), on every engine.
QString filtroF5(const QString& sql, const QString& campo, QString& texto, bool modoPalabras, long tipo = 0);

// The statement that orders a lookup by a date column on the server: the
// statement's own ORDER BY part (if any) gives way to " order by <columna>"
// (" desc " follows for "fechahorafinromaneo").
QString ordenPorFecha(const QString& sql, const QString& columna);

// The stock-shortage row of an article: the code in its stored form (25
// characters), the description trimmed, every value quoted, the moment as
// the database object's date literal.
QString sentenciaFaltante(const QString& codigo, const QString& descripcion, const QString& usuario,
                          const QDateTime& momento);

// The program of the suite that maintains the looked-up table, and its
// additional parameter.
struct ProgramaMantenimiento {
    QString programa;
    QString parametro;
};
ProgramaMantenimiento programaMantenimiento(const QString& tablaSentencia);

// What the list window needs from the running program: who reports a
// shortage, and how a program of the suite is started ("SHELL:<program>"
// and the additional parameter). The program start-up installs them.
struct EntornoListaConsulta {
    std::function<QString()> usuario;
    std::function<void(const QString& item, QString& parametroAdicional)> lanzador;
};
void instalaEntornoListaConsulta(EntornoListaConsulta entorno);
const EntornoListaConsulta& entornoListaConsulta();

class ListaConsulta {
public:
    // Loads the rows of the data's statement (through `lector`) or the rows
    // the option choosers give. A row that cannot be filled goes to `onError`
    // (4 again, 5 only that row left out, anything else the rest left out).
    void carga(const DatosVentanaLista& d, const LectorFilasConsulta& lector,
               const core::ErrorAnswer& onError = {});

    // 1-based index of the first column whose caption, trimmed, equals
    // `columna` trimmed (case ignored); 0 for none.
    int IndiceColumna(const QString& columna) const;

    // Selects the first row whose value in column `col` (0-based) begins
    // with `texto` (case ignored); -1 when none.
    int busca(int col, const QString& texto);
    // Inverts the tick of every row.
    void marcarTodos();

    // Sorts the rows by column `col` (0-based), keeping ticks and colours.
    void ordena(int col, bool descendente);
    // A click on the header of column `col`: the list sorts by it in the
    // other direction. For a date column the caption comes back: the
    // database must order the statement by it.
    std::optional<QString> clickColumna(int col);

    // Quantities (the column "Cantidad"): Insert adds one, Delete takes one
    // (unticking at zero), a typed entry sets it. Each ticks the row. A list
    // without the column raises 35600.
    void sumaCantidad(int fila, int delta);
    void fijaCantidad(int fila, const QString& entrada);

    // The value of the selected row in the column captioned `caption`; ""
    // when there is no such column or no selected row.
    QString valorSeleccionado(const QString& caption) const;

    // Accepting and cancelling as the engine reads them back.
    void acepta(DatosVentanaLista& d) const;
    static void cancela(DatosVentanaLista& d);

    QStringList columnas;   // captions
    QStringList campos;     // field names (the F5 filter's columns)
    std::vector<long> tipos;   // their ADO types, when the statement gave them
    std::vector<int> letras;   // column widths in letters X (0: fit the contents)
    std::vector<QStringList> filas;
    std::vector<bool> tildes;
    // Stock colour of each row (24-bit, red in the low byte); none: plain.
    std::vector<std::optional<qint32>> colores;
    int seleccionada = -1;
    bool checkBoxes = false;
    bool esArticulos = false;
    // The list's own order: by column columnaOrden (0-based); `ordenada`
    // once a header click sorted it (it then sorts itself at every load, as
    // it does when the statement has no ORDER BY).
    int columnaOrden = 0;
    bool descendente = false;
    bool ordenada = false;

private:
    QString valor(int fila, int columna1) const;
    int columnaCantidad() const;
    void armaColumnas(const FilasConsulta& r, const DatosVentanaLista& d);
    std::optional<qint32> colorStock(const QStringList& fila, const DatosVentanaLista& d) const;
};

} // namespace lookup
