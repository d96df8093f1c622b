/*
 * Holds the data of a grid without drawing it: cell texts and formats, sizes, the current cell,
 * the selection and the scroll position. Setters check their arguments, raise a VbError before
 * changing anything, then report through signals. Content and size changes go through notifyCells
 * and notifyStructure, which hold them back while redraw is off until setRedraw(true) sends one
 * signal for all. Whatever changes the number of rows or columns must call clampPositions before
 * notifying, so that listeners find positions inside the grid.
 */
#include "platform/controls/flexgrid.h"

#include "platform/controls/errors.h"

#include <algorithm>

namespace ctl {

namespace {
const QString EmptyText;

bool validAlignment(int a) { return a >= flexAlignLeftTop && a <= flexAlignGeneral; }
} // namespace

// The result is a 2 by 2 grid with one fixed row and one fixed column. Current cell, selection end
// and scroll position all start at (1,1), the only cell that is not fixed.
FlexGrid::FlexGrid(QObject* parent) : QObject(parent) {
    setCols(2);
    setRows(2);
    fixedRows_ = 1;
    fixedCols_ = 1;
    row_ = rowSel_ = topRow_ = 1;
    col_ = colSel_ = leftCol_ = 1;
}

// ---- checks and helpers -----------------------------------------------------

void FlexGrid::checkRow(int row) const {
    if (row < 0 || row >= Rows()) raiseError(err::InvalidPropertyIndex);
}

void FlexGrid::checkCol(int col) const {
    if (col < 0 || col >= cols_) raiseError(err::InvalidPropertyIndex);
}

void FlexGrid::checkCell(int row, int col) const {
    checkRow(row);
    checkCol(col);
}

// Each row's text vector must hold exactly cols_ entries, since the cell accessors index it after
// checking only against cols_.
FlexGrid::RowData FlexGrid::newRow() const {
    RowData r;
    r.text.resize(size_t(cols_));
    return r;
}

// A row's format vector is either empty, meaning no cell was formatted, or cols_ long. The first
// write to a cell of the row allocates it. The caller checks the indices.
FlexGrid::CellFormat& FlexGrid::formatAt(int row, int col) {
    RowData& r = rows_[size_t(row)];
    if (r.format.empty()) r.format.resize(size_t(cols_));
    return r.format[size_t(col)];
}

// Applies f to the current cell or, with flexFillRepeat, to the whole selection, then sends one
// notification for the rectangle. The selection may run backwards, hence min and max: row 5 with
// rowSel 2 covers rows 2 to 5.
template <typename F> void FlexGrid::forTargetCells(F f) {
    checkCell(row_, col_);
    int top = row_, bottom = row_, left = col_, right = col_;
    if (fillStyle_ == flexFillRepeat) {
        top = std::min(row_, rowSel_);
        bottom = std::max(row_, rowSel_);
        left = std::min(col_, colSel_);
        right = std::max(col_, colSel_);
    }
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c) f(r, c);
    notifyCells(top, left, bottom, right);
}

// While redraw is off the rectangle is dropped and only a flag remains, so setRedraw later reports
// the whole grid.
void FlexGrid::notifyCells(int top, int left, int bottom, int right) {
    if (!redraw_) {
        pendingCells_ = true;
        return;
    }
    emit cellsChanged(top, left, bottom, right);
}

void FlexGrid::notifyStructure() {
    if (!redraw_) {
        pendingStructure_ = true;
        return;
    }
    emit structureChanged();
}

// Brings positions back inside after the size or the fixed part changed, without the cell events
// of moveCurrent. An empty grid gets row and column 0, which checkCell still rejects.
void FlexGrid::clampPositions() {
    const int lastRow = std::max(0, Rows() - 1);
    const int lastCol = std::max(0, cols_ - 1);
    row_ = std::min(row_, lastRow);
    rowSel_ = std::min(rowSel_, lastRow);
    col_ = std::min(col_, lastCol);
    colSel_ = std::min(colSel_, lastCol);
    // std::clamp needs its lower bound not above the upper. With 2 rows, both fixed, the bound
    // becomes min(2, 1) = 1.
    topRow_ = std::clamp(topRow_, std::min(fixedRows_, lastRow), lastRow);
    leftCol_ = std::clamp(leftCol_, std::min(fixedCols_, lastCol), lastCol);
}

// ---- size -------------------------------------------------------------------

void FlexGrid::setRows(int rows) {
    if (rows < 0) raiseError(err::InvalidPropertyValue);
    if (rows == Rows()) return;
    if (rows < Rows()) {
        rows_.resize(size_t(rows));
    } else {
        // Added rows come from newRow because they need cols_ text cells; a plain resize would
        // leave them without any.
        rows_.reserve(size_t(rows));
        while (Rows() < rows) rows_.push_back(newRow());
    }
    // Must come before clampPositions, which takes the fixed count as the lower limit for the top
    // row.
    fixedRows_ = std::min(fixedRows_, rows);
    clampPositions();
    notifyStructure();
}

void FlexGrid::setCols(int cols) {
    if (cols < 0) raiseError(err::InvalidPropertyValue);
    if (cols == cols_) return;
    cols_ = cols;
    for (RowData& r : rows_) {
        r.text.resize(size_t(cols));
        // An empty format vector stays empty, so unformatted rows cost nothing.
        if (!r.format.empty()) r.format.resize(size_t(cols));
    }
    // In new columns -1 stands for the default width, and in fixedAlignment_ for following the
    // column's own alignment.
    colWidth_.resize(size_t(cols), -1);
    colAlignment_.resize(size_t(cols), flexAlignGeneral);
    fixedAlignment_.resize(size_t(cols), -1);
    fixedCols_ = std::min(fixedCols_, cols);
    clampPositions();
    notifyStructure();
}

void FlexGrid::setFixedRows(int n) {
    if (n < 0 || n > Rows()) raiseError(err::InvalidPropertyValue);
    if (n == fixedRows_) return;
    fixedRows_ = n;
    // Raising the fixed count pushes the top row down out of the fixed part; lowering it leaves
    // the top row where it was.
    clampPositions();
    notifyStructure();
}

void FlexGrid::setFixedCols(int n) {
    if (n < 0 || n > cols_) raiseError(err::InvalidPropertyValue);
    if (n == fixedCols_) return;
    fixedCols_ = n;
    clampPositions();
    notifyStructure();
}

// ---- cells ------------------------------------------------------------------

QString FlexGrid::TextMatrix(int row, int col) const {
    checkCell(row, col);
    return rows_[size_t(row)].text[size_t(col)];
}

// Writes this one cell whatever the fill style, unlike setText. An equal text sends no
// notification.
void FlexGrid::setTextMatrix(int row, int col, const QString& text) {
    checkCell(row, col);
    QString& cell = rows_[size_t(row)].text[size_t(col)];
    if (cell == text) return;
    cell = text;
    notifyCells(row, col, row, col);
}

// Counts cells row by row: with 4 columns, index 6 is row 1, column 2. The zero test guards the
// division, and an index past the last cell fails in TextMatrix as a bad row.
QString FlexGrid::TextArray(int index) const {
    if (cols_ == 0 || index < 0) raiseError(err::InvalidPropertyIndex);
    return TextMatrix(index / cols_, index % cols_);
}

void FlexGrid::setTextArray(int index, const QString& text) {
    if (cols_ == 0 || index < 0) raiseError(err::InvalidPropertyIndex);
    setTextMatrix(index / cols_, index % cols_, text);
}

QString FlexGrid::Text() const { return TextMatrix(row_, col_); }

void FlexGrid::setText(const QString& text) {
    forTargetCells([&](int r, int c) { rows_[size_t(r)].text[size_t(c)] = text; });
}

// Empties fixed cells as well and drops all cell formats, but keeps row heights, column settings
// and the selection.
void FlexGrid::Clear() {
    for (RowData& r : rows_) {
        std::fill(r.text.begin(), r.text.end(), QString());
        r.format.clear();
    }
    if (Rows() > 0 && cols_ > 0) notifyCells(0, 0, Rows() - 1, cols_ - 1);
}

void FlexGrid::AddItem(const QString& item) { AddItem(item, Rows()); }

void FlexGrid::AddItem(const QString& item, int index) {
    // An index equal to Rows() appends.
    if (index < 0 || index > Rows()) raiseError(err::InvalidPropertyIndex);
    RowData r = newRow();
    const QStringList parts = item.split(QLatin1Char('\t'));
    // Tabs separate the cells: "a\tb" in a grid of 3 columns leaves the third empty, and parts
    // beyond the last column are dropped.
    for (int c = 0; c < cols_ && c < parts.size(); ++c) r.text[size_t(c)] = parts[c];
    rows_.insert(rows_.begin() + index, std::move(r));
    clampPositions();
    notifyStructure();
}

void FlexGrid::RemoveItem(int index) {
    // Fixed rows cannot be removed, and one row below them must stay. With 2 rows and 1 fixed,
    // index 0 raises 381 and index 1 raises 30015.
    if (index < fixedRows_ || index >= Rows()) raiseError(err::InvalidPropertyIndex);
    if (Rows() - fixedRows_ <= 1) raiseError(err::CannotRemoveLastRow);
    rows_.erase(rows_.begin() + index);
    clampPositions();
    notifyStructure();
}

// ---- current cell and selection --------------------------------------------

void FlexGrid::moveCurrent(int row, int col, int rowSel, int colSel) {
    const bool cellMoves = row != row_ || col != col_;
    const bool selectionChanges = cellMoves || rowSel != rowSel_ || colSel != colSel_;
    if (!selectionChanges) return;
    if (cellMoves) emit leaveCell();
    row_ = row;
    col_ = col;
    rowSel_ = rowSel;
    colSel_ = colSel;
    emit currentChanged();
    if (cellMoves) {
        emit rowColChange();
        emit enterCell();
    }
    emit selChange();
}

void FlexGrid::setRow(int row) {
    checkRow(row);
    // Moving the row also shrinks the selection to the current cell. Setting row 2 again while
    // rowSel is 5 therefore sends selChange but no cell events.
    moveCurrent(row, col_, row, col_);
}

void FlexGrid::setCol(int col) {
    checkCol(col);
    moveCurrent(row_, col, row_, col);
}

void FlexGrid::setRowSel(int row) {
    checkRow(row);
    // The current cell stays as the anchor and only the opposite corner moves.
    moveCurrent(row_, col_, row, colSel_);
}

void FlexGrid::setColSel(int col) {
    checkCol(col);
    moveCurrent(row_, col_, rowSel_, col);
}

void FlexGrid::select(int row, int col, int rowSel, int colSel) {
    checkCell(row, col);
    checkCell(rowSel, colSel);
    moveCurrent(row, col, rowSel, colSel);
}

void FlexGrid::setTopRow(int row) {
    checkRow(row);
    // A fixed row cannot be the top one: with 1 fixed row, asking for 0 gives 1. When all rows are
    // fixed, the last row is taken.
    const int clamped = std::max(row, std::min(fixedRows_, Rows() - 1));
    if (clamped == topRow_) return;
    topRow_ = clamped;
    emit scrollRequested();
}

void FlexGrid::setLeftCol(int col) {
    checkCol(col);
    const int clamped = std::max(col, std::min(fixedCols_, cols_ - 1));
    if (clamped == leftCol_) return;
    leftCol_ = clamped;
    emit scrollRequested();
}

// Stores a scroll position without emitting scrollRequested, and pulls values out of range back in
// instead of raising.
void FlexGrid::syncScroll(int topRow, int leftCol) {
    topRow_ = topRow;
    leftCol_ = leftCol;
    clampPositions();
}

bool FlexGrid::isSelected(int row, int col) const {
    return row >= std::min(row_, rowSel_) && row <= std::max(row_, rowSel_) &&
           col >= std::min(col_, colSel_) && col <= std::max(col_, colSel_);
}

// ---- cell formatting ---------------------------------------------------------

VbColor FlexGrid::CellBackColor() const {
    checkCell(row_, col_);
    return cellFormat(row_, col_).back;
}

void FlexGrid::setCellBackColor(VbColor c) {
    forTargetCells([&](int r, int col) { formatAt(r, col).back = c; });
}

VbColor FlexGrid::CellForeColor() const {
    checkCell(row_, col_);
    return cellFormat(row_, col_).fore;
}

void FlexGrid::setCellForeColor(VbColor c) {
    forTargetCells([&](int r, int col) { formatAt(r, col).fore = c; });
}

bool FlexGrid::CellFontBold() const {
    checkCell(row_, col_);
    const qint8 b = cellFormat(row_, col_).bold;
    // A negative value means the cell has no setting of its own and follows the grid's font.
    return b < 0 ? fontBold_ : b != 0;
}

void FlexGrid::setCellFontBold(bool bold) {
    forTargetCells([&](int r, int col) { formatAt(r, col).bold = bold ? 1 : 0; });
}

int FlexGrid::CellAlignment() const {
    checkCell(row_, col_);
    return effectiveAlignment(row_, col_);
}

void FlexGrid::setCellAlignment(int alignment) {
    // Checked before the fill starts, so a bad value leaves every cell as it was.
    if (!validAlignment(alignment)) raiseError(err::InvalidPropertyValue);
    forTargetCells([&](int r, int col) { formatAt(r, col).alignment = qint8(alignment); });
}

void FlexGrid::setFillStyle(int style) {
    if (style != flexFillSingle && style != flexFillRepeat) raiseError(err::InvalidPropertyValue);
    fillStyle_ = style;
}

// Gives an empty text for a cell outside the grid instead of raising. EmptyText outlives the call,
// which the returned reference needs.
const QString& FlexGrid::cellText(int row, int col) const {
    if (!isValidCell(row, col)) return EmptyText;
    return rows_[size_t(row)].text[size_t(col)];
}

FlexGrid::CellFormat FlexGrid::cellFormat(int row, int col) const {
    if (!isValidCell(row, col)) return {};
    const RowData& r = rows_[size_t(row)];
    return r.format.empty() ? CellFormat{} : r.format[size_t(col)];
}

// The cell's own alignment comes first, then the fixed alignment if the row is fixed, then the
// column's. Fixed columns get no such treatment below the fixed rows.
int FlexGrid::effectiveAlignment(int row, int col) const {
    if (!isValidCell(row, col)) return flexAlignGeneral;
    const qint8 own = cellFormat(row, col).alignment;
    if (own >= 0) return own;
    if (row < fixedRows_ && fixedAlignment_[size_t(col)] >= 0) return fixedAlignment_[size_t(col)];
    return colAlignment_[size_t(col)];
}

// ---- geometry -----------------------------------------------------------------

QRect FlexGrid::currentCellRect() const {
    checkCell(row_, col_);
    // The attached geometry answers when there is one; otherwise the rectangle is summed from the
    // stored sizes in twips.
    if (geometry_) return geometry_->cellRectTwips(row_, col_);
    auto span = [](int from, int to, auto size) {
        int total = 0;
        for (int i = from; i < to; ++i) total += size(i);
        return total;
    };
    auto width = [this](int c) { return ColWidth(c); };
    auto height = [this](int r) { return RowHeight(r); };
    // Columns scrolled away are left out: with 1 fixed column, leftCol_ 3 and col_ 5, x is the
    // width of columns 0, 3 and 4.
    const int x = col_ < fixedCols_ ? span(0, col_, width)
                                    : span(0, fixedCols_, width) + span(leftCol_, col_, width);
    const int y = row_ < fixedRows_ ? span(0, row_, height)
                                    : span(0, fixedRows_, height) + span(topRow_, row_, height);
    return QRect(x, y, ColWidth(col_), RowHeight(row_));
}

// ---- columns and rows -----------------------------------------------------------

int FlexGrid::ColWidth(int col) const {
    checkCol(col);
    const int w = colWidth_[size_t(col)];
    return w < 0 ? DefaultColWidth : w;
}

void FlexGrid::setColWidth(int col, int twips) {
    checkCol(col);
    if (twips < -1) raiseError(err::InvalidPropertyValue);
    if (colWidth_[size_t(col)] == twips) return;
    colWidth_[size_t(col)] = twips;
    notifyStructure();
}

int FlexGrid::RowHeight(int row) const {
    checkRow(row);
    const int h = rows_[size_t(row)].height;
    // Height 0 is kept even when a minimum is set. Other heights, the default included, are raised
    // to it: 200 with a minimum of 300 gives 300.
    if (h == 0) return 0;
    return std::max(h < 0 ? DefaultRowHeight : h, rowHeightMin_);
}

void FlexGrid::setRowHeight(int row, int twips) {
    checkRow(row);
    if (twips < -1) raiseError(err::InvalidPropertyValue);
    if (rows_[size_t(row)].height == twips) return;
    rows_[size_t(row)].height = twips;
    notifyStructure();
}

void FlexGrid::setRowHeightMin(int twips) {
    if (twips < 0) raiseError(err::InvalidPropertyValue);
    if (twips == rowHeightMin_) return;
    rowHeightMin_ = twips;
    notifyStructure();
}

int FlexGrid::ColAlignment(int col) const {
    checkCol(col);
    return colAlignment_[size_t(col)];
}

void FlexGrid::setColAlignment(int col, int alignment) {
    checkCol(col);
    if (!validAlignment(alignment)) raiseError(err::InvalidPropertyValue);
    colAlignment_[size_t(col)] = alignment;
    // Alignment changes no sizes, so repainting the column is enough and no structure signal is
    // sent.
    if (Rows() > 0) notifyCells(0, col, Rows() - 1, col);
}

int FlexGrid::FixedAlignment(int col) const {
    checkCol(col);
    const int a = fixedAlignment_[size_t(col)];
    return a < 0 ? colAlignment_[size_t(col)] : a;
}

void FlexGrid::setFixedAlignment(int col, int alignment) {
    checkCol(col);
    if (!validAlignment(alignment)) raiseError(err::InvalidPropertyValue);
    fixedAlignment_[size_t(col)] = alignment;
    // Only the fixed rows use this alignment, so only they are reported.
    if (fixedRows_ > 0) notifyCells(0, col, fixedRows_ - 1, col);
}

// ---- look --------------------------------------------------------------------------

void FlexGrid::setSelectionMode(int mode) {
    if (mode < flexSelectionFree || mode > flexSelectionByColumn) raiseError(err::InvalidPropertyValue);
    selectionMode_ = mode;
}

void FlexGrid::setHighLight(int v) {
    if (v < flexHighlightNever || v > flexHighlightWithFocus) raiseError(err::InvalidPropertyValue);
    setLook(highLight_, v);
}

void FlexGrid::setFontName(const QString& name) { setLook(fontName_, name); }

void FlexGrid::setFontSize(double points) {
    if (points <= 0) raiseError(err::InvalidPropertyValue);
    setLook(fontSize_, points);
}

void FlexGrid::setFontBold(bool bold) { setLook(fontBold_, bold); }

void FlexGrid::setRedraw(bool on) {
    if (on == redraw_) return;
    redraw_ = on;
    emit redrawChanged(on);
    if (!on) return;
    // A structure change covers cell changes, so one signal is enough. Pending cells are reported
    // as the whole grid, since their rectangles were not kept.
    if (pendingStructure_) {
        emit structureChanged();
    } else if (pendingCells_ && Rows() > 0 && cols_ > 0) {
        emit cellsChanged(0, 0, Rows() - 1, cols_ - 1);
    }
    pendingStructure_ = pendingCells_ = false;
}

// Does nothing while redraw is off and leaves no pending mark.
void FlexGrid::Refresh() {
    if (redraw_ && Rows() > 0 && cols_ > 0) emit cellsChanged(0, 0, Rows() - 1, cols_ - 1);
}

} // namespace ctl
