#include "documents/editor_vista.h"

#include "documents/editor_celdas.h"

#include "app/look.h"

#include "platform/companion/globales.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/flexgridview.h"
#include "platform/controls/keys.h"
#include "platform/controls/units.h"

#include <QAction>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace documents {

namespace {

// Pictures of the toolbar: copy down, empty below, propose.
QIcon iconoBarra(QWidget* w, int boton) {
    switch (boton) {
    case 1:
        return w->style()->standardIcon(QStyle::SP_ArrowDown);
    case 2:
        return w->style()->standardIcon(QStyle::SP_DialogResetButton);
    default:
        return w->style()->standardIcon(QStyle::SP_BrowserReload);
    }
}

} // namespace

VentanaEditorCeldas::VentanaEditorCeldas(const Aspecto& aspecto, QWidget* parent) : QDialog(parent) {
    setWindowTitle(aspecto.caption);
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(ctl::toPixels(6675), ctl::toPixels(4005));

    barra_ = new QToolBar(this);
    barra_->setObjectName(QStringLiteral("Toolbar1"));
    for (int i = 0; i < aspecto.consejosBarra.size(); ++i) {
        QAction* a = barra_->addAction(iconoBarra(this, i + 1), aspecto.consejosBarra.at(i));
        a->setToolTip(aspecto.consejosBarra.at(i));
        connect(a, &QAction::triggered, this, [this, i] { orden([this, i] { botonBarra(i + 1); }); });
    }
    etiqueta_ = new QLabel(QStringLiteral("Artículo-Descripción"), this);
    etiqueta_->setObjectName(QStringLiteral("lblArticulo"));
    etiqueta_->setAlignment(Qt::AlignCenter);
    QFont f(QStringLiteral("Times New Roman"), 9);
    f.setItalic(true);
    etiqueta_->setFont(f);
    etiqueta_->setAutoFillBackground(true);
    QPalette pal = etiqueta_->palette();
    pal.setColor(QPalette::Window, aspecto.fondoEtiqueta.isValid() ? aspecto.fondoEtiqueta
                                                                   : palette().color(QPalette::Dark));
    etiqueta_->setPalette(pal);

    aceptar_ = new QPushButton(aspecto.textoAceptar, this);
    aceptar_->setObjectName(QStringLiteral("CmdAceptar"));
    cancelar_ = new QPushButton(QStringLiteral("&Cancelar"), this);
    cancelar_->setObjectName(QStringLiteral("CmdCancelar"));
    for (QPushButton* b : {aceptar_, cancelar_}) {
        b->setAutoDefault(false);
        b->installEventFilter(this);
    }

    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(aceptar_);
    botones->addWidget(cancelar_);
    botones->addStretch();
    capas_ = new QVBoxLayout(this);
    capas_->setContentsMargins(2, 2, 2, 4);
    capas_->setSpacing(3);
    capas_->addWidget(barra_);
    capas_->addWidget(etiqueta_);
    capas_->addLayout(botones);

    connect(aceptar_, &QPushButton::clicked, this, [this] { orden([this] { pulsaAceptar(); }); });
    connect(cancelar_, &QPushButton::clicked, this, &VentanaEditorCeldas::reject);
    // The window sees F2 before its controls: it accepts from anywhere.
    auto* f2 = new QShortcut(QKeySequence(Qt::Key_F2), this);
    f2->setContext(Qt::WindowShortcut);
    connect(f2, &QShortcut::activated, this, [this] { orden([this] { pulsaAceptar(); }); });
}

void VentanaEditorCeldas::prepara(ctl::FlexGrid& grilla, EditorCeldas& editor,
                                  std::function<int(int letras)>& anchoLetras) {
    enlaza(grilla, editor);
    vexalon2::gUtiles().CentraFormulario(this, false);
    app::AsignaIconoFormulario(this);
    anchoLetras = [this](int letras) {
        return QFontMetrics(font()).horizontalAdvance(QString(letras, QLatin1Char('X'))) * 15;
    };
}

void VentanaEditorCeldas::muestraTextos(const QString& caption, const QString& etiqueta) {
    setWindowTitle(caption);
    ponEtiqueta(etiqueta);
}

void VentanaEditorCeldas::ponEtiqueta(const QString& etiqueta) {
    etiqueta_->setText(etiqueta);
}

void VentanaEditorCeldas::enlaza(ctl::FlexGrid& grilla, EditorCeldas& editor) {
    grilla_ = &grilla;
    editor_ = &editor;
    vista_ = new ctl::FlexGridView(grilla_, this);
    vista_->setObjectName(QStringLiteral("MSFlexGrid1"));
    capas_->insertWidget(2, vista_, 1);
    setTabOrder(vista_, aceptar_);
    setTabOrder(aceptar_, cancelar_);
    edit_ = new QLineEdit(vista_);
    edit_->setObjectName(QStringLiteral("TxtEdit"));
    edit_->setFrame(false);
    edit_->hide();
    edit_->installEventFilter(this);
    // Presses reach the cells, the row and column titles, and the grid's
    // focus, only once the box has left its cell.
    vista_->installEventFilter(this);
    for (QWidget* w : {vista_->viewport(), vista_->horizontalHeader()->viewport(),
                       vista_->verticalHeader()->viewport()})
        w->installEventFilter(this);

    editor_->setCeldaBajoElBorde([this] {
        const QRect celda = vista_->cellRectTwips(grilla_->Row(), grilla_->Col());
        return ctl::toPixels(celda.y() + celda.height()) > vista_->viewport()->height();
    });
    connect(vista_, &ctl::FlexGridView::keyPress, this, [this](int& keyAscii) {
        if (!dejaCaja()) {
            keyAscii = 0;
            return;
        }
        editor_->teclaEnGrilla(keyAscii);
        if (editor_->abierto())
            keyAscii = 0;
        muestraEditor();
    });
    connect(vista_, &ctl::FlexGridView::dblClick, this, [this] {
        if (!dejaCaja())
            return;
        editor_->teclaEnGrilla(ctl::key::Space);
        muestraEditor();
    });
    // The current cell about to change (a click, a key, or the program)
    // while the box is open: its leave step; a refusal brings the grid back
    // to the box's cell once the move is done.
    connect(grilla_, &ctl::FlexGrid::leaveCell, this, [this] {
        if (!volviendo_ && cajaAbierta() && !dejaCaja())
            volverAlEntrar_ = true;
    });
    connect(grilla_, &ctl::FlexGrid::enterCell, this, [this] {
        if (!volverAlEntrar_ || volviendo_)
            return;
        volverAlEntrar_ = false;
        vuelveALaCaja();
    });
    // The cells moved under the box: it stands over another row now.
    connect(vista_, &ctl::FlexGridView::scroll, this, [this] {
        if (!volviendo_ && cajaAbierta())
            dejaCaja(Origen::Scroll);
    });
}

VentanaEditorCeldas::~VentanaEditorCeldas() {
    if (editor_)
        editor_->setCeldaBajoElBorde({});
}

void VentanaEditorCeldas::pulsaAceptar() {
    if (aceptar()) {
        accept();
        return;
    }
    // A refusal leaves the focus on the grid, whose current cell is the one
    // to mend, so the clerk types the value there at once.
    if (!editor_->abierto())
        vista_->setFocus(Qt::OtherFocusReason);
    muestraEditor();
}

void VentanaEditorCeldas::reject() {
    if (editor_)
        editor_->descarta();
    ocultaCaja();
    QDialog::reject();
}

bool VentanaEditorCeldas::cajaAbierta() const { return editor_ && editor_->abierto() && edit_->isVisible(); }

void VentanaEditorCeldas::tomaTexto() {
    if (cajaAbierta())
        editor_->setTexto(edit_->text());
}

bool VentanaEditorCeldas::dejaCaja(Origen origen) {
    if (!editor_ || !editor_->abierto()) {
        ocultaCaja();
        return true;
    }
    if (origen == Origen::Scroll && rechazoTrasScroll_) {
        vuelveALaCaja();
        return false;
    }
    rechazoTrasScroll_ = false;
    tomaTexto();
    // The check may tell a refusal in a message box; whatever reaches the
    // grid meanwhile finds the box already being left.
    volviendo_ = true;
    const bool paso = editor_->confirma();
    volviendo_ = false;
    if (paso) {
        ocultaCaja();
        return true;
    }
    rechazoTrasScroll_ = origen == Origen::Scroll;
    vuelveALaCaja();
    return false;
}

void VentanaEditorCeldas::orden(const std::function<void()>& hacer) {
    if (dejaCaja())
        hacer();
    muestraEditor();
}

void VentanaEditorCeldas::vuelveALaCaja() {
    volviendo_ = true;
    if (grilla_->isValidCell(editor_->filaEditada(), editor_->columnaEditada()))
        grilla_->select(editor_->filaEditada(), editor_->columnaEditada(), editor_->filaEditada(),
                        editor_->columnaEditada());
    volviendo_ = false;
    muestraEditor();
}

void VentanaEditorCeldas::celdaALaVista(int fila, int col) {
    const QModelIndex i = vista_->model()->index(fila - grilla_->FixedRows(), col - grilla_->FixedCols());
    if (!i.isValid())
        return;
    const bool antes = volviendo_;
    volviendo_ = true;
    vista_->scrollTo(i, QAbstractItemView::EnsureVisible);
    volviendo_ = antes;
}

void VentanaEditorCeldas::ocultaCaja() {
    if (!edit_ || edit_->isHidden())
        return;
    if (focusWidget() == edit_)
        vista_->setFocus(Qt::OtherFocusReason);
    edit_->hide();
}

void VentanaEditorCeldas::muestraEditor() {
    if (!editor_)
        return;
    if (!editor_->abierto()) {
        ocultaCaja();
        return;
    }
    // The box is only ever shown over its own cell, in view.
    celdaALaVista(editor_->filaEditada(), editor_->columnaEditada());
    const QRect celda = vista_->cellRectTwips(editor_->filaEditada(), editor_->columnaEditada());
    edit_->setGeometry(ctl::toPixels(celda.x()), ctl::toPixels(celda.y()), ctl::toPixels(celda.width()),
                       ctl::toPixels(celda.height()));
    edit_->setMaxLength(editor_->maxLength() > 0 ? editor_->maxLength() : 32767);
    edit_->setText(editor_->texto());
    edit_->setCursorPosition(editor_->cursor());
    edit_->show();
    edit_->setFocus();
}

bool VentanaEditorCeldas::teclaEnCaja(QKeyEvent* e) {
    // Every key typed in the open box ends here, handled once: a key the box
    // takes no text from (Shift, Ctrl, F5, PageDown, ...) is not handed on
    // to the grid, which would give it back to the box.
    e->accept();
    const int codigo = ctl::keyCode(e);
    rechazoTrasScroll_ = false;
    if (codigo == ctl::key::F2) {
        // The window's shortcut takes F2 first; should it reach the box, it
        // still accepts.
        orden([this] { pulsaAceptar(); });
        return true;
    }
    if (esTabulador(e)) {
        // Tab leaves the box as any other way out does: its value stored on
        // its row first; a refused one keeps the box open and the focus in it.
        if (dejaCaja())
            tabula(e);
        return true;
    }
    if (codigo == ctl::key::Escape || vexalon2::gControles().EsTeclaAvance(codigo)) {
        tomaTexto();
        editor_->teclaEnEditor(codigo);
        muestraEditor();
        return true;
    }
    int caracter = ctl::keyAscii(e);
    if (caracter > 0) {
        const int original = caracter;
        vexalon2::gControles().FiltraTecla(edit_, caracter);
        if (caracter == 0)
            return true;
        if (caracter != original) {
            edit_->insert(QString(QChar(caracter)));
            return true;
        }
    }
    static_cast<QObject*>(edit_)->event(e);
    e->accept();
    return true;
}

bool VentanaEditorCeldas::esTabulador(const QKeyEvent* e) {
    return (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab)
           && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

void VentanaEditorCeldas::tabula(const QKeyEvent* e) {
    // Tab moves on through the cells the clerk types in, as Enter does, and
    // never out of the grid: the next value typed goes to the next cell, and
    // a blank in it can never press a button.
    const bool atras = e->key() == Qt::Key_Backtab || (e->modifiers() & Qt::ShiftModifier);
    editor_->tabula(atras);
    celdaALaVista(grilla_->Row(), grilla_->Col());
    vista_->setFocus(Qt::OtherFocusReason);
}

bool VentanaEditorCeldas::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_ && event->type() == QEvent::KeyPress)
        return teclaEnCaja(static_cast<QKeyEvent*>(event));
    // Enter on a focused button presses it, as Space does; the buttons are
    // not the dialog's default, so Enter anywhere else never accepts.
    if ((watched == aceptar_ || watched == cancelar_) && event->type() == QEvent::KeyPress) {
        const auto* e = static_cast<QKeyEvent*>(event);
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !e->isAutoRepeat()) {
            static_cast<QPushButton*>(watched)->click();
            return true;
        }
        return QDialog::eventFilter(watched, event);
    }
    if (!vista_ || watched == edit_)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // A press on the grid while the box is open is a leave: a refusal
        // keeps the press from the grid, so the cell and the focus stay.
        return !dejaCaja();
    case QEvent::FocusIn:
        // The clerk reaching the grid by Tab while the box is open (the
        // window coming back to the front, or the program, is no leave).
        if (watched == vista_) {
            const Qt::FocusReason r = static_cast<QFocusEvent*>(event)->reason();
            if (r == Qt::TabFocusReason || r == Qt::BacktabFocusReason)
                dejaCaja();
        }
        break;
    case QEvent::KeyPress:
        if (watched != vista_)
            break;
        // A key that reaches the grid while the box is open is typed into
        // the box, which takes the focus back: it never starts another value.
        if (cajaAbierta()) {
            edit_->setFocus(Qt::OtherFocusReason);
            QCoreApplication::sendEvent(edit_, event);
            return true;
        }
        if (esTabulador(static_cast<QKeyEvent*>(event))) {
            tabula(static_cast<QKeyEvent*>(event));
            return true;
        }
        // Escape in the grid leaves the dialog, as the Cancel button would.
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace documents
