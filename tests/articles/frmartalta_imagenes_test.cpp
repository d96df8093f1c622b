// The article window's pictures and what a save passes on, driven as a
// clerk drives it: a local database with a point of sale and the company
// group, the product-master service on loopback, and every row of every
// database and every picture file read back.
#include "articles/frmartalta.h"
#include "articles/pictures.h"
#include "articles/propagation.h"

#include "app/globals.h"
#include "app/settings_fixture.h"
#include "db/quoting.h"
#include "destinos_prueba.h"
#include "local_http.h"
#include "platform/companion/archivoini.h"
#include "platform/vb/locale.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace {

namespace alta = articles::alta;

QString enVeinticinco(const QString& c)
{
    return c.rightJustified(25);
}

QByteArray png(const QColor& color, int ancho = 40, int alto = 30)
{
    return testsupport::pngDePrueba(ancho, alto, color);
}

QByteArray contenido(const QString& ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The colour at the middle of a picture file, or of a picture.
QColor colorDe(const QImage& img)
{
    return img.isNull() ? QColor() : img.pixelColor(img.width() / 2, img.height() / 2);
}
QColor colorDe(const QString& ruta)
{
    return colorDe(QImage(ruta));
}
// Close enough after a JPEG round trip.
bool parecido(const QColor& a, const QColor& b)
{
    return a.isValid() && qAbs(a.red() - b.red()) < 40 && qAbs(a.green() - b.green()) < 40
           && qAbs(a.blue() - b.blue()) < 40;
}

class ArticuloImagenYDifusion : public ::testing::TestWithParam<sql::Engine> {
protected:
    void SetUp() override
    {
        vb::setLocale(QLocale(QLocale::Spanish, QLocale::Argentina));
        tpv_ = settingstest::nombreUnico("pv");
        grp_ = settingstest::nombreUnico("gr");
        testsupport::creaInstalacion(bd_, GetParam(), tpv_, grp_);
        if (IsSkipped() || HasFatalFailure())
            return;
        cfg("PIVA", "21");
        cfg("Brel_ListaPR", "   1");
        cfg("WS_PRODUCTINFO_URL", (maestra_.base() + QStringLiteral("/api/v1")).toLatin1().constData());
        bd_.exec(QStringLiteral("INSERT INTO V_MA_PRECIOSCAB (IDLISTA, TIPOLISTA, NOMBRE) VALUES ('   1', 'V', 'Mostrador')"));
        articulo("12", "Arroz", "7790012");
        articulo("13", "Fideos", "7790013");
        maestra_.on(QStringLiteral("/api/v1/CommerceFavIcon/"), {404, "no", "text/plain"});
    }
    void TearDown() override
    {
        w_.reset();
        articles::propagation::releaseBaseDestino();
        vb::resetLocale();
    }

    void cfg(const char* clave, const QString& valor, const char* aux = "")
    {
        bd_.exec(QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR, VALORAUX) VALUES ('DATOS', %1, %2, %3)")
                     .arg(db::quoteText(QString::fromLatin1(clave)), db::quoteText(valor),
                          db::quoteText(QString::fromLatin1(aux))));
    }
    void cfg(const char* clave, const char* valor, const char* aux = "") { cfg(clave, QString::fromLatin1(valor), aux); }
    void articulo(const QString& id, const char* descripcion, const char* barra)
    {
        const QString codigo = db::quoteText(id.at(0).isDigit() ? enVeinticinco(id) : id);
        bd_.exec(QStringLiteral("INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, CODIGOBARRA, PRECIO1, COSTO, "
                                "TASAIVA) VALUES (%1, %2, %3, 100, 50, 21)")
                     .arg(codigo, db::quoteText(QString::fromLatin1(descripcion)),
                          db::quoteText(enVeinticinco(QString::fromLatin1(barra)))));
        bd_.exec(QStringLiteral("INSERT INTO V_MA_PRECIOS (IDLISTA, IDARTICULO, TIPOLISTA, PRECIO1, COSTO) "
                                "VALUES ('   1', %1, 'V', 100, 50)")
                     .arg(codigo));
    }
    // An article under its code exactly as given (a numeric code stored
    // without its blanks, say), with its price row.
    void articuloTal(const QString& id, const char* descripcion, const char* barra)
    {
        bd_.exec(QStringLiteral("INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, CODIGOBARRA, PRECIO1, COSTO, "
                                "TASAIVA) VALUES (%1, %2, %3, 100, 50, 21)")
                     .arg(db::quoteText(id), db::quoteText(QString::fromLatin1(descripcion)),
                          db::quoteText(enVeinticinco(QString::fromLatin1(barra)))));
        bd_.exec(QStringLiteral("INSERT INTO V_MA_PRECIOS (IDLISTA, IDARTICULO, TIPOLISTA, PRECIO1, COSTO) "
                                "VALUES ('   1', %1, 'V', 100, 50)")
                     .arg(db::quoteText(id)));
    }
    // A picture stored for the article of this code (as stored) in the
    // folder "Imagenes", its row naming it; the file's bytes.
    QByteArray imagenGuardada(const QString& id, QColor color)
    {
        QString carpeta = QStringLiteral("Imagenes");
        QString guardada;
        EXPECT_TRUE(articles::pictures::GrabarImagenYThumbs(carpeta, elegible("guardada.png", color), id, 0, guardada,
                                                            true));
        bd_.exec(QStringLiteral("UPDATE V_MA_ARTICULOS SET RUTAIMAGEN = %1 WHERE IDARTICULO = %2")
                     .arg(db::quoteText(guardada), db::quoteText(id)));
        return contenido(datos(guardada));
    }
    // A column of the article with this barcode, in a database.
    vb::Value deBarra(const char* barra, const char* columna, const QString& base = {}) const
    {
        return bd_.valor(QStringLiteral("SELECT %1 FROM V_MA_ARTICULOS WHERE CODIGOBARRA = %2")
                             .arg(QString::fromLatin1(columna), db::quoteText(enVeinticinco(QString::fromLatin1(barra)))),
                         base);
    }
    // A column of the price row of the article with this barcode.
    vb::Value precioDeBarra(const char* barra, const char* columna, const QString& base = {}) const
    {
        return bd_.valor(QStringLiteral("SELECT P.%1 FROM V_MA_PRECIOS P, V_MA_ARTICULOS A WHERE P.IDARTICULO = "
                                        "A.IDARTICULO AND P.IDLISTA = '   1' AND P.TIPOLISTA = 'V' AND A.CODIGOBARRA = %2")
                             .arg(QString::fromLatin1(columna), db::quoteText(enVeinticinco(QString::fromLatin1(barra)))),
                         base);
    }
    int filas(const char* tabla, const QString& base = {}) const
    {
        return bd_.valor(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(tabla)), base).toInt();
    }
    QString datos(const QString& rel = {}) const
    {
        return QDir(bd_.carpeta()).filePath(QStringLiteral("datos/") + rel);
    }
    // A picture file the clerk can choose.
    QString elegible(const char* nombre, QColor color)
    {
        const QString ruta = elegidas_.filePath(QString::fromLatin1(nombre));
        QFile f(ruta);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(png(color));
        return ruta;
    }

    // The window, shown and active, staying open after each save.
    void abre()
    {
        vexalon2::gArchivoIni().GrabaIni(QStringLiteral("ZT417mx.INI"),
                                         app::gSeccionIni + QStringLiteral("LimpiarPantallaDeArticulos"),
                                         QStringLiteral("Valor"), QStringLiteral("0"));
        w_ = std::make_unique<alta::FrmArtAlta>();
        w_->form().desdeConsulta = true;
        w_->show();
        w_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w_.get()));
    }
    QLineEdit* caja(const char* campo) const { return w_->campo(QString::fromLatin1(campo)); }
    void escribe(const char* campo, const char* texto)
    {
        QTest::mouseClick(caja(campo), Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), caja(campo));
        QTest::keyClick(caja(campo), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(caja(campo), QString::fromUtf8(texto));
    }
    QWidget* foco() const { return QApplication::focusWidget() ? QApplication::focusWidget() : w_.get(); }
    void carga(const char* barra)
    {
        escribe("Codigo", barra);
        QTest::keyClick(foco(), Qt::Key_Return);
    }
    void f2() { QTest::keyClick(foco(), Qt::Key_F2); }
    void clic(const char* boton) { QTest::mouseClick(w_->findChild<QPushButton*>(QString::fromLatin1(boton)), Qt::LeftButton); }
    void grabado()
    {
        EXPECT_TRUE(w_->findChild<QLabel*>(QStringLiteral("LblProceso"))->text().startsWith(
            QStringLiteral("Se ha grabado correctamente el articulo")));
    }
    // The first message shown, to tell why a test expected none.
    std::string primerMensaje() { return ui_->messages().empty() ? std::string() : ui_->messages()[0].text.toStdString(); }

    testsupport::ScriptedUi ui_;
    testsupport::LocalHttpServer maestra_;
    settingstest::BaseDePrueba bd_;
    QTemporaryDir elegidas_;
    QString tpv_, grp_;
    std::unique_ptr<alta::FrmArtAlta> w_;
};

QByteArray respuesta(const char* descripcion, const char* imagen)
{
    return "{\"data\":{\"description\":\"" + QByteArray(descripcion) + "\",\"imageName\":\"" + QByteArray(imagen)
           + "\",\"descriptionBrand\":\"Marca Norte\",\"descriptionUnitOfMeasurement\":\"kg\",\"prices\":[]}}";
}

// Products the service names alike keep their own pictures, and a stored
// article's own picture is never replaced by the service's.
TEST_P(ArticuloImagenYDifusion, AnArticlesPictureIsItsOwn)
{
    cfg("RutaImagenes", "Imagenes");
    cfg("WSArticulos", (maestra_.base() + QStringLiteral("/art/")).toLatin1().constData());
    maestra_.on(QStringLiteral("/art/"), {200, "[]"});
    struct Producto { const char* barra; QColor color; const char* imagen; };
    const Producto productos[] = {{"7790012", Qt::blue, "producto.png"}, {"7790013", Qt::red, "producto.png"},
                                  {"7790021", Qt::yellow, ""}, {"7790022", Qt::magenta, ""}};
    for (const Producto& p : productos) {
        const QString barra = QString::fromLatin1(p.barra);
        maestra_.on(QStringLiteral("/api/v1/ProductInfo/") + barra, {200, respuesta("Yerba suave", p.imagen)});
        maestra_.on(QStringLiteral("/api/v1/ProductImage/") + barra, {200, png(p.color), "image/jpeg"});
    }
    // Arroz (12) has a green picture of its own.
    QString carpeta = QStringLiteral("Imagenes");
    QString guardada;
    ASSERT_TRUE(articles::pictures::GrabarImagenYThumbs(carpeta, elegible("verde.png", Qt::green),
                                                        enVeinticinco(QStringLiteral("12")), 0, guardada, true));
    bd_.exec(QStringLiteral("UPDATE V_MA_ARTICULOS SET RUTAIMAGEN = 'Imagenes/12.jpg' WHERE IDARTICULO = %1")
                 .arg(db::quoteText(enVeinticinco(QStringLiteral("12")))));
    const QByteArray propia = contenido(datos(QStringLiteral("Imagenes/12.jpg")));
    ASSERT_FALSE(propia.isEmpty());

    abre();
    ASSERT_TRUE(w_->findChild<QCheckBox*>(QStringLiteral("ChkBaseMaestra"))->isChecked());
    // Fideos (13), without a picture, takes the service's and keeps it.
    carga("7790013");
    EXPECT_TRUE(parecido(colorDe(w_->form().imagen), Qt::red));
    escribe("Precio", "250");
    f2();
    grabado();
    EXPECT_EQ(deBarra("7790013", "RUTAIMAGEN").text(), QStringLiteral("Imagenes/13.jpg"));
    EXPECT_TRUE(parecido(colorDe(datos(QStringLiteral("Imagenes/13.jpg"))), Qt::red));

    // Arroz loaded and saved at a new price shows and keeps its own picture;
    // the service's picture of its barcode waits in that barcode's cache.
    carga("7790012");
    EXPECT_TRUE(parecido(colorDe(w_->form().imagen), Qt::green));
    EXPECT_TRUE(parecido(colorDe(w_->picLogo().pixmap().toImage()), Qt::green));
    escribe("Precio", "175");
    f2();
    grabado();
    EXPECT_EQ(contenido(datos(QStringLiteral("Imagenes/12.jpg"))), propia);
    EXPECT_TRUE(parecido(colorDe(datos(QStringLiteral("Imagenes/thumbs4/12.bmp"))), Qt::green));
    EXPECT_EQ(deBarra("7790012", "RUTAIMAGEN").text(), QStringLiteral("Imagenes/12.jpg"));
    EXPECT_DOUBLE_EQ(deBarra("7790012", "PRECIO1").toDouble(), 175.0);
    EXPECT_TRUE(parecido(colorDe(datos(QStringLiteral("Imagenes/13.jpg"))), Qt::red));
    EXPECT_TRUE(parecido(colorDe(datos(QStringLiteral(".temp/7790012/producto.png"))), Qt::blue));
    EXPECT_TRUE(parecido(colorDe(datos(QStringLiteral(".temp/7790013/producto.png"))), Qt::red));

    // New articles filled one after another from products without a
    // picture name each get their own picture.
    for (const char* barra : {"7790021", "7790022"}) {
        carga(barra);
        escribe("Precio", "30");
        f2();
        grabado();
    }
    EXPECT_EQ(deBarra("7790021", "RUTAIMAGEN").text(), QStringLiteral("Imagenes/14.jpg"));
    EXPECT_EQ(deBarra("7790022", "RUTAIMAGEN").text(), QStringLiteral("Imagenes/15.jpg"));
    EXPECT_TRUE(parecido(colorDe(datos(QStringLiteral("Imagenes/14.jpg"))), Qt::yellow));
    EXPECT_TRUE(parecido(colorDe(datos(QStringLiteral("Imagenes/15.jpg"))), Qt::magenta));
    for (const Producto& p : productos)
        EXPECT_EQ(maestra_.targets.filter(QStringLiteral("/ProductImage/") + QString::fromLatin1(p.barra)).size(), 1)
            << p.barra;
    EXPECT_TRUE(ui_->messages().empty()) << primerMensaje();
}

// Codes that a file name once merged keep pictures of their own, chosen and
// stored through the window; a picture stored under a code's former name is
// still shown while no other article names that file.
TEST_P(ArticuloImagenYDifusion, TwoCodesNeverShareAPictureFile)
{
    cfg("RutaImagenes", "Imagenes");
    articulo(QStringLiteral("A/1"), "Anis", "7790041");
    articulo(QStringLiteral("A_1"), "Avena", "7790042");
    abre();
    struct Caso { const char* barra; const char* archivo; QColor color; };
    const Caso casos[] = {{"7790041", "A%2F1.jpg", Qt::red}, {"7790042", "A_1.jpg", Qt::blue}};
    for (const Caso& c : casos) {
        carga(c.barra);
        ui_->answerFile(elegible("elegida.png", c.color));
        clic("CmdBuscar1");
        f2();
        grabado();
        EXPECT_EQ(deBarra(c.barra, "RUTAIMAGEN").text(), QStringLiteral("Imagenes/") + QString::fromLatin1(c.archivo));
    }
    for (const Caso& c : casos) {
        EXPECT_TRUE(parecido(colorDe(datos(QStringLiteral("Imagenes/") + QString::fromLatin1(c.archivo))), c.color))
            << c.archivo;
        carga(c.barra);
        EXPECT_TRUE(parecido(colorDe(w_->form().imagen), c.color)) << c.barra;
    }
    // B:2 stored its picture as B_2.jpg before codes had names of their own.
    articulo(QStringLiteral("B:2"), "Bizcochos", "7790043");
    QFile antigua(datos(QStringLiteral("Imagenes/B_2.jpg")));
    ASSERT_TRUE(antigua.open(QIODevice::WriteOnly));
    antigua.write(png(Qt::yellow));
    antigua.close();
    bd_.exec(QStringLiteral("UPDATE V_MA_ARTICULOS SET RUTAIMAGEN = 'Imagenes/B_2.jpg' WHERE IDARTICULO = 'B:2'"));
    carga("7790043");
    EXPECT_TRUE(parecido(colorDe(w_->form().imagen), Qt::yellow));
    // Saved, it has a file of its own, and the old one stays for whoever
    // else may read it.
    f2();
    grabado();
    EXPECT_EQ(deBarra("7790043", "RUTAIMAGEN").text(), QStringLiteral("Imagenes/B%3A2.jpg"));
    EXPECT_TRUE(parecido(colorDe(datos(QStringLiteral("Imagenes/B%3A2.jpg"))), Qt::yellow));
    EXPECT_TRUE(QFile::exists(datos(QStringLiteral("Imagenes/B_2.jpg"))));
    // Once B?2 names that file too, it belongs to no one for sure: not shown.
    bd_.exec(QStringLiteral("UPDATE V_MA_ARTICULOS SET RUTAIMAGEN = 'Imagenes/B_2.jpg' WHERE IDARTICULO = 'B:2'"));
    QFile::remove(datos(QStringLiteral("Imagenes/B%3A2.jpg")));
    QFile::remove(datos(QStringLiteral("Imagenes/thumbs4/B%3A2.bmp")));
    articulo(QStringLiteral("B?2"), "Budin", "7790044");
    bd_.exec(QStringLiteral("UPDATE V_MA_ARTICULOS SET RUTAIMAGEN = 'Imagenes/B_2.jpg' WHERE IDARTICULO = 'B?2'"));
    carga("7790043");
    EXPECT_TRUE(w_->form().imagen.isNull());
    EXPECT_TRUE(ui_->messages().empty()) << primerMensaje();
}

// Every committed save reaches the point of sale and the group with its
// price row, whatever the picture.
TEST_P(ArticuloImagenYDifusion, EverySaveReachesThePointOfSaleAndTheGroup)
{
    abre();
    escribe("Descripcion", "Leche entera");
    escribe("Precio", "150,5");
    escribe("Codigo", "7790031");
    f2();
    grabado();
    const QString id = deBarra("7790031", "IDARTICULO").text();
    ASSERT_EQ(id, enVeinticinco(QStringLiteral("14")));
    for (const QString& b : {tpv_, grp_}) {
        SCOPED_TRACE(b.toStdString());
        EXPECT_EQ(deBarra("7790031", "IDARTICULO", b).text(), id);
        EXPECT_EQ(deBarra("7790031", "DESCRIPCION", b).text(), QStringLiteral("Leche entera"));
        EXPECT_DOUBLE_EQ(deBarra("7790031", "PRECIO1", b).toDouble(), 150.5);
        EXPECT_DOUBLE_EQ(precioDeBarra("7790031", "PRECIO1", b).toDouble(), 150.5);
        EXPECT_EQ(precioDeBarra("7790031", "NOMBRE", b).text(), QStringLiteral("Mostrador"));
        EXPECT_EQ(filas("V_MA_ARTICULOS", b), 1);
        EXPECT_EQ(filas("V_MA_PRECIOS", b), 1);
    }

    // Saved again at another price, still without a picture.
    carga("7790031");
    escribe("Precio", "175");
    f2();
    grabado();
    for (const QString& b : {QString(), tpv_, grp_}) {
        SCOPED_TRACE(b.toStdString());
        EXPECT_DOUBLE_EQ(deBarra("7790031", "PRECIO1", b).toDouble(), 175.0);
        EXPECT_DOUBLE_EQ(precioDeBarra("7790031", "PRECIO1", b).toDouble(), 175.0);
    }
    EXPECT_EQ(filas("V_MA_PRECIOS", tpv_), 1);
    EXPECT_EQ(filas("V_MA_PRECIOS", grp_), 1);
    EXPECT_TRUE(ui_->messages().empty()) << primerMensaje();

    // The automatic barcode is the article as it stays: the targets get it.
    cfg("CodigoBarraAutomatico", "SI");
    carga("7790031");
    f2();
    grabado();
    const QString numero = enVeinticinco(bd_.valor(QStringLiteral("SELECT ID FROM V_MA_ARTICULOS WHERE IDARTICULO = %1")
                                                       .arg(db::quoteText(id)))
                                             .text());
    for (const QString& b : {QString(), tpv_, grp_})
        EXPECT_EQ(bd_.valor(QStringLiteral("SELECT CODIGOBARRA FROM V_MA_ARTICULOS WHERE IDARTICULO = %1")
                                .arg(db::quoteText(id)),
                            b)
                      .text(),
                  numero)
            << b.toStdString();
    bd_.exec(QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE CLAVE = 'CodigoBarraAutomatico'"));
    EXPECT_TRUE(ui_->messages().empty()) << primerMensaje();

    // A point of sale that cannot be reached is told once per save, and
    // the others still get the article and its price.
    testsupport::agregaPuntoDeVenta(bd_, QStringLiteral("   2"), QStringLiteral("Caja Sur"), bd_.servidor,
                                    settingstest::nombreUnico("noexiste"));
    carga("7790012");
    escribe("Precio", "120");
    ui_->answer(ui::OK);
    f2();
    grabado();
    ASSERT_EQ(ui_->messages().size(), 1u) << primerMensaje();
    EXPECT_EQ(ui_->messages()[0].text, QStringLiteral("No se pudo conectar al Punto de ventas Caja Sur"));
    for (const QString& b : {tpv_, grp_}) {
        EXPECT_DOUBLE_EQ(deBarra("7790012", "PRECIO1", b).toDouble(), 120.0);
        EXPECT_DOUBLE_EQ(precioDeBarra("7790012", "PRECIO1", b).toDouble(), 120.0);
    }
    EXPECT_EQ(filas("V_MA_ARTICULOS", tpv_), 2);
}

// With no picture folder set, the picture is stored in the data folder and
// shown again; where the program was started nothing is made, written or
// deleted.
TEST_P(ArticuloImagenYDifusion, WithoutAPictureFolderNothingLeavesTheDataFolder)
{
    QTemporaryDir arranque;
    const QString antes = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(arranque.path()));
    const QByteArray ajeno = png(Qt::cyan, 3, 3);
    ASSERT_TRUE(QDir().mkpath(datos()));
    for (const QString& ruta : {arranque.filePath(QStringLiteral("12.png")), datos(QStringLiteral("12.png"))}) {
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ajeno);
    }
    abre();
    carga("7790012");
    ui_->answerFile(elegible("elegida.png", Qt::red));
    clic("CmdBuscar1");
    f2();
    grabado();
    const QString guardada = datos(QStringLiteral("Imagenes/12.jpg"));
    EXPECT_EQ(deBarra("7790012", "RUTAIMAGEN").text(), guardada);
    EXPECT_TRUE(parecido(colorDe(guardada), Qt::red));
    EXPECT_TRUE(parecido(colorDe(datos(QStringLiteral("Imagenes/thumbs0/12.bmp"))), Qt::red));
    // The point of sale gets the path it can read.
    EXPECT_EQ(deBarra("7790012", "RUTAIMAGEN", tpv_).text(), guardada);

    carga("7790012");
    EXPECT_TRUE(parecido(colorDe(w_->form().imagen), Qt::red));
    EXPECT_EQ(QDir(arranque.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("12.png")});
    EXPECT_EQ(contenido(arranque.filePath(QStringLiteral("12.png"))), ajeno);
    EXPECT_EQ(contenido(datos(QStringLiteral("12.png"))), ajeno);
    QDir::setCurrent(antes);
    EXPECT_TRUE(ui_->messages().empty()) << primerMensaje();
}

// A numeric code stored without its blanks ("12") is another article than
// the right-aligned 12: each shows, stores and keeps a picture of its own.
TEST_P(ArticuloImagenYDifusion, ACodeStoredWithoutItsBlanksHasAPictureOfItsOwn)
{
    cfg("RutaImagenes", "Imagenes");
    articuloTal(QStringLiteral("12"), "Mate", "7790090");
    const QByteArray deArroz = imagenGuardada(enVeinticinco(QStringLiteral("12")), Qt::green);
    abre();
    carga("7790090");
    EXPECT_TRUE(w_->form().imagen.isNull());
    EXPECT_TRUE(w_->picLogo().pixmap().isNull());
    escribe("Precio", "120");
    f2();
    grabado();
    EXPECT_TRUE(deBarra("7790090", "RUTAIMAGEN").text().trimmed().isEmpty());

    carga("7790090");
    ui_->answerFile(elegible("roja.png", Qt::red));
    clic("CmdBuscar1");
    f2();
    grabado();
    EXPECT_EQ(deBarra("7790090", "RUTAIMAGEN").text(), QStringLiteral("Imagenes/%312.jpg"));
    EXPECT_TRUE(parecido(colorDe(datos(QStringLiteral("Imagenes/%312.jpg"))), Qt::red));
    EXPECT_TRUE(parecido(colorDe(datos(QStringLiteral("Imagenes/thumbs4/%312.bmp"))), Qt::red));
    EXPECT_EQ(contenido(datos(QStringLiteral("Imagenes/12.jpg"))), deArroz);
    EXPECT_TRUE(parecido(colorDe(datos(QStringLiteral("Imagenes/thumbs4/12.bmp"))), Qt::green));
    EXPECT_EQ(deBarra("7790012", "RUTAIMAGEN").text(), QStringLiteral("Imagenes/12.jpg"));
    for (const auto& [barra, color] : {std::pair{"7790012", QColor(Qt::green)}, std::pair{"7790090", QColor(Qt::red)}}) {
        carga(barra);
        EXPECT_TRUE(parecido(colorDe(w_->form().imagen), color)) << barra;
    }

    // A row that names the other article's file, as a save before codes
    // had names of their own left it, shows nothing of it.
    bd_.exec(QStringLiteral("UPDATE V_MA_ARTICULOS SET RUTAIMAGEN = 'Imagenes/12.jpg' WHERE IDARTICULO = '12'"));
    for (const char* f : {"Imagenes/%312.jpg", "Imagenes/thumbs4/%312.bmp"})
        QFile::remove(datos(QString::fromLatin1(f)));
    carga("7790090");
    EXPECT_TRUE(w_->form().imagen.isNull());
    escribe("Precio", "130");
    f2();
    grabado();
    EXPECT_EQ(contenido(datos(QStringLiteral("Imagenes/12.jpg"))), deArroz);
    EXPECT_FALSE(QFile::exists(datos(QStringLiteral("Imagenes/%312.jpg"))));
    EXPECT_TRUE(ui_->messages().empty()) << primerMensaje();
}

// A stored picture the service never replaces: shown from the file its row
// names, whatever its name, and kept even when another article's row names
// that file too (then it is not shown).
TEST_P(ArticuloImagenYDifusion, TheServiceNeverReplacesAStoredPicture)
{
    cfg("RutaImagenes", "Imagenes");
    cfg("WSArticulos", (maestra_.base() + QStringLiteral("/art/")).toLatin1().constData());
    maestra_.on(QStringLiteral("/art/"), {200, "[]"});
    maestra_.on(QStringLiteral("/api/v1/ProductInfo/7790012"), {200, respuesta("Arroz largo", "arroz.png")});
    maestra_.on(QStringLiteral("/api/v1/ProductImage/7790012"), {200, png(Qt::blue), "image/jpeg"});
    ASSERT_TRUE(QDir().mkpath(datos(QStringLiteral("Imagenes"))));
    const QString propia = datos(QStringLiteral("Imagenes/arroz.png"));
    {
        QFile f(propia);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(png(Qt::green));
    }
    const QByteArray verde = contenido(propia);
    for (const char* id : {"12", "13"})
        bd_.exec(QStringLiteral("UPDATE V_MA_ARTICULOS SET RUTAIMAGEN = %1 WHERE IDARTICULO = %2")
                     .arg(db::quoteText(propia), db::quoteText(enVeinticinco(QString::fromLatin1(id)))));
    abre();
    ASSERT_TRUE(w_->findChild<QCheckBox*>(QStringLiteral("ChkBaseMaestra"))->isChecked());
    carga("7790012");
    EXPECT_TRUE(w_->form().imagen.isNull());
    EXPECT_TRUE(w_->picLogo().pixmap().isNull());
    escribe("Precio", "175");
    f2();
    grabado();
    EXPECT_EQ(deBarra("7790012", "RUTAIMAGEN").text(), propia);
    EXPECT_FALSE(QFile::exists(datos(QStringLiteral("Imagenes/12.jpg"))));

    bd_.exec(QStringLiteral("UPDATE V_MA_ARTICULOS SET RUTAIMAGEN = '' WHERE IDARTICULO = %1")
                 .arg(db::quoteText(enVeinticinco(QStringLiteral("13")))));
    carga("7790012");
    EXPECT_TRUE(parecido(colorDe(w_->form().imagen), Qt::green));
    escribe("Precio", "180");
    f2();
    grabado();
    EXPECT_EQ(deBarra("7790012", "RUTAIMAGEN").text(), QStringLiteral("Imagenes/12.jpg"));
    EXPECT_TRUE(parecido(colorDe(datos(QStringLiteral("Imagenes/12.jpg"))), Qt::green));
    EXPECT_EQ(contenido(propia), verde);
    EXPECT_EQ(deBarra("7790012", "RUTAIMAGEN", tpv_).text(), QStringLiteral("Imagenes/12.jpg"));
    EXPECT_TRUE(ui_->messages().empty()) << primerMensaje();
}

// "Quitar" and a save: the article is stored without its picture, its own
// picture files go, and nothing brings the picture back; no other
// article's file is touched.
TEST_P(ArticuloImagenYDifusion, ARemovedPictureStaysRemoved)
{
    cfg("RutaImagenes", "Imagenes");
    articuloTal(QStringLiteral("12"), "Mate", "7790090");
    imagenGuardada(enVeinticinco(QStringLiteral("12")), Qt::green);
    const QByteArray deMate = imagenGuardada(QStringLiteral("12"), Qt::red);
    const QByteArray deFideos = imagenGuardada(enVeinticinco(QStringLiteral("13")), Qt::blue);
    abre();
    carga("7790012");
    ASSERT_TRUE(parecido(colorDe(w_->form().imagen), Qt::green));
    clic("CmdQuitar1");
    f2();
    grabado();
    EXPECT_TRUE(deBarra("7790012", "RUTAIMAGEN").text().trimmed().isEmpty());
    EXPECT_FALSE(QFile::exists(datos(QStringLiteral("Imagenes/12.jpg"))));
    for (const auto& box : articles::pictures::ThumbBoxes)
        EXPECT_FALSE(QFile::exists(datos(QStringLiteral("Imagenes/%1/12.bmp").arg(QLatin1String(box.folder)))));
    EXPECT_EQ(contenido(datos(QStringLiteral("Imagenes/%312.jpg"))), deMate);
    EXPECT_EQ(contenido(datos(QStringLiteral("Imagenes/13.jpg"))), deFideos);
    EXPECT_TRUE(QFile::exists(datos(QStringLiteral("Imagenes/thumbs4/13.bmp"))));

    carga("7790012");
    EXPECT_TRUE(w_->form().imagen.isNull());
    escribe("Precio", "175");
    f2();
    grabado();
    EXPECT_TRUE(deBarra("7790012", "RUTAIMAGEN").text().trimmed().isEmpty());
    EXPECT_TRUE(deBarra("7790012", "RUTAIMAGEN", tpv_).text().trimmed().isEmpty());
    carga("7790090");
    EXPECT_TRUE(parecido(colorDe(w_->form().imagen), Qt::red));
    EXPECT_TRUE(ui_->messages().empty()) << primerMensaje();
}

// The picture the image site gives a barcode is shown and stored with the
// article, a new one or a stored one without a picture, as a JPEG.
TEST_P(ArticuloImagenYDifusion, ThePictureDownloadedForABarcodeIsStored)
{
    cfg("RutaImagenes", "Imagenes");
    maestra_.on(QStringLiteral("/UPC/7790031"), {200, png(Qt::yellow), "image/png"});
    maestra_.on(QStringLiteral("/UPC/7790013"), {200, png(Qt::magenta), "image/png"});
    abre();
    w_->form().descargaBarra.siteBase = maestra_.base() + QStringLiteral("/UPC/");
    QTest::mouseClick(w_->findChild<QCheckBox*>(QStringLiteral("ChkBuscarImagen")), Qt::LeftButton);
    ASSERT_TRUE(w_->findChild<QCheckBox*>(QStringLiteral("ChkBuscarImagen"))->isChecked());
    escribe("Descripcion", "Leche entera");
    escribe("Precio", "150");
    escribe("Codigo", "7790031");
    f2();
    grabado();
    EXPECT_EQ(deBarra("7790031", "RUTAIMAGEN").text(), QStringLiteral("Imagenes/14.jpg"));
    EXPECT_EQ(QImageReader(datos(QStringLiteral("Imagenes/14.jpg"))).format(), QByteArray("jpeg"));
    EXPECT_TRUE(parecido(colorDe(datos(QStringLiteral("Imagenes/14.jpg"))), Qt::yellow));
    EXPECT_TRUE(parecido(colorDe(datos(QStringLiteral("Imagenes/thumbs0/14.bmp"))), Qt::yellow));

    carga("7790013");
    EXPECT_TRUE(parecido(colorDe(w_->picLogo().pixmap().toImage()), Qt::magenta));
    f2();
    grabado();
    EXPECT_EQ(deBarra("7790013", "RUTAIMAGEN").text(), QStringLiteral("Imagenes/13.jpg"));
    EXPECT_TRUE(parecido(colorDe(datos(QStringLiteral("Imagenes/13.jpg"))), Qt::magenta));
    EXPECT_EQ(deBarra("7790013", "RUTAIMAGEN", grp_).text(), QStringLiteral("Imagenes/13.jpg"));
    EXPECT_EQ(maestra_.targets.filter(QStringLiteral("/UPC/")),
              (QStringList{QStringLiteral("/UPC/7790031.png"), QStringLiteral("/UPC/7790013.png")}));
    EXPECT_TRUE(ui_->messages().empty()) << primerMensaje();
}

// A picture row the database refuses after the article was saved: the
// clerk is told the article was saved without its picture, and the article
// with its price reaches the other databases.
TEST_P(ArticuloImagenYDifusion, APictureTheDatabaseRefusesAfterTheSaveIsToldAsNotStored)
{
    // A folder whose picture paths are longer than the column holds.
    QString larga = datos(QStringLiteral("Imagenes"));
    while (larga.size() < 260)
        larga += QStringLiteral("/carpeta-de-imagenes-del-deposito");
    ASSERT_TRUE(QDir().mkpath(larga));
    cfg("RutaImagenes", larga);
    abre();
    carga("7790012");
    ui_->answerFile(elegible("roja.png", Qt::red));
    clic("CmdBuscar1");
    escribe("Precio", "175");
    ui_->answer(ui::OK);
    f2();
    grabado();
    ASSERT_EQ(ui_->messages().size(), 1u);
    EXPECT_EQ(ui_->messages()[0].text, QStringLiteral("El articulo 12 se grabo, pero no su imagen.\r\nLa base de datos "
                                                      "rechazo un valor (quizas mas largo que su columna)."));
    for (const QString& b : {QString(), tpv_, grp_}) {
        EXPECT_DOUBLE_EQ(deBarra("7790012", "PRECIO1", b).toDouble(), 175.0) << b.toStdString();
        EXPECT_DOUBLE_EQ(precioDeBarra("7790012", "PRECIO1", b).toDouble(), 175.0) << b.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, ArticuloImagenYDifusion,
                         ::testing::Values(sql::Engine::SQLite, sql::Engine::PostgreSQL), settingstest::nombreMotor);

} // namespace
