#include "lookup/frmcons3.h"

#include "support/scripted_ui.h"

#include <QLineEdit>
#include <QPushButton>
#include <QApplication>
#include <QKeyEvent>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using lookup::DatosVentanaLista;
using lookup::FilasConsulta;

FilasConsulta filas(const QString&) {
    FilasConsulta f;
    f.columnas = {QStringLiteral("DESCRIPCION"), QStringLiteral("IDARTICULO")};
    f.filas = {{QStringLiteral("Martillo"), QStringLiteral("  12")},
               {QStringLiteral("Mecha"), QStringLiteral("  15")},
               {QStringLiteral("Tornillo"), QStringLiteral("   1")}};
    return f;
}

// A key as the user presses it on a widget.
void tecla(QWidget* w, int key, const QString& texto = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, texto);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, texto);
    QApplication::sendEvent(w, &release);
}
void escribe(QWidget* w, const QString& texto) {
    for (const QChar c : texto)
        tecla(w, c.toUpper().unicode() < 128 ? c.toUpper().unicode() : 0, QString(c));
}

TEST(FiltroF5, PrefixAndWordModes) {
    QString t = QStringLiteral("TOR*PLA");
    EXPECT_EQ(lookup::filtroF5(QStringLiteral("SELECT a FROM t ORDER BY a"), QStringLiteral("Descripcion"), t, false),
              QStringLiteral("SELECT a FROM t  where Descripcion like 'TOR%PLA%' ORDER BY a"));
    EXPECT_EQ(t, QStringLiteral("TOR%PLA"));
    t = QStringLiteral("tornillo 3/8");
    EXPECT_EQ(lookup::filtroF5(QStringLiteral("SELECT a FROM t WHERE b = 1"), QStringLiteral("D"), t, true),
              QStringLiteral("SELECT a FROM t WHERE b = 1 and D like '%tornillo%3/8%' "));
    t = QStringLiteral("O'Brien 50%");
    EXPECT_EQ(lookup::filtroF5(QStringLiteral("SELECT a FROM v_ma_articulos group by a order by a"),
                               QStringLiteral("a"), t, false),
              QStringLiteral("SELECT a FROM v_ma_articulos  where a like 'O''Brien 50%%' group by a order by a"));
}

TEST(ListaConsulta, AcceptCancelAndMissingColumns) {
    lookup::ListaConsulta l;
    DatosVentanaLista d;
    d.CampoDevuelto = QStringLiteral("idarticulo");
    d.CmpsDevueltos = {QStringLiteral(" descripcion "), QStringLiteral("NO_EXISTE")};
    l.carga(d, filas);
    EXPECT_EQ(l.busca(0, QStringLiteral("me")), 1);
    l.acepta(d);
    EXPECT_EQ(d.ValorDevuelto.text(), QStringLiteral("  15"));
    ASSERT_TRUE(d.Valores);
    EXPECT_EQ(d.Valores->size(), 2);
    EXPECT_EQ(d.Valores->at(0).text(), QStringLiteral("Mecha"));
    EXPECT_EQ(d.Valores->at(1).text(), QString());   // not the previous value

    d.CampoDevuelto = QStringLiteral("NO_EXISTE");
    l.acepta(d);
    EXPECT_EQ(d.ValorDevuelto.text(), QString());

    lookup::ListaConsulta::cancela(d);
    EXPECT_EQ(d.ValorDevuelto.text(), QString());
    EXPECT_FALSE(d.Valores);
}

TEST(ListaConsulta, CheckModeReturnsEveryTickedRow) {
    lookup::ListaConsulta l;
    DatosVentanaLista d;
    d.CheckBoxes = true;
    d.CampoDevuelto = QStringLiteral("IDARTICULO");
    d.ValoresDefault = QStringLiteral("12,15");
    l.carga(d, filas);
    // "12,15" also names the code 1.
    EXPECT_EQ(l.tildes, (std::vector<bool>{true, true, true}));
    l.tildes[1] = false;
    l.acepta(d);
    ASSERT_TRUE(d.Valores);
    EXPECT_EQ(d.Valores->size(), 2);
    EXPECT_EQ(d.Valores->at(1).text(), QStringLiteral("   1"));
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
    QStringList leidas;
    lookup::Lib_FrmCons3 w(d, [&](const QString& sql) {
        leidas << sql;
        return filas(sql);
    });
    w.show();
    QLineEdit* caja = w.CmbSearch(0);
    ASSERT_TRUE(caja);
    caja->setFocus();
    escribe(caja, QStringLiteral("tor"));
    EXPECT_EQ(w.ListView1()->currentIndex().row(), 2);

    escribe(w.CmbSearch(0), QStringLiteral("'x"));
    w.CmbSearch(0)->setFocus();
    tecla(w.CmbSearch(0), Qt::Key_F5);
    ASSERT_EQ(leidas.size(), 2);
    EXPECT_EQ(leidas.back(), QStringLiteral("SELECT DESCRIPCION,IDARTICULO FROM VT_MA_ARTICULOS  where DESCRIPCION "
                                            "like 'tor''x%' ORDER BY DESCRIPCION"));
    w.nuevaBusqueda();
    EXPECT_EQ(leidas.back(), d.sql);

    w.CmbSearch(0)->setFocus();
    escribe(w.CmbSearch(0), QStringLiteral("mec"));
    tecla(w.CmbSearch(0), Qt::Key_Return);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(d.ValorDevuelto.text(), QStringLiteral("  15"));
}

TEST(Lib_FrmCons3, EscapeCancels) {
    DatosVentanaLista d;
    d.sql = QStringLiteral("SELECT 1");
    d.CampoDevuelto = QStringLiteral("IDARTICULO");
    d.ValorDevuelto = QStringLiteral("x");
    lookup::Lib_FrmCons3 w(d, filas);
    w.show();
    tecla(w.CmbSearch(0), Qt::Key_Escape);
    EXPECT_EQ(w.result(), QDialog::Rejected);
    EXPECT_EQ(d.ValorDevuelto.text(), QString());
    EXPECT_FALSE(d.Valores);
}

} // namespace
