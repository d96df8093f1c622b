#include "articles/frmartalta.h"

#include "app/formstate_db.h"
#include "app/globals.h"
#include "app/settings.h"
#include "platform/companion/archivoini.h"
#include "platform/companion/globales.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace articles::alta {

namespace {

constexpr int kAnchoVentana = 741;   // 11115 twips
constexpr int kAltoVentana = 626;    // 9390 twips

struct CampoVentana {
    const char* dataField;
    const char* etiqueta;
    int largo;   // 0: no limit
    bool negrita;
};

// In the order the clerk goes through them.
const CampoVentana kCamposVentana[] = {
    {"Codigo", "Codigo de Barras", 25, true},
    {"Descripcion", "Descripción", 150, true},
    {"TasaIVA", "Alicuota de IVA......", 0, false},
    {"Costo", "Costo......................", 0, false},
    {"Utl_P1", "Utilidad", 0, false},
    {"Precio", "Precio de venta....", 0, true},
    {"IdArticulo", "Codigo :", 25, false},
    {"IdUnidad", "Unidad Medida:", 4, false},
    {"IdRubro", "Rubro:", 4, false},
    {"IdTipo", "Marca", 4, false},
    {"CuentaProveedor", "Codigo Proveedor", 15, false},
    {"CodigoArtProveedor", "Artículo Proveedor", 25, false},
};

} // namespace

FrmArtAlta::FrmArtAlta(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmArtAlta"));
    setWindowTitle(QStringLiteral("Articulos"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    resize(kAnchoVentana, kAltoVentana);

    auto* raiz = new QVBoxLayout(this);
    banner_ = new QLabel(QStringLiteral("Articulo inexistente...! - Opcion Alta Directa por Codigo de Barra"), this);
    banner_->setAlignment(Qt::AlignCenter);
    banner_->setStyleSheet(QStringLiteral("color: white; background: rgb(65,65,65); font-weight: bold; font-size: 12pt;"));
    raiz->addWidget(banner_);
    auto* esc = new QLabel(QStringLiteral("Pulse ESC para cerrar esta pantalla. "), this);
    esc->setAlignment(Qt::AlignCenter);
    raiz->addWidget(esc);
    auto* ayuda = new QLabel(
        QStringLiteral("Puede obtener los datos desde la base de codigos de barra (F7) o completar los datos y pulsar F2 "
                       "para dar de alta el producto desde esta misma pantalla. El Rubro unidad y Marca pueden ser "
                       "cambiados."),
        this);
    ayuda->setWordWrap(true);
    raiz->addWidget(ayuda);

    auto* grilla = new QGridLayout;
    int fila = 0;
    QWidget* anterior = nullptr;
    for (const CampoVentana& c : kCamposVentana) {
        auto* etiqueta = new QLabel(QString::fromUtf8(c.etiqueta), this);
        auto* caja = new QLineEdit(this);
        caja->setObjectName(QStringLiteral("txtFields_") + QString::fromLatin1(c.dataField));
        if (c.largo > 0)
            caja->setMaxLength(c.largo);
        if (c.negrita) {
            QFont f = caja->font();
            f.setBold(true);
            caja->setFont(f);
            etiqueta->setFont(f);
        }
        etiqueta->setBuddy(caja);
        caja->installEventFilter(this);
        grilla->addWidget(etiqueta, fila, 0);
        grilla->addWidget(caja, fila, 1);
        campos_.insert(QString::fromLatin1(c.dataField).toUpper(), caja);
        if (anterior)
            setTabOrder(anterior, caja);
        anterior = caja;
        QLineEdit* descripcion = nullptr;
        const QString df = QString::fromLatin1(c.dataField);
        if (df == u"IdUnidad")
            descripcion = descUnidad_ = new QLineEdit(this);
        else if (df == u"IdRubro")
            descripcion = descRubro_ = new QLineEdit(this);
        else if (df == u"IdTipo")
            descripcion = descMarca_ = new QLineEdit(this);
        if (descripcion) {
            grilla->addWidget(descripcion, fila, 2);
            setTabOrder(anterior, descripcion);
            anterior = descripcion;
        }
        if (df == u"Precio") {
            lblPreciosIva_ = new QLabel(QStringLiteral("El precios de Venta informado incluye IVA"), this);
            lblPreciosIva_->setFrameShape(QFrame::Box);
            lblPreciosIva_->setVisible(false);
            grilla->addWidget(lblPreciosIva_, fila, 2);
        }
        ++fila;
    }
    descRubro_->setToolTip(QStringLiteral("Ingrese la descripcion del rubro"));
    descMarca_->setToolTip(QStringLiteral("Ingrese la descripcion de la Marca"));
    descUnidad_->setToolTip(QStringLiteral("Ingrese la descripcion de la Unidad de Medida"));
    campos_.value(QStringLiteral("CODIGOARTPROVEEDOR"))
        ->setToolTip(QStringLiteral("Este es el codigo de articulo que utiliza el proveedor"));
    exento_ = new QCheckBox(QStringLiteral("Exento de IVA"), this);
    pesable_ = new QCheckBox(QStringLiteral("Producto para Balanza"), this);
    grilla->addWidget(exento_, 2, 2);
    grilla->addWidget(pesable_, 3, 2);
    raiz->addLayout(grilla);

    lblLista_ = new QLabel(QStringLiteral("LISTA:"), this);
    lblLista_->setStyleSheet(QStringLiteral("font-weight: bold; background: white;"));
    raiz->addWidget(lblLista_);
    limpiar_ = new QCheckBox(QStringLiteral("&Mantener valores al grabar"), this);
    limpiar_->setObjectName(QStringLiteral("ChkLimpiar"));
    limpiar_->setChecked(true);
    ordenDP_ = new QCheckBox(QStringLiteral("Descripcion y precio"), this);
    ordenDP_->setObjectName(QStringLiteral("ChkOrdenDP"));
    baseMaestra_ = new QCheckBox(QStringLiteral("Buscar en Base Maestra"), this);
    baseMaestra_->setObjectName(QStringLiteral("ChkBaseMaestra"));
    auto* opciones = new QHBoxLayout;
    opciones->addWidget(baseMaestra_);
    opciones->addWidget(limpiar_);
    opciones->addWidget(ordenDP_);
    opciones->addStretch();
    raiz->addLayout(opciones);
    lblProceso_ = new QLabel(QStringLiteral("..."), this);
    lblProceso_->setFrameShape(QFrame::Box);
    lblProceso_->setAlignment(Qt::AlignCenter);
    raiz->addWidget(lblProceso_);

    auto* botones = new QHBoxLayout;
    auto* grabar = new QPushButton(QStringLiteral("[F2] Grabar"), this);
    auto* cancelar = new QPushButton(QStringLiteral("[ESC] Cancelar"), this);
    auto* maestro = new QPushButton(QStringLiteral("[F7] Obtener de Base Maestra"), this);
    for (QPushButton* b : {grabar, cancelar, maestro}) {
        b->setAutoDefault(false);
        botones->addWidget(b);
    }
    raiz->addLayout(botones);
    connect(grabar, &QPushButton::clicked, this, [this] { CmdAlta_Click(); });
    connect(cancelar, &QPushButton::clicked, this, [this] { cmdCancelar_Click(); });
    connect(maestro, &QPushButton::clicked, this, [this] { CmdMaestro_Click(); });

    form_.Inicializa();
    // The articles service is asked whenever it is configured.
    form_.baseMaestra = !app::Cfg(QStringLiteral("WSArticulos")).trimmed().isEmpty();
    form_.limpiar = leeOpcionLimpiar();
    grabaOpcionLimpiar(form_.limpiar);
    muestra();
    // Each option is kept as soon as it changes.
    connect(limpiar_, &QCheckBox::toggled, this, [](bool v) { grabaOpcionLimpiar(v); });
    for (QCheckBox* c : {ordenDP_, baseMaestra_})
        connect(c, &QCheckBox::toggled, this, [this, c] { app::GrabarConfigForm(this, QString(), c->objectName()); });
}

namespace {
QString seccionOpcionLimpiar()
{
    return app::gSeccionIni + QStringLiteral("LimpiarPantallaDeArticulos");
}
} // namespace

bool FrmArtAlta::leeOpcionLimpiar()
{
    const QString v = vexalon2::gArchivoIni().LeeIni(QStringLiteral("ZT417mx.INI"), seccionOpcionLimpiar(),
                                                     QStringLiteral("Valor"), 0);
    return v.trimmed().toInt() != 0;
}

void FrmArtAlta::grabaOpcionLimpiar(bool valor)
{
    vexalon2::gArchivoIni().GrabaIni(QStringLiteral("ZT417mx.INI"), seccionOpcionLimpiar(), QStringLiteral("Valor"),
                                     valor ? QStringLiteral("1") : QStringLiteral("0"));
}

void FrmArtAlta::showEvent(QShowEvent* e)
{
    // The user's options come back each time the window is shown.
    for (QCheckBox* c : {ordenDP_, baseMaestra_})
        app::CargarConfigForm(this, QString(), c->objectName());
    recoge();
    QDialog::showEvent(e);
}

void FrmArtAlta::done(int r)
{
    grabaOpcionLimpiar(limpiar_->isChecked());
    QDialog::done(r);
}

QLineEdit* FrmArtAlta::campo(const QString& dataField) const
{
    return campos_.value(dataField.toUpper(), nullptr);
}

void FrmArtAlta::muestra()
{
    for (auto it = campos_.cbegin(); it != campos_.cend(); ++it)
        it.value()->setText(form_.texto(it.key()));
    descRubro_->setText(form_.descRubro);
    descMarca_->setText(form_.descMarca);
    descUnidad_->setText(form_.descUnidad);
    exento_->setChecked(form_.exento);
    pesable_->setChecked(form_.pesable);
    limpiar_->setChecked(form_.limpiar);
    ordenDP_->setChecked(form_.ordenDescripcionPrecio);
    baseMaestra_->setChecked(form_.baseMaestra);
    banner_->setVisible(!form_.desdeConsulta);
    lblPreciosIva_->setVisible(form_.maestroConIva);
    lblLista_->setText(form_.lblLista);
    lblProceso_->setText(form_.lblProceso);
}

void FrmArtAlta::recoge()
{
    for (auto it = campos_.cbegin(); it != campos_.cend(); ++it)
        form_.setTexto(it.key(), it.value()->text());
    form_.descRubro = descRubro_->text();
    form_.descMarca = descMarca_->text();
    form_.descUnidad = descUnidad_->text();
    form_.exento = exento_->isChecked();
    form_.pesable = pesable_->isChecked();
    form_.limpiar = limpiar_->isChecked();
    form_.ordenDescripcionPrecio = ordenDP_->isChecked();
    form_.baseMaestra = baseMaestra_->isChecked();
}

void FrmArtAlta::enfoca(const QString& foco)
{
    QWidget* destino = nullptr;
    if (foco == u"desc:IdRubro")
        destino = descRubro_;
    else if (foco == u"desc:IdTipo")
        destino = descMarca_;
    else if (foco == u"desc:IdUnidad")
        destino = descUnidad_;
    else
        destino = campo(foco);
    if (destino)
        destino->setFocus();
}

void FrmArtAlta::avanza(const QString& dataField)
{
    recoge();
    form_.foco.clear();
    form_.CampoValida(dataField);
    muestra();
    if (form_.errorValidacion) {
        enfoca(dataField);
        return;
    }
    if (dataField.compare(QStringLiteral("Descripcion"), Qt::CaseInsensitive) == 0 && form_.ordenDescripcionPrecio) {
        enfoca(QStringLiteral("Precio"));
        return;
    }
    if (!form_.foco.isEmpty()) {
        enfoca(form_.foco);
        return;
    }
    focusNextChild();
}

void FrmArtAlta::CmdAlta_Click()
{
    recoge();
    const bool cerrar = form_.CmdAlta();
    muestra();
    enfoca(form_.errorValidacion && !form_.foco.isEmpty() ? form_.foco : QStringLiteral("Codigo"));
    if (cerrar)
        accept();
}

void FrmArtAlta::cmdCancelar_Click()
{
    form_.CmdCancelar();
    reject();
}

void FrmArtAlta::CmdMaestro_Click()
{
    recoge();
    const QString barra = form_.texto(QStringLiteral("Codigo"));
    form_.Inicializa();
    form_.setTexto(QStringLiteral("Codigo"), barra);
    form_.CampoValida(QStringLiteral("Codigo"));
    muestra();
    enfoca(form_.foco.isEmpty() ? QStringLiteral("Precio") : form_.foco);
}

void FrmArtAlta::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F2:
        CmdAlta_Click();
        return;
    case Qt::Key_F7:
        CmdMaestro_Click();
        return;
    case Qt::Key_Escape:
        cmdCancelar_Click();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

bool FrmArtAlta::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            for (auto it = campos_.cbegin(); it != campos_.cend(); ++it) {
                if (it.value() == o) {
                    avanza(it.key());
                    return true;
                }
            }
        }
    }
    return QDialog::eventFilter(o, e);
}

} // namespace articles::alta
