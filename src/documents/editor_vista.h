#pragma once
// The window both quantity dialogs of a document line share: a toolbar, the
// article label, the grid with its floating edit box, and the Accept and
// Cancel buttons. It only shows the cell editor (editor_celdas.h) over the
// current cell and passes keys and clicks to it; F2 anywhere accepts, Escape
// outside the edit box cancels.
//
// The open edit box belongs to one cell. Before anything else happens in the
// window (a key or a click in the grid, a toolbar button, the acceptance, a
// scroll, a cancel) its leave step runs in one place (dejaCaja): its value is
// checked and stored on its own row and the box closed, with the focus left
// in the grid; a refused value is told once and keeps the box open over its
// cell, which stays current and in view; a cancel drops it.
#include "platform/ui/uiport.h"

#include <QColor>
#include <QDialog>
#include <QStringList>

#include <functional>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolBar;
class QVBoxLayout;

namespace ctl {
class FlexGrid;
class FlexGridView;
}

namespace documents {

class EditorCeldas;

class VentanaEditorCeldas : public QDialog, public ui::ModalWindow {
    Q_OBJECT
public:
    struct Aspecto {
        QString caption;
        QStringList consejosBarra;   // one toolbar button per tooltip
        QString textoAceptar;
        QColor fondoEtiqueta;
    };

    explicit VentanaEditorCeldas(const Aspecto& aspecto, QWidget* parent = nullptr);
    ~VentanaEditorCeldas() override;

    QWidget* widget() override { return this; }

    QLabel* lblArticulo() const { return etiqueta_; }
    QPushButton* CmdAceptar() const { return aceptar_; }
    QPushButton* CmdCancelar() const { return cancelar_; }
    ctl::FlexGridView* MSFlexGrid1() const { return vista_; }
    QLineEdit* TxtEdit() const { return edit_; }
    QToolBar* Toolbar1() const { return barra_; }

    // Runs the acceptance; hides the window when it passed.
    void pulsaAceptar();
    // Every way out without acceptance (Cancel, Escape, the close box)
    // drops what the edit box holds.
    void reject() override;

protected:
    // Shows the dialog's grid and binds its editor; the subclass calls it
    // once its logic exists.
    void enlaza(ctl::FlexGrid& grilla, EditorCeldas& editor);
    // enlaza, then the window centred with its icon, and the logic told how
    // wide letters are in the window's font.
    void prepara(ctl::FlexGrid& grilla, EditorCeldas& editor, std::function<int(int letras)>& anchoLetras);
    // The caption and the article label.
    void muestraTextos(const QString& caption, const QString& etiqueta);
    void ponEtiqueta(const QString& etiqueta);
    // The dialog's own acceptance and toolbar buttons (counted from 1).
    virtual bool aceptar() = 0;
    virtual void botonBarra(int boton) = 0;
    // Shows what the editor holds: the edit box over its cell, or hidden.
    void muestraEditor();
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A key pressed in the open edit box; it never goes on to the grid.
    bool teclaEnCaja(QKeyEvent* e);
    // Tab and Shift+Tab without Ctrl or Alt.
    static bool esTabulador(const QKeyEvent* e);
    // The next (Shift: previous) cell typed in becomes current, the focus
    // in the grid; the box has left its cell already.
    void tabula(const QKeyEvent* e);
    // What calls the leave step: a scroll keeps quiet about a refusal it
    // has told already (one turn of the wheel is many scrolls).
    enum class Origen { Orden, Scroll };
    bool dejaCaja(Origen origen = Origen::Orden);
    // A command of the window, run only once the box has left its cell.
    void orden(const std::function<void()>& hacer);
    bool cajaAbierta() const;
    void tomaTexto();
    // The edited cell current and in view again, the box over it.
    void vuelveALaCaja();
    void celdaALaVista(int fila, int col);
    // Hides the box; the focus it had goes to the grid, not to the next
    // button.
    void ocultaCaja();

    ctl::FlexGrid* grilla_ = nullptr;
    EditorCeldas* editor_ = nullptr;
    QToolBar* barra_ = nullptr;
    QLabel* etiqueta_ = nullptr;
    ctl::FlexGridView* vista_ = nullptr;
    QLineEdit* edit_ = nullptr;
    QPushButton* aceptar_ = nullptr;
    QPushButton* cancelar_ = nullptr;
    QVBoxLayout* capas_ = nullptr;
    bool volviendo_ = false;          // the window's own moves and scrolls
    bool volverAlEntrar_ = false;     // a refused leave: back once the cell moved
    bool rechazoTrasScroll_ = false;  // a scroll's refusal told, nothing done since
};

// The wiring both dialogs share over their logic: its grid and editor shown,
// its acceptance and toolbar buttons, its caption and article label.
template <typename Logica>
class VentanaDeLogica : public VentanaEditorCeldas {
public:
    VentanaDeLogica(const Aspecto& aspecto, QWidget* parent) : VentanaEditorCeldas(aspecto, parent) {
        prepara(logica_.MSFlexGrid1(), logica_.TxtEdit(), logica_.anchoLetras);
    }

    Logica& logica() { return logica_; }
    // Lays out and fills the window from the logic's public variables.
    void CargaDatos() {
        logica_.CargaDatos();
        muestraTextos(logica_.caption(), logica_.lblArticulo);
    }
    // The article label, in place of what CargaDatos put there.
    void setEtiqueta(const QString& texto) {
        logica_.lblArticulo = texto;
        ponEtiqueta(texto);
    }

protected:
    bool aceptar() override { return logica_.CmdAceptar_Click(); }
    void botonBarra(int boton) override { logica_.Toolbar1_ButtonClick(boton); }

    Logica logica_;
};

} // namespace documents
