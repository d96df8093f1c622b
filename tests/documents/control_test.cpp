// Line counts against the printed form's limit, item counts and repeated codes.
#include "documentos_fixture.h"

#include "platform/controls/flexgrid.h"

using namespace documentostest;

namespace {

// A grid whose rows 1.. hold the given codes in column 0 (and quantities in 8).
void llena(ctl::FlexGrid& g, const QStringList& codigos, const QStringList& cantidades = {}) {
    g.setCols(10);
    // One row more than the codes, because row 0 holds the caption. Code i therefore goes to row i
    // + 1.
    g.setRows(int(codigos.size()) + 1);
    g.setTextMatrix(0, 0, QStringLiteral("Código"));
    for (int i = 0; i < codigos.size(); ++i) {
        g.setTextMatrix(i + 1, 0, codigos[i]);
        // The list of quantities may be shorter than the codes, or empty; the rows left over get
        // no quantity.
        if (i < cantidades.size())
            g.setTextMatrix(i + 1, 8, cantidades[i]);
    }
}

class LineasDelFormulario : public DocumentosEnMotores {};

TEST_P(LineasDelFormulario, LimiteLeidoDeLaTablaPorTipoYLetra) {
    // Two rows for FC A, to show which one is taken, and a limit of 0 for FC B, which stands for
    // no limit.
    bd_.exec(QStringLiteral("INSERT INTO TA_CONFIG_IMP_CPTE (TC, LETRA, CANTLINEAS) VALUES ('FC', 'A', 4)"));
    bd_.exec(QStringLiteral("INSERT INTO TA_CONFIG_IMP_CPTE (TC, LETRA, CANTLINEAS) VALUES ('FC', 'A', 50)"));
    bd_.exec(QStringLiteral("INSERT INTO TA_CONFIG_IMP_CPTE (TC, LETRA, CANTLINEAS) VALUES ('FC', 'B', 0)"));
    documents::ClsCmnCptes doc;
    ctl::FlexGrid tareas, articulos, otros;
    llena(tareas, {QStringLiteral("T1")});
    llena(articulos, {QStringLiteral("A1"), QStringLiteral("   "), QStringLiteral("A2")});
    // Only the caption row, which must count as no lines.
    llena(otros, {});

    // -7 is a value no count can give, so it shows later whether the method wrote to usadas.
    int limite = 0, usadas = -7;
    // One task and two articles make 3 used lines, as the article with a blank code is skipped.
    // Adding the 1 new line gives 4, which just fits the limit of 4. The last argument, 0, has the
    // limit read from the table.
    EXPECT_TRUE(doc.ValidaCantidadLineasCpte(QStringLiteral("FC"), QStringLiteral("A"), &tareas, &articulos, &otros,
                                             limite, usadas, 1, 0));
    EXPECT_EQ(limite, 4);   // the first row by ID
    EXPECT_EQ(usadas, 3);
    // 3 used plus 2 new is 5, over the limit of 4. A null grid counts as having no lines.
    EXPECT_FALSE(doc.ValidaCantidadLineasCpte(QStringLiteral("FC"), QStringLiteral("A"), &tareas, &articulos,
                                              nullptr, limite, usadas, 2, 0));

    // No limit: no row, or 0; the used count keeps what it held.
    for (const QString& letra : {QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("x'y")}) {
        usadas = -7;
        // With no limit even 1000 new lines fit. The letter x'y also shows that a quote does not
        // break the query.
        EXPECT_TRUE(doc.ValidaCantidadLineasCpte(QStringLiteral("FC"), letra, &tareas, &articulos, &otros, limite,
                                                 usadas, 1000, 0));
        EXPECT_EQ(limite, 0);
        EXPECT_EQ(usadas, -7);
    }
}

SETTINGS_ON_ENGINES(LineasDelFormulario);

TEST_F(ConDocumentos, LimiteDelLlamadorYComprobanteElectronico) {
    documents::ClsCmnCptes doc;
    ctl::FlexGrid articulos;
    QStringList quince;
    for (int i = 0; i < 15; ++i)
        quince << QStringLiteral("A%1").arg(i);
    llena(articulos, quince);
    // Here limite is an input: passing -1 as the last argument makes the method use the caller's
    // 20 instead of the table.
    int limite = 20, usadas = 0;
    // 15 used plus 5 new is exactly 20, which is still accepted; the call below with 6 makes 21
    // and is refused.
    EXPECT_TRUE(doc.ValidaCantidadLineasCpte(QStringLiteral("ZZ"), QStringLiteral("A"), nullptr, &articulos, nullptr,
                                             limite, usadas, 5, -1));
    EXPECT_EQ(usadas, 15);
    EXPECT_FALSE(doc.ValidaCantidadLineasCpte(QStringLiteral("ZZ"), QStringLiteral("A"), nullptr, &articulos,
                                              nullptr, limite, usadas, 6, -1));
    EXPECT_EQ(limite, 20);

    // An electronic document has no printed form to fill, and this goes before the caller's limit:
    // limite is set to 0 and the lines are not counted.
    doc.setEsElectronica(true);
    usadas = -1;
    EXPECT_TRUE(doc.ValidaCantidadLineasCpte(QStringLiteral("ZZ"), QStringLiteral("A"), nullptr, &articulos, nullptr,
                                             limite, usadas, 100, -1));
    EXPECT_EQ(limite, 0);
    EXPECT_EQ(usadas, -1);
}

TEST_F(ConDocumentos, CuentaItemsYUnidadesACuatroDecimales) {
    documents::ClsCmnCptes doc;
    ctl::FlexGrid tareas, articulos, otros;
    llena(tareas, {QStringLiteral("T1"), QString(), QStringLiteral("T2")});
    // The line with a blank code has quantity 99, which must stay out of the total. The last
    // quantity has a leading blank and a decimal comma, and is read as 2.5.
    llena(articulos, {QStringLiteral("A1"), QStringLiteral("  "), QStringLiteral("A2"), QStringLiteral("A3")},
          {QStringLiteral("1.00004"), QStringLiteral("99"), QStringLiteral("1.00004"), QStringLiteral(" 2,5")});
    llena(otros, {QString()});
    qint32 t = -1, a = -1, o = -1;
    double unidades = -1;
    // Lines with a code: 2 tasks + 3 articles + 0 others. Each quantity is rounded to four
    // decimals before it is added; rounding only the sum, 4.50008, would give 4.5001.
    EXPECT_EQ(doc.CuentaItems(&tareas, &articulos, &otros, t, a, o, unidades), 5);
    EXPECT_EQ(t, 2);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(o, 0);
    EXPECT_DOUBLE_EQ(unidades, 4.5);   // 1 + 1 + 2.5: the fifth decimals never add up
    // Null grids are accepted, and the outputs are set to zero instead of keeping the previous
    // counts.
    EXPECT_EQ(doc.CuentaItems(nullptr, nullptr, nullptr, t, a, o, unidades), 0);
    EXPECT_EQ(unidades, 0.0);
}

TEST_F(ConDocumentos, CodigosRepetidos) {
    documents::ClsCmnCptes doc;
    ctl::FlexGrid g;
    // A2 is in rows 2 and 4 with different case and blanks, and B only in row 3. The row numbers
    // expected below depend on this order.
    llena(g, {QStringLiteral("A1"), QStringLiteral(" a2 "), QStringLiteral("B"), QStringLiteral("A2")});
    EXPECT_TRUE(doc.ExisteEnGrid(g, QStringLiteral("a2")));
    EXPECT_TRUE(doc.ExisteEnGrid(g, QStringLiteral("código")));   // the caption row counts
    EXPECT_FALSE(doc.ExisteEnGrid(g, QStringLiteral("C")));

    qint32 fila = -9;
    // The third argument is the row being edited, which is left out of the search; 0 leaves out
    // none. The search goes from the top, so row 2 is reported before row 4.
    EXPECT_TRUE(doc.ArticuloRepetido(g, QStringLiteral("A2 "), 0, fila));
    EXPECT_EQ(fila, 2);   // the lower row
    // With row 2 left out, the next match is row 4.
    EXPECT_TRUE(doc.TareaRepetida(g, QStringLiteral("A2"), 2, fila));
    EXPECT_EQ(fila, 4);
    fila = -9;
    // B is found only in the row being edited, so it is not repeated, and fila keeps its earlier
    // value.
    EXPECT_FALSE(doc.OtrosConceptosRepetidos(g, QStringLiteral("B"), 3, fila));
    EXPECT_EQ(fila, -9);
    EXPECT_FALSE(doc.ArticuloRepetido(g, QStringLiteral("Código"), 0, fila));   // captions are not lines
}

TEST_F(ConDocumentos, NumeroEsFraccion) {
    documents::ClsCmnCptes doc;
    EXPECT_TRUE(doc.NumeroEsFraccion(2.5));
    EXPECT_TRUE(doc.NumeroEsFraccion(QStringLiteral("2.0001")));
    EXPECT_TRUE(doc.NumeroEsFraccion(QStringLiteral("1,5")));
    EXPECT_FALSE(doc.NumeroEsFraccion(3));
    EXPECT_FALSE(doc.NumeroEsFraccion(QStringLiteral("")));
    // 40000 does not fit in 16 bits, and the method lets that error reach the caller.
    EXPECT_THROW(doc.NumeroEsFraccion(40000), core::VbError);
}

} // namespace

namespace {

TEST_F(ConDocumentos, LimiteIlegibleSeInformaYNoCabe) {
    // Without the table the limit cannot be read at all, unlike a missing row, which means no
    // limit.
    bd_.exec(QStringLiteral("DROP TABLE TA_CONFIG_IMP_CPTE"));
    documents::ClsCmnCptes doc;
    ctl::FlexGrid g;
    ui_->answer(ui::Abort).answer(ui::Abort);   // the read's own dialog, then the member's
    int limite = 5, usadas = -1;
    // A limit that cannot be read refuses the lines, even with an empty grid and no new lines to
    // add.
    EXPECT_FALSE(doc.ValidaCantidadLineasCpte(QStringLiteral("FC"), QStringLiteral("A"), nullptr, &g, nullptr, limite,
                                              usadas, 0, 0));
    const auto m = ui_->messages();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_TRUE(m[1].title.contains(QStringLiteral("ValidaCantidadLineasCpte"))) << m[1].title.toStdString();
    EXPECT_EQ(usadas, -1);
}

} // namespace
