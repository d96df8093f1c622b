#pragma once
// The window both quantity dialogs of a document line share: a toolbar, the
// article label, the grid with its floating edit box, and the Accept and
// Cancel buttons. It only shows the cell editor (editor_celdas.h) over the
// current cell and passes keys and clicks to it; F2 anywhere accepts, Escape
// outside the edit box cancels.
#include "platform/ui/uiport.h"

#include <QColor>
#include <QDialog>
#include <QStringList>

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

protected:
    // Shows the dialog's grid and binds its editor; the subclass calls it
    // once its logic exists.
    void enlaza(ctl::FlexGrid& grilla, EditorCeldas& editor);
    // The dialog's own acceptance and toolbar buttons (counted from 1).
    virtual bool aceptar() = 0;
    virtual void botonBarra(int boton) = 0;
    // Shows what the editor holds: the edit box over its cell, or hidden.
    void muestraEditor();
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void tomaTexto();
    bool confirmaAlSalir();

    ctl::FlexGrid* grilla_ = nullptr;
    EditorCeldas* editor_ = nullptr;
    QToolBar* barra_ = nullptr;
    QLabel* etiqueta_ = nullptr;
    ctl::FlexGridView* vista_ = nullptr;
    QLineEdit* edit_ = nullptr;
    QPushButton* aceptar_ = nullptr;
    QPushButton* cancelar_ = nullptr;
    QVBoxLayout* capas_ = nullptr;
    bool volviendo_ = false;
};

} // namespace documents
