#include "platform/controls/flexgridview.h"

#include "platform/controls/control.h"
#include "platform/controls/keys.h"
#include "platform/controls/units.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

using ctl::FlexGrid;
using ctl::FlexGridView;

namespace {

struct ViewFixture : ::testing::Test {
    FlexGridView view;
    FlexGrid& g = view.grid();

    void SetUp() override {
        view.resize(500, 300);
        g.setRows(6);
        g.setCols(4);
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 4; ++c) g.setTextMatrix(r, c, QStringLiteral("%1,%2").arg(r).arg(c));
        g.setColWidth(0, 450);
        g.setColWidth(1, 1500);
        view.show();
        QApplication::processEvents();
    }

    QPoint centreOf(int row, int col) {
        return view.visualRect(view.model()->index(row - g.FixedRows(), col - g.FixedCols())).center();
    }
    void clickAt(QPoint vp) {
        const QPoint global = view.viewport()->mapToGlobal(vp);
        QMouseEvent press(QEvent::MouseButtonPress, vp, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, vp, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &press);
        QApplication::sendEvent(view.viewport(), &release);
    }
    void key(int qtKey, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier, text);
        QApplication::sendEvent(&view, &press);
    }
};

} // namespace

TEST_F(ViewFixture, ShowsTheGridWithFixedRowsAndColumnsAsHeaders) {
    EXPECT_EQ(ctl::typeName(&view), "MSFlexGrid");
    QAbstractItemModel* m = view.model();
    EXPECT_EQ(m->rowCount(), 5);
    EXPECT_EQ(m->columnCount(), 3);
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), "0,1");
    EXPECT_EQ(m->headerData(2, Qt::Vertical).toString(), "3,0");
    EXPECT_EQ(m->index(0, 0).data().toString(), "1,1");
    EXPECT_EQ(view.columnWidth(0), 1500 / ctl::TwipsPerPixel);

    // Live: the view follows later changes of texts, colours, widths and size.
    g.setTextMatrix(2, 2, "changed");
    g.setRow(2);
    g.setCol(2);
    g.setCellBackColor(ctl::rgb(255, 255, 0));
    g.setColWidth(3, 0);
    g.setRows(8);
    EXPECT_EQ(m->index(1, 1).data().toString(), "changed");
    EXPECT_EQ(m->index(1, 1).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(255, 255, 0));
    EXPECT_TRUE(view.isColumnHidden(2));
    EXPECT_EQ(m->rowCount(), 7);

    // The selection shows in the selection colour, the current cell keeps its own.
    g.setRowSel(3);
    EXPECT_EQ(m->index(2, 1).data(Qt::BackgroundRole).value<QBrush>().color(),
              ctl::toQColor(g.BackColorSel()));
    EXPECT_EQ(m->index(1, 1).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(255, 255, 0));
}

TEST_F(ViewFixture, ClicksAndKeysMoveTheGridsCurrentCell) {
    int clicks = 0, entered = 0;
    QObject::connect(&view, &FlexGridView::click, [&] { ++clicks; });
    QObject::connect(&g, &FlexGrid::enterCell, [&] { ++entered; });

    clickAt(centreOf(3, 2));
    EXPECT_EQ(g.Row(), 3);
    EXPECT_EQ(g.Col(), 2);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(entered, 1);

    key(Qt::Key_Down);
    key(Qt::Key_Right);
    EXPECT_EQ(g.Row(), 4);
    EXPECT_EQ(g.Col(), 3);
    key(Qt::Key_Right);   // the last column: stays
    EXPECT_EQ(g.Col(), 3);

    // A key-down handler that clears the key code stops the move; the typed
    // character still reaches the key-press handler.
    int typed = 0;
    QObject::connect(&view, &FlexGridView::keyDown, [](int& code, int) {
        if (code == ctl::key::Up) code = 0;
    });
    QObject::connect(&view, &FlexGridView::keyPress, [&](int& ascii) { typed = ascii; });
    key(Qt::Key_Up);
    EXPECT_EQ(g.Row(), 4);
    key(Qt::Key_5, "5");
    EXPECT_EQ(typed, '5');
    // Delete types nothing, though an X display gives it the DEL character.
    typed = 0;
    key(Qt::Key_Delete, "\x7f");
    EXPECT_EQ(typed, 0);
}

TEST_F(ViewFixture, CellGeometryLiesOverTheCellOnScreen) {
    g.setRows(30);   // more rows than the view has room for
    QApplication::processEvents();
    g.setTopRow(2);   // scrolled: the place must follow
    ASSERT_EQ(g.TopRow(), 2);
    EXPECT_EQ(view.rowAt(0), 2 - g.FixedRows());
    g.setRow(4);
    g.setCol(2);
    // Where an edit box laid over the current cell would sit.
    const QPoint middle(ctl::toPixels(g.CellLeft() + g.CellWidth() / 2),
                        ctl::toPixels(g.CellTop() + g.CellHeight() / 2));
    EXPECT_EQ(view.cellAt(middle), QPoint(2, 4));
    EXPECT_EQ(g.CellWidth(), g.ColWidth(2));
}

TEST_F(ViewFixture, TellsWhenTheCellsMoveUnderIt) {
    g.setRows(60);
    QApplication::processEvents();
    int scrolls = 0;
    QObject::connect(&view, &FlexGridView::scroll, [&] { ++scrolls; });
    // The wheel: the cells move and the grid knows its new top row.
    const QPoint vp = view.viewport()->rect().center();
    QWheelEvent wheel(vp, view.viewport()->mapToGlobal(vp), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &wheel);
    EXPECT_GT(scrolls, 0);
    EXPECT_GT(g.TopRow(), 1);
    // The program's own TopRow moves them too.
    scrolls = 0;
    g.setTopRow(30);
    QApplication::processEvents();
    EXPECT_GT(scrolls, 0);
    // Nothing moved, nothing told.
    scrolls = 0;
    g.setRow(31);
    QApplication::processEvents();
    EXPECT_EQ(scrolls, 0);
}

TEST(FlexGridView, ShowsAGridOwnedElsewhereUntilItGoes) {
    auto* grid = new FlexGrid;
    grid->setRows(4);
    FlexGridView view(grid);
    EXPECT_EQ(&view.grid(), grid);
    EXPECT_EQ(view.model()->rowCount(), 3);
    delete grid;
    EXPECT_EQ(view.model()->rowCount(), 0);
    view.viewport()->repaint();   // nothing left to read from
}
