// The grid control's shell: its children, properties, property store,
// layout, event relays and look. Loading is in qvdbgrid_carga.cpp, the
// user's actions in qvdbgrid_uso.cpp.
#include "grid/qvdbgrid.h"

#include "app/archivos.h"
#include "db/dbdll.h"
#include "platform/controls/control.h"
#include "platform/controls/keys.h"
#include "platform/controls/units.h"
#include "platform/core/vberror.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace grid {

namespace {

// The size is set in points through setPointSizeF because several callers pass fractions such as
// 8.25, which an integer size would lose.
QFont fuente(const char* familia, double puntos, bool negrita = false) {
    QFont f(QString::fromLatin1(familia));
    f.setPointSizeF(puntos);
    f.setBold(negrita);
    return f;
}

// The caption is a bare symbol such as "|◀", so the help text is given twice: as the tooltip and
// as the name a screen reader announces. The parent owns the button, and the caller only adds it
// to a layout.
QPushButton* botonPagina(QWidget* padre, const QString& simbolo, const QString& ayuda, const char* nombre) {
    auto* b = new QPushButton(simbolo, padre);
    b->setObjectName(QString::fromLatin1(nombre));
    b->setToolTip(ayuda);
    b->setAccessibleName(ayuda);
    b->setFont(fuente("Segoe UI", 11, true));
    b->setFixedSize(36, 32);
    return b;
}

// Built like botonPagina, but as a flat tool button whose frame shows when the mouse is over it.
QToolButton* botonOrden(QWidget* padre, const QString& simbolo, const QString& ayuda, const char* nombre) {
    auto* b = new QToolButton(padre);
    b->setObjectName(QString::fromLatin1(nombre));
    b->setText(simbolo);
    b->setToolTip(ayuda);
    b->setAccessibleName(ayuda);
    b->setAutoRaise(true);
    b->setFixedSize(22, 22);
    return b;
}

// The menu texts without the marker, as the menus keep them.
QString sinMarca(QString t) {
    // The text comes in by value, so the edits work on a copy. Trimming also takes off the two
    // leading blanks the entries are built with: "» Ordenamiento Múltiple" and "  Ordenamiento
    // Múltiple" both give "Ordenamiento Múltiple".
    return t.remove(QStringLiteral("» ")).trimmed();
}

} // namespace

// The hint is ordinary text in the search box, not Qt's own placeholder feature. The colour relay
// and the focus handling recognise it by comparing the box's text with this string, so all of them
// must use this one source.
QString QvDbGrid::placeholder() {
    return QStringLiteral("Ingrese el texto a buscar...");
}

// The order matters: conecta() dereferences the children that construye() creates, and the look is
// applied to a grid that already has its relays.
QvDbGrid::QvDbGrid(QWidget* parent) : QWidget(parent) {
    ctl::setTypeName(this, QStringLiteral("QvDbGrid"));
    construye();
    conecta();
    // Filling an editable combo box makes its first entry, "5", current; this blanks the edit text
    // again. The click relay listens to activated, which code does not raise, so no load starts
    // from here.
    cboRegistros_->setCurrentText(QString());
    setEnabled(false);   // until the first load
    // An error while setting the look must not leave the constructor, which would destroy the
    // half-built control. The settings made before the error stay and the remaining ones are
    // skipped.
    try {
        ConfigurarFlexGridModern();
    } catch (const core::VbError&) {
    }
}

// The search for children is recursive, so it also reaches the buttons inside the bars and their
// menus. disconnect(this) cuts the lambda relays too, because conecta() gives this as their
// context object.
QvDbGrid::~QvDbGrid() {
    // QWidget's destructor still closes the inner controls, and their focus
    // and cell signals must not reach this grid's relays once it is only a
    // QWidget.
    for (QObject* hijo : findChildren<QObject*>())
        hijo->disconnect(this);
}

// Creates the children once, each owned through its Qt parent, fills the two bars and leaves their
// vertical places to acomoda(). The floating edit box belongs to no layout. Nothing is connected
// here except the event filter installed at the end.
void QvDbGrid::construye() {
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(3, 0, 3, 0);
    layout_->setSpacing(4);

    // Filter bar.
    frmFiltros_ = new QFrame(this);
    frmFiltros_->setObjectName(QStringLiteral("FrmFiltros"));
    auto* filtros = new QHBoxLayout(frmFiltros_);
    filtros->setContentsMargins(0, 4, 0, 0);
    label1_ = new QLabel(QStringLiteral("Registros:"), frmFiltros_);
    label1_->setFont(fuente("Segoe UI", 8.25, true));
    label1_->setStyleSheet(QStringLiteral("color: #404040"));
    cboRegistros_ = new QComboBox(frmFiltros_);
    cboRegistros_->setObjectName(QStringLiteral("CboRegistros"));
    cboRegistros_->setEditable(true);
    // A page size typed by hand is used without being added to the list of choices.
    cboRegistros_->setInsertPolicy(QComboBox::NoInsert);
    cboRegistros_->addItems({QStringLiteral("5"), QStringLiteral("10"), QStringLiteral("15"), QStringLiteral("20"),
                             QStringLiteral("25"), QStringLiteral("30"), QStringLiteral("35"), QStringLiteral("40"),
                             QStringLiteral("45"), QStringLiteral("50"), QStringLiteral("100"), QStringLiteral("500"),
                             QStringLiteral("1000"), QStringLiteral("2000")});
    cboRegistros_->setFont(fuente("Segoe UI", 8.25));
    cboRegistros_->setMinimumWidth(70);
    label1_->setBuddy(cboRegistros_);
    image1_ = new QLabel(frmFiltros_);
    image1_->setObjectName(QStringLiteral("Image1"));
    image1_->setPixmap(style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(18, 18));
    txtBuscar_ = new QLineEdit(frmFiltros_);
    txtBuscar_->setObjectName(QStringLiteral("txtBuscar"));
    txtBuscar_->setFont(fuente("Segoe UI", 9));
    txtBuscar_->setMinimumWidth(170);
    txtBuscar_->setAccessibleName(QStringLiteral("Texto a buscar"));
    cboFiltroCampo_ = new QComboBox(frmFiltros_);
    cboFiltroCampo_->setObjectName(QStringLiteral("CboFiltroCampo"));
    cboFiltroCampo_->setFont(fuente("Segoe UI", 8.25));
    cboFiltroCampo_->setStyleSheet(QStringLiteral("QComboBox { background-color: #FFE0C0; }"));
    cboFiltroCampo_->setMinimumWidth(110);
    cboFiltroCampo_->setAccessibleName(QStringLiteral("Campo de búsqueda"));

    btnBuscar_ = new QToolButton(frmFiltros_);
    btnBuscar_->setObjectName(QStringLiteral("BUSCAR"));
    btnBuscar_->setText(QStringLiteral("Buscar"));
    btnBuscar_->setToolTip(QStringLiteral("Buscar"));
    // The button has two parts: its face raises clicked and its arrow opens the menu. The sort
    // button further down opens its menu on a press anywhere and has no clicked relay.
    btnBuscar_->setPopupMode(QToolButton::MenuButtonPopup);
    menuBuscar_ = new QMenu(btnBuscar_);
    // The place of an entry in the menu is its number: the first is 1 and the second is 2, for
    // marcaMenu() as well as for the relays in conecta(). Entries must not be reordered or put in
    // between without changing both.
    menuBuscar_->addAction(QStringLiteral("  Buscar en Página Actual"))->setData(QStringLiteral("ActualPage"));
    menuBuscar_->addAction(QStringLiteral("  Buscar en todas las Páginas"))->setData(QStringLiteral("AllPage"));
    btnBuscar_->setMenu(menuBuscar_);
    // Makes a plain filter bar button. The key serves as the object name only; the relays in
    // conecta() pass their own copy of the same key to Toolbar1_ButtonClick, so a changed key has
    // to be changed in both places.
    auto herramienta = [&](const QString& clave, const QString& texto) {
        auto* b = new QToolButton(frmFiltros_);
        b->setObjectName(clave);
        b->setText(texto);
        b->setToolTip(texto);
        return b;
    };
    btnActualizar_ = herramienta(QStringLiteral("ACTUALIZAR"), QStringLiteral("Actualizar"));
    btnAjustar_ = herramienta(QStringLiteral("AJUSTACOL"), QStringLiteral("Ajustar Columnas"));
    btnExcel_ = herramienta(QStringLiteral("Excel"), QStringLiteral("Exportar a Excel"));
    cmdCancel_ = new QPushButton(QStringLiteral("Cancelar carga..."), frmFiltros_);
    cmdCancel_->setObjectName(QStringLiteral("CmdCancel"));
    cmdCancel_->setFont(fuente("Segoe UI", 8.25));
    // A child hidden explicitly stays hidden when its parent is shown, so the button does not
    // appear with the bar. The message label and the progress bar below are held back the same
    // way.
    cmdCancel_->hide();
    picMsg_ = new QLabel(frmFiltros_);
    picMsg_->setObjectName(QStringLiteral("PicMsg"));
    picMsg_->setFont(fuente("Calibri", 9));
    picMsg_->setMinimumSize(85, 15);
    picMsg_->hide();
    pbar_ = new QProgressBar(frmFiltros_);
    pbar_->setObjectName(QStringLiteral("Pbar"));
    pbar_->setRange(0, 100);
    pbar_->setMaximumHeight(16);
    pbar_->setMinimumWidth(128);
    pbar_->hide();
    filtros->addWidget(label1_);
    filtros->addWidget(cboRegistros_);
    filtros->addSpacing(8);
    filtros->addWidget(image1_);
    // The search box alone has a stretch factor, so it takes the spare width of the bar while the
    // other controls keep their own size.
    filtros->addWidget(txtBuscar_, 1);
    filtros->addWidget(cboFiltroCampo_);
    filtros->addWidget(btnBuscar_);
    filtros->addWidget(btnActualizar_);
    filtros->addWidget(btnAjustar_);
    filtros->addWidget(btnExcel_);
    filtros->addWidget(cmdCancel_);
    filtros->addWidget(picMsg_);
    filtros->addWidget(pbar_);
    filtros->addStretch();

    // The grid and its floating edit box.
    grid_ = new ctl::FlexGrid(this);
    view_ = new ctl::FlexGridView(grid_, this);
    view_->setObjectName(QStringLiteral("MSFlexGrid1"));
    view_->setHierarchical(true);
    view_->setMinimumHeight(120);
    // As a child of the view, the box is placed in the view's coordinates and lies on top of the
    // cells.
    txtEdit1_ = new QLineEdit(view_);
    txtEdit1_->setObjectName(QStringLiteral("txtEdit1"));
    txtEdit1_->setFrame(false);
    // The numbers are twips, 1440 to the inch. At 96 dots per inch that is 15 to a pixel, so the
    // box starts at 146, 81 and measures 59 by 19.
    txtEdit1_->setGeometry(ctl::toPixels(2190), ctl::toPixels(1215), ctl::toPixels(885), ctl::toPixels(285));
    // With tracking on, moves arrive without a button held down, and the event filter relays those
    // with button 0.
    txtEdit1_->setMouseTracking(true);
    txtEdit1_->hide();

    // Command bar.
    frmComandos_ = new QFrame(this);
    frmComandos_->setObjectName(QStringLiteral("FrmComandos"));
    auto* comandos = new QHBoxLayout(frmComandos_);
    comandos->setContentsMargins(0, 0, 0, 0);
    cmdPrimero_ = botonPagina(frmComandos_, QStringLiteral("|◀"), QStringLiteral("Primer Página"), "cmdPrimero");
    cmdAnterior_ = botonPagina(frmComandos_, QStringLiteral("◀"), QStringLiteral("Página Anterior"), "cmdAnterior");
    lblPaginas_ = new QLabel(QStringLiteral("Página 1 de 1"), frmComandos_);
    lblPaginas_->setObjectName(QStringLiteral("lblPaginas"));
    lblPaginas_->setAlignment(Qt::AlignCenter);
    lblPaginas_->setFont(fuente("Segoe UI", 9, true));
    lblPaginas_->setMinimumWidth(ctl::toPixels(1650));
    lblPaginas_->setFrameShape(QFrame::Box);
    lblPaginas_->setLineWidth(2);
    lblPaginas_->setStyleSheet(QStringLiteral("QLabel { background: white; color: black; }"));
    cmdSiguiente_ = botonPagina(frmComandos_, QStringLiteral("▶"), QStringLiteral("Página Siguiente"), "cmdSiguiente");
    cmdUltimo_ = botonPagina(frmComandos_, QStringLiteral("▶|"), QStringLiteral("Última Página"), "cmdUltimo");
    lblPagSelect_ = new QLabel(QStringLiteral("Página:"), frmComandos_);
    lblPagSelect_->setFont(fuente("Segoe UI", 9));
    cboPagSelect_ = new QComboBox(frmComandos_);
    cboPagSelect_->setObjectName(QStringLiteral("cboPagSelect"));
    cboPagSelect_->setFont(fuente("Segoe UI", 9));
    cboPagSelect_->setMinimumWidth(ctl::toPixels(960));
    lblPagSelect_->setBuddy(cboPagSelect_);
    btnOrden_ = new QToolButton(frmComandos_);
    btnOrden_->setObjectName(QStringLiteral("Orden"));
    btnOrden_->setText(QStringLiteral("Orden"));
    btnOrden_->setToolTip(QStringLiteral("Opciones de Ordenamiento"));
    btnOrden_->setPopupMode(QToolButton::InstantPopup);
    // The menu's arrow stands beside the caption, not over its last letter.
    btnOrden_->setStyleSheet(QStringLiteral(
        "QToolButton#Orden { padding: 2px 16px 2px 6px; }"
        "QToolButton#Orden::menu-indicator { subcontrol-origin: padding; subcontrol-position: right center; right: 4px; }"));
    // As in the search menu, the position gives the entry its number, here the value of the Order
    // property.
    menuOrden_ = new QMenu(btnOrden_);
    menuOrden_->addAction(QStringLiteral("  Ordemaniento Individual"))->setData(QStringLiteral("ActualPage"));
    menuOrden_->addAction(QStringLiteral("  Ordenamiento Múltiple"))->setData(QStringLiteral("AllPage"));
    btnOrden_->setMenu(menuOrden_);
    imgOrdenAsc_ = botonOrden(frmComandos_, QStringLiteral("▲"), QStringLiteral("Orden Ascendente"), "ImgOrdenAsc");
    imgOrdenDesc_ = botonOrden(frmComandos_, QStringLiteral("▼"), QStringLiteral("Orden Descendente"), "ImgOrdenDesc");
    imgOrdenN_ = botonOrden(frmComandos_, QStringLiteral("●"), QStringLiteral("Orden Natural"), "ImgOrdenN");
    cmdColumnas_ = new QPushButton(QStringLiteral("Columnas"), frmComandos_);
    cmdColumnas_->setObjectName(QStringLiteral("cmdColumnas"));
    cmdColumnas_->setFont(fuente("Segoe UI", 9));
    cmdColumnas_->hide();
    lblTotalReg_ = new QLabel(QStringLiteral("Total Reg: "), frmComandos_);
    lblTotalReg_->setObjectName(QStringLiteral("LblTotalReg"));
    lblTotalReg_->setFont(fuente("Segoe UI", 9));
    comandos->addWidget(cmdPrimero_);
    comandos->addWidget(cmdAnterior_);
    comandos->addWidget(lblPaginas_);
    comandos->addWidget(cmdSiguiente_);
    comandos->addWidget(cmdUltimo_);
    comandos->addSpacing(12);
    comandos->addWidget(lblPagSelect_);
    comandos->addWidget(cboPagSelect_);
    comandos->addSpacing(8);
    comandos->addWidget(btnOrden_);
    comandos->addWidget(imgOrdenAsc_);
    comandos->addWidget(imgOrdenDesc_);
    comandos->addWidget(imgOrdenN_);
    comandos->addSpacing(8);
    comandos->addWidget(cmdColumnas_);
    comandos->addStretch();
    comandos->addWidget(lblTotalReg_);

    statusBar1_ = new QStatusBar(this);
    statusBar1_->setObjectName(QStringLiteral("StatusBar1"));
    statusBar1_->setSizeGripEnabled(false);
    // As tall as its text needs with the status bar's own margins: a fixed
    // small height cut the lower half of the letters.
    statusBar1_->setFixedHeight(std::max(ctl::toPixels(255) + 4, statusBar1_->fontMetrics().height() + 10));

    // Has to come after both bars, the view and the status bar exist, since it handles all four.
    acomoda();

    // The keyboard order a clerk expects: filter bar, grid, command bar.
    setTabOrder(cboRegistros_, txtBuscar_);
    // Each call puts its second widget right after its first, so the chain is built from front to
    // back. A new control is added by splitting one pair into two calls.
    setTabOrder(txtBuscar_, cboFiltroCampo_);
    setTabOrder(cboFiltroCampo_, btnBuscar_);
    setTabOrder(btnBuscar_, btnActualizar_);
    setTabOrder(btnActualizar_, btnAjustar_);
    setTabOrder(btnAjustar_, btnExcel_);
    setTabOrder(btnExcel_, cmdCancel_);
    setTabOrder(cmdCancel_, view_);
    setTabOrder(view_, cmdPrimero_);
    setTabOrder(cmdPrimero_, cmdAnterior_);
    setTabOrder(cmdAnterior_, cmdSiguiente_);
    setTabOrder(cmdSiguiente_, cmdUltimo_);
    setTabOrder(cmdUltimo_, cboPagSelect_);
    setTabOrder(cboPagSelect_, btnOrden_);
    setTabOrder(btnOrden_, imgOrdenAsc_);
    setTabOrder(imgOrdenAsc_, imgOrdenDesc_);
    setTabOrder(imgOrdenDesc_, imgOrdenN_);
    setTabOrder(imgOrdenN_, cmdColumnas_);

    // The control previews keys before its children.
    for (QObject* o : {static_cast<QObject*>(cboRegistros_->lineEdit()), static_cast<QObject*>(txtBuscar_),
                       static_cast<QObject*>(txtEdit1_)})
        o->installEventFilter(this);
}

// Takes the four parts out of the layout and adds them again in the wanted order, so it can be
// called at any time after construye(). Removing a widget from a layout neither deletes it nor
// changes its parent, and on the first call there is nothing to remove.
void QvDbGrid::acomoda() {
    // The bars' places: the command bar above the grid with 1, below it
    // otherwise; the filter bar below the grid with 2, above it otherwise.
    for (QWidget* w : {static_cast<QWidget*>(frmFiltros_), static_cast<QWidget*>(view_),
                       static_cast<QWidget*>(frmComandos_), static_cast<QWidget*>(statusBar1_)})
        layout_->removeWidget(w);
    std::vector<QWidget*> orden;
    // With command bar 2 and filter bar 1 the order is filters, grid, commands, status. With 1 and
    // 2 it is commands, grid, filters, status. When both stand on the same side, the command bar
    // is the outer one above the grid and also the outer one below it.
    const bool comandosArriba = alignCommandBar_ == 1;
    const bool filtrosAbajo = alignFilterBar_ == 2;
    if (comandosArriba)
        orden.push_back(frmComandos_);
    if (!filtrosAbajo)
        orden.push_back(frmFiltros_);
    orden.push_back(view_);
    if (filtrosAbajo)
        orden.push_back(frmFiltros_);
    if (!comandosArriba)
        orden.push_back(frmComandos_);
    orden.push_back(statusBar1_);
    // The stretch of 1 gives the grid all spare height, and the bars keep the height they ask for.
    for (QWidget* w : orden)
        layout_->addWidget(w, w == view_ ? 1 : 0);
}

// Turns the children's signals into the control's own events and calls its handlers. It must run
// once only, since a second run would double every relay.
void QvDbGrid::conecta() {
    // Inner grid relays.
    connect(view_, &ctl::FlexGridView::click, this, [this] {
        // The highlight is handled before the event is raised, so the host's handler already sees
        // the cell as it will look.
        resalta(true);
        emit MsFlexGridClick();
    });
    connect(view_, &ctl::FlexGridView::dblClick, this, [this] { emit MsFlexGridDblClick(); });
    connect(view_, &ctl::FlexGridView::gotFocus, this, [this] { emit MsFlexGridGotFocus(); });
    connect(view_, &ctl::FlexGridView::lostFocus, this, [this] { emit MsFlexGridLostFocus(); });
    connect(grid_, &ctl::FlexGrid::enterCell, this, [this] {
        // While silencio_ is set, moving the current cell neither raises the enter, leave and
        // row-change events nor moves the highlight. Clicks and keys are not muted by it.
        if (silencio_)
            return;
        resalta(true);
        emit MsFlexGridEnterCell();
    });
    connect(grid_, &ctl::FlexGrid::leaveCell, this, [this] {
        if (silencio_)
            return;
        // resalta() works on the grid's current cell, so this relies on leaveCell arriving while
        // the cell being left is still current. After the move it would find another cell and
        // restore nothing.
        resalta(false);
        // The host may close the edit box over the cell being left: the
        // cell does not take the highlight back then.
        saliendo_ = true;
        emit MSFlexGridLeaveCell();
        saliendo_ = false;
    });
    // The cells moved under the view (the wheel, a scroll bar, a key, or
    // code): the edit box lies over one cell and must not stand over
    // another line, taking typing meant for that one.
    connect(view_, &ctl::FlexGridView::scroll, this, &QvDbGrid::sigueEdicion);
    // A column's new width (the fit button, a load, a header dragged, the
    // host's own layout) moves the cells under the box too: it follows its
    // cell, never standing over the column beside it.
    connect(grid_, &ctl::FlexGrid::structureChanged, this, &QvDbGrid::sigueEdicion);
    // A changed number of rows changes the total, so the label is recomputed from the grid instead
    // of being kept up by each caller.
    connect(grid_, &ctl::FlexGrid::structureChanged, this, &QvDbGrid::muestraTotalReg);
    connect(grid_, &ctl::FlexGrid::rowColChange, this, [this] {
        if (!silencio_)
            emit MSFlexGridRowColChange();
    });
    // keyCode is passed by reference, so the relay has to run directly, inside the emitting call:
    // a change made by the host then reaches the view's own key handling. The same holds for
    // keyPress and keyUp below.
    connect(view_, &ctl::FlexGridView::keyDown, this, [this](int& keyCode, int shift) {
        // A key that acts on the current line (Delete, Insert, Enter, a
        // function key) acts on one the clerk sees: a line scrolled out of
        // sight (the wheel, a scroll bar) is brought back into view first,
        // before the host's key handler asks or acts. A modifier pressed
        // alone acts on nothing.
        if (keyCode != ctl::key::Shift && keyCode != ctl::key::Control && keyCode != ctl::key::Menu && keyCode != 0)
            muestraCeldaActual();
        // The event takes its arguments by reference and shift arrived by value, hence the copy.
        // What a handler does to it is dropped, whereas a change to keyCode lives on.
        int s = shift;
        emit MSFlexGridKeyDown(keyCode, s);
        // Runs after the host's handler and gets the code as the host left it, so a host that sets
        // it to 0 also decides what the grid does with the key.
        teclaGrilla(keyCode);
    }, Qt::DirectConnection);
    connect(view_, &ctl::FlexGridView::keyPress, this, [this](int& keyAscii) {
        muestraCeldaActual();
        emit MSFlexGridKeyPress(keyAscii);
    }, Qt::DirectConnection);
    connect(view_, &ctl::FlexGridView::keyUp, this, [this](int& keyCode, int shift) {
        int s = shift;
        emit MSFlexGridKeyUp(keyCode, s);
    }, Qt::DirectConnection);
    connect(view_, &ctl::FlexGridView::mouseDown, this, [this](int button, int shift, float x, float y) {
        emit MSFlexGridMouseDown(button, shift, x, y);
    });

    // Edit box relays.
    connect(txtEdit1_, &QLineEdit::textChanged, this, [this] { emit txtEditChange(); });

    // Filter bar.
    connect(cboRegistros_, qOverload<int>(&QComboBox::activated), this, &QvDbGrid::CboRegistros_Click);
    // Greys the text while the box is empty or shows the hint and blackens it for a real search
    // text. It follows every change of the text, whether typed or set by code.
    connect(txtBuscar_, &QLineEdit::textChanged, this, [this](const QString& t) {
        const bool vacio = t.isEmpty() || t.compare(placeholder(), Qt::CaseInsensitive) == 0;
        QPalette p = txtBuscar_->palette();
        p.setColor(QPalette::Text, vacio ? QColor(128, 128, 128) : QColor(Qt::black));
        txtBuscar_->setPalette(p);
    });
    connect(btnBuscar_, &QToolButton::clicked, this, [this] { Toolbar1_ButtonClick(QStringLiteral("BUSCAR")); });
    connect(btnActualizar_, &QToolButton::clicked, this, [this] { Toolbar1_ButtonClick(QStringLiteral("ACTUALIZAR")); });
    connect(btnAjustar_, &QToolButton::clicked, this, [this] { Toolbar1_ButtonClick(QStringLiteral("AJUSTACOL")); });
    connect(btnExcel_, &QToolButton::clicked, this, [this] { Toolbar1_ButtonClick(QStringLiteral("Excel")); });
    // Menu positions count from 0 and the entry numbers from 1: the second entry has index 1 and
    // is reported as 2.
    connect(menuBuscar_, &QMenu::triggered, this,
            [this](QAction* a) { Toolbar1_MenuClick(int(menuBuscar_->actions().indexOf(a)) + 1); });
    connect(menuOrden_, &QMenu::triggered, this,
            [this](QAction* a) { Toolbar2_MenuClick(int(menuOrden_->actions().indexOf(a)) + 1); });
    connect(cmdCancel_, &QPushButton::clicked, this, &QvDbGrid::CmdCancel_Click);

    // Command bar.
    connect(cmdPrimero_, &QPushButton::clicked, this, &QvDbGrid::cmdPrimero_Click);
    connect(cmdAnterior_, &QPushButton::clicked, this, &QvDbGrid::cmdAnterior_Click);
    connect(cmdSiguiente_, &QPushButton::clicked, this, &QvDbGrid::cmdSiguiente_Click);
    connect(cmdUltimo_, &QPushButton::clicked, this, &QvDbGrid::cmdUltimo_Click);
    // activated is raised for the user's choice and not when code changes the index, so the page
    // list can be refilled or moved without running the click handler.
    connect(cboPagSelect_, qOverload<int>(&QComboBox::activated), this, &QvDbGrid::cboPagSelect_Click);
    connect(imgOrdenAsc_, &QToolButton::clicked, this, &QvDbGrid::ImgOrdenAsc_Click);
    connect(imgOrdenDesc_, &QToolButton::clicked, this, &QvDbGrid::ImgOrdenDesc_Click);
    connect(imgOrdenN_, &QToolButton::clicked, this, &QvDbGrid::ImgOrdenN_Click);
    connect(cmdColumnas_, &QPushButton::clicked, this, &QvDbGrid::cmdColumnas_Click);
}

// Sees the events of the page-size edit, the search box and the cell edit box before they do.
// Returning true swallows an event; returning false, or going on to the base class, lets the child
// handle it as usual.
bool QvDbGrid::eventFilter(QObject* o, QEvent* e) {
    if (o == cboRegistros_->lineEdit() && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // The key ends here: the combo box's own treatment of Enter must not run after the
            // handler.
            CboRegistros_Enter();
            return true;
        }
        const QString t = k->text();
        // Only digits are typed into the page size; Backspace does nothing.
        if (k->key() == Qt::Key_Backspace)
            return true;
        // Keys without printable text, such as the arrows, pass through. "7" passes, while "a" and
        // the blank are swallowed.
        if (!t.isEmpty() && t.at(0).isPrint() && !QStringLiteral("0123456789").contains(t.at(0)))
            return true;
        return false;
    }
    if (o == txtBuscar_) {
        if (e->type() == QEvent::FocusIn) {
            // The hint has to be removed on entry because it is real text; otherwise the clerk
            // would type into the middle of it. A search text entered earlier stays.
            if (txtBuscar_->text().compare(placeholder(), Qt::CaseInsensitive) == 0)
                txtBuscar_->clear();
            txtBuscar_->setStyleSheet(QStringLiteral("QLineEdit { background: rgb(255,252,229); color: black; }"));
        } else if (e->type() == QEvent::FocusOut) {
            txtBuscar_->setStyleSheet(QStringLiteral("QLineEdit { background: white; }"));
        } else if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                // An error from the search is dropped here, because an exception must not travel
                // through Qt's event dispatch. The focus goes back to the box whether or not the
                // search worked.
                try {
                    BuscarTexto();
                } catch (const core::VbError&) {
                }
                txtBuscar_->setFocus();
                return true;
            }
        }
        return false;
    }
    if (o == txtEdit1_) {
        switch (e->type()) {
        case QEvent::FocusIn:
            // The cell under the box loses its highlight; the box takes it.
            if (grid_->Rows() > 0) {
                // These setters act on the grid's current cell, which is the one under the box.
                // The white set here is also what the Hide case tests for later, so the two
                // colours must stay the same.
                grid_->setCellFontBold(false);
                grid_->setCellBackColor(ctl::vbWhite);
                // The point holds the row in x and the column in y, the same order as the
                // comparison in the Hide case.
                bajoLaCaja_ = {grid_->Row(), grid_->Col()};
            }
            txtEdit1_->setStyleSheet(QStringLiteral("QLineEdit { background: cyan; font-weight: bold; }"));
            emit txtEditGotFocus();
            break;
        case QEvent::FocusOut:
            txtEdit1_->setStyleSheet(QStringLiteral("QLineEdit { background: white; font-weight: normal; }"));
            emit txtEditLostFocus();
            break;
        case QEvent::KeyPress: {
            auto* k = static_cast<QKeyEvent*>(e);
            // code and shift are local copies handed over by reference, so the host can answer by
            // changing them.
            int code = ctl::keyCode(k);
            int shift = ctl::shiftState(k->modifiers());
            emit txtEditKeyDown(code, shift);
            // A code of 0 means that the host cancelled the key, but some keys have no code to
            // begin with. The code is computed afresh to tell the two apart: a key that had a code
            // and now has 0 is swallowed, one that never had a code goes on to the box.
            if (code == 0 && ctl::keyCode(k) != 0)
                return true;
            // The character event follows only if the key was not cancelled and stands for a
            // character. A handler swallows the character by setting it to 0; otherwise the
            // original key event goes on to the box.
            if (int ascii = ctl::keyAscii(k); ascii != 0) {
                emit txtEditKeyPress(ascii);
                if (ascii == 0)
                    return true;
            }
            break;
        }
        case QEvent::Hide: {
            // Closed over the same cell (Esc, or the value stored by a click
            // elsewhere than the grid), the box gives the highlight back:
            // the cell stays marked as where the next keys go.
            ctl::FlexGrid& g = *grid_;
            // The highlight returns only if painting is on, the grid is not just leaving the cell,
            // the box lay over the cell that is still current, that cell is the one remembered as
            // highlighted, and its background is still white. Any other colour means that someone
            // has painted it since the box took the focus, and that colour stays.
            const bool devuelve = pPintaFilaSel && !saliendo_ && bajoLaCaja_ == QPoint(g.Row(), g.Col())
                                  && resaltada_.fila == g.Row() && resaltada_.col == g.Col()
                                  && g.isValidCell(g.Row(), g.Col()) && g.cellFormat(g.Row(), g.Col()).back == ctl::vbWhite;
            // Forgets the cell before anything is painted. A later hide of a box that never got
            // the focus then compares with -1, -1 and gives no highlight back.
            bajoLaCaja_ = QPoint(-1, -1);
            if (devuelve) {
                // Painted directly and not through resalta(true): with the cell now white, that
                // call would store the white as the cell's former look, and the original colour
                // would be lost on leaving.
                g.setCellBackColor(ctl::vbCyan);
                g.setCellFontBold(true);
            }
            break;
        }
        case QEvent::MouseButtonPress:
            emit txtEditClick();
            break;
        case QEvent::MouseButtonDblClick:
            emit txtEditDblClick();
            break;
        case QEvent::MouseMove: {
            // Raised on a move over the box, as the control always did.
            auto* m = static_cast<QMouseEvent*>(e);
            // Left is 1, right is 2 and anything else 0; with both held down the left button
            // counts.
            int boton = m->buttons() & Qt::LeftButton ? 1 : (m->buttons() & Qt::RightButton ? 2 : 0);
            int shift = ctl::shiftState(m->modifiers());
            // The position is cut to whole pixels first and then turned into twips, the unit in
            // which the event gives its coordinates.
            float x = float(ctl::toTwips(int(m->position().x())));
            float y = float(ctl::toTwips(int(m->position().y())));
            emit txtEditMouseDown(boton, shift, x, y);
            break;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(o, e);
}

void QvDbGrid::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
}

// ---- Properties ------------------------------------------------------------------

void QvDbGrid::cambiaPropiedad(const QString& nombre) {
    // The setters that store a value call this last, so a listener reading the property back gets
    // the new value.
    emit PropertyChanged(nombre);
}

// The connection belongs to the shared database object, not to this grid. If it is already open
// the text is not used, and in neither case is it kept here; the change is announced both times.
void QvDbGrid::setConString(const QString& texto) {
    db::DB_Dll& d = db::gBaseDatos();
    if (!d.gOpenFlag)
        d.OpenServerADODB(false, 3, texto, true, true);
    cambiaPropiedad(QStringLiteral("ConString"));
}

void QvDbGrid::setSql(const QString& texto) {
    // A blank is added on each call, so "SELECT 1" is kept as "SELECT 1 ". Code that already holds
    // the stored form must not pass it through this setter again.
    sql_ = texto + QStringLiteral(" ");
    cambiaPropiedad(QStringLiteral("sql"));
}

void QvDbGrid::setPrimaryKey(const QString& v) {
    primaryKey_ = v;
    cambiaPropiedad(QStringLiteral("PrimaryKey"));
}

// Marks one of the two entries and clears the other, counting from 1. The check comes before any
// text is touched, so a refused value leaves the menu as it was.
void QvDbGrid::marcaMenu(QMenu* menu, int entrada) {
    if (entrada != 1 && entrada != 2)
        throw core::VbError(380, QStringLiteral("Valor de propiedad no válido"), QStringLiteral("QvDbGrid"));
    const QList<QAction*> a = menu->actions();
    // The old marker is taken off before the new one is put on, so choosing the same entry twice
    // does not give two markers.
    a[entrada - 1]->setText(QStringLiteral("» ") + sinMarca(a[entrada - 1]->text()));
    a[entrada == 1 ? 1 : 0]->setText(sinMarca(a[entrada == 1 ? 1 : 0]->text()));
}

void QvDbGrid::setFind(int v) {
    // A value without a menu entry is refused before it is stored.
    marcaMenu(menuBuscar_, v);
    find_ = v;
    cambiaPropiedad(QStringLiteral("Find"));
}

void QvDbGrid::setOrder(int v) {
    // Raises error 380 for anything but 1 and 2, and then neither the field nor the announcement
    // below is reached.
    marcaMenu(menuOrden_, v);
    order_ = v;
    cambiaPropiedad(QStringLiteral("Order"));
}

// value() gives a null pointer for a position outside the list, so an entry number of 0 or 3
// returns an empty text instead of failing.
QString QvDbGrid::textoMenuBuscar(int entrada) const {
    return menuBuscar_->actions().value(entrada - 1) ? menuBuscar_->actions()[entrada - 1]->text() : QString();
}

QString QvDbGrid::textoMenuOrden(int entrada) const {
    return menuOrden_->actions().value(entrada - 1) ? menuOrden_->actions()[entrada - 1]->text() : QString();
}

void QvDbGrid::setAlignCommandBar(qint32 v) {
    // The field has to be set before acomoda(), which reads it to order the bars.
    alignCommandBar_ = v;
    acomoda();
    cambiaPropiedad(QStringLiteral("AlignCommandBar"));
}

void QvDbGrid::setAlignFilterBar(qint32 v) {
    alignFilterBar_ = v;
    acomoda();
    cambiaPropiedad(QStringLiteral("AlignFilterBar"));
}

// Stores and announces the number without loading anything itself, as do the plain setters that
// follow.
void QvDbGrid::setPageSize(qint32 filas) {
    pageSize_ = filas;
    cambiaPropiedad(QStringLiteral("PageSize"));
}

void QvDbGrid::setAnchoColFijo(bool v) {
    anchoColFijo_ = v;
    cambiaPropiedad(QStringLiteral("AnchoColFijo"));
}

void QvDbGrid::setCamposSel(const QString& campos) {
    camposSel_ = campos;
    cambiaPropiedad(QStringLiteral("CamposSel"));
}

void QvDbGrid::setCampos(const QString& v) {
    campos_ = v;
    cambiaPropiedad(QStringLiteral("Campos"));
}

void QvDbGrid::setOrdinalSel(const QString& v) {
    ordinalSel_ = v;
    cambiaPropiedad(QStringLiteral("OrdinalSel"));
}

void QvDbGrid::setColumnas(bool v) {
    columnas_ = v;
    cambiaPropiedad(QStringLiteral("Columnas"));
}

void QvDbGrid::setOcultarOrdenar(bool v) {
    ocultarOrdenar_ = v;
    cambiaPropiedad(QStringLiteral("OcultarOrdenar"));
}

void QvDbGrid::setOrderBy(const QString& v) {
    // pideOrden() comes after the field is stored and before the change is announced.
    // setOrdenSent() keeps the same order.
    orderBy_ = v;
    pideOrden();
    cambiaPropiedad(QStringLiteral("OrderBy"));
}

void QvDbGrid::setOrdenSent(int v) {
    ordenSent_ = v;
    pideOrden();
    cambiaPropiedad(QStringLiteral("OrdenSent"));
}

void QvDbGrid::setFormatDate(int v) {
    formatDate_ = v;
    cambiaPropiedad(QStringLiteral("FormatDate"));
}

void QvDbGrid::ReadProperties(const QVariantMap& store) {
    // A default is used only when the key is missing; a stored value that is empty or zero counts
    // as given.
    auto lee = [&](const char* clave, const QVariant& defecto) {
        const QString k = QString::fromLatin1(clave);
        return store.contains(k) ? store.value(k) : defecto;
    };
    // Written past setSql() on purpose: that setter would add one more blank every time a design
    // is saved and read back.
    sql_ = lee("SQL", QString()).toString();   // stored unchanged
    primaryKey_ = lee("PrimaryKey", QStringLiteral("ID")).toString();
    // Goes through the setter so that the menu marker matches. A stored value that is not a number
    // becomes 0 and raises error 380, and the properties further down are then not read.
    setFind(lee("Find", 2).toInt());
    setOrder(lee("Order", 1).toInt());
    // The two bar positions go straight into their fields, so the bars are arranged once at the
    // end and not after each value.
    alignCommandBar_ = lee("AlignCommandBar", 2).toInt();
    alignFilterBar_ = lee("AlignFilterBar", 1).toInt();
    pageSize_ = lee("PageSize", 5).toInt();
    anchoColFijo_ = lee("AnchoColFijo", true).toBool();
    camposSel_ = lee("CamposSel", QString()).toString();
    campos_ = lee("Campos", QString()).toString();
    ordinalSel_ = lee("OrdinalSel", QString()).toString();
    setColumnas(lee("Columnas", false).toBool());
    // "OcultarOrdenar" is written with the design and read back with it.
    ocultarOrdenar_ = lee("OcultarOrdenar", false).toBool();
    // These two go through their setters, so pideOrden() runs for each of them, the first time
    // with the previous direction still in place.
    setOrderBy(lee("OrderBy", QString()).toString());
    setOrdenSent(lee("OrdenSent", 0).toInt());
    setFormatDate(lee("FormatDate", 103).toInt());
    acomoda();
}

// Values equal to their default are left out for four properties and the others are always
// written. The defaults tested here must match those in ReadProperties(): a Find of 2 is not
// written and comes back as 2 only because the reader assumes 2 as well.
QVariantMap QvDbGrid::WriteProperties() const {
    QVariantMap m;
    m[QStringLiteral("SQL")] = sql_;
    m[QStringLiteral("PrimaryKey")] = primaryKey_;
    if (find_ != 2)
        m[QStringLiteral("Find")] = find_;
    if (order_ != 1)
        m[QStringLiteral("Order")] = order_;
    if (alignCommandBar_ != 2)
        m[QStringLiteral("AlignCommandBar")] = alignCommandBar_;
    if (alignFilterBar_ != 1)
        m[QStringLiteral("AlignFilterBar")] = alignFilterBar_;
    m[QStringLiteral("PageSize")] = pageSize_;
    m[QStringLiteral("AnchoColFijo")] = anchoColFijo_;
    m[QStringLiteral("CamposSel")] = camposSel_;
    m[QStringLiteral("Campos")] = campos_;
    m[QStringLiteral("OrdinalSel")] = ordinalSel_;
    m[QStringLiteral("Columnas")] = columnas_;
    m[QStringLiteral("OcultarOrdenar")] = ocultarOrdenar_;
    m[QStringLiteral("OrderBy")] = orderBy_;
    m[QStringLiteral("OrdenSent")] = ordenSent_;
    m[QStringLiteral("FormatDate")] = formatDate_;
    return m;
}

// ---- Look ------------------------------------------------------------------------

void QvDbGrid::ConfigurarFlexGridModern() {
    // The grid-wide settings come first, then the title cell. The setCell calls act on the current
    // cell, so the position has to be moved to row 0, column 0 before them.
    ctl::FlexGrid& g = *grid_;
    g.setGridLines(1);
    g.setFontName(QStringLiteral("Segoe UI"));
    g.setFontSize(9);
    g.setGridColor(ctl::rgb(220, 220, 220));
    g.setGridColorFixed(ctl::rgb(180, 180, 180));
    g.setBackColor(ctl::rgb(250, 250, 250));
    g.setBackColorFixed(ctl::rgb(230, 230, 230));
    g.setForeColorFixed(0);
    // The title row is fixed only if at least one more row exists, so the grid is never asked to
    // fix its only row.
    if (g.Rows() > 1)
        g.setFixedRows(1);
    g.setRow(0);
    g.setCol(0);
    g.setColSel(g.Cols() - 1);
    g.setCellFontBold(true);
    g.setCellAlignment(ctl::flexAlignCenterCenter);
    g.setSelectionMode(ctl::flexSelectionFree);
    g.setFocusRect(ctl::flexFocusNone);
    g.setHighLight(ctl::flexHighlightAlways);
    g.setRowHeightMin(300);
    g.setBackColorSel(ctl::rgb(200, 220, 255));
    g.setForeColorSel(0);
}

void QvDbGrid::muestraTotalReg() {
    const ctl::FlexGrid& g = *grid_;
    // The fixed title rows are not counted, and the result never falls below 0. With 11 rows, 1 of
    // them fixed, the total is 10; if the last row is blank it is 9.
    int total = std::max(0, g.Rows() - g.FixedRows());
    if (total > 0) {
        bool vacia = true;
        // Only the last row is tested, and the search stops at its first filled cell. Fixed
        // columns are left out, so a row with nothing but a line number counts as blank, while a
        // blank row in the middle is still counted as a record.
        for (int c = g.FixedCols(); c < g.Cols() && vacia; ++c)
            vacia = g.TextMatrix(g.Rows() - 1, c).isEmpty();
        if (vacia)
            --total;
    }
    const QString texto = QStringLiteral("Total Reg: ") + QString::number(total);
    // The structure signal can come often, also for mere width changes, so the label is touched
    // only when its text differs.
    if (lblTotalReg_->text() != texto)
        lblTotalReg_->setText(texto);
}

// Puts the highlight on the current cell or takes it off. resaltada_ remembers one cell and its
// former format, so every entry should be followed by a leave before the next cell is entered: a
// yellow cell turns cyan on entry and yellow again on leaving.
void QvDbGrid::resalta(bool entrando) {
    ctl::FlexGrid& g = *grid_;
    // The title row and the number column carry the ordering marks: only
    // the cells of the lines are highlighted.
    if (!pPintaFilaSel || g.Row() < g.FixedRows() || g.Col() < g.FixedCols() || !g.isValidCell(g.Row(), g.Col()))
        return;
    // The format is read before anything is painted, since it is what will be restored later.
    const ctl::FlexGrid::CellFormat f = g.cellFormat(g.Row(), g.Col());
    const bool mismaCelda = resaltada_.fila == g.Row() && resaltada_.col == g.Col();
    if (entrando) {
        // A second click on the highlighted cell keeps what lay under it.
        if (!(mismaCelda && f.back == ctl::vbCyan))
            resaltada_ = {g.Row(), g.Col(), f};
        g.setCellBackColor(ctl::vbCyan);
        g.setCellFontBold(true);
        return;
    }
    // The current cell is not the one remembered, so there is no former look to give back.
    if (!mismaCelda)
        return;
    // Only the highlight's own cyan is replaced; a colour the host gave the cell in the meantime
    // stays. A former background of 0 is taken as no colour of its own and becomes white.
    if (f.back == ctl::vbCyan)
        g.setCellBackColor(resaltada_.antes.back != 0 ? resaltada_.antes.back : ctl::vbWhite);
    g.setCellFontBold(resaltada_.antes.bold > 0);
    // Cleared so that a second leave cannot restore the old format again.
    resaltada_ = {};
}

void QvDbGrid::ProgressBar(QLabel* picture, double percent, ctl::VbColor color, const QString& mensaje) {
    app::ProgresoEnPicture(picture, percent, color, mensaje);
}

} // namespace grid
