#pragma once
// What a window's saved state needs of the paged data grid: its page size,
// the user's chosen columns and the widths of its inner flex grid's columns.
//
// The grid control implements this interface next to its widget class and
// declares the type name "QvDbGrid" (ctl::setTypeName), by which the saving
// and restoring of window state recognise it (case ignored) before asking
// for the interface.
#include "platform/controls/flexgrid.h"

#include <QString>
#include <QtGlobal>

namespace grid {

class QvDbGridState {
public:
    virtual ~QvDbGridState() = default;

    // Rows per page (4000 as designed). Setting stores the value and reports
    // the property as changed to the control's host; it does not reload.
    virtual qint32 PageSize() const = 0;
    virtual void setPageSize(qint32 filas) = 0;

    // The user's chosen columns. Setting stores the text and reports the
    // property as changed; it does not reload.
    virtual QString CamposSel() const = 0;
    virtual void setCamposSel(const QString& campos) = 0;

    // The inner flex grid: Cols, and ColWidth(i) in twips for columns from 0.
    // nullptr until the control has initialised.
    virtual ctl::FlexGrid* MsFlexGrid() const = 0;
};

} // namespace grid
