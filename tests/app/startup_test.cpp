// The program's start-up end to end on a SQLite database of the suite's
// schema: parameter string, connection, user check with its further tries in
// the login window, access row; and the main window that runs it.
#include "app/applogin.h"
#include "app/display.h"
#include "app/globals.h"
#include "app/mainwindow.h"
#include "app/startup.h"
#include "app/bases.h"
#include "app/frmacceso.h"
#include "db/dbdll.h"
#include "platform/ado/connection_text.h"
#include "platform/ado/engine_settings.h"
#include "platform/companion/archivoini.h"
#include "platform/companion/globales.h"
#include "schema/schema.h"
#include "platform/controls/statusbar.h"
#include "platform/controls/textbox.h"
#include "platform/vb/convert.h"
#include "settings_fixture.h"
#include "support/helpers.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QPixmap>
#include <QListWidget>
#include <QTest>

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include <gtest/gtest.h>

namespace {

using app::leeParametros;

// The keywords come in mixed case, with stray text such as vexa@ between them and blanks around
// some equals signs. A value is what follows its keyword up to the next semicolon, without equals
// signs and outer blanks, so "@UsuarioLogeado = ANA;" gives ANA.
TEST(Parametros, KeywordsAreFoundAnywhereWithoutCaseUpToTheirSemicolon) {
    const app::ParametrosInicio p =
        leeParametros(QStringLiteral(" ; @server= SRV:1433; @dbname= EMP; @usuario= ANA; @Password= cla=ve; "
                                     "@ParametroAdicional= X; vexa@ ; @UsuarioLogeado = ANA; @Caja=2;"));
    EXPECT_EQ(p.servidor, QStringLiteral("SRV:1433"));
    EXPECT_EQ(p.dbName, QStringLiteral("EMP"));
    EXPECT_EQ(p.usuario, QStringLiteral("ANA"));
    EXPECT_EQ(p.usuarioLogeado, QStringLiteral("ANA"));
    EXPECT_EQ(p.password, QStringLiteral("clave"));   // every "=" goes
    EXPECT_EQ(p.parametroAdicional, QStringLiteral("X"));
    EXPECT_EQ(p.caja, QStringLiteral("2"));
    EXPECT_FALSE(p.sinCorte);
    EXPECT_EQ(app::cadenaODBC(QStringLiteral("EMP"), QStringLiteral("EMP"), QStringLiteral("EMP")),
              QStringLiteral("DSN=EMP; UID=EMP; PWD=EMP"));
}

TEST(Parametros, PasswordsStayWholeInTheBuiltConnectionTexts) {
    // A password with ';', '=' or quotes is one value: it adds no keyword,
    // cannot break the text, and the reported text carries none of it.
    for (const char* clave : {"ab;cd;", "s3cr;et=x", "a\"b;Server=otro", "it's"}) {
        SCOPED_TRACE(clave);
        const QString c = QString::fromUtf8(clave);
        const QString oracle = app::textoOracle(QStringLiteral("XE"), QStringLiteral("U"), c);
        // The built text is parsed back, so what counts is how a reader of connection texts splits
        // it, not how the password was quoted. A password that broke out would show as a changed
        // server or user, or as an entry in others.
        const ado::ConnectionText t = ado::parseConnectionText(oracle);
        EXPECT_EQ(t.password, c);
        EXPECT_EQ(t.server, QStringLiteral("XE"));
        EXPECT_EQ(t.user, QStringLiteral("U"));
        EXPECT_TRUE(t.others.isEmpty());
        EXPECT_EQ(ado::withoutPassword(oracle), QStringLiteral("Provider=OraOLEDB.Oracle.1;Data Source=XE;User Id=U;"));

        const QString odbc = app::cadenaODBC(QStringLiteral("EMP"), QStringLiteral("EMP"), c);
        const auto pares = ado::connectionPairs(odbc);
        // Fatal on purpose, since the checks below index the third pair. The exact count also
        // catches a password that was split into further pairs.
        ASSERT_EQ(pares.size(), 3u);
        EXPECT_EQ(pares[2].key, QStringLiteral("PWD"));
        EXPECT_EQ(pares[2].value, c);
    }
    // A password without special characters goes in bare, with no quotes around it.
    EXPECT_EQ(app::textoOracle(QStringLiteral("XE"), QStringLiteral("U"), QStringLiteral("clave")),
              QStringLiteral("Provider=OraOLEDB.Oracle.1;Data Source=XE;User Id=U;Password=clave;"));
}

TEST(Parametros, EdgesOfOneKeyword) {
    struct Caso {
        const char* cadena;
        const char* clave;
        // nullopt means that no value was obtained, while an empty text means that the keyword is
        // there with nothing before its semicolon. "@Caja=;" gives the second, a string without
        // @Caja the first.
        std::optional<QString> valor;
        bool sinCorte;
    };
    // @ParametroAdicional is the exception that needs no semicolon, but it is cut to 18
    // characters: the 23 of the long case lose "ijKLM". In the last case the search for @Usuario
    // stops inside @UsuarioLogeado, takes "Logeado=ANA" and drops the equals sign, which gives
    // LogeadoANA; the real @usuario after it is not reached.
    const Caso casos[] = {
        {"@SERVER=x;", "@Server", QStringLiteral("x"), false},
        {"@Caja=;", "@Caja", QStringLiteral(""), false},
        {"@Server=a;", "@Caja", std::nullopt, false},
        {"@Server=a; @Caja=5", "@Caja", std::nullopt, true},   // cannot be cut: left as it was
        {"@ParametroAdicional=ABC", "@ParametroAdicional", QStringLiteral("ABC"), false},
        {"@ParametroAdicional=0123456789abcdefghijKLM", "@ParametroAdicional", QStringLiteral("0123456789abcdefgh"),
         false},
        // The first "@Usuario" is the one inside "@UsuarioLogeado".
        {"@UsuarioLogeado=ANA; @usuario=EMP;", "@Usuario", QStringLiteral("LogeadoANA"), false},
    };
    for (const Caso& c : casos) {
        bool sinCorte = false;
        EXPECT_EQ(app::valorParametro(QString::fromLatin1(c.cadena), QString::fromLatin1(c.clave), &sinCorte), c.valor)
            << c.cadena;
        EXPECT_EQ(sinCorte, c.sinCorte) << c.cadena;
    }
    // Without "@Caja" the register is "1"; with one that cannot be cut it is left alone.
    EXPECT_EQ(leeParametros(QStringLiteral("@Server=a;")).caja, QStringLiteral("1"));
    // The default "1" stands in for an absent keyword alone; a keyword that is present but cannot
    // be cut yields no value, so a caller can tell the two apart.
    EXPECT_EQ(leeParametros(QStringLiteral("@Server=a; @Caja=5")).caja, std::nullopt);
    EXPECT_EQ(leeParametros(QStringLiteral("@Server=a;")).password, std::nullopt);
}

TEST(Parametros, SectionOfTheIniIsCutToFifty) {
    EXPECT_EQ(app::seccionIni(QStringLiteral("pc1"), QStringLiteral("ana")), QStringLiteral("PC1|ANA"));
    // 30 characters, the bar and 30 more make 61, which are cut to 50. Long machine and user names
    // can thus lose the end of the user part.
    EXPECT_EQ(app::seccionIni(QString(30, QLatin1Char('p')), QString(30, QLatin1Char('u'))).size(), 50);
}

TEST(Parametros, DatabaseLoginIsASettingWhoseDefaultIsTheDatabaseName) {
    testsupport::CarpetasPrueba carpetas;
    EXPECT_EQ(app::usuarioLoginBase(QStringLiteral("EMP")), QStringLiteral("EMP"));
    EXPECT_EQ(app::claveLoginBase(QStringLiteral("EMP")), QStringLiteral("EMP"));
    vexalon2::gArchivoIni().GrabaIni(QStringLiteral("ZT417mx.INI"), QStringLiteral("LoginBase"), QStringLiteral("Usuario"),
                                    QStringLiteral("lector"));
    vexalon2::gArchivoIni().GrabaIni(QStringLiteral("ZT417mx.INI"), QStringLiteral("LoginBase"), QStringLiteral("Clave"),
                                    QStringLiteral("s3creto"));
    // The argument is the same as before the settings were written, so the INI value wins over the
    // database name as soon as it exists.
    EXPECT_EQ(app::usuarioLoginBase(QStringLiteral("EMP")), QStringLiteral("lector"));
    EXPECT_EQ(app::claveLoginBase(QStringLiteral("EMP")), QStringLiteral("s3creto"));
}

// ---- End to end -----------------------------------------------------------------------------

const QString kMensajeInicial =
    QStringLiteral("El usuario o clave en la base de datos es incorrecto!\r\nIntentelo nuevamente");
// Told after a failed check of what was typed in the login window, whereas the text above answers
// a password that came with the parameter string. The tests tell the two roads apart by the order
// of these texts.
const QString kIncorrecta = QStringLiteral("Usuario o Clave incorrecta");
const QString kDemasiados =
    QStringLiteral("Demasiados intentos para iniciar sesión!\r\nComuniquese con el administrador de sistemas");

// Runs the real start-up against a fresh SQLite database whose one user is ANA. A test first
// queues the replies, answer and answerWith for messages and answerModal for windows, then calls
// inicia and examines the exit code, the texts shown, the globals and the rows left behind.
// Replies must be queued in the order in which the start-up will ask for them.
class Inicio : public ::testing::Test {
protected:
    void SetUp() override {
        if (!bd_.crea(sql::Engine::SQLite, settingstest::nombreUnico("su")))
            FAIL() << bd_.why.toStdString();
        // sodium_init gives 0 the first time and 1 when the library is already initialised, as
        // happens from the second test on in one process; a negative number is the failure.
        ASSERT_EQ(sodium_init() >= 0, true);
        char hash[crypto_pwhash_STRBYTES];
        // The 7 is the length of the password text and must change with it. The minimum cost
        // limits keep the hashing short, as it runs again for each test.
        ASSERT_EQ(crypto_pwhash_str(hash, "secreta", 7, crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN), 0);
        bd_.exec(QStringLiteral("INSERT INTO TA_USUARIOS (NOMBRE, SISTEMA, PASSWORD, ADMINISTRADOR) "
                                "VALUES ('ANA', 'VEXA', '%1', 0)")
                     .arg(QString::fromLatin1(hash)));
        // These globals outlive a test, so a value left by an earlier login could make a later
        // check pass by accident.
        app::gUsuarioLogeado.clear();
        app::gClaveUsuario.clear();
        app::gCaja.clear();
        app::gParametroAdicional.clear();
        app::gCadenaODBC.clear();
        app::gIdControlAcceso = 0;
    }
    void TearDown() override {
        // Also reached when the start-up ended halfway by an exception, so the display is closed
        // here whatever its state. Closing comes before the release because it still needs the
        // object.
        app::gCartel().CartelCerrar();
        app::liberaCartel();
    }

    // Supplies the server and database with their semicolons; the caller's own values have to
    // bring theirs, or they cannot be cut.
    QString cadena(const QString& resto) const {
        return QStringLiteral("@server=local:1433; @dbname=") + bd_.base + QStringLiteral("; ") + resto;
    }
    // Runs the start-up; the exit code when it ended the process, else -1.
    int inicia(const QString& parametros) {
        QString connString;
        try {
            app::IniciaAplicacion(false, parametros, connString, 3);
        } catch (const ui::ProcessEnded& e) {
            // Ending the process arrives as an exception, so the test process survives and can
            // compare the code. The -1 below marks a start-up that returned normally, which works
            // as long as no exit code is -1.
            return e.exitCode;
        }
        return -1;
    }
    // The user's part in the login window: checks what it shows, then types.
    void tipea(const QString& usuario, const QString& clave, bool aceptar = true, QString* usuarioMostrado = nullptr,
               QString* baseMostrada = nullptr) {
        // The lambda runs later, inside inicia, so the texts are captured by value. The two
        // pointers are copied as well, but what they point to belongs to the test and must still
        // exist then.
        ui_->answerModal(QStringLiteral("frmAcceso"), [=](ui::ModalWindow& m) {
            auto& w = dynamic_cast<db::LoginWindow&>(m);
            if (usuarioMostrado)
                *usuarioMostrado = w.TxtUserId();
            if (baseMostrada)
                *baseMostrada = w.TxtDbName();
            w.setTxtUserId(usuario);
            w.setTxtUserPassword(clave);
            // The accepted flag and the modal result are kept in agreement, so the login code sees
            // the same decision whichever of the two it reads.
            w.setAceptar(aceptar);
            return aceptar ? 1 : 0;
        });
    }
    // A second company of the suite on the same server, with its own ANA.
    QString otraEmpresa(const char* claveAna) const {
        // An empty name reports any failure on the way, so callers assert on it before they use
        // the database.
        const QString otra = settingstest::nombreUnico("su2");
        if (!ado::createSqliteDatabase(otra))
            return {};
        ado::Connection cn;
        cn.Open(bd_.texto(otra));
        {
            // The inner block ends the life of this handle before cn.Close(): Qt warns about, and
            // may break, queries on a connection that is removed while copies of it are still
            // held.
            QSqlDatabase qdb = cn.database();
            QString why;
            if (!schema::create(qdb, sql::Engine::SQLite, &why))
                return {};
        }
        char hash[crypto_pwhash_STRBYTES];
        if (crypto_pwhash_str(hash, claveAna, std::strlen(claveAna), crypto_pwhash_OPSLIMIT_MIN,
                              crypto_pwhash_MEMLIMIT_MIN) != 0)
            return {};
        cn.Execute(QStringLiteral("INSERT INTO TA_USUARIOS (NOMBRE, SISTEMA, PASSWORD) VALUES ('ANA', 'VEXA', '%1')")
                       .arg(QString::fromLatin1(hash)));
        cn.Close();
        return otra;
    }
    // The clerk's part in the program's own login window, with real clicks
    // and keys: the registered connection `entrada` (none: -1), then user,
    // password and "Conectar".
    static std::function<int(ui::ModalWindow&)> manos(const QString& usuario, const QString& clave, int entrada = -1) {
        return [=](ui::ModalWindow& m) {
            auto& w = dynamic_cast<app::FrmAcceso&>(m);
            w.show();
            // Simulated clicks need a window that is really on the screen, so the hands wait for
            // it to be exposed first.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
            if (entrada >= 0) {
                QListWidget* lista = w.lstBases();
                // visualItemRect is given in the viewport's coordinates, so the click goes to the
                // viewport and not to the list widget around it.
                QTest::mouseClick(lista->viewport(), Qt::LeftButton, {},
                                  lista->visualItemRect(lista->item(entrada)).center());
            }
            for (const auto& [caja, texto] : {std::pair{w.txtUserId(), usuario}, std::pair{w.txtUserPassword(), clave}}) {
                QWidget* editor = caja->editor();
                QTest::mouseClick(editor, Qt::LeftButton);
                // The window may come with a user or password already filled in; selecting all and
                // deleting makes the typed text replace it instead of being added to it.
                QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(editor, Qt::Key_Backspace);
                QTest::keyClicks(editor, texto);
            }
            QTest::mouseClick(w.bcAceptar(), Qt::LeftButton);
            return w.result();
        };
    }
    // Whether the login window is in sight, noted at each message that
    // answers through it.
    std::function<int()> mira(std::vector<bool>& visible) {
        // The vector is held by reference and grows by one entry per message, so it must outlive
        // the start-up run. Its size then tells how many messages were noted.
        return [&visible] {
            QWidget* w = db::loginWindow().widget();
            visible.push_back(w && w->isVisible());
            return int(ui::OK);
        };
    }
    long modales() {
        return std::count_if(ui_->shown().begin(), ui_->shown().end(),
                             [](const ui::Shown& s) { return s.kind == ui::Shown::Modal; });
    }
    long cuenta(const QString& sql) const { return vb::CLng(bd_.valor(sql)); }
    long filasAcceso() const { return cuenta(QStringLiteral("SELECT COUNT(*) FROM Control_Acceso")); }
    // Counts in the fixture's own database. A test that logs in to a second company has to query
    // that one separately.
    long intentosFallidos() const {
        return cuenta(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTEACCIONES WHERE TIPO_ACCION = 'A' AND "
                                     "SYSTEMUSER = 'Intento de inicio de sesion fallido'"));
    }
    std::vector<QString> textos() {
        std::vector<QString> t;
        for (const ui::Shown& s : ui_->messages())
            t.push_back(s.text);
        return t;
    }

    settingstest::BaseDePrueba bd_;
    testsupport::ScriptedUi ui_;
};

TEST_F(Inicio, LauncherStringLogsInAndFillsTheGlobals) {
    EXPECT_EQ(inicia(QStringLiteral(" ; @server=local:1433; @dbname=") + bd_.base
                     + QStringLiteral("; @usuario=ANA; @Password=secreta; @ParametroAdicional=X; vexa@ ; "
                                      "@UsuarioLogeado = ANA; @Caja=2;")),
              -1);
    const db::DB_Dll& b = db::gBaseDatos();
    EXPECT_TRUE(b.gOpenFlag);
    // The port is not kept in the server name: "local:1433" becomes "local". The login below
    // equals the database name because no LoginBase setting is written here.
    EXPECT_EQ(b.gServidor, QStringLiteral("local"));
    EXPECT_EQ(b.gDbName, bd_.base);
    EXPECT_EQ(b.gUsuario, bd_.base);
    EXPECT_EQ(b.gUserPassWord, bd_.base);
    EXPECT_EQ(app::gUsuarioLogeado, QStringLiteral("ANA"));
    EXPECT_EQ(app::gClaveUsuario, QStringLiteral("secreta"));
    EXPECT_EQ(app::gParametroAdicional, QStringLiteral("X"));
    EXPECT_EQ(app::gCaja, QStringLiteral("2"));
    EXPECT_EQ(app::gCadenaODBC, QStringLiteral("DSN=%1; UID=%1; PWD=%1").arg(bd_.base));
    EXPECT_TRUE(ui_->messages().empty());
    EXPECT_TRUE(QFileInfo::exists(app::carpetaPrograma() + QStringLiteral("consultas.kvx")));

    // The progress display opened with its lines and closed last.
    const auto& shown = ui_->shown();
    // Fatal because front() and back() on an empty list are undefined.
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front().kind, ui::Shown::ProgressStart);
    EXPECT_EQ(shown.front().title, QStringLiteral("Conectando Base de Datos"));
    EXPECT_EQ(shown.back().kind, ui::Shown::ProgressClose);

    ASSERT_GT(app::gIdControlAcceso, 0);
    // Copied before the program is ended, so the last query names the same row whatever happens to
    // the global. EGRESO is null while the session runs and filled by FinalizaAplicacion.
    const qint32 id = app::gIdControlAcceso;
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM Control_Acceso WHERE ID = %1 AND USUARIO = 'ANA' AND EGRESO IS NULL")
                         .arg(id)),
              1);
    app::FinalizaAplicacion();
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM Control_Acceso WHERE ID = %1 AND EGRESO IS NOT NULL").arg(id)), 1);
}

TEST_F(Inicio, WithoutServerTheLoginWindowAsksAndCancellingEnds) {
    // "Cancelar" there ends as a cancelled login (--help lists 3).
    tipea(QString(), QString(), false);
    EXPECT_EQ(inicia(QStringLiteral(" ; vexa@")), app::kSalidaAccesoCancelado);
    EXPECT_TRUE(ui_->allAnswered());
    // The default register is already set although nobody logged in, so the parameter string is
    // read before the login window asks.
    EXPECT_EQ(app::gCaja, QStringLiteral("1"));
    EXPECT_EQ(filasAcceso(), 0);
}

// A parameter string whose values lack their ";" is told, naming the
// keywords (never their values), and the login window then asks.
TEST_F(Inicio, AMalformedParameterStringIsTold) {
    ui_->answer(ui::OK);
    // A marker that no window would show. It tells a window that came up with an empty user from
    // one that did not come up at all.
    QString mostrado = QStringLiteral("<no se mostró>");
    tipea(QString(), QString(), false, &mostrado);
    EXPECT_EQ(inicia(QStringLiteral("@Server=local:1433 @DbName=") + bd_.base + QStringLiteral(" @Usuario=ANA @Password=x9")),
              app::kSalidaAccesoCancelado);
    ASSERT_EQ(ui_->messages().size(), 1u);
    const ui::Shown m = ui_->messages()[0];
    EXPECT_TRUE(m.text.startsWith(QStringLiteral("La cadena de parámetros no se pudo leer: a @Server, @DbName, "
                                                 "@Usuario, @Password le falta el \";\"")))
        << m.text.toStdString();
    EXPECT_FALSE(m.text.contains(QStringLiteral("x9")));
    EXPECT_EQ(m.icon, ui::Icon::Exclamation);
    EXPECT_EQ(mostrado, QString());
}

// The login window's server login is derived from the database: the window
// asks for the person's user and password and never shows that login.
TEST_F(Inicio, TheLoginWindowNeverShowsTheServerLogin) {
    auto graba = [](const char* clave, const QString& valor) {
        vexalon2::gArchivoIni().GrabaIni(QStringLiteral("ZT417mx.INI"), QStringLiteral("LoginBase"),
                                        QString::fromLatin1(clave), valor);
    };
    graba("Usuario", QStringLiteral("rolservidor"));
    graba("Clave", QStringLiteral("claverol"));
    QString usuario = QStringLiteral("<no se mostró>"), clave = QStringLiteral("<no se mostró>");
    ui_->answerModal(QStringLiteral("frmAcceso"), [&](ui::ModalWindow& m) {
        auto& w = dynamic_cast<db::LoginWindow&>(m);
        usuario = w.TxtUserId();
        clave = w.TxtUserPassword();
        w.setAceptar(false);
        return 0;
    });
    EXPECT_EQ(inicia(QStringLiteral(" ; vexa@")), app::kSalidaAccesoCancelado);
    // Blanked as soon as the start-up has ended, so the login set above does not reach a later
    // test through the INI file.
    graba("Usuario", QString());
    graba("Clave", QString());
    EXPECT_EQ(usuario, QString());
    EXPECT_EQ(clave, QString());
}

// A wrong password is told with the login window still in sight behind
// the message, and the window goes out of sight once the user is in.
TEST_F(Inicio, TheLoginWindowStaysInSightBehindItsMessages) {
    testsupport::escribeArchivo(app::rutaBases(), "LOCAL / EMP,EMP,EMP,,local\r\n");
    app::instalaVentanaAcceso();
    // Calls the button's handler directly instead of clicking, so the login window's own code runs
    // and decides about its visibility. The window must be an FrmAcceso, which is why
    // instalaVentanaAcceso comes first.
    auto juega = [](const QString& usuario, const QString& clave) {
        return [=](ui::ModalWindow& m) {
            auto& w = dynamic_cast<app::FrmAcceso&>(m);
            w.setTxtUserId(usuario);
            w.setTxtUserPassword(clave);
            w.bcAceptar_Click();
            return 1;
        };
    };
    ui_->answer(ui::OK);
    ui_->answerModal(QStringLiteral("frmAcceso"), juega(QStringLiteral("ANA"), QStringLiteral("mala")));
    bool visible = false;
    // Queued between the two windows, so it answers the message about the wrong password and looks
    // at the window at that very moment.
    ui_->answerWith([&] {
        visible = db::loginWindow().widget()->isVisible();
        return int(ui::OK);
    });
    ui_->answerModal(QStringLiteral("frmAcceso"), juega(QStringLiteral("ANA"), QStringLiteral("secreta")));
    EXPECT_EQ(inicia(cadena(QStringLiteral("@usuario=ANA; @Password=otra;"))), -1);
    // Read before the factory is reset, because the window asked about belongs to the factory
    // installed above.
    const bool visibleAlFinal = db::loginWindow().widget()->isVisible();
    db::setLoginWindowFactory(nullptr);
    EXPECT_TRUE(visible);
    EXPECT_FALSE(visibleAlFinal);
    EXPECT_EQ(textos(), (std::vector<QString>{kMensajeInicial, kIncorrecta}));
}

TEST_F(Inicio, CancelledLoginEndsWithoutMessageOrRow) {
    // A password equal to the database name is checked like any other.
    ui_->answer(ui::OK);
    QString mostrado, base;
    tipea(QString(), QString(), false, &mostrado, &base);
    EXPECT_EQ(inicia(cadena(QStringLiteral("@usuario=ANA; @Password=") + bd_.base + QStringLiteral(";"))),
              app::kSalidaAccesoCancelado);
    EXPECT_EQ(textos(), std::vector<QString>{kMensajeInicial});
    EXPECT_EQ(mostrado, QStringLiteral("ANA"));
    EXPECT_EQ(base, bd_.base);
    EXPECT_EQ(filasAcceso(), 0);
    // The refused password came with the parameter string and the window was cancelled, so no
    // failed attempt is recorded.
    EXPECT_EQ(intentosFallidos(), 0);
}

TEST_F(Inicio, ThreeFailedTriesEndAfterTellingTheUser) {
    ui_->answer(ui::OK);
    // Each round queues one window and the message that follows it. With the first message and the
    // closing one that makes five messages for three windows.
    for (int i = 0; i < 3; ++i) {
        tipea(QStringLiteral("ANA"), QStringLiteral("mala"));
        ui_->answer(ui::OK);
    }
    ui_->answer(ui::OK);
    EXPECT_EQ(inicia(cadena(QStringLiteral("@usuario=ANA; @Password=otra;"))), app::kSalidaDemasiadosIntentos);
    EXPECT_EQ(textos(), (std::vector<QString>{kMensajeInicial, kIncorrecta, kIncorrecta, kIncorrecta, kDemasiados}));
    const auto m = ui_->messages();
    EXPECT_EQ(m[0].title, QStringLiteral("Atencion!"));
    EXPECT_EQ(m[0].icon, ui::Icon::Critical);
    EXPECT_EQ(m[1].title, QStringLiteral("Atencion"));
    EXPECT_EQ(m[1].icon, ui::Icon::Information);
    EXPECT_EQ(m[4].title, QStringLiteral("Atencion!"));
    EXPECT_EQ(m[4].icon, ui::Icon::Critical);
    // Four passwords were refused, but the one from the parameter string does not count, which
    // leaves three.
    EXPECT_EQ(intentosFallidos(), 3);
    EXPECT_EQ(filasAcceso(), 0);
}

TEST_F(Inicio, RightPasswordOnASecondTryLogsIn) {
    ui_->answer(ui::OK);
    tipea(QStringLiteral("ANA"), QStringLiteral("mala"));
    ui_->answer(ui::OK);
    tipea(QStringLiteral("ana"), QStringLiteral("secreta"));
    EXPECT_EQ(inicia(cadena(QStringLiteral("@usuario=ANA; @Password=otra;"))), -1);
    EXPECT_EQ(textos(), (std::vector<QString>{kMensajeInicial, kIncorrecta}));
    EXPECT_EQ(intentosFallidos(), 1);
    // The global keeps the name as it was typed, in small letters, while the access row is found
    // under ANA.
    EXPECT_EQ(app::gUsuarioLogeado, QStringLiteral("ana"));
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM Control_Acceso WHERE ID = %1 AND USUARIO = 'ANA'")
                         .arg(app::gIdControlAcceso)),
              1);
}

TEST_F(Inicio, UserWithoutPasswordIsAskedForItAtOnce) {
    QString mostrado;
    tipea(QStringLiteral("ANA"), QStringLiteral("secreta"), true, &mostrado);
    EXPECT_EQ(inicia(cadena(QStringLiteral("@usuario=ANA; vexa@"))), -1);
    // Without any @Password there is nothing to refuse, so the window opens with no message before
    // it. An @Password that is present but blank takes another road, as the test of MUDO shows.
    EXPECT_TRUE(ui_->messages().empty());
    EXPECT_EQ(mostrado, QStringLiteral("ANA"));
    EXPECT_EQ(filasAcceso(), 1);
}

TEST_F(Inicio, BuiltInLoginIsNotOfferedAgainAfterTheServerRefusedIt) {
    // No "Suite" user here: the built-in login is refused, and the login
    // window then shows the user but not the built-in password.
    ui_->answer(ui::OK);
    QString claveMostrada = QStringLiteral("<no se mostró>");
    ui_->answerModal(QStringLiteral("frmAcceso"), [&](ui::ModalWindow& m) {
        auto& w = dynamic_cast<db::LoginWindow&>(m);
        claveMostrada = w.TxtUserPassword();
        w.setTxtUserId(QStringLiteral("ANA"));
        w.setTxtUserPassword(QStringLiteral("secreta"));
        w.setAceptar(true);
        return 1;
    });
    EXPECT_EQ(inicia(cadena(QStringLiteral("@usuario= Suite; @Password= quetzal; vexa@"))), -1);
    EXPECT_EQ(textos(), std::vector<QString>{kMensajeInicial});
    EXPECT_EQ(claveMostrada, QString());
    EXPECT_EQ(app::gUsuarioLogeado, QStringLiteral("ANA"));

    // Any other refused password is shown again, as the user typed it.
    ui_->clear();
    ui_->answer(ui::OK);
    claveMostrada = QStringLiteral("<no se mostró>");
    ui_->answerModal(QStringLiteral("frmAcceso"), [&](ui::ModalWindow& m) {
        auto& w = dynamic_cast<db::LoginWindow&>(m);
        claveMostrada = w.TxtUserPassword();
        w.setTxtUserPassword(QStringLiteral("secreta"));
        w.setAceptar(true);
        return 1;
    });
    // Makes the second run connect again as a new process would, instead of finding the connection
    // of the first run open.
    db::gBaseDatos().gOpenFlag = false;
    EXPECT_EQ(inicia(cadena(QStringLiteral("@usuario= ANA; @Password= quetzal; vexa@"))), -1);
    EXPECT_EQ(claveMostrada, QStringLiteral("quetzal"));
}

TEST_F(Inicio, UserWithoutStoredPasswordIsToldToAskTheAdministrator) {
    bd_.exec(QStringLiteral("INSERT INTO TA_USUARIOS (NOMBRE, SISTEMA, PASSWORD, ADMINISTRADOR) "
                            "VALUES ('MUDO', 'VEXA', NULL, 0)"));
    // Two messages come before the window: the advice about the missing password, then the usual
    // refusal. The order of the replies has to match.
    ui_->answer(ui::OK).answer(ui::OK);
    tipea(QString(), QString(), false);
    EXPECT_EQ(inicia(cadena(QStringLiteral("@usuario=MUDO; @Password=; vexa@"))), app::kSalidaAccesoCancelado);
    EXPECT_EQ(textos(), (std::vector<QString>{app::mensajeUsuarioSinClave(QStringLiteral("MUDO")), kMensajeInicial}));
    EXPECT_EQ(filasAcceso(), 0);
}

TEST_F(Inicio, AnotherDatabaseTypedInTheLoginWindowIsConnectedAndCheckedThere) {
    // A second company with its own ANA. The typed user is checked on the
    // connected database first, then again on the typed one.
    const QString otra = otraEmpresa("secreta");
    ASSERT_FALSE(otra.isEmpty());
    ui_->answer(ui::OK);
    ui_->answerModal(QStringLiteral("frmAcceso"), [&](ui::ModalWindow& m) {
        auto& w = dynamic_cast<db::LoginWindow&>(m);
        w.setTxtDbName(otra);
        w.setTxtUserId(QStringLiteral("ANA"));
        w.setTxtUserPassword(QStringLiteral("secreta"));
        w.setAceptar(true);
        return 1;
    });
    EXPECT_EQ(inicia(cadena(QStringLiteral("@usuario=ANA; @Password=mala;"))), -1);
    // The check against the typed database passes without a further message; the one text belongs
    // to the launcher's refused password.
    EXPECT_EQ(textos(), std::vector<QString>{kMensajeInicial});
    EXPECT_EQ(db::gBaseDatos().gDbName, otra);
    EXPECT_EQ(db::gBaseDatos().gUsuario, otra);   // the typed database's own login
    EXPECT_EQ(app::gCadenaODBC, QStringLiteral("DSN=%1; UID=%1; PWD=%1").arg(otra));
    // The access row goes to the company finally entered, so the first database stays without one.
    EXPECT_EQ(filasAcceso(), 0);
    EXPECT_EQ(vb::CLng(bd_.valor(QStringLiteral("SELECT COUNT(*) FROM Control_Acceso WHERE USUARIO = 'ANA'"), otra)), 1);
}

// Every wrong password typed in the program's login window counts toward the
// three tries, on every road that brings the window, and the window stays in
// sight behind each message; a password that came with the parameter string
// is told first and is no try of the clerk's.
TEST_F(Inicio, EveryWrongPasswordTypedInTheLoginWindowIsOneOfTheThreeTries) {
    testsupport::escribeArchivo(app::rutaBases(),
                                QStringLiteral("LOCAL / %1,%2,%2,,local\r\n").arg(bd_.base.toUpper(), bd_.base).toLatin1());
    app::instalaVentanaAcceso();
    // The destructor takes the window factory out again on any way out of the test, including a
    // failed ASSERT that returns early. Otherwise later tests would get this window too.
    struct Quita {
        ~Quita() { db::setLoginWindowFactory(nullptr); }
    } quita;
    // One road to the login window per entry. The four differ in what is told beforehand and in
    // whether a registered connection must be clicked, with -1 for none.
    struct Camino {
        const char* nombre;
        QString parametros;
        std::vector<QString> antes;   // what is told before the first try
        int entrada;                  // the registered connection clicked in the first window
    };
    const Camino caminos[] = {
        {"a parameter string without \";\", then a registered connection",
         QStringLiteral("@Server=local @DbName=") + bd_.base + QStringLiteral(" @Usuario=ANA"),
         {app::textoCadenaSinCorte({QStringLiteral("@Server"), QStringLiteral("@DbName"), QStringLiteral("@Usuario")})},
         0},
        {"no server, then a registered connection", QStringLiteral(" ; vexa@"), {}, 0},
        {"the launcher's wrong password", cadena(QStringLiteral("@usuario=ANA; @Password=otra;")), {kMensajeInicial}, -1},
        {"a user without password", cadena(QStringLiteral("@usuario=ANA; vexa@")), {}, -1},
    };
    for (const Camino& c : caminos) {
        SCOPED_TRACE(c.nombre);
        // A process of its own: nothing connected, the window not loaded.
        ui_->clear();
        db::gBaseDatos().gOpenFlag = false;
        app::gUsuarioLogeado.clear();
        app::gClaveUsuario.clear();
        db::loginWindow().unload();
        // The roads share one database and its rows stay, so each round is judged by the increase
        // and not by the total.
        const long filasAntes = intentosFallidos();
        std::vector<bool> visible;
        for (size_t i = 0; i < c.antes.size(); ++i)
            ui_->answer(ui::OK);
        for (int intento = 0; intento < 3; ++intento) {
            // Just the first window clicks a registered connection; the second and third have to
            // keep that choice by themselves.
            ui_->answerModal(QStringLiteral("frmAcceso"),
                             manos(QStringLiteral("ANA"), QStringLiteral("mala"), intento == 0 ? c.entrada : -1));
            ui_->answerWith(mira(visible));
        }
        ui_->answer(ui::OK);

        EXPECT_EQ(inicia(c.parametros), app::kSalidaDemasiadosIntentos);
        std::vector<QString> esperados = c.antes;
        esperados.insert(esperados.end(), {kIncorrecta, kIncorrecta, kIncorrecta, kDemasiados});
        EXPECT_EQ(textos(), esperados);
        // Three windows and no fourth: after the third wrong password the start-up ends instead of
        // asking again.
        EXPECT_EQ(modales(), 3);
        // Compares length and content at once, so a message that did not come fails here as well
        // as a hidden window.
        EXPECT_EQ(visible, std::vector<bool>(3, true));
        EXPECT_EQ(intentosFallidos() - filasAntes, 3);
        EXPECT_EQ(filasAcceso(), 0);
        EXPECT_TRUE(ui_->allAnswered());
    }
}

// A password right for the connected company but wrong for the one chosen in
// the login window is one more failed try, not the start of three new ones.
TEST_F(Inicio, AWrongPasswordForTheDatabaseChosenInTheWindowIsOneMoreTry) {
    const QString otra = otraEmpresa("otra");
    ASSERT_FALSE(otra.isEmpty());
    testsupport::escribeArchivo(app::rutaBases(), QStringLiteral("LOCAL / %1,%2,%2,,local\r\nLOCAL / %3,%4,%4,,local\r\n")
                                                      .arg(bd_.base.toUpper(), bd_.base, otra.toUpper(), otra)
                                                      .toLatin1());
    app::instalaVentanaAcceso();
    struct Quita {
        ~Quita() { db::setLoginWindowFactory(nullptr); }
    } quita;
    db::loginWindow().unload();
    std::vector<bool> visible;
    ui_->answer(ui::OK);
    // Entry 1 is the second line of the list, the other company. The password typed is right for
    // the connected database and wrong for the chosen one, so the message must come from the check
    // on the latter.
    ui_->answerModal(QStringLiteral("frmAcceso"), manos(QStringLiteral("ANA"), QStringLiteral("secreta"), 1));
    ui_->answerWith(mira(visible));
    // Clicks no entry, so the login works only if the window still holds the company chosen in the
    // first round.
    ui_->answerModal(QStringLiteral("frmAcceso"), manos(QStringLiteral("ANA"), QStringLiteral("otra")));
    EXPECT_EQ(inicia(cadena(QStringLiteral("@usuario=ANA; @Password=mala;"))), -1);
    EXPECT_EQ(textos(), (std::vector<QString>{kMensajeInicial, kIncorrecta}));
    EXPECT_EQ(visible, std::vector<bool>{true});
    EXPECT_EQ(db::gBaseDatos().gDbName, otra);
    const auto enOtra = [&](const char* sql) { return vb::CLng(bd_.valor(QString::fromLatin1(sql), otra)); };
    // The failed attempt is looked for in the chosen company, whose check refused the password,
    // and not in the one connected first.
    EXPECT_EQ(enOtra("SELECT COUNT(*) FROM V_MV_CPTEACCIONES WHERE SYSTEMUSER = 'Intento de inicio de sesion fallido'"), 1);
    EXPECT_EQ(enOtra("SELECT COUNT(*) FROM Control_Acceso WHERE USUARIO = 'ANA'"), 1);
    EXPECT_FALSE(db::loginWindow().widget()->isVisible());
}

// "Conectar" with no list registers the connection typed first. With its
// database mistyped and corrected in the retry of the registration's
// opening, the start-up opens and prepares the corrected database (the
// registration left the main object on it) and checks the user there; with
// the retry refused, it asks about the database typed as for any database
// that does not open, instead of telling of a lost link.
TEST_F(Inicio, AConnectionRegisteredFromTheLoginWindowIsOpenedAndPreparedBeforeItsUserIsChecked) {
    const QString otra = otraEmpresa("secreta");
    ASSERT_FALSE(otra.isEmpty());
    // Works on a copy because replace changes the string in place. The result is a name that
    // exists nowhere, and the assertion after it guards against a unique name without "su2", which
    // would leave both names equal.
    const QString errada = QString(otra).replace(QStringLiteral("su2"), QStringLiteral("sx2"));
    ASSERT_NE(errada, otra);
    app::instalaVentanaAcceso();
    struct Quita {
        ~Quita() { db::setLoginWindowFactory(nullptr); }
    } quita;
    // Needs no Backspace, since the first key typed replaces the selection; an empty text would
    // therefore leave the old content in place.
    const auto escribe = [](ctl::TextBox* caja, const QString& texto) {
        QTest::mouseClick(caja->editor(), Qt::LeftButton);
        QTest::keyClick(caja->editor(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(caja->editor(), texto);
    };
    // Checks the start, the mistyped database and the end of the question, and leaves the database
    // driver's own error text in between open.
    const auto pregunta = [&](const QString& t) {
        return t.startsWith(QStringLiteral(" Estado de Sql: ")) && t.contains(errada) &&
               t.endsWith(QStringLiteral(" - Desea Intentarlo Nuevamente??? "));
    };
    for (const bool corrige : {true, false}) {
        SCOPED_TRACE(corrige ? "corrected in the retry" : "retry refused");
        // A process of its own: nothing connected, no list, the window not loaded.
        ui_->clear();
        // A connection registered in the first round is in this file, and the second round has to
        // start without a list.
        QFile::remove(app::rutaBases());
        db::gBaseDatos().gOpenFlag = false;
        app::gUsuarioLogeado.clear();
        app::gClaveUsuario.clear();
        db::loginWindow().unload();
        ui_->answer(ui::OK);   // the launcher's wrong password
        ui_->answerModal(QStringLiteral("frmAcceso"), [&](ui::ModalWindow& m) {
            auto& w = dynamic_cast<app::FrmAcceso&>(m);
            w.show();
            escribe(w.txtUserId(), QStringLiteral("ANA"));
            escribe(w.txtUserPassword(), QStringLiteral("secreta"));
            escribe(w.txtDbName(), errada);
            QTest::mouseClick(w.bcAceptar(), Qt::LeftButton);
            return w.result();
        });
        // Yes brings the window back for the correction and no further message. No brings two: the
        // registration's failure, then the start-up's own question about the same database, which
        // is refused too.
        ui_->answer(corrige ? ui::Yes : ui::No);   // the registration's retry
        if (corrige) {
            ui_->answerModal(QStringLiteral("frmAcceso"), [&](ui::ModalWindow& m) {
                auto& w = dynamic_cast<app::FrmAcceso&>(m);
                escribe(w.txtDbName(), otra);
                QTest::mouseClick(w.bcAceptar(), Qt::LeftButton);
                return 1;
            });
        } else {
            ui_->answer(ui::OK);   // the registration could not connect
            ui_->answer(ui::No);   // the start-up's own opening of the database typed
        }

        const int salida = inicia(cadena(QStringLiteral("@usuario=ANA; @Password=mala;")));
        const std::vector<QString> t = textos();
        // Two texts against four is the visible difference between the branches; the sizes are
        // asserted first because the texts are then read by index.
        if (corrige) {
            EXPECT_EQ(salida, -1);
            ASSERT_EQ(t.size(), 2u);
            EXPECT_EQ(t[0], kMensajeInicial);
            EXPECT_TRUE(pregunta(t[1])) << t[1].toStdString();
            const auto bases = app::leeBases(app::rutaBases());
            ASSERT_EQ(bases.size(), 1u);
            EXPECT_EQ(bases[0].nombre, QStringLiteral("LOCAL / ") + otra.toUpper());
            EXPECT_EQ(db::gBaseDatos().gDbName, otra);
            EXPECT_EQ(db::gBaseDatos().gUsuario, otra);   // the database's own login, not the clerk's user
            EXPECT_EQ(app::gCadenaODBC, QStringLiteral("DSN=%1; UID=%1; PWD=%1").arg(otra));
            EXPECT_EQ(vb::CLng(bd_.valor(QStringLiteral("SELECT COUNT(*) FROM Control_Acceso WHERE USUARIO = 'ANA'"),
                                         otra)),
                      1);
        } else {
            // A refused retry ends with the code for a missing connection, not with the one for a
            // cancelled login.
            EXPECT_EQ(salida, app::kSalidaSinConexion);
            ASSERT_EQ(t.size(), 4u);
            EXPECT_EQ(t[0], kMensajeInicial);
            EXPECT_TRUE(pregunta(t[1])) << t[1].toStdString();
            EXPECT_EQ(t[2], QStringLiteral("NO SE PUDO CONECTAR AL SERVIDOR local VERIFIQUE EL NOMBRE DE USUARIO Y "
                                           "PASSWORD INGRESADO"));
            EXPECT_TRUE(pregunta(t[3])) << t[3].toStdString();
            // A connection that could not be opened is not registered, so the list file is not
            // created.
            EXPECT_FALSE(QFile::exists(app::rutaBases()));
        }
        EXPECT_EQ(filasAcceso(), 0);
        EXPECT_TRUE(ui_->allAnswered());
    }
}

TEST_F(Inicio, MainWindowLoadsThroughTheStartUpAndRenders) {
    app::MainWindow w;
    w.setParametros(cadena(QStringLiteral("@usuario=ANA; @Password=secreta; @Caja=3;")));
    w.Form_Load();
    // The access row proves that Form_Load went through the whole start-up, not just that the
    // window was built.
    EXPECT_EQ(filasAcceso(), 1);
    EXPECT_TRUE(w.sbStatusBar()->Panel(QStringLiteral("BASEDEDATOS")).Text().contains(bd_.base));

    // grab paints the window into a picture without showing it. Saving and reading the file back
    // makes the checks below run on what was written.
    const QPixmap imagen = w.grab();
    const QString archivo = bd_.carpeta() + QStringLiteral("/principal.png");
    ASSERT_TRUE(imagen.save(archivo, "PNG"));
    const QImage leida(archivo);
    ASSERT_FALSE(leida.isNull());
    // The design size (911 x 546), kept within the screen by the restored state.
    EXPECT_EQ(leida.size(), w.size());
    EXPECT_EQ(leida.height(), 546);
    // On a screen narrower than 911 the expected width is the available one, so the test does not
    // depend on the display it runs on.
    EXPECT_EQ(leida.width(), std::min(911, w.screen()->availableGeometry().width()));
    EXPECT_GT(QFileInfo(archivo).size(), 0);
    // Not a blank picture: the status bar and the window's text are drawn.
    const QColor esquina = leida.pixelColor(0, 0);
    bool distinto = false;
    // Samples every third pixel in both directions and stops at the first one that differs from
    // the corner; a single colour all over would leave distinto false.
    for (int y = 0; y < leida.height() && !distinto; y += 3)
        for (int x = 0; x < leida.width() && !distinto; x += 3)
            distinto = leida.pixelColor(x, y) != esquina;
    EXPECT_TRUE(distinto);

    w.close();
    // Closing the window ends the session: the one access row gets its EGRESO.
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM Control_Acceso WHERE EGRESO IS NOT NULL")), 1);
}

// The status bar's panels show their whole texts, not their first letters,
// however wide the bar was when the look gave them their shares.
TEST_F(Inicio, StatusBarPanelsShowTheirWholeTexts) {
    app::MainWindow w;
    w.setParametros(cadena(QStringLiteral("@usuario=ANA; @Password=secreta; @Caja=3;")));
    w.Form_Load();
    w.show();
    // Lets the pending layout and show events run, since the labels have no final widths before
    // that.
    QCoreApplication::processEvents();
    ctl::StatusBar* barra = w.sbStatusBar();
    for (const char* clave : {"VERSION", "SERVER", "BASEDEDATOS", "USUARIO", "CAJA"}) {
        const int i = barra->Panel(QString::fromLatin1(clave)).Index();
        QLabel* l = barra->panelLabel(i);
        ASSERT_TRUE(l) << clave;
        // An empty label would pass the width check below without showing anything, so the text is
        // checked first.
        EXPECT_FALSE(l->text().isEmpty()) << clave;
        EXPECT_GE(l->width(), l->fontMetrics().horizontalAdvance(l->text())) << clave << ": " << l->text().toStdString();
    }
    w.close();
}

} // namespace
