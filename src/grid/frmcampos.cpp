/*
 * Lets the user check and reorder columns in a modal window. Form_Load fills the list from
 * gCampos, gCamposSel and gOrdinalSel, which must be set before it runs, and takes the last entry
 * out as a fixed column. Applying writes the choice back to gCamposSel, gOrdinalSel and
 * gCamposOrden with the fixed column at the end, while the close button leaves them as they were
 * and sets Cancelar. A second set of controls outside the visible area applies its own list
 * through aplica.
 */
#include "grid/frmcampos.h"

#include "platform/controls/units.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace grid {

namespace {

// Removes brackets wherever they stand, then trims: " [Precio Venta]" becomes "Precio Venta".
QString sinCorchetes(QString t) {
    return t.remove(QLatin1Char('[')).remove(QLatin1Char(']')).trimmed();
}

} // namespace

// The window is frameless, so the label and the close button built here stand in for a title bar.
// The widgets have the dialog as parent and are deleted with it.
FrmCampos::FrmCampos(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("FrmCampos"));
    setWindowTitle(QStringLiteral("Seleccionar Columnas"));
    setModal(true);
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("FrmCampos, QDialog { background: white; border: 1px solid #A0A0A0; }"));
    resize(ctl::toPixels(3645), ctl::toPixels(6420));

    auto* titulo = new QLabel(QStringLiteral("Seleccionar Columnas"), this);
    titulo->setObjectName(QStringLiteral("Label1"));
    QFont f = titulo->font();
    f.setItalic(true);
    f.setPointSizeF(10);
    titulo->setFont(f);
    titulo->setAlignment(Qt::AlignCenter);
    imgCancelar_ = new QToolButton(this);
    imgCancelar_->setObjectName(QStringLiteral("ImgCancelar"));
    imgCancelar_->setText(QStringLiteral("✕"));
    imgCancelar_->setToolTip(QStringLiteral("Cerrar"));
    imgCancelar_->setAccessibleName(QStringLiteral("Cerrar"));
    imgCancelar_->setAutoRaise(true);
    imgCancelar_->setStyleSheet(QStringLiteral("QToolButton:hover { background: #C0C0C0; }"));
    auto* arriba = new QHBoxLayout;
    // As wide as the close button on the other side, which keeps the title centred.
    arriba->addSpacing(imgCancelar_->sizeHint().width());
    arriba->addWidget(titulo, 1);
    arriba->addWidget(imgCancelar_);

    lstLista_ = new QListWidget(this);
    lstLista_->setObjectName(QStringLiteral("LstLista"));
    lstLista_->setAccessibleName(QStringLiteral("Columnas"));

    imgSube_ = new QToolButton(this);
    imgSube_->setObjectName(QStringLiteral("ImgSube"));
    imgSube_->setText(QStringLiteral("▲"));
    imgSube_->setToolTip(QStringLiteral("Subir"));
    imgBaja_ = new QToolButton(this);
    imgBaja_->setObjectName(QStringLiteral("ImgBaja"));
    imgBaja_->setText(QStringLiteral("▼"));
    imgBaja_->setToolTip(QStringLiteral("Bajar"));
    cmdAll_ = new QPushButton(QStringLiteral("Todos"), this);
    cmdAll_->setObjectName(QStringLiteral("CmdAll"));
    cmdAplica_ = new QPushButton(QStringLiteral("Aplicar"), this);
    cmdAplica_->setObjectName(QStringLiteral("CmdAplica"));
    cmdAplica_->setDefault(true);
    auto* abajo = new QHBoxLayout;
    abajo->addWidget(imgSube_);
    abajo->addWidget(imgBaja_);
    abajo->addStretch();
    abajo->addWidget(cmdAll_);
    abajo->addWidget(cmdAplica_);

    auto* todo = new QVBoxLayout(this);
    todo->setContentsMargins(8, 6, 8, 8);
    todo->addLayout(arriba);
    todo->addWidget(lstLista_, 1);
    todo->addLayout(abajo);

    // Second layout, left beyond the window's edge as it always stood.
    const int fuera = ctl::toPixels(4200);
    // 4200 lies beyond the window's width of 3645, so these controls are out of sight, yet their
    // buttons are connected below like the others.
    lstCampos_ = new QListWidget(this);
    lstCampos_->setObjectName(QStringLiteral("LstCampos"));
    lstCampos_->setSelectionMode(QAbstractItemView::MultiSelection);
    lstCampos_->setGeometry(fuera, ctl::toPixels(480), ctl::toPixels(3000), ctl::toPixels(4800));
    cmdTodos_ = new QPushButton(QStringLiteral("&Todas"), this);
    cmdTodos_->setObjectName(QStringLiteral("cmdTodos"));
    cmdTodos_->setGeometry(fuera, ctl::toPixels(5400), ctl::toPixels(1400), ctl::toPixels(375));
    cmdAplicar_ = new QPushButton(QStringLiteral("&Aplicar Seleccón"), this);
    cmdAplicar_->setObjectName(QStringLiteral("cmdAplicar"));
    cmdAplicar_->setGeometry(fuera + ctl::toPixels(1500), ctl::toPixels(5400), ctl::toPixels(1500), ctl::toPixels(375));
    imgSubir_ = new QToolButton(this);
    imgSubir_->setObjectName(QStringLiteral("ImgSubir"));
    imgSubir_->setText(QStringLiteral("▲"));
    imgSubir_->setGeometry(fuera, ctl::toPixels(5900), ctl::toPixels(300), ctl::toPixels(300));
    imgBajar_ = new QToolButton(this);
    imgBajar_->setObjectName(QStringLiteral("ImgBajar"));
    imgBajar_->setText(QStringLiteral("▼"));
    imgBajar_->setGeometry(fuera + ctl::toPixels(400), ctl::toPixels(5900), ctl::toPixels(300), ctl::toPixels(300));
    for (const char* nombre : {"shpSubir", "shpBajar"}) {
        auto* forma = new QWidget(this);
        forma->setObjectName(QLatin1String(nombre));
        forma->hide();
    }

    setTabOrder(lstLista_, imgSube_);
    setTabOrder(imgSube_, imgBaja_);
    setTabOrder(imgBaja_, cmdAll_);
    setTabOrder(cmdAll_, cmdAplica_);
    setTabOrder(cmdAplica_, imgCancelar_);

    connect(cmdAplica_, &QPushButton::clicked, this, &FrmCampos::CmdAplica_Click);
    connect(cmdAll_, &QPushButton::clicked, this, &FrmCampos::CmdAll_Click);
    connect(imgCancelar_, &QToolButton::clicked, this, &FrmCampos::ImgCancelar_Click);
    connect(imgSube_, &QToolButton::clicked, this, &FrmCampos::ImgSube_Click);
    connect(imgBaja_, &QToolButton::clicked, this, &FrmCampos::ImgBaja_Click);
    connect(cmdAplicar_, &QPushButton::clicked, this, &FrmCampos::cmdAplicar_Click);
    connect(cmdTodos_, &QPushButton::clicked, this, &FrmCampos::cmdTodos_Click);
    // The move images act on press; their release does nothing.
    connect(imgSubir_, &QToolButton::pressed, this, &FrmCampos::ImgSubir_Click);
    connect(imgBajar_, &QToolButton::pressed, this, &FrmCampos::ImgBajar_Click);
}

void FrmCampos::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Centred on the screen, as the window always opened.
    if (const QScreen* pantalla = screen())
        move(pantalla->availableGeometry().center() - rect().center());
    lstLista_->setFocus();
}

// A negative fila appends; otherwise the entry goes in before that row. The list takes ownership
// of the item.
void FrmCampos::agrega(const QString& texto, bool marcado, int fila) {
    auto* item = new QListWidgetItem(texto);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(marcado ? Qt::Checked : Qt::Unchecked);
    if (fila < 0)
        lstLista_->addItem(item);
    else
        lstLista_->insertItem(fila, item);
}

// Chosen columns come first, checked and in their saved order, then the rest of gCampos unchecked.
// With gCamposSel "[A], [B], [Z]", gOrdinalSel "1|3|" and gCampos "[A]|[C]|[B]|[Z]|", the first
// loop adds A and B, the second adds C and Z, and Z is then taken out as campoFijo_.
void FrmCampos::Form_Load() {
    Cancelar = false;
    lstLista_->clear();
    QString s = gCamposSel;
    if (!gCamposSel.trimmed().isEmpty()) {
        QString o = gOrdinalSel;
        // Only the number of ordinals matters, not their values: each takes one name off s. What
        // remains in s is the fixed column, " [Z]" in the example.
        while (!o.trimmed().isEmpty()) {
            const int coma = int(s.indexOf(QLatin1Char(',')));
            if (coma < 0)
                break;
            agrega(sinCorchetes(s.left(coma)), true);
            s = s.mid(coma + 1);
            const int barra = int(o.indexOf(QLatin1Char('|')));
            o = barra < 0 ? QString() : o.mid(barra + 1);
        }
    }
    const QStringList entradas = gCampos.split(QLatin1Char('|'));
    // The piece after the last "|" is not read, so gCampos must end in "|" or its last column is
    // lost.
    for (int i = 0; i + 1 < entradas.size(); ++i) {
        const QString& e = entradas[i];
        if (e.isEmpty())
            continue;
        // The entry left over in s is let through although gCamposSel contains it; without this
        // the fixed column would be missing and another would be taken in its place below.
        if (!gCamposSel.contains(e) || e.trimmed() == s.trimmed())
            agrega(sinCorchetes(e), false);
    }
    if (lstLista_->count() > 0) {
        // takeItem hands the item to the caller, so it is deleted here after its text is copied.
        QListWidgetItem* ultimo = lstLista_->takeItem(lstLista_->count() - 1);
        campoFijo_ = ultimo->text();
        delete ultimo;
    }
    if (lstLista_->count() > 0)
        lstLista_->setCurrentRow(0);
}

// Ordinals are list positions counted from 1. With A and C checked, B not, and Z fixed, gCamposSel
// is "[A], [C], [Z]", gOrdinalSel "1|3|" and gCamposOrden "[A], [B], [C], [Z]". Form_Load cuts the
// selection at commas, so a column name must not hold one. With nothing checked, only gCamposOrden
// is filled.
void FrmCampos::CmdAplica_Click() {
    Cancelar = false;
    gCamposSel.clear();
    gOrdinalSel.clear();
    gCamposOrden.clear();
    for (int k = 1; k <= lstLista_->count(); ++k) {
        const QListWidgetItem* it = lstLista_->item(k - 1);
        const QString parte = QStringLiteral("[") + it->text() + QStringLiteral("]");
        if (it->checkState() == Qt::Checked) {
            gCamposSel += (gCamposSel.isEmpty() ? QString() : QStringLiteral(", ")) + parte;
            gOrdinalSel += (gOrdinalSel.isEmpty() ? QString() : QStringLiteral("|")) + QString::number(k);
        }
        gCamposOrden += (gCamposOrden.isEmpty() ? QString() : QStringLiteral(", ")) + parte;
    }
    if (!gCamposSel.trimmed().isEmpty())
        gCamposSel += QStringLiteral(", [") + campoFijo_ + QStringLiteral("]");
    gCamposOrden += (gCamposOrden.isEmpty() ? QStringLiteral("[") : QStringLiteral(", [")) + campoFijo_ +
                    QStringLiteral("]");
    if (!gOrdinalSel.isEmpty())
        gOrdinalSel += QStringLiteral("|");
    accept();
    hide();
}

// Builds the three strings in locals first, so a refused choice leaves the members unchanged.
// elegidos needs one entry per text, and primera is the ordinal of the first text: with primera 0
// and the last two of three chosen, gOrdinalSel is "1|2|".
void FrmCampos::aplica(const QStringList& textos, const std::vector<bool>& elegidos, int primera) {
    QString sel;
    QString ordinal;
    QString orden;
    for (int i = 0; i < int(textos.size()); ++i) {
        const QString parte = QStringLiteral("[") + textos[i] + QStringLiteral("]");
        if (elegidos[size_t(i)]) {
            sel += (sel.isEmpty() ? QString() : QStringLiteral(", ")) + parte;
            ordinal += (ordinal.isEmpty() ? QString() : QStringLiteral("|")) + QString::number(i + primera);
        }
        orden += (orden.isEmpty() ? QString() : QStringLiteral(", ")) + parte;
    }
    // An empty choice would leave the grid without the user's columns:
    // refused, and the window stays open for another choice.
    if (sel.trimmed().isEmpty()) {
        ui::msgBox(QStringLiteral("No hay ninguna columna seleccionada. Elija al menos una columna para aplicar."),
                   ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("Seleccionar Columnas"));
        return;
    }
    Cancelar = false;
    gCamposSel = sel + QStringLiteral(", [") + campoFijo_ + QStringLiteral("]");
    gOrdinalSel = ordinal + QStringLiteral("|");
    gCamposOrden = orden + (orden.isEmpty() ? QStringLiteral("[") : QStringLiteral(", [")) + campoFijo_ +
                   QStringLiteral("]");
    accept();
    hide();
}

// Takes the selected rows, not check marks, and numbers them from 0, where CmdAplica_Click numbers
// from 1.
void FrmCampos::cmdAplicar_Click() {
    QStringList textos;
    std::vector<bool> elegidos;
    for (int i = 0; i < lstCampos_->count(); ++i) {
        textos << lstCampos_->item(i)->text();
        elegidos.push_back(lstCampos_->item(i)->isSelected());
    }
    aplica(textos, elegidos, 0);
}

// With an empty list nothing gets selected, and the call ends in the refusal of aplica.
void FrmCampos::cmdTodos_Click() {
    lstCampos_->selectAll();
    cmdAplicar_Click();
}

void FrmCampos::ImgSubir_Click() {
    ImgSube_Click();
}

// Moves the entry in lstLista_ as ImgBaja_Click does, but leaves no row current, so another press
// does nothing until a row is chosen.
void FrmCampos::ImgBajar_Click() {
    const int i = lstLista_->currentRow();
    if (i >= 0 && i < lstLista_->count() - 1) {
        mueve(i, i + 2);
        lstLista_->setCurrentRow(-1);
    }
}

// Goes through the usual apply, which adds the fixed column that the list does not show.
void FrmCampos::CmdAll_Click() {
    for (int i = 0; i < lstLista_->count(); ++i)
        lstLista_->item(i)->setCheckState(Qt::Checked);
    CmdAplica_Click();
}

void FrmCampos::ImgCancelar_Click() {
    Cancelar = true;
    reject();
    hide();
}

// hasta is counted with the old entry still in place, because the copy goes in before the old one
// is removed. Moving row 2 up to 1 pushes the old entry to 3, desde + 1. Moving row 1 down takes
// hasta 3: the old entry stays at 1, and once it is gone the copy stands at 2, hasta - 1. desde
// must be an existing row.
void FrmCampos::mueve(int desde, int hasta) {
    const QString t = lstLista_->item(desde)->text();
    // The moved entry arrives unchecked, as a new entry.
    agrega(t, false, hasta);
    delete lstLista_->takeItem(hasta <= desde ? desde + 1 : desde);
    lstLista_->setCurrentRow(hasta <= desde ? hasta : hasta - 1);
}

// Row 0 has nowhere to go, and -1 means no row is current; both are left alone.
void FrmCampos::ImgSube_Click() {
    const int i = lstLista_->currentRow();
    if (i >= 1)
        mueve(i, i - 1);
}

void FrmCampos::ImgBaja_Click() {
    const int i = lstLista_->currentRow();
    if (i >= 0 && i < lstLista_->count() - 1)
        mueve(i, i + 2);
}

// After Form_Load the fixed column is no longer counted.
int FrmCampos::cantidad() const {
    return lstLista_->count();
}

// Here and in the two methods below, i must be from 0 to cantidad() - 1, since item() gives null
// outside that range.
QString FrmCampos::texto(int i) const {
    return lstLista_->item(i)->text();
}

bool FrmCampos::marcado(int i) const {
    return lstLista_->item(i)->checkState() == Qt::Checked;
}

void FrmCampos::marca(int i, bool si) {
    lstLista_->item(i)->setCheckState(si ? Qt::Checked : Qt::Unchecked);
}

// Sets the row that the move buttons act on.
void FrmCampos::selecciona(int i) {
    lstLista_->setCurrentRow(i);
}

} // namespace grid
