/*
 * Shows a FlexGrid in a Qt table and turns keys, mouse and header clicks into selections on that
 * grid. The grid holds the texts, current cell, selection and scroll position; the model
 * translates between its coordinates and Qt's, which leave out the fixed rows and columns. Changes
 * travel from the grid by signals to the model and view, while user input goes to the grid first
 * and comes back by the same signals. The flag applying_ marks changes the view makes itself, so
 * that they are not written back as if the user had made them.
 */
#include "platform/controls/flexgridview.h"

#include "platform/controls/control.h"
#include "platform/controls/keys.h"
#include "platform/controls/units.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>

namespace ctl {

namespace {

// Tries the user's locale first, then the plain C form, so a number typed with either decimal sign
// is found. Blank text is not a number, and "1e3" is one.
bool looksNumeric(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return false;
    bool ok = false;
    QLocale().toDouble(t, &ok);
    if (!ok) t.toDouble(&ok);
    return ok;
}

// The nine fixed alignments are numbered column by column: value / 3 picks the horizontal part and
// value % 3 the vertical one. For 7, 7 / 3 = 2 gives right and 7 % 3 = 1 gives centre.
Qt::Alignment toQtAlignment(int flex, const QString& text) {
    if (flex == flexAlignGeneral)
        return Qt::AlignVCenter | (looksNumeric(text) ? Qt::AlignRight : Qt::AlignLeft);
    static const Qt::Alignment horizontal[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    static const Qt::Alignment vertical[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
    // Keeps both table lookups within their three entries.
    if (flex < 0 || flex > flexAlignRightBottom) flex = flexAlignLeftCenter;
    return horizontal[flex / 3] | vertical[flex % 3];
}

} // namespace

// Shows the grid's non-fixed cells as the table and its fixed rows and
// columns as the headers. Counts are taken at each reset, so a view that has
// not caught up yet (Redraw off) never reads past the grid.
class FlexGridModel : public QAbstractTableModel {
public:
    FlexGridModel(FlexGrid* g, FlexGridView* v) : QAbstractTableModel(v), grid_(g), view_(v) {
        snapshot();
    }

    // Cells have no children, so a valid parent must report 0 rows.
    int rowCount(const QModelIndex& p) const override { return p.isValid() ? 0 : rows_; }
    int columnCount(const QModelIndex& p) const override { return p.isValid() ? 0 : cols_; }
    int fixedRows() const { return fixedRows_; }
    int fixedCols() const { return fixedCols_; }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    // Adding the fixed counts turns a model index into a grid cell: with one fixed row, model row
    // 0 is grid row 1.
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || !grid_) return {};
        return cellData(index.row() + fixedRows_, index.column() + fixedCols_, role, false);
    }

    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (!grid_) return {};
        if (o == Qt::Horizontal) {
            const int col = section + fixedCols_;
            // One header section stands for the cells of all fixed rows in that column, so their
            // texts are stacked as lines.
            if (role == Qt::DisplayRole) {
                QStringList lines;
                for (int r = 0; r < fixedRows_; ++r) lines << grid_->cellText(r, col);
                return lines.join(QLatin1Char('\n'));
            }
            // A section has a single look, so colours, font and alignment come from the first
            // fixed row, whatever the others hold.
            return cellData(0, col, role, true);
        }
        const int row = section + fixedRows_;
        // Fixed columns are merged the same way, but side by side; their look comes from column 0.
        if (role == Qt::DisplayRole) {
            QStringList parts;
            for (int c = 0; c < fixedCols_; ++c) parts << grid_->cellText(row, c);
            return parts.join(QLatin1Char(' '));
        }
        return cellData(row, 0, role, true);
    }

    void reset() {
        beginResetModel();
        // The counts may change only between the begin and end calls, or Qt would hold indexes for
        // rows that are gone.
        snapshot();
        endResetModel();
    }

    // The grid went away: show nothing from now on.
    void detach() {
        beginResetModel();
        grid_ = nullptr;
        rows_ = cols_ = fixedRows_ = fixedCols_ = 0;
        endResetModel();
    }

    // Splits one range of grid cells into up to three notices: column titles, row titles and table
    // cells. In a 5 x 5 grid with one fixed row and column, rows 0-2 and columns 0-3 give column
    // sections 0-2, row sections 0-1 and table cells (0,0) to (1,2).
    void cellsChanged(int top, int left, int bottom, int right) {
        if (top < fixedRows_ && cols_ > 0)
            emit headerDataChanged(Qt::Horizontal, std::max(0, left - fixedCols_),
                                   std::min(cols_ - 1, std::max(0, right - fixedCols_)));
        if (left < fixedCols_ && rows_ > 0)
            emit headerDataChanged(Qt::Vertical, std::max(0, top - fixedRows_),
                                   std::min(rows_ - 1, std::max(0, bottom - fixedRows_)));
        // A range wholly inside the fixed rows ends before it starts: bottom 0 with one fixed row
        // gives r2 = -1, and no dataChanged goes out.
        const int r1 = std::max(top - fixedRows_, 0), r2 = std::min(bottom - fixedRows_, rows_ - 1);
        const int c1 = std::max(left - fixedCols_, 0), c2 = std::min(right - fixedCols_, cols_ - 1);
        if (r1 <= r2 && c1 <= c2) emit dataChanged(index(r1, c1), index(r2, c2));
    }

private:
    void snapshot() {
        if (!grid_) return;
        fixedRows_ = grid_->FixedRows();
        fixedCols_ = grid_->FixedCols();
        rows_ = std::max(0, grid_->Rows() - fixedRows_);
        cols_ = std::max(0, grid_->Cols() - fixedCols_);
    }

    // Takes grid coordinates. The answer can depend on the focus, which is why the view repaints
    // when it gains or loses it.
    bool highlighted(int row, int col) const {
        const FlexGrid& g = *grid_;
        if (g.HighLight() == flexHighlightNever) return false;
        if (g.HighLight() == flexHighlightWithFocus && !view_->hasFocus()) return false;
        // The current cell keeps its own colours: it shows the focus frame instead.
        if (row == g.Row() && col == g.Col()) return false;
        return g.isSelected(row, col);
    }

    // Colours are chosen in order: selection highlight, the cell's own format, then the grid's
    // colour. Fixed cells skip the first step, so titles are not drawn as selected.
    QVariant cellData(int row, int col, int role, bool fixed) const {
        // The counts here can be older than the grid, so the cell is checked against the grid's
        // present size before it is read.
        if (!grid_->isValidCell(row, col)) return {};
        const FlexGrid& g = *grid_;
        const FlexGrid::CellFormat f = g.cellFormat(row, col);
        switch (role) {
        case Qt::DisplayRole: return g.cellText(row, col);
        case Qt::TextAlignmentRole:
            // The text goes along because general alignment depends on whether it reads as a
            // number.
            return int(toQtAlignment(g.effectiveAlignment(row, col), g.cellText(row, col)));
        case Qt::BackgroundRole:
            if (!fixed && highlighted(row, col)) return QBrush(toQColor(g.BackColorSel()));
            if (f.back != 0) return QBrush(toQColor(f.back));
            return QBrush(toQColor(fixed ? g.BackColorFixed() : g.BackColor()));
        case Qt::ForegroundRole:
            if (!fixed && highlighted(row, col)) return QBrush(toQColor(g.ForeColorSel()));
            if (f.fore != 0) return QBrush(toQColor(f.fore));
            return QBrush(toQColor(fixed ? g.ForeColorFixed() : g.ForeColor()));
        case Qt::FontRole: {
            QFont font = view_->font();
            // Bold has three states: below 0 follows the grid, 0 is off, anything else on. The
            // view's font is kept non-bold by applyLook, so bold is decided here.
            font.setBold(f.bold < 0 ? g.FontBold() : f.bold != 0);
            return font;
        }
        default: return {};
        }
    }

    // Null once detach has run; data and headerData then return nothing.
    FlexGrid* grid_;
    FlexGridView* view_;
    int rows_ = 0, cols_ = 0, fixedRows_ = 0, fixedCols_ = 0;
};

namespace {

// Paints cells without Qt's own selection and focus marks and draws the
// grid's focus frame on its current cell.
class FlexGridDelegate : public QStyledItemDelegate {
public:
    FlexGridDelegate(FlexGridView* view, FlexGridModel* model)
        : QStyledItemDelegate(view), view_(view), model_(model) {}

    // Works on a copy of the option with the selected and focused states cleared; otherwise the
    // style would paint its own marks over the colours the model gives.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem opt(option);
        opt.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        QStyledItemDelegate::paint(p, opt, index);
        const FlexGrid& g = view_->grid();
        // The grid's current cell includes the fixed rows and columns, so they are added to the
        // index before comparing.
        const bool current = index.row() + model_->fixedRows() == g.Row() &&
                             index.column() + model_->fixedCols() == g.Col();
        if (!current || g.FocusRect() == flexFocusNone || !view_->hasFocus()) return;
        p->save();
        QPen pen(option.palette.color(QPalette::Text));
        if (g.FocusRect() == flexFocusHeavy) {
            pen.setWidth(2);
        } else {
            pen.setStyle(Qt::DotLine);
        }
        p->setPen(pen);
        // With a one-pixel pen drawRect covers one pixel more than the rectangle's width and
        // height. A cell 100 wide becomes 97, is drawn over pixels 1 to 98, and leaves one pixel
        // free on each side.
        p->drawRect(option.rect.adjusted(1, 1, -2, -2));
        p->restore();
    }

private:
    FlexGridView* view_;
    FlexGridModel* model_;
};

} // namespace

// The grid made here is a child of the view and dies with it.
FlexGridView::FlexGridView(QWidget* parent) : QTableView(parent), grid_(new FlexGrid(this)) {
    init();
}

// Shows a grid owned elsewhere, which may die before or after the view; gridGone_ and the
// destructor cover the two cases. It must not be null, since init calls into it at once.
FlexGridView::FlexGridView(FlexGrid* grid, QWidget* parent) : QTableView(parent), grid_(grid) {
    init();
}

FlexGridView::~FlexGridView() {
    // Children (an own grid among them) are deleted by QWidget's destructor,
    // after this one: the grid must no longer call into this view then.
    disconnect(gridGone_);
    if (!grid_) return;
    grid_->disconnect(this);
    // The model is a receiver of its own for cellsChanged, so disconnecting the view alone would
    // leave that link in place.
    grid_->disconnect(model_);
    model_->detach();
    // A grid owned elsewhere lives on and would keep a pointer to a view that no longer exists.
    if (grid_->parent() != this) grid_->setGeometry(nullptr);
}

// Creates the model first, because the delegate and the signal connections need it, and ends by
// bringing the view up to the grid's present state.
void FlexGridView::init() {
    setTypeName(this, QStringLiteral("MSFlexGrid"));
    model_ = new FlexGridModel(grid_, this);
    setModel(model_);
    setItemDelegate(new FlexGridDelegate(this, model_));
    // The grid keeps the selection and the model paints it, so Qt must not keep a second one.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    // Without this, Qt would scroll whenever syncCurrent sets the current index, even if code had
    // scrolled elsewhere on purpose.
    setAutoScroll(false);
    setWordWrap(false);
    // Move events are wanted with no button held too, so that mouseRow_ and mouseCol_ follow the
    // pointer.
    setMouseTracking(true);
    horizontalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionsClickable(true);
    verticalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setHighlightSections(false);
    grid_->setGeometry(this);

    connect(grid_, &FlexGrid::structureChanged, this, &FlexGridView::applyStructure);
    connect(grid_, &FlexGrid::lookChanged, this, &FlexGridView::applyLook);
    connect(grid_, &FlexGrid::cellsChanged, model_, &FlexGridModel::cellsChanged);
    connect(grid_, &FlexGrid::currentChanged, this, &FlexGridView::syncCurrent);
    connect(grid_, &FlexGrid::scrollRequested, this, &FlexGridView::applyScroll);
    // syncCurrent does nothing while Redraw is off, so the current cell has to be caught up when
    // it turns on again.
    connect(grid_, &FlexGrid::redrawChanged, this, [this](bool on) {
        setUpdatesEnabled(on);
        if (on) syncCurrent();
    });
    connect(horizontalHeader(), &QHeaderView::sectionPressed, this,
            [this](int s) { headerPressed(Qt::Horizontal, s); });
    connect(verticalHeader(), &QHeaderView::sectionPressed, this,
            [this](int s) { headerPressed(Qt::Vertical, s); });
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this] { emit click(); });
    connect(verticalHeader(), &QHeaderView::sectionClicked, this, [this] { emit click(); });
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int s, int, int size) { sectionResized(s, size); });
    // By the time destroyed is raised the FlexGrid part of the object is gone, so nothing may be
    // called on it. The pointer is cleared before the model resets, since that reset can lead back
    // into handlers that test grid_.
    gridGone_ = connect(grid_, &QObject::destroyed, this, [this] {
        grid_ = nullptr;
        model_->detach();
    });

    // The grid's signals report changes only, so its starting look and structure are applied by
    // hand.
    applyLook();
    applyStructure();
}

// The type name is the only place this setting is kept; isHierarchical reads it back from there.
void FlexGridView::setHierarchical(bool on) {
    setTypeName(this, on ? QStringLiteral("MSHFlexGrid") : QStringLiteral("MSFlexGrid"));
}

bool FlexGridView::isHierarchical() const {
    return typeName(this) == QLatin1String("MSHFlexGrid");
}

// ---- following the grid ---------------------------------------------------------

void FlexGridView::applyStructure() {
    // Sections resized below raise sectionResized; with the flag set, those sizes are not written
    // back to the grid.
    applying_ = true;
    model_->reset();
    const FlexGrid& g = *grid_;
    const int fr = model_->fixedRows(), fc = model_->fixedCols();

    for (int c = fc; c < g.Cols(); ++c) {
        const int px = toPixels(g.ColWidth(c));
        // Set on each pass, not just for width 0, so that a column widened again reappears.
        setColumnHidden(c - fc, px == 0);
        if (px > 0) horizontalHeader()->resizeSection(c - fc, px);
    }
    // Must come before the loop, which skips rows whose height already equals the default.
    verticalHeader()->setDefaultSectionSize(
        std::max(1, toPixels(std::max(FlexGrid::DefaultRowHeight, g.RowHeightMin()))));
    for (int r = fr; r < g.Rows(); ++r) {
        const int px = toPixels(g.RowHeight(r));
        setRowHidden(r - fr, px == 0);
        if (px > 0 && px != verticalHeader()->defaultSectionSize())
            verticalHeader()->resizeSection(r - fr, px);
    }

    // Each fixed row is rounded to pixels before adding, as in cellRectTwips, so both arrive at
    // the same positions.
    int headerHeight = 0;
    for (int r = 0; r < fr; ++r) headerHeight += toPixels(g.RowHeight(r));
    horizontalHeader()->setVisible(fr > 0 && headerHeight > 0);
    if (headerHeight > 0) horizontalHeader()->setFixedHeight(headerHeight);
    int headerWidth = 0;
    for (int c = 0; c < fc; ++c) headerWidth += toPixels(g.ColWidth(c));
    verticalHeader()->setVisible(fc > 0 && headerWidth > 0);
    if (headerWidth > 0) verticalHeader()->setFixedWidth(headerWidth);

    // The flag does not nest: the two calls below set and clear it themselves. They must follow
    // the reset, which makes Qt forget its current index.
    applying_ = false;
    syncCurrent();
    applyScroll();
}

void FlexGridView::applyLook() {
    const FlexGrid& g = *grid_;
    QFont f = font();
    if (!g.FontName().isEmpty()) f.setFamily(g.FontName());
    f.setPointSizeF(g.FontSize());
    // Bold is added per cell by the model's font role.
    f.setBold(false);
    setFont(f);
    horizontalHeader()->setFont(f);
    verticalHeader()->setFont(f);
    QPalette pal = palette();
    // This colours the area beyond the cells; the cells get their background from the model.
    pal.setColor(QPalette::Base, toQColor(g.BackColorBkg()));
    setPalette(pal);
    setShowGrid(g.GridLines() != 0);
    setStyleSheet(QStringLiteral("QTableView { gridline-color: %1; }")
                      .arg(toQColor(g.GridColor()).name()));
    viewport()->update();
    horizontalHeader()->viewport()->update();
    verticalHeader()->viewport()->update();
}

// Copies the grid's current cell to Qt. If that cell is a fixed one, the index is invalid and Qt
// is left without a current cell.
void FlexGridView::syncCurrent() {
    if (!grid_ || !grid_->Redraw()) return;
    const FlexGrid& g = *grid_;
    const QModelIndex idx = model_->index(g.Row() - model_->fixedRows(), g.Col() - model_->fixedCols());
    applying_ = true;
    // NoUpdate moves the current index without selecting anything.
    if (selectionModel()) selectionModel()->setCurrentIndex(idx, QItemSelectionModel::NoUpdate);
    applying_ = false;
    // The highlight may have changed anywhere and the signal does not say where, so the whole
    // viewport is repainted.
    viewport()->update();
}

// The table scrolls by whole sections and hidden ones take no step on the scroll bar. With section
// 2 hidden, section 4 is at position 3.
int FlexGridView::visibleBefore(Qt::Orientation o, int section) const {
    const QHeaderView* h = o == Qt::Vertical ? verticalHeader() : horizontalHeader();
    int n = 0;
    for (int s = 0; s < section; ++s)
        if (!h->isSectionHidden(s)) ++n;
    return n;
}

void FlexGridView::applyScroll() {
    if (!grid_) return;
    applying_ = true;
    updateGeometries();   // scroll ranges must already know about new rows
    verticalScrollBar()->setValue(
        visibleBefore(Qt::Vertical, grid_->TopRow() - model_->fixedRows()));
    horizontalScrollBar()->setValue(
        visibleBefore(Qt::Horizontal, grid_->LeftCol() - model_->fixedCols()));
    applying_ = false;
    // The grid keeps the position the view could really take.
    const int top = rowAt(0), left = columnAt(0);
    // rowAt and columnAt give -1 where no cell lies at the edge; the grid then keeps its own
    // value.
    grid_->syncScroll(top < 0 ? grid_->TopRow() : top + model_->fixedRows(),
                      left < 0 ? grid_->LeftCol() : left + model_->fixedCols());
}

void FlexGridView::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, dy);
    if (!grid_) return;
    // While applyScroll is moving the bars, the position is half set; it reports once itself when
    // both are done. The scroll signal goes out in either case.
    if (!applying_) {
        const int top = rowAt(0), left = columnAt(0);
        grid_->syncScroll(top < 0 ? grid_->TopRow() : top + model_->fixedRows(),
                          left < 0 ? grid_->LeftCol() : left + model_->fixedCols());
    }
    if (dx != 0 || dy != 0) emit scroll();
}

void FlexGridView::sectionResized(int section, int newSize) {
    if (applying_ || !grid_) return;
    const int col = section + model_->fixedCols();
    // Widths are compared in pixels, so a twips value that merely rounds to the shown size is not
    // replaced by the rounded one.
    if (col < grid_->Cols() && toPixels(grid_->ColWidth(col)) != newSize) {
        applying_ = true;
        grid_->setColWidth(col, toTwips(newSize));
        applying_ = false;
    }
}

// ---- geometry -------------------------------------------------------------------------

QPoint FlexGridView::cellAt(const QPoint& widgetPos) const {
    const QPoint vp = viewport()->mapFrom(this, widgetPos);
    const QModelIndex idx = indexAt(vp);
    // The result holds the column in x and the row in y; callers test for a negative x to see that
    // no cell was hit.
    if (!idx.isValid()) return {-1, -1};
    return {idx.column() + model_->fixedCols(), idx.row() + model_->fixedRows()};
}

QRect FlexGridView::cellRectTwips(int row, int col) const {
    const FlexGrid& g = *grid_;
    const int fr = model_->fixedRows(), fc = model_->fixedCols();
    const QPoint origin = viewport()->geometry().topLeft();
    int x = 0, y = 0;
    // Fixed cells share merged header sections and have no position of their own in Qt, so their
    // place is summed from the frame inwards. Other cells are asked from the table, which takes
    // scrolling into account.
    if (col < fc) {
        x = frameWidth();
        for (int c = 0; c < col; ++c) x += toPixels(g.ColWidth(c));
    } else {
        x = origin.x() + columnViewportPosition(col - fc);
    }
    if (row < fr) {
        y = frameWidth();
        for (int r = 0; r < row; ++r) y += toPixels(g.RowHeight(r));
    } else {
        y = origin.y() + rowViewportPosition(row - fr);
    }
    return QRect(toTwips(x), toTwips(y), g.ColWidth(col), g.RowHeight(row));
}

// ---- the user -------------------------------------------------------------------------

void FlexGridView::ensureVisible(int row, int col) {
    const QModelIndex idx = model_->index(row - model_->fixedRows(), col - model_->fixedCols());
    // A fixed cell has no valid index and needs no scrolling. Otherwise the scroll bars move, and
    // scrollContentsBy passes the new position to the grid.
    if (idx.isValid()) scrollTo(idx, QAbstractItemView::EnsureVisible);
}

// When extending, the current cell stays as the anchor and only the far corner moves. By row, with
// 4 columns of which 1 is fixed, extending from row 2 to row 5 calls select(2, 1, 5, 3).
void FlexGridView::userSelect(int row, int col, bool extend) {
    FlexGrid& g = *grid_;
    const int lastCol = g.Cols() - 1, lastRow = g.Rows() - 1;
    if (g.SelectionMode() == flexSelectionByRow) {
        g.select(extend ? g.Row() : row, g.FixedCols(), row, lastCol);
    } else if (g.SelectionMode() == flexSelectionByColumn) {
        g.select(g.FixedRows(), extend ? g.Col() : col, lastRow, col);
    } else if (extend) {
        g.select(g.Row(), g.Col(), row, col);
    } else {
        g.select(row, col, row, col);
    }
}

void FlexGridView::navigate(int keyCode, int shift) {
    FlexGrid& g = *grid_;
    // With no cells outside the fixed ones there is nowhere to move, and the limits below would
    // cross.
    if (g.Rows() <= g.FixedRows() || g.Cols() <= g.FixedCols()) return;
    const bool extend = shift & ShiftMask;
    const bool ctrl = shift & CtrlMask;
    // Moves start from the selection's far corner when extending.
    int row = extend ? g.RowSel() : g.Row();
    int col = extend ? g.ColSel() : g.Col();
    const int firstRow = g.FixedRows(), lastRow = g.Rows() - 1;
    const int firstCol = g.FixedCols(), lastCol = g.Cols() - 1;
    // One row less than fits at the default height, so a row stays in sight after paging: 340
    // pixels at 17 each give 20 - 1 = 19. It is at least 1, or the key would do nothing in a low
    // window.
    const int page = std::max(1, viewport()->height() / std::max(1, verticalHeader()->defaultSectionSize()) - 1);
    // Steps over columns of width 0 and stays put when no visible one is left in that direction.
    auto nextVisibleCol = [&](int from, int step) {
        for (int c = from + step; c >= firstCol && c <= lastCol; c += step)
            if (g.ColWidth(c) > 0) return c;
        return from;
    };
    switch (keyCode) {
    case key::Up: row = std::max(firstRow, row - 1); break;
    // The inner max lifts a current cell in the titles to the first ordinary row: from row 0 with
    // two fixed rows, 1 becomes 2.
    case key::Down: row = std::min(lastRow, std::max(firstRow, row + 1)); break;
    case key::Left: col = col <= firstCol ? firstCol : nextVisibleCol(col, -1); break;
    case key::Right: col = col < firstCol ? firstCol : nextVisibleCol(col, +1); break;
    case key::PageUp: row = std::max(firstRow, row - page); break;
    case key::PageDown: row = std::min(lastRow, std::max(firstRow, row + page)); break;
    case key::Home:
        col = firstCol;
        if (ctrl) row = firstRow;
        break;
    case key::End:
        col = lastCol;
        if (ctrl) row = lastRow;
        break;
    default: return;
    }
    // Left and Right leave the row alone, and Up and Down the column, so either may still lie
    // among the fixed ones here.
    row = std::max(row, firstRow);
    col = std::max(col, firstCol);
    userSelect(row, col, extend);
    ensureVisible(row, col);
}

void FlexGridView::keyPressEvent(QKeyEvent* e) {
    if (!grid_) return QTableView::keyPressEvent(e);
    if (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) {
        // Goes past QTableView to QWidget, so the table does not use the key itself.
        e->ignore();   // focus moves on to the next control
        return QWidget::keyPressEvent(e);
    }
    int code = keyCode(e);
    const int shift = shiftState(e->modifiers());
    // Raised before navigate, so handlers still find the old cell current; a code of 0 moves
    // nothing.
    emit keyDown(code, shift);
    if (code != 0) navigate(code, shift);
    int ascii = keyAscii(e);
    if (ascii != 0) emit keyPress(ascii);
    // QTableView's own handler is not called, as it would move Qt's current index a second time.
    e->accept();
}

void FlexGridView::keyReleaseEvent(QKeyEvent* e) {
    int code = keyCode(e);
    emit keyUp(code, shiftState(e->modifiers()));
    e->accept();
}

void FlexGridView::mousePressEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    // Mouse events arrive relative to the viewport; mapping them to the whole control makes the
    // reported position count the frame and headers.
    const QPoint vpos = viewport()->mapTo(this, pos);
    const QPoint cell = cellAt(vpos);
    mouseRow_ = cell.y();
    mouseCol_ = cell.x();
    setFocus(Qt::MouseFocusReason);
    // Goes out after mouseRow_ and mouseCol_ are set but before the selection moves, so handlers
    // see the cell pressed and the old current cell.
    emit mouseDown(vbButton(e->button()), shiftState(e->modifiers()), float(toTwips(vpos.x())),
                   float(toTwips(vpos.y())));
    pressedOnCell_ = false;
    if (e->button() != Qt::LeftButton || !grid_ || cell.x() < 0) return;
    pressedOnCell_ = true;
    dragging_ = true;
    userSelect(cell.y(), cell.x(), e->modifiers() & Qt::ShiftModifier);
}

void FlexGridView::mouseMoveEvent(QMouseEvent* e) {
    const QPoint vpos = viewport()->mapTo(this, e->position().toPoint());
    const QPoint cell = cellAt(vpos);
    mouseRow_ = cell.y();
    mouseCol_ = cell.x();
    // A drag extends the selection like a Shift click, with the pressed cell as anchor. Outside
    // the cells the last selection stays.
    if (dragging_ && grid_ && cell.x() >= 0 && (e->buttons() & Qt::LeftButton))
        userSelect(cell.y(), cell.x(), true);
}

void FlexGridView::mouseReleaseEvent(QMouseEvent* e) {
    const QPoint vpos = viewport()->mapTo(this, e->position().toPoint());
    dragging_ = false;
    emit mouseUp(vbButton(e->button()), shiftState(e->modifiers()), float(toTwips(vpos.x())),
                 float(toTwips(vpos.y())));
    // Click follows mouseUp and depends on where the press began, not on where the button is let
    // go.
    if (e->button() == Qt::LeftButton && pressedOnCell_) emit click();
    pressedOnCell_ = false;
}

void FlexGridView::mouseDoubleClickEvent(QMouseEvent* e) {
    // The press that started the double click already moved the current cell.
    if (e->button() == Qt::LeftButton) emit dblClick();
}

void FlexGridView::headerPressed(Qt::Orientation o, int section) {
    if (!grid_) return;
    FlexGrid& g = *grid_;
    // A press on a header does not pass through mousePressEvent, so focus and mouse position are
    // set here.
    setFocus(Qt::MouseFocusReason);
    if (g.Rows() <= g.FixedRows() || g.Cols() <= g.FixedCols()) return;
    // A title selects its whole column (or row), as the control did.
    if (o == Qt::Horizontal) {
        const int col = section + model_->fixedCols();
        // Always 0, even with several fixed rows, since the section does not tell which of them
        // was hit.
        mouseRow_ = 0;
        mouseCol_ = col;
        // The first ordinary row becomes the current cell and the last row the far corner.
        g.select(g.FixedRows(), col, g.Rows() - 1, col);
    } else {
        const int row = section + model_->fixedRows();
        mouseRow_ = row;
        mouseCol_ = 0;
        g.select(row, g.FixedCols(), row, g.Cols() - 1);
    }
}

void FlexGridView::focusInEvent(QFocusEvent* e) {
    QTableView::focusInEvent(e);
    // The focus frame and the highlight that shows only with focus both depend on hasFocus.
    viewport()->update();
    emit gotFocus();
}

void FlexGridView::focusOutEvent(QFocusEvent* e) {
    QTableView::focusOutEvent(e);
    // Removes the focus frame, and the highlight if it is tied to the focus.
    viewport()->update();
    emit lostFocus();
}

} // namespace ctl
