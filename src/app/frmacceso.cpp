#include "app/frmacceso.h"

#include "app/accesodirecto.h"
#include "app/archivos.h"
#include "app/bases.h"
#include "app/globals.h"
#include "app/launcher.h"
#include "app/look.h"
#include "app/plataforma.h"
#include "app/startup.h"
#include "db/connection_text.h"
#include "db/dbdll.h"
#include "db/errordialogs.h"
#include "platform/core/steps.h"
#include "platform/ado/connection.h"
#include "platform/ado/engine_settings.h"
#include "platform/companion/entorno.h"
#include "platform/companion/globales.h"
#include "platform/controls/combobox.h"
#include "platform/controls/control.h"
#include "platform/controls/textbox.h"
#include "platform/controls/units.h"
#include "platform/core/vberror.h"
#include "platform/ui/uiport.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <utility>

namespace app {

namespace {

constexpr int kAnchoTwips = 8685;
constexpr int kAltoTwips = 4695;
constexpr int kTeclaEnter = 13;

QLabel* barraTitulo(const QString& texto, const char* fondo, QWidget* padre) {
    auto* l = new QLabel(texto, padre);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("QLabel { background-color: %1; color: white; padding: 3px 6px; }")
                         .arg(QLatin1String(fondo)));
    return l;
}

QLabel* etiqueta(const QString& texto, QWidget* padre) { return new QLabel(texto, padre); }

QPushButton* boton(const QString& nombre, const QString& texto, QWidget* padre, bool negrita = false) {
    auto* b = new QPushButton(texto, padre);
    b->setObjectName(nombre);
    // Enter in a box only moves the focus; a focused button takes Enter itself.
    b->setAutoDefault(true);
    b->setDefault(false);
    if (negrita) {
        QFont f = b->font();
        f.setBold(true);
        b->setFont(f);
    }
    return b;
}

ctl::TextBox* caja(const QString& nombre, const QString& tip, QWidget* padre) {
    auto* t = new ctl::TextBox(padre);
    t->setObjectName(nombre);
    t->setToolTip(tip);
    return t;
}

// The error numbers a registration passes over: closing a connection that
// is already closed, and the service errors of the server's start.
bool errorIgnorado(long n) {
    return n == core::err::ConnectionClosed || n == core::hresult(0x80070420) || n == 1056 || n == 440 ||
           n == 20480;
}

QString strVb(long n) { return (n >= 0 ? QStringLiteral(" ") : QString()) + QString::number(n); }

// A port number as text ("54770"), or nothing.
std::optional<QString> numeroDePuerto(const QString& texto) {
    bool ok = false;
    const int p = texto.trimmed().toInt(&ok);
    if (!ok || p <= 0 || p > 65535)
        return std::nullopt;
    return QString::number(p);
}

// The port a server text names as "host:port" (one colon, a port number
// after it), with the host; nothing otherwise.
std::optional<QString> puertoNombrado(const QString& servidor, QString* host = nullptr) {
    const QString s = servidor.trimmed();
    if (s.count(QLatin1Char(':')) != 1 || s.contains(QLatin1Char(',')))
        return std::nullopt;
    const qsizetype dosPuntos = s.indexOf(QLatin1Char(':'));
    const auto puerto = numeroDePuerto(s.mid(dosPuntos + 1));
    if (puerto && host)
        *host = s.left(dosPuntos).trimmed();
    return puerto;
}

} // namespace

// The program's own name, as its main window and messages give it. The
// program has no web site of its own: the address line stays empty and out
// of sight, and a click on it opens nothing.
QString FrmAcceso::tituloSuite() { return ui::appTitle(); }
QString FrmAcceso::direccionWeb() { return QString(); }

FrmAcceso::FrmAcceso(QWidget* parent) : QDialog(parent) {
    construye();
}

void FrmAcceso::construye() {
    setObjectName(QStringLiteral("frmAcceso"));
    setWindowTitle(QStringLiteral("Control de Acceso"));
    // Borderless, out of the task bar, a fixed size.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
    setFixedSize(ctl::toPixels(kAnchoTwips), ctl::toPixels(kAltoTwips));

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(1, 1, 1, 1);
    raiz->setSpacing(0);

    auto* cabecera = barraTitulo(QStringLiteral("Control de Acceso"), "rgb(50, 50, 50)", this);
    cabecera->setObjectName(QStringLiteral("Label1"));
    ctl::setControlIndex(cabecera, 2);
    raiz->addWidget(cabecera);

    auto* cuerpo = new QVBoxLayout;
    cuerpo->setContentsMargins(10, 4, 10, 8);
    cuerpo->setSpacing(4);
    raiz->addLayout(cuerpo);

    auto* label7 = new QLabel(tituloSuite(), this);
    label7->setObjectName(QStringLiteral("Label7"));
    QFont grande(QStringLiteral("Tahoma"));
    grande.setPointSize(24);
    grande.setBold(true);
    label7->setFont(grande);
    label7->setAlignment(Qt::AlignCenter);
    cuerpo->addWidget(label7);

    label8_ = new QLabel(direccionWeb(), this);
    label8_->setObjectName(QStringLiteral("Label8"));
    QFont enlace = label8_->font();
    enlace.setUnderline(true);
    label8_->setFont(enlace);
    label8_->setStyleSheet(QStringLiteral("QLabel { color: blue; }"));
    label8_->setAlignment(Qt::AlignCenter);
    label8_->setCursor(Qt::UpArrowCursor);
    label8_->installEventFilter(this);
    label8_->setVisible(!direccionWeb().isEmpty());
    cuerpo->addWidget(label8_);

    auto* columnas = new QHBoxLayout;
    columnas->setSpacing(12);
    cuerpo->addLayout(columnas, 1);

    // Left: the login boxes.
    auto* izquierda = new QVBoxLayout;
    izquierda->setSpacing(4);
    columnas->addLayout(izquierda, 11);
    auto* autenticacion = barraTitulo(QStringLiteral("AUTENTICACION"), "rgb(35, 95, 185)", this);
    autenticacion->setObjectName(QStringLiteral("Label1"));
    ctl::setControlIndex(autenticacion, 0);
    izquierda->addWidget(autenticacion);

    auto* framAcceso = new QWidget(this);
    framAcceso->setObjectName(QStringLiteral("framAcceso"));
    ctl::setTypeName(framAcceso, QStringLiteral("Frame"));
    auto* grilla = new QGridLayout(framAcceso);
    grilla->setContentsMargins(0, 2, 0, 2);
    grilla->setHorizontalSpacing(6);
    grilla->setVerticalSpacing(3);
    txtUserId_ = caja(QStringLiteral("TxtUserId"), QStringLiteral("Ingrese el nombre de usuario"), framAcceso);
    txtUserId_->setText(QStringLiteral(" "));
    txtUserPassword_ = caja(QStringLiteral("TxtUserPassword"), QStringLiteral("Ingrese la contraseña"), framAcceso);
    if (auto* ed = qobject_cast<QLineEdit*>(txtUserPassword_->editor()))
        ed->setEchoMode(QLineEdit::Password);
    txtDbName_ = caja(QStringLiteral("TxtDbName"), QStringLiteral("ingrese el nombre de la base de datos"), framAcceso);
    txtServidor_ =
        caja(QStringLiteral("TxtServidor"), QStringLiteral("ingrese el nombre del servidor e instancia"), framAcceso);
    txtPuerto_ = caja(QStringLiteral("TxtPuerto"), QStringLiteral("Ingrese el Puerto "), framAcceso);
    txtPuerto_->setText(puertoDelMotor());
    txtPuerto_->setFixedWidth(56);
    cboPlataformaDB_ = new ctl::ComboBox(framAcceso, ctl::vbComboDropdownList);
    cboPlataformaDB_->setObjectName(QStringLiteral("CboPlataformaDB"));
    llenaPlataformas();

    grilla->addWidget(etiqueta(QStringLiteral("Usuario"), framAcceso), 0, 0);
    grilla->addWidget(txtUserId_, 0, 1, 1, 2);
    grilla->addWidget(etiqueta(QStringLiteral("Contraseña"), framAcceso), 1, 0);
    grilla->addWidget(txtUserPassword_, 1, 1, 1, 2);
    grilla->addWidget(etiqueta(QStringLiteral("Base de datos"), framAcceso), 2, 0);
    grilla->addWidget(txtDbName_, 2, 1, 1, 2);
    grilla->addWidget(etiqueta(QStringLiteral("Servidor"), framAcceso), 3, 0);
    grilla->addWidget(txtServidor_, 3, 1);
    grilla->addWidget(txtPuerto_, 3, 2);
    grilla->addWidget(etiqueta(QStringLiteral("Plataforma"), framAcceso), 4, 0);
    grilla->addWidget(cboPlataformaDB_, 4, 1, 1, 2);
    grilla->setColumnStretch(1, 1);
    izquierda->addWidget(framAcceso);
    izquierda->addStretch(1);

    auto* botonesAcceso = new QHBoxLayout;
    botonesAcceso->addStretch(1);
    bcAceptar_ = boton(QStringLiteral("bcAceptar"), QStringLiteral("Conectar"), this, true);
    bcCancelar_ = boton(QStringLiteral("bcCancelar"), QStringLiteral("Cancelar"), this, true);
    botonesAcceso->addWidget(bcAceptar_);
    botonesAcceso->addWidget(bcCancelar_);
    izquierda->addLayout(botonesAcceso);

    // Right: the registered connections.
    auto* derecha = new QVBoxLayout;
    derecha->setSpacing(4);
    columnas->addLayout(derecha, 9);
    auto* registradas = barraTitulo(QStringLiteral("Conexiones registradas"), "rgb(35, 95, 185)", this);
    registradas->setObjectName(QStringLiteral("Label1"));
    ctl::setControlIndex(registradas, 1);
    derecha->addWidget(registradas);
    lstBases_ = new QListWidget(this);
    lstBases_->setObjectName(QStringLiteral("lstBases"));
    ctl::setTypeName(lstBases_, QStringLiteral("ListBox"));
    QFont lista(QStringLiteral("Segoe UI"));
    lista.setPointSize(9);
    lstBases_->setFont(lista);
    derecha->addWidget(lstBases_, 1);
    auto* botonesLista = new QHBoxLayout;
    cmdRegistrar_ = boton(QStringLiteral("CmdRegistrar"), QStringLiteral("Registrar"), this);
    cmdLineaComando_ = boton(QStringLiteral("CmdLineaComando"), QStringLiteral("Crear Acceso Directo"), this);
    botonesLista->addWidget(cmdRegistrar_);
    botonesLista->addWidget(cmdLineaComando_);
    botonesLista->addStretch(1);
    derecha->addLayout(botonesLista);

    // The order of the login: user, password, database, server, then the rest.
    QWidget* orden[] = {txtUserId_->editor(), txtUserPassword_->editor(), txtDbName_->editor(),
                        txtServidor_->editor(), txtPuerto_->editor(),    cboPlataformaDB_,
                        bcAceptar_,             bcCancelar_,             lstBases_,
                        cmdRegistrar_,          cmdLineaComando_};
    for (size_t i = 1; i < std::size(orden); ++i)
        QWidget::setTabOrder(orden[i - 1], orden[i]);

    // Enter moves on through the boxes; the key itself goes no further.
    const std::pair<ctl::TextBox*, QWidget*> siguiente[] = {{txtUserId_, txtUserPassword_->editor()},
                                                            {txtUserPassword_, txtDbName_->editor()},
                                                            {txtDbName_, txtServidor_->editor()},
                                                            {txtServidor_, bcAceptar_}};
    for (const auto& [desde, hacia] : siguiente) {
        QWidget* destino = hacia;
        connect(desde, &ctl::TextBox::keyDown, this, [destino](int& codigo, int) {
            if (codigo == kTeclaEnter)
                destino->setFocus(Qt::TabFocusReason);
        });
        connect(desde, &ctl::TextBox::keyPress, this, [](int& ascii) {
            if (ascii == kTeclaEnter)
                ascii = 0;
        });
    }

    connect(txtDbName_, &ctl::TextBox::change, this, [this] { MensajeInicial(txtDbName_); });
    connect(txtServidor_, &ctl::TextBox::change, this, [this] {
        MensajeInicial(txtServidor_);
        // A port typed or put with the server shows in the port box.
        if (const auto puerto = puertoNombrado(txtServidor_->Text()))
            txtPuerto_->setText(*puerto);
    });
    connect(txtUserPassword_, &ctl::TextBox::change, this, [this] { MensajeInicial(txtUserPassword_); });
    connect(txtUserId_, &ctl::TextBox::gotFocus, this, [this] { MensajeInicial(txtUserId_); });

    connect(bcAceptar_, &QPushButton::clicked, this, [this] { bcAceptar_Click(); });
    connect(bcCancelar_, &QPushButton::clicked, this, [this] { bcCancelar_Click(); });
    connect(cmdRegistrar_, &QPushButton::clicked, this, [this] { CmdRegistrar_Click(); });
    connect(cmdLineaComando_, &QPushButton::clicked, this, [this] { CmdLineaComando_Click(); });
    connect(lstBases_, &QListWidget::currentRowChanged, this, [this](int fila) {
        if (fila >= 0)
            AsignarDatosBase();
    });
    connect(lstBases_, &QListWidget::itemClicked, this, [this] { AsignarDatosBase(); });
    connect(lstBases_, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { lstBases_DblClick(lstBases_->row(item)); });
}

// ---- Platforms -------------------------------------------------------------------------

QString FrmAcceso::nombreMotor(sql::Engine motor) {
    switch (motor) {
    case sql::Engine::SQLite: return QStringLiteral("SQLite (base integrada)");
    case sql::Engine::PostgreSQL: return QStringLiteral("PostgreSQL");
    case sql::Engine::SqlServer: return QStringLiteral("SQL Server");
    }
    return QString();
}

QString FrmAcceso::puertoDelMotor() {
    const ado::EngineSettings& es = ado::engineSettings();
    switch (es.engine) {
    case sql::Engine::SQLite: return QString();   // a file: no port
    case sql::Engine::PostgreSQL: return QString::number(es.postgresPort > 0 ? es.postgresPort : 5432);
    case sql::Engine::SqlServer: return QStringLiteral("1433");
    }
    return QString();
}

void FrmAcceso::llenaPlataformas() {
    // What the callers call the first entry is the engine in use (the
    // per-machine setting [Plataforma] Motor of "ZT417mx.INI"); the second
    // is ORACLE, which this platform does not open: it is listed, as the
    // callers expect it there, but cannot be chosen. The other engines this
    // build has follow, shown but not chosen here.
    const sql::Engine enUso = ado::engineSettings().engine;
    cboPlataformaDB_->Clear();
    cboPlataformaDB_->AddItem(nombreMotor(enUso));
    cboPlataformaDB_->AddItem(QStringLiteral("ORACLE"));
    auto* modelo = qobject_cast<QStandardItemModel*>(cboPlataformaDB_->model());
    const auto habilita = [&](int fila, bool si, const QString& ayuda) {
        if (QStandardItem* item = modelo ? modelo->item(fila) : nullptr) {
            item->setEnabled(si);
            item->setToolTip(ayuda);
        }
    };
    habilita(0, true, QStringLiteral("El motor en uso"));
    cboPlataformaDB_->QComboBox::setItemData(0, int(enUso), Qt::UserRole);
    habilita(1, false, QStringLiteral("Esta plataforma no abre bases Oracle"));
    // The other engines of this build can be chosen for this run ("Motor"
    // of ZT417mx.INI stays as it is).
    const QString estaVez = QStringLiteral("Conecta con este motor en esta sesión (el de siempre es Motor, en ZT417mx.INI)");
    const std::pair<sql::Engine, const char*> motores[] = {
        {sql::Engine::SQLite, "QSQLITE"}, {sql::Engine::PostgreSQL, "QPSQL"}, {sql::Engine::SqlServer, "QODBC"}};
    for (const auto& [motor, controlador] : motores) {
        if (motor == enUso || !QSqlDatabase::isDriverAvailable(QString::fromLatin1(controlador)))
            continue;
        cboPlataformaDB_->AddItem(nombreMotor(motor));
        const int fila = cboPlataformaDB_->ListCount() - 1;
        cboPlataformaDB_->QComboBox::setItemData(fila, int(motor), Qt::UserRole);
        habilita(fila, true, estaVez);
    }
    const bool conPuerto = enUso != sql::Engine::SQLite;
    txtPuerto_->setEnabled(conPuerto);
    txtPuerto_->setToolTip(conPuerto ? QStringLiteral("Ingrese el Puerto ")
                                     : QStringLiteral("La base integrada es un archivo: no usa puerto"));
}

ctl::TextBox* FrmAcceso::cajaInicial() const {
    for (ctl::TextBox* c : {txtUserId_, txtUserPassword_, txtDbName_, txtServidor_}) {
        const QString t = c->Text().trimmed();
        if (t.isEmpty() || t == pista(c->objectName()))
            return c;
    }
    return txtUserId_;
}

void FrmAcceso::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    enfocaCajaInicial();
}

void FrmAcceso::enfocaCajaInicial() {
    ctl::TextBox* c = cajaInicial();
    c->editor()->setFocus(Qt::OtherFocusReason);
    // What the box holds (a hint, or a name to change) is replaced by typing.
    if (auto* ed = qobject_cast<QLineEdit*>(c->editor()))
        ed->selectAll();
}

int FrmAcceso::exec() {
    if (!enEjecucion_) {
        enEjecucion_ = true;
        const QPointer<FrmAcceso> yo(this);
        const int r = QDialog::exec();
        if (yo)
            enEjecucion_ = false;
        return r;
    }
    // Qt runs a dialog modally once at a time (a second exec answers at
    // once, unseen): the window in sight takes the clerk's answer in a loop
    // of its own, with nothing to register in it (the registration beneath
    // it registers what it connects to).
    QEventLoop bucle;
    QEventLoop* const anterior = std::exchange(bucleInterior_, &bucle);
    setResult(QDialog::Rejected);
    cmdRegistrar_->setEnabled(false);
    show();
    activateWindow();
    enfocaCajaInicial();
    bucle.exec(QEventLoop::DialogExec);
    bucleInterior_ = anterior;
    cmdRegistrar_->setEnabled(!bucleInterior_);
    return result();
}

void FrmAcceso::done(int resultado) {
    // "Conectar" or "Cancelar" in the window a registration's retry asked
    // for answers that retry; the window stays for the run beneath it.
    if (!registrando_ && !bucleInterior_) {
        QDialog::done(resultado);
        return;
    }
    setResult(resultado);
    if (bucleInterior_)
        bucleInterior_->exit();
}

// ---- Load and unload ---------------------------------------------------------------------

void FrmAcceso::load() {
    if (cargada_)
        return;
    cargada_ = true;
    aceptar_ = false;
    // A window loaded again starts from its design values.
    txtUserId_->setText(QStringLiteral(" "));
    txtUserPassword_->setText(QString());
    txtDbName_->setText(QString());
    txtServidor_->setText(QString());
    llenaPlataformas();
    txtPuerto_->setText(puertoDelMotor());
    cboPlataformaDB_->setListIndex(-1);
    vexalon2::gUtiles().CentraFormulario(this);
    llenarlist();
    MensajeInicial(txtUserId_);
    MensajeInicial(txtUserPassword_);
    MensajeInicial(txtDbName_);
    MensajeInicial(txtServidor_);
    AplicarEstiloFormulario(this, true);
    // The frame the window lacks: a thin line in the colour of its header.
    setStyleSheet(styleSheet() + QStringLiteral("\nQDialog#frmAcceso { border: 1px solid rgb(50, 50, 50); }\n"));
}

void FrmAcceso::unload() {
    // A registration may reopen the database object, whose own failure path
    // shows this same window: the window in use stays.
    if (registrando_)
        return;
    hide();
    cargada_ = false;
    servidorBuscado_.clear();
    baseBuscada_.clear();
}

// ---- Boxes ------------------------------------------------------------------------------------

QString FrmAcceso::TxtDbName() const { return txtDbName_->Text(); }
void FrmAcceso::setTxtDbName(const QString& v) { txtDbName_->setText(v); }
QString FrmAcceso::TxtServidor() const {
    // The server as the connection takes it: with the port of the port box,
    // which the connection reads from the server text alone. The engine's
    // own port is not written, and the embedded engine has none.
    const QString caja = txtServidor_->Text();
    if (ado::engineSettings().engine == sql::Engine::SQLite || caja.trimmed().isEmpty())
        return caja;
    QString host;
    const auto nombrado = puertoNombrado(caja, &host);
    const auto puerto = numeroDePuerto(TxtPuerto());
    if (nombrado)
        return host + QLatin1Char(':') + puerto.value_or(*nombrado);
    if (!puerto || *puerto == puertoDelMotor() || caja.contains(QLatin1Char(':')) || caja.contains(QLatin1Char(',')))
        return caja;
    return caja.trimmed() + QLatin1Char(':') + *puerto;
}
void FrmAcceso::setTxtServidor(const QString& v) { txtServidor_->setText(v); }
QString FrmAcceso::TxtUserId() const { return txtUserId_->Text(); }
void FrmAcceso::setTxtUserId(const QString& v) {
    if (!conservaUsuario_)
        txtUserId_->setText(v);
}
QString FrmAcceso::TxtUserPassword() const { return txtUserPassword_->Text(); }
void FrmAcceso::setTxtUserPassword(const QString& v) {
    if (!conservaUsuario_)
        txtUserPassword_->setText(v);
}
int FrmAcceso::CboPlataformaDB() const { return cboPlataformaDB_->ListIndex(); }
void FrmAcceso::setCboPlataformaDB(int index) { cboPlataformaDB_->setListIndex(index); }
QString FrmAcceso::TxtPuerto() const { return txtPuerto_->Text(); }
void FrmAcceso::setTxtPuerto(const QString& v) { txtPuerto_->setText(v); }

QStringList FrmAcceso::entradasLista() const {
    QStringList out;
    for (int i = 0; i < lstBases_->count(); ++i)
        out << lstBases_->item(i)->text();
    return out;
}

int FrmAcceso::entradaElegida() const { return lstBases_->currentRow(); }

void FrmAcceso::eligeEntrada(int fila) {
    if (fila == lstBases_->currentRow())
        AsignarDatosBase();
    else
        lstBases_->setCurrentRow(fila);
}

QString FrmAcceso::pista(const QString& nombreCaja) {
    if (nombreCaja == QLatin1String("TxtUserId"))
        return QStringLiteral("Ingrese el usuario");
    if (nombreCaja == QLatin1String("TxtDbName"))
        return QStringLiteral("ingrese el nombre de la base de datos");
    if (nombreCaja == QLatin1String("TxtServidor"))
        return QStringLiteral("ingrese el nombre del servidor e instancia");
    return {};
}

void FrmAcceso::MensajeInicial(ctl::TextBox* c) {
    if (!c)
        return;
    // The hint shows in an empty box and is never its text: typing starts
    // in an empty box, and a box left empty gives nothing to its reader.
    const QString hint = pista(c->objectName());
    if (auto* ed = qobject_cast<QLineEdit*>(c->editor()); ed && ed->placeholderText() != hint)
        ed->setPlaceholderText(hint);
    if ((c->Text() == hint || c->Text().trimmed().isEmpty()) && !c->Text().isEmpty())
        c->setText(QString());
}

// ---- The list of registered connections ---------------------------------------------------------

void FrmAcceso::llenarlist() {
    rutaLista_ = rutaBases();
    lstBases_->clear();
    if (!ExisteArchivoSinComillas(rutaLista_))
        return;
    std::vector<BaseRegistrada> bases;
    const bool leida = core::runStep([&] { bases = leeBases(rutaLista_); }, [](const core::VbError& e) {
        return db::ManejoErrores(e, db::EstiloErrorPorDefecto, QStringLiteral("FormLoad"));
    });
    if (!leida)
        return;
    for (const BaseRegistrada& b : bases)
        if (!b.nombre.trimmed().isEmpty())
            lstBases_->addItem(b.nombre);
    if (lstBases_->count() > 0)
        eligeEntrada(0);
}

void FrmAcceso::DatosBase(const QString& nombre) {
    try {
        if (const auto b = buscaBase(rutaLista_.isEmpty() ? rutaBases() : rutaLista_, nombre)) {
            servidorBuscado_ = b->servidor;
            baseBuscada_ = b->base;
            // The entry's login user and password are not needed here: the
            // password is not deciphered.
        }
    } catch (const core::VbError& e) {
        db::ManejoErrores(e, db::EstiloErrorPorDefecto, QStringLiteral("DatosBase"));
    }
}

void FrmAcceso::AsignarDatosBase() {
    const int fila = lstBases_->currentRow();
    if (fila < 0)
        return;
    DatosBase(lstBases_->item(fila)->text().trimmed());
    // The entry's own port, or the engine's when it names none: the port box
    // goes with the connection, so no port of another entry stays in it.
    QString puerto = puertoDelMotor();
    if (const qsizetype dosPuntos = servidorBuscado_.indexOf(QLatin1Char(':')); dosPuntos >= 0) {
        puerto = servidorBuscado_.mid(dosPuntos + 1);
        servidorBuscado_ = servidorBuscado_.left(dosPuntos).toUpper().trimmed();
    }
    setTxtServidor(servidorBuscado_);
    txtUserId_->setText(QString());
    txtUserPassword_->setText(QString());
    setTxtDbName(baseBuscada_);
    setTxtPuerto(puerto);
    // "(local)" is the embedded sample's server: its entry chooses that
    // engine, whatever the machine's setting.
    if (servidorBuscado_.trimmed().compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0)
        eligeMotor(sql::Engine::SQLite);
}

void FrmAcceso::lstBases_DblClick(int fila) {
    eligeEntrada(fila);
    bcAceptar_Click();
}

// ---- Buttons ------------------------------------------------------------------------------------

bool FrmAcceso::eligeMotor(sql::Engine motor) {
    const int fila = cboPlataformaDB_->QComboBox::findData(int(motor), Qt::UserRole);
    if (fila < 0)
        return false;
    cboPlataformaDB_->setListIndex(fila);
    return true;
}

void FrmAcceso::aplicaMotorElegido() {
    // The first entry is the engine in use and the second ORACLE; a later one
    // is another engine, taken for this run: the list then starts with it.
    const int fila = cboPlataformaDB_->ListIndex();
    if (fila < 2)
        return;
    const QVariant dato = cboPlataformaDB_->QComboBox::itemData(fila, Qt::UserRole);
    if (!dato.isValid())
        return;
    ado::EngineSettings es = ado::engineSettings();
    es.engine = static_cast<sql::Engine>(dato.toInt());
    ado::setEngineSettings(es);
    // The embedded sample is made on first use, as at a start on that engine.
    if (es.engine == sql::Engine::SQLite && TxtDbName().trimmed().compare(nombreBaseEjemplo(), Qt::CaseInsensitive) == 0)
        aseguraBaseEjemplo();
    llenaPlataformas();
    cboPlataformaDB_->setListIndex(0);
}

void FrmAcceso::bcAceptar_Click() {
    aplicaMotorElegido();
    gUsuarioLogeado = TxtUserId();
    gClaveUsuario = TxtUserPassword();
    aceptar_ = true;
    RegistrarBases();
    accept();
}

void FrmAcceso::bcCancelar_Click() {
    aceptar_ = false;
    QDialog::reject();
}

void FrmAcceso::reject() { bcCancelar_Click(); }

bool FrmAcceso::RegistrarBases() {
    rutaLista_ = rutaBases();
    if (registrando_ || ExisteArchivoSinComillas(rutaLista_))
        return false;
    registra(true);
    return true;
}

void FrmAcceso::CmdRegistrar_Click() { registra(false); }

bool FrmAcceso::ExisteBaseDeDatos(const QString& servidor, const QString& base, const QString& usuario,
                                  const QString& clave, const QString& proveedor) {
    // Typed values enter the text quoted, so none can add keywords of its own.
    const QString texto = QStringLiteral("PROVIDER=") + proveedor + QStringLiteral(";") + QStringLiteral("Server=") +
                          db::quoteConnectionValue(servidor) + QStringLiteral(";") + QStringLiteral("Database =") +
                          db::quoteConnectionValue(base) + QStringLiteral(";") + QStringLiteral("UId=") +
                          db::quoteConnectionValue(usuario) + QStringLiteral(";") + QStringLiteral("Pwd=") +
                          db::quoteConnectionValue(clave) + QStringLiteral(";");
    ado::Connection prueba;
    try {
        prueba.Open(texto);
        prueba.Close();
        return true;
    } catch (const core::VbError&) {
        return false;
    }
}

std::optional<QString> FrmAcceso::nombreRegistrable(const QString& servidor, const QString& base) {
    if (servidor.contains(QLatin1Char(',')) || base.contains(QLatin1Char(','))) {
        // The list has no quoting: a comma would shift the fields.
        ui::msgBox(QStringLiteral("El servidor y la base de datos no pueden contener comas."), ui::Buttons::OK,
                   ui::Icon::Information, QStringLiteral("Atencion"));
        return std::nullopt;
    }
    const QString nombre = nombreVisible(servidor, base);
    servidorBuscado_.clear();
    DatosBase(nombre);
    if (!servidorBuscado_.trimmed().isEmpty()) {
        ui::msgBox(QStringLiteral("La conexion que intenta registrar ya existe "), ui::Buttons::OK,
                   ui::Icon::Information, QStringLiteral("Atencion"));
        return std::nullopt;
    }
    return nombre;
}

void FrmAcceso::registra(bool conservaCajas) {
    if (registrando_)
        return;
    registrando_ = true;
    struct Fin {
        bool& f;
        ~Fin() { f = false; }
    } fin{registrando_};

    QString nombre;
    QString servidor;
    QString baseTecleada;
    db::DB_Dll& base = db::gBaseDatos();
    enum Paso { Nombre, Recorta, Prueba, Abre, Agrega, RegistroOdbc, Cierra, Lista, Hecho };
    bool conectada = false;
    int paso = Nombre;
    while (paso != Hecho) {
        try {
            switch (paso) {
            case Nombre:
                if (const auto n = nombreRegistrable(TxtServidor(), TxtDbName()))
                    nombre = *n;
                else
                    return;
                break;
            case Recorta:
                setTxtServidor(txtServidor_->Text().trimmed());
                setTxtUserId(TxtUserId().trimmed());
                setTxtUserPassword(TxtUserPassword().trimmed());
                setTxtDbName(TxtDbName().trimmed());
                servidor = TxtServidor();
                break;
            case Prueba: {
                // The server login of [LoginBase], by default the suite's
                // convention (user and password the database name); never the
                // application user typed here, which is no server login. SQL
                // Server takes the name upper-cased; PostgreSQL names are
                // case-sensitive and are taken as typed. The platform chosen
                // plays no part here.
                const bool sqlServer = ado::engineSettings().engine == sql::Engine::SqlServer;
                const QString db = sqlServer ? TxtDbName().toUpper() : TxtDbName();
                const db::LoginServidor login = loginServidorDeBase(db);
                conectada = ExisteBaseDeDatos(servidor, db, login.usuario, login.clave, db::pSQLOLEDB());
                if (conectada)
                    paso = Agrega - 1;
                break;
            }
            case Abre:
                try {
                    if (base.gOpenFlag)
                        base.gCnn.Close();
                } catch (const core::VbError& e) {
                    if (!errorIgnorado(e.number()))
                        throw;
                }
                base.gServidor = servidor;
                base.gDbName = TxtDbName();
                baseTecleada = base.gDbName;
                abreConLoginDelServidor(base);
                if (!base.gOpenFlag) {
                    ui::msgBox(QStringLiteral("NO SE PUDO CONECTAR AL SERVIDOR ") + servidor +
                                   QStringLiteral(" VERIFIQUE EL NOMBRE DE USUARIO Y PASSWORD INGRESADO"),
                               ui::Buttons::OK, ui::Icon::Information, QStringLiteral("AVISO AL OPERADOR"));
                    return;
                }
                // The opening's retry asks for the connection again: what
                // is registered, and what the boxes give their reader, is
                // the connection made, under its own name.
                if (base.gServidor != servidor || base.gDbName != baseTecleada) {
                    servidor = base.gServidor;
                    setTxtServidor(servidor);
                    setTxtDbName(base.gDbName);
                    if (const auto n = nombreRegistrable(servidor, TxtDbName())) {
                        nombre = *n;
                    } else {
                        try {
                            base.gCnn.Close();
                        } catch (const core::VbError&) {
                        }
                        return;
                    }
                }
                break;
            case Agrega:
                AgregaBaseRegistrada(nombre, TxtDbName(), TxtDbName(), TxtDbName(), TxtServidor(), rutaBases());
                break;
            case RegistroOdbc:
                arrancaRegistroOdbc(servidor, TxtDbName());
                break;
            case Cierra:
                base.gCnn.Close();
                break;
            case Lista: {
                const QString cajas[] = {txtServidor_->Text(), TxtPuerto(), TxtDbName(), TxtUserId(),
                                         TxtUserPassword()};
                llenarlist();
                if (conservaCajas) {
                    setTxtServidor(cajas[0]);
                    setTxtPuerto(cajas[1]);
                    setTxtDbName(cajas[2]);
                    setTxtUserId(cajas[3]);
                    setTxtUserPassword(cajas[4]);
                }
                break;
            }
            }
            ++paso;
        } catch (const core::VbError& e) {
            if (errorIgnorado(e.number())) {
                ++paso;
                continue;
            }
            ui::msgBox(QStringLiteral("SQL Server start failed.  ") + QStringLiteral("\r") +
                           QStringLiteral("SQL-DMO error:  ") + strVb(e.number()) + QStringLiteral(" ") +
                           e.description(),
                       ui::Buttons::OK, ui::Icon::None, ui::appTitle());
            paso = RegistroOdbc;
        }
    }
}

void FrmAcceso::abreConLoginDelServidor(db::DB_Dll& base) {
    // The connection opens with the server login of the database, as the
    // registration's first test does: the user typed here is the
    // application's, no server login. Its retry asks for the connection again
    // in this window: the server login then follows the database typed there,
    // and the clerk's own user and password stay in their boxes.
    const db::LoginServidor login = loginServidorDeBase(base.gDbName);
    base.gUsuario = login.usuario;
    base.gUserPassWord = login.clave;
    const db::LoginServidorDerivado antes = db::loginServidorDerivado();
    db::setLoginServidorDerivado(loginServidorDeBase);
    conservaUsuario_ = true;
    const auto restaura = qScopeGuard([&] {
        conservaUsuario_ = false;
        db::setLoginServidorDerivado(antes);
    });
    base.OpenServerADODB(false, 3, QString(), true, true);
}

void FrmAcceso::arrancaRegistroOdbc(const QString& servidor, const QString& base) {
    const QString programa = programaSuite(QStringLiteral("ODBC.exe"));
    if (programa.isEmpty())
        return;   // the suite's registration program is optional here
    vexalon2::shellBackend().startDetached(
        programa, {QStringLiteral("Server=") + servidor + QStringLiteral(";DB=") + base + QStringLiteral(";")},
        QFileInfo(programa).absolutePath());
}

void FrmAcceso::CmdLineaComando_Click() { CreaAccesoDirecto(TxtServidor(), TxtDbName(), TxtUserId()); }

void FrmAcceso::Label8_Click() {
    if (!direccionWeb().isEmpty())
        EjecutaArchivo(QStringLiteral("https://") + direccionWeb(), true);
}

bool FrmAcceso::eventFilter(QObject* watched, QEvent* event) {
    if (watched == label8_ && event->type() == QEvent::MouseButtonRelease) {
        Label8_Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ---- Installation ---------------------------------------------------------------------------------

void instalaVentanaAcceso() {
    db::setLoginWindowFactory([]() -> db::LoginWindow& {
        static QPointer<FrmAcceso> ventana;
        if (!ventana) {
            ventana = new FrmAcceso;
            QObject::connect(qApp, &QCoreApplication::aboutToQuit, ventana.data(), &QObject::deleteLater);
        }
        return *ventana;
    });
}

} // namespace app
