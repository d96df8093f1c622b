// The sheet bound to the paged grid: typing opens the floating box over the
// cell, the decimal separator is typed once, Esc hides the box.
#include "counts/enlacegrilla.h"
#include "grid/qvdbgrid.h"
#include "support/scripted_ui.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

TEST(EnlaceGrillaPlanilla, TypingOpensTheBoxOverTheCell) {
    testsupport::ScriptedUi ui;
    grid::QvDbGrid qv;
    qv.resize(800, 400);
    qv.show();
    counts::Planilla p(*qv.MsFlexGrid());
    counts::EnlaceGrilla enlace(qv, p);
    p.InicializaGrids();
    qv.MsFlexGrid()->setTextMatrix(1, counts::col::Articulo, QStringLiteral("101"));
    qv.MsFlexGrid()->setRow(1);
    qv.MsFlexGrid()->setCol(counts::col::Conteo1);
    int tecla = '7';
    emit qv.MSFlexGridKeyPress(tecla);
    EXPECT_TRUE(qv.TxtEdit()->isVisible());
    EXPECT_EQ(qv.TxtEdit()->text(), QStringLiteral("7"));
    EXPECT_EQ(p.TxtEdit.DataField, QStringLiteral("Conteo1"));
    tecla = '.';
    emit qv.txtEditKeyPress(tecla);
    EXPECT_EQ(tecla, 0);
    EXPECT_EQ(qv.TxtEdit()->text(), QStringLiteral("7,"));
    tecla = ',';
    emit qv.txtEditKeyPress(tecla);
    EXPECT_EQ(tecla, 0);
    EXPECT_EQ(qv.TxtEdit()->text(), QStringLiteral("7,"));
    int esc = 27, shift = 0;
    emit qv.MSFlexGridKeyDown(esc, shift);
    EXPECT_FALSE(qv.TxtEdit()->isVisible());
}

} // namespace
