#include "articles/artalta_form.h"
#include "articles/frmartalta.h"
#include "articles/propagation.h"

#include "app/settings_fixture.h"
#include "cmdbar/utilqv.h"
#include "db/quoting.h"
#include "local_http.h"
#include "lookup/clscons3.h"
#include "platform/companion/entorno.h"
#include "platform/controls/listview.h"
#include "platform/vb/locale.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QDate>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

namespace alta = articles::alta;

// Addresses handed to the shell, nothing opened.
struct ShellDeVentanaArticulos : vexalon2::ShellBackend {
    QStringList abiertas;
    bool openUrl(const QUrl& url) override
    {
        abiertas << url.toString();
        return true;
    }
    bool startDetached(const QString&, const QStringList&, const QString&) override { return false; }
};

// The article window over the suite's schema, with the product-master
// service on a local server and a temporary folder of its own.
class VentanaArticulosEnMotores : public ::testing::TestWithParam<sql::Engine> {
protected:
    void SetUp() override
    {
        vb::setLocale(QLocale(QLocale::Spanish, QLocale::Argentina));
        temp_ = qgetenv("Temp");
        qputenv("Temp", temporal_.path().toUtf8());
        if (!bd_.crea(GetParam(), settingstest::nombreUnico("vart"))) {
            if (GetParam() == sql::Engine::PostgreSQL)
                SKIP_WITHOUT_POSTGRES(bd_.why.toStdString());
            FAIL() << bd_.why.toStdString();
        }
        ASSERT_TRUE(bd_.abre());
        bd_.exec(QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', 'PIVA', '21'), "
                                "('DATOS', 'Brel_ListaPR', '   1'), ('DATOS', 'WS_PRODUCTINFO_URL', %1), "
                                "('DATOS', 'WS_PRODUCTINFO_API_KEY', ' clave ')")
                     .arg(db::quoteText(QStringLiteral(" ") + maestra_.base() + QStringLiteral("/api/v1 "))));
        bd_.exec(QStringLiteral("INSERT INTO V_MA_PRECIOSCAB (IDLISTA, TIPOLISTA, NOMBRE) VALUES ('   1', 'V', 'Mostrador')"));
        bd_.exec(QStringLiteral("INSERT INTO MA_CUENTAS (CODIGO, RAZON_SOCIAL, DESCRIPCION, TIPOVISTA) VALUES "
                                "('P1', 'Proveedor uno', 'Distribuidora Uno', 'PR')"));
        bd_.exec(QStringLiteral("INSERT INTO V_TA_RUBROS (IDRUBRO, DESCRIPCION) VALUES ('   3', 'Almacen')"));
        bd_.exec(QStringLiteral("INSERT INTO V_TA_UNIDAD (IDUNIDAD, DESCRIPCION) VALUES ('  UN', 'Unidad')"));
        bd_.exec(QStringLiteral("INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, CODIGOBARRA, IDRUBRO, IDUNIDAD, "
                                "CUENTAPROVEEDOR, TASAIVA, COSTO) VALUES (%1, 'Arroz', %2, '   3', '  UN', 'P1', 21, 50)")
                     .arg(db::quoteText(QStringLiteral("12").rightJustified(25)),
                          db::quoteText(QStringLiteral("7790012").rightJustified(25))));
        vexalon2::setShellBackend(&shell_);
    }
    void TearDown() override
    {
        vexalon2::setShellBackend(nullptr);
        lookup::instalaVentanaLista({});
        articles::propagation::releaseBaseDestino();
        if (temp_.isNull())
            qunsetenv("Temp");
        else
            qputenv("Temp", temp_);
        vb::resetLocale();
    }

    // A product-master answer with prices dated relative to today.
    static QByteArray respuestaMaestra(const char* imagen, const QList<std::tuple<const char*, int, const char*, int, bool>>& precios)
    {
        QByteArray lista;
        for (const auto& [comercio, dias, precio, cantidad, disponible] : precios) {
            if (!lista.isEmpty())
                lista += ',';
            lista += "{\"commerce\":\"" + QByteArray(comercio) + "\",\"priceDate\":\""
                     + QDate::currentDate().addDays(dias).toString(Qt::ISODate).toLatin1() + "T00:00:00\",\"currentPrice\":"
                     + precio + ",\"isAvailable\":" + (disponible ? "true" : "false")
                     + ",\"availableQuantity\":" + QByteArray::number(cantidad) + ",\"url\":\"https://oferta/"
                     + comercio + "\"}";
        }
        return "{\"data\":{\"description\":\"Yerba suave\",\"imageName\":\"" + QByteArray(imagen)
               + "\",\"descriptionBrand\":\"La Hoja\",\"descriptionUnitOfMeasurement\":\"kg\",\"prices\":[" + lista
               + "]}}";
    }

    testsupport::ScriptedUi ui_;
    testsupport::LocalHttpServer maestra_;
    QTemporaryDir temporal_;
    QByteArray temp_;
    settingstest::BaseDePrueba bd_;
    ShellDeVentanaArticulos shell_;
};

TEST_P(VentanaArticulosEnMotores, FillFromTheProductMaster)
{
    maestra_.on(QStringLiteral("/api/v1/ProductInfo/779"),
                {200, respuestaMaestra("a.b.png", {{"Super", 0, "10.00", 5, true},
                                                   {"Chino", 0, "8.00", 2, true},
                                                   {"Mayorista", 1, "8.00", 9, true},
                                                   {"Chino", -5, "1.00", 9, true},
                                                   {"Viejo", -4, "2.00", 0, true}})});
    maestra_.on(QStringLiteral("/api/v1/ProductImage/779"), {200, testsupport::pngDePrueba(40, 20), "image/jpeg"});
    maestra_.on(QStringLiteral("/api/v1/CommerceFavIcon/"), {404, "no", "text/plain"});
    maestra_.on(QStringLiteral("/api/v1/ProductInfo/000"), {200, R"({"error":{"message":"barcode not found"}})"});

    alta::FrmArtAlta w;
    alta::ArticuloForm& f = w.form();
    f.baseMaestra = true;
    f.limpiar = false;
    f.setTexto(QStringLiteral("Costo"), QStringLiteral("99"));
    EXPECT_EQ(f.ObtenerDescMaestra2025(QStringLiteral("779"), false), QStringLiteral("YERBA SUAVE"));
    w.muestra();
    // The reset cleared the cost; the fill wrote description, brand and unit upper-cased.
    EXPECT_TRUE(f.texto(QStringLiteral("Costo")).isEmpty());
    EXPECT_EQ(w.campo(QStringLiteral("Codigo"))->text(), QStringLiteral("779"));
    EXPECT_EQ(f.descMarca, QStringLiteral("LA HOJA"));
    EXPECT_EQ(f.descUnidad, QStringLiteral("KG"));
    EXPECT_EQ(f.maestra.pImageName, QStringLiteral("a.b.png"));
    EXPECT_EQ(f.lblProceso, QStringLiteral("Consultando Base Maestra..."));
    EXPECT_EQ(f.fondoProceso, alta::ArticuloForm::Fondo::Amarillo);
    // The picture went to the barcode's folder of the temporary folder as
    // a.jpg and is shown.
    const QString imagen = temporal_.filePath(QStringLiteral("779/a.jpg"));
    EXPECT_EQ(QFileInfo(f.texto(QStringLiteral("RutaImagen"))).absoluteFilePath(), QFileInfo(imagen).absoluteFilePath());
    EXPECT_FALSE(f.imagen.isNull());
    EXPECT_FALSE(w.picLogo().pixmap().isNull());
    // One row per price in the answer's order; the best offer is the first
    // cheapest one dated today or later, in stock and available.
    ASSERT_EQ(w.listaReferencias().ListItems().Count(), 5);
    EXPECT_EQ(w.listaReferencias().ListItems().Item(2).Text(), QStringLiteral("Chino"));
    EXPECT_TRUE(w.listaReferencias().ListItems().Item(2).SubItems(2).startsWith(QStringLiteral("$ 8")));
    EXPECT_EQ(w.listaReferencias().ListItems().Item(5).SubItems(4), QStringLiteral("SI"));
    EXPECT_EQ(f.mejorReferencia, 1);
    // The key travels as sent, trimmed; each commerce's icon is asked once.
    EXPECT_TRUE(maestra_.targets.first().startsWith(QStringLiteral("/api/v1/ProductInfo/779?ApiKey=clave")));
    EXPECT_EQ(maestra_.targets.filter(QStringLiteral("CommerceFavIcon/Chino")).size(), 1);

    // A second lookup finds the picture file and does not ask for it again.
    const qsizetype pedidos = maestra_.targets.filter(QStringLiteral("ProductImage")).size();
    f.ObtenerDescMaestra2025(QStringLiteral("779"), false);
    EXPECT_EQ(maestra_.targets.filter(QStringLiteral("ProductImage")).size(), pedidos);

    // Prices only: the fields stay, the outputs are empty.
    f.setTexto(QStringLiteral("Descripcion"), QStringLiteral("Propia"));
    EXPECT_TRUE(f.ObtenerDescMaestra2025(QStringLiteral("779"), true).isEmpty());
    EXPECT_EQ(f.texto(QStringLiteral("Descripcion")), QStringLiteral("Propia"));
    EXPECT_TRUE(f.maestra.pDescription.isEmpty());
    EXPECT_EQ(f.referencias.size(), 5u);

    // A failure empties the list and says why on the status line.
    EXPECT_TRUE(f.ObtenerDescMaestra2025(QStringLiteral("000"), true).isEmpty());
    EXPECT_TRUE(f.referencias.empty());
    EXPECT_EQ(f.lblProceso, QStringLiteral("No se ha podido consultar el EAN en el webservice, ha ocurrido el siguiente "
                                           "error: \r\n\r\nNo se ha encontrado el CODIGO de BARRAS en nuestro web service"));
    EXPECT_TRUE(ui_->messages().empty());

    // The articles service without the article: the product master fills
    // the window and its description stays.
    maestra_.on(QStringLiteral("/art/779"), {200, "[]"});
    bd_.exec(QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', 'WSArticulos', %1)")
                 .arg(db::quoteText(maestra_.base() + QStringLiteral("/art/"))));
    f.setTexto(QStringLiteral("Codigo"), QStringLiteral("779"));
    f.CampoValida(QStringLiteral("Codigo"));
    EXPECT_EQ(f.texto(QStringLiteral("Descripcion")), QStringLiteral("YERBA SUAVE"));
    EXPECT_EQ(f.lblProceso, QStringLiteral("Actualmente el codigo informado no existe en la base maestra"));
    EXPECT_TRUE(f.modoAlta);
}

TEST_P(VentanaArticulosEnMotores, LoadingAnArticleShowsItsRelationsAndPrices)
{
    maestra_.on(QStringLiteral("/api/v1/ProductInfo/7790012"), {200, respuestaMaestra("x.png", {{"Super", 0, "3", 1, true}})});
    alta::FrmArtAlta w;
    w.campo(QStringLiteral("Codigo"))->setText(QStringLiteral(" 7790012 "));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w.campo(QStringLiteral("Codigo")), &enter);
    EXPECT_TRUE(w.form().modoModificacion);
    EXPECT_EQ(w.campo(QStringLiteral("IdArticulo"))->text(), QStringLiteral("12"));
    EXPECT_EQ(w.form().descRubro, QStringLiteral("Almacen"));
    EXPECT_EQ(w.form().descUnidad, QStringLiteral("Unidad"));
    EXPECT_TRUE(w.form().descMarca.isEmpty());   // no brand: an empty box, never "..."
    EXPECT_EQ(w.lblProveedor().text(), QStringLiteral("Distribuidora Uno"));
    EXPECT_EQ(w.listaReferencias().ListItems().Count(), 1);
    EXPECT_TRUE(ui_->messages().empty());
}

TEST_P(VentanaArticulosEnMotores, LookupOfTheFocusedField)
{
    QString sentencia;
    QString elegido;
    lookup::instalaVentanaLista([&](lookup::DatosVentanaLista& v) {
        sentencia = v.sql;
        v.ValorDevuelto = elegido;
    });
    alta::FrmArtAlta w;
    QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);

    // Nothing in the description, price or supplier's article code.
    for (const char* campo : {"Descripcion", "Precio", "CodigoArtProveedor"}) {
        w.form().campoConFoco = QString::fromLatin1(campo);
        QApplication::sendEvent(&w, &f5);
    }
    EXPECT_TRUE(sentencia.isEmpty());

    // The article list from the code field (the field first in focus): the
    // article is loaded and the field ends with its barcode.
    w.form().campoConFoco = QStringLiteral("IdArticulo");
    elegido = QStringLiteral("12");
    QApplication::sendEvent(&w, &f5);
    EXPECT_TRUE(sentencia.contains(QStringLiteral("MA_ARTICULOS"), Qt::CaseInsensitive)) << sentencia.toStdString();
    EXPECT_TRUE(w.form().modoModificacion);
    EXPECT_EQ(w.campo(QStringLiteral("IdArticulo"))->text(), QStringLiteral("7790012"));
    EXPECT_EQ(w.campo(QStringLiteral("Codigo"))->text(), QStringLiteral("7790012"));
    EXPECT_EQ(w.form().descRubro, QStringLiteral("Almacen"));

    // A cancelled list changes nothing.
    elegido.clear();
    w.campo(QStringLiteral("Descripcion"))->setText(QStringLiteral("sin cambio"));
    QApplication::sendEvent(&w, &f5);
    EXPECT_EQ(w.campo(QStringLiteral("Descripcion"))->text(), QStringLiteral("sin cambio"));

    // A rubro chosen from its table is written and checked as with Enter.
    w.form().campoConFoco = QStringLiteral("IdRubro");
    w.form().descRubro.clear();
    w.muestra();
    elegido = QStringLiteral("   3");
    sentencia.clear();
    QApplication::sendEvent(&w, &f5);
    EXPECT_TRUE(sentencia.contains(QStringLiteral("v_ta_rubros"), Qt::CaseInsensitive));
    EXPECT_EQ(w.campo(QStringLiteral("IdRubro"))->text(), QStringLiteral("3"));
    EXPECT_EQ(w.form().descRubro, QStringLiteral("Almacen"));
    EXPECT_TRUE(ui_->messages().empty());
}

TEST_P(VentanaArticulosEnMotores, PictureCommands)
{
    alta::FrmArtAlta w;
    alta::ArticuloForm& f = w.form();

    // A missing file, a folder and a file that is no picture.
    for (const QString& ruta : {QString(), temporal_.path(), temporal_.filePath(QStringLiteral("falta.jpg"))}) {
        f.imagen = QImage(4, 4, QImage::Format_RGB32);
        f.AsignarFoto(ruta);
        EXPECT_TRUE(f.imagen.isNull());
        EXPECT_EQ(f.imagenTooltip, QStringLiteral("No existe el archivo...")) << ruta.toStdString();
    }
    // A chosen file: the path trimmed in the field, the picture loaded and shown.
    const QString buena = temporal_.filePath(QStringLiteral("buena.png"));
    ASSERT_TRUE(QImage::fromData(testsupport::pngDePrueba(30, 60)).save(buena));
    ui_->answerFile(buena);
    w.CmdBuscar1_Click();
    EXPECT_EQ(f.texto(QStringLiteral("RutaImagen")), buena);
    EXPECT_EQ(f.imagenTooltip, buena);
    EXPECT_EQ(f.imagen.size(), QSize(30, 60));
    EXPECT_FALSE(w.picLogo().pixmap().isNull());
    EXPECT_EQ(w.imgLogo().toolTip(), buena);
    ui_->answerFile(QString());   // cancelled: nothing changes
    w.CmdBuscar1_Click();
    EXPECT_EQ(f.texto(QStringLiteral("RutaImagen")), buena);

    // A file that is no picture: the box keeps what it showed, the hidden
    // picture is emptied, so a save stores nothing.
    const QString roto = temporal_.filePath(QStringLiteral("roto.jpg"));
    {
        QFile archivo(roto);
        ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
        archivo.write("no es una imagen");
    }
    ui_->clear();
    ui_->answer(ui::OK);
    f.AsignarFoto(roto);
    w.muestra();
    ASSERT_EQ(ui_->messages().size(), 1u);
    EXPECT_EQ(ui_->messages()[0].title, QStringLiteral("Aviso al operador!!!"));
    EXPECT_TRUE(f.imagen.isNull());
    EXPECT_EQ(f.imagenMostrada.size(), QSize(30, 60));
    EXPECT_FALSE(w.picLogo().pixmap().isNull());
    EXPECT_TRUE(w.imgLogo().pixmap().isNull());

    // Pasted: TMP_ and the code, dots made underscores, in the picture folder.
    f.setTexto(QStringLiteral("IdArticulo"), QStringLiteral(" 10.5 "));
    f.CmdPegar([] { return QImage::fromData(testsupport::pngDePrueba(8, 8)); });
    const QString pegada = f.texto(QStringLiteral("RutaImagen"));
    EXPECT_EQ(QFileInfo(pegada).fileName(), QStringLiteral("TMP_10_5.jpg"));
    EXPECT_TRUE(QFileInfo(pegada).isFile());
    EXPECT_EQ(f.imagen.size(), QSize(8, 8));
    EXPECT_EQ(f.imagenMostrada.size(), QSize(8, 8));

    // An empty clipboard goes to the error dialog of the command: Abort
    // leaves at once, the field and the box as they were.
    ui_->clear();
    ui_->answer(ui::Abort);
    f.CmdPegar([] { return QImage(); });
    ASSERT_EQ(ui_->messages().size(), 1u);
    EXPECT_EQ(ui_->messages()[0].text,
              QStringLiteral("Ha ocurrido el Siguiente Error (380) El portapapeles no contiene una imagen."));
    EXPECT_EQ(ui_->messages()[0].title, QStringLiteral("contarios - CmdPegar_Click Aviso al operador!!! - 2 "));
    EXPECT_EQ(f.texto(QStringLiteral("RutaImagen")), pegada);
    EXPECT_EQ(f.imagenMostrada.size(), QSize(8, 8));
    // Ignore goes on with the next step: the path is written, and the file
    // read back is the one pasted before.
    ui_->clear();
    ui_->answer(ui::Ignore);
    f.setTexto(QStringLiteral("RutaImagen"), QString());
    f.CmdPegar([] { return QImage(); });
    EXPECT_EQ(ui_->messages().size(), 1u);
    EXPECT_EQ(f.texto(QStringLiteral("RutaImagen")), pegada);
    EXPECT_EQ(f.imagen.size(), QSize(8, 8));

    w.muestra();
    w.CmdQuitar1_Click();
    EXPECT_TRUE(f.imagen.isNull());
    EXPECT_TRUE(f.imagenMostrada.isNull());
    EXPECT_TRUE(w.picLogo().pixmap().isNull());
    EXPECT_TRUE(f.texto(QStringLiteral("RutaImagen")).isEmpty());

    // A reset clears the picture box, and the hidden picture and its path
    // with it, also while the typed values are kept.
    f.limpiar = true;
    f.setTexto(QStringLiteral("Descripcion"), QStringLiteral("Yerba"));
    f.AsignarFoto(buena);
    f.setTexto(QStringLiteral("RutaImagen"), buena);
    f.Inicializa();
    EXPECT_EQ(f.texto(QStringLiteral("Descripcion")), QStringLiteral("Yerba"));
    EXPECT_TRUE(f.imagen.isNull());
    EXPECT_TRUE(f.imagenMostrada.isNull());
    EXPECT_TRUE(f.texto(QStringLiteral("RutaImagen")).isEmpty());

    // The web search: one "+" per blank, the rest escaped.
    w.campo(QStringLiteral("Descripcion"))->setText(QStringLiteral("  Yerba  mate&x "));
    w.CmdGoogle_Click();
    ASSERT_EQ(shell_.abiertas.size(), 1);
    EXPECT_EQ(shell_.abiertas[0], QUrl(QStringLiteral("https://www.google.com/search?q=Yerba++mate%26x")).toString());

    // The reference list: no row selected, and an address that is no web page.
    ui_->clear();
    ui_->answer(ui::OK);
    w.ListView1_DblClick();
    ASSERT_EQ(ui_->messages().size(), 1u);
    EXPECT_EQ(ui_->messages()[0].text, QStringLiteral("Debe seleccionar un item para abrir. Verifiquelo y vuelva a intentarlo"));
    f.referencias = {articles::PrecioReferencia{QDate::currentDate(), QStringLiteral("A"), {}, true, 1,
                                                QStringLiteral("https://oferta/a")},
                     articles::PrecioReferencia{QDate::currentDate(), QStringLiteral("B"), {}, true, 1,
                                                QStringLiteral("C:\\Windows\\calc.exe")}};
    f.AbreOferta(0);
    f.AbreOferta(1);
    EXPECT_EQ(shell_.abiertas.size(), 2);
    EXPECT_EQ(shell_.abiertas.last(), QStringLiteral("https://oferta/a"));
}

TEST_P(VentanaArticulosEnMotores, CommandBarKeysAndOptions)
{
    alta::FrmArtAlta w;
    const cmdbar::UtilQv& barra = w.barra();
    ASSERT_EQ(barra.ItemCount(), 3);
    const char* esperados[][3] = {{"CONSULTAR", "Consultar", "F5 Consultar"},
                                  {"CANCELAR", "Cancelar", "ESC Cancelar"},
                                  {"GRABAR", "Grabar", "F2 Grabar"}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(barra.item(i).Tag, QString::fromLatin1(esperados[i][0]));
        EXPECT_EQ(barra.item(i).Caption, QString::fromLatin1(esperados[i][1]));
        EXPECT_EQ(barra.item(i).ToolTip, QString::fromLatin1(esperados[i][2]));
    }
    // An unknown tag does nothing; "grabar" saves (an empty description
    // writes nothing) and closes the window.
    w.UtilQv1_click(QStringLiteral("OTRO"));
    EXPECT_FALSE(w.form().pAceptar);
    w.UtilQv1_click(QStringLiteral("grabar"));
    EXPECT_TRUE(w.form().pAceptar);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(bd_.valor(QStringLiteral("SELECT COUNT(*) FROM V_MA_ARTICULOS")).toInt(), 1);

    // Each option is kept for the user as it changes and comes back.
    {
        alta::FrmArtAlta otra;
        otra.findChild<QCheckBox*>(QStringLiteral("ChkControlPrecios"))->setChecked(true);
        otra.findChild<QCheckBox*>(QStringLiteral("ChkBuscarImagen"))->setChecked(true);
    }
    alta::FrmArtAlta tercera;
    tercera.show();
    EXPECT_TRUE(tercera.form().controlPrecios);
    EXPECT_TRUE(tercera.form().buscarImagen);
    // Price control: any field hands the focus back to the barcode.
    tercera.activateWindow();
    tercera.campo(QStringLiteral("Costo"))->setFocus();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), tercera.campo(QStringLiteral("Codigo")));
    // Leaving the blank barcode checks it, and "Descargar imagen " asks for
    // one; the window going away checks nothing.
    ui_->answerInput(QString());
    QTest::mouseClick(tercera.campo(QStringLiteral("Descripcion")), Qt::LeftButton);
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), tercera.campo(QStringLiteral("Codigo")));
    tercera.hide();
}

TEST_P(VentanaArticulosEnMotores, FillErrorsGoToItsErrorDialog)
{
    maestra_.on(QStringLiteral("/api/v1/ProductInfo/779"),
                {200, respuestaMaestra("y.png", {{"Super", 0, "10.00", 5, true}})});
    maestra_.on(QStringLiteral("/api/v1/CommerceFavIcon/"), {404, "no", "text/plain"});
    // No temporary folder, and none can be made where it would go.
    QTemporaryDir datos;
    const QByteArray datosAntes = qgetenv("CONTARIOS_DATA_DIR");
    qputenv("CONTARIOS_DATA_DIR", datos.path().toUtf8());
    qputenv("Temp", QByteArray());
    {
        QFile estorbo(datos.filePath(QStringLiteral(".temp")));
        ASSERT_TRUE(estorbo.open(QIODevice::WriteOnly));
    }
    alta::ArticuloForm f;
    f.baseMaestra = true;
    f.limpiar = false;
    const QString esperado = QStringLiteral("Ha ocurrido el Siguiente Error (76) No se pudo crear la carpeta ")
                             + datos.path() + QStringLiteral("/.temp\nRutina: ObtenerDescMaestra2025");
    // Ignore: the fill goes on without the picture.
    ui_->answer(ui::Ignore);
    EXPECT_EQ(f.ObtenerDescMaestra2025(QStringLiteral("779"), false), QStringLiteral("YERBA SUAVE"));
    // Abort: the fill ends there, with an empty result and what it did so far.
    ui_->answer(ui::Abort);
    EXPECT_TRUE(f.ObtenerDescMaestra2025(QStringLiteral("779"), false).isEmpty());
    EXPECT_EQ(f.texto(QStringLiteral("Descripcion")), QStringLiteral("YERBA SUAVE"));
    if (datosAntes.isNull())
        qunsetenv("CONTARIOS_DATA_DIR");
    else
        qputenv("CONTARIOS_DATA_DIR", datosAntes);
    ASSERT_EQ(ui_->messages().size(), 2u);
    for (const auto& m : ui_->messages()) {
        EXPECT_EQ(m.text, esperado);
        EXPECT_EQ(m.title, QStringLiteral("Aviso al operador"));
    }
    EXPECT_TRUE(f.imagen.isNull());
    EXPECT_TRUE(f.referencias.empty());
}

TEST_P(VentanaArticulosEnMotores, OptionsComeBackOnEveryActivation)
{
    // No articles service: the user's own choice of "Buscar en Base Maestra"
    // survives the next load.
    {
        alta::FrmArtAlta una;
        EXPECT_FALSE(una.form().baseMaestra);
        una.findChild<QCheckBox*>(QStringLiteral("ChkBaseMaestra"))->setChecked(true);
    }
    alta::FrmArtAlta w;
    EXPECT_FALSE(w.findChild<QCheckBox*>(QStringLiteral("ChkBaseMaestra"))->isChecked());
    w.Form_Activate();
    EXPECT_TRUE(w.form().baseMaestra);
    // A change kept meanwhile (another window of the same user) comes back
    // when the window is active again; the fields are left as they are.
    w.form().setTexto(QStringLiteral("Descripcion"), QStringLiteral("a medio escribir"));
    {
        alta::FrmArtAlta otra;
        otra.findChild<QCheckBox*>(QStringLiteral("ChkOrdenDP"))->setChecked(true);
    }
    EXPECT_FALSE(w.form().ordenDescripcionPrecio);
    w.Form_Activate();
    EXPECT_TRUE(w.form().ordenDescripcionPrecio);
    EXPECT_TRUE(w.findChild<QCheckBox*>(QStringLiteral("ChkOrdenDP"))->isChecked());
    EXPECT_EQ(w.form().texto(QStringLiteral("Descripcion")), QStringLiteral("a medio escribir"));

    // With the service configured the box is checked, and kept so, at every load.
    bd_.exec(QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', 'WSArticulos', 'http://x/')"));
    {
        alta::FrmArtAlta una;
        una.findChild<QCheckBox*>(QStringLiteral("ChkBaseMaestra"))->setChecked(false);
    }
    alta::FrmArtAlta servicio;
    servicio.Form_Activate();
    EXPECT_TRUE(servicio.form().baseMaestra);
    EXPECT_TRUE(ui_->messages().empty());
}

TEST_P(VentanaArticulosEnMotores, AutomaticBarcodeIsTheArticlesRowNumber)
{
    bd_.exec(QStringLiteral("INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, CODIGOBARRA) VALUES (%1, 'Fideos', %2)")
                 .arg(db::quoteText(QStringLiteral("13").rightJustified(25)),
                      db::quoteText(QStringLiteral("7790013").rightJustified(25))));
    bd_.exec(QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', 'CodigoBarraAutomatico', 'si')"));
    // Every article has its row number, one each.
    const int numero = bd_.valor(QStringLiteral("SELECT ID FROM V_MA_ARTICULOS WHERE DESCRIPCION = 'Fideos'")).toInt();
    EXPECT_EQ(numero, 2);
    EXPECT_EQ(bd_.valor(QStringLiteral("SELECT COUNT(DISTINCT ID) FROM V_MA_ARTICULOS")).toInt(), 2);

    // The article loaded by its barcode and saved with F2: its barcode is
    // now its row number, right-aligned in 25.
    alta::FrmArtAlta w;
    w.campo(QStringLiteral("Codigo"))->setText(QStringLiteral("7790013"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w.campo(QStringLiteral("Codigo")), &enter);
    ASSERT_TRUE(w.form().modoModificacion);
    w.campo(QStringLiteral("Descripcion"))->setText(QStringLiteral("Fideos largos"));
    QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    QApplication::sendEvent(&w, &f2);
    EXPECT_EQ(bd_.valor(QStringLiteral("SELECT CODIGOBARRA FROM V_MA_ARTICULOS WHERE DESCRIPCION = 'Fideos largos'")).text(),
              QStringLiteral("2").rightJustified(25));
    EXPECT_EQ(bd_.valor(QStringLiteral("SELECT COUNT(*) FROM V_MA_ARTICULOS")).toInt(), 2);
    EXPECT_TRUE(ui_->messages().empty());
}

INSTANTIATE_TEST_SUITE_P(Engines, VentanaArticulosEnMotores,
                         ::testing::Values(sql::Engine::SQLite, sql::Engine::PostgreSQL), settingstest::nombreMotor);

} // namespace
