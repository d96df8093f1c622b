#pragma once
// The flex grid on screen: shows a FlexGrid live and lets the user move
// through it. The grid stays the one source of truth: the view paints what
// the grid holds, and clicks, drags and keys set the grid's current cell and
// selection, which raises the grid's cell events.
//
// Fixed rows show as the column headers and fixed columns as the row headers,
// so they stay in place while the cells scroll. Setting Row or Col by code
// does not scroll (the program sets TopRow for that); the user's moves do.
//
// The control's own events (click, keys, mouse, focus) are signals here. Key
// signals pass the key code and character by reference: connect them
// directly; a handler that sets the key code to 0 stops the grid's own move,
// one that sets the character to 0 swallows it.
//
// Type name "MSFlexGrid", or "MSHFlexGrid" for the hierarchical variant,
// which behaves the same.
#include "platform/controls/flexgrid.h"

#include <QTableView>

namespace ctl {

class FlexGridModel;

class FlexGridView : public QTableView, public FlexGridGeometry {
    Q_OBJECT
public:
    explicit FlexGridView(QWidget* parent = nullptr);            // with a grid of its own
    // Shows a grid owned elsewhere, which should outlive the view; a view
    // whose grid goes first shows nothing and must not be asked for grid().
    explicit FlexGridView(FlexGrid* grid, QWidget* parent = nullptr);
    ~FlexGridView() override;

    FlexGrid& grid() { return *grid_; }
    const FlexGrid& grid() const { return *grid_; }

    void setHierarchical(bool on);
    bool isHierarchical() const;

    // The cell under the mouse at its last move or press; -1 outside cells.
    int MouseRow() const { return mouseRow_; }
    int MouseCol() const { return mouseCol_; }

    // Grid row and column of a point of the widget; -1 outside cells.
    QPoint cellAt(const QPoint& widgetPos) const;
    QRect cellRectTwips(int row, int col) const override;

signals:
    void click();
    void dblClick();
    void keyDown(int& keyCode, int shift);
    void keyPress(int& keyAscii);
    void keyUp(int& keyCode, int shift);
    // Button 1 left, 2 right, 4 middle; x and y in twips.
    void mouseDown(int button, int shift, float x, float y);
    void mouseUp(int button, int shift, float x, float y);
    void gotFocus();
    void lostFocus();
    // The cells moved under the view (the scroll bars, the wheel, the keys,
    // or TopRow/LeftCol set by code): whatever stands over a cell, such as an
    // edit box, must follow its cell or close.
    void scroll();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void init();
    void applyStructure();
    void applyLook();
    void applyScroll();
    void syncCurrent();
    void userSelect(int row, int col, bool extend);
    void navigate(int keyCode, int shift);
    void ensureVisible(int row, int col);
    void headerPressed(Qt::Orientation o, int section);
    void sectionResized(int section, int newSize);
    int visibleBefore(Qt::Orientation o, int section) const;

    FlexGrid* grid_;
    QMetaObject::Connection gridGone_;   // the grid's destroyed signal
    FlexGridModel* model_;
    int mouseRow_ = -1;
    int mouseCol_ = -1;
    bool dragging_ = false;
    bool pressedOnCell_ = false;
    bool applying_ = false;   // the view is following the grid, not the user
};

} // namespace ctl
