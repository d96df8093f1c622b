#pragma once
// The list lookup window: the rows of one statement, a search box above each
// column, single choice or check boxes, and the chosen values handed back
// through the engine's window data.
//
// ListaConsulta (listaconsulta.h) holds the window's state and rules without
// a display, so tests drive it headless; Lib_FrmCons3 is its Qt face.
#include "lookup/clscons3.h"
#include "lookup/listaconsulta.h"
#include "platform/ui/uiport.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QScrollBar;

namespace lookup {

class Lib_FrmCons3 : public QDialog, public ui::ModalWindow {
    Q_OBJECT
public:
    // Without a reader the window reads through the main database object, or
    // through the second one when UsarUDBC is set.
    explicit Lib_FrmCons3(DatosVentanaLista& datos, LectorFilasConsulta lector = {}, QWidget* parent = nullptr);
    // Saves the column widths when GrabarCfg is set.
    ~Lib_FrmCons3() override;

    QString windowName() const override { return QStringLiteral("Lib_FrmCons3"); }
    QWidget* widget() override { return this; }

    ListaConsulta& lista() { return lista_; }
    QTreeWidget* ListView1() const { return lista1_; }
    QLineEdit* CmbSearch(int i) const { return i >= 0 && i < int(busquedas_.size()) ? busquedas_[size_t(i)] : nullptr; }
    QPushButton* cmdAceptar() const { return aceptar_; }
    QPushButton* cmdCancelar() const { return cancelar_; }
    QPushButton* CmdNuevo() const { return nuevo_; }
    QPushButton* cmdTodos() const { return todos_; }
    QScrollBar* HScroll1() const;
    // The statement as the window holds it now.
    QString sql() const { return datos_.sql; }

    void aceptar();
    void cancelar();
    void nuevaBusqueda();
    // F5 on search box i.
    void filtra(int i);
    // A click on the header of column `col` (0-based).
    void clickColumna(int col);
    // F12: the selected article reported as a stock shortage.
    void informaFaltante();
    // "N&uevo": the maintenance program of the looked-up table.
    void abreMantenimiento();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void cargaLista();
    void muestraFilas();
    void muestraFila(int i);
    void alineaBusquedas();
    bool teclaLista(QKeyEvent* k);

    DatosVentanaLista& datos_;
    QString sentenciaInicial_;
    int indiceBusqueda_ = 0;   // the search box last used
    LectorFilasConsulta lector_;
    ListaConsulta lista_;
    QLabel* titulo_ = nullptr;
    QPushButton* nuevo_ = nullptr;
    QPushButton* todos_ = nullptr;
    QWidget* tira_ = nullptr;   // the search boxes, over the columns
    std::vector<QLineEdit*> busquedas_;
    QTreeWidget* lista1_ = nullptr;
    QPushButton* aceptar_ = nullptr;
    QPushButton* cancelar_ = nullptr;
    QPushButton* nueva_ = nullptr;
};

// Shows the Qt list window modally over the data (the engine's list window
// when no other is installed).
void muestraListaQt(DatosVentanaLista& d);

} // namespace lookup
