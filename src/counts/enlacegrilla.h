#pragma once
// Binds a count sheet to the window's paged grid (QvDbGrid): the grid's
// events run the sheet's editing routines, the floating edit box shows what
// the sheet's TxtEdit holds and lies over the current cell, and the sheet's
// lines load into the grid page by page. The window creates the sheet over
// the grid's inner flex grid and one EnlaceGrilla for both.
#include "counts/planilla.h"

#include <QObject>

#include <optional>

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

    // A place in the grid: the current line and column and the first line
    // shown, and which sheet line stood there (its ID, else its article):
    // a reload orders the lines by ID, so a line added below others moves.
    struct Posicion {
        int fila = 0, col = 0, arriba = 0;
        QString id, articulo;
    };
    Posicion posicion() const;
    // The place of row `fila`, in the present column and scroll.
    Posicion posicionEn(int fila) const;
    // Moves there: to the same line when the grid holds it (kept where it
    // stood on the screen), else to the same row, within the grid's lines;
    // the move raises the cell events, so the banner and the highlight
    // follow.
    void vaA(const Posicion& p);
    // While one lives, every load of the sheet's lines into the grid ends on
    // its place instead of the title row: a reload after deleting lines, an
    // import or a revaluation leaves the clerk where he was.
    class ConservaPosicion {
    public:
        ConservaPosicion(EnlaceGrilla& e, const Posicion& p);
        ~ConservaPosicion();
        ConservaPosicion(const ConservaPosicion&) = delete;
        ConservaPosicion& operator=(const ConservaPosicion&) = delete;

    private:
        EnlaceGrilla& e_;
        std::optional<Posicion> antes_;
    };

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
    std::optional<Posicion> conservada_;   // where the next loads end

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
};

} // namespace counts
