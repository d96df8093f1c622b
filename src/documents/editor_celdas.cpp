/*
 * Runs a cell editor over a grid with no window of its own, and supplies the quantity parsing,
 * checking and spreading that goes with it. A key on the grid opens the editor, which remembers
 * the cell, its text and the caret. Typed characters change only that text until `confirma` passes
 * it through the `valida` rule and writes the cell. Enter, Up, Down and Tab go through `confirma`
 * first and move only if it succeeds. The free functions below keep no state: they read quantities
 * from the grid, write them back and compare their sum with a request.
 */
#include "documents/editor_celdas.h"

#include "platform/companion/globales.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/keys.h"
#include "platform/ui/uiport.h"
#include "platform/vb/convert.h"
#include "platform/vb/locale.h"
#include "platform/vb/value.h"

#include <algorithm>
#include <cmath>

namespace documents {

// The grid is held by reference, so it must outlive the editor; the rules are moved in and belong
// to it.
EditorCeldas::EditorCeldas(ctl::FlexGrid& grilla, Reglas reglas) : grilla_(grilla), reglas_(std::move(reglas)) {}

void EditorCeldas::teclaEnGrilla(int keyAscii) {
    const int col = grilla_.Col();
    const int fila = grilla_.Row();
    if (fila < grilla_.FixedRows() || (reglas_.editable && !reglas_.editable(col)))
        return;
    // Cleared before `propiedades` runs, so a column that sets no field or limit does not inherit
    // those of the column edited before.
    dataField_.clear();
    maxLength_ = 0;
    if (reglas_.propiedades)
        reglas_.propiedades(*this, col);
    if (keyAscii < 0 || keyAscii > ctl::key::Space) {
        int c = keyAscii;
        vexalon2::gControles().FiltraTecla(nullptr, c);
        texto_ = c > 0 ? QString(QChar(c)) : QString();
    } else {
        texto_ = grilla_.TextMatrix(fila, col);
        // Stored text longer than the column's limit is cut as the editor opens, and the cut text
        // is what a later `confirma` writes.
        if (maxLength_ > 0)
            texto_ = texto_.left(maxLength_);
    }
    cursor_ = int(texto_.size());
    // The cell is remembered apart from the grid's current one, so the value still goes to the
    // right place if the current cell moves while the editor is open.
    fila_ = fila;
    col_ = col;
    abierto_ = true;
    bajaSiHaceFalta();
}

void EditorCeldas::escribe(const QString& caracteres) {
    if (!abierto_)
        return;
    for (QChar ch : caracteres) {
        int c = ch.unicode();
        vexalon2::gControles().FiltraTecla(nullptr, c);
        if (c <= 0)
            continue;
        // Backspace is handled before the length limit, so a full text can still be shortened.
        // With "abc" and the caret at 3, it removes index 2 and leaves "ab" with the caret at 2.
        if (c == ctl::key::Back) {
            if (cursor_ > 0)
                texto_.remove(--cursor_, 1);
            continue;
        }
        if (maxLength_ > 0 && texto_.size() >= maxLength_)
            continue;
        texto_.insert(cursor_++, QChar(c));
    }
}

bool EditorCeldas::confirma() {
    if (!abierto_)
        return true;
    // The rule works on a copy: if it changes the value and then refuses it, the editor still
    // holds what was typed.
    QString valor = texto_;
    if (reglas_.valida && !reglas_.valida(valor, fila_, col_))
        return false;
    texto_ = valor;
    cursor_ = int(texto_.size());
    // The rule may have closed the grid under the editor (it never does
    // today); write only into a cell that still exists.
    if (grilla_.isValidCell(fila_, col_))
        grilla_.setTextMatrix(fila_, col_, texto_);
    abierto_ = false;
    return true;
}

void EditorCeldas::descarta() { abierto_ = false; }

bool EditorCeldas::teclaEnEditor(int keyCode) {
    if (!abierto_)
        return true;
    if (keyCode == ctl::key::Escape) {
        descarta();
        return true;
    }
    if (!vexalon2::gControles().EsTeclaAvance(keyCode))
        return true;
    if (!confirma())
        return false;
    // The move starts from the cell that was edited.
    if (grilla_.Row() != fila_ || grilla_.Col() != col_) {
        grilla_.setRow(fila_);
        grilla_.setCol(col_);
    }
    switch (keyCode) {
    // Enter has no movement of its own: without an `enter` rule the value is stored and the
    // current cell stays.
    case ctl::key::Return:
        if (reglas_.enter)
            reglas_.enter();
        break;
    case ctl::key::Up:
        if (grilla_.Row() > grilla_.FixedRows())
            grilla_.setRow(grilla_.Row() - 1);
        break;
    case ctl::key::Down:
        if (grilla_.Row() < grilla_.Rows() - 1) {
            grilla_.setRow(grilla_.Row() + 1);
            if (reglas_.columnaAlBajar)
                grilla_.setCol(reglas_.columnaAlBajar());
        }
        break;
    // Any other key that counts as an advance key has already stored the value above, but moves
    // nothing.
    default:
        break;
    }
    bajaSiHaceFalta();
    return true;
}

bool EditorCeldas::tabula(bool atras) {
    if (abierto_) {
        // The search below starts from the grid's current cell, so the edited cell is made current
        // again in case the rule or something else moved it.
        const int fila = fila_, col = col_;
        if (!confirma())
            return false;
        grilla_.setRow(fila);
        grilla_.setCol(col);
    }
    const int cols = grilla_.Cols();
    if (cols <= 0)
        return true;
    // Without an `editable` rule, Tab stops on every column that is not fixed.
    const auto abre = [&](int col) {
        return reglas_.editable ? reglas_.editable(col) : col >= grilla_.FixedCols();
    };
    const int paso = atras ? -1 : 1;
    int f = grilla_.Row(), c = grilla_.Col();
    // Walks on local copies, so running off either end leaves the grid's current cell alone. With
    // 4 columns, going forward from row 1, column 3 gives column 4, which wraps to row 2, column
    // 0.
    for (;;) {
        c += paso;
        if (c >= cols) {
            c = 0;
            ++f;
        } else if (c < 0) {
            c = cols - 1;
            --f;
        }
        if (f < grilla_.FixedRows() || f >= grilla_.Rows())
            break;
        if (abre(c)) {
            grilla_.setRow(f);
            grilla_.setCol(c);
            break;
        }
    }
    bajaSiHaceFalta();
    return true;
}

// Writes straight into the cells without asking `valida`; on the last row there is nothing to
// fill.
void EditorCeldas::copiaHaciaAbajo() {
    const int col = grilla_.Col();
    const QString valor = grilla_.TextMatrix(grilla_.Row(), col).trimmed();
    for (int f = grilla_.Row() + 1; f < grilla_.Rows(); ++f)
        grilla_.setTextMatrix(f, col, valor);
}

void EditorCeldas::blanqueaHaciaAbajo(const QString& valor) {
    const int col = grilla_.Col();
    for (int f = grilla_.Row() + 1; f < grilla_.Rows(); ++f)
        grilla_.setTextMatrix(f, col, valor);
}

// Scrolls by a single row per call, which suits moves of one row at a time.
void EditorCeldas::bajaSiHaceFalta() {
    if (reglas_.celdaBajoElBorde && reglas_.celdaBajoElBorde())
        grilla_.setTopRow(grilla_.TopRow() + 1);
}

double numeroCelda(const QString& texto) { return vexalon2::gUtiles().TextoADoble(texto.trimmed()); }

QString textoNumero(double valor) { return vb::CStr(vb::Value(valor)); }

// A new word starts only after a space, not after punctuation, and a leading digit uses up the
// capital: "CAJA A-B 2DA" becomes "Caja A-b 2da".
QString tipoTitulo(const QString& texto) {
    QString r = texto.toLower();
    bool inicio = true;
    for (QChar& c : r) {
        if (c.isLetterOrNumber()) {
            if (inicio)
                c = c.toUpper();
            inicio = false;
        } else {
            inicio = c.isSpace();
        }
    }
    return r;
}

// The finite test is needed because an infinity equals its own rounding and would otherwise pass
// as whole.
bool esEntero(double valor) { return std::isfinite(valor) && valor == std::nearbyint(valor); }

bool esTextoCantidad(const QString& texto) {
    const QString t = texto.trimmed();
    qsizetype i = t.startsWith(QLatin1Char('-')) ? 1 : 0;
    // Advances the shared index `i` over plain ASCII digits and tells whether it found at least
    // one, so "-", ",5" and "5," all fail.
    const auto digitos = [&] {
        const qsizetype desde = i;
        while (i < t.size() && t.at(i).unicode() >= '0' && t.at(i).unicode() <= '9')
            ++i;
        return i > desde;
    };
    if (t.isEmpty())
        return true;
    if (!digitos())
        return false;
    if (i < t.size() && (t.at(i) == QLatin1Char(',') || t.at(i) == QLatin1Char('.'))) {
        ++i;
        if (!digitos())
            return false;
    }
    // Anything left over refuses the text: "1.234,5" stops at the comma after "234", while "-1,50"
    // is read to its end.
    return i == t.size();
}

// Only the first mark is replaced, which is enough because text that passed `esTextoCantidad` has
// at most one.
QString formaCantidad(const QString& texto) {
    QString t = texto.trimmed();
    const QString marca = vb::locale().decimalPoint();
    for (qsizetype i = 0; i < t.size(); ++i)
        if (t.at(i) == QLatin1Char(',') || t.at(i) == QLatin1Char('.'))
            return t.replace(i, 1, marca);
    return t;
}

QString avisoCantidadNoNumerica() {
    return QStringLiteral("La Cantidad debe ser un número");
}

// A column the grid does not have counts as having nothing to refuse.
int filaSinCantidad(const ctl::FlexGrid& grilla, int col) {
    if (col >= grilla.Cols())
        return -1;
    for (int f = grilla.FixedRows(); f < grilla.Rows(); ++f)
        if (!esTextoCantidad(grilla.TextMatrix(f, col)))
            return f;
    return -1;
}

bool cantidadesNumericas(ctl::FlexGrid& grilla, int col) {
    const int fila = filaSinCantidad(grilla, col);
    if (fila < 0)
        return true;
    grilla.setRow(fila);
    grilla.setCol(col);
    ui::msgBox(avisoCantidadNoNumerica(), ui::Buttons::OK, ui::Icon::Critical, QStringLiteral("Aviso al Operador"));
    return false;
}

// Starts at row 1, so it takes the grid to have exactly one header row, as `repartoAutomatico`
// does.
double sumaColumna(const ctl::FlexGrid& grilla, int col, int menosCual) {
    if (col >= grilla.Cols())
        return 0;
    double suma = 0;
    for (int f = 1; f < grilla.Rows(); ++f)
        if (f != menosCual)
            suma += numeroCelda(grilla.TextMatrix(f, col));
    return suma;
}

void anchosSegunTexto(ctl::FlexGrid& grilla, const std::function<int(int letras)>& anchoLetras) {
    for (int c = 0; c < grilla.Cols(); ++c) {
        qsizetype largo = 0;
        for (int f = 0; f < grilla.Rows(); ++f)
            largo = std::max(largo, grilla.TextMatrix(f, c).size());
        if (largo > 0)
            grilla.setColWidth(c, anchoLetras(int(largo)));
    }
}

// Two rows mean the header and one data row. Otherwise, to spread 10 over empty quantities with 4,
// 3 and 8 available, the rows get 4, 3 and 3. If the stock runs out first, the column simply sums
// to less than `cantidad`.
void repartoAutomatico(ctl::FlexGrid& grilla, int colDisponible, int colCantidad, double cantidad) {
    if (grilla.Rows() == 2) {
        grilla.setTextMatrix(1, colCantidad, textoNumero(cantidad));
        return;
    }
    double resto = cantidad;
    for (int f = 1; f < grilla.Rows() && resto > 0; ++f) {
        const double q = numeroCelda(grilla.TextMatrix(f, colCantidad));
        // A row whose stock went below nothing (other lines took more than
        // it holds) offers nothing: a negative quantity is never proposed.
        const double disponible = std::max(0.0, numeroCelda(grilla.TextMatrix(f, colDisponible)));
        if (q + resto <= disponible) {
            grilla.setTextMatrix(f, colCantidad, textoNumero(q + resto));
            resto = 0;
        } else {
            grilla.setTextMatrix(f, colCantidad, textoNumero(disponible));
            // Recomputed from the whole column, so quantities already standing in later rows count
            // towards the request; that is why each row adds its own `q` to the remainder.
            resto = cantidad - sumaColumna(grilla, colCantidad, -1);
        }
    }
}

// `cantidad` changes only on a Yes. For a request of 10 and a sum of 12, Yes sets it to 12 and
// passes; No leaves 10, names it in the message and stops the acceptance.
bool ajustaCantidadPedida(double& cantidad, double suma, bool mostrarForm, const QString& textoMenor) {
    if (suma == cantidad)
        return true;
    const QString titulo = QStringLiteral("Aviso al Operador!!!");
    if (suma < cantidad && !mostrarForm) {
        ui::msgBox(textoMenor, ui::Buttons::OK, ui::Icon::Information, titulo);
        return false;
    }
    const QString primera = suma > cantidad
                                ? QStringLiteral("La suma de las cantidades Informadas, supera a la solicitada en el "
                                                 "Formulario de Carga de Datos")
                                : QStringLiteral("La suma de las cantidades Informadas, Es Menor a la solicitada en el "
                                                 "Formulario de Carga de Datos");
    const int r = ui::msgBox(primera + QStringLiteral("\r\n¿Desea Ajustar la Cantidad Solicitada en el Formulario?"),
                             ui::Buttons::YesNo, ui::Icon::Question, titulo);
    if (r == ui::Yes) {
        cantidad = suma;
        return true;
    }
    ui::msgBox(QStringLiteral("Debe Ajustar la suma de las cantidades a :") + textoNumero(cantidad), ui::Buttons::OK,
               ui::Icon::Critical, QStringLiteral("Aviso al Operador"));
    return false;
}

} // namespace documents
