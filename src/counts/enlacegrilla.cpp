#include "counts/enlacegrilla.h"

#include "grid/qvdbgrid.h"
#include "platform/companion/globales.h"
#include "platform/controls/units.h"

#include <QEvent>
#include <QLineEdit>

#include <algorithm>

namespace counts {

EnlaceGrilla::EnlaceGrilla(grid::QvDbGrid& grilla, Planilla& planilla, QObject* parent)
    : QObject(parent), qv_(grilla), p_(planilla) {
    grid::QvDbGrid* qv = &qv_;
    qv->setPrimaryKey(QStringLiteral("ID"));
    p_.cargaGrilla = [this, qv](const QString& sql, int pagina) {
        qv->setSql(sql);
        qv->setPageSize(pagina);
        qv->LoadQvDBGrid();
        if (conservada_)
            vaA(*conservada_);
    };
    p_.focoGrilla = [this] {
        // What the sheet's routines left in the box (a count emptied by its
        // validation, or nothing after a merge) is what reaches the cell.
        QLineEdit* e = qv_.TxtEdit();
        if (p_.TxtEdit.Visible && !e->isHidden())
            qv_.MsFlexGrid()->setText(p_.TxtEdit.Text);
        e->hide();
        p_.TxtEdit.Visible = false;
        qv_.vista()->setFocus();
    };
    p_.geometriaCelda = [this] {
        const ctl::FlexGrid& g = *qv_.MsFlexGrid();
        return GeometriaCelda{g.CellLeft(), g.CellTop(), g.CellWidth(), g.CellHeight()};
    };
    p_.altoGrilla = [this] { return ctl::toTwips(qv_.vista()->viewport()->height()); };

    const auto propiedades = [this] {
        p_.TxtEditGrilla = &p_.TxtEdit;
        p_.TextPropiedades(p_.TxtEdit, qv_.MsFlexGrid()->Col());
    };
    connect(qv, &grid::QvDbGrid::MsFlexGridClick, this, propiedades);
    connect(qv, &grid::QvDbGrid::MsFlexGridEnterCell, this, [this, propiedades] {
        propiedades();
        p_.controles.consultaHabilitada = !p_.TxtEdit.Tag.isEmpty();
        emit consultaHabilitada(p_.controles.consultaHabilitada);
    });
    // A value typed and left by clicking elsewhere in the grid is stored as
    // the accept key stores it: the grid never shows a value that is not
    // stored.
    connect(qv, &grid::QvDbGrid::MsFlexGridGotFocus, this, [this, propiedades] {
        guardaEdit();
        propiedades();
    });
    connect(qv, &grid::QvDbGrid::MSFlexGridLeaveCell, this, [this] { guardaEdit(); });
    // The grid's reloads, own commands and scrolls (txtEditPendiente) are
    // the window's to hand over, with its commands: it stores the box
    // through guardaEdit.
    connect(qv, &grid::QvDbGrid::MSFlexGridKeyPress, this, [this, propiedades](int& keyAscii) {
        propiedades();
        p_.MsflexGridEdt(keyAscii);
        muestraEdit();
    });
    connect(qv, &grid::QvDbGrid::MsFlexGridDblClick, this, [this] {
        p_.TxtEditGrilla = &p_.TxtEdit;
        p_.MsflexGridEdt(32);
        muestraEdit();
    });
    connect(qv, &grid::QvDbGrid::MSFlexGridKeyDown, this, [this, propiedades](int& keyCode, int&) {
        propiedades();
        if (keyCode == 27) {
            p_.TxtEdit.Visible = false;
            muestraEdit();
        }
        if (keyCode == 116)
            p_.CmdConsultar();
    });
    connect(qv, &grid::QvDbGrid::txtEditGotFocus, this, propiedades);
    connect(qv, &grid::QvDbGrid::txtEditKeyDown, this, [this](int& keyCode, int& shift) {
        leeEdit();
        const int tecla = keyCode;
        if (tecla == 9) {
            // Tab leaves the cell as a click on the next one does: the value
            // is stored and the grid moves one column on (back with Shift).
            keyCode = 0;
            guardaEdit();
            qv_.vista()->setFocus(Qt::TabFocusReason);
            ctl::FlexGrid& g = *qv_.MsFlexGrid();
            const int c = g.Col() + ((shift & 1) ? -1 : 1);
            if (c >= g.FixedCols() && c < g.Cols())
                g.setCol(c);
            return;
        }
        p_.txtEditKeyDown(tecla);
        // Only what the routine changed reaches the box: the caret stays
        // where the typing left it.
        sigueEdit();
        if (tecla == 13)
            keyCode = 0;
    });
    // The codes come in their stored form, right-aligned in 25 characters:
    // each page shows them trimmed, so a narrow column does not cut them
    // (the stored lines keep their form).
    connect(qv, &grid::QvDbGrid::PaginaCargada, this, [this](qint32&) {
        muestraPaginaGrilla(*qv_.MsFlexGrid());
        ajustaDescripcion();
    });
    connect(qv_.MsFlexGrid(), &ctl::FlexGrid::structureChanged, this, &EnlaceGrilla::ajustaDescripcion);
    qv_.vista()->viewport()->installEventFilter(this);
    connect(qv, &grid::QvDbGrid::txtEditKeyPress, this, [this](int& keyAscii) {
        leeEdit();
        const int resultado = p_.txtEditKeyPress(keyAscii);
        if (resultado != 0 && resultado != keyAscii) {
            // The decimal separator typed in place of "," or ".".
            qv_.TxtEdit()->insert(QString(QChar(resultado)));
            keyAscii = 0;
            return;
        }
        keyAscii = resultado;
    });
}

EnlaceGrilla::Posicion EnlaceGrilla::posicion() const { return posicionEn(qv_.MsFlexGrid()->Row()); }

EnlaceGrilla::Posicion EnlaceGrilla::posicionEn(int fila) const {
    const ctl::FlexGrid& g = *qv_.MsFlexGrid();
    Posicion p{fila, g.Col(), g.TopRow()};
    if (fila >= g.FixedRows() && fila < g.Rows()) {
        if (g.Cols() > col::Id)
            p.id = g.TextMatrix(fila, col::Id).trimmed();
        if (g.Cols() > col::Articulo)
            p.articulo = g.TextMatrix(fila, col::Articulo).trimmed();
    }
    return p;
}

namespace {

// The row of the line `p` names, or -1 when the grid does not hold it.
int filaDeLinea(const ctl::FlexGrid& g, const EnlaceGrilla::Posicion& p) {
    const bool porId = !p.id.isEmpty();
    const int c = porId ? col::Id : col::Articulo;
    const QString& buscado = porId ? p.id : p.articulo;
    if (buscado.isEmpty() || g.Cols() <= c)
        return -1;
    for (int r = g.FixedRows(); r < g.Rows(); ++r)
        if (g.TextMatrix(r, c).trimmed().compare(buscado, Qt::CaseInsensitive) == 0)
            return r;
    return -1;
}

} // namespace

void EnlaceGrilla::vaA(const Posicion& p) {
    ctl::FlexGrid& g = *qv_.MsFlexGrid();
    if (g.Rows() <= g.FixedRows() || g.Cols() <= g.FixedCols())
        return;
    const int linea = filaDeLinea(g, p);
    const int fila = linea >= 0 ? linea : p.fila;
    const int arriba = linea >= 0 ? linea - (p.fila - p.arriba) : p.arriba;
    g.setTopRow(std::clamp(arriba, g.FixedRows(), g.Rows() - 1));
    g.setRow(std::clamp(fila, g.FixedRows(), g.Rows() - 1));
    g.setCol(std::clamp(p.col, g.FixedCols(), g.Cols() - 1));
}

EnlaceGrilla::ConservaPosicion::ConservaPosicion(EnlaceGrilla& e, const Posicion& p) : e_(e), antes_(e.conservada_) {
    e_.conservada_ = p;
}

EnlaceGrilla::ConservaPosicion::~ConservaPosicion() { e_.conservada_ = antes_; }

void EnlaceGrilla::ajustaDescripcion() {
    ctl::FlexGrid& g = *qv_.MsFlexGrid();
    if (ajustando_ || g.Cols() <= col::Diferencia)
        return;
    ajustando_ = true;
    const int actual = g.ColWidth(col::Descripcion);
    if (actual != anchoPuesto_)
        anchoPedido_ = actual;
    int otras = 0;
    for (int c = col::Articulo; c <= col::Diferencia; ++c)
        if (c != col::Descripcion)
            otras += g.ColWidth(c);
    const int libre = ctl::toTwips(qv_.vista()->viewport()->width()) - otras;
    const int ancho = std::clamp(libre, anchoPedido_ * 15 / 40, anchoPedido_);
    if (ancho != actual)
        g.setColWidth(col::Descripcion, ancho);
    anchoPuesto_ = ancho;
    ajustando_ = false;
}

bool EnlaceGrilla::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::Resize && o == qv_.vista()->viewport())
        ajustaDescripcion();
    return QObject::eventFilter(o, e);
}

void EnlaceGrilla::leeEdit() {
    p_.TxtEdit.Text = qv_.TxtEdit()->text();
    p_.TxtEdit.Visible = !qv_.TxtEdit()->isHidden();
}

void EnlaceGrilla::muestraEdit() {
    QLineEdit* e = qv_.TxtEdit();
    e->setMaxLength(p_.TxtEdit.MaxLength > 0 ? p_.TxtEdit.MaxLength : 32767);
    if (e->text() != p_.TxtEdit.Text)
        e->setText(p_.TxtEdit.Text);
    if (!p_.TxtEdit.Visible) {
        e->hide();
        return;
    }
    const QRect celda = qv_.vista()->cellRectTwips(qv_.MsFlexGrid()->Row(), qv_.MsFlexGrid()->Col());
    e->setGeometry(ctl::toPixels(celda.x()), ctl::toPixels(celda.y()), ctl::toPixels(celda.width()),
                   ctl::toPixels(celda.height()));
    e->setCursorPosition(std::min<int>(p_.TxtEdit.SelStart, int(p_.TxtEdit.Text.size())));
    e->show();
    e->setFocus();
}

void EnlaceGrilla::sigueEdit() {
    QLineEdit* e = qv_.TxtEdit();
    if (!p_.TxtEdit.Visible || !e->isVisible()) {
        muestraEdit();
        return;
    }
    if (e->text() != p_.TxtEdit.Text)
        e->setText(p_.TxtEdit.Text);
}

void EnlaceGrilla::guardaEdit() {
    QLineEdit* e = qv_.TxtEdit();
    if (guardando_ || e->isHidden())
        return;
    guardando_ = true;
    leeEdit();
    p_.TxtEditGrilla = &p_.TxtEdit;
    p_.GuardaEditAlSalir();
    e->hide();
    guardando_ = false;
}

void EnlaceGrilla::vuelcaEdit() {
    QLineEdit* e = qv_.TxtEdit();
    if (e->isHidden())
        return;
    qv_.MsFlexGrid()->setText(e->text());
    e->hide();
    p_.TxtEdit.Visible = false;
}

void muestraPaginaGrilla(ctl::FlexGrid& g) {
    if (g.Cols() <= col::Articulo)
        return;
    // The loaded page titles its columns by the query's names; the counts
    // keep the titles the layout gave them (the grid's sort and search find
    // the column with or without the blank).
    const auto titula = [&g](int c, const QString& titulo) {
        if (g.Cols() > c && g.Rows() > 0
            && g.TextMatrix(0, c).remove(QLatin1Char(' ')).compare(QString(titulo).remove(QLatin1Char(' ')), Qt::CaseInsensitive) == 0)
            g.setTextMatrix(0, c, titulo);
    };
    titula(col::Conteo1, QStringLiteral("Conteo 1"));
    titula(col::Conteo2, QStringLiteral("Conteo 2"));
    const auto pon = [&g](int r, int c, const QString& texto) {
        if (g.TextMatrix(r, c) != texto)
            g.setTextMatrix(r, c, texto);
    };
    for (int r = g.FixedRows(); r < g.Rows(); ++r) {
        pon(r, col::Articulo, g.TextMatrix(r, col::Articulo).trimmed());
        if (g.Cols() > col::Barra)
            pon(r, col::Barra, g.TextMatrix(r, col::Barra).trimmed());
        if (g.Cols() > col::Diferencia && !g.TextMatrix(r, col::Diferencia).trimmed().isEmpty())
            pon(r, col::Diferencia, textoDiferencia(vexalon2::gUtiles().TextoANumero(g.TextMatrix(r, col::Diferencia))));
    }
}

} // namespace counts
