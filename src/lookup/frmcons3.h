#pragma once
// The list lookup window: the rows of one statement, a search box above each
// column, single choice or check boxes, and the chosen values handed back
// through the engine's window data.
//
// ListaConsulta holds the window's state and rules without a display, so
// tests drive it headless; Lib_FrmCons3 is its Qt face.
#include "lookup/clscons3.h"
#include "platform/ui/uiport.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QHBoxLayout;

namespace lookup {

// The result of a statement: column captions (field names) and the rows as
// the list shows them (first column trimmed).
struct FilasConsulta {
    QStringList columnas;
    std::vector<QStringList> filas;
};
// Reads a statement on the main database object; an empty result when it
// cannot be opened (the database object has told the user).
FilasConsulta leeFilasConsulta(const QString& sql);

// The F5 filter: `sql` narrowed by the text of the search box of the field
// `campo` (" and " after an existing WHERE, before any ORDER BY or GROUP BY
// part). Word mode matches the words in order anywhere; prefix mode matches
// the beginning, a "*" typed standing for any text (the box then shows "%":
// `texto` receives it). Apostrophes are doubled.
QString filtroF5(const QString& sql, const QString& campo, QString& texto, bool modoPalabras);

class ListaConsulta {
public:
    // Loads the rows of the data's statement (through `lector`) or the rows
    // the option choosers give.
    void carga(const DatosVentanaLista& d, const std::function<FilasConsulta(const QString&)>& lector);

    // 1-based index of the first column whose caption, trimmed, equals
    // `columna` trimmed (case ignored); 0 for none.
    int IndiceColumna(const QString& columna) const;

    // Selects the first row whose value in column `col` (0-based) begins
    // with `texto` (case ignored); -1 when none.
    int busca(int col, const QString& texto);
    // Inverts the tick of every row.
    void marcarTodos();

    // Accepting and cancelling as the engine reads them back.
    void acepta(DatosVentanaLista& d) const;
    static void cancela(DatosVentanaLista& d);

    QStringList columnas;
    std::vector<QStringList> filas;
    std::vector<bool> tildes;
    int seleccionada = -1;
    bool checkBoxes = false;

private:
    QString valor(int fila, int columna1) const;
};

class Lib_FrmCons3 : public QDialog, public ui::ModalWindow {
    Q_OBJECT
public:
    explicit Lib_FrmCons3(DatosVentanaLista& datos,
                          std::function<FilasConsulta(const QString&)> lector = leeFilasConsulta,
                          QWidget* parent = nullptr);
    // Saves the column widths when GrabarCfg is set.
    ~Lib_FrmCons3() override;

    QString windowName() const override { return QStringLiteral("Lib_FrmCons3"); }
    QWidget* widget() override { return this; }

    ListaConsulta& lista() { return lista_; }
    QTreeWidget* ListView1() const { return lista1_; }
    QLineEdit* CmbSearch(int i) const { return i >= 0 && i < int(busquedas_.size()) ? busquedas_[size_t(i)] : nullptr; }
    QPushButton* cmdAceptar() const { return aceptar_; }
    QPushButton* cmdCancelar() const { return cancelar_; }

    void aceptar();
    void cancelar();
    void nuevaBusqueda();
    // F5 on search box i.
    void filtra(int i);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void cargaLista();
    void muestraFilas();

    DatosVentanaLista& datos_;
    QString sentenciaInicial_;
    int indiceBusqueda_ = 0;   // the search box last used
    std::function<FilasConsulta(const QString&)> lector_;
    ListaConsulta lista_;
    QLabel* titulo_ = nullptr;
    QPushButton* todos_ = nullptr;
    QHBoxLayout* tira_ = nullptr;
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
