#include "articles/frmartalta.h"

#include "app/formstate_db.h"
#include "app/globals.h"
#include "app/settings.h"
#include "articles/pictures.h"
#include "cmdbar/utilqv.h"
#include "platform/controls/buttons.h"
#include "platform/controls/listview.h"
#include "platform/companion/archivoini.h"
#include "platform/companion/globales.h"
#include "platform/ui/bloqueoentrada.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace articles::alta {

namespace {

constexpr int kAnchoVentana = 741;   // 11115 twips
constexpr int kAltoVentana = 626;    // 9390 twips
constexpr int kAnchoImagen = 185;    // 2775 twips
constexpr int kAltoImagen = 169;     // 2535 twips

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
    setFixedSize(kAnchoVentana, kAltoVentana);

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(6, 4, 6, 6);
    raiz->setSpacing(3);

    // The command bar across the top, the picture messages at its right.
    auto* arriba = new QHBoxLayout;
    utilQv1_ = new cmdbar::UtilQv(this);
    utilQv1_->setObjectName(QStringLiteral("UtilQv1"));
    utilQv1_->setTheme(5);
    utilQv1_->setEstilo(5);
    utilQv1_->setItemHeight(600);
    utilQv1_->setIconPx(42);
    utilQv1_->setNormalBackColor(ctl::rgb(122, 122, 122));
    utilQv1_->setActiveBackColor(ctl::rgb(88, 88, 88));
    utilQv1_->setActiveBarColor(ctl::rgb(212, 212, 212));
    utilQv1_->setFixedSize(300, 62);
    utilQv1_->setFocusPolicy(Qt::NoFocus);
    arriba->addWidget(utilQv1_);
    arriba->addStretch();
    lblMensaje_ = new QLabel(QStringLiteral("..."), this);
    lblMensaje_->setObjectName(QStringLiteral("lblMensaje"));
    arriba->addWidget(lblMensaje_);
    raiz->addLayout(arriba);
    connect(utilQv1_, &cmdbar::UtilQv::click, this, [this](const QString& tag) { UtilQv1_click(tag); });

    banner_ = new QLabel(QStringLiteral("Articulo inexistente...! - Opcion Alta Directa por Codigo de Barra"), this);
    banner_->setAlignment(Qt::AlignCenter);
    banner_->setStyleSheet(QStringLiteral("color: white; background: rgb(65,65,65); font-weight: bold; font-size: 12pt;"));
    raiz->addWidget(banner_);
    auto* esc = new QLabel(QStringLiteral("Pulse ESC para cerrar esta pantalla. "), this);
    esc->setAlignment(Qt::AlignCenter);
    raiz->addWidget(esc);

    auto* marco = new QFrame(this);
    marco->setObjectName(QStringLiteral("FramAlta"));
    marco->setFrameShape(QFrame::StyledPanel);
    auto* enMarco = new QVBoxLayout(marco);
    enMarco->setContentsMargins(6, 4, 6, 4);
    auto* ayuda = new QLabel(
        QStringLiteral("Puede obtener los datos desde la base de codigos de barra (F7) o completar los datos y pulsar F2 "
                       "para dar de alta el producto desde esta misma pantalla. El Rubro unidad y Marca pueden ser "
                       "cambiados."),
        marco);
    ayuda->setWordWrap(true);
    enMarco->addWidget(ayuda);

    auto* columnas = new QHBoxLayout;
    auto* grilla = new QGridLayout;
    grilla->setVerticalSpacing(3);
    grilla->setColumnMinimumWidth(1, 170);
    grilla->setColumnStretch(2, 1);
    int fila = 0;
    QWidget* anterior = nullptr;
    for (const CampoVentana& c : kCamposVentana) {
        auto* etiqueta = new QLabel(QString::fromUtf8(c.etiqueta), marco);
        auto* caja = new QLineEdit(marco);
        const QString df = QString::fromLatin1(c.dataField);
        caja->setObjectName(QStringLiteral("txtFields_") + df);
        if (c.largo > 0)
            caja->setMaxLength(c.largo);
        if (c.negrita) {
            QFont f = caja->font();
            f.setBold(true);
            caja->setFont(f);
            etiqueta->setFont(f);
        }
        if (df == u"TasaIVA" || df == u"Costo" || df == u"Utl_P1" || df == u"Precio")
            caja->setAlignment(Qt::AlignRight);
        etiqueta->setBuddy(caja);
        caja->installEventFilter(this);
        // What the clerk types, until the box's check sees it; typed back
        // to what its check saw, there is nothing left to check.
        connect(caja, &QLineEdit::textEdited, this, [this, clave = df.toUpper()](const QString& t) {
            tecleados_.removeAll(clave);
            if (t != verificado_.value(clave))
                tecleados_.append(clave);
        });
        grilla->addWidget(etiqueta, fila, 0);
        if (df == u"Descripcion")
            grilla->addWidget(caja, fila, 1, 1, 2);
        else
            grilla->addWidget(caja, fila, 1);
        campos_.insert(df.toUpper(), caja);
        if (anterior)
            setTabOrder(anterior, caja);
        anterior = caja;
        QLineEdit* descripcion = nullptr;
        if (df == u"IdUnidad")
            descripcion = descUnidad_ = new QLineEdit(marco);
        else if (df == u"IdRubro")
            descripcion = descRubro_ = new QLineEdit(marco);
        else if (df == u"IdTipo")
            descripcion = descMarca_ = new QLineEdit(marco);
        if (descripcion) {
            grilla->addWidget(descripcion, fila, 2);
            setTabOrder(anterior, descripcion);
            anterior = descripcion;
        }
        if (df == u"Codigo") {
            auto* maestro = new QPushButton(QStringLiteral("[F7] Obtener de Base Maestra"), marco);
            maestro->setObjectName(QStringLiteral("CmdMaestro"));
            maestro->setAutoDefault(false);
            maestro->setFocusPolicy(Qt::NoFocus);
            connect(maestro, &QPushButton::clicked, this, [this] { CmdMaestro_Click(); });
            grilla->addWidget(maestro, fila, 2);
        }
        if (df == u"Precio") {
            lblPreciosIva_ = new QLabel(QStringLiteral("El precios de Venta informado incluye IVA"), marco);
            lblPreciosIva_->setFrameShape(QFrame::Box);
            lblPreciosIva_->setAlignment(Qt::AlignCenter);
            QFont f = lblPreciosIva_->font();
            f.setBold(true);
            lblPreciosIva_->setFont(f);
            lblPreciosIva_->setVisible(false);
            grilla->addWidget(lblPreciosIva_, fila, 2);
        }
        if (df == u"CuentaProveedor") {
            lblProveedor_ = new QLabel(QStringLiteral("..."), marco);
            lblProveedor_->setObjectName(QStringLiteral("lblDesc_CuentaProveedor"));
            lblProveedor_->setEnabled(false);
            grilla->addWidget(lblProveedor_, fila, 2);
        }
        ++fila;
    }
    descRubro_->setToolTip(QStringLiteral("Ingrese la descripcion del rubro"));
    descMarca_->setToolTip(QStringLiteral("Ingrese la descripcion de la Marca"));
    descUnidad_->setToolTip(QStringLiteral("Ingrese la descripcion de la Unidad de Medida"));
    campos_.value(QStringLiteral("CODIGOARTPROVEEDOR"))
        ->setToolTip(QStringLiteral("Este es el codigo de articulo que utiliza el proveedor"));
    exento_ = new QCheckBox(QStringLiteral("Exento de IVA"), marco);
    pesable_ = new QCheckBox(QStringLiteral("Producto para Balanza"), marco);
    grilla->addWidget(exento_, 2, 2);
    grilla->addWidget(pesable_, 3, 2);
    columnas->addLayout(grilla, 1);

    // The picture and its commands at the right.
    auto* derecha = new QVBoxLayout;
    picLogo_ = new QLabel(marco);
    picLogo_->setObjectName(QStringLiteral("PicLogo"));
    picLogo_->setFixedSize(kAnchoImagen, kAltoImagen);
    picLogo_->setAlignment(Qt::AlignCenter);
    derecha->addWidget(picLogo_);
    // The picture as loaded, at the same place and never shown; its tool tip
    // names the file.
    imglogo_ = new QLabel(marco);
    imglogo_->setObjectName(QStringLiteral("imglogo"));
    imglogo_->setVisible(false);
    auto* comandosImagen = new QGridLayout;
    int botonImagen = 0;
    struct BotonImagen {
        const char* nombre;
        const char* texto;
        void (FrmArtAlta::*accion)();
    };
    const BotonImagen botonesImagen[] = {
        {"CmdPegar", "PEGAR", &FrmArtAlta::CmdPegar_Click},
        {"CmdBuscar1", "Buscar", &FrmArtAlta::CmdBuscar1_Click},
        {"CmdGoogle", "Google", &FrmArtAlta::CmdGoogle_Click},
        {"CmdQuitar1", "Quitar", &FrmArtAlta::CmdQuitar1_Click},
    };
    for (const BotonImagen& b : botonesImagen) {
        auto* boton = new QPushButton(QString::fromLatin1(b.texto), marco);
        boton->setObjectName(QString::fromLatin1(b.nombre));
        boton->setAutoDefault(false);
        boton->setFocusPolicy(Qt::NoFocus);
        const auto accion = b.accion;
        connect(boton, &QPushButton::clicked, this, [this, accion] { (this->*accion)(); });
        comandosImagen->addWidget(boton, botonImagen / 2, botonImagen % 2);
        ++botonImagen;
    }
    derecha->addLayout(comandosImagen);
    derecha->addStretch();
    columnas->addLayout(derecha);
    enMarco->addLayout(columnas);

    lblLista_ = new QLabel(QStringLiteral("LISTA:"), marco);
    lblLista_->setStyleSheet(QStringLiteral("font-weight: bold; background: white;"));
    enMarco->addWidget(lblLista_);
    lblProceso_ = new QLabel(QStringLiteral("..."), marco);
    lblProceso_->setObjectName(QStringLiteral("LblProceso"));
    lblProceso_->setFrameShape(QFrame::Box);
    lblProceso_->setAlignment(Qt::AlignCenter);
    lblProceso_->setWordWrap(true);
    enMarco->addWidget(lblProceso_);
    raiz->addWidget(marco);

    const auto opcion = [this](const char* nombre, const char* texto) {
        // The suite's check box: the user's form state keeps its value.
        auto* c = new ctl::CheckBox(QString::fromLatin1(texto), this);
        c->setObjectName(QString::fromLatin1(nombre));
        return c;
    };
    baseMaestra_ = opcion("ChkBaseMaestra", "Buscar en Base Maestra");
    buscarImagen_ = opcion("ChkBuscarImagen", "Descargar imagen ");
    ordenDP_ = opcion("ChkOrdenDP", "Descripcion y precio");
    controlPrecios_ = opcion("ChkControlPrecios", "Modo control de precio. ");
    controlPrecios_->setToolTip(QStringLiteral("solo pide codigo de barra"));
    limpiar_ = opcion("ChkLimpiar", "&Mantener valores al grabar");
    limpiar_->setChecked(true);
    auto* opciones = new QGridLayout;
    int posicion = 0;
    for (QCheckBox* c : {baseMaestra_, buscarImagen_, ordenDP_, controlPrecios_, limpiar_}) {
        opciones->addWidget(c, posicion / 3, posicion % 3);
        ++posicion;
    }
    raiz->addLayout(opciones);

    auto* titulo = new QLabel(QStringLiteral("PRECIOS DE REFERENCIA"), this);
    titulo->setAlignment(Qt::AlignCenter);
    titulo->setStyleSheet(QStringLiteral("color: white; background: black; font-weight: bold;"));
    raiz->addWidget(titulo);
    listView1_ = new ctl::ListView(this);
    listView1_->setObjectName(QStringLiteral("ListView1"));
    for (const char* columna : {"Comencio", "Fecha", "Precio", "Cantidad Disponible", "Disponible", " URL"})
        listView1_->ColumnHeaders().Add(0, QString(), QString::fromLatin1(columna));
    listView1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    raiz->addWidget(listView1_, 1);
    connect(listView1_, &ctl::ListView::dblClick, this, [this] { ListView1_DblClick(); });
    auto* pista = new QLabel(QStringLiteral("<Haga doble click en un item para abrir la oferta>"), this);
    raiz->addWidget(pista);

    form_.alAvisar = [this] {
        muestraProceso();
        lblProceso_->repaint();
    };
    form_.Inicializa();
    cargarbotones();
    // The articles service is asked whenever it is configured: then the box
    // is checked, and kept so for the user, at every load; otherwise it
    // comes back on activation as the user left it.
    form_.baseMaestra = !app::Cfg(QStringLiteral("WSArticulos")).trimmed().isEmpty();
    form_.limpiar = leeOpcionLimpiar();
    grabaOpcionLimpiar(form_.limpiar);
    muestra();
    // Each option is kept as soon as it changes.
    connect(limpiar_, &QCheckBox::toggled, this, [](bool v) { grabaOpcionLimpiar(v); });
    for (QCheckBox* c : {ordenDP_, baseMaestra_, buscarImagen_, controlPrecios_})
        connect(c, &QCheckBox::toggled, this, [this, c] { guardaOpcion(c); });
    if (form_.baseMaestra)
        guardaOpcion(baseMaestra_);
}

void FrmArtAlta::guardaOpcion(QCheckBox* c)
{
    app::GrabarConfigForm(this, QString(), c->objectName());
}

void FrmArtAlta::cargarbotones()
{
    utilQv1_->ClearItems();
    utilQv1_->AddItem(QStringLiteral("CONSULTAR"), QStringLiteral("Consultar"), QStringLiteral("F5 Consultar"));
    utilQv1_->AddItem(QStringLiteral("CANCELAR"), QStringLiteral("Cancelar"), QStringLiteral("ESC Cancelar"));
    utilQv1_->AddItem(QStringLiteral("GRABAR"), QStringLiteral("Grabar"), QStringLiteral("F2 Grabar"));
}

void FrmArtAlta::UtilQv1_click(const QString& tag)
{
    if (tag.compare(QStringLiteral("CONSULTAR"), Qt::CaseInsensitive) == 0)
        CmdConsultar_Click();
    else if (tag.compare(QStringLiteral("GRABAR"), Qt::CaseInsensitive) == 0)
        CmdAlta_Click();
    else if (tag.compare(QStringLiteral("CANCELAR"), Qt::CaseInsensitive) == 0)
        cmdCancelar_Click();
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

void FrmArtAlta::Form_Activate()
{
    // A restored value that differs stores itself again through its box's
    // handler. Only the options are taken into the form: the fields may be
    // in the middle of a command that showed a message.
    for (QCheckBox* c : {buscarImagen_, baseMaestra_, ordenDP_, controlPrecios_})
        app::CargarConfigForm(this, QString(), c->objectName());
    form_.buscarImagen = buscarImagen_->isChecked();
    form_.baseMaestra = baseMaestra_->isChecked();
    form_.ordenDescripcionPrecio = ordenDP_->isChecked();
    form_.controlPrecios = controlPrecios_->isChecked();
}

void FrmArtAlta::PonerCodigo()
{
    form_.PonerCodigo();
    campo(QStringLiteral("Codigo"))->setText(form_.texto(QStringLiteral("Codigo")));
}

void FrmArtAlta::showEvent(QShowEvent* e)
{
    // Opened from a lookup: no banner.
    banner_->setVisible(!form_.desdeConsulta);
    // The first activation may reach the window only after it shows.
    Form_Activate();
    QDialog::showEvent(e);
}

void FrmArtAlta::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && isVisible())
        Form_Activate();
    QDialog::changeEvent(e);
}

void FrmArtAlta::done(int r)
{
    app::GrabarConfigForm(this, QString(), QString());
    grabaOpcionLimpiar(limpiar_->isChecked());
    QDialog::done(r);
}

QLineEdit* FrmArtAlta::campo(const QString& dataField) const
{
    return campos_.value(dataField.toUpper(), nullptr);
}

QString FrmArtAlta::campoDe(const QObject* o) const
{
    for (auto it = campos_.cbegin(); it != campos_.cend(); ++it)
        if (it.value() == o)
            return it.key();
    return {};
}

void FrmArtAlta::muestraProceso()
{
    lblProceso_->setText(form_.lblProceso);
    const char* fondo = form_.fondoProceso == ArticuloForm::Fondo::Amarillo ? "yellow"
                        : form_.fondoProceso == ArticuloForm::Fondo::Verde  ? "rgb(0,255,0)"
                                                                           : "white";
    lblProceso_->setStyleSheet(QStringLiteral("background: %1;").arg(QLatin1String(fondo)));
}

void FrmArtAlta::muestra()
{
    for (auto it = campos_.cbegin(); it != campos_.cend(); ++it) {
        // A box whose text the window does not change keeps what the clerk
        // typed there, checked or not; one it changes holds the window's.
        const QString t = form_.texto(it.key());
        if (it.value()->text() == t)
            continue;
        it.value()->setText(t);
        puesto_[it.key()] = t;
        verificado_[it.key()] = t;
        tecleados_.removeAll(it.key());
    }
    descRubro_->setText(form_.descRubro);
    descMarca_->setText(form_.descMarca);
    descUnidad_->setText(form_.descUnidad);
    lblProveedor_->setText(form_.descProveedor);
    lblProveedor_->setToolTip(form_.descProveedor);
    exento_->setChecked(form_.exento);
    pesable_->setChecked(form_.pesable);
    limpiar_->setChecked(form_.limpiar);
    ordenDP_->setChecked(form_.ordenDescripcionPrecio);
    baseMaestra_->setChecked(form_.baseMaestra);
    buscarImagen_->setChecked(form_.buscarImagen);
    controlPrecios_->setChecked(form_.controlPrecios);
    banner_->setVisible(!form_.desdeConsulta);
    lblPreciosIva_->setVisible(form_.maestroConIva || form_.modoRetail);
    lblLista_->setText(form_.lblLista);
    lblMensaje_->setText(form_.lblMensaje);
    muestraProceso();
    imglogo_->setPixmap(QPixmap::fromImage(form_.imagen));
    imglogo_->setToolTip(form_.imagenTooltip);
    picLogo_->clear();
    if (!form_.imagenMostrada.isNull())
        pictures::Escalar_Imagen(form_.imagenMostrada, *picLogo_);
    // The reference prices, one row each, in the answer's order.
    listView1_->ListItems().Clear();
    for (const PrecioReferencia& p : form_.referencias)
        ProductMasterClient::AddGetPriceListItem(*listView1_, p);
}

void FrmArtAlta::recoge()
{
    for (auto it = campos_.cbegin(); it != campos_.cend(); ++it)
        form_.setTexto(it.key(), it.value()->text());
    form_.tomaDescripciones(descRubro_->text(), descMarca_->text(), descUnidad_->text());
    form_.exento = exento_->isChecked();
    form_.pesable = pesable_->isChecked();
    form_.limpiar = limpiar_->isChecked();
    form_.ordenDescripcionPrecio = ordenDP_->isChecked();
    form_.baseMaestra = baseMaestra_->isChecked();
    form_.buscarImagen = buscarImagen_->isChecked();
    form_.controlPrecios = controlPrecios_->isChecked();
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

void FrmArtAlta::valida(const QString& dataField)
{
    const QString clave = dataField.toUpper();
    recoge();
    form_.foco.clear();
    validarAlSalir_.remove(clave);
    form_.CampoValida(dataField);
    muestra();
    // What the check saw, or left in the box, has been checked.
    if (const QLineEdit* caja = campo(clave))
        verificado_[clave] = caja->text();
    tecleados_.removeAll(clave);
}

void FrmArtAlta::avanza(const QString& dataField, bool haciaAtras)
{
    valida(dataField);
    if (form_.errorValidacion) {
        enfoca(dataField);
        return;
    }
    if (haciaAtras) {
        focusPreviousChild();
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

void FrmArtAlta::alEntrar(QLineEdit* caja, const QString& dataField, Qt::FocusReason razon)
{
    // The window coming back to the front, or a popup closing, gives the box
    // it had no new start: armed or not, it stays as it was.
    const bool vuelve =
        (razon == Qt::ActiveWindowFocusReason || razon == Qt::PopupFocusReason) && dataField == cajaActual_;
    cajaActual_ = dataField;
    if (!vuelve)
        validarAlSalir_.insert(dataField);
    form_.campoConFoco = dataField;
    QPalette paleta = caja->palette();
    paleta.setColor(QPalette::Base, ctl::toQColor(ctl::VbColor(app::gColorFondo)));
    paleta.setColor(QPalette::Text, Qt::black);
    caja->setPalette(paleta);
    caja->selectAll();
    // Price control: the window only asks for barcodes.
    if (controlPrecios_->isChecked() && dataField != u"CODIGO")
        QTimer::singleShot(0, this, [this] { enfoca(QStringLiteral("Codigo")); });
}

void FrmArtAlta::alSalir(QLineEdit* caja, const QString& dataField, Qt::FocusReason razon)
{
    QPalette paleta = caja->palette();
    paleta.setColor(QPalette::Base, Qt::white);
    paleta.setColor(QPalette::Text, Qt::black);
    caja->setPalette(paleta);
    // Another window in front (a message, a list) or a popup: the box is
    // not left.
    if (razon == Qt::ActiveWindowFocusReason || razon == Qt::PopupFocusReason)
        return;
    cajaActual_.clear();
    // Only the clerk leaves a box: a command that moves the focus runs its
    // own checks (the cancel none), and a window going away checks nothing.
    if (ocupado_ || !isVisible())
        return;
    // A field left without the advance key is checked now; the description
    // only by the advance key. The move is never refused.
    if (!validarAlSalir_.contains(dataField) || dataField == u"DESCRIPCION" || validando_)
        return;
    // The barcode's check loads its article: a barcode left as its last
    // check saw it (or the window put it, as after a save that kept the
    // values) loads nothing again over what was typed since.
    if (dataField == u"CODIGO" && !caja->text().trimmed().isEmpty() && caja->text() == verificado_.value(dataField))
        return;
    validando_ = true;
    valida(dataField);
    validando_ = false;
}

QStringList FrmArtAlta::pendientes() const
{
    const auto pendiente = [this](const QString& clave) {
        const QLineEdit* caja = campo(clave);
        return caja && clave != u"DESCRIPCION" && caja->text() != verificado_.value(clave);
    };
    // A text put in from outside the window's steps (a caller's barcode)
    // counts as typed before anything else.
    QStringList orden;
    for (const CampoVentana& c : kCamposVentana) {
        const QString clave = QString::fromLatin1(c.dataField).toUpper();
        if (!tecleados_.contains(clave) && pendiente(clave))
            orden << clave;
    }
    for (const QString& clave : tecleados_)
        if (pendiente(clave))
            orden << clave;
    return orden;
}

bool FrmArtAlta::dejaCajas(const QString& salvo, bool paraGrabar)
{
    QStringList orden = pendientes();
    orden.removeAll(salvo.toUpper());
    if (orden.isEmpty())
        return true;
    // What the clerk typed: the boxes to check, and every box whose text is
    // not the one the window put there.
    QMap<QString, QString> delClerk;
    for (auto it = campos_.cbegin(); it != campos_.cend(); ++it)
        if (orden.contains(it.key()) || it.value()->text() != puesto_.value(it.key()))
            delClerk.insert(it.key(), it.value()->text());
    QStringList hechos;
    QString focoDelMostrado;
    for (const QString& df : orden) {
        // A check before this one may have replaced the clerk's text.
        QLineEdit* caja = campo(df);
        if (caja->text() != delClerk.value(df))
            caja->setText(delClerk.value(df));
        valida(df);
        hechos << df;
        if (df == u"CODIGO" && form_.modoModificacion) {
            // A stored article's barcode: that article is shown, as Enter
            // shows it.
            focoDelMostrado = form_.foco.isEmpty() ? QStringLiteral("Precio") : form_.foco;
        } else {
            // What the check emptied elsewhere (an unknown barcode's
            // description, a reset by the product master) comes back.
            for (auto it = delClerk.cbegin(); it != delClerk.cend(); ++it) {
                QLineEdit* otra = campo(it.key());
                if (it.key() == df || it.value().isEmpty() || !otra->text().isEmpty())
                    continue;
                otra->setText(it.value());
                if (!orden.contains(it.key()) || hechos.contains(it.key()))
                    verificado_[it.key()] = it.value();
            }
        }
        if (form_.errorValidacion) {
            if (paraGrabar)
                enfoca(df);
            return false;
        }
    }
    if (focoDelMostrado.isEmpty())
        return true;
    if (paraGrabar)
        enfoca(focoDelMostrado);
    return false;
}

void FrmArtAlta::empiezaDeNuevo()
{
    tecleados_.clear();
    validarAlSalir_.clear();
    for (auto it = campos_.cbegin(); it != campos_.cend(); ++it) {
        puesto_[it.key()] = it.value()->text();
        verificado_[it.key()] = it.value()->text();
    }
    cajaActual_ = campoDe(focusWidget());
    if (!cajaActual_.isEmpty())
        validarAlSalir_.insert(cajaActual_);
}

QString FrmArtAlta::cajaPropia(Orden orden) const
{
    switch (orden) {
    case Orden::Maestro:
    case Orden::DesdeMaestra:
        return QStringLiteral("CODIGO");
    case Orden::Consultar:
        return form_.campoConFoco.toUpper();
    default:
        return {};
    }
}

void FrmArtAlta::ordena(Orden orden)
{
    // One command at a time: a key or click that reaches the window while
    // a command gives the message loop a turn (the save's search for a free
    // code) is dropped, and so is a request to close the window.
    if (ocupado_)
        return;
    ocupado_ = true;
    const auto libera = qScopeGuard([this] { ocupado_ = false; });
    std::optional<int> cierre;
    {
        const ui::BloqueoEntrada manos(this);
        cierre = ejecuta(orden);
    }
    // Closing is a close request of its own, which the blocker refuses.
    if (cierre)
        done(*cierre);
}

std::optional<int> FrmArtAlta::ejecuta(Orden orden)
{
    // The box being typed in is left first, as a click on a button that
    // takes the focus leaves it: checked. Only the save waits for every
    // check to pass; any other command goes on, as leaving a box never
    // refuses the move.
    const int descripcionPedida = form_.descripcionPedida();
    if (orden != Orden::Cancelar) {
        const bool listas = dejaCajas(cajaPropia(orden), orden == Orden::Grabar);
        if (!listas && orden == Orden::Grabar)
            return std::nullopt;
    }
    const int reinicios = form_.reinicios();
    // A step of the form over the values the window shows, then shown.
    const auto sobreLaVentana = [this](const std::function<void()>& paso) {
        recoge();
        paso();
        muestra();
    };
    std::optional<int> cierre;
    switch (orden) {
    case Orden::Grabar:
        if (grabar(form_.descripcionPedida() != descripcionPedida))
            cierre = QDialog::Accepted;
        break;
    case Orden::Cancelar:
        form_.CmdCancelar();
        cierre = QDialog::Rejected;
        break;
    case Orden::Maestro:
        maestro();
        break;
    case Orden::Consultar:
        consultar();
        break;
    case Orden::DesdeMaestra:
        sobreLaVentana([this] { form_.ObtenerDescMaestra2025(form_.texto(QStringLiteral("Codigo")), false); });
        break;
    case Orden::Buscar:
        sobreLaVentana([this] { form_.CmdBuscar1(); });
        break;
    case Orden::Pegar:
        sobreLaVentana([this] { form_.CmdPegar([] { return QGuiApplication::clipboard()->image(); }); });
        break;
    case Orden::Quitar:
        sobreLaVentana([this] { form_.CmdQuitar1(); });
        break;
    case Orden::Google:
        recoge();
        form_.CmdGoogle();
        break;
    case Orden::Oferta: {
        const ctl::ListItem* fila = listView1_->SelectedItem();
        form_.AbreOferta(fila ? fila->Index() - 1 : -1);
        break;
    }
    }
    if (form_.reinicios() != reinicios)
        empiezaDeNuevo();
    return cierre;
}

bool FrmArtAlta::grabar(bool descripcionYaPedida)
{
    recoge();
    // Values the clerk typed for an article without a description: nothing
    // can be stored, so he is told (once: the barcode's check may have just
    // asked for it) and finds every box as he left it. A window where he
    // typed nothing goes back to its caller as before.
    const auto tecleado = [this](const QString& clave) {
        const QString t = campo(clave)->text();
        return !t.trimmed().isEmpty() && t != puesto_.value(clave);
    };
    if (form_.texto(QStringLiteral("Descripcion")).trimmed().isEmpty()
        && std::any_of(campos_.keyBegin(), campos_.keyEnd(), [&](const QString& clave) {
               return clave != u"CODIGO" && clave != u"DESCRIPCION" && clave != u"IDARTICULO" && tecleado(clave);
           })) {
        if (!descripcionYaPedida)
            ui::msgBox(QStringLiteral("Complete la descripcion del articulo para grabarlo."), ui::Buttons::OK,
                       ui::Icon::Exclamation, QStringLiteral("Atención"));
        enfoca(QStringLiteral("Descripcion"));
        return false;
    }
    const bool cerrar = form_.CmdAlta();
    muestra();
    enfoca(form_.errorValidacion && !form_.foco.isEmpty() ? form_.foco : QStringLiteral("Codigo"));
    return cerrar;
}

void FrmArtAlta::maestro()
{
    recoge();
    const QString barra = form_.texto(QStringLiteral("Codigo"));
    form_.Inicializa();
    form_.setTexto(QStringLiteral("Codigo"), barra);
    form_.CampoValida(QStringLiteral("Codigo"));
    muestra();
    enfoca(form_.foco.isEmpty() ? QStringLiteral("Precio") : form_.foco);
}

void FrmArtAlta::consultar()
{
    recoge();
    const QString avanzar = form_.Consultar();
    muestra();
    if (!avanzar.isEmpty())
        avanza(avanzar);
}

void FrmArtAlta::CmdAlta_Click() { ordena(Orden::Grabar); }
void FrmArtAlta::cmdCancelar_Click() { ordena(Orden::Cancelar); }
void FrmArtAlta::CmdMaestro_Click() { ordena(Orden::Maestro); }
void FrmArtAlta::CmdConsultar_Click() { ordena(Orden::Consultar); }
void FrmArtAlta::Command1_Click() { ordena(Orden::DesdeMaestra); }
void FrmArtAlta::CmdBuscar1_Click() { ordena(Orden::Buscar); }
void FrmArtAlta::CmdPegar_Click() { ordena(Orden::Pegar); }
void FrmArtAlta::CmdQuitar1_Click() { ordena(Orden::Quitar); }
void FrmArtAlta::CmdGoogle_Click() { ordena(Orden::Google); }
void FrmArtAlta::ListView1_DblClick() { ordena(Orden::Oferta); }

void FrmArtAlta::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F2:
        CmdAlta_Click();
        return;
    case Qt::Key_F5:
        CmdConsultar_Click();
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
    const QString df = campoDe(o);
    if (!df.isEmpty()) {
        auto* caja = static_cast<QLineEdit*>(o);
        switch (e->type()) {
        case QEvent::FocusIn:
            alEntrar(caja, df, static_cast<QFocusEvent*>(e)->reason());
            break;
        case QEvent::FocusOut:
            alSalir(caja, df, static_cast<QFocusEvent*>(e)->reason());
            break;
        case QEvent::KeyPress: {
            const int tecla = static_cast<QKeyEvent*>(e)->key();
            if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter || tecla == Qt::Key_Down) {
                avanza(df);
                return true;
            }
            if (tecla == Qt::Key_Up) {
                avanza(df, true);
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return QDialog::eventFilter(o, e);
}

} // namespace articles::alta
