// The application user check, the access row and the shutdown, on the
// suite's schema in SQLite.
#include "app/applogin.h"
#include "app/globals.h"
#include "db/dbdll.h"
#include "platform/vb/convert.h"
#include "settings_fixture.h"

#include <QCoreApplication>

#include <sodium.h>

#include <gtest/gtest.h>

namespace {

// Makes a stored password the way libsodium writes it, as one text holding salt and settings. The
// lowest cost limits keep the tests quick. An empty result means that hashing failed, which SetUp
// checks for.
QString hashDe(const char* clave) {
    if (sodium_init() < 0)
        return {};
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, clave, strlen(clave), crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN) != 0)
        return {};
    return QString::fromLatin1(hash);
}

class AppLogin : public settingstest::ConBase {
protected:
    void SetUp() override {
        ConBase::SetUp();
        // A failed ASSERT or a skip in the base SetUp only returns from that function, so it has
        // to be asked about here before the database is used.
        if (HasFatalFailure() || IsSkipped())
            return;
        const QString h = hashDe("secreta");
        ASSERT_FALSE(h.isEmpty());
        // One hash serves three users, as arg() replaces every %1. The rows differ in system, in
        // administrator flag and in what is stored as password, and the cases below build on those
        // differences.
        bd_.exec(QStringLiteral("INSERT INTO TA_USUARIOS (NOMBRE, SISTEMA, PASSWORD, ADMINISTRADOR) VALUES "
                                "('ANA', 'VEXA', '%1', 1), ('LUIS', 'zt417mx', '%1', 0), ('PEDRO', 'OTRO', '%1', 1),"
                                "('MUDO', 'VEXA', NULL, 0), ('VIEJO', 'VEXA', 'secreta', 0)")
                     .arg(h));
        // A name that no row has. If it is still there after a check, ValidaUsuario did not touch
        // the global.
        app::gUsuarioLogeado = QStringLiteral("PREVIO");
        app::gIdControlAcceso = 0;
    }
    // The condition goes into the statement as it stands, so callers quote their own values.
    long cuenta(const QString& where) const {
        return vb::CLng(bd_.valor(QStringLiteral("SELECT COUNT(*) FROM Control_Acceso WHERE ") + where));
    }
};

TEST_F(AppLogin, ValidaUsuarioAcceptsOnlyTheUsersOwnPasswordUnderTheSuitesSystems) {
    struct Caso {
        const char* usuario;
        QString clave;
        bool valido;
        const char* logeado;   // gUsuarioLogeado afterwards
    };
    // The global changes as soon as a row is found under an accepted system, whether or not the
    // password fits, and it takes the name as typed, spaces included.
    const Caso casos[] = {
        {"ANA", QStringLiteral("secreta"), true, "ANA"},
        {" ana ", QStringLiteral("secreta"), true, " ana "},   // name trimmed and compared without case
        {"LUIS", QStringLiteral("secreta"), true, "LUIS"},      // the menu program's system
        {"ANA", QStringLiteral("Secreta"), false, "ANA"},       // right user, wrong password: still named
        {"ANA", QString(), false, "ANA"},
        {"PEDRO", QStringLiteral("secreta"), false, "PREVIO"},  // another program's user
        {"NADIE", QStringLiteral("secreta"), false, "PREVIO"},
        {"MUDO", QStringLiteral("x"), false, "MUDO"},           // no password stored: none fits
        {"VIEJO", QStringLiteral("secreta"), false, "VIEJO"},   // a stored text that is no hash never matches
        {"O'Brien", QStringLiteral("x"), false, "PREVIO"},      // quoted, no error
    };
    for (const Caso& c : casos) {
        // Set again for each case, or the name left by the case before would hide a missing
        // change.
        app::gUsuarioLogeado = QStringLiteral("PREVIO");
        EXPECT_EQ(app::ValidaUsuario(QString::fromLatin1(c.usuario), c.clave), c.valido) << c.usuario;
        EXPECT_EQ(app::gUsuarioLogeado, QString::fromLatin1(c.logeado)) << c.usuario;
    }
    // MUDO with a password typed in is refused silently. The message of the next test appears when
    // the password is left empty.
    EXPECT_TRUE(ui_->messages().empty());
}

TEST_F(AppLogin, UserWithoutStoredPasswordIsRefusedAndToldToAskForOne) {
    // The answer is queued first, since the message box will ask for it during the call.
    ui_->answer(ui::OK);
    EXPECT_FALSE(app::ValidaUsuario(QStringLiteral("MUDO"), QString()));
    EXPECT_EQ(app::gUsuarioLogeado, QStringLiteral("MUDO"));
    const auto m = ui_->messages();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].text, QStringLiteral("El usuario MUDO no tiene clave asignada y no puede ingresar.\r\n"
                                        "Pida al administrador de sistemas que le asigne una clave."));
    EXPECT_EQ(m[0].title, QStringLiteral("Atencion"));
    EXPECT_EQ(m[0].icon, ui::Icon::Exclamation);
    // A blank stored password must not match a blank typed one, or an account without a password
    // would be open to whoever knows its name.
    for (const char* almacenada : {"", "   "}) {
        EXPECT_FALSE(app::verificaClave(QString::fromLatin1(almacenada), QString()));
        EXPECT_FALSE(app::verificaClave(QString::fromLatin1(almacenada), QStringLiteral(" ")));
    }
}

TEST_F(AppLogin, DatabaseNameIsNoLoginByItself) {
    // The fixture's own row carries the database's name and no password.
    EXPECT_FALSE(app::ValidaUsuario(bd_.base, bd_.base));
    // Names are compared without case, so the upper-case form finds the same row and must be
    // refused as well.
    EXPECT_FALSE(app::ValidaUsuario(bd_.base.toUpper(), QStringLiteral("cualquiera")));
}

TEST_F(AppLogin, AdministratorFlagFollowsTheRowEvenOnAWrongPassword) {
    // Starts as true so that LUIS, whose row says 0, has to clear it although his password is
    // wrong.
    db::gBaseDatos().gEsAdmin = true;
    EXPECT_FALSE(app::ValidaUsuario(QStringLiteral("LUIS"), QStringLiteral("mala")));
    EXPECT_FALSE(db::gBaseDatos().gEsAdmin);
    EXPECT_TRUE(app::ValidaUsuario(QStringLiteral("ANA"), QStringLiteral("secreta")));
    EXPECT_TRUE(db::gBaseDatos().gEsAdmin);
    // No row: the flag is left alone.
    EXPECT_FALSE(app::ValidaUsuario(QStringLiteral("PEDRO"), QStringLiteral("secreta")));
    EXPECT_TRUE(db::gBaseDatos().gEsAdmin);
}

TEST_F(AppLogin, AccessRowIsWrittenAndOnlyThisRunsRowIsClosed) {
    // The form in which FORMULARIO is compared below: trimmed and in upper case.
    const QString programa = app::nombrePrograma().trimmed().toUpper();
    // The menu row ties the program's file name to the task INV, and the next insert grants that
    // task to ANA. Together they supply the description expected in TAREA.
    bd_.exec(QStringLiteral("INSERT INTO TA_MENU (MENU, CLAVE, PROCESO, NOMBRE) VALUES ('PRINCIPAL', 'INV', '%1.exe', "
                            "'Planillas de inventario')")
                 .arg(app::nombrePrograma()));
    bd_.exec(QStringLiteral("INSERT INTO TA_TAREAS (USUARIO, SISTEMA, TAREA) VALUES ('ANA', 'VEXA', 'INV')"));
    // Another run of the same user on the same computer, still open.
    bd_.exec(QStringLiteral("INSERT INTO Control_Acceso (MAQUINA, USUARIO, FORMULARIO, INGRESO) "
                            "VALUES ('OTRA', 'ANA', '%1', '01/01/25 08:00')")
                 .arg(programa));

    // Mixed case and a trailing space show the two user columns apart: USUARIO is looked up as
    // 'ANA', while NOMBREUSUARIO keeps the name as it was typed.
    app::gUsuarioLogeado = QStringLiteral("Ana ");
    app::RegistraIngreso();
    // The id is what ties the exit to this row later, so nothing below makes sense without it.
    ASSERT_GT(app::gIdControlAcceso, 0);
    const QString propia = QStringLiteral("ID = %1").arg(app::gIdControlAcceso);
    EXPECT_EQ(cuenta(propia + QStringLiteral(" AND USUARIO = 'ANA' AND FORMULARIO = '") + programa
                     + QStringLiteral("' AND TAREA = 'PLANILLAS DE INVENTARIO' AND NOMBREUSUARIO = 'Ana '"
                                      " AND INGRESO IS NOT NULL AND EGRESO IS NULL")),
              1);

    app::RegistraEgreso();
    EXPECT_EQ(cuenta(propia + QStringLiteral(" AND EGRESO IS NOT NULL")), 1);
    // The other row has the same user and program and is still open. Closing by those two values
    // instead of by id would have closed it too.
    EXPECT_EQ(cuenta(QStringLiteral("MAQUINA = 'OTRA' AND EGRESO IS NULL")), 1);
    EXPECT_TRUE(ui_->messages().empty());
}

TEST_F(AppLogin, TaskFallsBackToTheProgramForTheDatabasesOwnLogin) {
    // The fixture connects with the database's own login and grants no task.
    app::gUsuarioLogeado = QStringLiteral("ANA");
    // The argument goes to FORMULARIO, while TAREA falls back to the program's own name in upper
    // case.
    app::RegistraIngreso(QStringLiteral("otro programa"));
    ASSERT_GT(app::gIdControlAcceso, 0);
    EXPECT_EQ(cuenta(QStringLiteral("ID = %1 AND FORMULARIO = 'OTRO PROGRAMA' AND TAREA = '%2'")
                         .arg(app::gIdControlAcceso)
                         .arg(app::nombrePrograma().toUpper())),
              1);
}

TEST_F(AppLogin, FinalizaAplicacionClosesTheRowAndReleasesTheDatabaseObject) {
    app::gUsuarioLogeado = QStringLiteral("ANA");
    app::RegistraIngreso();
    // Kept in a local so that the check below does not depend on what the shutdown does to the
    // global.
    const qint32 id = app::gIdControlAcceso;
    ASSERT_GT(id, 0);
    db::DB_Dll* antes = &db::gBaseDatos();
    app::FinalizaAplicacion();
    // Read through the fixture, because the program's own database object has been released by
    // now.
    EXPECT_EQ(cuenta(QStringLiteral("ID = %1 AND EGRESO IS NOT NULL").arg(id)), 1);
    // A use afterwards gets a fresh, closed object.
    db::DB_Dll& despues = db::gBaseDatos();
    EXPECT_FALSE(despues.gOpenFlag);
    (void)antes;
}

// An id of 0 stands for no access row. The exit must then leave ANA's open row alone and not look
// for one by user name.
TEST_F(AppLogin, WithoutAnAccessRowTheExitChangesNothing) {
    bd_.exec(QStringLiteral("INSERT INTO Control_Acceso (MAQUINA, USUARIO, INGRESO) VALUES ('PC', 'ANA', '01/01/25 08:00')"));
    app::gIdControlAcceso = 0;
    app::RegistraEgreso();
    EXPECT_EQ(cuenta(QStringLiteral("EGRESO IS NULL")), 1);
}

} // namespace
