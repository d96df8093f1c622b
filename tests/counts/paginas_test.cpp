// A sheet of 4,500 lines in the window's paged grid (2,000 lines a page),
// through the sheet's own statement: ordered by any of its columns, the
// pages show every line once, in the order chosen wherever the clerk's
// cursor stands, and counts stored on page 1 leave page 2 as it was.
#include "counts/enlacegrilla.h"
#include "counts/sentencias.h"
#include "db/dbdll.h"
#include "grid/qvdbgrid.h"
#include "planilla_fixture.h"
#include "platform/controls/colors.h"
#include "platform/controls/flexgridview.h"
#include "platform/controls/units.h"

#include <QComboBox>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <set>

namespace {

using planillatest::PlanillaEnMotores;

constexpr int kLineas = 4500;

class PaginasPlanilla : public PlanillaEnMotores {
protected:
    void SetUp() override {
        PlanillaEnMotores::SetUp();
        if (!listo())
            return;
        // 150 articles whose descriptions repeat in fives, each on 30 lines:
        // stocks repeat within a round, units are two, nothing is counted.
        cabecera(7);
        ado::Connection cn;
        cn.Open(bd_.texto(bd_.base));
        cn.BeginTrans();
        for (int a = 1; a <= 150; ++a)
            cn.Execute(QStringLiteral("INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, CODIGOBARRA, IDUNIDAD, IDTIPO, "
                                      "IDFAMILIA, PRESENTACION, COSTO) VALUES (%1, 'Articulo %2', '%3', 'UN', '   5', 'F1', "
                                      "'1kg', 2.5)")
                           .arg(planillatest::q(planillatest::cod25(QString::number(1000 + a))))
                           .arg(a % 30)
                           .arg(7791000000000LL + a));
        for (int vuelta = 0; vuelta < 30; ++vuelta)
            cn.Execute(QStringLiteral("INSERT INTO PL_CONTARIOS (IDINVENTARIO, IDARTICULO, IDUNIDAD, STOCK, CONTEO1, "
                                      "CONTEO2, DIFERENCIA, COSTO) SELECT 7, IDARTICULO, '%1', %2, 0, 0, -%2, 1 FROM "
                                      "V_MA_ARTICULOS WHERE IDARTICULO > %3")
                           .arg(vuelta % 3 ? QStringLiteral("UN") : QStringLiteral("KG"))
                           .arg(vuelta % 4)
                           .arg(planillatest::q(planillatest::cod25(QStringLiteral("1000")))));
        cn.CommitTrans();
        cn.Close();
        ASSERT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM PL_CONTARIOS WHERE IDINVENTARIO = 7")), kLineas);
        qv_ = std::make_unique<grid::QvDbGrid>();
        hoja_ = std::make_unique<counts::Planilla>(*qv_->MsFlexGrid());
        enlace_ = std::make_unique<counts::EnlaceGrilla>(*qv_, *hoja_);
        hoja_->cargaGrilla(counts::sqlGrillaPlanilla(7), 2000);
        ASSERT_EQ(qv_->UltimaPagina(), 3);
    }
    void TearDown() override {
        enlace_.reset();
        hoja_.reset();
        qv_.reset();
        PlanillaEnMotores::TearDown();
    }

    // The line IDs of the page shown.
    QStringList idsPagina() const {
        const ctl::FlexGrid& g = *qv_->MsFlexGrid();
        QStringList l;
        for (int r = 1; r < g.Rows(); ++r)
            l << g.TextMatrix(r, counts::col::Id).trimmed();
        return l;
    }
    // Ordered by grid column `col`, from page 1 to the last.
    QStringList todasLasPaginas(int col, bool desc) {
        qv_->cmdPrimero_Click();
        qv_->MsFlexGrid()->setCol(col);
        desc ? qv_->ImgOrdenDesc_Click() : qv_->ImgOrdenAsc_Click();
        QStringList l = idsPagina();
        while (qv_->PaginaActual() < qv_->UltimaPagina()) {
            qv_->cmdSiguiente_Click();
            l << idsPagina();
        }
        return l;
    }

    // The clerk's hands on the grid, shown: a click into a cell, a click on
    // a button of the grid.
    void clicCelda(int fila, int col) {
        ctl::FlexGridView* v = qv_->vista();
        const QRect t = v->cellRectTwips(fila, col);
        const QPoint c(ctl::toPixels(t.x() + t.width() / 2), ctl::toPixels(t.y() + t.height() / 2));
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->viewport()->mapFrom(v, c));
    }
    void clicBoton(const char* nombre) {
        QToolButton* b = qv_->findChild<QToolButton*>(QString::fromLatin1(nombre));
        ASSERT_TRUE(b) << nombre;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // The sheet's line IDs as the database orders them.
    static QStringList idsEnOrden(const QString& orden) {
        ado::Recordset rs = db::gBaseDatos().gCnn.Execute(
            QStringLiteral("SELECT ID FROM VT_PL_CONTARIOS WHERE IdInventario = 7 ORDER BY ") + orden);
        QStringList l;
        for (; !rs.Eof(); rs.MoveNext())
            l << rs.Fields(0).Value().text().trimmed();
        rs.Close();
        return l;
    }

    std::unique_ptr<grid::QvDbGrid> qv_;
    std::unique_ptr<counts::Planilla> hoja_;
    std::unique_ptr<counts::EnlaceGrilla> enlace_;
};

PLANILLA_ON_ENGINES(PaginasPlanilla);

TEST_P(PaginasPlanilla, EveryOrderShowsEveryLineOnce) {
    if (!listo())
        return;
    const struct {
        int col;
        bool desc;
    } ordenes[] = {
        {counts::col::Articulo, false}, {counts::col::Descripcion, false}, {counts::col::Descripcion, true},
        {counts::col::Unidad, false},   {counts::col::Stock, false},       {counts::col::Stock, true},
        {counts::col::Conteo1, false},  {counts::col::Conteo2, true},      {counts::col::Diferencia, false},
        {counts::col::Barra, false},    {counts::col::Familia, false},
    };
    for (const auto& o : ordenes) {
        const QString titulo = qv_->MsFlexGrid()->TextMatrix(0, o.col);
        const QStringList vistas = todasLasPaginas(o.col, o.desc);
        const std::set<QString> distintas(vistas.begin(), vistas.end());
        EXPECT_EQ(vistas.size(), kLineas) << titulo.toStdString() << (o.desc ? " desc" : "");
        EXPECT_EQ(distintas.size(), size_t(kLineas)) << titulo.toStdString() << (o.desc ? " desc" : "");
    }
}

// Ordered by "Conteo 1", the uncounted first: the clerk counts page 1's
// lines and goes on; page 2 is the page it was, and page 3 then holds the
// remaining uncounted lines.
TEST_P(PaginasPlanilla, CountsOnPageOneLeavePageTwoAsItWas) {
    if (!listo())
        return;
    qv_->MsFlexGrid()->setCol(counts::col::Conteo1);
    qv_->ImgOrdenAsc_Click();
    EXPECT_EQ(qv_->MsFlexGrid()->TextMatrix(0, counts::col::Conteo1), QStringLiteral("Conteo 1"));
    const QStringList pagina1 = idsPagina();
    qv_->cmdSiguiente_Click();
    const QStringList pagina2 = idsPagina();
    qv_->cmdSiguiente_Click();
    const QStringList pagina3 = idsPagina();
    qv_->cmdPrimero_Click();
    ASSERT_EQ(idsPagina(), pagina1);

    sql(QStringLiteral("UPDATE PL_CONTARIOS SET CONTEO1 = 3, DIFERENCIA = 3 - STOCK WHERE ID IN (%1)")
            .arg(pagina1.join(QLatin1Char(','))));
    qv_->cmdSiguiente_Click();
    const QStringList ahora2 = idsPagina();
    EXPECT_TRUE(ahora2 == pagina2) << "page 2 starts at line " << ahora2.value(0).toStdString() << ", not at "
                                   << pagina2.value(0).toStdString();
    qv_->cmdSiguiente_Click();
    const QStringList ahora3 = idsPagina();
    EXPECT_TRUE(ahora3.mid(0, pagina3.size()) == pagina3) << "the uncounted lines left come first";
    std::set<QString> vistas(pagina1.begin(), pagina1.end());
    vistas.insert(pagina2.begin(), pagina2.end());
    vistas.insert(ahora3.begin(), ahora3.end());
    EXPECT_EQ(vistas.size(), size_t(kLineas)) << "no line unseen";
}

// The clerk orders the sheet, then before each page clicks into a cell of
// another column (to type a count there) and turns the page with the page
// key or the page list: every page comes in the order chosen, which the
// status bar names and whose column keeps its colour, so every line is
// shown once; the sheet loaded again after counts were stored keeps it.
TEST_P(PaginasPlanilla, TheOrderChosenHoldsWhereverTheCursorStands) {
    if (!listo())
        return;
    using namespace counts::col;
    qv_->resize(1600, 700);
    qv_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(qv_.get()));
    enum Paso { TeclaPagina, ListaPaginas };
    const struct {
        int col;
        bool desc;
        Paso paso;
        const char* estado;
        const char* orden;   // the same order in the database's words
    } casos[] = {
        {Descripcion, false, TeclaPagina, " Orden: Descripcion ascendente", "Descripcion, ID"},
        {Descripcion, true, ListaPaginas, " Orden: Descripcion descendente", "Descripcion DESC, ID"},
        {Stock, false, ListaPaginas, " Orden: Stock ascendente", "Stock, ID"},
        {Stock, true, TeclaPagina, " Orden: Stock descendente", "Stock DESC, ID"},
        {Unidad, false, TeclaPagina, " Orden: idunidad ascendente", "IdUnidad, ID"},
    };
    const int otras[] = {Conteo1, Articulo, Conteo2, Descripcion, Stock};
    for (const auto& c : casos) {
        const std::string caso = std::string(c.estado) + (c.paso == TeclaPagina ? ", tecla" : ", lista");
        qv_->cmdPrimero_Click();
        clicCelda(1, c.col);
        clicBoton(c.desc ? "ImgOrdenDesc" : "ImgOrdenAsc");
        const QString estado = QString::fromLatin1(c.estado);
        ASSERT_EQ(qv_->StatusBar1()->currentMessage(), estado) << caso;
        const ctl::VbColor color = c.desc ? ctl::rgb(238, 214, 238) : ctl::rgb(217, 246, 210);
        QStringList vistas = idsPagina();
        for (int i = 0; qv_->PaginaActual() < qv_->UltimaPagina(); ++i) {
            const int otra = otras[i % 5] == c.col ? Diferencia : otras[i % 5];
            clicCelda(3 + i, otra);
            ASSERT_EQ(qv_->MsFlexGrid()->Col(), otra) << caso;
            const qint32 antes = qv_->PaginaActual();
            if (c.paso == TeclaPagina) {
                QTest::keyClick(qv_->vista(), Qt::Key_PageDown);
            } else {
                qv_->cboPagSelect()->setFocus();
                QTest::keyClick(qv_->cboPagSelect(), Qt::Key_Down);
            }
            ASSERT_EQ(qv_->PaginaActual(), antes + 1) << caso;
            vistas << idsPagina();
            EXPECT_EQ(qv_->StatusBar1()->currentMessage(), estado) << caso << ", page " << antes + 1;
            EXPECT_EQ(qv_->MsFlexGrid()->cellFormat(0, c.col).back, color) << caso << ", page " << antes + 1;
        }
        const std::set<QString> distintas(vistas.begin(), vistas.end());
        EXPECT_EQ(distintas.size(), size_t(kLineas)) << caso;
        EXPECT_TRUE(vistas == idsEnOrden(QString::fromLatin1(c.orden))) << caso;

        // Counts stored, the sheet shown again with the cursor elsewhere.
        sql(QStringLiteral("UPDATE PL_CONTARIOS SET CONTEO1 = 1, DIFERENCIA = 1 - STOCK WHERE ID IN (%1)")
                .arg(vistas.mid(0, 20).join(QLatin1Char(','))));
        clicCelda(2, Conteo1);
        hoja_->cargaGrilla(counts::sqlGrillaPlanilla(7), 2000);
        EXPECT_EQ(qv_->StatusBar1()->currentMessage(), estado) << caso << ", reloaded";
        EXPECT_TRUE(idsPagina() == vistas.mid(0, 2000)) << caso << ", reloaded";
    }
}

} // namespace
