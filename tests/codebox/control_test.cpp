// The code box on a database of the suite's schema (SQLite and PostgreSQL):
// its own connection and settings, search as the user types, confirmation,
// direct creation and the calendar, with the user's answers scripted.
#include "codebox/busquedacodigo.h"
#include "platform/ado/connection.h"
#include "platform/ado/engine_settings.h"
#include "schema/schema.h"
#include "support/pg_server.h"
#include "support/scripted_ui.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolButton>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Sends press and release straight to the widget, so both have been handled on return. texto
// carries the key's character, such as a carriage return for Return.
void codeboxTecla(QWidget* w, int key, const QString& texto = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, texto);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, texto);
    QApplication::sendEvent(w, &release);
}

// Types by text alone: the key code is 0 and no release follows. With one event per character the
// text changes, and the search can run, after each letter, as it does for a user.
void codeboxEscribe(QWidget* w, const QString& texto) {
    for (const QChar ch : texto) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
    }
}

// Sends the double click without the press and release a mouse would produce first, so the effect
// seen comes from the double click and not from a click.
void codeboxDobleClic(QWidget* w) {
    const QPointF centro(w->width() / 2.0, w->height() / 2.0);
    QMouseEvent e(QEvent::MouseButtonDblClick, centro, w->mapToGlobal(centro), Qt::LeftButton, Qt::LeftButton,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Gives each test a fresh database with the suite's schema, once per engine. SetUp chooses the
// engine, creates the database and keeps the four parts of the connection string; texto() joins
// them, and the control, exec() and valor() connect with the result. ui_ answers the message
// boxes, and confirmados_ gathers the codes that the control confirms.
class CodeboxControl : public ::testing::TestWithParam<sql::Engine> {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The database is named after the test, with the slash before the engine suffix turned
        // into an underscore. The name is cut to 50 characters including the prefix, so test names
        // have to differ within their first 47.
        QString nombre = QStringLiteral("cb_") + QString::fromLatin1(info->name()).toLower();
        nombre.replace(QRegularExpression(QStringLiteral("[^a-z0-9]")), QStringLiteral("_"));
        nombre = nombre.left(50);
        ado::EngineSettings s;
        if (GetParam() == sql::Engine::SQLite) {
            s.dataFolder = dir_.filePath(QStringLiteral("datos"));
            // The settings go first, because createSqliteDatabase gets only a name and so depends
            // on them for the folder.
            ado::setEngineSettings(s);
            servidor_ = QStringLiteral("local");
            usuario_ = password_ = nombre;
            ado::createSqliteDatabase(nombre);
        } else {
            QString why;
            // Without a server the test is skipped, not failed. The skip leaves SetUp at once, but
            // TearDown still runs and puts the engine settings back.
            pg_ = testsupport::postgres(&why);
            if (!pg_)
                GTEST_SKIP() << "PostgreSQL no disponible: " << why.toStdString();
            ASSERT_TRUE(testsupport::createFreshDatabase(*pg_, nombre, &why)) << why.toStdString();
            s.engine = sql::Engine::PostgreSQL;
            s.postgresPort = pg_->port;
            ado::setEngineSettings(s);
            servidor_ = pg_->host;
            usuario_ = pg_->user;
            password_ = pg_->password;
        }
        base_ = nombre;
        ado::Connection cn;
        cn.Open(texto());
        QString why;
        {
            // Qt wants no QSqlDatabase copy left when its connection is removed, so this one ends
            // with the block, before cn closes.
            QSqlDatabase qdb = cn.database();
            ASSERT_TRUE(schema::create(qdb, GetParam(), &why)) << why.toStdString();
        }
        cn.Close();
    }
    void TearDown() override { ado::setEngineSettings(motorAntes_); }

    QString texto() const {
        // The password stands in double quotes, so a quote inside it is doubled: a"b is written as
        // "a""b". All four values go to one arg() call, which replaces them in a single pass, so a
        // password containing %1 is not taken for a placeholder.
        QString pwd = password_;
        pwd.replace(QLatin1Char('"'), QLatin1String("\"\""));
        return QStringLiteral("PROVIDER=SQLOLEDB;Server=%1;Database =%2;UId=%3;Pwd=\"%4\";Connect Timeout=5;")
            .arg(servidor_, base_, usuario_, pwd);
    }
    void exec(const QString& sql) const {
        ado::Connection cn;
        cn.Open(texto());
        cn.Execute(sql);
        cn.Close();
    }
    // Returns the first field of the first row as text. The marker for an empty result keeps a
    // missing row apart from an empty value.
    QString valor(const QString& sql) const {
        ado::Connection cn;
        cn.Open(texto());
        ado::Recordset rs = cn.Execute(sql);
        const QString v = rs.Eof() ? QStringLiteral("<sin filas>") : rs.Fields(0).Value().toString();
        rs.Close();
        cn.Close();
        return v;
    }
    // A control with its connection, as a host sets it up.
    std::unique_ptr<codebox::BusquedaCodigo> control(const QString& usuario = {}) {
        auto c = std::make_unique<codebox::BusquedaCodigo>();
        c->setConnString(texto());
        c->Usuario = usuario;
        // The control is also the context object, so the connection ends with it. The lambda keeps
        // a plain pointer because c is handed over to the caller, and it reads Codigo at the
        // moment of the signal.
        QObject::connect(c.get(), &codebox::BusquedaCodigo::CodigoConfirmado, c.get(),
                         [this, p = c.get()] { confirmados_ << p->Codigo; });
        return c;
    }
    // Returns the codes as stored, padding included, whereas a confirmed code arrives without it.
    QStringList filas(const codebox::BusquedaCodigo& c) const {
        QStringList l;
        for (int i = 0; i < c.LstBusqueda()->count(); ++i)
            l << c.codigoDeFila(i);
        return l;
    }

    testsupport::ScriptedUi ui_;
    QTemporaryDir dir_;
    QString servidor_, base_, usuario_, password_;
    std::optional<testsupport::PgServer> pg_;
    // Read when the fixture is built, before SetUp replaces the settings, so that TearDown can
    // restore the earlier ones.
    ado::EngineSettings motorAntes_ = ado::engineSettings();
    QStringList confirmados_;
};

TEST_P(CodeboxControl, AjustesLeidosAntesDelPrimerEnlaceYClaveSinFila) {
    // Both rows are written before the control first binds. The value 'si' makes that binding
    // refuse, without a message.
    exec(QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR, VALORAUX) VALUES "
                        "('DATOS', 'DeshabilitaBusquedaCodigo', 'si', '')"));
    exec(QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR, VALORAUX) VALUES "
                        "('DATOS', 'Mensaje_Bienvenida', '', 'Hola')"));
    auto c = control();
    EXPECT_FALSE(c->BusquedaDisponible(QStringLiteral("V_TA_Rubros")));
    EXPECT_TRUE(c->DeshabilitarBCTodos);
    EXPECT_TRUE(c->Tabla().isEmpty());   // refused: unbound
    QString aux = QStringLiteral("x");
    // A missing key gives one space, not an empty string, and empties the auxiliary argument.
    EXPECT_EQ(c->sp_Cfg(QStringLiteral("NoExiste"), aux), QStringLiteral(" "));
    EXPECT_TRUE(aux.isEmpty());
    // VALOR is empty in this row, so the text comes from VALORAUX.
    EXPECT_EQ(c->sp_Cfg(QStringLiteral("Mensaje_Bienvenida"), aux), QStringLiteral("Hola"));
    EXPECT_TRUE(ui_->messages().empty());
}

TEST_P(CodeboxControl, BuscaAlEscribirYConfirmaElCodigoEntero) {
    exec(QStringLiteral("INSERT INTO V_TA_RUBROS (IDRUBRO, DESCRIPCION) VALUES ('   1', 'Caños de hierro')"));
    exec(QStringLiteral("INSERT INTO V_TA_RUBROS (IDRUBRO, DESCRIPCION) VALUES ('   2', 'Carros')"));
    exec(QStringLiteral("INSERT INTO V_TA_RUBROS (IDRUBRO, DESCRIPCION) VALUES ('   3', 'O''Hara')"));
    exec(QStringLiteral("INSERT INTO V_MA_MANTENIMIENTOS (CODIGO, DESCRIPCION) VALUES ('ABCDEFGHIJKLMNOPQRST', 'Largo')"));
    auto c = control();
    ASSERT_TRUE(c->BusquedaDisponible(QStringLiteral("V_TA_Rubros")));
    c->show();
    codeboxEscribe(c->TxtBusqueda(), QStringLiteral("os de"));
    EXPECT_EQ(filas(*c), QStringList{QStringLiteral("   1")});   // "%os%de%": Caños de hierro, not Carros
    // setText starts the search too. The apostrophe must reach the query as data, and a small o
    // has to match the capital O.
    c->TxtBusqueda()->setText(QStringLiteral("o'h"));
    EXPECT_EQ(filas(*c), QStringList{QStringLiteral("   3")});
    // Down selects the first row: its description fills the box, no new search.
    codeboxTecla(c->TxtBusqueda(), Qt::Key_Down);
    EXPECT_EQ(c->TxtBusqueda()->text(), QStringLiteral("O'Hara"));
    EXPECT_EQ(c->LstBusqueda()->count(), 1);
    codeboxTecla(c->LstBusqueda(), Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(confirmados_, QStringList{QStringLiteral("3")});

    // A code longer than 15 characters is confirmed whole.
    ASSERT_TRUE(c->BusquedaDisponible(QStringLiteral("V_MA_MANTENIMIENTOS")));
    c->TxtBusqueda()->setText(QStringLiteral("larg"));
    ASSERT_EQ(c->LstBusqueda()->count(), 1);
    c->LstBusqueda()->setCurrentRow(0);
    c->ObtieneCodigo(false);
    EXPECT_EQ(confirmados_.back(), QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
    // Escape in the box empties it and confirms an empty code.
    confirmados_.clear();
    c->TxtBusqueda()->setFocus();
    codeboxTecla(c->TxtBusqueda(), Qt::Key_Escape, QStringLiteral("\x1b"));
    EXPECT_FALSE(confirmados_.isEmpty());
    EXPECT_TRUE(confirmados_.back().isEmpty());
}

TEST_P(CodeboxControl, RestriccionDeVendedorYDerechoDeAlta) {
    exec(QStringLiteral("INSERT INTO TA_USUARIOS (NOMBRE, SISTEMA, IDVENDEDOR) VALUES ('ANA', 'VEXA', '   3')"));
    // This task row is the right to create. ANA has it and gets the plus button; BETO has no such
    // row and gets neither the button nor AltaDisponible.
    exec(QStringLiteral("INSERT INTO TA_TAREAS (USUARIO, SISTEMA, TAREA) VALUES ('ANA', 'VEXA', 'D010301')"));
    auto ana = control(QStringLiteral("ANA"));
    ASSERT_TRUE(ana->BusquedaDisponible(QStringLiteral("vt_clientes")));
    // The filter carries the seller exactly as stored, with its padding, since '3' and '   3'
    // differ as text.
    EXPECT_EQ(ana->filtroExtra(), QStringLiteral("and Dada_De_Baja = 0 and IDVENDEDOR = '   3'"));
    ASSERT_TRUE(ana->BusquedaDisponible(QStringLiteral("V_TA_Rubros")));
    // isHidden is used because the control is not shown in this test: isVisible would be false for
    // the button whatever the user's right.
    EXPECT_FALSE(ana->imgMas()->isHidden());
    auto beto = control(QStringLiteral("BETO"));
    ASSERT_TRUE(beto->BusquedaDisponible(QStringLiteral("V_TA_Rubros")));
    EXPECT_TRUE(beto->imgMas()->isHidden());
    EXPECT_FALSE(beto->AltaDisponible());
}

TEST_P(CodeboxControl, AltaDirectaTomaElSiguienteNumeroYNoRepiteCodigos) {
    // As text " 99" is below "9X"; as numbers the highest is 99. "1000" was
    // taken meanwhile (another workstation), so 999 + 1 is skipped.
    exec(QStringLiteral("INSERT INTO V_TA_RUBROS (IDRUBRO, DESCRIPCION) VALUES ('  99', 'Uno')"));
    exec(QStringLiteral("INSERT INTO V_TA_RUBROS (IDRUBRO, DESCRIPCION) VALUES ('9X', 'Dos')"));
    auto c = control();
    ASSERT_TRUE(c->BusquedaDisponible(QStringLiteral("V_TA_Rubros")));
    c->TxtBusqueda()->setText(QStringLiteral("Caños, 'finos'"));
    // The text matches no row, so Return asks before it creates. 99 + 1 gives 100, stored and
    // shown as " 100" to fill four characters but confirmed as "100". The comma and apostrophes
    // are dropped from the description.
    ui_->answer(ui::Yes);
    codeboxTecla(c->TxtBusqueda(), Qt::Key_Return, QStringLiteral("\r"));
    ASSERT_EQ(ui_->messages().size(), 1u);
    EXPECT_EQ(ui_->messages()[0].text, QStringLiteral("Rubros\r\nDesea dar de alta un registro nuevo?"));
    EXPECT_EQ(ui_->messages()[0].title, QStringLiteral("Aviso al operador"));
    EXPECT_EQ(confirmados_, QStringList{QStringLiteral("100")});
    EXPECT_EQ(c->TxtBusqueda()->text(), QStringLiteral(" 100"));
    EXPECT_EQ(valor(QStringLiteral("SELECT DESCRIPCION FROM V_TA_RUBROS WHERE IDRUBRO = ' 100'")).trimmed(),
              QStringLiteral("Caños finos"));

    // The same description again (as it would be stored) is refused.
    c->TxtBusqueda()->setText(QStringLiteral("Caños finos"));
    ui_->answer(ui::OK);
    c->crearRegistro();
    EXPECT_EQ(ui_->messages().back().text, QStringLiteral("El detalle ingresado ya existe, seleccionelo de la lista"));

    exec(QStringLiteral("INSERT INTO V_TA_RUBROS (IDRUBRO, DESCRIPCION) VALUES (' 999', 'Tres')"));
    exec(QStringLiteral("INSERT INTO V_TA_RUBROS (IDRUBRO, DESCRIPCION) VALUES ('1000', 'Cuatro')"));
    // With 999 and 1000 both taken the next free code is 1001. No message is expected, so no
    // answer is queued.
    c->TxtBusqueda()->setText(QStringLiteral("Quinto"));
    c->crearRegistro();
    EXPECT_EQ(confirmados_.back(), QStringLiteral("1001"));

    // Past the column's width the creation is refused with a message.
    exec(QStringLiteral("INSERT INTO V_TA_RUBROS (IDRUBRO, DESCRIPCION) VALUES ('9999', 'Ultimo')"));
    // 9999 + 1 = 10000 has five digits for a column of four, and the refusal must leave no row
    // behind.
    c->TxtBusqueda()->setText(QStringLiteral("Sexto"));
    ui_->answer(ui::OK);
    c->crearRegistro();
    EXPECT_EQ(ui_->messages().back().text,
              QStringLiteral("No quedan códigos libres en V_TA_Rubros: el código 10000 no cabe en 4 caracteres."));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM V_TA_RUBROS WHERE DESCRIPCION = 'Sexto'")), QStringLiteral("0"));
}

// A stored description written by another program may hold the commas and
// apostrophes a new one loses: the typed text is compared with it after the
// same cleaning, so no second row of the same name is made.
TEST_P(CodeboxControl, AltaDirectaRechazaUnDetalleQueYaEstaTrasLimpiarlo) {
    exec(QStringLiteral("INSERT INTO V_TA_RUBROS (IDRUBRO, DESCRIPCION) VALUES ('   1', 'Caños, finos'), "
                        "('   2', 'O''Hara'), ('   3', '  Pala ancha ')"));
    auto c = control();
    ASSERT_TRUE(c->BusquedaDisponible(QStringLiteral("V_TA_Rubros")));
    c->show();
    // Commas, apostrophes and outer spaces are dropped on both sides, and case is ignored. " caños
    // ,finos" becomes "caños finos", which matches the stored "Caños, finos" after the same
    // treatment.
    for (const char* tecleado : {"Caños, finos", "Caños finos", " caños ,finos", "O'Hara", "OHara", "o'hara ",
                                 "PALA ANCHA", "Pala, ancha"}) {
        const QString t = QString::fromUtf8(tecleado);
        c->TxtBusqueda()->setText(t);
        ui_->answer(ui::OK);
        c->imgMas()->click();
        ASSERT_FALSE(ui_->messages().empty()) << tecleado;
        EXPECT_EQ(ui_->messages().back().text, QStringLiteral("El detalle ingresado ya existe, seleccionelo de la lista"))
            << tecleado;
        // Cleared each round, otherwise the message for an earlier spelling would satisfy the
        // checks for the next one.
        ui_->clear();
    }
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM V_TA_RUBROS")), QStringLiteral("3"));
    EXPECT_TRUE(confirmados_.isEmpty());

    // A text that differs once cleaned is a new row.
    c->TxtBusqueda()->setText(QStringLiteral("Caños fino"));
    // The text is one letter short of row 1, which shows that whole descriptions are compared, not
    // their beginnings.
    c->imgMas()->click();
    EXPECT_EQ(confirmados_, QStringList{QStringLiteral("4")});
    EXPECT_EQ(valor(QStringLiteral("SELECT DESCRIPCION FROM V_TA_RUBROS WHERE IDRUBRO = '   4'")).trimmed(),
              QStringLiteral("Caños fino"));
}

TEST_P(CodeboxControl, MotivoNuevoConSusOchoInputsEnUnaTransaccion) {
    exec(QStringLiteral("INSERT INTO V_TA_MOTIVOVTA (IDMOTIVOVTA, DESCRIPCION) VALUES ('   1', 'Contado')"));
    // This is the one input row present beforehand. Its account 5.1.01 has to appear in all eight
    // rows of the new motive, and its NULL in OTROS must not stop the creation.
    exec(QStringLiteral("INSERT INTO V_TA_INPUT_VENTAS (IDMOTIVOVTA, CONDIVA, COSTO_MERCADERIA, OTROS) VALUES "
                        "('   1', '   1', '5.1.01', NULL)"));
    auto c = control();
    ASSERT_TRUE(c->BusquedaDisponible(QStringLiteral("V_TA_MotivoVta")));
    c->TxtBusqueda()->setText(QStringLiteral("Cuenta corriente"));
    c->crearRegistro();
    EXPECT_EQ(confirmados_, QStringList{QStringLiteral("2")});
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM V_TA_INPUT_VENTAS WHERE IDMOTIVOVTA = '   2' "
                                   "AND COSTO_MERCADERIA = '5.1.01'")),
              QStringLiteral("8"));

    // A purchase motive whose inputs cannot be written leaves nothing behind:
    // orphan inputs of motive 1 collide with the new motive's first row.
    exec(QStringLiteral("INSERT INTO V_TA_INPUT_COMPRAS (IDMOTIVOCPRA, CONDIVA) VALUES ('   1', '   1')"));
    // V_TA_MOTIVOCPRA is empty, so the new motive would get code 1, the key already used by the
    // orphan row. The counts below, 0 motives and 1 input, show that neither insert survives the
    // failure.
    ASSERT_TRUE(c->BusquedaDisponible(QStringLiteral("V_TA_MotivoCpra")));
    c->TxtBusqueda()->setText(QStringLiteral("Importacion"));
    ui_->answer(ui::OK);
    c->crearRegistro();
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM V_TA_MOTIVOCPRA")), QStringLiteral("0"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM V_TA_INPUT_COMPRAS")), QStringLiteral("1"));
    ASSERT_FALSE(ui_->messages().empty());
    EXPECT_TRUE(ui_->messages().back().text.startsWith(
        QStringLiteral("ERROR EN EL ALTA DIRECTA, UTILICE LA OPCION DEL MENÚ CORRESPONDIENTE.\r\nV_TA_MotivoCpraINSERT INTO "
                       "V_TA_MotivoCpra(IDMotivoCpra,DESCRIPCION) VALUES ('   1','Importacion")));
    EXPECT_EQ(confirmados_.size(), 1);
}

TEST_P(CodeboxControl, CalendarioAbreEnLaFechaYConfirmaLaFechaEntera) {
    auto c = control();
    c->Buscar = QStringLiteral("05/03/2024");
    ASSERT_TRUE(c->BusquedaDisponible(QStringLiteral("FECHA")));
    EXPECT_FALSE(c->Calendar()->isHidden());
    EXPECT_TRUE(c->imgMas()->isHidden());
    EXPECT_EQ(c->CmbMes()->currentText(), QStringLiteral("Marzo"));
    EXPECT_EQ(c->CmbAnio()->count(), 120);
    // March 2024 starts on a Friday: the 5th is button 9, and it is selected.
    EXPECT_EQ(c->OptDia(9)->text(), QStringLiteral("5"));
    // Buttons count from 0 and weeks start on Sunday, so the 1st is on button 5 and day d on
    // button d + 4: the 5th on 9, the 16th on 20.
    EXPECT_TRUE(c->OptDia(9)->isChecked());
    EXPECT_FALSE(c->OptDia(4)->isEnabled());
    c->show();
    c->OptDia(20)->click();   // the 16th
    EXPECT_EQ(c->TxtBusqueda()->text(), QStringLiteral("16/03/2024"));
    EXPECT_TRUE(confirmados_.isEmpty());
    // A single click writes the date and waits; the double click confirms it and closes the
    // calendar.
    codeboxDobleClic(c->OptDia(20));
    EXPECT_EQ(confirmados_.back(), QStringLiteral("16/03/2024"));
    EXPECT_TRUE(c->Calendar()->isHidden());
}

// A year typed short in the year box means what it means in a typed date.
TEST_P(CodeboxControl, CalendarioLeeElAnioDeDosCifrasComoLaFechaTecleada) {
    auto c = control();
    c->Buscar = QStringLiteral("05/03/2024");
    ASSERT_TRUE(c->BusquedaDisponible(QStringLiteral("FECHA")));
    c->show();
    QLineEdit* anio = c->CmbAnio()->lineEdit();
    // Selected so that typing replaces the year shown instead of adding to it.
    anio->selectAll();
    codeboxEscribe(anio, QStringLiteral("95"));
    // Return makes the box read the short year, 95 as 1995, and lay the days out anew. Wednesday
    // is button 3, so the 5th moves to 3 + 4 = 7.
    codeboxTecla(anio, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(c->CmbAnio()->currentText(), QStringLiteral("1995"));
    // March 1995 starts on a Wednesday: the 5th is button 7.
    ASSERT_EQ(c->OptDia(7)->text(), QStringLiteral("5"));
    c->OptDia(7)->click();
    EXPECT_EQ(c->TxtBusqueda()->text(), QStringLiteral("05/03/1995"));

    anio->selectAll();
    codeboxEscribe(anio, QStringLiteral("24"));
    codeboxTecla(anio, Qt::Key_Return, QStringLiteral("\r"));
    ASSERT_EQ(c->OptDia(9)->text(), QStringLiteral("5"));
    // No click comes first, so the double click has to write the date as well as confirm it.
    codeboxDobleClic(c->OptDia(9));
    EXPECT_EQ(confirmados_.back(), QStringLiteral("05/03/2024"));
}

// Runs each test of the fixture once per engine. The text returned below becomes the suffix of the
// test name, where gtest accepts only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Engines, CodeboxControl, ::testing::Values(sql::Engine::SQLite, sql::Engine::PostgreSQL),
                         [](const ::testing::TestParamInfo<sql::Engine>& i) {
                             return i.param == sql::Engine::SQLite ? "SQLite" : "PostgreSQL";
                         });

} // namespace
