/*
 * Runs the modal window that collects the load filters and hands back a where fragment. The
 * caller's switches must be set before showing, because showEvent calls Form_Load, which shows or
 * hides the optional boxes from them. An event filter on the boxes remembers the last one focused,
 * and cmdConsultar_Click opens the lookup that fits that box's tag and writes the chosen codes
 * back into it. Accepting copies the boxes into an EntradaFiltros, lets counts::ArmaWhere build
 * the text and keeps it in Where. EligeFiltrosCarga wraps all this in one call and tells a cancel
 * from an empty choice.
 */
#include "counts/frmfiltroscarga.h"

#include "db/dbdll.h"
#include "lookup/clscons3.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace counts {

namespace {

struct DefinicionFiltro {
    const char* dataField;
    // Selects the lookup in cmdConsultar_Click; an empty tag means the box has none.
    const char* tag;
    const char* etiqueta;
};

// Rows must stay in the order of the Campo enum, since the constructor reads them by that index.
const DefinicionFiltro kDefinicionesFiltro[] = {
    {"Familias", "FAMILIAS", " Familia:"},       {"Marcas", "MARCAS", " Marca:"},
    {"Proveedores", "PROVEEDORES", " Proveedor:"}, {"Rubros", "RUBROS", " Rubro:"},
    {"Especial", "", "IdForm Toma de Stock:"},   {"Articulos", "ARTICULOS", " Artículos:"},
};

// Divides the twip sizes in Form_Load into pixels: 3615 / 15 = 241.
constexpr int kTwipsFiltro = 15;

} // namespace

// Builds all the boxes and buttons whatever the switches say; the caller sets those only after
// construction, so hiding waits for Form_Load.
FrmFiltrosCarga::FrmFiltrosCarga(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("FrmFiltrosCarga"));
    setWindowTitle(QStringLiteral("Filtros de Carga"));
    setModal(true);
    auto* principal = new QHBoxLayout(this);
    auto* izquierda = new QVBoxLayout;
    frmEspecial_ = new QGroupBox(this);
    auto* especial = new QGridLayout(frmEspecial_);
    auto* grilla = new QGridLayout;
    for (int i = 0; i < CantidadCampos; ++i) {
        const DefinicionFiltro& d = kDefinicionesFiltro[i];
        auto* e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("txtFields_%1").arg(i));
        e->setProperty("DataField", QString::fromLatin1(d.dataField));
        e->setProperty("Tag", QString::fromLatin1(d.tag));
        e->installEventFilter(this);
        auto* l = new QLabel(QString::fromUtf8(d.etiqueta), this);
        l->setBuddy(e);
        campos_[size_t(i)] = e;
        etiquetas_[size_t(i)] = l;
        // The special box and its label live inside the group box, so hiding frmEspecial_ hides
        // both.
        if (i == Especial) {
            especial->addWidget(l, 0, 0);
            especial->addWidget(e, 0, 1);
        } else {
            // The special box takes no row in this grid, so the index after it moves up by one:
            // Articulos, index 5, goes to row 4.
            const int fila = i < Especial ? i : i - 1;
            grilla->addWidget(l, fila, 0);
            grilla->addWidget(e, fila, 1);
        }
    }
    izquierda->addWidget(frmEspecial_);
    izquierda->addLayout(grilla);
    izquierda->addStretch();
    principal->addLayout(izquierda, 1);
    auto* botones = new QVBoxLayout;
    auto* aceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    auto* consultar = new QPushButton(QStringLiteral("&Consultar"), this);
    auto* cancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    cmdFlias_ = new QPushButton(QStringLiteral("&Proponer Familias"), this);
    aceptar->setObjectName(QStringLiteral("cmdAceptar"));
    consultar->setObjectName(QStringLiteral("cmdConsultar"));
    cancelar->setObjectName(QStringLiteral("cmdCancelar"));
    cmdFlias_->setObjectName(QStringLiteral("cmdFiltrosFlias"));
    for (QPushButton* b : {aceptar, consultar, cancelar, cmdFlias_}) {
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter could press
        // one; here Enter moves between the boxes. Tab-only focus keeps a mouse click from taking
        // the focus away from the box being filled.
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::TabFocus);
        botones->addWidget(b);
    }
    botones->addStretch();
    principal->addLayout(botones);
    connect(aceptar, &QPushButton::clicked, this, &FrmFiltrosCarga::cmdAceptar_Click);
    connect(consultar, &QPushButton::clicked, this, &FrmFiltrosCarga::cmdConsultar_Click);
    connect(cancelar, &QPushButton::clicked, this, &FrmFiltrosCarga::cmdCancelar_Click);
    connect(cmdFlias_, &QPushButton::clicked, this, &FrmFiltrosCarga::cmdFiltrosFlias_Click);
    // The chain runs Especial, Familias, Marcas, Proveedores, Rubros, Articulos, then the accept
    // button. Enter and the arrow keys follow it too, through focusNextChild and
    // focusPreviousChild.
    setTabOrder(campos_[Especial], campos_[Familias]);
    for (int i = Familias; i < Rubros; ++i)
        setTabOrder(campos_[size_t(i)], campos_[size_t(i + 1)]);
    setTabOrder(campos_[Rubros], campos_[Articulos]);
    setTabOrder(campos_[Articulos], aceptar);
    // Gives the lookup a target even before any box has received the focus.
    campoActual_ = campos_[Familias];
}

// The switches are applied before the base class handles the event, and again each time the window
// is shown.
void FrmFiltrosCarga::showEvent(QShowEvent* e) {
    Form_Load();
    QDialog::showEvent(e);
}

void FrmFiltrosCarga::Form_Load() {
    cmdFlias_->setVisible(FiltrosFamilias);
    frmEspecial_->setVisible(FiltroEspecial);
    etiquetas_[Articulos]->setVisible(FiltroArticulos);
    campos_[Articulos]->setVisible(FiltroArticulos);
    const int alto = FiltrosFamilias ? 3615 : 2910;
    resize(3810 / kTwipsFiltro * 3 / 2, alto / kTwipsFiltro);
    (FiltroEspecial ? campos_[Especial] : campos_[Familias])->setFocus();
}

// Copies boxes and switches into an EntradaFiltros and stores the result. Where is replaced even
// when the special list is refused, and then holds the fragment without it, so callers must look
// at the return value.
bool FrmFiltrosCarga::ArmaWhere(bool incluyeArticulos) {
    EntradaFiltros e;
    e.familias = campos_[Familias]->text();
    e.marcas = campos_[Marcas]->text();
    e.proveedores = campos_[Proveedores]->text();
    e.rubros = campos_[Rubros]->text();
    e.especial = campos_[Especial]->text();
    e.articulos = campos_[Articulos]->text();
    e.filtroEspecial = FiltroEspecial;
    e.especialName = EspecialName;
    e.filtroArticulos = FiltroArticulos;
    e.sinComodato = SinComodato;
    e.esAdministrador = db::gBaseDatos().gEsAdmin;
    const ResultadoFiltros r = counts::ArmaWhere(e, incluyeArticulos);
    Cancelar = false;
    Where = r.where;
    // Shows the families as they went into the fragment: "1, 2" becomes "1,2". A blank box is left
    // as it is.
    if (!e.familias.trimmed().isEmpty())
        campos_[Familias]->setText(r.familias);
    // FiltrosFamilias works both ways: before showing it makes the propose button visible, and
    // after accepting it tells the caller whether that button was used. An ordinary accept
    // therefore clears it.
    if (!proponeFamilias_)
        FiltrosFamilias = false;
    if (!r.error.isEmpty()) {
        ui::msgBox(r.error, ui::Buttons::OK, ui::Icon::Exclamation, windowTitle());
        return false;
    }
    return true;
}

// A refused special list keeps the window open with the focus on the box to correct; otherwise
// accept sets the result code that EligeFiltrosCarga checks.
void FrmFiltrosCarga::cmdAceptar_Click() {
    if (!ArmaWhere(true)) {
        campos_[Especial]->setFocus();
        return;
    }
    accept();
    hide();
}

void FrmFiltrosCarga::cmdFiltrosFlias_Click() {
    FiltrosFamilias = true;
    // Both flags must be set before the accept, as the ArmaWhere it runs clears FiltrosFamilias
    // while this one is false.
    proponeFamilias_ = true;
    cmdAceptar_Click();
}

// Where is cleared because an articles lookup may already have filled it, and the switches go back
// to off.
void FrmFiltrosCarga::cmdCancelar_Click() {
    Cancelar = true;
    Where.clear();
    FiltrosFamilias = false;
    FiltroEspecial = false;
    proponeFamilias_ = false;
    reject();
    hide();
}

void FrmFiltrosCarga::cmdConsultar_Click() {
    QLineEdit* campo = campoActual_;
    if (!campo)
        return;
    const QString tag = campo->property("Tag").toString();
    if (tag.isEmpty())
        return;
    QString origen;
    QString devuelto;
    bool arbol = false;
    // Only families are asked for with the tree flag. Their source and that of the articles are
    // full SELECT statements; the others are plain view names.
    if (tag == QLatin1String("FAMILIAS")) {
        origen = QStringLiteral("SELECT IDFAMILIA, DESCRIPCION FROM V_TA_FAMILIAS ORDER BY IDFAMILIA ");
        devuelto = QStringLiteral("IDFAMILIA");
        arbol = true;
    } else if (tag == QLatin1String("MARCAS")) {
        origen = QStringLiteral("V_TA_TIPOARTICULO");
        devuelto = QStringLiteral("IdTipo");
    } else if (tag == QLatin1String("PROVEEDORES")) {
        origen = QStringLiteral("VT_PROVEEDORES");
        devuelto = QStringLiteral("CODIGO");
    } else if (tag == QLatin1String("RUBROS")) {
        origen = QStringLiteral("V_TA_RUBROS");
        devuelto = QStringLiteral("IdRubro");
    } else if (tag == QLatin1String("ARTICULOS")) {
        // Narrows the article list by the other boxes, leaving out the articles box itself: with
        // 12 in families the query ends in where idfamilia in ('12'). This overwrites Where, and
        // accepting builds it again. The return value is not used, so a refused special list is
        // reported and the lookup still opens.
        ArmaWhere(false);
        origen = QStringLiteral("SELECT DESCRIPCION, IDARTICULO FROM V_MA_ARTICULOS ") + Where;
        devuelto = QStringLiteral("IdArticulo");
    } else {
        return;
    }
    lookup::Lib_ClsCons3& motor = lookup::gConsultas();
    motor.Checks = true;
    motor.CampoDevuelto = devuelto;
    QString clave, campoBusqueda, where, opcional, defaults = campo->text();
    motor.ConsultaSearch(origen, nullptr, clave, campoBusqueda, where, opcional, arbol, defaults);
    // Without returned values the typed text stays. Otherwise they replace it, joined by commas as
    // the fragment builder expects; a list with no values empties the box.
    if (motor.Valores) {
        QStringList valores;
        for (const vb::Value& v : *motor.Valores)
            valores << v.text().trimmed();
        campo->setText(valores.join(QLatin1Char(',')));
    }
    // The focus goes back to the box first, so that the step forward starts from it and not from
    // wherever the lookup left the focus.
    campo->setFocus();
    focusNextChild();
}

// The boxes make no use of F5, so the key climbs from the focused one to the dialog and opens its
// lookup.
void FrmFiltrosCarga::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F5) {
        cmdConsultar_Click();
        return;
    }
    QDialog::keyPressEvent(e);
}

// Records the focused box and turns Enter and Down into a step forward and Up into a step back.
// Returning true consumes the key, so neither the box nor the dialog acts on it; the focus event
// is only observed and passes on.
bool FrmFiltrosCarga::eventFilter(QObject* watched, QEvent* event) {
    auto* campo = qobject_cast<QLineEdit*>(watched);
    if (campo && event->type() == QEvent::FocusIn)
        campoActual_ = campo;
    if (campo && event->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(event)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter || tecla == Qt::Key_Down) {
            focusNextChild();
            return true;
        }
        if (tecla == Qt::Key_Up) {
            focusPreviousChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The caller's switches stay at their defaults here, so only families, brands, suppliers and
// rubros are offered.
std::optional<QString> EligeFiltrosCarga() {
    FrmFiltrosCarga ventana;
    const int resultado = ui::port().runModal(ventana);
    // Both tests count: Escape or the title bar's close button rejects the dialog without passing
    // through cmdCancelar_Click, so Cancelar can still be false.
    if (resultado != QDialog::Accepted || ventana.Cancelar)
        return std::nullopt;
    return ventana.Where;
}

// A cancel and an accepted empty choice both come back as an empty string; callers that must tell
// them apart use EligeFiltrosCarga.
QString PideFiltrosCarga() {
    return EligeFiltrosCarga().value_or(QString());
}

} // namespace counts
