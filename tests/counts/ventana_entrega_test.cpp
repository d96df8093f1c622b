// The count typed into the grid's box is handed over before anything else
// the clerk does with the grid: its own tool buttons and drop-down menus
// store it on its line first (the spreadsheet export then holds it), a key
// typed after a scroll brings its cell back into view before the box opens
// there (and Delete its line before it asks), and a new line cut off by a
// lost link is stored once the link is back.
// Both engines, through the clerk's keys and clicks; every line read back.
#include "counts/ventana_fixture.h"
#include "grid/exportar.h"
#include "support/corte_sesion.h"

#include <QMenu>
#include <QProcess>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>

#include <cstring>
#include <functional>
#include <memory>

namespace ventanaentregatest {

using counts::col::Articulo;
using counts::col::Conteo1;

class VentanaEntrega : public ventanatest::VentanaActiva {
protected:
    void TearDown() override {
        grid::setVisorLibro({});
        ado::setStatementObserver({});
        ventanatest::VentanaActiva::TearDown();
    }
    // The offscreen platform gives no window the focus back when a menu
    // closes: the window is made active again, by way of another one.
    void reactiva() {
        if (QApplication::activeWindow() == w_.get())
            return;
        QWidget otra;
        otra.show();
        otra.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&otra));
        otra.hide();
        ASSERT_NO_FATAL_FAILURE(activa());
    }
    QToolButton* herramienta(const char* nombre) const {
        return w_->QvDbGrid()->findChild<QToolButton*>(QString::fromLatin1(nombre));
    }
    // The first entry of the drop-down menu a click on `boton` at `donde`
    // pops up, chosen with the keys once the menu is shown.
    static void eligeDelMenu(QToolButton* boton, const QPoint& donde) {
        auto elige = std::make_shared<std::function<void(int)>>();
        // The step holds itself only weakly: the pending timer keeps it alive.
        *elige = [propia = std::weak_ptr(elige)](int vuelta) {
            const auto esta = propia.lock();
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) {
                if (vuelta < 200 && esta)
                    QTimer::singleShot(10, [esta, vuelta] { (*esta)(vuelta + 1); });
                return;
            }
            QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
        };
        QTimer::singleShot(0, [elige] { (*elige)(0); });
        QTest::mouseClick(boton, Qt::LeftButton, {}, donde);
    }
    // One part of a workbook (a zip), as text.
    static QString parteDelLibro(const QString& libro, const QString& parte) {
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), libro, parte});
        unzip.waitForFinished(20000);
        return QString::fromUtf8(unzip.readAllStandardOutput());
    }
    // The workbook's shared texts, in their order.
    static QStringList textosDelLibro(const QString& libro) {
        QStringList t;
        const QString xml = parteDelLibro(libro, QStringLiteral("xl/sharedStrings.xml"));
        QRegularExpressionMatchIterator i = QRegularExpression(QStringLiteral("<si>(.*?)</si>")).globalMatch(xml);
        while (i.hasNext()) {
            QString si = i.next().captured(1);
            t << si.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
        }
        return t;
    }
    // A cell's place in the grid's view (where the box lies over it).
    QRect celdaEnPantalla(int fila, int col) const {
        const QRect t = vista()->cellRectTwips(fila, col);
        return QRect(ctl::toPixels(t.x()), ctl::toPixels(t.y()), ctl::toPixels(t.width()), ctl::toPixels(t.height()));
    }
    bool enVista(int fila) const { return vista()->viewport()->geometry().contains(celdaEnPantalla(fila, Conteo1)); }
    // The scroll bar's handle dragged down by half the bar's height.
    void arrastraBarra() const {
        QScrollBar* b = vista()->verticalScrollBar();
        QStyleOptionSlider o;
        o.initFrom(b);
        o.orientation = b->orientation();
        o.minimum = b->minimum();
        o.maximum = b->maximum();
        o.sliderPosition = o.sliderValue = b->value();
        o.singleStep = b->singleStep();
        o.pageStep = b->pageStep();
        const QPoint desde = b->style()->subControlRect(QStyle::CC_ScrollBar, &o, QStyle::SC_ScrollBarSlider, b).center();
        const QPoint hasta = desde + QPoint(0, b->height() / 2);
        QTest::mousePress(b, Qt::LeftButton, {}, desde);
        for (int y = desde.y(); y <= hasta.y(); y += 4)
            QTest::mouseMove(b, QPoint(desde.x(), y));
        QTest::mouseRelease(b, Qt::LeftButton, {}, hasta);
    }
};

// Line 6 current, the grid scrolled until it left the view (five wheel
// notches, a drag of the scroll bar's handle): Delete brings the line back
// into view before it asks, so the question stands over the line it will
// delete, and Yes deletes that line and no other.
TEST_P(VentanaEntrega, DeleteAfterAScrollAsksOverTheLineItDeletes) {
    ASSERT_NO_FATAL_FAILURE(creaNueva(62));
    const auto rueda = [&] { VentanaEntrega::rueda(5); };
    const auto arrastra = [&] { arrastraBarra(); };
    const struct {
        const char* nombre;
        std::function<void()> mueve;
    } casos[] = {{"five wheel notches", rueda}, {"a drag of the scroll bar", arrastra}};
    const int fila = 6;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        grilla().setTopRow(1);
        QCoreApplication::processEvents();
        clicCelda(fila, Conteo1);
        ASSERT_EQ(grilla().Row(), fila);
        c.mueve();
        QCoreApplication::processEvents();
        ASSERT_FALSE(enVista(fila));
        const QString id = grilla().TextMatrix(fila, counts::col::Id).trimmed();
        const int antes = lineas(62);
        bool visto = false;
        ui_->answerWith([&] {
               visto = grilla().Row() == fila && enVista(fila);
               return ui::Yes;
           })
            .answer(ui::OK);
        tecla(Qt::Key_Delete);
        EXPECT_TRUE(ui_->allAnswered());
        EXPECT_TRUE(visto);
        EXPECT_EQ(textos(), "Está seguro que desea eliminar el / los registros seleccionado? | Proceso Finalizado!!!");
        EXPECT_EQ(lineas(62), antes - 1);
        EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM PL_CONTARIOS WHERE ID = %1").arg(id)), 0);
    }
}

// A count typed into line 2 and left open, then one of the grid's own
// commands by a click: it is stored on line 2 before the command runs, the
// box closes, and no other line changes. The export's workbook holds it.
TEST_P(VentanaEntrega, TheGridsOwnCommandsStoreTheCountBeingTypedFirst) {
    QStringList libros;
    grid::setVisorLibro([&libros](const QString& archivo) {
        libros << archivo;
        return true;
    });
    struct Caso {
        const char* nombre;
        std::function<void()> orden;
        const char* dicho = "";   // how the told text begins
    };
    const Caso casos[] = {
        {"Ajustar Columnas", [&] { QTest::mouseClick(herramienta("AJUSTACOL"), Qt::LeftButton); }},
        {"Buscar, its menu's first entry",
         [&] {
             QToolButton* b = herramienta("BUSCAR");
             eligeDelMenu(b, QPoint(b->width() - 4, b->height() / 2));
         }},
        {"Orden, its menu's first entry",
         [&] {
             QToolButton* b = herramienta("Orden");
             eligeDelMenu(b, b->rect().center());
         }},
        {"Exportar a Excel",
         [&] {
             ui_->answer(ui::OK);   // where the workbook is kept
             QTest::mouseClick(herramienta("Excel"), Qt::LeftButton);
         },
         "El libro se guardó en "},
    };
    int n = 40, conteo = 40;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        ++n;
        ASSERT_NO_FATAL_FAILURE(abre(n, {10, 4, 7}));
        ui_->clear();
        clicCelda(2, Conteo1);
        escribe(QByteArray::number(conteo).constData());
        ASSERT_TRUE(caja()->isVisible());
        c.orden();
        QCoreApplication::processEvents();
        ASSERT_NO_FATAL_FAILURE(reactiva());
        EXPECT_TRUE(ui_->allAnswered());
        const std::string dicho = textos();
        EXPECT_EQ(dicho.substr(0, std::strlen(c.dicho)), c.dicho);
        EXPECT_EQ(dicho.empty(), !*c.dicho) << dicho;
        EXPECT_TRUE(caja()->isHidden());
        EXPECT_DOUBLE_EQ(conteo1(2), conteo);
        EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM PL_CONTARIOS WHERE IDINVENTARIO = %1 AND CONTEO1 <> 0").arg(n)), 1);
        tecla(Qt::Key_Escape);
        ++conteo;
    }
    // The workbook the export showed: line 2 (its third row, under the
    // titles) with the count stored before it was read.
    ASSERT_EQ(libros.size(), 1);
    if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
        GTEST_SKIP() << "unzip is needed to read the workbook";
    const QStringList textos = textosDelLibro(libros.front());
    const QString hoja = parteDelLibro(libros.front(), QStringLiteral("xl/worksheets/sheet1.xml"));
    const auto celda = [&](const QString& ref) {
        const QRegularExpression re(QStringLiteral("<c r=\"%1\"([^>]*)><v>([^<]*)</v>").arg(ref));
        const QRegularExpressionMatch m = re.match(hoja);
        if (!m.hasMatch())
            return QString();
        return m.captured(1).contains(QLatin1String("t=\"s\"")) ? textos.value(m.captured(2).toInt()) : m.captured(2);
    };
    QString columna;
    for (char c = 'A'; c <= 'Z' && columna.isEmpty(); ++c)
        if (celda(QStringLiteral("%1%2").arg(QLatin1Char(c)).arg(1)).remove(QLatin1Char(' ')).compare(QLatin1String("Conteo1"), Qt::CaseInsensitive) == 0)
            columna = QString(QLatin1Char(c));
    ASSERT_FALSE(columna.isEmpty()) << hoja.left(1500).toStdString();
    EXPECT_DOUBLE_EQ(celda(columna + QStringLiteral("3")).toDouble(), conteo - 1);
    EXPECT_DOUBLE_EQ(celda(columna + QStringLiteral("2")).toDouble(), 0);
    QFile::remove(libros.front());
}

// A count typed on a line and left open, then the grid scrolled until the
// line leaves the view (the wheel, the scroll bar): the count is stored on
// it as the box closes. The next key typed, a count or Enter, brings that
// line back into view before the box opens over it, so the clerk sees the
// line he types on; Enter stores the new count there.
TEST_P(VentanaEntrega, AKeyTypedAfterAScrollOpensTheBoxOnlyOverALineInView) {
    ASSERT_NO_FATAL_FAILURE(creaNueva(60));
    const auto rueda = [&] { VentanaEntrega::rueda(5); };
    const auto barra = [&] { bajaConLaBarra(); };
    struct Caso {
        const char* nombre;
        std::function<void()> mueve;
        const char* luego;   // typed once the line left the view ("" for Enter alone)
        int fila;
        double guardado;     // what the line holds in the end
    };
    const Caso casos[] = {
        {"five wheel notches, then 8", rueda, "8", 4, 8},
        {"the scroll bar, then 3", barra, "3", 5, 3},
        {"five wheel notches, then Enter", rueda, "", 3, 30},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        grilla().setTopRow(1);
        QCoreApplication::processEvents();
        const QString id = grilla().TextMatrix(c.fila, counts::col::Id).trimmed();
        clicCelda(c.fila, Conteo1);
        escribe(QByteArray::number(c.fila * 10).constData());
        c.mueve();
        ASSERT_TRUE(caja()->isHidden());
        ASSERT_FALSE(vista()->viewport()->geometry().intersects(celdaEnPantalla(c.fila, Conteo1)));
        EXPECT_DOUBLE_EQ(bd_.valor(QStringLiteral("SELECT CONTEO1 FROM PL_CONTARIOS WHERE ID = %1").arg(id)).toDouble(),
                         c.fila * 10);
        if (*c.luego)
            escribe(c.luego);
        else
            tecla(Qt::Key_Return);
        ASSERT_TRUE(caja()->isVisible());
        EXPECT_EQ(grilla().Row(), c.fila);
        EXPECT_TRUE(vista()->viewport()->geometry().contains(celdaEnPantalla(c.fila, Conteo1)));
        EXPECT_EQ(caja()->geometry(), celdaEnPantalla(c.fila, Conteo1));
        tecla(Qt::Key_Return);
        EXPECT_EQ(textos(), "");
        EXPECT_DOUBLE_EQ(bd_.valor(QStringLiteral("SELECT CONTEO1 FROM PL_CONTARIOS WHERE ID = %1").arg(id)).toDouble(),
                         c.guardado);
    }
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM PL_CONTARIOS WHERE IDINVENTARIO = 60 AND CONTEO1 <> 0")), 3);
}

// The server ends the session as a new line's article is stored (the
// first line of a new sheet, or a line added with Insert on a stored one):
// once the link is back the line is stored, and the clerk goes on with its
// count, as after any article. The count typed next is that line's; no
// line is ever stored for an article nobody typed.
TEST_P(VentanaEntrega, ANewLineCutOffByALostLinkIsStoredOnceTheLinkIsBack) {
    if (GetParam() != sql::Engine::PostgreSQL)
        GTEST_SKIP() << "only a server ends a workstation's session";
    const QString codigo = articulo(4).trimmed();
    struct Caso {
        const char* nombre;
        int planilla;
        std::function<void()> prepara;
        int fila;
    };
    const Caso casos[] = {
        {"the first line of a new sheet", 70, [&] { ASSERT_NO_FATAL_FAILURE(entraNueva(70)); }, 1},
        {"a line added with Insert", 71,
         [&] {
             ASSERT_NO_FATAL_FAILURE(abre(71, {10}));
             clicCelda(1, Articulo);
             tecla(Qt::Key_Insert);
         },
         2},
    };
    const auto valor = [this](const QString& q) { return bd_.valor(q).text(); };
    ASSERT_NO_FATAL_FAILURE(grillaEnUso(69));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        c.prepara();
        ui_->clear();
        const int lineasAntes = lineas(c.planilla);
        clicCelda(c.fila, Articulo);
        escribe(codigo.toLatin1().constData());
        {
            testsupport::CorteDeSesion corte(1, testsupport::sesionServidor(w_->planilla().base().gCnn), valor,
                                             [](const QString& s) { return s.contains(QLatin1String("INSERT INTO PL_CONTARIOS"), Qt::CaseInsensitive); });
            tecla(Qt::Key_Return);
            ASSERT_TRUE(corte.cortada());
        }
        EXPECT_EQ(textos(), "");
        EXPECT_EQ(lineas(c.planilla), lineasAntes + 1);
        EXPECT_EQ(grilla().Row(), c.fila);
        EXPECT_EQ(grilla().Col(), Conteo1);
        EXPECT_EQ(grilla().TextMatrix(c.fila, Articulo).trimmed(), codigo);
        EXPECT_FALSE(grilla().TextMatrix(c.fila, counts::col::Id).trimmed().isEmpty());

        // The clerk goes on with the count.
        escribe("7");
        tecla(Qt::Key_Return);
        EXPECT_EQ(textos(), "");
        EXPECT_EQ(lineas(c.planilla), lineasAntes + 1);
        EXPECT_DOUBLE_EQ(bd_.valor(QStringLiteral("SELECT CONTEO1 FROM PL_CONTARIOS WHERE IDINVENTARIO = %1 AND IDARTICULO = '%2'")
                                       .arg(c.planilla)
                                       .arg(vexalon2::gUtiles().CompletaCodigo(codigo, 25)))
                             .toDouble(),
                         7);
        EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM PL_CONTARIOS WHERE IDINVENTARIO = %1 AND IDARTICULO = '%2'")
                             .arg(c.planilla)
                             .arg(vexalon2::gUtiles().CompletaCodigo(QStringLiteral("7"), 25))),
                  0);
        tecla(Qt::Key_Escape);
        ui_->clear();
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, VentanaEntrega, ::testing::Values(sql::Engine::SQLite, sql::Engine::PostgreSQL),
                         settingstest::nombreMotor);

} // namespace ventanaentregatest
