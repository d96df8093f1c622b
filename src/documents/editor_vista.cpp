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
        connect(a, &QAction::triggered, this, [this, i] {
            tomaTexto();
            botonBarra(i + 1);
            muestraEditor();
        });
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
    for (QPushButton* b : {aceptar_, cancelar_})
        b->setAutoDefault(false);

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

    connect(aceptar_, &QPushButton::clicked, this, [this] {
        tomaTexto();
        pulsaAceptar();
    });
    connect(cancelar_, &QPushButton::clicked, this, [this] {
        if (editor_)
            editor_->descarta();
        reject();
    });
    // The window sees F2 before its controls: it accepts from anywhere.
    auto* f2 = new QShortcut(QKeySequence(Qt::Key_F2), this);
    f2->setContext(Qt::WindowShortcut);
    connect(f2, &QShortcut::activated, this, [this] {
        tomaTexto();
        pulsaAceptar();
    });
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

    editor_->setCeldaBajoElBorde([this] {
        const QRect celda = vista_->cellRectTwips(grilla_->Row(), grilla_->Col());
        return ctl::toPixels(celda.y() + celda.height()) > vista_->viewport()->height();
    });
    connect(vista_, &ctl::FlexGridView::keyPress, this, [this](int& keyAscii) {
        editor_->teclaEnGrilla(keyAscii);
        if (editor_->abierto())
            keyAscii = 0;
        muestraEditor();
    });
    connect(vista_, &ctl::FlexGridView::dblClick, this, [this] {
        editor_->teclaEnGrilla(ctl::key::Space);
        muestraEditor();
    });
    // Leaving the cell, or the grid getting the focus, while the editor is
    // open: the value is checked like one confirmed with Enter.
    connect(grilla_, &ctl::FlexGrid::leaveCell, this, [this] {
        if (!volviendo_ && edit_->isVisible() && !confirmaAlSalir())
            volviendo_ = true;
    });
    connect(grilla_, &ctl::FlexGrid::enterCell, this, [this] {
        if (!volviendo_)
            return;
        // A refused value keeps its cell: the grid goes back to it.
        grilla_->setRow(editor_->filaEditada());
        grilla_->setCol(editor_->columnaEditada());
        volviendo_ = false;
        muestraEditor();
    });
    connect(vista_, &ctl::FlexGridView::gotFocus, this, [this] {
        if (edit_->isVisible() && !confirmaAlSalir())
            muestraEditor();
    });
}

VentanaEditorCeldas::~VentanaEditorCeldas() {
    if (editor_)
        editor_->setCeldaBajoElBorde({});
}

void VentanaEditorCeldas::pulsaAceptar() {
    if (aceptar())
        accept();
    else
        muestraEditor();
}

void VentanaEditorCeldas::tomaTexto() {
    if (editor_ && editor_->abierto() && edit_->isVisible())
        editor_->setTexto(edit_->text());
}

bool VentanaEditorCeldas::confirmaAlSalir() {
    tomaTexto();
    const bool paso = editor_->confirma();
    if (paso)
        edit_->hide();
    return paso;
}

void VentanaEditorCeldas::muestraEditor() {
    if (!editor_)
        return;
    if (!editor_->abierto()) {
        if (edit_->isVisible()) {
            edit_->hide();
            vista_->setFocus();
        }
        return;
    }
    const QRect celda = vista_->cellRectTwips(editor_->filaEditada(), editor_->columnaEditada());
    edit_->setGeometry(ctl::toPixels(celda.x()), ctl::toPixels(celda.y()), ctl::toPixels(celda.width()),
                       ctl::toPixels(celda.height()));
    edit_->setMaxLength(editor_->maxLength() > 0 ? editor_->maxLength() : 32767);
    edit_->setText(editor_->texto());
    edit_->setCursorPosition(editor_->cursor());
    edit_->show();
    edit_->setFocus();
}

bool VentanaEditorCeldas::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_ && event->type() == QEvent::KeyPress) {
        auto* e = static_cast<QKeyEvent*>(event);
        const int codigo = ctl::keyCode(e);
        if (codigo == ctl::key::F2)
            return false;   // the window's shortcut accepts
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
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace documents
