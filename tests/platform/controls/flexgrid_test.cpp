/*
 * Checks FlexGrid by itself, without a view: sizes, cells, current cell, selection, widths, events
 * and errors. The fill helper writes each cell's own place into it, so the text tells whether a
 * cell stayed, moved or was lost. State carries over from call to call: the current row and column
 * decide which cell the Cell members touch, and the fill style decides whether a change covers the
 * whole selection. Handlers are connected after filling, so that the set-up raises nothing they
 * would record.
 */
#include "platform/controls/flexgrid.h"

#include "helpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using controls_test::errorOf;
using ctl::FlexGrid;

namespace {

// A 4 x 3 grid whose cells say where they are ("r,c").
void fill(FlexGrid& g, int rows, int cols) {
    // The sizes go first, because writing to a cell outside the grid raises 381.
    g.setRows(rows);
    g.setCols(cols);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) g.setTextMatrix(r, c, QStringLiteral("%1,%2").arg(r).arg(c));
}

} // namespace

TEST(FlexGrid, StartsAsTheControlDid) {
    FlexGrid g;
    EXPECT_EQ(g.Rows(), 2);
    EXPECT_EQ(g.Cols(), 2);
    EXPECT_EQ(g.FixedRows(), 1);
    EXPECT_EQ(g.FixedCols(), 1);
    // Two rows and two columns with one of each fixed leave a single data cell, and the current
    // cell starts there.
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(g.Col(), 1);
    EXPECT_EQ(g.ColWidth(0), FlexGrid::DefaultColWidth);
    EXPECT_EQ(g.Text(), QString());
}

TEST(FlexGrid, ResizingKeepsTheCellsThatRemain) {
    FlexGrid g;
    fill(g, 4, 3);
    g.setRows(6);
    g.setCols(5);
    EXPECT_EQ(g.TextMatrix(3, 2), "3,2");
    EXPECT_EQ(g.TextMatrix(5, 4), "");

    // Shrinking drops cells for good: growing again brings empty ones.
    g.setRow(3);
    // Puts the current cell at row 3, column 2, which the shrink to 2 x 2 cuts off.
    g.setCol(2);
    g.setRows(2);
    g.setCols(2);
    EXPECT_EQ(g.Row(), 1);   // the current cell follows the grid in
    EXPECT_EQ(g.Col(), 1);
    g.setRows(4);
    g.setCols(3);
    EXPECT_EQ(g.TextMatrix(1, 1), "1,1");
    EXPECT_EQ(g.TextMatrix(3, 2), "");

    // Fixed counts shrink with the size.
    g.setRows(0);
    // The single fixed row cannot outlast the last row, so its count drops from 1 to 0.
    EXPECT_EQ(g.FixedRows(), 0);
}

TEST(FlexGrid, OutOfRangeRaisesTheControlsErrors) {
    FlexGrid g;
    fill(g, 3, 3);
    // An index outside the grid raises 381, a property value that is not allowed raises 380. All
    // entries share one 3 x 3 grid, so a call that raises must leave it unchanged for the next.
    // Its nine cells have TextArray indices 0 to 8, which makes 9 the first one outside.
    const struct {
        const char* what;
        std::function<void()> f;
        long number;
    } cases[] = {
        {"read past last row", [&] { (void)g.TextMatrix(3, 0); }, 381},
        {"read negative col", [&] { (void)g.TextMatrix(0, -1); }, 381},
        {"write past last col", [&] { g.setTextMatrix(0, 3, "x"); }, 381},
        {"Row past end", [&] { g.setRow(3); }, 381},
        {"Col negative", [&] { g.setCol(-1); }, 381},
        {"ColWidth past end", [&] { (void)g.ColWidth(3); }, 381},
        {"TextArray past end", [&] { (void)g.TextArray(9); }, 381},
        {"AddItem past end", [&] { g.AddItem("x", 4); }, 381},
        {"RemoveItem fixed row", [&] { g.RemoveItem(0); }, 381},
        {"negative Rows", [&] { g.setRows(-1); }, 380},
        {"FixedRows beyond Rows", [&] { g.setFixedRows(4); }, 380},
        {"width below -1", [&] { g.setColWidth(0, -2); }, 380},
        {"alignment 10", [&] { g.setColAlignment(0, 10); }, 380},
    };
    for (const auto& c : cases) EXPECT_EQ(errorOf(c.f), c.number) << c.what;

    try {
        g.setCol(12);
        FAIL();
    } catch (const core::VbError& e) {
        EXPECT_EQ(e.description(), QStringLiteral("Subíndice de matriz de propiedad no válido"));
    }
    // A failed move leaves the current cell where it was.
    EXPECT_EQ(g.Col(), 1);
}

TEST(FlexGrid, ClearEmptiesTextsAndFormatsButKeepsTheLayout) {
    FlexGrid g;
    fill(g, 3, 3);
    g.setColWidth(2, 300);
    g.setColAlignment(1, ctl::flexAlignRightCenter);
    g.setRow(2);
    // The colour goes to the current cell, row 2 and column 1, and is read back through the
    // current cell after Clear, where 0 means no colour of its own.
    g.setCellBackColor(ctl::vbCyan);
    g.Clear();
    EXPECT_EQ(g.Rows(), 3);
    EXPECT_EQ(g.Cols(), 3);
    EXPECT_EQ(g.TextMatrix(0, 0), "");
    EXPECT_EQ(g.TextMatrix(2, 2), "");
    EXPECT_EQ(g.CellBackColor(), 0u);
    EXPECT_EQ(g.ColWidth(2), 300);
    EXPECT_EQ(g.ColAlignment(1), ctl::flexAlignRightCenter);
}

TEST(FlexGrid, AddItemAndRemoveItem) {
    FlexGrid g;
    fill(g, 2, 3);
    g.AddItem("a\tb\tc\textra");           // at the end; the extra part is dropped
    g.AddItem("x\ty", 1);                   // before the first data row
    // The rows now begin with "0,0", "x", "1,0" and "a", as the insert at 1 pushed the later two
    // down. The short line "x", "y" leaves its third cell empty.
    ASSERT_EQ(g.Rows(), 4);
    EXPECT_EQ(g.TextMatrix(1, 0), "x");
    EXPECT_EQ(g.TextMatrix(1, 1), "y");
    EXPECT_EQ(g.TextMatrix(1, 2), "");
    EXPECT_EQ(g.TextMatrix(2, 0), "1,0");
    EXPECT_EQ(g.TextMatrix(3, 2), "c");

    g.RemoveItem(2);
    EXPECT_EQ(g.Rows(), 3);
    EXPECT_EQ(g.TextMatrix(2, 0), "a");
    g.RemoveItem(1);
    // Only "a" is left below the fixed row. Removing it raises 30015 and not the 381 of a fixed
    // row, and the row keeps its text.
    EXPECT_EQ(errorOf([&] { g.RemoveItem(1); }), 30015);   // the last non-fixed row stays
    EXPECT_EQ(g.TextMatrix(1, 0), "a");
}

TEST(FlexGrid, WidthsAreTwipsAndPlaceTheCurrentCell) {
    FlexGrid g;
    fill(g, 5, 4);
    g.setColWidth(0, 300);
    g.setColWidth(1, 1500);
    g.setColWidth(2, 0);   // hidden
    g.setRowHeightMin(300);
    EXPECT_EQ(g.ColWidth(2), 0);
    EXPECT_EQ(g.ColWidth(3), FlexGrid::DefaultColWidth);
    // A width of -1 brings back the default, unlike 0, which hides the column. Column 1 is then
    // set to 1500 again for the sums below.
    g.setColWidth(1, -1);
    EXPECT_EQ(g.ColWidth(1), FlexGrid::DefaultColWidth);
    g.setColWidth(1, 1500);

    g.setRow(3);
    g.setCol(3);
    // The left edge is the sum of the widths before column 3, 1800 twips; the hidden column adds
    // nothing.
    EXPECT_EQ(g.CellLeft(), 300 + 1500 + 0);
    EXPECT_EQ(g.CellTop(), 3 * 300);
    EXPECT_EQ(g.CellWidth(), FlexGrid::DefaultColWidth);
    EXPECT_EQ(g.CellHeight(), 300);

    // Scrolled down one row: the fixed row stays, one data row less above.
    g.setTopRow(2);
    // With row 2 on top, row 1 is scrolled away. Above row 3 remain the fixed row and row 2, so
    // the top goes from 900 to 600.
    EXPECT_EQ(g.CellTop(), 2 * 300);
    g.setTopRow(0);   // never into the fixed rows
    EXPECT_EQ(g.TopRow(), 1);
}

TEST(FlexGrid, CellEventsComeInOrderAroundTheMove) {
    FlexGrid g;
    fill(g, 4, 4);
    std::string trace;
    // The handlers read Row() when they are called, so the trace shows that leaveCell comes while
    // the old row is still current and enterCell after the move.
    QObject::connect(&g, &FlexGrid::leaveCell, [&] { trace += "leave" + std::to_string(g.Row()) + ";"; });
    QObject::connect(&g, &FlexGrid::rowColChange, [&] { trace += "change;"; });
    QObject::connect(&g, &FlexGrid::enterCell, [&] { trace += "enter" + std::to_string(g.Row()) + ";"; });

    g.setRow(3);
    EXPECT_EQ(trace, "leave1;change;enter3;");
    trace.clear();
    g.setRow(3);   // no move, no events
    // Stretching the selection to row 1 leaves the current cell at row 3, so no cell event is due.
    g.setRowSel(1);
    EXPECT_EQ(trace, "");
    EXPECT_EQ(g.RowSel(), 1);

    // Setting Row or Col collapses the selection to the current cell.
    g.setColSel(3);
    // Moving to column 2 takes RowSel from 1 back to the current row 3, and ColSel from 3 to 2.
    g.setCol(2);
    EXPECT_EQ(g.RowSel(), 3);
    EXPECT_EQ(g.ColSel(), 2);
}

TEST(FlexGrid, FillStyleRepeatFormatsTheWholeSelection) {
    FlexGrid g;
    fill(g, 4, 4);
    g.setRow(1);
    g.setCol(1);
    // The far corner is set after Row and Col, since setting those would collapse the selection
    // again. The block covers rows 1 to 2 and columns 1 to 2.
    g.setRowSel(2);
    g.setColSel(2);

    g.setCellBackColor(ctl::vbYellow);   // single: the current cell only
    // cellFormat reads a cell without making it current, so the selection is still there for the
    // repeat step.
    EXPECT_EQ(g.cellFormat(1, 1).back, ctl::vbYellow);
    EXPECT_EQ(g.cellFormat(2, 2).back, 0u);

    g.setFillStyle(ctl::flexFillRepeat);
    g.setCellFontBold(true);
    g.setText("z");
    g.setFillStyle(ctl::flexFillSingle);
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c <= 2; ++c) {
            EXPECT_EQ(g.cellFormat(r, c).bold, 1);
            EXPECT_EQ(g.TextMatrix(r, c), "z");
        }
    EXPECT_EQ(g.TextMatrix(3, 3), "3,3");
    // Bold is not a plain yes or no: -1 marks a cell that was never given a setting, 1 one that
    // was turned on.
    EXPECT_EQ(g.cellFormat(3, 3).bold, -1);
}

TEST(FlexGrid, TextArrayCountsCellsRowByRow) {
    FlexGrid g;
    fill(g, 3, 4);
    EXPECT_EQ(g.TextArray(0), "0,0");
    // The index is row times columns plus column, fixed cells included: 1 x 4 + 2 = 6, and 2 x 4 +
    // 3 = 11 is the last cell.
    EXPECT_EQ(g.TextArray(6), "1,2");
    g.setTextArray(11, "last");
    EXPECT_EQ(g.TextMatrix(2, 3), "last");
}

TEST(FlexGrid, RedrawOffHoldsBackViewNotices) {
    FlexGrid g;
    fill(g, 3, 3);
    int cells = 0, structure = 0;
    QObject::connect(&g, &FlexGrid::cellsChanged, [&] { ++cells; });
    QObject::connect(&g, &FlexGrid::structureChanged, [&] { ++structure; });
    g.setRedraw(false);
    // Three text changes and a resize are held back here. Turning Redraw on releases them as one
    // structureChanged, with no cellsChanged beside it.
    for (int r = 0; r < 3; ++r) g.setTextMatrix(r, 1, "x");
    g.setRows(10);
    EXPECT_EQ(cells + structure, 0);
    g.setRedraw(true);
    EXPECT_EQ(structure, 1);   // one refresh carries everything
    EXPECT_EQ(cells, 0);
}
