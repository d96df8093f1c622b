// The article window's save driven as a clerk drives it: keys and clicks on
// the focused box of the shown window, then every row involved read back.
#include "articles/frmartalta.h"
#include "articles/propagation.h"

#include "app/globals.h"
#include "app/settings_fixture.h"
#include "cmdbar/utilqv.h"
#include "db/dbdll.h"
#include "db/quoting.h"
#include "lookup/clscons3.h"
#include "platform/companion/archivoini.h"
#include "platform/controls/units.h"
#include "platform/vb/locale.h"
#include "schema/schema.h"
#include "support/corte_sesion.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

namespace alta = articles::alta;

QString enVeinticinco(const char* c)
{
    return QString::fromLatin1(c).rightJustified(25);
}

// The article window on a database of the suite's schema, shown and driven
// with the clerk's keys and clicks.
class VentanaArticulo : public ::testing::TestWithParam<sql::Engine> {
protected:
    void SetUp() override
    {
        vb::setLocale(QLocale(QLocale::Spanish, QLocale::Argentina));
        if (!bd_.crea(GetParam(), settingstest::nombreUnico("gart"))) {
            if (GetParam() == sql::Engine::PostgreSQL)
                SKIP_WITHOUT_POSTGRES(bd_.why.toStdString());
            FAIL() << bd_.why.toStdString();
        }
        ASSERT_TRUE(bd_.abre());
    }
    void TearDown() override
    {
        ui_->onProcessEvents = nullptr;
        w_.reset();
        articles::propagation::releaseBaseDestino();
        vb::resetLocale();
    }

    // The window, shown and active, with "Mantener valores al grabar" as given.
    alta::FrmArtAlta& abre(bool mantenerValores = false, bool desdeConsulta = false)
    {
        vexalon2::gArchivoIni().GrabaIni(QStringLiteral("ZT417mx.INI"),
                                         app::gSeccionIni + QStringLiteral("LimpiarPantallaDeArticulos"),
                                         QStringLiteral("Valor"), mantenerValores ? QStringLiteral("1") : QStringLiteral("0"));
        w_ = std::make_unique<alta::FrmArtAlta>();
        w_->form().desdeConsulta = desdeConsulta;
        w_->show();
        w_->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w_.get()));
        return *w_;
    }
    QLineEdit* caja(const char* campo) const { return w_->campo(QString::fromLatin1(campo)); }
    // A click in the box, its text selected and replaced by the clerk's keys.
    void escribe(QWidget* destino, const QString& texto)
    {
        QTest::mouseClick(destino, Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), destino);
        QTest::keyClick(destino, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(destino, texto);
    }
    void escribe(const char* campo, const char* texto) { escribe(caja(campo), QString::fromUtf8(texto)); }
    // The widget the clerk's next key reaches.
    QWidget* foco() const
    {
        QWidget* f = QApplication::focusWidget();
        EXPECT_NE(f, nullptr) << "no box has the focus";
        return f ? f : w_.get();
    }
    void enter() { QTest::keyClick(foco(), Qt::Key_Return); }
    void carga(const QString& barra)
    {
        escribe(caja("Codigo"), barra);
        enter();
    }
    void carga(const char* barra) { carga(QString::fromLatin1(barra)); }
    void f2() { QTest::keyClick(foco(), Qt::Key_F2); }
    // An item of the command bar, clicked: the bar takes no focus.
    void clicEnBarra(const char* tag)
    {
        cmdbar::UtilQv& barra = w_->barra();
        const int slot = barra.FindItem(QString::fromLatin1(tag));
        ASSERT_GE(slot, 0);
        const QRect r = barra.elemento(slot).pic;
        const QPoint centro(ctl::toPixels(r.x() + r.width() / 2), ctl::toPixels(r.y() + r.height() / 2));
        ASSERT_EQ(barra.slotEn(centro), slot);
        QTest::mouseClick(&barra, Qt::LeftButton, {}, centro);
    }
    void grabarConClic() { clicEnBarra("GRABAR"); }
    // The two ways a clerk saves.
    using Grabar = std::function<void()>;
    std::vector<std::pair<const char*, Grabar>> formasDeGrabar()
    {
        return {{"F2", [this] { f2(); }}, {"Grabar", [this] { grabarConClic(); }}};
    }
    // A case run with each way of saving, in a window opened from a lookup
    // with "Mantener valores al grabar" unticked and ticked.
    void enCadaVentana(const std::function<void(bool mantener, const Grabar& grabar)>& caso)
    {
        for (const bool mantener : {false, true})
            for (const auto& [forma, grabar] : formasDeGrabar()) {
                SCOPED_TRACE(std::string(forma) + (mantener ? ", values kept" : ""));
                abre(mantener, true);
                caso(mantener, grabar);
            }
    }

    // Arroz's cost refused by Enter (too long), then typed again as `costo`
    // and left open: the box holds a text no check has seen.
    void costoRechazadoYTecleado(const char* costo)
    {
        carga("7790012");
        escribe("Costo", "12345678901");
        ui_->answer(ui::OK);
        enter();
        ASSERT_EQ(ui_->messages().size(), 1u);
        ui_->clear();
        QTest::keyClick(caja("Costo"), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(caja("Costo"), QString::fromLatin1(costo));
    }

    // A column of the article (`tabla` "V_MA_ARTICULOS") or of its price row
    // ("V_MA_PRECIOS"), as text or as a number.
    vb::Value leido(const char* tabla, const QString& id, const char* columna) const
    {
        return bd_.valor(QStringLiteral("SELECT %1 FROM %2 WHERE IDARTICULO = %3")
                             .arg(QString::fromLatin1(columna), QString::fromLatin1(tabla), db::quoteText(id)));
    }
    QString de(const QString& id, const char* columna) const { return leido("V_MA_ARTICULOS", id, columna).text(); }
    QString de(const char* id, const char* columna) const { return de(enVeinticinco(id), columna); }
    QString dePrecio(const char* id, const char* columna) const
    {
        return leido("V_MA_PRECIOS", enVeinticinco(id), columna).text();
    }
    double numero(const QString& id, const char* columna) const
    {
        return leido("V_MA_ARTICULOS", id, columna).toDouble();
    }
    double numero(const char* id, const char* columna) const { return numero(enVeinticinco(id), columna); }
    double numeroPrecio(const QString& id, const char* columna) const
    {
        return leido("V_MA_PRECIOS", id, columna).toDouble();
    }
    double numeroPrecio(const char* id, const char* columna) const { return numeroPrecio(enVeinticinco(id), columna); }
    double precio(const char* id) const { return numero(id, "PRECIO1"); }
    // A column of the article with this barcode.
    vb::Value deBarra(const char* barra, const char* columna) const
    {
        return bd_.valor(QStringLiteral("SELECT %1 FROM V_MA_ARTICULOS WHERE CODIGOBARRA = %2")
                             .arg(QString::fromLatin1(columna), db::quoteText(enVeinticinco(barra))));
    }
    int articulos() const { return bd_.valor(QStringLiteral("SELECT COUNT(*) FROM V_MA_ARTICULOS")).toInt(); }
    QString proceso() const { return w_->findChild<QLabel*>(QStringLiteral("LblProceso"))->text(); }
    QString mensajes()
    {
        QStringList m;
        for (const ui::Shown& s : ui_->messages())
            m << s.text;
        return m.join(QStringLiteral(" | "));
    }

    testsupport::ScriptedUi ui_;
    settingstest::BaseDePrueba bd_;
    std::unique_ptr<alta::FrmArtAlta> w_;
};

// Two stored articles, Arroz (12) and Fideos (13), each with its rubro,
// brand, unit and sale price row.
class VentanaGrabaArticulo : public VentanaArticulo {
protected:
    void SetUp() override
    {
        VentanaArticulo::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        bd_.exec(QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', 'PIVA', '21'), "
                                "('DATOS', 'Brel_ListaPR', '   1'), "
                                "('DATOS', 'WS_PRODUCTINFO_URL', 'http://127.0.0.1:9/api/v1')"));
        bd_.exec(QStringLiteral("INSERT INTO V_MA_PRECIOSCAB (IDLISTA, TIPOLISTA, NOMBRE) VALUES ('   1', 'V', 'Mostrador')"));
        bd_.exec(QStringLiteral("INSERT INTO V_TA_RUBROS (IDRUBRO, DESCRIPCION) VALUES ('   3', 'Almacen'), ('   4', 'Bebidas')"));
        bd_.exec(QStringLiteral("INSERT INTO V_TA_TIPOARTICULO (IDTIPO, DESCRIPCION) VALUES ('   5', 'Molinera Tarpa'), ('   6', 'Golosinas Quenti')"));
        bd_.exec(QStringLiteral("INSERT INTO V_TA_UNIDAD (IDUNIDAD, DESCRIPCION) VALUES ('   1', 'Unidad'), ('   2', 'Kilo')"));
        bd_.exec(QStringLiteral("INSERT INTO MA_CUENTAS (CODIGO, RAZON_SOCIAL, DESCRIPCION, TIPOVISTA) VALUES "
                                "('P1', 'Proveedor uno', 'Distribuidora Uno', 'PR')"));
        articulo("12", "Arroz", "7790012", "3", "5", "1", 100);
        articulo("13", "Fideos", "7790013", "4", "6", "2", 200);
    }

    void articulo(const char* id, const char* descripcion, const char* barra, const char* rubro, const char* marca,
                  const char* unidad, int precio)
    {
        const QString codigo = db::quoteText(enVeinticinco(id));
        bd_.exec(QStringLiteral("INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, CODIGOBARRA, IDRUBRO, IDTIPO, "
                                "IDUNIDAD, PRECIO1, COSTO, TASAIVA) VALUES (%1, %2, %3, %4, %5, %6, %7, 50, 21)")
                     .arg(codigo, db::quoteText(QString::fromLatin1(descripcion)), db::quoteText(enVeinticinco(barra)),
                          db::quoteText(QString::fromLatin1(rubro).rightJustified(4)),
                          db::quoteText(QString::fromLatin1(marca).rightJustified(4)),
                          db::quoteText(QString::fromLatin1(unidad).rightJustified(4)))
                     .arg(precio));
        bd_.exec(QStringLiteral("INSERT INTO V_MA_PRECIOS (IDLISTA, IDARTICULO, TIPOLISTA, PRECIO1, COSTO) "
                                "VALUES ('   1', %1, 'V', %2, 50)")
                     .arg(codigo)
                     .arg(precio));
    }
    QString nombre(const char* tabla, const char* columna, const char* codigo) const
    {
        return bd_.valor(QStringLiteral("SELECT DESCRIPCION FROM %1 WHERE %2 = %3")
                             .arg(QString::fromLatin1(tabla), QString::fromLatin1(columna),
                                  db::quoteText(QString::fromLatin1(codigo).rightJustified(4))))
            .text();
    }
    // Neither stored article nor any rubro, brand or unit row changed.
    void todoComoEstaba()
    {
        EXPECT_EQ(de("12", "DESCRIPCION"), QStringLiteral("Arroz"));
        EXPECT_DOUBLE_EQ(precio("12"), 100.0);
        EXPECT_EQ(de("12", "IDRUBRO"), QStringLiteral("   3"));
        EXPECT_EQ(de("13", "DESCRIPCION"), QStringLiteral("Fideos"));
        EXPECT_DOUBLE_EQ(precio("13"), 200.0);
        EXPECT_EQ(de("13", "IDRUBRO"), QStringLiteral("   4"));
        EXPECT_EQ(de("13", "CODIGOBARRA"), enVeinticinco("7790013"));
        rubrosComoEstaban();
    }
    void rubrosComoEstaban()
    {
        EXPECT_EQ(nombre("V_TA_RUBROS", "IDRUBRO", "3"), QStringLiteral("Almacen"));
        EXPECT_EQ(nombre("V_TA_RUBROS", "IDRUBRO", "4"), QStringLiteral("Bebidas"));
        EXPECT_EQ(nombre("V_TA_TIPOARTICULO", "IDTIPO", "5"), QStringLiteral("Molinera Tarpa"));
        EXPECT_EQ(nombre("V_TA_TIPOARTICULO", "IDTIPO", "6"), QStringLiteral("Golosinas Quenti"));
        EXPECT_EQ(nombre("V_TA_UNIDAD", "IDUNIDAD", "1"), QStringLiteral("Unidad"));
        EXPECT_EQ(nombre("V_TA_UNIDAD", "IDUNIDAD", "2"), QStringLiteral("Kilo"));
    }
    // Both articles and their price rows back as stored, and nothing else.
    void restaura()
    {
        bd_.exec(QStringLiteral("DELETE FROM V_MA_ARTICULOS"));
        bd_.exec(QStringLiteral("DELETE FROM V_MA_PRECIOS"));
        articulo("12", "Arroz", "7790012", "3", "5", "1", 100);
        articulo("13", "Fideos", "7790013", "4", "6", "2", 200);
    }
};

TEST_P(VentanaGrabaArticulo, ABarcodeRetypedWithoutEnterShowsItsArticleAndSavesNothingOverIt)
{
    for (const auto& [forma, grabar] : formasDeGrabar()) {
        SCOPED_TRACE(forma);
        abre();
        carga("7790012");
        ASSERT_EQ(caja("IdArticulo")->text(), QStringLiteral("12"));
        escribe("Precio", "111");
        escribe("Codigo", "7790013");
        grabar();
        // Fideos is shown as Enter shows it, and nothing was written.
        EXPECT_TRUE(ui_->messages().empty());
        EXPECT_EQ(caja("IdArticulo")->text(), QStringLiteral("13"));
        EXPECT_EQ(caja("Descripcion")->text(), QStringLiteral("Fideos"));
        EXPECT_EQ(QApplication::focusWidget(), caja("Precio"));
        EXPECT_FALSE(proceso().startsWith(QStringLiteral("Se ha grabado")));
        todoComoEstaba();

        // The next save stores what the window shows: Fideos at its new price.
        escribe("Precio", "222");
        grabar();
        EXPECT_TRUE(ui_->messages().empty());
        EXPECT_EQ(de("13", "DESCRIPCION"), QStringLiteral("Fideos"));
        EXPECT_DOUBLE_EQ(precio("13"), 222.0);
        EXPECT_EQ(de("13", "IDRUBRO"), QStringLiteral("   4"));
        EXPECT_DOUBLE_EQ(precio("12"), 100.0);
        EXPECT_EQ(articulos(), 2);
        rubrosComoEstaban();
        for (const char* tabla : {"V_MA_ARTICULOS", "V_MA_PRECIOS"})
            bd_.exec(QStringLiteral("UPDATE %1 SET PRECIO1 = 200 WHERE IDARTICULO = %2")
                         .arg(QString::fromLatin1(tabla), db::quoteText(enVeinticinco("13"))));
    }
}

TEST_P(VentanaGrabaArticulo, ABarcodeTypedAsItWasKeepsTheValuesTypedElsewhere)
{
    // The shown article's own barcode typed again is not loaded again over
    // the price typed: the save stores that price.
    abre();
    carga("7790012");
    escribe("Precio", "111");
    escribe("Codigo", "7790012");
    f2();
    EXPECT_TRUE(ui_->messages().empty());
    EXPECT_DOUBLE_EQ(precio("12"), 111.0);
    EXPECT_EQ(de("12", "DESCRIPCION"), QStringLiteral("Arroz"));
    EXPECT_DOUBLE_EQ(precio("13"), 200.0);
}

TEST_P(VentanaGrabaArticulo, ABoxLeftWithoutEnterIsCheckedBeforeTheSave)
{
    for (const auto& [forma, grabar] : formasDeGrabar()) {
        SCOPED_TRACE(forma);
        // A cost that fails its check: told once, nothing saved, the focus stays.
        abre();
        carga("7790012");
        escribe("Costo", "12345678901");
        ui_->answer(ui::OK);
        grabar();
        ASSERT_EQ(ui_->messages().size(), 1u);
        EXPECT_EQ(ui_->messages()[0].text, QStringLiteral("Verifique el campo COSTO, limite 10 caracteres"));
        EXPECT_EQ(QApplication::focusWidget(), caja("Costo"));
        EXPECT_DOUBLE_EQ(numero("12", "COSTO"), 50.0);
        ui_->clear();

        // An unknown supplier: the same.
        escribe("Costo", "50");
        escribe("CuentaProveedor", "ZZ");
        ui_->answer(ui::OK);
        grabar();
        ASSERT_EQ(ui_->messages().size(), 1u);
        EXPECT_EQ(ui_->messages()[0].text, QStringLiteral("El Codigo Ingresado es inexistente!!!"));
        EXPECT_EQ(QApplication::focusWidget(), caja("CuentaProveedor"));
        EXPECT_TRUE(de("12", "CUENTAPROVEEDOR").trimmed().isEmpty());
        ui_->clear();

        // A cost that passes: the price follows it as leaving the box would
        // make it (cost 50, price 100: the margin is 100%), then the save.
        escribe("CuentaProveedor", "P1");
        escribe("Costo", "80");
        grabar();
        EXPECT_TRUE(ui_->messages().empty());
        EXPECT_DOUBLE_EQ(numero("12", "COSTO"), 80.0);
        EXPECT_DOUBLE_EQ(precio("12"), 160.0);
        EXPECT_EQ(de("12", "CUENTAPROVEEDOR").trimmed(), QStringLiteral("P1"));
        bd_.exec(QStringLiteral("UPDATE V_MA_ARTICULOS SET PRECIO1 = 100, COSTO = 50, CUENTAPROVEEDOR = NULL "
                                "WHERE IDARTICULO = %1").arg(db::quoteText(enVeinticinco("12"))));
        bd_.exec(QStringLiteral("UPDATE V_MA_PRECIOS SET PRECIO1 = 100, COSTO = 50 WHERE IDARTICULO = %1")
                     .arg(db::quoteText(enVeinticinco("12"))));
    }
}

TEST_P(VentanaGrabaArticulo, ABoxTypedAgainAfterItsCheckIsCheckedBeforeTheSave)
{
    // A cost refused by Enter, typed again and left by a click: leaving does
    // not check it again, so the save does.
    abre();
    costoRechazadoYTecleado("90");
    if (HasFatalFailure())
        return;
    QTest::mouseClick(caja("Precio"), Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), caja("Precio"));
    f2();
    EXPECT_TRUE(ui_->messages().empty());
    EXPECT_DOUBLE_EQ(numero("12", "COSTO"), 90.0);
    EXPECT_DOUBLE_EQ(precio("12"), 180.0);
}

TEST_P(VentanaGrabaArticulo, ARubroRetypedWithoutEnterIsTheOneSavedAndRenamesNoRow)
{
    const auto nuevo = [this](const char* barra, const char* descripcion) {
        carga(barra);
        escribe("Descripcion", descripcion);
        escribe("IdRubro", "3");
        enter();
        ASSERT_EQ(w_->form().descRubro, QStringLiteral("Almacen"));
    };
    const auto rubroDe = [this](const char* descripcion) {
        return bd_.valor(QStringLiteral("SELECT IDRUBRO FROM V_MA_ARTICULOS WHERE DESCRIPCION = %1")
                             .arg(db::quoteText(QString::fromLatin1(descripcion))))
            .text();
    };
    for (const auto& [forma, grabar] : formasDeGrabar()) {
        SCOPED_TRACE(forma);
        // A new article: rubro 3 entered with Enter, then 4 typed over it.
        // Opened from a lookup, the window stays open after each save.
        abre(false, true);
        nuevo("7790099", "Galletitas");
        escribe("IdRubro", "4");
        grabar();
        EXPECT_TRUE(ui_->messages().empty());
        EXPECT_EQ(rubroDe("Galletitas"), QStringLiteral("   4"));
        todoComoEstaba();

        // An existing article takes the rubro typed.
        carga("7790012");
        escribe("IdRubro", "4");
        grabar();
        EXPECT_TRUE(ui_->messages().empty());
        EXPECT_EQ(de("12", "IDRUBRO"), QStringLiteral("   4"));
        rubrosComoEstaban();

        // A rubro that does not exist yet: the box for its name no longer
        // shows rubro 3's, and the name typed there is the one stored.
        nuevo("7790098", "Bizcochos");
        escribe("IdRubro", "9");
        enter();
        EXPECT_TRUE(ui_->messages().empty());
        EXPECT_TRUE(w_->form().descRubro.isEmpty());
        QWidget* nombreRubro = foco();
        ASSERT_NE(nombreRubro, caja("IdRubro"));
        QTest::keyClicks(nombreRubro, QStringLiteral("Limpieza"));
        grabar();
        EXPECT_TRUE(ui_->messages().empty());
        EXPECT_EQ(rubroDe("Bizcochos"), QStringLiteral("   9"));
        EXPECT_EQ(nombre("V_TA_RUBROS", "IDRUBRO", "9"), QStringLiteral("Limpieza"));

        // Typed and saved at once on an existing article: stored under its
        // code, with no other rubro's name.
        carga("7790012");
        escribe("IdRubro", "8");
        grabar();
        EXPECT_TRUE(ui_->messages().empty());
        EXPECT_EQ(de("12", "IDRUBRO"), QStringLiteral("   8"));
        EXPECT_TRUE(nombre("V_TA_RUBROS", "IDRUBRO", "8").isEmpty());
        EXPECT_EQ(nombre("V_TA_RUBROS", "IDRUBRO", "9"), QStringLiteral("Limpieza"));
        rubrosComoEstaban();
        EXPECT_EQ(bd_.valor(QStringLiteral("SELECT COUNT(*) FROM V_TA_RUBROS WHERE DESCRIPCION IN ('Almacen', 'Bebidas')"))
                      .toInt(),
                  2);

        bd_.exec(QStringLiteral("UPDATE V_MA_ARTICULOS SET IDRUBRO = '   3' WHERE IDARTICULO = %1").arg(db::quoteText(enVeinticinco("12"))));
        bd_.exec(QStringLiteral("DELETE FROM V_MA_ARTICULOS WHERE DESCRIPCION IN ('Galletitas', 'Bizcochos')"));
        bd_.exec(QStringLiteral("DELETE FROM V_MA_PRECIOS WHERE IDARTICULO NOT IN (%1, %2)")
                     .arg(db::quoteText(enVeinticinco("12")), db::quoteText(enVeinticinco("13"))));
        bd_.exec(QStringLiteral("DELETE FROM V_TA_RUBROS WHERE IDRUBRO IN ('   8', '   9')"));
    }
}

TEST_P(VentanaGrabaArticulo, KeptValuesNeverBlankTheNamesOfTheirRows)
{
    // Opened from a lookup with the values kept: after a save the reset
    // empties the name boxes and keeps the codes.
    alta::FrmArtAlta& w = abre(true, true);
    ASSERT_TRUE(w.form().limpiar);
    ui_->answer(ui::OK);
    carga("7790101");   // unknown: the clerk is told to describe it
    ASSERT_EQ(ui_->messages().size(), 1u);
    ui_->clear();
    escribe("Descripcion", "Galletitas");
    escribe("Precio", "30");
    const std::pair<const char*, const char*> codigos[] = {{"IdRubro", "3"}, {"IdTipo", "5"}, {"IdUnidad", "1"}};
    for (const auto& [campo, codigo] : codigos) {
        escribe(campo, codigo);
        enter();
    }
    f2();
    EXPECT_TRUE(ui_->messages().empty());
    ASSERT_EQ(articulos(), 3);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(caja("IdRubro")->text(), QStringLiteral("3"));
    EXPECT_TRUE(w.form().descRubro.isEmpty());

    // The next article keeps codes whose names the window no longer shows.
    ui_->answer(ui::OK);
    carga("7790102");
    ui_->clear();
    escribe("Descripcion", "Bizcochos");
    f2();
    EXPECT_TRUE(ui_->messages().empty());
    ASSERT_EQ(articulos(), 4);
    EXPECT_EQ(bd_.valor(QStringLiteral("SELECT IDRUBRO FROM V_MA_ARTICULOS WHERE DESCRIPCION = 'Bizcochos'")).text(),
              QStringLiteral("   3"));
    EXPECT_EQ(bd_.valor(QStringLiteral("SELECT IDUNIDAD FROM V_MA_ARTICULOS WHERE DESCRIPCION = 'Bizcochos'")).text(),
              QStringLiteral("   1"));
    todoComoEstaba();
}

TEST_P(VentanaGrabaArticulo, AnArticleFoundByItsDescriptionKeepsWhatTheWindowLeavesBlank)
{
    abre();
    escribe("Descripcion", "Arroz");
    escribe("Precio", "80");
    f2();
    EXPECT_TRUE(ui_->messages().empty());
    EXPECT_EQ(articulos(), 2);
    EXPECT_DOUBLE_EQ(precio("12"), 80.0);
    EXPECT_EQ(de("12", "CODIGOBARRA"), enVeinticinco("7790012"));
    EXPECT_EQ(de("12", "IDRUBRO"), QStringLiteral("   3"));
    EXPECT_EQ(de("12", "IDTIPO"), QStringLiteral("   5"));
    EXPECT_EQ(de("12", "IDUNIDAD"), QStringLiteral("   1"));
    EXPECT_DOUBLE_EQ(bd_.valor(QStringLiteral("SELECT PRECIO1 FROM V_MA_PRECIOS WHERE IDARTICULO = %1")
                                   .arg(db::quoteText(enVeinticinco("12"))))
                         .toDouble(),
                     80.0);
    EXPECT_EQ(bd_.valor(QStringLiteral("SELECT RUBRO FROM V_MA_PRECIOS WHERE IDARTICULO = %1")
                            .arg(db::quoteText(enVeinticinco("12"))))
                  .text(),
              QStringLiteral("   3"));
    rubrosComoEstaban();
    // A code the window does show is the one written.
    abre();
    escribe("Descripcion", "Arroz");
    escribe("IdRubro", "4");
    enter();
    f2();
    EXPECT_EQ(de("12", "IDRUBRO"), QStringLiteral("   4"));
    EXPECT_EQ(de("12", "CODIGOBARRA"), enVeinticinco("7790012"));
    rubrosComoEstaban();
}

// Opened from a lookup, the window stays open after each save: the barcode
// typed next is checked when the clerk leaves it, as in a window just
// opened, and the next save writes the article it then shows.
TEST_P(VentanaGrabaArticulo, AfterASaveTheNextBarcodeIsCheckedAsInAWindowJustOpened)
{
    enCadaVentana([this](bool, const Grabar& grabar) {
        carga("7790012");
        escribe("Precio", "150");
        QTest::mouseClick(caja("Codigo"), Qt::LeftButton);
        grabar();
        ASSERT_TRUE(ui_->messages().empty()) << mensajes().toStdString();
        ASSERT_DOUBLE_EQ(precio("12"), 150.0);
        ASSERT_EQ(QApplication::focusWidget(), caja("Codigo"));

        // Fideos's barcode typed without Enter, then the description box
        // clicked: Fideos is shown, and takes what is typed next.
        QTest::keyClick(caja("Codigo"), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(caja("Codigo"), QStringLiteral("7790013"));
        escribe("Descripcion", "Fideos largos");
        EXPECT_EQ(caja("IdArticulo")->text(), QStringLiteral("13"));
        escribe("Precio", "300");
        grabar();
        EXPECT_TRUE(ui_->messages().empty()) << mensajes().toStdString();
        EXPECT_EQ(articulos(), 2);
        EXPECT_EQ(de("13", "DESCRIPCION"), QStringLiteral("Fideos largos"));
        EXPECT_DOUBLE_EQ(precio("13"), 300.0);
        EXPECT_EQ(de("13", "CODIGOBARRA"), enVeinticinco("7790013"));
        EXPECT_EQ(de("13", "IDRUBRO"), QStringLiteral("   4"));
        EXPECT_EQ(de("13", "IDTIPO"), QStringLiteral("   6"));
        EXPECT_EQ(de("13", "IDUNIDAD"), QStringLiteral("   2"));
        EXPECT_DOUBLE_EQ(numeroPrecio("13", "PRECIO1"), 300.0);
        EXPECT_EQ(dePrecio("13", "RUBRO"), QStringLiteral("   4"));
        EXPECT_EQ(dePrecio("13", "IDUNIDAD"), QStringLiteral("   2"));
        // Arroz as the first save left it.
        EXPECT_EQ(de("12", "DESCRIPCION"), QStringLiteral("Arroz"));
        EXPECT_DOUBLE_EQ(precio("12"), 150.0);
        EXPECT_EQ(de("12", "IDRUBRO"), QStringLiteral("   3"));
        EXPECT_EQ(de("12", "IDUNIDAD"), QStringLiteral("   1"));
        EXPECT_EQ(bd_.valor(QStringLiteral("SELECT COUNT(*) FROM V_TA_UNIDAD")).toInt(), 2);
        rubrosComoEstaban();
        restaura();
    });
}

TEST_P(VentanaGrabaArticulo, EveryBoxTypedSinceItsLastCheckIsCheckedBeforeTheSave)
{
    for (const auto& [forma, grabar] : formasDeGrabar()) {
        SCOPED_TRACE(forma);
        // A cost refused by Enter, typed again and left for the supplier box,
        // which leaving does not check again.
        abre();
        costoRechazadoYTecleado("80");
        if (HasFatalFailure())
            return;
        escribe("CuentaProveedor", "P1");
        grabar();
        // Both are checked: the price follows the cost (a margin of 100%).
        EXPECT_TRUE(ui_->messages().empty()) << mensajes().toStdString();
        EXPECT_DOUBLE_EQ(numero("12", "COSTO"), 80.0);
        EXPECT_DOUBLE_EQ(precio("12"), 160.0);
        EXPECT_EQ(de("12", "CUENTAPROVEEDOR"), QStringLiteral("P1"));
        EXPECT_DOUBLE_EQ(numeroPrecio("12", "PRECIO1"), 160.0);
        EXPECT_DOUBLE_EQ(numeroPrecio("12", "COSTO"), 80.0);
        EXPECT_DOUBLE_EQ(precio("13"), 200.0);
        restaura();
    }
}

// A check the save runs never takes away what the clerk typed elsewhere,
// and a save that can store nothing says so.
TEST_P(VentanaGrabaArticulo, AnUnknownBarcodeTypedLastIsSavedWithTheDescriptionTyped)
{
    enCadaVentana([this](bool mantener, const Grabar& grabar) {
        escribe("Descripcion", "Galletitas");
        escribe("Precio", "30");
        escribe("Codigo", "7790200");
        if (mantener)
            ui_->answer(ui::OK);
        grabar();
        // Kept values: the barcode's check tells the clerk it is new, as
        // Enter would; otherwise it says nothing.
        if (mantener) {
            ASSERT_EQ(ui_->messages().size(), 1u);
            EXPECT_EQ(ui_->messages()[0].text,
                      QStringLiteral("El producto no existe, complete la descripcion para darlo de alta!"));
        } else {
            EXPECT_TRUE(ui_->messages().empty()) << mensajes().toStdString();
        }
        ui_->clear();
        const QString id = deBarra("7790200", "IDARTICULO").text();
        ASSERT_FALSE(id.isEmpty());
        EXPECT_EQ(de(id, "DESCRIPCION"), QStringLiteral("Galletitas"));
        EXPECT_DOUBLE_EQ(numero(id, "PRECIO1"), 30.0);
        EXPECT_DOUBLE_EQ(numeroPrecio(id, "PRECIO1"), 30.0);
        EXPECT_TRUE(proceso().startsWith(QStringLiteral("Se ha grabado correctamente el articulo")));
        EXPECT_EQ(articulos(), 3);
        todoComoEstaba();
        restaura();

        // No description: nothing can be stored, and the clerk is told
        // so once, with every box as he left it.
        abre(mantener, true);
        escribe("Precio", "30");
        escribe("Codigo", "7790201");
        ui_->answer(ui::OK);
        grabar();
        ASSERT_EQ(ui_->messages().size(), 1u) << mensajes().toStdString();
        EXPECT_EQ(ui_->messages()[0].text,
                  mantener ? QStringLiteral("El producto no existe, complete la descripcion para darlo de alta!")
                           : QStringLiteral("Complete la descripcion del articulo para grabarlo."));
        ui_->clear();
        EXPECT_EQ(caja("Precio")->text(), QStringLiteral("30"));
        EXPECT_EQ(caja("Codigo")->text(), QStringLiteral("7790201"));
        EXPECT_EQ(QApplication::focusWidget(), caja("Descripcion"));
        EXPECT_FALSE(w_->form().pAceptar);
        EXPECT_EQ(articulos(), 2);
        // Described, the next save stores it.
        QTest::keyClicks(caja("Descripcion"), QStringLiteral("Bizcochos"));
        grabar();
        EXPECT_TRUE(ui_->messages().empty()) << mensajes().toStdString();
        EXPECT_EQ(deBarra("7790201", "DESCRIPCION").text(), QStringLiteral("Bizcochos"));
        EXPECT_EQ(articulos(), 3);
        todoComoEstaba();
        restaura();
    });
}

// The search for a free code gives the message loop a turn: the clerk's
// keys and clicks then start no second save and do not close the window.
TEST_P(VentanaGrabaArticulo, KeysAndClicksDuringASaveStartNothingAndCloseNothing)
{
    // A code stored without leading blanks takes the next right-aligned
    // one: the search walks the stored codes, a turn of the loop at each.
    bd_.exec(QStringLiteral("INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, CODIGOBARRA) VALUES ('14', 'Suelto', %1)")
                 .arg(db::quoteText(enVeinticinco("7790014"))));
    for (const bool desdeConsulta : {true, false}) {
        SCOPED_TRACE(desdeConsulta ? "from a lookup" : "closed by the save");
        alta::FrmArtAlta& w = abre(false, desdeConsulta);
        carga("7790300");
        escribe("Descripcion", "Galletitas");
        escribe("Precio", "30");
        int turnos = 0;
        ui_->onProcessEvents = [&] {
            if (turnos++ > 0)
                return;
            QTest::keyClick(foco(), Qt::Key_F2);
            clicEnBarra("GRABAR");
            clicEnBarra("CANCELAR");
            QTest::keyClick(foco(), Qt::Key_Escape);
            w.close();
        };
        f2();
        ui_->onProcessEvents = nullptr;
        ASSERT_GT(turnos, 0);
        EXPECT_TRUE(ui_->messages().empty()) << mensajes().toStdString();
        EXPECT_EQ(deBarra("7790300", "COUNT(*)").toInt(), 1);
        EXPECT_EQ(de("15", "DESCRIPCION"), QStringLiteral("Galletitas"));
        EXPECT_DOUBLE_EQ(numeroPrecio("15", "PRECIO1"), 30.0);
        EXPECT_EQ(articulos(), 4);
        EXPECT_TRUE(w.form().pAceptar);
        EXPECT_EQ(w.isVisible(), desdeConsulta);
        if (desdeConsulta)
            EXPECT_TRUE(proceso().startsWith(QStringLiteral("Se ha grabado correctamente el articulo")));
        else
            EXPECT_EQ(w.result(), QDialog::Accepted);
        todoComoEstaba();
        bd_.exec(QStringLiteral("DELETE FROM V_MA_ARTICULOS WHERE DESCRIPCION = 'Galletitas'"));
        bd_.exec(QStringLiteral("DELETE FROM V_MA_PRECIOS WHERE DESCRIPCIONARTICULO = 'Galletitas'"));
    }
}

TEST_P(VentanaGrabaArticulo, AnArticleFoundByItsDescriptionKeepsEveryStoredValueItsBoxLeavesEmpty)
{
    const QString doce = db::quoteText(enVeinticinco("12"));
    bd_.exec(QStringLiteral("UPDATE V_MA_ARTICULOS SET COSTO = 782.47, CUENTAPROVEEDOR = 'P1', CODIGOARTPROVEEDOR = %1, "
                            "RUTAIMAGEN = 'arroz.jpg' WHERE IDARTICULO = %2")
                 .arg(db::quoteText(QStringLiteral("PRV-12").rightJustified(25)), doce));
    bd_.exec(QStringLiteral("UPDATE V_MA_PRECIOS SET COSTO = 782.47, UTILIDAD = 45 WHERE IDARTICULO = %1").arg(doce));
    const auto guardado = [this](const char* columna, const QString& valor) {
        EXPECT_EQ(de("12", columna), valor) << columna;
    };
    for (const auto& [forma, grabar] : formasDeGrabar()) {
        SCOPED_TRACE(forma);
        abre();
        escribe("Descripcion", "Arroz");
        escribe("Precio", "1200");
        grabar();
        EXPECT_TRUE(ui_->messages().empty()) << mensajes().toStdString();
        EXPECT_EQ(articulos(), 2);
        EXPECT_DOUBLE_EQ(precio("12"), 1200.0);
        EXPECT_DOUBLE_EQ(numero("12", "COSTO"), 782.47);
        guardado("CUENTAPROVEEDOR", QStringLiteral("P1"));
        guardado("CODIGOARTPROVEEDOR", QStringLiteral("PRV-12").rightJustified(25));
        guardado("RUTAIMAGEN", QStringLiteral("arroz.jpg"));
        guardado("CODIGOBARRA", enVeinticinco("7790012"));
        guardado("IDRUBRO", QStringLiteral("   3"));
        EXPECT_DOUBLE_EQ(numeroPrecio("12", "PRECIO1"), 1200.0);
        EXPECT_DOUBLE_EQ(numeroPrecio("12", "COSTO"), 782.47);
        // The stored margin is the one the stored cost and price give.
        EXPECT_DOUBLE_EQ(numeroPrecio("12", "UTILIDAD"), 53.36);
        EXPECT_DOUBLE_EQ(precio("13"), 200.0);
    }
    // A value typed is written, and the margin follows it.
    abre();
    escribe("Descripcion", "Arroz");
    escribe("Costo", "900");
    escribe("Precio", "1200");
    f2();
    EXPECT_TRUE(ui_->messages().empty()) << mensajes().toStdString();
    EXPECT_DOUBLE_EQ(numero("12", "COSTO"), 900.0);
    EXPECT_DOUBLE_EQ(numeroPrecio("12", "COSTO"), 900.0);
    EXPECT_NEAR(numeroPrecio("12", "UTILIDAD"), 33.33, 0.005);
    guardado("CUENTAPROVEEDOR", QStringLiteral("P1"));
}

// Esc, the bar's "Cancelar" or the close box with a value typed and not yet
// checked: the window goes without a check or a message, and nothing is
// stored.
TEST_P(VentanaGrabaArticulo, TheCancelRunsNoCheckAndShowsNoMessage)
{
    struct Salida {
        const char* nombre;
        std::function<void()> sale;
    };
    const Salida salidas[] = {{"Esc", [this] { QTest::keyClick(foco(), Qt::Key_Escape); }},
                              {"Cancelar", [this] { clicEnBarra("CANCELAR"); }},
                              {"close box", [this] { w_->close(); }}};
    const std::pair<const char*, const char*> tecleados[] = {{"Codigo", "7790999"}, {"CuentaProveedor", "ZZ"}};
    for (const auto& [campo, texto] : tecleados) {
        for (const Salida& s : salidas) {
            SCOPED_TRACE(std::string(campo) + ", " + s.nombre);
            // The values kept: an unknown barcode's check would tell the clerk.
            abre(true);
            escribe(campo, texto);
            s.sale();
            QApplication::processEvents();
            EXPECT_FALSE(w_->isVisible());
            EXPECT_EQ(w_->result(), QDialog::Rejected);
            EXPECT_FALSE(w_->form().pAceptar);
            EXPECT_TRUE(ui_->messages().empty()) << mensajes().toStdString();
            w_.reset();
            EXPECT_TRUE(ui_->messages().empty()) << mensajes().toStdString();
            EXPECT_EQ(articulos(), 2);
            todoComoEstaba();
        }
    }
}

// Rows of the same name under other codes: a unit "UNIDAD" (the one the
// window makes for a new article without a unit) stored before "Unidad", a
// second rubro "Almacen" and a second brand of Arroz's name. Each article
// keeps the codes it shows, saved again and again, and no row is renamed.
TEST_P(VentanaGrabaArticulo, AnExistingArticleKeepsTheUnitRubroAndBrandItShows)
{
    bd_.exec(QStringLiteral("DELETE FROM V_TA_UNIDAD WHERE IDUNIDAD = '   1'"));
    bd_.exec(QStringLiteral("INSERT INTO V_TA_UNIDAD (IDUNIDAD, DESCRIPCION) VALUES ('UD', 'UNIDAD')"));
    bd_.exec(QStringLiteral("INSERT INTO V_TA_UNIDAD (IDUNIDAD, DESCRIPCION) VALUES ('   1', 'Unidad')"));
    bd_.exec(QStringLiteral("INSERT INTO V_TA_RUBROS (IDRUBRO, DESCRIPCION) VALUES ('1000', 'Almacen')"));
    bd_.exec(QStringLiteral("INSERT INTO V_TA_TIPOARTICULO (IDTIPO, DESCRIPCION) VALUES ('   9', 'Molinera Tarpa')"));
    articulo("14", "Polenta", "7790014", "1000", "9", "1", 300);
    struct Caso {
        const char* barra;
        const char* id;
        const char* rubro;
        const char* marca;
    };
    const Caso casos[] = {{"7790012", "12", "   3", "   5"}, {"7790014", "14", "1000", "   9"}};
    for (int vuelta = 1; vuelta <= 2; ++vuelta) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(c.id) + " vuelta " + std::to_string(vuelta));
            abre();
            carga(c.barra);
            ASSERT_EQ(caja("IdRubro")->text(), QString::fromLatin1(c.rubro).trimmed());
            ASSERT_EQ(w_->form().descUnidad, QStringLiteral("Unidad"));
            escribe("Precio", QByteArray::number(840 + vuelta).constData());
            f2();
            EXPECT_TRUE(ui_->messages().empty()) << mensajes().toStdString();
            EXPECT_DOUBLE_EQ(precio(c.id), 840.0 + vuelta);
            EXPECT_EQ(de(c.id, "IDRUBRO"), QString::fromLatin1(c.rubro));
            EXPECT_EQ(de(c.id, "IDTIPO"), QString::fromLatin1(c.marca));
            EXPECT_EQ(de(c.id, "IDUNIDAD"), QStringLiteral("   1"));
            EXPECT_EQ(dePrecio(c.id, "RUBRO"), QString::fromLatin1(c.rubro));
            EXPECT_EQ(dePrecio(c.id, "IDUNIDAD"), QStringLiteral("   1"));
        }
    }
    EXPECT_EQ(de("13", "IDUNIDAD"), QStringLiteral("   2"));
    rubrosComoEstaban();
    EXPECT_EQ(bd_.valor(QStringLiteral("SELECT DESCRIPCION FROM V_TA_UNIDAD WHERE IDUNIDAD = 'UD'")).text(),
              QStringLiteral("UNIDAD"));
    EXPECT_EQ(nombre("V_TA_RUBROS", "IDRUBRO", "1000"), QStringLiteral("Almacen"));
    EXPECT_EQ(nombre("V_TA_TIPOARTICULO", "IDTIPO", "9"), QStringLiteral("Molinera Tarpa"));
    for (const char* tabla : {"V_TA_UNIDAD", "V_TA_RUBROS", "V_TA_TIPOARTICULO"})
        EXPECT_EQ(bd_.valor(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(tabla)).toInt(), 3) << tabla;
}

// Codes stored otherwise than in their usual form: a unit "7" without its
// blanks, a barcode without them, a supplier's code right-aligned, a
// numeric account right-aligned. An article keeps each one it shows as
// stored, saved with a new price; a unit chosen by its code or its name is
// the row that exists, and no lookup row is added.
TEST_P(VentanaGrabaArticulo, AnExistingArticleKeepsEveryCodeItShowsAsStored)
{
    const QString catorce = enVeinticinco("14");
    const QString cuenta = QStringLiteral("101").rightJustified(15);
    const QString codigoProveedor = QStringLiteral("YS-9").rightJustified(25);
    bd_.exec(QStringLiteral("INSERT INTO V_TA_UNIDAD (IDUNIDAD, DESCRIPCION) VALUES ('7', 'Caja')"));
    bd_.exec(QStringLiteral("INSERT INTO MA_CUENTAS (CODIGO, RAZON_SOCIAL, DESCRIPCION, TIPOVISTA) VALUES (%1, "
                            "'Proveedor ciento uno', 'Distribuidora Ciento Uno', 'PR')")
                 .arg(db::quoteText(cuenta)));
    bd_.exec(QStringLiteral("INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, CODIGOBARRA, IDRUBRO, IDTIPO, IDUNIDAD, "
                            "PRECIO1, COSTO, TASAIVA, CUENTAPROVEEDOR, CODIGOARTPROVEEDOR) VALUES (%1, 'Lavandina', "
                            "'7790014', '   3', '   5', '7', 80, 40, 21, %2, %3)")
                 .arg(db::quoteText(catorce), db::quoteText(cuenta), db::quoteText(codigoProveedor)));
    bd_.exec(QStringLiteral("INSERT INTO V_MA_PRECIOS (IDLISTA, IDARTICULO, TIPOLISTA, PRECIO1, COSTO, IDUNIDAD) "
                            "VALUES ('   1', %1, 'V', 80, 40, '7')")
                 .arg(db::quoteText(catorce)));
    const auto unidades = [this] { return bd_.valor(QStringLiteral("SELECT COUNT(*) FROM V_TA_UNIDAD")).toInt(); };
    abre(false, true);
    carga("7790014");
    ASSERT_EQ(caja("IdUnidad")->text(), QStringLiteral("7"));
    ASSERT_EQ(w_->form().descUnidad, QStringLiteral("Caja"));
    EXPECT_EQ(caja("CodigoArtProveedor")->text(), QStringLiteral("YS-9"));
    escribe("Precio", "99");
    f2();
    EXPECT_TRUE(ui_->messages().empty()) << mensajes().toStdString();
    EXPECT_DOUBLE_EQ(numero(catorce, "PRECIO1"), 99.0);
    EXPECT_DOUBLE_EQ(numeroPrecio(catorce, "PRECIO1"), 99.0);
    EXPECT_EQ(de(catorce, "IDUNIDAD"), QStringLiteral("7"));
    EXPECT_EQ(leido("V_MA_PRECIOS", catorce, "IDUNIDAD").text(), QStringLiteral("7"));
    EXPECT_EQ(de(catorce, "CODIGOBARRA"), QStringLiteral("7790014"));
    EXPECT_EQ(de(catorce, "CUENTAPROVEEDOR"), cuenta);
    EXPECT_EQ(de(catorce, "CODIGOARTPROVEEDOR"), codigoProveedor);
    EXPECT_EQ(de(catorce, "IDRUBRO"), QStringLiteral("   3"));
    EXPECT_EQ(unidades(), 3);

    // Unit 7 typed on Arroz, checked and saved: the row that exists.
    carga("7790012");
    escribe("IdUnidad", "7");
    enter();
    ASSERT_EQ(w_->form().descUnidad, QStringLiteral("Caja"));
    f2();
    EXPECT_TRUE(ui_->messages().empty()) << mensajes().toStdString();
    EXPECT_EQ(de("12", "IDUNIDAD"), QStringLiteral("7"));
    EXPECT_EQ(dePrecio("12", "IDUNIDAD"), QStringLiteral("7"));

    // A new article whose unit is named, not coded: the row of that name.
    carga("7790501");
    escribe("Descripcion", "Detergente");
    escribe("Precio", "45");
    QWidget* nombreUnidad = caja("IdUnidad")->nextInFocusChain();
    escribe(nombreUnidad, QStringLiteral("Caja"));
    f2();
    EXPECT_TRUE(ui_->messages().empty()) << mensajes().toStdString();
    EXPECT_EQ(deBarra("7790501", "IDUNIDAD").text(), QStringLiteral("7"));
    EXPECT_EQ(unidades(), 3);
    EXPECT_EQ(bd_.valor(QStringLiteral("SELECT DESCRIPCION FROM V_TA_UNIDAD WHERE IDUNIDAD = '7'")).text(),
              QStringLiteral("Caja"));
    todoComoEstaba();
}

// A numeric code stored without its leading blanks: the article is shown
// and rewritten under that code, with its price row, and nothing is written
// under the code in its usual form.
TEST_P(VentanaGrabaArticulo, AnArticleStoredWithoutLeadingBlanksIsShownAndSavedUnderItsCode)
{
    for (const char* codigo : {"77", "0099"}) {
        SCOPED_TRACE(codigo);
        const QString id = QString::fromLatin1(codigo);
        bd_.exec(QStringLiteral("INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, CODIGOBARRA, IDRUBRO, IDTIPO, "
                                "IDUNIDAD, PRECIO1, COSTO, TASAIVA) VALUES (%1, 'Mate cocido', %2, '   3', '   5', '   1', "
                                "50, 25, 21)")
                     .arg(db::quoteText(id), db::quoteText(enVeinticinco("7790077"))));
        bd_.exec(QStringLiteral("INSERT INTO V_MA_PRECIOS (IDLISTA, IDARTICULO, TIPOLISTA, PRECIO1, COSTO) "
                                "VALUES ('   1', %1, 'V', 50, 25)")
                     .arg(db::quoteText(id)));
        abre();
        carga("7790077");
        EXPECT_EQ(caja("IdArticulo")->text(), id);
        EXPECT_EQ(caja("Descripcion")->text(), QStringLiteral("Mate cocido"));
        escribe("Descripcion", "Mate cocido en saquitos");
        escribe("Precio", "65");
        f2();
        EXPECT_TRUE(ui_->messages().empty()) << mensajes().toStdString();
        EXPECT_EQ(de(id, "DESCRIPCION"), QStringLiteral("Mate cocido en saquitos"));
        EXPECT_DOUBLE_EQ(numero(id, "PRECIO1"), 65.0);
        EXPECT_DOUBLE_EQ(numeroPrecio(id, "PRECIO1"), 65.0);
        EXPECT_EQ(articulos(), 3);
        EXPECT_EQ(bd_.valor(QStringLiteral("SELECT COUNT(*) FROM V_MA_PRECIOS")).toInt(), 3);
        todoComoEstaba();
        bd_.exec(QStringLiteral("DELETE FROM V_MA_ARTICULOS WHERE IDARTICULO = %1").arg(db::quoteText(id)));
        bd_.exec(QStringLiteral("DELETE FROM V_MA_PRECIOS WHERE IDARTICULO = %1").arg(db::quoteText(id)));
    }
}

// An article without a barcode, shown by the lookup (F5): what the clerk
// removes is stored removed, a new description renames it, and when another
// workstation removed it meanwhile the save says so and writes nothing.
TEST_P(VentanaGrabaArticulo, TheArticleShownIsSavedAsShown)
{
    const QString veinte = enVeinticinco("20");
    bd_.exec(QStringLiteral("INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, IDRUBRO, IDTIPO, IDUNIDAD, PRECIO1, "
                            "COSTO, TASAIVA, CUENTAPROVEEDOR, CODIGOARTPROVEEDOR, RUTAIMAGEN) VALUES (%1, 'Yerba', "
                            "'   3', '   5', '   1', 70, 35, 21, 'P1', %2, 'yerba.jpg')")
                 .arg(db::quoteText(veinte), db::quoteText(QStringLiteral("YS-9").rightJustified(25))));
    bd_.exec(QStringLiteral("INSERT INTO V_MA_PRECIOS (IDLISTA, IDARTICULO, TIPOLISTA, PRECIO1, COSTO) "
                            "VALUES ('   1', %1, 'V', 70, 35)")
                 .arg(db::quoteText(veinte)));
    lookup::instalaVentanaLista([](lookup::DatosVentanaLista& v) { v.ValorDevuelto = QStringLiteral("20"); });
    const auto muestraVeinte = [this] {
        QTest::mouseClick(caja("IdArticulo"), Qt::LeftButton);
        QTest::keyClick(foco(), Qt::Key_F5);
        ASSERT_EQ(caja("Descripcion")->text(), QStringLiteral("Yerba"));
    };
    const auto vacia = [this](const char* campo) {
        QTest::mouseClick(caja(campo), Qt::LeftButton);
        QTest::keyClick(caja(campo), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(caja(campo), Qt::Key_Delete);
        ASSERT_TRUE(caja(campo)->text().isEmpty());
    };
    // Opened from a lookup: the window stays open after each save.
    abre(false, true);
    muestraVeinte();
    EXPECT_EQ(caja("CuentaProveedor")->text(), QStringLiteral("P1"));
    EXPECT_EQ(caja("CodigoArtProveedor")->text(), QStringLiteral("YS-9"));
    vacia("CuentaProveedor");
    vacia("CodigoArtProveedor");
    // The supplier's name goes with its emptied box.
    EXPECT_EQ(w_->lblProveedor().text(), QStringLiteral("..."));
    QTest::mouseClick(w_->findChild<QPushButton*>(QStringLiteral("CmdQuitar1")), Qt::LeftButton);
    f2();
    EXPECT_TRUE(ui_->messages().empty()) << mensajes().toStdString();
    EXPECT_EQ(articulos(), 3);
    EXPECT_EQ(de(veinte, "DESCRIPCION"), QStringLiteral("Yerba"));
    for (const char* columna : {"CUENTAPROVEEDOR", "CODIGOARTPROVEEDOR", "RUTAIMAGEN"})
        EXPECT_TRUE(de(veinte, columna).trimmed().isEmpty()) << columna;
    EXPECT_EQ(w_->lblProveedor().text(), QStringLiteral("..."));

    muestraVeinte();
    escribe("Descripcion", "Yerba compuesta");
    f2();
    EXPECT_TRUE(ui_->messages().empty()) << mensajes().toStdString();
    EXPECT_EQ(articulos(), 3);
    EXPECT_EQ(de(veinte, "DESCRIPCION"), QStringLiteral("Yerba compuesta"));
    EXPECT_EQ(bd_.valor(QStringLiteral("SELECT DESCRIPCIONARTICULO FROM V_MA_PRECIOS WHERE IDARTICULO = %1")
                            .arg(db::quoteText(veinte)))
                  .text(),
              QStringLiteral("Yerba compuesta"));

    bd_.exec(QStringLiteral("UPDATE V_MA_ARTICULOS SET DESCRIPCION = 'Yerba' WHERE IDARTICULO = %1").arg(db::quoteText(veinte)));
    muestraVeinte();
    escribe("Precio", "99");
    bd_.exec(QStringLiteral("DELETE FROM V_MA_ARTICULOS WHERE IDARTICULO = %1").arg(db::quoteText(veinte)));
    ui_->answer(ui::OK);
    f2();
    ASSERT_EQ(ui_->messages().size(), 1u);
    EXPECT_EQ(ui_->messages()[0].text, QStringLiteral("El articulo 20 ya no esta en la base de datos.\r\nEl articulo no se grabo."));
    EXPECT_EQ(articulos(), 2);
    EXPECT_DOUBLE_EQ(numeroPrecio(veinte, "PRECIO1"), 70.0);
    EXPECT_EQ(caja("Precio")->text(), QStringLiteral("99"));
    todoComoEstaba();
    lookup::instalaVentanaLista({});
}

// A cost refused by Enter and again by the save, then corrected: the price
// follows the corrected cost. A save with nothing to write, then another
// article's price: the margin follows it. Every margin stored is the one
// the stored cost and price give.
TEST_P(VentanaGrabaArticulo, AfterARefusedSaveThePriceFollowsTheCostAndTheMarginFollowsThePrice)
{
    abre();
    carga("7790012");   // cost 50, price 100: a margin of 100 %
    escribe("Costo", "12345678901");
    ui_->answer(ui::OK);
    enter();
    ui_->answer(ui::OK);
    f2();
    ASSERT_EQ(ui_->messages().size(), 2u) << mensajes().toStdString();
    for (const ui::Shown& m : ui_->messages())
        EXPECT_EQ(m.text, QStringLiteral("Verifique el campo COSTO, limite 10 caracteres"));
    EXPECT_EQ(caja("Precio")->text(), QStringLiteral("100"));
    ui_->clear();
    escribe("Costo", "80");
    f2();
    EXPECT_TRUE(ui_->messages().empty()) << mensajes().toStdString();
    EXPECT_DOUBLE_EQ(numero("12", "COSTO"), 80.0);
    EXPECT_DOUBLE_EQ(precio("12"), 160.0);
    EXPECT_DOUBLE_EQ(numeroPrecio("12", "PRECIO1"), 160.0);
    EXPECT_DOUBLE_EQ(numeroPrecio("12", "UTILIDAD"), 100.0);

    // Opened from a lookup: F2 on the empty window saves nothing and leaves
    // it open; Fideos (cost 50, price 200) at 900 has a margin of 1700 %.
    abre(false, true);
    f2();
    EXPECT_TRUE(ui_->messages().empty()) << mensajes().toStdString();
    carga("7790013");
    escribe("Precio", "900");
    f2();
    EXPECT_TRUE(ui_->messages().empty()) << mensajes().toStdString();
    EXPECT_DOUBLE_EQ(numeroPrecio("13", "PRECIO1"), 900.0);
    EXPECT_DOUBLE_EQ(numeroPrecio("13", "UTILIDAD"), 1700.0);
}

// With "Mantener valores al grabar": after a save a click elsewhere loads
// nothing again, and a new barcode typed next stands without the code of
// the article saved.
TEST_P(VentanaGrabaArticulo, AfterASaveThatKeepsTheValuesTheArticleSavedIsNotLoadedAgain)
{
    abre(true, true);
    carga("7790012");
    escribe("Precio", "150");
    QTest::mouseClick(caja("Codigo"), Qt::LeftButton);
    f2();
    ASSERT_TRUE(ui_->messages().empty()) << mensajes().toStdString();
    ASSERT_DOUBLE_EQ(precio("12"), 150.0);
    EXPECT_EQ(caja("Codigo")->text(), QStringLiteral("7790012"));
    EXPECT_TRUE(caja("IdArticulo")->text().isEmpty());
    QTest::mouseClick(caja("Descripcion"), Qt::LeftButton);
    EXPECT_TRUE(caja("IdArticulo")->text().isEmpty());
    EXPECT_TRUE(ui_->messages().empty()) << mensajes().toStdString();

    ui_->answer(ui::OK);   // "El producto no existe, ..."
    carga("7790500");
    ui_->clear();
    EXPECT_TRUE(caja("IdArticulo")->text().isEmpty());
    escribe("Descripcion", "Galletitas");
    f2();
    EXPECT_TRUE(ui_->messages().empty()) << mensajes().toStdString();
    EXPECT_EQ(articulos(), 3);
    EXPECT_EQ(deBarra("7790500", "DESCRIPCION").text(), QStringLiteral("Galletitas"));
    EXPECT_EQ(de("12", "DESCRIPCION"), QStringLiteral("Arroz"));
    EXPECT_EQ(de("12", "CODIGOBARRA"), enVeinticinco("7790012"));
}

INSTANTIATE_TEST_SUITE_P(Engines, VentanaGrabaArticulo,
                         ::testing::Values(sql::Engine::SQLite, sql::Engine::PostgreSQL), settingstest::nombreMotor);

// The server ends the workstation's session at each statement of a save in
// turn: the save is stored whole or not at all, and a cut one is told in
// Spanish, as every write tells it.
class VentanaGrabaArticuloCortada : public VentanaGrabaArticulo {
protected:
    // A picture file the clerk can choose.
    QString eligible()
    {
        const QString ruta = elegidas_.filePath(QStringLiteral("elegida.png"));
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(Qt::red);
        EXPECT_TRUE(img.save(ruta, "PNG"));
        return ruta;
    }
    struct Cortes {
        int deshechas = 0;     // saves undone by the cut
        int recuperadas = 0;   // saves cut and stored whole all the same
    };
    // Arroz shown, `prepara` run, a new price typed and F2 with the server
    // ending the session at the k-th statement that `cuenta` accepts, for
    // k = 1, 2, ... until a save no longer reaches it. Each save is stored
    // whole without a word (`entero` checks it) or not at all, told in
    // Spanish as every write tells a lost link.
    void cortaCadaSentencia(Cortes& c, const std::function<void()>& prepara,
                            const std::function<bool(const QString&)>& cuenta, const std::function<void()>& entero)
    {
        const auto previo = ui_->onUnexpected;
        ui_->onUnexpected = [](const QString&) {};
        abre(false, true);
        db::DB_Dll& base = db::gBaseDatos();
        for (int k = 1; k < 100; ++k) {
            SCOPED_TRACE(k);
            const double antes = precio("12");
            carga("7790012");
            ui_->clear();
            if (prepara)
                prepara();
            const double nuevo = 100.0 + k;
            escribe("Precio", QByteArray::number(int(nuevo)).constData());
            ASSERT_TRUE(base.AsegurarConexion());
            const qint64 sesion = testsupport::sesionServidor(base.gCnn);
            bool cortada = false;
            {
                testsupport::CorteDeSesion corte(
                    k, sesion, [this](const QString& s) { return bd_.valor(s).text(); }, cuenta);
                f2();
                cortada = corte.cortada();
            }
            const double guardado = precio("12");
            EXPECT_DOUBLE_EQ(numeroPrecio("12", "PRECIO1"), guardado);
            const QString dicho = mensajes();
            if (guardado == nuevo) {
                c.recuperadas += cortada;
                EXPECT_TRUE(dicho.isEmpty()) << dicho.toStdString();
                if (entero)
                    entero();
            } else {
                ++c.deshechas;
                EXPECT_DOUBLE_EQ(guardado, antes);
                EXPECT_EQ(ui_->messages().size(), 1u) << dicho.toStdString();
                EXPECT_TRUE(dicho.startsWith(QStringLiteral("Se perdió la conexión con el servidor mientras se grababa")))
                    << dicho.toStdString();
                EXPECT_TRUE(dicho.endsWith(QStringLiteral("\r\nEl articulo no se grabo."))) << dicho.toStdString();
            }
            if (!cortada)
                break;
        }
        ui_->onUnexpected = previo;
    }
    QTemporaryDir elegidas_;
};

TEST_P(VentanaGrabaArticuloCortada, ASaveCutByALostLinkStoresAllOrNothingAndSaysSoInSpanish)
{
    // Only the statements of the save's own unit of work.
    Cortes c;
    cortaCadaSentencia(c, {}, [](const QString&) { return db::gBaseDatos().gCnn.TransactionDepth() > 0; }, {});
    EXPECT_GT(c.deshechas, 0);
}

// The same with a picture chosen and the automatic barcode, and every
// statement of the save cut in turn, those after the commit included: the
// link lost after the commit is won back and the save ends whole, with
// its picture and its barcode.
TEST_P(VentanaGrabaArticuloCortada, ACutAfterTheCommitIsWonBackAndTheSaveEndsWhole)
{
    bd_.exec(QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', 'RutaImagenes', "
                            "'Imagenes'), ('DATOS', 'CodigoBarraAutomatico', 'SI')"));
    const QString doce = enVeinticinco("12");
    const QString numero =
        bd_.valor(QStringLiteral("SELECT ID FROM V_MA_ARTICULOS WHERE IDARTICULO = %1").arg(db::quoteText(doce)))
            .text()
            .rightJustified(25);
    const QString elegida = eligible();
    Cortes c;
    cortaCadaSentencia(
        c,
        [&] {
            ui_->answerFile(elegida);
            QTest::mouseClick(w_->findChild<QPushButton*>(QStringLiteral("CmdBuscar1")), Qt::LeftButton);
        },
        {},
        [&] {
            EXPECT_EQ(de(doce, "RUTAIMAGEN"), QStringLiteral("Imagenes/12.jpg"));
            EXPECT_EQ(de(doce, "CODIGOBARRA"), numero);
            // Arroz as it was, for the next round.
            bd_.exec(QStringLiteral("UPDATE V_MA_ARTICULOS SET CODIGOBARRA = %1, RUTAIMAGEN = '' WHERE IDARTICULO = %2")
                         .arg(db::quoteText(enVeinticinco("7790012")), db::quoteText(doce)));
        });
    EXPECT_GT(c.deshechas, 0);
    EXPECT_GT(c.recuperadas, 0);
}

// A link lost again as soon as it is won back, at the picture's row and at
// the automatic barcode after the commit: the article is saved, and the
// clerk is told, in Spanish, that those two were not.
TEST_P(VentanaGrabaArticuloCortada, ALinkLostAgainAfterTheCommitIsToldAsWhatWasNotStored)
{
    bd_.exec(QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', 'RutaImagenes', "
                            "'Imagenes'), ('DATOS', 'CodigoBarraAutomatico', 'SI')"));
    const QString elegida = eligible();
    abre(false, true);
    carga("7790012");
    ui_->answerFile(elegida);
    QTest::mouseClick(w_->findChild<QPushButton*>(QStringLiteral("CmdBuscar1")), Qt::LeftButton);
    escribe("Precio", "175");
    ui_->answer(ui::OK).answer(ui::OK);
    // Only the writes after the commit, each time they are sent.
    ado::setStatementObserver([this](const QString& sentencia) {
        if (db::gBaseDatos().gCnn.TransactionDepth() > 0
            || (!sentencia.contains(QStringLiteral("Imagen = NULL"), Qt::CaseInsensitive)
                && !sentencia.contains(QStringLiteral("SET CODIGOBARRA"), Qt::CaseInsensitive)))
            return;
        const QString otras = QStringLiteral("FROM pg_stat_activity WHERE datname = current_database() AND pid <> "
                                             "pg_backend_pid()");
        bd_.valor(QStringLiteral("SELECT COUNT(pg_terminate_backend(pid)) ") + otras);
        for (int i = 0; i < 500 && bd_.valor(QStringLiteral("SELECT COUNT(*) ") + otras).toInt() > 0; ++i)
            QThread::msleep(10);
    });
    f2();
    ado::setStatementObserver({});
    const QString doce = enVeinticinco("12");
    ASSERT_EQ(ui_->messages().size(), 2u) << mensajes().toStdString();
    const QString perdida = QStringLiteral(
        ".\r\nSe perdió la conexión con el servidor mientras se grababa: vuelva a grabar el articulo.");
    EXPECT_EQ(ui_->messages()[0].text, QStringLiteral("El articulo 12 se grabo, pero no su imagen") + perdida);
    EXPECT_EQ(ui_->messages()[1].text,
              QStringLiteral("El articulo 12 se grabo, pero no su codigo de barras automatico") + perdida);
    EXPECT_TRUE(proceso().startsWith(QStringLiteral("Se ha grabado correctamente el articulo")));
    EXPECT_DOUBLE_EQ(precio("12"), 175.0);
    EXPECT_DOUBLE_EQ(numeroPrecio("12", "PRECIO1"), 175.0);
    EXPECT_EQ(de(doce, "CODIGOBARRA"), enVeinticinco("7790012"));
    EXPECT_EQ(de(doce, "RUTAIMAGEN"), elegida);
}

INSTANTIATE_TEST_SUITE_P(Engines, VentanaGrabaArticuloCortada, ::testing::Values(sql::Engine::PostgreSQL),
                         settingstest::nombreMotor);

// The sample company of a first run, as the program makes it.
class VentanaEmpresaEjemplo : public VentanaArticulo {
protected:
    void SetUp() override
    {
        VentanaArticulo::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(bd_.cargaEjemplo()) << bd_.why.toStdString();
        // No product-master service answers here.
        bd_.exec(QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES "
                                "('DATOS', 'WS_PRODUCTINFO_URL', 'http://127.0.0.1:9/api/v1')"));
    }
};

TEST_P(VentanaEmpresaEjemplo, ItsArticlesAreChangedAndSavedWithTheSupplierTheyShow)
{
    const QString id = bd_.valor(QStringLiteral("SELECT MIN(IDARTICULO) FROM V_MA_ARTICULOS")).text();
    const QString barra = de(id, "CODIGOBARRA").trimmed();
    const QString cuenta = de(id, "CUENTAPROVEEDOR");
    ASSERT_EQ(cuenta, QStringLiteral("101").rightJustified(15));
    const QString proveedor =
        bd_.valor(QStringLiteral("SELECT DESCRIPCION FROM MA_CUENTAS WHERE CODIGO = %1").arg(db::quoteText(cuenta))).text();
    for (const auto& [forma, grabar] : formasDeGrabar()) {
        SCOPED_TRACE(forma);
        abre();
        carga(barra);
        ASSERT_EQ(caja("IdArticulo")->text(), id.trimmed());
        EXPECT_EQ(caja("CuentaProveedor")->text(), QStringLiteral("101"));
        EXPECT_EQ(w_->lblProveedor().text(), proveedor);
        // The supplier entered and left as shown, then a new price.
        escribe("CuentaProveedor", "101");
        escribe("Precio", "999");
        grabar();
        EXPECT_TRUE(ui_->messages().empty()) << mensajes().toStdString();
        EXPECT_FALSE(w_->isVisible());
        EXPECT_DOUBLE_EQ(numero(id, "PRECIO1"), 999.0);
        EXPECT_DOUBLE_EQ(numeroPrecio(id, "PRECIO1"), 999.0);
        EXPECT_EQ(de(id, "CUENTAPROVEEDOR"), cuenta);
        ui_->clear();
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, VentanaEmpresaEjemplo,
                         ::testing::Values(sql::Engine::SQLite, sql::Engine::PostgreSQL), settingstest::nombreMotor);

} // namespace
