#include "app/accesodirecto.h"
#include "app/bases.h"
#include "app/frmacceso.h"
#include "app/globals.h"
#include "app/launcher.h"
#include "app/startup.h"

#include "carpetas_prueba.h"
#include "settings_fixture.h"
#include "db/connection_text.h"
#include "platform/ado/engine_settings.h"
#include "platform/companion/archivoini.h"
#include "platform/controls/combobox.h"
#include "platform/controls/textbox.h"
#include "support/scripted_ui.h"
#include "support/helpers.h"
#include "support/pg_server.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStandardItemModel>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {
using testsupport::leeArchivo;
using testsupport::escribeArchivo;

void tecla(QWidget* w, int key, const QString& texto = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, texto);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, texto);
    QApplication::sendEvent(w, &release);
}

// The session globals the window writes, cleared around each test.
struct Globales {
    Globales() { limpia(); }
    ~Globales() { limpia(); }
    static void limpia() {
        app::gUsuarioLogeado.clear();
        app::gClaveUsuario.clear();
    }
};

constexpr char kDosEntradas[] = "SRV / EMP,EMP,EMP,,srv:1433\r\nlocal / demo,demo,demo,,local\r\n";

} // namespace

TEST(FrmAcceso, LoadsWithHintsAndAnEmptyListWhenNothingIsRegistered) {
    apptest::CarpetasPrueba c;
    testsupport::ScriptedUi ui;
    Globales g;
    app::FrmAcceso w;
    w.load();

    EXPECT_TRUE(w.entradasLista().isEmpty());
    // The hints are shown in the empty boxes, never their contents.
    const std::pair<ctl::TextBox*, const char*> pistas[] = {
        {w.txtUserId(), "Ingrese el usuario"},
        {w.txtDbName(), "ingrese el nombre de la base de datos"},
        {w.txtServidor(), "ingrese el nombre del servidor e instancia"}};
    for (const auto& [caja, pista] : pistas) {
        EXPECT_EQ(caja->Text(), QString()) << pista;
        EXPECT_EQ(qobject_cast<QLineEdit*>(caja->editor())->placeholderText(), QString::fromUtf8(pista));
    }
    EXPECT_EQ(w.TxtUserPassword(), QString());
    EXPECT_EQ(w.TxtPuerto(), QString());   // the embedded engine in use: a file, no port
    EXPECT_EQ(qobject_cast<QLineEdit*>(w.txtUserPassword()->editor())->echoMode(), QLineEdit::Password);
    EXPECT_EQ(w.cboPlataformaDB()->List(0), QStringLiteral("SQLite (base integrada)"));
    EXPECT_EQ(w.cboPlataformaDB()->List(1), QStringLiteral("ORACLE"));

    // A box emptied (or left with blanks) is empty again, with its hint in sight.
    w.setTxtDbName(QStringLiteral("emp"));
    EXPECT_EQ(w.TxtDbName(), QStringLiteral("emp"));
    w.setTxtDbName(QStringLiteral("  "));
    EXPECT_EQ(w.TxtDbName(), QString());

    w.setAceptar(true);
    w.bcCancelar_Click();
    EXPECT_FALSE(w.Aceptar());
    EXPECT_TRUE(app::gUsuarioLogeado.isEmpty());

}

// The window names the program as its main window does, and shows no web
// address: there is none to open.
TEST(FrmAcceso, NamesTheProgramAndShowsNoWebAddress) {
    apptest::CarpetasPrueba c;
    testsupport::ScriptedUi ui;
    app::FrmAcceso w;
    w.load();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto* titulo = w.findChild<QLabel*>(QStringLiteral("Label7"));
    auto* web = w.findChild<QLabel*>(QStringLiteral("Label8"));
    ASSERT_TRUE(titulo && web);
    EXPECT_EQ(titulo->text(), QStringLiteral("Contalia"));
    EXPECT_TRUE(titulo->isVisible());
    EXPECT_FALSE(web->isVisible());
    QStringList textos;
    for (const QLabel* l : w.findChildren<QLabel*>())
        textos << l->text();
    EXPECT_FALSE(textos.join(QLatin1Char('|')).contains(QStringLiteral("vexa"), Qt::CaseInsensitive))
        << textos.join(QLatin1Char('|')).toStdString();
    w.Label8_Click();
    EXPECT_TRUE(c.shell.abiertas.empty());
    w.hide();
}

TEST(FrmAcceso, RegisteredConnectionsFillTheBoxes) {
    apptest::CarpetasPrueba c;
    testsupport::ScriptedUi ui;
    Globales g;
    // The second entry was written by hand in lower case.
    escribeArchivo(app::rutaBases(), kDosEntradas);
    app::FrmAcceso w;
    w.load();

    EXPECT_EQ(w.entradasLista(), (QStringList{"SRV / EMP", "local / demo"}));
    EXPECT_EQ(w.entradaElegida(), 0);   // the first entry is applied at load
    EXPECT_EQ(w.TxtServidor(), QStringLiteral("SRV"));
    EXPECT_EQ(w.TxtPuerto(), QStringLiteral("1433"));
    EXPECT_EQ(w.TxtDbName(), QStringLiteral("EMP"));
    EXPECT_EQ(w.TxtUserId(), QString());

    // An entry without a port shows the engine's own (the embedded engine
    // has none): no port of the entry chosen before stays with it.
    w.eligeEntrada(1);
    EXPECT_EQ(w.TxtServidor(), QStringLiteral("local"));
    EXPECT_EQ(w.TxtPuerto(), QString());
    EXPECT_EQ(w.TxtDbName(), QStringLiteral("demo"));
    EXPECT_EQ(w.TxtUserId(), QString());

    // A double click connects at once; with a list present nothing is registered.
    w.lstBases_DblClick(0);
    EXPECT_TRUE(w.Aceptar());
    EXPECT_EQ(w.TxtServidor(), QStringLiteral("SRV"));
    EXPECT_EQ(leeArchivo(app::rutaBases()), QByteArray(kDosEntradas));
    EXPECT_TRUE(ui->messages().empty());
}

TEST(FrmAcceso, ConnectWithoutAListRegistersTheTypedConnectionFirst) {
    apptest::CarpetasPrueba c;
    testsupport::ScriptedUi ui;
    Globales g;
    QDir().mkpath(c.datos());
    ASSERT_TRUE(ado::createSqliteDatabase(QStringLiteral("emp")));
    const QString programas = c.ruta(QStringLiteral("programas"));
    escribeArchivo(programas + QStringLiteral("/ODBC"), "#!/bin/sh\n");
    app::setCarpetaProgramas(programas);

    app::FrmAcceso w;
    w.load();
    w.setTxtServidor(QStringLiteral(" srv:1433 "));
    w.setTxtDbName(QStringLiteral("emp"));
    w.setTxtUserId(QStringLiteral("ana"));
    w.setTxtUserPassword(QStringLiteral("clave"));
    w.bcAceptar_Click();
    app::setCarpetaProgramas(QString());

    EXPECT_TRUE(w.Aceptar());
    EXPECT_EQ(app::gUsuarioLogeado, QStringLiteral("ana"));
    EXPECT_EQ(app::gClaveUsuario, QStringLiteral("clave"));
    // The caller reads what was typed, not the refilled list's entry.
    EXPECT_EQ(w.TxtServidor(), QStringLiteral("srv:1433"));
    EXPECT_EQ(w.TxtUserId(), QStringLiteral("ana"));
    EXPECT_EQ(w.TxtUserPassword(), QStringLiteral("clave"));

    const auto bases = app::leeBases(app::rutaBases());
    ASSERT_EQ(bases.size(), 1u);
    EXPECT_EQ(bases[0].nombre, QStringLiteral("SRV / EMP"));
    EXPECT_EQ(bases[0].base, QStringLiteral("emp"));
    EXPECT_EQ(bases[0].servidor, QStringLiteral("srv:1433"));
    EXPECT_EQ(w.entradasLista(), QStringList{QStringLiteral("SRV / EMP")});

    // The suite's registration program is started, with an argument list.
    ASSERT_EQ(c.shell.iniciados.size(), 1u);
    EXPECT_TRUE(c.shell.iniciados[0].programa.endsWith(QStringLiteral("/ODBC")));
    EXPECT_EQ(c.shell.iniciados[0].argumentos, QStringList{QStringLiteral("Server=srv:1433;DB=emp;")});
    EXPECT_TRUE(ui->messages().empty());
}

TEST(FrmAcceso, RegistrationRefusals) {
    apptest::CarpetasPrueba c;
    testsupport::ScriptedUi ui;
    Globales g;
    escribeArchivo(app::rutaBases(), kDosEntradas);
    app::FrmAcceso w;
    w.load();

    // Already listed (the lookup compares display names exactly).
    w.setTxtServidor(QStringLiteral("srv"));
    w.setTxtDbName(QStringLiteral("emp"));
    ui->answer(ui::OK);
    w.CmdRegistrar_Click();
    // A comma would break the list's fields.
    w.setTxtServidor(QStringLiteral("srv,2"));
    ui->answer(ui::OK);
    w.CmdRegistrar_Click();

    auto m = ui->messages();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].text, QStringLiteral("La conexion que intenta registrar ya existe "));
    EXPECT_EQ(m[0].title, QStringLiteral("Atencion"));
    EXPECT_EQ(m[0].icon, ui::Icon::Information);
    EXPECT_EQ(m[1].text, QStringLiteral("El servidor y la base de datos no pueden contener comas."));

    // A connection that opens neither with the database login nor with the
    // typed user is not registered.
    ui->clear();
    w.setTxtServidor(QStringLiteral("otro"));
    w.setTxtDbName(QStringLiteral("noesta"));
    w.setTxtUserId(QStringLiteral("ana"));
    ui->answer(ui::No);   // the database object's own question: try again?
    ui->answer(ui::OK);
    w.CmdRegistrar_Click();
    m = ui->messages();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[1].text, QStringLiteral("NO SE PUDO CONECTAR AL SERVIDOR otro VERIFIQUE EL NOMBRE DE USUARIO Y "
                                        "PASSWORD INGRESADO"));
    EXPECT_EQ(m[1].title, QStringLiteral("AVISO AL OPERADOR"));
    EXPECT_EQ(leeArchivo(app::rutaBases()), QByteArray(kDosEntradas));
    EXPECT_TRUE(c.shell.iniciados.empty());
}

TEST(FrmAcceso, DatabaseObjectTakesTheOracleChoice) {
    apptest::CarpetasPrueba c;
    testsupport::ScriptedUi ui;
    Globales g;
    escribeArchivo(app::rutaBases(), kDosEntradas);
    app::instalaVentanaAcceso();
    db::DB_Dll& base = db::gBaseDatos();
    base.gServidor = QStringLiteral("ORA1");
    base.gDbName = QStringLiteral("XE");

    ui->answerModal(QStringLiteral("frmAcceso"), [](ui::ModalWindow& m) {
        auto& w = dynamic_cast<app::FrmAcceso&>(m);
        // The caller's values replace the list entry applied at load.
        EXPECT_EQ(w.TxtServidor(), QStringLiteral("ORA1"));
        EXPECT_EQ(w.CboPlataformaDB(), 0);
        w.setTxtUserId(QStringLiteral("u"));
        w.setTxtUserPassword(QStringLiteral("p"));
        w.cboPlataformaDB()->setListIndex(1);
        w.bcAceptar_Click();
        return 1;
    });
    ui->answer(ui::No);   // no Oracle here: the opening fails and is not tried again
    base.OpenServerADODB(true, 3, QString(), true, true);
    db::setLoginWindowFactory(nullptr);

    EXPECT_EQ(base.gProveedor, db::oracleProvider());
    EXPECT_TRUE(db::isOracleServer(base.gServidor));
    EXPECT_EQ(base.gUsuario, QStringLiteral("u"));
    EXPECT_EQ(app::gUsuarioLogeado, QStringLiteral("u"));
    EXPECT_FALSE(base.gOpenFlag);
}

TEST(FrmAcceso, EnterMovesThroughTheLoginAndEscCancels) {
    apptest::CarpetasPrueba c;
    testsupport::ScriptedUi ui;
    Globales g;
    app::FrmAcceso w;
    w.load();
    w.show();
    w.activateWindow();
    QApplication::processEvents();

    const std::pair<ctl::TextBox*, QWidget*> pasos[] = {
        {w.txtUserId(), w.txtUserPassword()->editor()},
        {w.txtUserPassword(), w.txtDbName()->editor()},
        {w.txtDbName(), w.txtServidor()->editor()},
        {w.txtServidor(), w.bcAceptar()},
    };
    for (const auto& [desde, hacia] : pasos) {
        desde->editor()->setFocus();
        tecla(desde->editor(), Qt::Key_Return, QStringLiteral("\r"));
        EXPECT_EQ(w.focusWidget(), hacia) << desde->objectName().toStdString();
    }
    EXPECT_FALSE(w.Aceptar());   // Enter only moved the focus
    EXPECT_TRUE(w.isVisible());

    // Tab order: the login boxes first, then the choices and the buttons
    // (the port box only on a server engine: the embedded file has none).
    QList<QWidget*> esperado = {w.txtUserId()->editor(), w.txtUserPassword()->editor(), w.txtDbName()->editor(),
                                w.txtServidor()->editor(), w.txtPuerto()->editor(), w.cboPlataformaDB(),
                                w.bcAceptar(), w.bcCancelar(), w.lstBases(), w.cmdRegistrar(),
                                w.cmdLineaComando()};
    if (!w.txtPuerto()->isEnabled())
        esperado.removeOne(w.txtPuerto()->editor());
    QList<QWidget*> orden;
    QWidget* x = esperado.front();
    do {
        if ((x->focusPolicy() & Qt::TabFocus) && x->isEnabled() && x->isVisible() && !orden.contains(x))
            orden << x;
        x = x->nextInFocusChain();
    } while (x != esperado.front() && orden.size() < esperado.size());
    EXPECT_EQ(orden, esperado);

    w.setAceptar(true);
    tecla(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.Aceptar());
    EXPECT_FALSE(w.isVisible());
}

TEST(FrmAcceso, DesktopLauncherFromTheTypedConnection) {
    apptest::CarpetasPrueba c;
    testsupport::ScriptedUi ui;
    apptest::TituloPrueba titulo(QStringLiteral("Contarios"));
    app::setCarpetaEscritorio(c.ruta(QStringLiteral("Escritorio")));
    app::FrmAcceso w;
    w.load();
    w.setTxtServidor(QStringLiteral("SRV"));
    w.setTxtDbName(QStringLiteral("EMP"));
    w.setTxtUserId(QStringLiteral("ANA"));
    w.setTxtUserPassword(QStringLiteral("no-va"));

    ui->answer(ui::OK);
    w.CmdLineaComando_Click();
    const QString ruta = c.ruta(QStringLiteral("Escritorio/Contarios.desktop"));
    const QByteArray contenido = leeArchivo(ruta);
    EXPECT_TRUE(contenido.contains("@server=SRV; @dbname=EMP; @usuario=ANA; @Password=;")) << contenido.constData();
    EXPECT_FALSE(contenido.contains("no-va"));
    EXPECT_TRUE(QFileInfo(ruta).isExecutable());

    escribeArchivo(ruta, "anterior");
    ui->answer(ui::OK);
    w.CmdLineaComando_Click();
    EXPECT_EQ(leeArchivo(ruta), QByteArray("anterior"));
    app::setCarpetaEscritorio(QString());

    const auto m = ui->messages();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].text, QStringLiteral("Acceso directo creado correctamente en el escritorio."));
    EXPECT_EQ(m[0].title, QStringLiteral("Acceso Directo"));
    EXPECT_EQ(m[1].text, QStringLiteral("El acceso directo ya existe."));
}

TEST(FrmAcceso, RendersOffscreen) {
    apptest::CarpetasPrueba c;
    testsupport::ScriptedUi ui;
    escribeArchivo(app::rutaBases(), kDosEntradas);
    app::FrmAcceso w;
    w.load();
    w.show();
    QApplication::processEvents();

    const QImage imagen = w.grab().toImage();
    const QString archivo = c.ruta(QStringLiteral("frmAcceso.png"));
    ASSERT_TRUE(imagen.save(archivo));
    const QImage leida(archivo);
    ASSERT_FALSE(leida.isNull());
    EXPECT_GT(QFileInfo(archivo).size(), 0);
    EXPECT_EQ(leida.size(), QSize(8685 / 15, 4695 / 15));
    // The header bar across the top is dark grey.
    EXPECT_EQ(leida.pixelColor(leida.width() / 2, 6), QColor(50, 50, 50));
    if (qEnvironmentVariableIsSet("CONTARIOS_GUARDA_CAPTURAS"))
        imagen.save(qEnvironmentVariable("CONTARIOS_GUARDA_CAPTURAS") + QStringLiteral("/frmAcceso.png"));
}

// What the clerk types is what the boxes hold: no hint mixed into it, in
// the user box (which gets the focus first) as in the others.
TEST(FrmAcceso, TypedTextIsTheBoxesWholeContent) {
    apptest::CarpetasPrueba c;
    testsupport::ScriptedUi ui;
    Globales g;
    app::FrmAcceso w;
    w.load();
    w.show();
    w.activateWindow();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), w.txtUserId()->editor());
    for (const auto& [caja, texto] : {std::pair{w.txtUserId(), QStringLiteral("DEPOSITO")},
                                      std::pair{w.txtUserPassword(), QStringLiteral("deposito")},
                                      std::pair{w.txtDbName(), QStringLiteral("contalia")}}) {
        caja->editor()->setFocus();
        QApplication::processEvents();
        QWidget* foco = QApplication::focusWidget();
        ASSERT_EQ(foco, caja->editor());
        for (const QChar ch : texto)
            tecla(foco, ch.toUpper().unicode(), QString(ch));
        EXPECT_EQ(caja->Text(), texto);
    }
    // Leaving the user box and coming back puts nothing in it.
    w.txtUserPassword()->editor()->setFocus();
    w.txtUserId()->editor()->setFocus();
    EXPECT_EQ(w.TxtUserId(), QStringLiteral("DEPOSITO"));
}

// "Plataforma" offers every engine of this build, and the one chosen is
// used for this run; the embedded sample's registered connection chooses
// the embedded engine on a machine set up for a server.
TEST(FrmAcceso, PlatformChoiceTakesEffectForThisRun) {
    apptest::CarpetasPrueba c;
    testsupport::ScriptedUi ui;
    Globales g;
    escribeArchivo(app::rutaBases(), "(LOCAL) / CONTALIA,contalia,contalia,,(local)\r\n");
    const ado::EngineSettings antes = ado::engineSettings();
    ado::EngineSettings pg = antes;
    pg.engine = sql::Engine::PostgreSQL;
    ado::setEngineSettings(pg);
    app::FrmAcceso w;
    w.load();
    EXPECT_EQ(w.cboPlataformaDB()->List(0), QStringLiteral("PostgreSQL"));
    const int sqlite = w.cboPlataformaDB()->findText(QStringLiteral("SQLite (base integrada)"));
    ASSERT_GE(sqlite, 2);
    auto* modelo = qobject_cast<QStandardItemModel*>(w.cboPlataformaDB()->model());
    ASSERT_NE(modelo, nullptr);
    EXPECT_TRUE(modelo->item(sqlite)->isEnabled());

    w.setCboPlataformaDB(0);
    w.eligeEntrada(0);
    EXPECT_EQ(w.CboPlataformaDB(), sqlite);
    w.setTxtUserId(QStringLiteral("DEPOSITO"));
    w.bcAceptar_Click();
    EXPECT_EQ(ado::engineSettings().engine, sql::Engine::SQLite);
    EXPECT_EQ(w.CboPlataformaDB(), 0);   // the engine in use, as the callers read it
    EXPECT_EQ(w.cboPlataformaDB()->List(0), QStringLiteral("SQLite (base integrada)"));
    ado::setEngineSettings(antes);
}

// ---- A registration whose connection the clerk corrects in its retry -------------------------

namespace {

// The login window's modal runs as the program runs them: the dialog shown
// modally for real (offscreen), the clerk's keys and clicks played inside
// its loop; message boxes answered from the script. A run nobody ends fails
// the test instead of hanging it. With `real` clear, the script plays the
// run without a loop of its own, as the tests' port does.
class PuertoModalReal : public ui::ScriptedPort {
public:
    explicit PuertoModalReal(bool real) : real_(real), guard_(*this) {
        onUnexpected = [](const QString& que) { ADD_FAILURE() << que.toStdString(); };
    }
    ~PuertoModalReal() override {
        if (!allAnswered())
            ADD_FAILURE() << "quedaron respuestas preparadas sin usar";
    }
    int runModal(ui::ModalWindow& w) override {
        auto* dlg = qobject_cast<QDialog*>(w.widget());
        if (!dlg || !real_)
            return ui::ScriptedPort::runModal(w);
        QTimer::singleShot(0, dlg, [this, &w] { ui::ScriptedPort::runModal(w); });
        QTimer vigia;
        vigia.setSingleShot(true);
        QObject::connect(&vigia, &QTimer::timeout, dlg, [dlg] {
            ADD_FAILURE() << "la ventana de acceso quedó abierta";
            dlg->reject();
        });
        vigia.start(30000);
        return dlg->exec();
    }

private:
    bool real_;
    ui::PortGuard guard_;
};

// The clerk clicks a box and types over what it holds.
void tecleaEnCaja(ctl::TextBox* caja, const QString& texto) {
    QTest::mouseClick(caja->editor(), Qt::LeftButton);
    QTest::keyClick(caja->editor(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(caja->editor(), texto);
}

void clicEnBoton(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }

// The sample's clerk, an application user: no server login.
void tecleaDeposito(app::FrmAcceso& w) {
    tecleaEnCaja(w.txtUserId(), QStringLiteral("DEPOSITO"));
    tecleaEnCaja(w.txtUserPassword(), QStringLiteral("deposito"));
}

struct CasoRegistro {
    const char* nombre;
    bool registrar;        // "Registrar"; otherwise "Conectar" on a first start
    bool listaPrevia;      // a list with a hand-written entry exists
    bool correctaListada;  // the corrected connection is listed already
    bool ejecucionReal;    // the window's runs are real modal loops
};

std::string nombreCasoRegistro(const ::testing::TestParamInfo<std::tuple<sql::Engine, CasoRegistro>>& i) {
    return std::string(std::get<0>(i.param) == sql::Engine::SQLite ? "SQLite_" : "PostgreSQL_") +
           std::get<1>(i.param).nombre;
}

} // namespace

// The clerk types a database that does not exist, answers Yes to the
// question whether to try again, corrects the database in the window shown
// again and connects: the list gains one entry, named for the database
// connected to (none when that one is listed already), and the caller (the
// database object's login, as at the start) is handed that database and
// opens it.
class RegistroCorregido : public ::testing::TestWithParam<std::tuple<sql::Engine, CasoRegistro>> {
protected:
    void SetUp() override {
        const sql::Engine motor = std::get<0>(GetParam());
        // Short: on the embedded engine the database's login is its name.
        const auto* prueba = ::testing::UnitTest::GetInstance()->current_test_info();
        correcta_ = QStringLiteral("acceso_norte_%1")
                        .arg(qHash(QString::fromLatin1(prueba->test_suite_name()) + QString::fromLatin1(prueba->name())),
                             0, 16);
        errada_ = QString(correcta_).replace(QStringLiteral("norte"), QStringLiteral("nrote"));
        if (!bd_.crea(motor, correcta_)) {
            if (motor == sql::Engine::PostgreSQL)
                SKIP_WITHOUT_POSTGRES(bd_.why.toStdString());
            FAIL() << bd_.why.toStdString();
        }
        db::setLoginWindowFactory([this]() -> db::LoginWindow& { return w_; });
        // As the program runs it: the server login is [LoginBase], derived
        // for every database as the start-up installs it; the clerk types
        // the application's user, a row of the users table.
        db::setLoginServidorDerivado(app::loginServidorDeBase);
        vexalon2::gArchivoIni().GrabaIni(QStringLiteral("ZT417mx.INI"), QStringLiteral("LoginBase"),
                                         QStringLiteral("Usuario"), bd_.usuario);
        vexalon2::gArchivoIni().GrabaIni(QStringLiteral("ZT417mx.INI"), QStringLiteral("LoginBase"),
                                         QStringLiteral("Clave"), bd_.password);
        bd_.exec(QStringLiteral("INSERT INTO TA_USUARIOS (NOMBRE, SISTEMA, ADMINISTRADOR) VALUES ('DEPOSITO', 'VEXA', 0)"));
    }
    void TearDown() override {
        db::setLoginServidorDerivado(nullptr);
        db::setLoginWindowFactory(nullptr);
        ado::setEngineSettings(motor_);
        app::gUsuarioLogeado.clear();
        app::gClaveUsuario.clear();
    }

    ado::EngineSettings motor_ = ado::engineSettings();
    settingstest::BaseDePrueba bd_;   // the corrected database, its folders and its login
    app::FrmAcceso w_;
    QString correcta_, errada_;
};

TEST_P(RegistroCorregido, TheListAndTheCallerGetTheDatabaseConnectedTo) {
    const CasoRegistro caso = std::get<1>(GetParam());
    const QString nombreCorrecta = app::nombreVisible(bd_.servidor, correcta_);
    QByteArray lista;
    if (caso.listaPrevia)
        lista += "SRV9 / ALMACEN,almacen,almacen,,srv9\r\n";
    if (caso.correctaListada)
        lista += (nombreCorrecta + QLatin1Char(',') + correcta_ + QLatin1Char(',') + correcta_ + QStringLiteral(",,") +
                  bd_.servidor + QStringLiteral("\r\n")).toLatin1();
    if (!lista.isEmpty())
        testsupport::escribeArchivo(app::rutaBases(), lista);

    PuertoModalReal ui(caso.ejecucionReal);
    app::FrmAcceso& w = w_;
    // The caller's window: the clerk types the connection with the
    // database mistyped, and registers it or connects.
    ui.answerModal(QStringLiteral("frmAcceso"), [&](ui::ModalWindow&) {
        w.show();
        tecleaDeposito(w);
        tecleaEnCaja(w.txtDbName(), errada_);
        tecleaEnCaja(w.txtServidor(), bd_.servidor);
        clicEnBoton(caso.registrar ? w.cmdRegistrar() : w.bcAceptar());
        if (caso.registrar) {
            // The registration leaves the window up with its list: the clerk
            // chooses the corrected connection and logs in on it.
            EXPECT_TRUE(w.isVisible());
            EXPECT_TRUE(w.cmdRegistrar()->isEnabled());
            const int fila = int(w.entradasLista().indexOf(nombreCorrecta));
            if (fila < 0) {
                ADD_FAILURE() << "sin la entrada de la base corregida: "
                              << w.entradasLista().join(QLatin1Char('|')).toStdString();
                clicEnBoton(w.bcCancelar());
                return 0;
            }
            QListWidget* l = w.lstBases();
            QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(l->item(fila)).center());
            EXPECT_EQ(w.TxtDbName(), correcta_);
            tecleaDeposito(w);
            clicEnBoton(w.bcAceptar());
        }
        return 1;
    });
    ui.answer(ui::Yes);   // " - Desea Intentarlo Nuevamente??? "
    // The same window, shown again by the retry, over the caller's: the
    // clerk corrects the database and connects.
    ui.answerModal(QStringLiteral("frmAcceso"), [&](ui::ModalWindow&) {
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.TxtDbName(), errada_);
        // The clerk's own user and password stay; the server login the
        // retry connects with is nobody's to see.
        EXPECT_EQ(w.TxtUserId(), QStringLiteral("DEPOSITO"));
        EXPECT_EQ(w.TxtUserPassword(), QStringLiteral("deposito"));
        if (caso.ejecucionReal) {
            EXPECT_FALSE(w.cmdRegistrar()->isEnabled());   // the registration beneath registers it
        }
        tecleaEnCaja(w.txtDbName(), correcta_);
        clicEnBoton(w.bcAceptar());
        return 1;
    });
    if (caso.correctaListada)
        ui.answer(ui::OK);

    // The start-up's connection: the server login of the database it names
    // (none yet), then the login window.
    db::DB_Dll& base = db::gBaseDatos();
    const db::LoginServidor login = app::loginServidorDeBase(base.gDbName);
    base.gUsuario = login.usuario;
    base.gUserPassWord = login.clave;
    base.OpenServerADODB(true, 3, QString(), true, true);

    // What was said: the retry's question about the mistyped database, once,
    // and the refusal of a connection listed already.
    const auto m = ui.messages();
    ASSERT_EQ(m.size(), caso.correctaListada ? 2u : 1u);
    EXPECT_EQ(m[0].title, QStringLiteral(" Error de Conexion a Base de Datos"));
    EXPECT_EQ(m[0].buttons, ui::Buttons::YesNo);
    EXPECT_EQ(m[0].icon, ui::Icon::Critical);
    // The engine's own words on the mistyped database (the server adds its
    // detail after them).
    const QString descripcion =
        std::get<0>(GetParam()) == sql::Engine::SQLite
            ? QStringLiteral("No existe la base de datos «%1» (%2/%1.sqlite).").arg(errada_, ado::engineSettings().dataFolder)
            : QStringLiteral("La base de datos «%1» no existe en el servidor «%2:%3».")
                  .arg(errada_, bd_.servidor, QString::number(ado::engineSettings().postgresPort));
    EXPECT_TRUE(m[0].text.startsWith(QStringLiteral(" Estado de Sql: 42000\rNumero de Error: -2147467259\r"
                                                    "Descripcion: ") + descripcion))
        << m[0].text.toStdString();
    EXPECT_TRUE(m[0].text.endsWith(QStringLiteral("\rCodigo Nativo: 4060\r - Desea Intentarlo Nuevamente??? ")))
        << m[0].text.toStdString();
    if (caso.correctaListada) {
        EXPECT_EQ(m[1].text, QStringLiteral("La conexion que intenta registrar ya existe "));
        EXPECT_EQ(m[1].title, QStringLiteral("Atencion"));
    }
    EXPECT_EQ(std::count_if(ui.shown().begin(), ui.shown().end(),
                            [](const ui::Shown& s) { return s.kind == ui::Shown::Modal; }),
              2);

    // The list: what it held, and the corrected connection once, read back
    // from the file (Windows-1252, CR LF).
    const QByteArray archivo = testsupport::leeArchivo(app::rutaBases());
    ASSERT_TRUE(archivo.startsWith(lista)) << archivo.constData();
    EXPECT_FALSE(archivo.contains(errada_.toLatin1())) << archivo.constData();
    EXPECT_FALSE(archivo.toUpper().contains(errada_.toUpper().toLatin1())) << archivo.constData();
    const auto bases = app::leeBases(app::rutaBases());
    const size_t previas = size_t(caso.listaPrevia) + size_t(caso.correctaListada);
    ASSERT_EQ(bases.size(), previas + (caso.correctaListada ? 0u : 1u)) << archivo.constData();
    EXPECT_EQ(archivo.count("\r\n"), qsizetype(bases.size()));
    EXPECT_EQ(archivo.count('\r'), qsizetype(bases.size()));
    if (!caso.correctaListada) {
        const app::BaseRegistrada& nueva = bases.back();
        EXPECT_EQ(nueva.nombre, nombreCorrecta);
        EXPECT_EQ(nueva.base, correcta_);
        EXPECT_EQ(nueva.usuario, correcta_);
        EXPECT_EQ(vexalon2::gUtiles().Desencripta(nueva.clave), correcta_);
        EXPECT_EQ(nueva.servidor, bd_.servidor);
    }

    // The caller was handed the corrected database and is open on it.
    EXPECT_TRUE(base.gOpenFlag);
    EXPECT_EQ(base.gDbName, correcta_);
    EXPECT_EQ(w.TxtDbName(), correcta_);
    EXPECT_EQ(app::gUsuarioLogeado, QStringLiteral("DEPOSITO"));
    EXPECT_EQ(app::gClaveUsuario, QStringLiteral("deposito"));
    EXPECT_EQ(base.gUsuario, bd_.usuario);   // the server login
    ado::Recordset rs = base.gCnn.Execute(QStringLiteral("SELECT COUNT(*) FROM TA_USUARIOS WHERE NOMBRE = 'DEPOSITO'"));
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs.Fields(0).Value().toInt(), 1);
    rs.Close();
}

INSTANTIATE_TEST_SUITE_P(
    Motores, RegistroCorregido,
    ::testing::Combine(::testing::Values(sql::Engine::SQLite, sql::Engine::PostgreSQL),
                       ::testing::Values(CasoRegistro{"RegistrarConLista", true, true, false, true},
                                         CasoRegistro{"RegistrarSinLista", true, false, false, true},
                                         CasoRegistro{"RegistrarYaListada", true, true, true, true},
                                         CasoRegistro{"ConectarSinLista", false, false, false, true},
                                         CasoRegistro{"RegistrarConListaGuion", true, true, false, false},
                                         CasoRegistro{"ConectarSinListaGuion", false, false, false, false})),
    nombreCasoRegistro);

// A database on a server port that is not the engine's own: registered with
// the port in the port box, it is reached there, and so is its entry chosen
// in a window opened later (as after a restart).
TEST(FrmAccesoPuerto, ARegisteredDatabaseIsReachedOnItsOwnPort) {
    settingstest::BaseDePrueba bd;
    const QString nombre = settingstest::nombreUnico("acceso_puerto");
    if (!bd.crea(sql::Engine::PostgreSQL, nombre))
        SKIP_WITHOUT_POSTGRES(bd.why.toStdString());
    const ado::EngineSettings antes = ado::engineSettings();
    const QString puerto = QString::number(antes.postgresPort);
    ASSERT_NE(puerto, QStringLiteral("5432"));
    // The engine's own port is the usual one: only the window names the
    // server's.
    ado::EngineSettings s = antes;
    s.postgresPort = 0;
    ado::setEngineSettings(s);
    vexalon2::gArchivoIni().GrabaIni(QStringLiteral("ZT417mx.INI"), QStringLiteral("LoginBase"), QStringLiteral("Usuario"),
                                     bd.usuario);
    vexalon2::gArchivoIni().GrabaIni(QStringLiteral("ZT417mx.INI"), QStringLiteral("LoginBase"), QStringLiteral("Clave"),
                                     bd.password);
    db::setLoginServidorDerivado(app::loginServidorDeBase);
    Globales g;
    auto ventana = std::make_unique<app::FrmAcceso>();
    db::setLoginWindowFactory([&]() -> db::LoginWindow& { return *ventana; });
    db::DB_Dll& base = db::gBaseDatos();
    // The start-up's login window: the clerk does his steps, logs in as
    // DEPOSITO and nothing is said.
    const auto entra = [&](const std::function<void(app::FrmAcceso&)>& pasos) {
        PuertoModalReal ui(true);
        ui.answerModal(QStringLiteral("frmAcceso"), [&](ui::ModalWindow&) {
            app::FrmAcceso& w = *ventana;
            w.show();
            pasos(w);
            tecleaDeposito(w);
            clicEnBoton(w.bcAceptar());
            return 1;
        });
        const db::LoginServidor login = app::loginServidorDeBase(QString());
        base.gServidor.clear();
        base.gDbName.clear();
        base.gUsuario = login.usuario;
        base.gUserPassWord = login.clave;
        base.OpenServerADODB(true, 3, QString(), true, true);
        EXPECT_TRUE(ui.messages().empty()) << (ui.messages().empty() ? "" : ui.messages().front().text.toStdString());
    };

    entra([&](app::FrmAcceso& w) {
        EXPECT_EQ(w.TxtPuerto(), QStringLiteral("5432"));
        tecleaDeposito(w);
        tecleaEnCaja(w.txtDbName(), nombre);
        tecleaEnCaja(w.txtServidor(), bd.servidor);
        tecleaEnCaja(w.txtPuerto(), puerto);
        clicEnBoton(w.cmdRegistrar());
        EXPECT_EQ(w.entradasLista(), QStringList{app::nombreVisible(bd.servidor, nombre)});
    });
    EXPECT_TRUE(base.gOpenFlag);
    EXPECT_EQ(base.gServidor, bd.servidor + QLatin1Char(':') + puerto);
    const auto bases = app::leeBases(app::rutaBases());
    ASSERT_EQ(bases.size(), 1u);
    EXPECT_EQ(bases[0].servidor, bd.servidor + QLatin1Char(':') + puerto);
    base.gCnn.Close();

    // Later, in a window of its own: the clerk clicks the entry and connects.
    ventana = std::make_unique<app::FrmAcceso>();
    entra([&](app::FrmAcceso& w) {
        QListWidget* l = w.lstBases();
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(l->item(0)).center());
        EXPECT_EQ(w.txtServidor()->Text(), bd.servidor);
        EXPECT_EQ(w.TxtPuerto(), puerto);
    });
    EXPECT_TRUE(base.gOpenFlag);
    EXPECT_EQ(base.gDbName, nombre);
    EXPECT_EQ(app::gUsuarioLogeado, QStringLiteral("DEPOSITO"));
    EXPECT_EQ(app::leeBases(app::rutaBases()).size(), 1u);

    db::setLoginWindowFactory(nullptr);
    db::setLoginServidorDerivado(nullptr);
    ventana.reset();
    ado::setEngineSettings(antes);
}
