// The sheet grid's layout and cell editing: the floating edit box, the moves
// between cells and the accept key that validates and stores a cell.
#include "counts/planilla.h"
#include "app/texto.h"
#include "platform/companion/globales.h"
#include "platform/ui/uiport.h"
#include "platform/vb/convert.h"

#include <QApplication>
#include <QFontMetrics>
#include <QScopedValueRollback>

#include <utility>

namespace counts {

namespace {

struct ColumnaGrilla {
    const char* titulo;
    int equis;   // width in capital letters "X"
};

constexpr ColumnaGrilla kColumnasGrilla[] = {
    {"IdArticulo", 10}, {"Descripcion", 40}, {"Unidad", 12},  {"Stock", 12},   {"Conteo 1", 12}, {"Conteo 2", 12},
    {"Diferencia", 12}, {"ID", 0},           {"C.Barra", 14}, {"Familia", 14}, {"Costo", 12},
};

constexpr int kTwipsPorPixel = 15;

int anchoEquis(int n) {
    if (n == 0)
        return 0;
    const QFontMetrics fm(QApplication::font());
    return fm.horizontalAdvance(QString(n, QLatin1Char('X'))) * kTwipsPorPixel;
}

} // namespace

QString textoDiferencia(const vb::Value& diferencia) {
    return app::FmtMoneda(vb::CStr(diferencia), app::kDecimalesConfigurados, false);
}

void Planilla::InicializaGrids() {
    ++disposiciones_;
    grilla_.Clear();
    grilla_.setRows(2);
    grilla_.setCols(col::Cantidad);
    for (int c = 1; c < col::Cantidad; ++c) {
        const ColumnaGrilla& def = kColumnasGrilla[c - 1];
        grilla_.setColWidth(c, anchoEquis(def.equis));
        grilla_.setTextArray(c, QString::fromLatin1(def.titulo));
    }
    grilla_.setColAlignment(col::Articulo, 1);
    grilla_.setColAlignment(col::Descripcion, 2);
    if (inicializaGrillaAjuste)
        inicializaGrillaAjuste();
    TxtEdit.Visible = false;
}

void Planilla::TextPropiedades(CampoTexto& texto, int columna) {
    texto.MaxLength = 25;
    if (texto.Name.trimmed().compare(QLatin1String("TxtEdit1"), Qt::CaseInsensitive) != 0)
        return;
    texto.DataField = campoDeColumna(columna);
    texto.Tag = columna == col::Articulo ? QStringLiteral("V_MA_Articulos") : QString();
}

void Planilla::MsflexGridEdt(int keyAscii) {
    if (PlanillaFinalizada)
        return;
    const int c = grilla_.Col();
    const int r = grilla_.Row();
    if (c == col::Id || c == col::Barra || c == col::Familia)
        return;
    const bool conArticulo = !grilla_.TextMatrix(r, col::Articulo).isEmpty();
    if (c == col::Articulo && conArticulo) {
        grilla_.setCol(col::Conteo1);
        return;
    }
    if ((c == col::Conteo1 || c == col::Conteo2) && !conArticulo) {
        grilla_.setCol(c + 1);
        return;
    }
    if (c == col::Descripcion || c == col::Unidad || c == col::Stock || c == col::Diferencia) {
        grilla_.setCol(c + 1);
        return;
    }
    TxtEdit.Visible = true;
    TextPropiedades(TxtEdit, c);
    if (keyAscii >= 0 && keyAscii <= 32) {
        TxtEdit.Text = grilla_.TextMatrix(r, c);
        TxtEdit.SelStart = int(TxtEdit.Text.size());
    } else {
        TxtEdit.Text = QString(QChar(keyAscii));
        TxtEdit.SelStart = 1;
    }
    if (geometriaCelda && altoGrilla) {
        const GeometriaCelda g = geometriaCelda();
        if (g.top + g.height > altoGrilla())
            grilla_.setTopRow(grilla_.TopRow() + 1);
    }
    TxtEditGrilla = &TxtEdit;
}

void Planilla::alNuevaFila() {
    // The next row: one more at the end of the grid when the count was
    // typed on the last one; its article column when it has none.
    if (grilla_.Row() == grilla_.Rows() - 1)
        grilla_.setRows(grilla_.Rows() + 1);
    grilla_.setRow(grilla_.Row() + 1);
    grilla_.setCol(grilla_.TextMatrix(grilla_.Row(), col::Articulo).trimmed().isEmpty() ? col::Articulo : col::Conteo1);
}

void Planilla::EditKeyCode(int keyCode) {
    const auto daFocoGrilla = [&] {
        if (focoGrilla) {
            focoGrilla();
        } else if (TxtEdit.Visible) {
            grilla_.setText(TxtEdit.Text);
            TxtEdit.Visible = false;
        }
        ui::port().processEvents();
    };
    switch (keyCode) {
    case 13: {
        daFocoGrilla();
        const int c = grilla_.Col();
        if (c == col::Conteo1 || c == col::Conteo2 || c == col::Costo) {
            alNuevaFila();
        } else if (c == col::Articulo) {
            grilla_.setCol(col::Conteo1);
            if (vexalon2::gUtiles().TextoANumero(grilla_.TextMatrix(grilla_.Row(), col::Conteo1).trimmed()).toDouble() > 0)
                alNuevaFila();
        } else if (c + 1 < grilla_.Cols()) {
            grilla_.setCol(c + 1);
        }
        break;
    }
    case 27:
        TxtEdit.Visible = false;
        if (focoGrilla)
            focoGrilla();
        break;
    case 38:
        daFocoGrilla();
        if (grilla_.Row() > grilla_.FixedRows())
            grilla_.setRow(grilla_.Row() - 1);
        break;
    case 40:
        daFocoGrilla();
        if (grilla_.Row() < grilla_.Rows() - 1) {
            grilla_.setRow(grilla_.Row() + 1);
            grilla_.setCol(0);
        }
        break;
    default:
        break;
    }
    if (geometriaCelda && altoGrilla) {
        const GeometriaCelda g = geometriaCelda();
        if (g.top + g.height > altoGrilla())
            grilla_.setTopRow(grilla_.TopRow() + 1);
    }
}

namespace {

// The current row's cells as they were before a typed value was stored,
// given back when it was not: a merge into another line, which removes the
// row, leaves the grid as the merge made it.
class FilaGuardada {
public:
    explicit FilaGuardada(const ctl::FlexGrid& g) : fila_(g.Row()), filas_(g.Rows()) {
        for (int i = 0; i < g.Cols(); ++i)
            celdas_.push_back(g.TextMatrix(fila_, i));
    }
    bool restaura(ctl::FlexGrid& g) const {
        if (g.Rows() != filas_)
            return false;
        for (int i = 0; i < int(celdas_.size()); ++i)
            g.setTextMatrix(fila_, i, celdas_[size_t(i)]);
        return true;
    }

private:
    int fila_, filas_;
    std::vector<QString> celdas_;
};

// A typed value not stored (the sheet closed, taken, held elsewhere or out
// of reach; the clerk was told why): the row shows what is stored, and the
// box closes holding nothing, so that leaving the cell writes nothing the
// clerk did not type again.
void dejaNoGrabado(Planilla& p, const FilaGuardada& antes) {
    ctl::FlexGrid& g = p.grilla();
    if (antes.restaura(g))
        p.TxtEdit.Text = g.TextMatrix(g.Row(), g.Col());
    p.TxtEdit.Visible = false;
    if (p.focoGrilla)
        p.focoGrilla();
}

} // namespace

bool Planilla::aceptaCabeceraDeLinea() {
    // Only a new sheet's first line stores a header, and an empty box
    // stores no line.
    if (!esNueva() || !aceptaCabeceraTecleada || TxtEdit.Text.trimmed().isEmpty())
        return true;
    const QString texto = TxtEdit.Text;
    const int columna = grilla_.Col();
    const int disposicion = disposiciones_;
    if (!aceptaCabeceraTecleada()) {
        ErrorValidacion = true;
        TxtEdit.Visible = false;
        return false;
    }
    ErrorValidacion = false;
    if (disposiciones_ != disposicion) {
        grilla_.setRow(grilla_.FixedRows());
        grilla_.setCol(columna);
        TxtEdit.Text = texto;
        TxtEdit.Visible = true;
    }
    return true;
}

void Planilla::txtEditKeyDown(int keyCode) {
    TxtEditGrilla = &TxtEdit;
    if (PlanillaFinalizada)
        return;
    if (vexalon2::gControles().EsTeclaAvance(keyCode)) {
        const QScopedValueRollback<bool> guardando(guardandoCelda_, true);
        if (!aceptaCabeceraDeLinea())
            return;
        const FilaGuardada antes(grilla_);
        TextPropiedades(TxtEdit, grilla_.Col());
        CampoValida(TxtEdit);
        if (ErrorValidacion && !articuloRepetido_.isEmpty()) {
            // The clerk has been told the sheet has that article: the box
            // closes and the grid goes to the article's line, where the
            // next keys type its count.
            const QString articulo = std::exchange(articuloRepetido_, QString());
            dejaNoGrabado(*this, antes);
            vaALineaDe(articulo);
        } else if (!ErrorValidacion) {
            TxtEditGrilla = &TxtEdit;
            TextPropiedades(TxtEdit, grilla_.Col());
            const bool nadaQueGuardar = grilla_.TextMatrix(grilla_.Row(), col::Id).trimmed().isEmpty()
                                        && TxtEdit.Text.trimmed().isEmpty();
            if (!nadaQueGuardar) {
                UpdateaCampo(TxtEdit, false);
                if (!ErrorValidacion)
                    EditKeyCode(keyCode);
                else
                    dejaNoGrabado(*this, antes);
            }
        }
    }
    if (keyCode == 116) {
        TextPropiedades(*TxtEditGrilla, grilla_.Col());
        CmdConsultar();
    }
}

bool Planilla::GuardaEditAlSalir() {
    if (!TxtEdit.Visible || guardandoCelda_)
        return true;
    const QScopedValueRollback<bool> guardando(guardandoCelda_, true);
    if (!PlanillaFinalizada && !aceptaCabeceraDeLinea()) {
        articuloRepetido_.clear();
        return false;
    }
    const int r = grilla_.Row();
    const int c = grilla_.Col();
    const int filas = grilla_.Rows();
    const FilaGuardada antes(grilla_);
    bool ok = true;
    if (!PlanillaFinalizada) {
        TextPropiedades(TxtEdit, c);
        ErrorValidacion = false;
        CampoValida(TxtEdit);
        ok = !ErrorValidacion;
        const bool nadaQueGuardar = grilla_.TextMatrix(r, col::Id).trimmed().isEmpty() && TxtEdit.Text.trimmed().isEmpty();
        if (ok && !nadaQueGuardar) {
            TextPropiedades(TxtEdit, c);
            UpdateaCampo(TxtEdit, false);
            ok = !ErrorValidacion;
        }
        // What was stored is what the cell shows (a merge into another line
        // has already closed the box and removed this row).
        if (ok && TxtEdit.Visible && grilla_.Rows() == filas)
            grilla_.setTextMatrix(r, c, TxtEdit.Text);
    }
    if (!ok)
        antes.restaura(grilla_);
    articuloRepetido_.clear();
    TxtEdit.Visible = false;
    return ok;
}

void Planilla::vaALineaDe(const QString& articulo) {
    for (int r = grilla_.FixedRows(); r < grilla_.Rows(); ++r)
        if (r != grilla_.Row() && !grilla_.TextMatrix(r, col::Id).trimmed().isEmpty()
            && grilla_.TextMatrix(r, col::Articulo).trimmed().compare(articulo, Qt::CaseInsensitive) == 0) {
            grilla_.setRow(r);
            grilla_.setCol(col::Conteo1);
            return;
        }
}

int Planilla::txtEditKeyPress(int keyAscii) {
    if (keyAscii == 13)
        return 0;
    TxtEditGrilla = &TxtEdit;
    if (grilla_.Col() <= 0)
        return keyAscii;
    if (keyAscii == ',' || keyAscii == '.') {
        const QString sep = vexalon2::gControles().SeparadorDecimal();
        const QChar decimal = sep.isEmpty() ? QLatin1Char(',') : sep.at(0);
        return TxtEdit.Text.trimmed().contains(decimal) ? 0 : int(decimal.unicode());
    }
    return keyAscii;
}

void Planilla::BlanqueaFila(int fila, int desde) {
    for (int c = desde; c < grilla_.Cols(); ++c)
        grilla_.setTextMatrix(fila, c, QString());
}

} // namespace counts
