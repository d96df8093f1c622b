/*
 * Drives the article entry form against a real database on each engine, with scripted answers to
 * its dialogs. The fixture stores the settings and master rows first, then lets the form read them
 * through Inicializa. Tests type into a field and validate it as separate steps, then save with
 * CmdAlta and read the tables back. One test puts a local HTTP server behind the articles lookup,
 * and another sends key events to the real window instead of calling the form. Locale and decimal
 * count are global, so they are set before each test and restored after it.
 */
#include "articles/artalta_form.h"
#include "articles/frmartalta.h"
#include "articles/propagation.h"

#include "app/settings_fixture.h"
#include "local_http.h"
#include "app/globals.h"
#include "app/texto.h"
#include "platform/companion/archivoini.h"
#include "db/quoting.h"
#include "platform/vb/locale.h"
#include "platform/vb/vb.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

namespace alta = articles::alta;

// The window's logic over the suite's schema, on one engine.
class FormArticuloEnMotores : public ::testing::TestWithParam<sql::Engine> {
protected:
    void SetUp() override
    {
        vb::setLocale(QLocale(QLocale::Spanish, QLocale::Argentina));
        // Saved before the database is created because TearDown runs even when SetUp fails or
        // skips, and it restores from this copy.
        decimales_ = app::gCantidadDecimales;
        app::gCantidadDecimales = QStringLiteral("2");
        // A database that cannot be created is a failure on SQLite; on PostgreSQL it goes to the
        // skip macro, since a server may not be available.
        if (!bd_.crea(GetParam(), settingstest::nombreUnico("frm"))) {
            if (GetParam() == sql::Engine::PostgreSQL)
                SKIP_WITHOUT_POSTGRES(bd_.why.toStdString());
            FAIL() << bd_.why.toStdString();
        }
        ASSERT_TRUE(bd_.abre());
        // These rows must exist before Inicializa runs, which takes the default VAT rate and the
        // price list from them. The product master address points to a loopback port where no
        // answer is expected, so its lookups fail without leaving the machine.
        bd_.exec(QStringLiteral(
            "INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', 'PIVA', '21'), ('DATOS', 'Brel_ListaPR', '1'), "
            "('DATOS', 'MaestroArticuloConIva', 'SI'), "
            "('DATOS', 'WS_PRODUCTINFO_URL', 'http://127.0.0.1:9/api/v1')"));
        // List and category codes are stored padded on the left to four characters, yet the form
        // shows and accepts them bare: "1" for the list, "3" for the category.
        bd_.exec(QStringLiteral("INSERT INTO V_MA_PRECIOSCAB (IDLISTA, TIPOLISTA, NOMBRE) VALUES ('   1', 'V', 'Mostrador')"));
        bd_.exec(QStringLiteral("INSERT INTO MA_CUENTAS (CODIGO, CODIGOOPCIONAL, RAZON_SOCIAL, TIPOVISTA) VALUES "
                                "('P1', 'OPC', 'Proveedor uno', 'PR'), ('X1', NULL, 'Otra', 'VE')"));
        bd_.exec(QStringLiteral("INSERT INTO V_TA_RUBROS (IDRUBRO, DESCRIPCION) VALUES ('   3', 'Almacen')"));
        f_.Inicializa();
    }
    void TearDown() override
    {
        // Done here because TearDown runs before the fixture's members, bd_ among them, are
        // destroyed.
        articles::propagation::releaseBaseDestino();
        app::gCantidadDecimales = decimales_;
        vb::resetLocale();
    }
    // Only stores the text. The check is a separate call to valida, so a test can leave a wrong
    // value unchecked, as the TasaIVA of 150 is before CmdAlta.
    void escribe(const char* campo, const char* valor) { f_.setTexto(QString::fromLatin1(campo), QString::fromUtf8(valor)); }
    void valida(const char* campo) { f_.CampoValida(QString::fromLatin1(campo)); }

    // Members are destroyed in reverse order, so the form goes before the database and the
    // scripted dialogs it works with.
    testsupport::ScriptedUi ui_;
    settingstest::BaseDePrueba bd_;
    alta::ArticuloForm f_;
    QString decimales_;
};

TEST_P(FormArticuloEnMotores, ResetOffersTheListAndTheDefaultRate)
{
    EXPECT_EQ(f_.lblLista, QStringLiteral("Lista: 1 Mostrador"));
    EXPECT_EQ(f_.pIdLista, QStringLiteral("1"));
    // Field names ignore case: this reads the field written elsewhere as TasaIVA.
    EXPECT_EQ(f_.texto(QStringLiteral("tasaiva")), QStringLiteral("21"));
    EXPECT_EQ(f_.foco, QStringLiteral("Codigo"));
    // PonerCodigo moves a pending new code into the field, trimmed, and empties the pending one so
    // it is not used twice.
    f_.codArtNuevo = QStringLiteral("  779  ");
    f_.PonerCodigo();
    EXPECT_EQ(f_.texto(QStringLiteral("Codigo")), QStringLiteral("779"));
    EXPECT_TRUE(f_.codArtNuevo.isEmpty());
}

TEST_P(FormArticuloEnMotores, FieldChecksAndTheirMessages)
{
    struct Case { const char* campo; const char* valor; const char* mensaje; };
    // A null mensaje means the value must pass silently. The rate has two checks: 100,01 and -1
    // are out of range, while 13 is within it but not an enabled rate. X1 exists but its TIPOVISTA
    // is VE, not PR. OPC is the optional code of P1 and comes last, because the check after the
    // loop reads what it left in the field.
    const Case cases[] = {
        {"TasaIVA", "100,01", "Alicuota de IVA debe ser Mayor o Igual a 0 y menor o igual a 100"},
        {"TasaIVA", "-1", "Alicuota de IVA debe ser Mayor o Igual a 0 y menor o igual a 100"},
        {"TasaIVA", "13", "Alicuota de IVA no habilitada en configuración"},
        {"TasaIVA", "0", nullptr},
        {"TasaIVA", "21", nullptr},
        {"Costo", "12345678901", "Verifique el campo COSTO, limite 10 caracteres"},
        {"Precio", "12345678901", "Verifique el campo precio, limite 10 caracteres"},
        {"CuentaProveedor", "NADIE", "El Codigo Ingresado es inexistente!!!"},
        {"CuentaProveedor", "X1", "El Codigo Ingresado no Corresponde a un Proveedor "},
        {"CuentaProveedor", "OPC", nullptr},
    };
    for (const auto& c : cases) {
        ui_->clear();
        // The answer has to be queued before the check, which shows its message during the call.
        if (c.mensaje)
            ui_->answer(ui::OK);
        escribe(c.campo, c.valor);
        valida(c.campo);
        EXPECT_EQ(f_.errorValidacion, c.mensaje != nullptr) << c.campo << " " << c.valor;
        if (c.mensaje) {
            ASSERT_EQ(ui_->messages().size(), 1u) << c.campo << " " << c.valor;
            EXPECT_EQ(ui_->messages()[0].text, QString::fromUtf8(c.mensaje));
            EXPECT_EQ(ui_->messages()[0].title, QStringLiteral("Aviso al operador..."));
            EXPECT_EQ(ui_->messages()[0].icon, ui::Icon::Critical);
        } else {
            EXPECT_TRUE(ui_->messages().empty()) << c.campo << " " << c.valor;
        }
    }
    // The optional code found the account: its own code replaces it.
    EXPECT_EQ(f_.texto(QStringLiteral("CuentaProveedor")), QStringLiteral("P1"));

    // A typed cost recomputes the price (VAT included); the same amount
    // written otherwise does not.
    ui_->clear();
    // The margin and the rate of 21 left by the table give 100 x 1,30 x 1,21 = 157,30.
    escribe("Utl_P1", "30");
    escribe("Costo", "100");
    valida("Costo");
    EXPECT_EQ(f_.texto(QStringLiteral("Precio")), QStringLiteral("157,30"));
    escribe("Precio", "157,3");
    valida("Precio");
    EXPECT_EQ(f_.texto(QStringLiteral("Utl_P1")), QStringLiteral("30"));
    escribe("IdRubro", "3");
    valida("IdRubro");
    EXPECT_EQ(f_.descRubro, QStringLiteral("Almacen"));
    // An unknown unit is no error: the focus moves to its description so that a new one can be
    // typed.
    escribe("IdUnidad", "ZZ");
    valida("IdUnidad");
    EXPECT_EQ(f_.foco, QStringLiteral("desc:IdUnidad"));
    EXPECT_TRUE(ui_->messages().empty());
}

TEST_P(FormArticuloEnMotores, SaveRechecksThenCreatesAndReloads)
{
    escribe("Codigo", "7791234");
    ui_->answer(ui::OK);
    valida("Codigo");   // unknown barcode, values kept: the user is told to describe it
    ASSERT_EQ(ui_->messages().size(), 1u);
    EXPECT_EQ(ui_->messages()[0].text, QStringLiteral("El producto no existe, complete la descripcion para darlo de alta!"));
    EXPECT_TRUE(f_.modoAlta);

    escribe("Descripcion", "Yerba D'Ambrosio");
    escribe("Costo", "100");
    escribe("Precio", "150");
    escribe("Utl_P1", "24");
    // Only the description is given, with no IdRubro; the reload below must bring the same
    // category back.
    f_.descRubro = QStringLiteral("Infusiones");
    // A value that failed its check is never saved.
    escribe("TasaIVA", "150");
    ui_->clear();
    ui_->answer(ui::OK);
    // The 150 was typed but never validated, so it is the save itself that must check the field
    // again and stop before writing a row.
    EXPECT_FALSE(f_.CmdAlta());
    EXPECT_TRUE(f_.errorValidacion);
    EXPECT_EQ(bd_.valor(QStringLiteral("SELECT COUNT(*) FROM V_MA_ARTICULOS")).toInt(), 0);

    escribe("TasaIVA", "21");
    ui_->clear();
    // The corrected rate was not validated separately either: CmdAlta must check again and clear
    // the errorValidacion left by the refused save, not rely on the old flag.
    EXPECT_TRUE(f_.CmdAlta());
    EXPECT_TRUE(ui_->messages().empty());
    EXPECT_FALSE(f_.errorValidacion);
    EXPECT_TRUE(f_.pAceptar);
    // The first article gets number 1, shown here at its full width of 25 characters, 24 blanks
    // and the digit, while the IdArticulo field shows it bare.
    EXPECT_EQ(f_.lblProceso, QStringLiteral("Se ha grabado correctamente el articulo ") + QStringLiteral("1").rightJustified(25));
    EXPECT_TRUE(f_.codArtNuevo.isEmpty());   // no barcode was asked of the product master
    EXPECT_EQ(bd_.valor(QStringLiteral("SELECT DESCRIPCION FROM V_MA_ARTICULOS")).text(), QStringLiteral("Yerba D'Ambrosio"));
    // Values kept by the reset, all but the code.
    EXPECT_EQ(f_.texto(QStringLiteral("Descripcion")), QStringLiteral("Yerba D'Ambrosio"));
    EXPECT_TRUE(f_.texto(QStringLiteral("IdArticulo")).isEmpty());

    // The barcode again loads the stored article with its list price.
    alta::ArticuloForm otro;
    // A second form starts without the values the first one kept, so what it shows must come from
    // the database. The blanks around the barcode must not prevent the match.
    otro.Inicializa();
    otro.setTexto(QStringLiteral("Codigo"), QStringLiteral(" 7791234 "));
    otro.CampoValida(QStringLiteral("Codigo"));
    EXPECT_TRUE(otro.modoModificacion);
    // The product master's answer (none here) has the last word on the status line.
    EXPECT_TRUE(otro.lblProceso.startsWith(QStringLiteral("No se ha podido consultar el EAN")));
    EXPECT_EQ(otro.texto(QStringLiteral("IdArticulo")), QStringLiteral("1"));
    // Compared as a number, so the way the price is formatted does not matter.
    EXPECT_DOUBLE_EQ(vexalon2::gUtiles().TextoANumero(otro.texto(QStringLiteral("Precio"))).toDouble(), 150.0);
    EXPECT_EQ(otro.descRubro, QStringLiteral("Infusiones"));
    EXPECT_FALSE(otro.texto(QStringLiteral("Utl_P1")).isEmpty());
}

TEST_P(FormArticuloEnMotores, FillFromTheArticlesService)
{
    testsupport::LocalHttpServer servicio;
    // This route also answers /art/779%201, the target that the barcode "779 1" produces.
    servicio.on(QStringLiteral("/art/779"),
                {200, R"([{"descripcion":"Galletas [surtidas]","descRubro":"Almacen, seco","descMarca":"D'Oro",)"
                      R"("descUnidad":"Caja"}])"});
    servicio.on(QStringLiteral("/art/500"), {500, "error", "text/plain"});
    servicio.on(QStringLiteral("/art/404"), {200, "[]"});
    servicio.on(QStringLiteral("/art/htm"), {200, "<html>Mantenimiento</html>", "text/html"});
    // Inserted after Inicializa has already run, so the form must read this address when it looks
    // up a barcode. It cannot be stored earlier because the server's base is known only once it
    // exists.
    bd_.exec(QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', 'WSArticulos', %1)")
                 .arg(db::quoteText(servicio.base() + QStringLiteral("/art/"))));
    f_.baseMaestra = true;
    // With false the old values are not kept, so an unknown barcode clears the description instead
    // of asking for one.
    f_.limpiar = false;

    // The product master cannot be reached here: after an unreachable
    // articles service and after a found article it says so.
    struct Case { const char* barra; const char* estado; const char* descripcion; };
    // 500 and 404 are barcodes here. The first gets an HTTP 500, the second a 200 with an empty
    // array, so a failing service is told apart from an article it does not have.
    const Case cases[] = {
        {"500", "No se ha podido consultar el EAN en el webservice", ""},
        {"404", "Actualmente el codigo informado no existe en la base maestra", ""},
        {"779 1", "No se ha podido consultar el EAN en el webservice", "Galletas [surtidas]"},
    };
    for (const auto& c : cases) {
        escribe("Codigo", c.barra);
        valida("Codigo");
        EXPECT_TRUE(f_.lblProceso.startsWith(QString::fromLatin1(c.estado))) << c.barra << " " << f_.lblProceso.toStdString();
        EXPECT_EQ(f_.texto(QStringLiteral("Descripcion")), QString::fromLatin1(c.descripcion)) << c.barra;
    }
    EXPECT_EQ(servicio.targets.last(), QStringLiteral("/art/779%201"));   // the barcode cannot change the address
    // The category loses its comma and the brand its apostrophe, while the article's description
    // keeps its brackets.
    EXPECT_EQ(f_.descRubro, QStringLiteral("Almacen seco"));
    EXPECT_EQ(f_.descMarca, QStringLiteral("DOro"));
    EXPECT_TRUE(ui_->messages().empty());

    // An answer that is no JSON object: the program's error dialog, and no
    // description after Abort.
    ui_->answer(ui::Abort);
    // Filled beforehand so that the empty field at the end shows that the failed lookup cleared
    // it.
    escribe("Descripcion", "antes");
    escribe("Codigo", "htm");
    valida("Codigo");
    ASSERT_EQ(ui_->messages().size(), 1u);
    EXPECT_EQ(ui_->messages()[0].text,
              QStringLiteral("Ha ocurrido el Siguiente Error (424) La respuesta del web service de articulos no se pudo leer."));
    EXPECT_EQ(ui_->messages()[0].title, QStringLiteral("contarios - ObtenerDescMaestra Aviso al operador!!! - 2 "));
    EXPECT_EQ(f_.lblProceso, QStringLiteral("NO SE PUDO CONECTAR AL WEB SERVICE DE ARTICULOS"));
    EXPECT_TRUE(f_.texto(QStringLiteral("Descripcion")).isEmpty());
    ui_->clear();

    // The found article once more; nothing is written until it is saved.
    escribe("Codigo", "779 1");
    valida("Codigo");
    // The lookup fills only the form; the brand and unit rows appear when CmdAlta saves the
    // article.
    EXPECT_EQ(bd_.valor(QStringLiteral("SELECT COUNT(*) FROM V_TA_TIPOARTICULO")).toInt(), 0);
    escribe("Precio", "10");
    EXPECT_TRUE(f_.CmdAlta());
    EXPECT_EQ(bd_.valor(QStringLiteral("SELECT DESCRIPCION FROM V_TA_TIPOARTICULO")).text(), QStringLiteral("DOro"));
    EXPECT_EQ(bd_.valor(QStringLiteral("SELECT DESCRIPCION FROM V_TA_UNIDAD")).text(), QStringLiteral("Caja"));
    EXPECT_EQ(bd_.valor(QStringLiteral("SELECT DESCRIPCION FROM V_MA_ARTICULOS")).text(), QStringLiteral("Galletas [surtidas]"));
}

TEST_P(FormArticuloEnMotores, WindowDrivenByItsKeys)
{
    alta::FrmArtAlta w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Articulos"));
    // No kept option: "keep values" starts unchecked and is written at once.
    EXPECT_FALSE(w.form().limpiar);
    // The default "?" tells a key that was never written from one holding 0.
    EXPECT_EQ(vexalon2::gArchivoIni().LeeIni(QStringLiteral("ZT417mx.INI"),
                                             app::gSeccionIni + QStringLiteral("LimpiarPantallaDeArticulos"),
                                             QStringLiteral("Valor"), QStringLiteral("?")),
              QStringLiteral("0"));
    ASSERT_NE(w.campo(QStringLiteral("codigo")), nullptr);
    EXPECT_EQ(w.campo(QStringLiteral("Descripcion"))->maxLength(), 150);
    QWidget* siguiente = w.campo(QStringLiteral("Codigo"))->nextInFocusChain();
    // The focus chain also holds widgets that Tab does not stop at, so they are skipped. The chain
    // is circular, which ends the loop at Codigo at the latest.
    while (siguiente && !(siguiente->focusPolicy() & Qt::TabFocus))
        siguiente = siguiente->nextInFocusChain();
    EXPECT_EQ(siguiente, w.campo(QStringLiteral("Descripcion")));   // tab order follows the clerk

    w.campo(QStringLiteral("Codigo"))->setText(QStringLiteral("123"));
    w.campo(QStringLiteral("Descripcion"))->setText(QStringLiteral("anterior"));
    // Return runs the check of the field that receives it. sendEvent delivers at once and does not
    // take ownership, so the same event on the stack serves again for Costo.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w.campo(QStringLiteral("Codigo")), &enter);
    EXPECT_TRUE(ui_->messages().empty());   // values not kept: the description is cleared silently
    EXPECT_TRUE(w.campo(QStringLiteral("Descripcion"))->text().isEmpty());
    EXPECT_TRUE(w.form().modoAlta);

    w.campo(QStringLiteral("Descripcion"))->setText(QStringLiteral("Fideos"));
    // Eleven characters, one over the limit, so Return must show the message and set the error.
    w.campo(QStringLiteral("Costo"))->setText(QStringLiteral("12345678901"));
    ui_->clear();
    ui_->answer(ui::OK);
    QApplication::sendEvent(w.campo(QStringLiteral("Costo")), &enter);
    EXPECT_TRUE(w.form().errorValidacion);
    w.campo(QStringLiteral("Costo"))->setText(QStringLiteral("10"));
    // Sent to the window, not to a field: F2 saves the article and closes the dialog as accepted.
    QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    QApplication::sendEvent(&w, &f2);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(bd_.valor(QStringLiteral("SELECT DESCRIPCION FROM V_MA_ARTICULOS")).text(), QStringLiteral("Fideos"));
}

// Runs each TEST_P above once per engine, so the expected values must hold for both.
INSTANTIATE_TEST_SUITE_P(Engines, FormArticuloEnMotores,
                         ::testing::Values(sql::Engine::SQLite, sql::Engine::PostgreSQL), settingstest::nombreMotor);

} // namespace
