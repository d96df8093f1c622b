#pragma once
// The floating cell editor of the lot, serial and position dialogs, without
// any window: which cells it opens on, what a key typed in the grid starts
// with, the check of the value, where Enter, Up, Down and Tab move, Escape, and
// the copy-down of the toolbars. The dialogs' windows only show it over the
// cell and pass keys and clicks on; tests drive it directly.
//
// A value reaches its cell only through a check: on Enter, Up, Down and Tab,
// when the user clicks elsewhere or the grid scrolls while the editor is
// open, and before a toolbar button or an acceptance. A refused value keeps
// the editor open with its text on the cell it was opened on; nothing typed
// is lost silently. A quantity is stored only when it is a number.
#include <QString>

#include <functional>

namespace ctl {
class FlexGrid;
}

namespace documents {

class EditorCeldas {
public:
    // What a dialog decides; every member may stay empty.
    struct Reglas {
        // Whether the editor opens on the column.
        std::function<bool(int col)> editable;
        // Prepares the editor for the column (data field, maximum length).
        std::function<void(EditorCeldas& editor, int col)> propiedades;
        // Checks the value typed for the cell; false refuses it (the rule
        // shows its own message). It may write cells itself, and may give
        // the value the form the cell stores (a quantity's decimal mark).
        std::function<bool(QString& valor, int fila, int col)> valida;
        // Where Enter goes once the value is in its cell.
        std::function<void()> enter;
        // The column Down makes current on the next row.
        std::function<int()> columnaAlBajar;
        // Whether the current cell's bottom lies below the visible part of
        // the grid (a window answers; headless it never does).
        std::function<bool()> celdaBajoElBorde;
    };

    EditorCeldas(ctl::FlexGrid& grilla, Reglas reglas);

    ctl::FlexGrid& grilla() { return grilla_; }
    // A window tells whether the current cell lies below its visible part.
    void setCeldaBajoElBorde(std::function<bool()> f) { reglas_.celdaBajoElBorde = std::move(f); }

    // ---- The editor ("TxtEdit") -------------------------------------------------
    bool abierto() const { return abierto_; }
    QString texto() const { return texto_; }
    void setTexto(const QString& t) { texto_ = t; cursor_ = int(t.size()); }
    int cursor() const { return cursor_; }
    QString dataField() const { return dataField_; }
    void setDataField(const QString& f) { dataField_ = f; }
    int maxLength() const { return maxLength_; }          // 0: no limit
    void setMaxLength(int n) { maxLength_ = n; }
    int filaEditada() const { return fila_; }
    int columnaEditada() const { return col_; }

    // A key typed while the grid has the focus (its character code): opens
    // the editor on the current cell when the column takes one. A printable
    // character starts the text; Enter, Space and control keys start from the
    // cell's text with the caret at the end.
    void teclaEnGrilla(int keyAscii);
    // Characters typed into the open editor, each through the program's key
    // filter and the maximum length (what a window's edit box does itself).
    void escribe(const QString& caracteres);
    // A key pressed in the open editor (its key code). Escape closes it
    // without keeping the text; Enter, Up and Down check the value, write it
    // and move. Other keys change nothing. False when the value was refused.
    bool teclaEnEditor(int keyCode);
    // Checks and writes an open editor's value into its cell and closes it:
    // what leaving the cell by a click, or an acceptance, does first. True
    // when nothing was open or the value passed.
    bool confirma();
    // Closes the editor without writing anything.
    void descarta();
    // Tab (or Shift+Tab, `atras`): the open value checked and written as
    // Enter does, then the next (previous) cell the editor opens on, in
    // reading order, becomes current; past the last (first) one the current
    // cell stays. False when the value was refused.
    bool tabula(bool atras);

    // ---- Toolbar --------------------------------------------------------------
    // The trimmed text of the current cell into the current column of every
    // row below it.
    void copiaHaciaAbajo();
    // The current column of every row below the current one set to `valor`.
    void blanqueaHaciaAbajo(const QString& valor = {});

private:
    void bajaSiHaceFalta();

    ctl::FlexGrid& grilla_;
    Reglas reglas_;
    bool abierto_ = false;
    QString texto_;
    int cursor_ = 0;
    QString dataField_;
    int maxLength_ = 0;
    int fila_ = -1;
    int col_ = -1;
};

// A quantity cell or typed value as a number: the text with either decimal
// mark read whole; "", "-" and text that is no number count 0.
double numeroCelda(const QString& texto);
// A number as the dialogs write it into a cell (the system's number format),
// so reading it back with numeroCelda gives the same number.
QString textoNumero(double valor);
// Each word with its first letter upper case and the rest lower case.
QString tipoTitulo(const QString& texto);
// Whether a typed quantity is a whole number (no size limit).
bool esEntero(double valor);

// Whether the text (blanks around it aside) is a quantity as the dialogs
// read and write it: digits, with a minus in front and one decimal mark
// ("," or ".") between digits at most. The empty text is no quantity given
// and passes; letters, blanks inside, "+", a minus behind, currency signs
// and thousands marks do not.
bool esTextoCantidad(const QString& texto);
// A quantity text that passed esTextoCantidad as a cell keeps it: trimmed,
// with its decimal mark written as the system writes it ("1.5" and "1,5"
// are one number, and what is handed back reads back as that number).
QString formaCantidad(const QString& texto);
// What a quantity that is no number is told.
QString avisoCantidadNoNumerica();
// The first data row whose cell in `col` holds no quantity (esTextoCantidad);
// -1 when every one does.
int filaSinCantidad(const ctl::FlexGrid& grilla, int col);
// The acceptance's check that every quantity of the column is one (an
// earlier choice the caller gave may hold any text): at the first that is
// not, that cell becomes current, the message is shown, and false.
bool cantidadesNumericas(ctl::FlexGrid& grilla, int col);

// ---- What the two dialogs' quantity grids share -----------------------------------

// The sum of the quantity column over the data rows, leaving out row
// `menosCual` (-1 leaves out nothing).
double sumaColumna(const ctl::FlexGrid& grilla, int col, int menosCual);
// Each column with text as wide as its longest text (header included) in
// letters "X"; a column without text keeps its width.
void anchosSegunTexto(ctl::FlexGrid& grilla, const std::function<int(int letras)>& anchoLetras);
// Spreads `cantidad` over the data rows in their order: each row takes what
// its available column holds (never less than nothing) until the quantity is
// covered; a grid of one data row takes it all, whatever it holds.
void repartoAutomatico(ctl::FlexGrid& grilla, int colDisponible, int colCantidad, double cantidad);
// The acceptance's check of the sum against the requested quantity: equal
// passes; above (or below, when `mostrarForm`) asks whether to adjust the
// request to the sum, and a Yes sets `cantidad`; below without `mostrarForm`
// shows `textoMenor` and refuses. False when the acceptance must stop.
bool ajustaCantidadPedida(double& cantidad, double suma, bool mostrarForm, const QString& textoMenor);

} // namespace documents
