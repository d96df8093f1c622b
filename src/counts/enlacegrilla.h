#pragma once
// Binds a count sheet to the window's paged grid (QvDbGrid): the grid's
// events run the sheet's editing routines, the floating edit box shows what
// the sheet's TxtEdit holds and lies over the current cell, and the sheet's
// lines load into the grid page by page. The window creates the sheet over
// the grid's inner flex grid and one EnlaceGrilla for both.
#include "counts/planilla.h"

#include <QObject>

namespace grid {
class QvDbGrid;
}

namespace counts {

// A page of stored lines as the sheet grid shows them: the count titles as
// laid out, the article and barcode columns without the leading blanks of
// their stored form (right-aligned in 25 characters), and the difference in
// the form a typed count gives it (textoDiferencia).
void muestraPaginaGrilla(ctl::FlexGrid& g);

class EnlaceGrilla : public QObject {
    Q_OBJECT
public:
    EnlaceGrilla(grid::QvDbGrid& grilla, Planilla& planilla, QObject* parent = nullptr);

    // The sheet's edit box shown in the grid's box (text, visibility, caret,
    // place over the current cell), and the box's text read back.
    void muestraEdit();
    void leeEdit();
    // After a key in the shown box: the box follows what the sheet's
    // routines changed (hidden, emptied, opened) and is otherwise left as
    // the typing left it, caret and selection included.
    void sigueEdit();
    // The shown box's text into the current cell, then the box hidden.
    void vuelcaEdit();
    // The shown box's value stored (validated as by the accept key) in the
    // cell being left, then the box hidden.
    void guardaEdit();

    // The description column gives up width (down to 15 of its 40 letters)
    // so that the columns up to "Diferencia" fit the grid; it takes it back
    // when the grid grows.
    void ajustaDescripcion();

signals:
    // The command bar's lookup item follows the current column.
    void consultaHabilitada(bool habilitada);

private:
    grid::QvDbGrid& qv_;
    Planilla& p_;
    bool guardando_ = false;
    bool ajustando_ = false;
    int anchoPedido_ = 0;   // the description's width as the layout or a load set it
    int anchoPuesto_ = -1;  // the width this binding last gave it

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
};

} // namespace counts
