#pragma once
// The flex grid the program's windows and classes work on: a table of texts
// with fixed (title) rows and columns on the top and left, a current cell, a
// selected range and per-cell colours. It lives without any window, so the
// classes that fill grids (document lines, adjustment rows, totals) are driven
// headless; FlexGridView shows one on screen.
//
// Rows and columns count from 0 and include the fixed ones, as the program
// addresses them (row 0 is the title row). Widths and heights are twips.
// Out-of-range indices raise core::VbError 381, invalid values 380.
//
// Changing the current cell, by code or by the user, raises LeaveCell (still
// on the old cell), then RowColChange and EnterCell (on the new one); the
// program's handlers rely on that order to copy an edit box into the cell
// being left. Setting Row or Col also collapses the selection to the current
// cell; set RowSel/ColSel afterwards to select a range.
//
// Cell formatting writes (CellBackColor, CellForeColor, CellFontBold,
// CellAlignment) and Text go to the current cell, or to every selected cell
// when FillStyle is flexFillRepeat. A colour of 0 stands for "the grid's own
// colour" (reading an unformatted cell gives 0), as the control did.
#include "platform/controls/colors.h"

#include <QObject>
#include <QRect>
#include <QString>

#include <vector>

namespace ctl {

enum FlexAlignment : int {
    flexAlignLeftTop = 0,
    flexAlignLeftCenter = 1,
    flexAlignLeftBottom = 2,
    flexAlignCenterTop = 3,
    flexAlignCenterCenter = 4,
    flexAlignCenterBottom = 5,
    flexAlignRightTop = 6,
    flexAlignRightCenter = 7,
    flexAlignRightBottom = 8,
    flexAlignGeneral = 9,   // texts left, numbers right, vertically centred
};
enum FlexFillStyle : int { flexFillSingle = 0, flexFillRepeat = 1 };
enum FlexSelectionMode : int { flexSelectionFree = 0, flexSelectionByRow = 1, flexSelectionByColumn = 2 };
enum FlexHighLight : int { flexHighlightNever = 0, flexHighlightAlways = 1, flexHighlightWithFocus = 2 };
enum FlexFocusRect : int { flexFocusNone = 0, flexFocusLight = 1, flexFocusHeavy = 2 };

// A view that shows the grid tells it where a cell lies on screen, in twips
// from the control's top-left corner; without one the grid computes the
// place from widths, heights and the scroll position.
class FlexGridGeometry {
public:
    virtual ~FlexGridGeometry() = default;
    virtual QRect cellRectTwips(int row, int col) const = 0;
};

class FlexGrid : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultColWidth = 960;    // twips
    static constexpr int DefaultRowHeight = 255;   // twips

    // What a cell holds besides its text; 0 and -1 mean "the grid's own".
    struct CellFormat {
        VbColor back = 0;
        VbColor fore = 0;
        qint8 bold = -1;
        qint8 alignment = -1;
        bool isDefault() const { return back == 0 && fore == 0 && bold < 0 && alignment < 0; }
    };

    explicit FlexGrid(QObject* parent = nullptr);   // 2 x 2, one fixed row and column

    // Size. Growing or shrinking keeps the cells that remain; fixed counts
    // shrink with the size; the current cell, selection and top row are
    // moved inside the grid when it shrinks under them.
    int Rows() const { return int(rows_.size()); }
    void setRows(int rows);
    int Cols() const { return cols_; }
    void setCols(int cols);
    int FixedRows() const { return fixedRows_; }
    void setFixedRows(int n);
    int FixedCols() const { return fixedCols_; }
    void setFixedCols(int n);

    // Cells.
    QString TextMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const QString& text);
    QString TextArray(int index) const;              // index = row * Cols + col
    void setTextArray(int index, const QString& text);
    QString Text() const;                            // the current cell
    void setText(const QString& text);               // the current cell, or the selection
    void Clear();                                    // texts and cell formats; size kept
    // Adds a row at `index` (at the end when omitted); the tab-separated
    // parts of `item` fill its cells from column 0, extra parts are dropped.
    void AddItem(const QString& item);
    void AddItem(const QString& item, int index);
    // Removes a non-fixed row; the last non-fixed row cannot go (30015).
    void RemoveItem(int index);

    // Current cell, selection and scrolling.
    int Row() const { return row_; }
    void setRow(int row);
    int Col() const { return col_; }
    void setCol(int col);
    int RowSel() const { return rowSel_; }
    void setRowSel(int row);
    int ColSel() const { return colSel_; }
    void setColSel(int col);
    // Moves the current cell and sets the selection's far corner in one step
    // (what a mouse drag does); raises the cell events once.
    void select(int row, int col, int rowSel, int colSel);
    int TopRow() const { return topRow_; }
    void setTopRow(int row);                         // kept within the non-fixed rows
    int LeftCol() const { return leftCol_; }
    void setLeftCol(int col);

    // Formatting of the current cell (writes follow FillStyle).
    VbColor CellBackColor() const;
    void setCellBackColor(VbColor c);
    VbColor CellForeColor() const;
    void setCellForeColor(VbColor c);
    bool CellFontBold() const;
    void setCellFontBold(bool bold);
    int CellAlignment() const;
    void setCellAlignment(int alignment);
    int FillStyle() const { return fillStyle_; }
    void setFillStyle(int style);

    // Place and size of the current cell, twips (see FlexGridGeometry).
    int CellLeft() const { return currentCellRect().x(); }
    int CellTop() const { return currentCellRect().y(); }
    int CellWidth() const { return currentCellRect().width(); }
    int CellHeight() const { return currentCellRect().height(); }

    // Columns and rows. ColWidth -1 restores the default width; 0 hides.
    int ColWidth(int col) const;
    void setColWidth(int col, int twips);
    int RowHeight(int row) const;
    void setRowHeight(int row, int twips);
    int RowHeightMin() const { return rowHeightMin_; }
    void setRowHeightMin(int twips);
    int ColAlignment(int col) const;
    void setColAlignment(int col, int alignment);
    int FixedAlignment(int col) const;
    void setFixedAlignment(int col, int alignment);

    // Look.
    VbColor BackColor() const { return backColor_; }
    void setBackColor(VbColor c) { setLook(backColor_, c); }
    VbColor ForeColor() const { return foreColor_; }
    void setForeColor(VbColor c) { setLook(foreColor_, c); }
    VbColor BackColorFixed() const { return backColorFixed_; }
    void setBackColorFixed(VbColor c) { setLook(backColorFixed_, c); }
    VbColor ForeColorFixed() const { return foreColorFixed_; }
    void setForeColorFixed(VbColor c) { setLook(foreColorFixed_, c); }
    VbColor BackColorSel() const { return backColorSel_; }
    void setBackColorSel(VbColor c) { setLook(backColorSel_, c); }
    VbColor ForeColorSel() const { return foreColorSel_; }
    void setForeColorSel(VbColor c) { setLook(foreColorSel_, c); }
    VbColor BackColorBkg() const { return backColorBkg_; }
    void setBackColorBkg(VbColor c) { setLook(backColorBkg_, c); }
    VbColor GridColor() const { return gridColor_; }
    void setGridColor(VbColor c) { setLook(gridColor_, c); }
    VbColor GridColorFixed() const { return gridColorFixed_; }
    void setGridColorFixed(VbColor c) { setLook(gridColorFixed_, c); }
    int GridLines() const { return gridLines_; }
    void setGridLines(int v) { setLook(gridLines_, v); }
    int SelectionMode() const { return selectionMode_; }
    void setSelectionMode(int mode);
    int HighLight() const { return highLight_; }
    void setHighLight(int v);
    int FocusRect() const { return focusRect_; }
    void setFocusRect(int v) { setLook(focusRect_, v); }
    QString FontName() const { return fontName_; }
    void setFontName(const QString& name);
    double FontSize() const { return fontSize_; }
    void setFontSize(double points);
    bool FontBold() const { return fontBold_; }
    void setFontBold(bool bold);

    // While Redraw is off no view repaints; turning it on shows every change.
    bool Redraw() const { return redraw_; }
    void setRedraw(bool on);
    void Refresh();

    // For views: what a cell shows, without range checks raising.
    bool isValidCell(int row, int col) const {
        return row >= 0 && row < Rows() && col >= 0 && col < cols_;
    }
    const QString& cellText(int row, int col) const;
    CellFormat cellFormat(int row, int col) const;
    int effectiveAlignment(int row, int col) const;
    bool isSelected(int row, int col) const;   // within the selected range
    void setGeometry(const FlexGridGeometry* g) { geometry_ = g; }
    // A view reports its scroll position without raising anything back.
    void syncScroll(int topRow, int leftCol);

signals:
    // The program's events.
    void leaveCell();
    void enterCell();
    void rowColChange();
    void selChange();

    // For views.
    void cellsChanged(int top, int left, int bottom, int right);
    void structureChanged();   // size, fixed counts, widths, heights
    void lookChanged();        // colours, fonts, grid lines
    void currentChanged();     // current cell or selection
    void scrollRequested();    // TopRow or LeftCol set by code
    void redrawChanged(bool on);

private:
    struct RowData {
        std::vector<QString> text;
        std::vector<CellFormat> format;   // empty until a cell of the row is formatted
        int height = -1;
    };

    void checkRow(int row) const;
    void checkCol(int col) const;
    void checkCell(int row, int col) const;
    RowData newRow() const;
    CellFormat& formatAt(int row, int col);
    template <typename F> void forTargetCells(F f);   // current cell or selection
    void moveCurrent(int row, int col, int rowSel, int colSel);
    void clampPositions();
    QRect currentCellRect() const;
    void notifyCells(int top, int left, int bottom, int right);
    void notifyStructure();
    template <typename T> void setLook(T& field, T value) {
        if (field == value) return;
        field = value;
        emit lookChanged();
    }

    std::vector<RowData> rows_;
    int cols_ = 0;
    std::vector<int> colWidth_;
    std::vector<int> colAlignment_;
    std::vector<int> fixedAlignment_;
    int fixedRows_ = 0;
    int fixedCols_ = 0;
    int row_ = 0, col_ = 0, rowSel_ = 0, colSel_ = 0;
    int topRow_ = 0, leftCol_ = 0;
    int fillStyle_ = flexFillSingle;
    int rowHeightMin_ = 0;
    VbColor backColor_ = sysWindow;
    VbColor foreColor_ = sysWindowText;
    VbColor backColorFixed_ = sysButtonFace;
    VbColor foreColorFixed_ = sysButtonText;
    VbColor backColorSel_ = sysHighlight;
    VbColor foreColorSel_ = sysHighlightText;
    VbColor backColorBkg_ = sysAppWorkspace;
    VbColor gridColor_ = 0xC0C0C0;
    VbColor gridColorFixed_ = 0x000000;
    int gridLines_ = 1;
    int selectionMode_ = flexSelectionFree;
    int highLight_ = flexHighlightAlways;
    int focusRect_ = flexFocusLight;
    QString fontName_ = QStringLiteral("Segoe UI");
    double fontSize_ = 9.0;
    bool fontBold_ = false;
    bool redraw_ = true;
    bool pendingStructure_ = false;
    bool pendingCells_ = false;
    const FlexGridGeometry* geometry_ = nullptr;
};

} // namespace ctl
