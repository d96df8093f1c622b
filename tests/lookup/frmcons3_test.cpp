/*
 * Tests the list lookup window from its parts upwards: the text of the F5 filter, the list logic
 * without a window, the window driven by key events, and finally shortages written to a database.
 * A DatosVentanaLista carries the request in and the answer out, so tests fill its query and flags
 * first and read ValorDevuelto and Valores after accepting or cancelling. Most windows get a
 * function that supplies rows in place of a connection. Some of these functions also record each
 * query, which shows when the window reads again and with what text.
 */
#include "lookup/frmcons3.h"

#include "base_fixture.h"
#include "db/quoting.h"
#include "platform/companion/utiles.h"
#include "platform/vb/format.h"
#include "support/scripted_ui.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QPushButton>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using lookup::DatosVentanaLista;
using lookup::FilasConsulta;

// Returns the same three rows whatever the query, so a filter never shortens this list; tests
// check the query text instead. Codes carry leading blanks because the returned value must keep
// them.
FilasConsulta filas(const QString&) {
    FilasConsulta f;
    f.columnas = {QStringLiteral("DESCRIPCION"), QStringLiteral("IDARTICULO")};
    f.filas = {{QStringLiteral("Martillo"), QStringLiteral("  12")},
               {QStringLiteral("Mecha"), QStringLiteral("  15")},
               {QStringLiteral("Tornillo"), QStringLiteral("   1")}};
    return f;
}

// A key as the user presses it on a widget.
void tecla(QWidget* w, int key, const QString& texto = {}, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // sendEvent delivers before it returns, so a test can check the result on the next line. It
    // goes straight to the given widget, whether or not that has the focus.
    QKeyEvent press(QEvent::KeyPress, key, mods, texto);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, texto);
    QApplication::sendEvent(w, &release);
}
void escribe(QWidget* w, const QString& texto) {
    // Qt key codes for ASCII letters are those of the capitals, so "t" is sent as Key_T with the
    // text "t". Characters beyond ASCII go with key 0 and only their text.
    for (const QChar c : texto)
        tecla(w, c.toUpper().unicode() < 128 ? c.toUpper().unicode() : 0, QString(c));
}

TEST(FiltroF5, PrefixAndWordModes) {
    // An asterisk typed by the user becomes a percent sign. The text is passed by reference and
    // comes back changed too, as the check on t shows.
    QString t = QStringLiteral("TOR*PLA");
    EXPECT_EQ(lookup::filtroF5(QStringLiteral("SELECT a FROM t ORDER BY a"), QStringLiteral("Descripcion"), t, false),
              QStringLiteral("SELECT a FROM t  where Descripcion like 'TOR%PLA%' ORDER BY a"));
    EXPECT_EQ(t, QStringLiteral("TOR%PLA"));
    // In word mode blanks also become percent signs and one is put in front, so the words may
    // start anywhere. The query already has a WHERE, so the condition is joined with "and".
    t = QStringLiteral("tornillo 3/8");
    EXPECT_EQ(lookup::filtroF5(QStringLiteral("SELECT a FROM t WHERE b = 1"), QStringLiteral("D"), t, true),
              QStringLiteral("SELECT a FROM t WHERE b = 1 and D like '%tornillo%3/8%' "));
    // The apostrophe is doubled in the query and a typed percent sign stays, so 50% plus the
    // closing wildcard ends in 50%%. The new WHERE must land before the group by.
    t = QStringLiteral("O'Brien 50%");
    EXPECT_EQ(lookup::filtroF5(QStringLiteral("SELECT a FROM v_ma_articulos group by a order by a"),
                               QStringLiteral("a"), t, false),
              QStringLiteral("SELECT a FROM v_ma_articulos  where a like 'O''Brien 50%%' group by a order by a"));
}

TEST(ListaConsulta, AcceptCancelAndMissingColumns) {
    lookup::ListaConsulta l;
    DatosVentanaLista d;
    // Column names are matched without regard to case, and those in CmpsDevueltos also without
    // their outer blanks.
    d.CampoDevuelto = QStringLiteral("idarticulo");
    d.CmpsDevueltos = {QStringLiteral(" descripcion "), QStringLiteral("NO_EXISTE")};
    l.carga(d, filas);
    // The search ignores case and matches the start of the text: "me" passes over Martillo and
    // stops at Mecha, row 1.
    EXPECT_EQ(l.busca(0, QStringLiteral("me")), 1);
    l.acepta(d);
    EXPECT_EQ(d.ValorDevuelto.text(), QStringLiteral("  15"));
    ASSERT_TRUE(d.Valores);
    EXPECT_EQ(d.Valores->size(), 2);
    EXPECT_EQ(d.Valores->at(0).text(), QStringLiteral("Mecha"));
    EXPECT_EQ(d.Valores->at(1).text(), QString());   // not the previous value

    // The same request is reused on purpose: "  15" from the previous accept must not survive when
    // the column does not exist.
    d.CampoDevuelto = QStringLiteral("NO_EXISTE");
    l.acepta(d);
    EXPECT_EQ(d.ValorDevuelto.text(), QString());

    // Cancelling leaves Valores unset rather than empty, so a caller can tell it from an accept
    // that returned values.
    lookup::ListaConsulta::cancela(d);
    EXPECT_EQ(d.ValorDevuelto.text(), QString());
    EXPECT_FALSE(d.Valores);
}

TEST(ListaConsulta, CheckModeReturnsEveryTickedRow) {
    lookup::ListaConsulta l;
    DatosVentanaLista d;
    d.CheckBoxes = true;
    d.CampoDevuelto = QStringLiteral("IDARTICULO");
    // Defaults are searched for inside the whole text, not item by item, so code 1 matches because
    // "12,15" contains a 1.
    d.ValoresDefault = QStringLiteral("12,15");
    l.carga(d, filas);
    // "12,15" also names the code 1.
    EXPECT_EQ(l.tildes, (std::vector<bool>{true, true, true}));
    // With row 1 unticked, codes 12 and 1 remain, so the second value is "   1", still with its
    // blanks.
    l.tildes[1] = false;
    l.acepta(d);
    ASSERT_TRUE(d.Valores);
    EXPECT_EQ(d.Valores->size(), 2);
    EXPECT_EQ(d.Valores->at(1).text(), QStringLiteral("   1"));
    // This flag wins over ValoresDefault, which is still set from the first load.
    d.QuitarTildesAlCargar = true;
    l.carga(d, filas);
    EXPECT_EQ(l.tildes, (std::vector<bool>{false, false, false}));
    l.marcarTodos();
    EXPECT_EQ(l.tildes, (std::vector<bool>{true, true, true}));
}

TEST(Lib_FrmCons3, KeysSearchFilterAndAccept) {
    DatosVentanaLista d;
    d.sql = QStringLiteral("SELECT DESCRIPCION,IDARTICULO FROM VT_MA_ARTICULOS ORDER BY DESCRIPCION");
    d.CampoDevuelto = QStringLiteral("IDARTICULO");
    // The window has read once by the time F5 is pressed, so the filtered read is the second
    // entry.
    QStringList leidas;
    lookup::Lib_FrmCons3 w(d, [&](const QString& sql) {
        leidas << sql;
        return filas(sql);
    });
    w.show();
    QLineEdit* caja = w.CmbSearch(0);
    ASSERT_TRUE(caja);
    caja->setFocus();
    // Each letter narrows the search: "tor" ends on Tornillo, row 2, without another read.
    escribe(caja, QStringLiteral("tor"));
    EXPECT_EQ(w.ListView1()->currentIndex().row(), 2);

    // The box still holds "tor", so the filter text becomes tor'x and reaches the query as
    // 'tor''x%'.
    escribe(w.CmbSearch(0), QStringLiteral("'x"));
    w.CmbSearch(0)->setFocus();
    tecla(w.CmbSearch(0), Qt::Key_F5);
    ASSERT_EQ(leidas.size(), 2);
    EXPECT_EQ(leidas.back(), QStringLiteral("SELECT DESCRIPCION,IDARTICULO FROM VT_MA_ARTICULOS  where DESCRIPCION "
                                            "like 'tor''x%' ORDER BY DESCRIPCION"));
    // A new search reads the original query again, without the filter added by F5.
    w.nuevaBusqueda();
    EXPECT_EQ(leidas.back(), d.sql);

    w.CmbSearch(0)->setFocus();
    escribe(w.CmbSearch(0), QStringLiteral("mec"));
    // Return accepts the row that the typing reached, here Mecha with code "  15".
    tecla(w.CmbSearch(0), Qt::Key_Return);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(d.ValorDevuelto.text(), QStringLiteral("  15"));
}

TEST(Lib_FrmCons3, EscapeCancels) {
    // The window writes its answer into this object, so it must be declared before the window and
    // outlive it.
    DatosVentanaLista d;
    d.sql = QStringLiteral("SELECT 1");
    d.CampoDevuelto = QStringLiteral("IDARTICULO");
    // A value set beforehand shows that Escape really clears the answer instead of leaving it
    // alone.
    d.ValorDevuelto = QStringLiteral("x");
    lookup::Lib_FrmCons3 w(d, filas);
    w.show();
    tecla(w.CmbSearch(0), Qt::Key_Escape);
    EXPECT_EQ(w.result(), QDialog::Rejected);
    EXPECT_EQ(d.ValorDevuelto.text(), QString());
    EXPECT_FALSE(d.Valores);
}

TEST(Lib_FrmCons3, DateHeaderOrdersOnTheServerOnlyForThatReload) {
    DatosVentanaLista d;
    d.sql = QStringLiteral("SELECT CODIGO, FECHAALTA FROM T WHERE X = 1 ORDER BY CODIGO");
    QStringList leidas;
    lookup::Lib_FrmCons3 w(d, [&](const QString& sql) {
        leidas << sql;
        FilasConsulta f;
        f.columnas = {QStringLiteral("CODIGO"), QStringLiteral("FECHAALTA")};
        // These rows are in date order but not in text order, as "01/02/2024" sorts before
        // "31/01/2024". Sorting the dates as text would put row 2 on top.
        f.filas = {{"1", "31/01/2024"}, {"2", "01/02/2024"}};
        return f;
    });
    w.show();
    // The rows arrive with 1 first and the click brings 2 to the top, all without a second read.
    w.clickColumna(0);
    EXPECT_EQ(leidas.size(), 1);   // a text column: the list sorts itself
    EXPECT_EQ(w.ListView1()->topLevelItem(0)->text(0), QStringLiteral("2"));
    w.clickColumna(1);
    ASSERT_EQ(leidas.size(), 2);
    EXPECT_EQ(leidas.back(), QStringLiteral("SELECT CODIGO, FECHAALTA FROM T WHERE X = 1  order by FECHAALTA"));
    EXPECT_EQ(w.ListView1()->topLevelItem(0)->text(0), QStringLiteral("1"));   // the database's order
    // The date order applies to that one read only: the stored query is unchanged, and the filter
    // below therefore ends in ORDER BY CODIGO again.
    EXPECT_EQ(w.sql(), d.sql);
    w.CmbSearch(1)->setText(QStringLiteral("3"));
    w.filtra(1);
    EXPECT_EQ(leidas.back(),
              QStringLiteral("SELECT CODIGO, FECHAALTA FROM T WHERE X = 1  and FECHAALTA like '3%' ORDER BY CODIGO"));
}

TEST(Lib_FrmCons3, ListKeysQuantitiesAndTypingIntoTheSearchBox) {
    testsupport::ScriptedUi ui;
    DatosVentanaLista d;
    d.sql = QStringLiteral("SELECT DESCRIPCION, IDARTICULO, Cantidad FROM V_MA_ARTICULOS");
    d.UsaCantidades = true;
    d.CheckBoxes = true;
    d.CampoDevuelto = QStringLiteral("IDARTICULO");
    lookup::Lib_FrmCons3 w(d, [](const QString&) {
        // Adds a quantity column of 1.0 to the shared rows, so that the list has something for the
        // Insert key to raise.
        FilasConsulta f = filas(QString());
        f.columnas << QStringLiteral("Cantidad");
        for (QStringList& r : f.filas)
            r << QStringLiteral("1.0");
        return f;
    });
    w.show();
    QTreeWidget* lista = w.ListView1();
    lista->setFocus();
    lista->setCurrentItem(lista->topLevelItem(1));
    // Insert adds one to the quantity, 1.0 to 2.0, and ticks the row. It asks nothing: the one
    // dialog counted below comes from Shift+Insert.
    tecla(lista, Qt::Key_Insert);
    EXPECT_EQ(lista->topLevelItem(1)->text(2), vb::Format(vb::Value(2.0), QStringLiteral("########0.0")));
    EXPECT_EQ(lista->topLevelItem(1)->checkState(0), Qt::Checked);
    // The answer must be queued before the key is sent, because the input dialog opens during that
    // call. An empty answer counts as zero and shows as 0.00.
    ui->answerInput(QString());
    tecla(lista, Qt::Key_Insert, {}, Qt::ShiftModifier);
    ASSERT_EQ(ui->shown().size(), 1u);
    EXPECT_EQ(ui->shown()[0].title, QStringLiteral("Carga de Datos"));
    EXPECT_EQ(ui->shown()[0].text, QStringLiteral("Ingrese la Cantidad del Articulo..."));
    EXPECT_EQ(lista->topLevelItem(1)->text(2), QStringLiteral("0.00"));
    tecla(lista, Qt::Key_Delete);
    EXPECT_EQ(lista->topLevelItem(1)->checkState(0), Qt::Unchecked);
    // Space toggles the tick and must not be passed on as typed text, so the search box stays
    // empty.
    tecla(lista, Qt::Key_Space, QStringLiteral(" "));
    EXPECT_EQ(lista->topLevelItem(1)->checkState(0), Qt::Checked);
    EXPECT_EQ(w.CmbSearch(0)->text(), QString());

    // Letters typed in the list go on in the search box, which searches.
    tecla(lista, Qt::Key_T, QStringLiteral("t"));
    // The typed "t" arrives as a capital, and the focus moves to the box so that the following
    // letters go there directly.
    EXPECT_EQ(w.CmbSearch(0)->text(), QStringLiteral("T"));
    EXPECT_EQ(lista->currentIndex().row(), 2);
    EXPECT_EQ(w.focusWidget(), w.CmbSearch(0));
    // Only row 1 is ticked before this click, and two of the three rows come back afterwards, not
    // all three.
    w.cmdTodos()->click();
    w.aceptar();
    ASSERT_TRUE(d.Valores);
    EXPECT_EQ(d.Valores->size(), 2);
}

TEST(Lib_FrmCons3, NewButtonStartsTheMaintenanceProgramOfTheTable) {
    QStringList lanzados;
    // Only the second member is given, the function that starts a program. It records what the
    // button would launch instead of launching it.
    lookup::instalaEntornoListaConsulta({{}, [&](const QString& item, QString& parametro) {
                                             lanzados << item + u'|' + parametro;
                                         }});
    DatosVentanaLista d;
    // The table name has to be found despite the TOP clause before it and the with(nolock) after
    // it.
    d.sql = QStringLiteral("SELECT TOP 10 RAZON_SOCIAL, CODIGO FROM VT_PROVEEDORES  with(nolock) ");
    lookup::Lib_FrmCons3 w(d, filas);
    w.CmdNuevo()->click();
    // The installed function refers to local variables of this test, so it has to be removed
    // before they go out of scope.
    lookup::instalaEntornoListaConsulta({});
    EXPECT_EQ(lanzados, QStringList{QStringLiteral("SHELL:Clientes.exe|0")});
}

TEST(Lib_FrmCons3, SearchBoxesSlideWithTheList) {
    DatosVentanaLista d;
    d.sql = QStringLiteral("SELECT * FROM T");
    lookup::Lib_FrmCons3 w(d, [](const QString&) {
        FilasConsulta f;
        // Twelve columns of size 60 cannot fit in a window 400 pixels wide, which gives the scroll
        // bar a range to move in.
        for (int i = 0; i < 12; ++i) {
            f.columnas << QStringLiteral("COLUMNA%1").arg(i);
            f.tamanos.push_back(60);
        }
        f.filas = {QStringList(12, QStringLiteral("x"))};
        return f;
    });
    w.show();
    w.resize(400, 300);
    // Pending layout and resize events must be handled before positions are read, or the starting
    // x would be out of date.
    QApplication::processEvents();
    const int antes = w.CmbSearch(1)->x();
    ASSERT_GT(w.HScroll1()->maximum(), 0);
    w.HScroll1()->setValue(100);
    // The boxes move by the scroll value, pixel for pixel: 100 to the right in the bar is 100 to
    // the left on screen.
    EXPECT_EQ(w.CmbSearch(1)->x(), antes - 100);
    EXPECT_EQ(w.CmbSearch(1)->width(), w.ListView1()->columnWidth(1) - 3);
}

// A column of short numbers keeps its whole title ("idInventario", not
// "idIn"), the check box and the value beside it.
TEST(Lib_FrmCons3, ColumnsAreNeverNarrowerThanTheirTitles) {
    DatosVentanaLista d;
    d.sql = QStringLiteral("Select idInventario, IdDeposito, Fecha from PL_CONTARIOScab");
    d.CheckBoxes = true;
    d.CampoDevuelto = QStringLiteral("idInventario");
    lookup::Lib_FrmCons3 w(d, [](const QString&) {
        FilasConsulta f;
        f.columnas = {QStringLiteral("idInventario"), QStringLiteral("IdDeposito"), QStringLiteral("Fecha")};
        // The declared sizes are shorter than the titles: 4 for the twelve characters of
        // idInventario. Widths taken from them alone would cut the header.
        f.tamanos = {4, 4, 8};
        f.filas = {{QStringLiteral("1234"), QStringLiteral("   1"), QStringLiteral("02/03/2026")}};
        return f;
    });
    w.show();
    QApplication::processEvents();
    QTreeWidget* lista = w.ListView1();
    for (int i = 0; i < lista->columnCount(); ++i)
        EXPECT_GE(lista->columnWidth(i), lista->header()->sectionSizeHint(i)) << i;
    // The first column holds the check box beside the number.
    EXPECT_GE(lista->columnWidth(0), lista->fontMetrics().horizontalAdvance(QStringLiteral("1234")) + 16);
}

TEST(Lib_FrmCons3, SecondConnectionClosedReadsNoRowsAndSaysSo) {
    testsupport::ScriptedUi ui;
    // Queued first, because the notice appears while the window is being built or closed and needs
    // an answer at once.
    ui->answer(ui::OK);
    DatosVentanaLista d;
    d.sql = QStringLiteral("SELECT 1 AS A");
    d.UsarUDBC = true;
    {
        // No row function is passed, so the window reads through a connection of its own choice,
        // here the second one.
        lookup::Lib_FrmCons3 w(d);
        EXPECT_EQ(w.ListView1()->topLevelItemCount(), 0);
    }
    ASSERT_EQ(ui->messages().size(), 1u);
    EXPECT_EQ(ui->messages()[0].title, QStringLiteral("Aviso al Operador"));
    // The request to use the second connection is reset, so a caller reusing this object has to
    // set it again.
    EXPECT_FALSE(d.UsarUDBC);
}

// The option choosers on the real window.
TEST(Lib_FrmCons3, OptionChoosersOnTheWindow) {
    testsupport::ScriptedUi ui;
    lookup::Lib_ClsCons3 motor([](const QString&) { return QStringLiteral(" "); });
    // The handler runs while CheckOpciones has the window open, so its checks see the real window.
    // The cast to a reference throws if some other window was opened.
    ui->answerModal(QStringLiteral("Lib_FrmCons3"), [](ui::ModalWindow& m) {
        auto& w = dynamic_cast<lookup::Lib_FrmCons3&>(m);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Forma de pago"));
        EXPECT_EQ(w.ListView1()->headerItem()->text(0), QStringLiteral("Forma de pago"));
        EXPECT_EQ(w.ListView1()->topLevelItemCount(), 3);
        EXPECT_TRUE(w.CmdNuevo()->isHidden());
        // The first character of each option is its starting tick, 1 or 0, and is not part of the
        // value: "1Efectivo" starts ticked and is returned as Efectivo.
        EXPECT_EQ(w.ListView1()->topLevelItem(0)->checkState(0), Qt::Checked);
        EXPECT_EQ(w.ListView1()->topLevelItem(1)->checkState(0), Qt::Unchecked);
        // Cheque, the third option, started ticked. Unticking it leaves Efectivo as the only value
        // returned.
        w.ListView1()->topLevelItem(2)->setCheckState(0, Qt::Unchecked);
        w.aceptar();
        return int(QDialog::Accepted);
    });
    QString titulo = QStringLiteral("Forma de pago");
    // In check mode the return value is empty even after accepting; the chosen options are in
    // Valores.
    EXPECT_EQ(motor.CheckOpciones(titulo, {QStringLiteral("1Efectivo"), QStringLiteral("0Tarjeta"),
                                           QStringLiteral("1Cheque")}),
              QString());
    ASSERT_TRUE(motor.Valores);
    ASSERT_EQ(motor.Valores->size(), 1);
    EXPECT_EQ(motor.Valores->at(0).text(), QStringLiteral("Efectivo"));

    // The single-choice menu takes its options without a leading digit and returns the chosen text
    // itself. Typing "ch" reaches Cheque and Return accepts it.
    ui->answerModal(QStringLiteral("Lib_FrmCons3"), [](ui::ModalWindow& m) {
        auto& w = dynamic_cast<lookup::Lib_FrmCons3&>(m);
        w.show();
        escribe(w.CmbSearch(0), QStringLiteral("ch"));
        tecla(w.CmbSearch(0), Qt::Key_Return);
        return w.result();
    });
    EXPECT_EQ(motor.MenuOpciones(titulo, {QStringLiteral("Efectivo"), QStringLiteral("Cheque")}),
              QStringLiteral("Cheque"));
    ui->answerModal(QStringLiteral("Lib_FrmCons3"), [](ui::ModalWindow& m) {
        auto& w = dynamic_cast<lookup::Lib_FrmCons3&>(m);
        w.cancelar();
        return w.result();
    });
    EXPECT_EQ(motor.MenuOpciones(titulo, {QStringLiteral("Efectivo"), QStringLiteral("Cheque")}), QString());
}

class FaltanteLista : public lookuptest::ConBase {};

TEST_P(FaltanteLista, F12ReportsTheSelectedArticleAsAShortage) {
    const vexalon2::Utiles u;
    // The description ends in an apostrophe, doubled here inside the literal, to check that it
    // survives both the message and the insert.
    exec(QStringLiteral("INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, IDUNIDAD) VALUES (%1, 'Tuerca 1/2''', "
                        "'UN')")
             .arg(db::quoteText(u.CompletaCodigo(QStringLiteral("12"), 25))));
    DatosVentanaLista d;
    d.sql = QStringLiteral("SELECT IDARTICULO, DESCRIPCION FROM V_MA_ARTICULOS");
    lookup::Lib_FrmCons3 w(d);
    w.show();
    ASSERT_EQ(w.ListView1()->topLevelItemCount(), 1);
    // The answers are used in order: No for F12 in the list, Yes for F12 in the search box. Both
    // places must ask, but only the second may write a row.
    ui_->answer(ui::No).answer(ui::Yes);
    tecla(w.ListView1(), Qt::Key_F12);
    tecla(w.CmbSearch(0), Qt::Key_F12);
    ASSERT_EQ(ui_->messages().size(), 2u);
    EXPECT_EQ(ui_->messages()[0].text,
              QStringLiteral("Desea informar el articulo 12 Tuerca 1/2'\r\ncomo un faltante de stock?"));
    EXPECT_EQ(ui_->messages()[0].title, QStringLiteral("Atención!"));
    EXPECT_EQ(ui_->messages()[0].buttons, ui::Buttons::YesNo);
    EXPECT_EQ(ui_->messages()[0].icon, ui::Icon::Question);

    ado::Recordset rs;
    QString sql = QStringLiteral("SELECT IDARTICULO, DESCRIPCION, USUARIO, FECHAHORA FROM V_MV_FALTANTES");
    db::gBaseDatos().AbrirRecordset(sql, rs);
    ASSERT_FALSE(rs.Eof());
    // The shortage keeps the code in its 25-character form, although the question shows it as a
    // plain 12.
    EXPECT_EQ(rs.Fields(QStringLiteral("IDARTICULO")).Value().text(), u.CompletaCodigo(QStringLiteral("12"), 25));
    EXPECT_EQ(rs.Fields(QStringLiteral("DESCRIPCION")).Value().text(), QStringLiteral("Tuerca 1/2'"));
    EXPECT_EQ(rs.Fields(QStringLiteral("USUARIO")).Value().text(), usuario_);
    EXPECT_EQ(rs.Fields(QStringLiteral("FECHAHORA")).Value().type(), vb::Value::Type::Date);
    rs.MoveNext();
    EXPECT_TRUE(rs.Eof());   // the first question was answered No
    db::gBaseDatos().CierraRecordset(rs);
}

TEST_P(FaltanteLista, F12OutsideAnArticleLookupAsksNothing) {
    DatosVentanaLista d;
    // The list has a description but no IDARTICULO column and reads another table, so F12 has no
    // article to report.
    d.sql = QStringLiteral("SELECT IDFAMILIA, DESCRIPCION FROM V_TA_FAMILIAS");
    lookup::Lib_FrmCons3 w(d);
    w.show();
    tecla(w.ListView1(), Qt::Key_F12);
    EXPECT_TRUE(ui_->messages().empty());
}

LOOKUP_EN_MOTORES(FaltanteLista);

} // namespace
