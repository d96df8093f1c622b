// The load filters' WHERE fragment and its window.
#include "counts/frmfiltroscarga.h"
#include "db/dbdll.h"
#include "support/scripted_ui.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using counts::ArmaWhere;
using counts::EntradaFiltros;

// Every expected fragment is compared whole, so its blanks count: one before "where", one after
// the last parenthesis, and two before "and", because the clause and the joiner each bring their
// own.
TEST(ArmaWherePlanilla, ClausesInOrderWithQuotedCodes) {
    EntradaFiltros e;
    EXPECT_TRUE(ArmaWhere(e, true).where.isEmpty());
    e.familias = QStringLiteral("1, 2");
    auto r = ArmaWhere(e, true);
    // The family list is cleaned before it is quoted: "1, 2" loses its blank, and the cleaned
    // "1,2" is also handed back so the window can rewrite its box.
    EXPECT_EQ(r.where, QStringLiteral(" where idfamilia in ('1','2') "));
    EXPECT_EQ(r.familias, QStringLiteral("1,2"));
    e.familias = QStringLiteral("1");
    e.marcas = QStringLiteral("5,6");
    EXPECT_EQ(ArmaWhere(e, true).where, QStringLiteral(" where idfamilia in ('1')  and ltrim(IdTipo) in ('5','6') "));
    e = {};
    e.marcas = QStringLiteral("5");
    EXPECT_EQ(ArmaWhere(e, true).where, QStringLiteral(" where ltrim(IdTipo) in ('5') "));
    e = {};
    e.proveedores = QStringLiteral(" P1,O'Neil");
    // Unlike families, supplier codes keep a leading blank. The apostrophe is doubled so that it
    // does not end the SQL literal early.
    EXPECT_EQ(ArmaWhere(e, true).where, QStringLiteral(" where CUENTAPROVEEDOR in (' P1','O''Neil') "));
    e = {};
    e.sinComodato = true;
    // Alone, the OR needs no parentheses. Joined to another clause it does: AND binds tighter, so
    // without them a row with a null EnComodato would pass whatever its rubro.
    EXPECT_EQ(ArmaWhere(e, true).where, QStringLiteral(" where EnComodato = 0 or EnComodato is null "));
    e.rubros = QStringLiteral("3");
    EXPECT_EQ(ArmaWhere(e, true).where,
              QStringLiteral(" where ltrim(IdRubro) in ('3')  and (EnComodato = 0 or EnComodato is null) "));
    e = {};
    e.articulos = QStringLiteral("101");
    EXPECT_TRUE(ArmaWhere(e, true).where.isEmpty());   // the articles box is not shown
    e.filtroArticulos = true;
    // Two switches must both be on for article codes to count: filtroArticulos and the second
    // argument.
    EXPECT_TRUE(ArmaWhere(e, false).where.isEmpty());
    EXPECT_EQ(ArmaWhere(e, true).where, QStringLiteral(" where ltrim(IdArticulo) in ('101') "));
}

TEST(ArmaWherePlanilla, SpecialListOnlyForAnAdministratorAndOnlyAsOneExpression) {
    EntradaFiltros e;
    e.filtroEspecial = true;
    e.especialName = QStringLiteral("IdFormPedido");
    e.especial = QStringLiteral("7,8");
    auto r = ArmaWhere(e, true);
    EXPECT_TRUE(r.where.isEmpty());
    EXPECT_EQ(r.error, QString::fromUtf8("Sólo un administrador puede usar el filtro especial."));
    e.esAdministrador = true;
    r = ArmaWhere(e, true);
    // The special list goes in as typed, without the quotes that code lists get.
    EXPECT_EQ(r.where, QStringLiteral(" where IdFormPedido in (7,8) "));
    EXPECT_TRUE(r.error.isEmpty());
    e.familias = QStringLiteral("1");
    // A family code displaces the special list; the two are not joined.
    EXPECT_EQ(ArmaWhere(e, true).where, QStringLiteral(" where idfamilia in ('1') "));
    // Refused are a parenthesis that closes the list early, a subquery, a comment and an unclosed
    // quote.
    for (const char* malo : {"7); DROP TABLE X; --", "7) OR (1=1", "SELECT ID FROM PL_CONTARIOS", "7 /* x */", "'a"})
        EXPECT_FALSE(counts::esExpresionSimple(QString::fromLatin1(malo))) << malo;
    for (const char* bueno : {"7,8", "'A','B'", " 10 , -2.5 ", "'it''s'"})
        EXPECT_TRUE(counts::esExpresionSimple(QString::fromLatin1(bueno))) << bueno;
}

TEST(FrmFiltrosCargaPlanilla, AcceptCancelAndProposeFamilies) {
    testsupport::ScriptedUi ui;
    counts::FrmFiltrosCarga f;
    f.FiltrosFamilias = true;
    f.show();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Filtros de Carga"));
    EXPECT_TRUE(f.cmdFiltrosFlias()->isVisible());
    EXPECT_FALSE(f.txtFields(counts::FrmFiltrosCarga::Articulos)->isVisible());
    f.txtFields(counts::FrmFiltrosCarga::Familias)->setText(QStringLiteral("1, 2"));
    f.cmdAceptar_Click();
    EXPECT_EQ(f.Where, QStringLiteral(" where idfamilia in ('1','2') "));
    EXPECT_EQ(f.txtFields(counts::FrmFiltrosCarga::Familias)->text(), QStringLiteral("1,2"));
    // Accepting lowers the flag the caller raised, while the propose button below leaves it up, so
    // the flag tells the two exits apart.
    EXPECT_FALSE(f.FiltrosFamilias);
    EXPECT_FALSE(f.isVisible());

    counts::FrmFiltrosCarga g;
    g.FiltrosFamilias = true;
    g.show();
    g.cmdFiltrosFlias_Click();
    EXPECT_TRUE(g.FiltrosFamilias);

    counts::FrmFiltrosCarga h;
    h.show();
    h.txtFields(counts::FrmFiltrosCarga::Marcas)->setText(QStringLiteral("5"));
    h.cmdCancelar_Click();
    EXPECT_TRUE(h.Where.isEmpty());
    EXPECT_TRUE(h.Cancelar);
}

} // namespace
