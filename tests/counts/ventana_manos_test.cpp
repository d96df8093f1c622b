// The count-sheet window driven as a clerk's hands drive it: real key and
// mouse events sent to the widget that has the focus (offscreen), with what
// they store read back from the database, on both engines.
#include "counts/cierre.h"
#include "counts/ventana_fixture.h"
#include "platform/controls/statusbar.h"
#include "platform/vb/convert.h"
#include "support/papeles.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSet>
#include <QSqlQuery>
#include <QToolButton>

#include <functional>

namespace {


class VentanaManos : public ventanatest::VentanaActiva {};

TEST_P(VentanaManos, WhatIsTypedIntoACountIsWhatIsStored) {
    abre(7, {10, 4, 6});
    using counts::col::Conteo1;
    struct Caso {
        const char* nombre;
        std::function<void()> manos;
        double esperado;
        int fila = 1;
    };
    const Caso casos[] = {
        {"123 Enter", [&] { clicCelda(1, Conteo1); escribe("123"); tecla(Qt::Key_Return); }, 123},
        {"12345 Enter", [&] { clicCelda(1, Conteo1); escribe("12345"); tecla(Qt::Key_Return); }, 12345},
        {"230 Enter", [&] { clicCelda(1, Conteo1); escribe("230"); tecla(Qt::Key_Return); }, 230},
        {"decimal comma", [&] { clicCelda(1, Conteo1); escribe("2,5"); tecla(Qt::Key_Return); }, 2.5},
        {"decimal point", [&] { clicCelda(1, Conteo1); escribe("7.25"); tecla(Qt::Key_Return); }, 7.25},
        {"backspace in the middle",
         [&] {
             clicCelda(1, Conteo1);
             escribe("1234");
             tecla(Qt::Key_Left);
             tecla(Qt::Key_Left);
             tecla(Qt::Key_Backspace);
             tecla(Qt::Key_Return);
         },
         134},
        {"home, delete, end",
         [&] {
             clicCelda(1, Conteo1);
             escribe("1234");
             tecla(Qt::Key_Home);
             tecla(Qt::Key_Delete);
             escribe("9");
             tecla(Qt::Key_End);
             escribe("8");
             tecla(Qt::Key_Return);
         },
         92348},
        {"a selection replaced",
         [&] {
             clicCelda(1, Conteo1);
             escribe("1234");
             tecla(Qt::Key_Home, Qt::ShiftModifier);
             escribe("56");
             tecla(Qt::Key_Return);
         },
         56},
        {"double click then typing",
         [&] {
             dobleClicCelda(1, Conteo1);
             escribe("77");
             tecla(Qt::Key_Return);
         },
         5677},
        {"Tab", [&] { clicCelda(2, Conteo1); escribe("31"); tecla(Qt::Key_Tab); }, 31, 2},
        {"click on a header box",
         [&] {
             clicCelda(2, Conteo1);
             escribe("64");
             QTest::mouseClick(static_cast<QPlainTextEdit*>(w_->campo(QStringLiteral("obs"))->editor())->viewport(),
                               Qt::LeftButton);
         },
         64, 2},
        {"click on another cell", [&] { clicCelda(3, Conteo1); escribe("412"); clicCelda(1, Conteo1); }, 412, 3},
        {"Esc drops the typing", [&] { clicCelda(3, Conteo1); escribe("999"); tecla(Qt::Key_Escape); }, 412, 3},
    };
    for (const Caso& c : casos) {
        c.manos();
        EXPECT_FALSE(caja()->isVisible()) << c.nombre;
        EXPECT_DOUBLE_EQ(columnaLinea(c.fila, "CONTEO1"), c.esperado) << c.nombre;
        EXPECT_EQ(vb::locale().toDouble(w_->QvDbGrid()->MsFlexGrid()->TextMatrix(c.fila, Conteo1)), c.esperado) << c.nombre;
    }
    // Tab moved on to the next column, Enter to the next line.
    EXPECT_TRUE(ui_->messages().empty()) << ui_->messages().front().text.toStdString();
}

TEST_P(VentanaManos, HeaderBoxesKeepWhatIsTyped) {
    QWidget* numero = w_->campo(QStringLiteral("IdInventario"))->editor();
    QTest::mouseClick(numero, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), numero);
    tecla(Qt::Key_A, Qt::ControlModifier);
    escribe("123");
    tecla(Qt::Key_Left);
    escribe("4");
    tecla(Qt::Key_Home);
    tecla(Qt::Key_Delete);
    EXPECT_EQ(w_->campo(QStringLiteral("IdInventario"))->Text(), QStringLiteral("243"));

    abre(8, {5});
    ctl::TextBox* obs = w_->campo(QStringLiteral("obs"));
    QTest::mouseClick(static_cast<QPlainTextEdit*>(obs->editor())->viewport(), Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), obs->editor());
    tecla(Qt::Key_End, Qt::ControlModifier);
    escribe(" 12345 ok");
    tecla(Qt::Key_Home);
    escribe("A ");
    EXPECT_EQ(obs->Text(), QStringLiteral("A Recuento 12345 ok"));
    // Leaving the box stores the header: a Delete that reloads the sheet
    // afterwards shows it again.
    clicCelda(1, counts::col::Conteo1);
    EXPECT_EQ(bd_.valor(QStringLiteral("SELECT OBSERVACIONES FROM PL_CONTARIOScab WHERE IDINVENTARIO = 8")).text(),
              QStringLiteral("A Recuento 12345 ok"));

}

TEST_P(VentanaManos, ClosingTheWindowStoresTheCountBeingTyped) {
    abre(9, {10, 4});
    clicCelda(1, counts::col::Conteo1);
    escribe("123");
    ASSERT_TRUE(caja()->isVisible());
    // The title-bar button and Alt+F4 send the window a close event.
    QCloseEvent cierre;
    QApplication::sendEvent(w_.get(), &cierre);
    EXPECT_TRUE(cierre.isAccepted());
    EXPECT_DOUBLE_EQ(bd_.valor(QStringLiteral("SELECT CONTEO1 FROM PL_CONTARIOS WHERE IDINVENTARIO = 9 AND STOCK = 10"))
                         .toDouble(),
                     123);
    EXPECT_DOUBLE_EQ(bd_.valor(QStringLiteral("SELECT DIFERENCIA FROM PL_CONTARIOS WHERE IDINVENTARIO = 9 AND STOCK = 10"))
                         .toDouble(),
                     113);
}

TEST_P(VentanaManos, AValueTheSheetRefusesKeepsTheWindowOpen) {
    abre(10, {10});
    clicCelda(1, counts::col::Conteo1);
    escribe("1234567890123");
    ui_->answer(ui::OK);
    QCloseEvent cierre;
    QApplication::sendEvent(w_.get(), &cierre);
    EXPECT_FALSE(cierre.isAccepted());
    ASSERT_EQ(ui_->messages().size(), 1u);
    EXPECT_EQ(ui_->messages()[0].text, QString::fromUtf8(counts::kMensajeConteoLargo));
    EXPECT_DOUBLE_EQ(columnaLinea(1, "CONTEO1"), 0);
    EXPECT_TRUE(w_->cargada());
}

TEST_P(VentanaManos, ClosingTheWindowStoresChangedObservations) {
    abre(11, {1});
    ctl::TextBox* obs = w_->campo(QStringLiteral("obs"));
    QTest::mouseClick(static_cast<QPlainTextEdit*>(obs->editor())->viewport(), Qt::LeftButton);
    tecla(Qt::Key_A, Qt::ControlModifier);
    escribe("Falta estante 3");
    QCloseEvent cierre;
    QApplication::sendEvent(w_.get(), &cierre);
    EXPECT_EQ(bd_.valor(QStringLiteral("SELECT OBSERVACIONES FROM PL_CONTARIOScab WHERE IDINVENTARIO = 11")).text(),
              QStringLiteral("Falta estante 3"));
}

// A date typed without Enter is not accepted: leaving the observations,
// by another box or by closing the window, stores them alone; the header
// keeps its date and the lines the stock of that date. Enter on the date
// still stores it with the stock recalculated.
TEST_P(VentanaManos, LeavingTheObservationsStoresThemAloneAndOnlyAnAcceptedDateMoves) {
    const auto fechaCabecera = [this](int n) {
        return vb::CDate(bd_.valor(QStringLiteral("SELECT FECHA FROM PL_CONTARIOScab WHERE IDINVENTARIO = %1").arg(n))).date();
    };
    const auto cifra = [this](const QString& sql) {
        const vb::Value v = bd_.valor(sql);
        return v.isNull() ? 0.0 : v.toDouble();
    };
    const auto stocks = [&cifra](int n) {
        return cifra(QStringLiteral("SELECT SUM(STOCK) FROM PL_CONTARIOS WHERE IDINVENTARIO = %1").arg(n));
    };
    const auto tecleaEn = [this](QWidget* editor, const char* texto) {
        QPlainTextEdit* multi = qobject_cast<QPlainTextEdit*>(editor);
        QTest::mouseClick(multi ? multi->viewport() : editor, Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), editor);
        tecla(Qt::Key_A, Qt::ControlModifier);
        escribe(texto);
    };
    QWidget* fecha = w_->campo(QStringLiteral("Fecha"))->editor();
    QWidget* obs = w_->campo(QStringLiteral("obs"))->editor();
    struct Salida {
        const char* nombre;
        int planilla;
        std::function<void()> sale;
    };
    const Salida salidas[] = {
        {"to the grid", 14, [this] { clicCelda(1, counts::col::Conteo1); }},
        {"closing the window", 15,
         [this] {
             QCloseEvent cierre;
             QApplication::sendEvent(w_.get(), &cierre);
             EXPECT_TRUE(cierre.isAccepted());
         }},
    };
    for (const Salida& s : salidas) {
        abre(s.planilla, {12345, 12345});
        tecleaEn(fecha, "15/11/2026");
        tecleaEn(obs, "Revisado");
        s.sale();
        EXPECT_EQ(bd_.valor(QStringLiteral("SELECT OBSERVACIONES FROM PL_CONTARIOScab WHERE IDINVENTARIO = %1")
                                .arg(s.planilla))
                      .text(),
                  QStringLiteral("Revisado"))
            << s.nombre;
        EXPECT_EQ(fechaCabecera(s.planilla), QDate(2026, 12, 1)) << s.nombre;
        EXPECT_DOUBLE_EQ(stocks(s.planilla), 2 * 12345) << s.nombre;
        EXPECT_TRUE(ui_->messages().empty()) << s.nombre;
        if (s.planilla != 14)
            continue;
        // The same date accepted with Enter: stored, and the stock is the
        // depot's at that date.
        tecleaEn(fecha, "15/11/2026");
        tecla(Qt::Key_Return);
        EXPECT_EQ(fechaCabecera(14), QDate(2026, 11, 15));
        double esperado = 0;
        for (int i = 0; i < 2; ++i)
            esperado += cifra(counts::sqlStockAFecha(articulo(i), QStringLiteral("UN"), QStringLiteral("   1"), QDate(2026, 11, 15)));
        EXPECT_DOUBLE_EQ(stocks(14), esperado);
        EXPECT_TRUE(ui_->messages().empty());
        w_->UtilQv1_click(QStringLiteral("CANCELAR"));
    }
}

TEST_P(VentanaManos, TheClosingTakesTheMotiveTyped) {
    app::gUNegocio = bd_.valor(QStringLiteral("SELECT UNEGOCIO FROM TA_USUARIOS WHERE ADMINISTRADOR = 0")).text();
    abre(12, {10});
    clicCelda(1, counts::col::Conteo1);
    escribe("12");
    tecla(Qt::Key_Return);
    // The sample's setting says motive 1; the clerk typed 2.
    w_->TxtMotivo()->setText(QStringLiteral("2"));
    ui_->answer(ui::Yes).answer(ui::Yes).answer(ui::OK);
    QTest::mouseClick(w_->cmdCerrar(), Qt::LeftButton);
    EXPECT_NE(bd_.valor(QStringLiteral("SELECT FINALIZADA FROM PL_CONTARIOScab WHERE IDINVENTARIO = 12")).toInt(), 0);
    EXPECT_EQ(bd_.valor(QStringLiteral("SELECT COUNT(*) FROM V_MV_STOCK WHERE TC = 'AJP'")).toInt(), 1);
    EXPECT_EQ(bd_.valor(QStringLiteral("SELECT MIN(IDMOTIVOSTOCK) FROM V_MV_STOCK WHERE TC = 'AJP'")).text(),
              QStringLiteral("   2"));
    app::gUNegocio.clear();
}

TEST_P(VentanaManos, DeleteKeepsThePlaceAndTheGridTellsItsLines) {
    abre(13, {1, 2, 3, 4, 5});
    ctl::FlexGrid& g = *w_->QvDbGrid()->MsFlexGrid();
    // The loaded page keeps the layout's titles.
    EXPECT_EQ(g.TextMatrix(0, counts::col::Conteo1), QStringLiteral("Conteo 1"));
    EXPECT_EQ(g.TextMatrix(0, counts::col::Conteo2), QStringLiteral("Conteo 2"));
    QLabel* total = w_->QvDbGrid()->LblTotalReg();
    EXPECT_EQ(total->text(), QStringLiteral("Total Reg: 5"));

    clicCelda(4, counts::col::Stock);
    ui_->answer(ui::Yes).answer(ui::OK);
    tecla(Qt::Key_Delete);
    EXPECT_EQ(bd_.valor(QStringLiteral("SELECT COUNT(*) FROM PL_CONTARIOS WHERE IDINVENTARIO = 13")).toInt(), 4);
    EXPECT_EQ(g.Row(), 4);
    EXPECT_DOUBLE_EQ(columnaLinea(4, "STOCK"), 5);
    EXPECT_EQ(total->text(), QStringLiteral("Total Reg: 4"));

    clicCelda(2, counts::col::Stock);
    tecla(Qt::Key_Insert);
    EXPECT_EQ(g.Row(), 3);
    EXPECT_EQ(total->text(), QStringLiteral("Total Reg: 5"));
    // Closing the sheet (here: abandoning it) leaves an empty grid that says so.
    w_->UtilQv1_click(QStringLiteral("CANCELAR"));
    EXPECT_EQ(total->text(), QStringLiteral("Total Reg: 0"));
}

TEST_P(VentanaManos, TheCountColumnSortsUnderItsShownTitle) {
    planilla(15, {2, 9, 5});
    bd_.exec(QStringLiteral("UPDATE PL_CONTARIOS SET CONTEO1 = STOCK * 10 WHERE IDINVENTARIO = 15"));
    QWidget* numero = w_->campo(QStringLiteral("IdInventario"))->editor();
    numero->setFocus();
    tecla(Qt::Key_A, Qt::ControlModifier);
    escribe("15");
    tecla(Qt::Key_Return);
    ctl::FlexGrid& g = *w_->QvDbGrid()->MsFlexGrid();
    ASSERT_EQ(g.TextMatrix(0, counts::col::Conteo1), QStringLiteral("Conteo 1"));
    clicCelda(1, counts::col::Conteo1);
    QTest::mouseClick(w_->QvDbGrid()->findChild<QToolButton*>(QStringLiteral("ImgOrdenDesc")), Qt::LeftButton);
    EXPECT_TRUE(ui_->messages().empty()) << ui_->messages().front().text.toStdString();
    EXPECT_EQ(vb::locale().toDouble(g.TextMatrix(1, counts::col::Conteo1)), 90);
    EXPECT_EQ(vb::locale().toDouble(g.TextMatrix(3, counts::col::Conteo1)), 20);
}

// The sample company's articles as a clerk meets them: the loaded lines tell
// them apart by description alone, and a line typed in with Insert reads
// description, presentation and brand once each.
TEST_P(VentanaManos, SampleLinesDifferAndAnInsertedLineReadsEachPartOnce) {
    abre(21, {1, 2, 3, 4, 5, 6});   // the six articles of the first product line
    ctl::FlexGrid& g = *w_->QvDbGrid()->MsFlexGrid();
    QSet<QString> vistas;
    for (int r = 1; r <= 6; ++r)
        vistas.insert(g.TextMatrix(r, counts::col::Descripcion).trimmed());
    EXPECT_EQ(vistas.size(), 6) << QStringList(vistas.values()).join(QStringLiteral(" | ")).toStdString();
    EXPECT_FALSE(vistas.contains(QString()));

    // Insert below the last line, article 8 and Enter.
    clicCelda(6, counts::col::Articulo);
    tecla(Qt::Key_Insert);
    ASSERT_EQ(g.Row(), 7);
    clicCelda(7, counts::col::Articulo);
    escribe("8");
    tecla(Qt::Key_Return);
    EXPECT_EQ(g.TextMatrix(7, counts::col::Articulo).trimmed(), QStringLiteral("8"));
    EXPECT_EQ(g.TextMatrix(7, counts::col::Descripcion), QStringLiteral("Fideos spaghetti x 500 g Sol de Mayo"));
    EXPECT_TRUE(ui_->messages().empty()) << ui_->messages().front().text.toStdString();
}

// The cell the next keys go to is painted cyan and bold, wherever the
// clerk's click, Enter, Tab or arrow key left it; the cell left is not.
TEST_P(VentanaManos, TheCurrentCellIsPaintedWhereTheNextKeysGo) {
    abre(20, {10, 4, 6});
    using counts::col::Conteo1;
    using counts::col::Conteo2;
    using counts::col::Stock;
    const auto pintado = [&](int fila, int col) {
        // A point inside the cell, clear of its text.
        const QRect t = vista()->cellRectTwips(fila, col);
        const QPoint p = vista()->viewport()->mapFrom(vista(), QPoint(ctl::toPixels(t.x()) + 2, ctl::toPixels(t.y()) + 2));
        return vista()->viewport()->grab().toImage().pixelColor(p);
    };
    const auto negrita = [&](int fila, int col) {
        const QModelIndex i = vista()->model()->index(fila - 1, col - 1);
        return vista()->model()->data(i, Qt::FontRole).value<QFont>().bold();
    };
    const QColor cian(0, 255, 255);
    struct Caso {
        const char* nombre;
        std::function<void()> manos;
        int fila, col;          // where the keys go next
        int antesFila, antesCol;  // the cell just left
    };
    const Caso casos[] = {
        {"click", [&] { clicCelda(1, Conteo1); }, 1, Conteo1, -1, -1},
        {"a count and Enter", [&] { escribe("7"); tecla(Qt::Key_Return); }, 2, Conteo1, 1, Conteo1},
        {"a count and Tab", [&] { escribe("5"); tecla(Qt::Key_Tab); }, 2, Conteo2, 2, Conteo1},
        {"Down", [&] { tecla(Qt::Key_Down); }, 3, Conteo2, 2, Conteo2},
        {"Left", [&] { tecla(Qt::Key_Left); }, 3, Conteo1, 3, Conteo2},
        {"Up", [&] { tecla(Qt::Key_Up); }, 2, Conteo1, 3, Conteo1},
        {"Right", [&] { tecla(Qt::Key_Right); }, 2, Conteo2, 2, Conteo1},
        {"another click", [&] { clicCelda(3, Stock); }, 3, Stock, 2, Conteo2},
        {"typing dropped with Esc", [&] { clicCelda(3, Conteo1); escribe("9"); tecla(Qt::Key_Escape); }, 3, Conteo1, 3, Stock},
    };
    ctl::FlexGrid& g = *w_->QvDbGrid()->MsFlexGrid();
    for (const Caso& c : casos) {
        c.manos();
        QCoreApplication::processEvents();
        ASSERT_EQ(g.Row(), c.fila) << c.nombre;
        ASSERT_EQ(g.Col(), c.col) << c.nombre;
        EXPECT_EQ(pintado(c.fila, c.col), cian) << c.nombre;
        EXPECT_TRUE(negrita(c.fila, c.col)) << c.nombre;
        if (c.antesFila > 0) {
            EXPECT_NE(pintado(c.antesFila, c.antesCol), cian) << c.nombre;
            EXPECT_FALSE(negrita(c.antesFila, c.antesCol)) << c.nombre;
        }
    }
    EXPECT_DOUBLE_EQ(columnaLinea(1, "CONTEO1"), 7);
    EXPECT_DOUBLE_EQ(columnaLinea(2, "CONTEO1"), 5);
    EXPECT_DOUBLE_EQ(columnaLinea(3, "CONTEO1"), 0);
    EXPECT_TRUE(ui_->messages().empty()) << ui_->messages().front().text.toStdString();
}

// Article codes and barcodes are stored right-aligned with leading blanks;
// the grid shows them without, the stored forms stay.
TEST_P(VentanaManos, CodesShowWithoutTheirLeadingBlanks) {
    abre(21, {3, 5});
    const ctl::FlexGrid& g = *w_->QvDbGrid()->MsFlexGrid();
    for (int fila = 1; fila <= 2; ++fila) {
        const QString articulo = bd_.valor(QStringLiteral("SELECT IDARTICULO FROM PL_CONTARIOS WHERE ID = %1")
                                               .arg(g.TextMatrix(fila, counts::col::Id)))
                                     .text();
        const QString barra =
            bd_.valor(QStringLiteral("SELECT CODIGOBARRA FROM V_MA_ARTICULOS WHERE IDARTICULO = '%1'").arg(articulo)).text();
        ASSERT_EQ(articulo.size(), 25);
        ASSERT_EQ(barra.size(), 25);
        ASSERT_TRUE(barra.startsWith(QLatin1Char(' ')));
        EXPECT_EQ(g.TextMatrix(fila, counts::col::Articulo), articulo.trimmed());
        EXPECT_EQ(g.TextMatrix(fila, counts::col::Barra), barra.trimmed());
    }
}

// The deletion reloads the sheet: while its closing message is up the grid
// is already back on the deleted line's place and the banner names the
// line now there, not the column's title.
TEST_P(VentanaManos, DeletingKeepsTheLineAndItsBannerWhileTheMessageIsUp) {
    abre(22, {1, 2, 3, 4});
    const ctl::FlexGrid& g = *w_->QvDbGrid()->MsFlexGrid();
    clicCelda(2, counts::col::Conteo1);
    const QString siguiente = g.TextMatrix(3, counts::col::Descripcion);
    ASSERT_EQ(w_->lblInfo()->text(), g.TextMatrix(2, counts::col::Descripcion));
    QString cartel;
    int fila = 0;
    ui_->answer(ui::Yes).answerWith([&] {
        cartel = w_->lblInfo()->text();
        fila = g.Row();
        return int(ui::OK);
    });
    // As an X display sends the key: Delete comes with the DEL character as
    // its text, which is no typing and opens no edit box.
    QWidget* f = QApplication::focusWidget();
    QTest::sendKeyEvent(QTest::Press, f, Qt::Key_Delete, QString(QChar(0x7f)), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, f, Qt::Key_Delete, QString(QChar(0x7f)), Qt::NoModifier);
    ASSERT_EQ(ui_->messages().size(), 2u);
    ASSERT_EQ(ui_->messages().back().text, QStringLiteral("Proceso Finalizado!!!"));
    EXPECT_EQ(fila, 2);
    EXPECT_EQ(cartel, siguiente);
    EXPECT_EQ(g.Row(), 2);
    EXPECT_EQ(w_->lblInfo()->text(), siguiente);
    EXPECT_FALSE(caja()->isVisible()) << caja()->text().toStdString();

    // The next key, Insert, adds the empty line below without a word.
    tecla(Qt::Key_Insert);
    EXPECT_EQ(g.Row(), 3);
    EXPECT_TRUE(g.TextMatrix(3, counts::col::Articulo).isEmpty());
    EXPECT_EQ(ui_->messages().size(), 2u) << ui_->messages().back().text.toStdString();
}

// Delete reads the sheet again, where a line typed in with Insert goes to
// the end: the clerk lands on the line that followed those deleted (the
// one before them when they were the last), wherever the reload put it.
TEST_P(VentanaManos, DeleteLandsOnTheNextLineWhenAnInsertedLineMoved) {
    abre(26, {1, 2, 3, 4, 5});
    const ctl::FlexGrid& g = *w_->QvDbGrid()->MsFlexGrid();
    // Insert below the second line, the eighth article typed in.
    clicCelda(2, counts::col::Stock);
    tecla(Qt::Key_Insert);
    clicCelda(3, counts::col::Articulo);
    escribe(articulo(7).trimmed().toLatin1().constData());
    tecla(Qt::Key_Return);
    ASSERT_FALSE(g.TextMatrix(3, counts::col::Id).isEmpty());
    const auto borra = [&](int fila) {
        clicCelda(fila, counts::col::Conteo1);
        ui_->answer(ui::Yes).answer(ui::OK);
        tecla(Qt::Key_Delete);
        ASSERT_TRUE(ui_->allAnswered());
    };
    // Rows 1-6: articles 0, 1, 7, 2, 3, 4. The fourth article's line goes.
    borra(5);
    EXPECT_EQ(g.TextMatrix(g.Rows() - 1, counts::col::Articulo), articulo(7).trimmed()) << "reloaded";
    EXPECT_EQ(g.TextMatrix(g.Row(), counts::col::Articulo), articulo(4).trimmed());
    EXPECT_EQ(w_->lblInfo()->text(), g.TextMatrix(g.Row(), counts::col::Descripcion));
    // Rows 1-5: articles 0, 1, 2, 4, 7. The last line goes: the one before.
    borra(5);
    EXPECT_EQ(g.TextMatrix(g.Row(), counts::col::Articulo), articulo(4).trimmed());
}

// A count being typed when "Cerrar Planilla" is clicked is stored before
// the closing asks, as a click on another cell stores it; the banner keeps
// naming the line while the question is up.
TEST_P(VentanaManos, TheClosingButtonStoresTheCountBeingTyped) {
    abre(24, {10, 4});
    const ctl::FlexGrid& g = *w_->QvDbGrid()->MsFlexGrid();
    clicCelda(2, counts::col::Conteo1);
    escribe("5");
    ASSERT_TRUE(caja()->isVisible());
    const QString linea = g.TextMatrix(2, counts::col::Descripcion);
    QString cartel;
    double guardado = -1;
    ui_->answerWith([&] {
        cartel = w_->lblInfo()->text();
        guardado = columnaLinea(2, "CONTEO1");
        return int(ui::No);
    });
    QTest::mouseClick(w_->cmdCerrar(), Qt::LeftButton);
    ASSERT_EQ(ui_->messages().size(), 1u);
    EXPECT_TRUE(ui_->messages()[0].text.startsWith(QString::fromUtf8("¿Está seguro que desea cerrar la Planilla")));
    EXPECT_DOUBLE_EQ(guardado, 5);
    EXPECT_EQ(cartel, linea);
    EXPECT_FALSE(caja()->isVisible());
    EXPECT_EQ(g.TextMatrix(2, counts::col::Diferencia), QStringLiteral("1,00"));
}

// Another open sheet of the depot holds the sheet's articles: the closing
// asks whether to look first, and "Sí" stops it with the articles marked;
// stopped there, or at the confirmation that follows, the status bar no
// longer says it is validating.
TEST_P(VentanaManos, AClosingStoppedAfterTheCheckOfOtherSheetsClearsTheStatusBar) {
    planilla(28, {5});
    abre(27, {5, 6});
    struct Camino {
        const char* nombre;
        std::vector<int> respuestas;
    };
    const Camino caminos[] = {{"verify first", {ui::Yes, ui::Yes}}, {"no adjustment after all", {ui::Yes, ui::No, ui::No}}};
    for (const Camino& c : caminos) {
        SCOPED_TRACE(c.nombre);
        ui_->clear();
        QString durante;
        for (size_t i = 0; i < c.respuestas.size(); ++i)
            ui_->answerWith([&, i] {
                if (i == 1)
                    durante = w_->sbStatusBar()->Panel(QStringLiteral("MENSAJE")).Text();
                return c.respuestas[i];
            });
        QTest::mouseClick(w_->cmdCerrar(), Qt::LeftButton);
        ASSERT_TRUE(ui_->allAnswered());
        ASSERT_EQ(ui_->messages().size(), c.respuestas.size());
        EXPECT_TRUE(ui_->messages()[1].text.endsWith(QStringLiteral("-Desea verificar los datos antes de grabar...?")));
        EXPECT_EQ(durante, QStringLiteral("Validando..."));
        EXPECT_EQ(w_->sbStatusBar()->Panel(QStringLiteral("MENSAJE")).Text(), QString());
        EXPECT_EQ(bd_.valor(QStringLiteral("SELECT FINALIZADA FROM PL_CONTARIOScab WHERE IDINVENTARIO = 27")).toInt(), 0);
    }
}

// One form for the difference column: loaded lines, a count typed and the
// sheet read again all show the amount with the configured decimals.
TEST_P(VentanaManos, TheDifferenceHasOneFormLoadedTypedOrReloaded) {
    abre(23, {70, 0, 1});
    using counts::col::Diferencia;
    const ctl::FlexGrid& g = *w_->QvDbGrid()->MsFlexGrid();
    EXPECT_EQ(g.TextMatrix(1, Diferencia), QStringLiteral("-70,00"));
    EXPECT_EQ(g.TextMatrix(3, Diferencia), QStringLiteral("-1,00"));
    clicCelda(2, counts::col::Conteo1);
    escribe("12345");
    tecla(Qt::Key_Return);
    clicCelda(3, counts::col::Conteo1);
    escribe("1,5");
    tecla(Qt::Key_Return);
    const QStringList esperado{QStringLiteral("-70,00"), QStringLiteral("12345,00"), QStringLiteral("0,50")};
    const auto columna = [&] {
        return QStringList{g.TextMatrix(1, Diferencia), g.TextMatrix(2, Diferencia), g.TextMatrix(3, Diferencia)};
    };
    EXPECT_EQ(columna(), esperado);
    // The sheet left and opened again by its number.
    tecla(Qt::Key_Escape);
    ASSERT_FALSE(w_->planilla().ModoModificacion);
    QWidget* numero = w_->campo(QStringLiteral("IdInventario"))->editor();
    numero->setFocus();
    tecla(Qt::Key_A, Qt::ControlModifier);
    escribe("23");
    tecla(Qt::Key_Return);
    EXPECT_EQ(columna(), esperado);
}

using VentanaDisposicion = ventanatest::VentanaPlanilla;

// The window at its design size and larger: the grid takes the room, the
// columns up to the difference show, frames show their whole titles.
TEST_F(VentanaDisposicion, TheGridTakesTheRoomTheWindowHas) {
    w_->resize(911, 546);
    planilla(14, {1, 2, 3});
    teclea("IdInventario", QStringLiteral("14"));
    QCoreApplication::processEvents();
    QWidget* botones = w_->findChild<QWidget*>(QStringLiteral("botones"));
    ASSERT_TRUE(botones);
    const auto hueco = [&] {
        return w_->sbStatusBar()->mapTo(w_.get(), QPoint(0, 0)).y() - botones->mapTo(w_.get(), QPoint(0, botones->height())).y();
    };
    EXPECT_LE(hueco(), 12);
    const QRect diferencia = vista()->cellRectTwips(1, counts::col::Diferencia);
    EXPECT_LE(ctl::toPixels(diferencia.x() + diferencia.width()), vista()->viewport()->mapTo(vista(), QPoint(vista()->viewport()->width(), 0)).x());
    const int alto = vista()->viewport()->height();
    w_->resize(1300, 740);
    QCoreApplication::processEvents();
    EXPECT_GE(vista()->viewport()->height(), alto + 150);
    EXPECT_LE(hueco(), 12);

    w_->resize(911, 546);
    w_->SSTab1()->setCurrentIndex(1);
    QCoreApplication::processEvents();
    for (const QGroupBox* g : w_->findChildren<QGroupBox*>()) {
        if (g->isVisible() && !g->title().isEmpty()) {
            EXPECT_GE(g->width(), g->fontMetrics().horizontalAdvance(g->title()) + 24) << g->title().toStdString();
        }
    }
    for (const QLabel* l : w_->findChildren<QLabel*>()) {
        if (l->isVisible() && !l->wordWrap() && !l->text().contains(QLatin1Char('\n')) && w_->SSTab1()->isAncestorOf(l)) {
            EXPECT_GE(l->width(), l->fontMetrics().horizontalAdvance(l->text())) << l->text().toStdString();
        }
    }
}

// The server ended this window's session and another workstation took its
// sheet: the window, once its link is back (from a count typed, or from any
// read), tells the clerk who holds the sheet, shows it read-only and stores
// nothing more into it.
TEST_P(VentanaManos, ASheetAnotherWorkstationTookWhileTheLinkWasDownBecomesReadOnly) {
    if (GetParam() != sql::Engine::PostgreSQL)
        GTEST_SKIP() << "only a server ends a workstation's session";
    using counts::col::Conteo1;
    const QString aviso = QStringLiteral("El usuario: CAJA2|CLARA tomó la planilla %1 en otra estación de trabajo y la "
                                         "está modificando: en esta estación ya no puede modificarse.");
    struct Caso {
        int planilla;
        std::function<void()> manos;
        QString mensaje;
    };
    const Caso casos[] = {
        {20, [&] { clicCelda(1, Conteo1); escribe("9"); tecla(Qt::Key_Return); },
         aviso.arg(20) + QStringLiteral("\r\nNo se grabó el conteo.")},
        // A read meets the lost link: the policy opens it again in silence.
        {21, [&] { ASSERT_TRUE(w_->planilla().base().ReintentaConectar()); }, aviso.arg(21)},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.planilla);
        abre(c.planilla, {10, 4});
        ui_->clear();
        QSqlQuery q(w_->planilla().base().gCnn.database());
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT pg_backend_pid()")) && q.next());
        bd_.exec(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(q.value(0).toLongLong()));
        QProcessEnvironment e;
        bd_.paraOtroProceso(e);
        e.insert(QStringLiteral("PAPEL_EQUIPO"), QStringLiteral("CAJA2"));
        e.insert(QStringLiteral("PAPEL_PLANILLA"), QString::number(c.planilla));
        e.insert(QStringLiteral("PAPEL_QUEDA"), QStringLiteral("1"));
        testsupport::OtraEstacion b("bloquea", e);
        ASSERT_EQ(b.espera(QStringLiteral("TOMADO")), QStringLiteral("TOMADO")) << b.errores().toStdString();

        ctl::FlexGrid& g = w_->planilla().grilla();
        const QString conteoAntes = g.TextMatrix(1, Conteo1), diferenciaAntes = g.TextMatrix(1, counts::col::Diferencia);
        ui_->answer(ui::OK);
        c.manos();
        QCoreApplication::processEvents();
        ASSERT_EQ(ui_->messages().size(), 1u);
        EXPECT_EQ(ui_->messages()[0].text, c.mensaje);
        // The grid shows what is stored, not the count that was refused.
        EXPECT_EQ(g.TextMatrix(1, Conteo1), conteoAntes);
        EXPECT_EQ(g.TextMatrix(1, counts::col::Diferencia), diferenciaAntes);
        EXPECT_FALSE(caja()->isVisible());
        EXPECT_FALSE(w_->cmdCerrar()->isEnabled());
        EXPECT_FALSE(w_->cmdImportar()->isEnabled());
        EXPECT_FALSE(item("BORRAR"));
        for (const char* boton : {"cmdFiltrar", "CmdLeerStock", "CmdRevaloriza", "cmdValorizaXFecha"})
            EXPECT_FALSE(w_->findChild<QWidget*>(QString::fromLatin1(boton))->isEnabled()) << boton;
        // Typing again opens no editor and stores nothing.
        clicCelda(1, Conteo1);
        escribe("8");
        tecla(Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(ui_->messages().size(), 1u);
        EXPECT_DOUBLE_EQ(columnaLinea(1, "CONTEO1"), 0);
        EXPECT_EQ(bd_.valor(QStringLiteral("SELECT USUARIO FROM V_MV_CTROL_CPTE WHERE NUMERO = '%1'")
                                .arg(c.planilla, 8, 10, QLatin1Char('0')))
                      .text(),
                  QStringLiteral("CAJA2|CLARA"));
        ui_->clear();
        // Leaves the sheet for the next case.
        w_->Inicializa();
    }
}

// "Borrar" on a sheet another workstation holds now (an administrator took
// it over there; on a server, also one that opened it after this
// workstation's session ended) deletes nothing of it: the clerk is told who
// holds it and the window shows it read-only.
TEST_P(VentanaManos, BorrarDeletesNothingOfASheetAnotherWorkstationHolds) {
    const QString aviso = QStringLiteral("El usuario: CAJA2|CLARA tomó la planilla %1 en otra estación de trabajo y la "
                                         "está modificando: en esta estación ya no puede modificarse.\r\nNo se borró la "
                                         "planilla.");
    struct Caso {
        int planilla;
        bool tomaControl;   // else this workstation's server session ends first
    };
    std::vector<Caso> casos{{30, true}};
    if (GetParam() == sql::Engine::PostgreSQL)
        casos.push_back({31, false});
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.planilla);
        abre(c.planilla, {10, 4});
        ui_->clear();
        if (!c.tomaControl) {
            QSqlQuery q(w_->planilla().base().gCnn.database());
            ASSERT_TRUE(q.exec(QStringLiteral("SELECT pg_backend_pid()")) && q.next());
            bd_.exec(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(q.value(0).toLongLong()));
        }
        QProcessEnvironment e;
        bd_.paraOtroProceso(e);
        e.insert(QStringLiteral("PAPEL_EQUIPO"), QStringLiteral("CAJA2"));
        e.insert(QStringLiteral("PAPEL_PLANILLA"), QString::number(c.planilla));
        e.insert(QStringLiteral("PAPEL_QUEDA"), QStringLiteral("1"));
        if (c.tomaControl)
            e.insert(QStringLiteral("PAPEL_TOMA_CONTROL"), QStringLiteral("1"));
        testsupport::OtraEstacion b("bloquea", e);
        ASSERT_EQ(b.espera(QStringLiteral("TOMADO")), QStringLiteral("TOMADO")) << b.errores().toStdString();

        // The command bar's "Borrar", clicked, and both questions answered Yes.
        cmdbar::UtilQv* barra = w_->UtilQv1();
        const int slot = barra->FindItem(QStringLiteral("BORRAR"));
        ASSERT_GE(slot, 0);
        const QRect r = barra->elemento(slot).pic;
        const QPoint centro(ctl::toPixels(r.x() + r.width() / 2), ctl::toPixels(r.y() + r.height() / 2));
        ASSERT_EQ(barra->slotEn(centro), slot);
        ui_->answer(ui::Yes).answer(ui::Yes).answer(ui::OK);
        QTest::mouseClick(barra, Qt::LeftButton, {}, centro);
        QCoreApplication::processEvents();
        QStringList textos;
        for (const ui::Shown& m : ui_->messages())
            textos << m.text;
        ASSERT_EQ(textos.size(), 3) << textos.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(textos[2], aviso.arg(c.planilla));
        const QString dePlanilla = QStringLiteral(" WHERE IDINVENTARIO = %1").arg(c.planilla);
        EXPECT_EQ(bd_.valor(QStringLiteral("SELECT COUNT(*) FROM PL_CONTARIOScab") + dePlanilla).toDouble(), 1);
        EXPECT_EQ(bd_.valor(QStringLiteral("SELECT COUNT(*) FROM PL_CONTARIOS") + dePlanilla).toDouble(), 2);
        EXPECT_EQ(bd_.valor(QStringLiteral("SELECT USUARIO FROM V_MV_CTROL_CPTE WHERE NUMERO = '%1'")
                                .arg(c.planilla, 8, 10, QLatin1Char('0')))
                      .text(),
                  QStringLiteral("CAJA2|CLARA"));
        // Read-only, as after any other write refused for the same reason.
        EXPECT_EQ(w_->campo(QStringLiteral("IdInventario"))->Text().trimmed(), QString::number(c.planilla));
        EXPECT_FALSE(item("BORRAR"));
        EXPECT_FALSE(w_->cmdCerrar()->isEnabled());
        EXPECT_FALSE(w_->cmdImportar()->isEnabled());
        ui_->clear();
        w_->Inicializa();
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, VentanaManos, ::testing::Values(sql::Engine::SQLite, sql::Engine::PostgreSQL),
                         settingstest::nombreMotor);

} // namespace
