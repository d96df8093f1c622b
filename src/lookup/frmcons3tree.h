#pragma once
// The tree lookup window: the rows of a lookup statement as a tree of codes
// under one root, one node chosen or several ticked, and the chosen codes
// handed back through the engine's tree-window data.
//
// Two trees: families (V_TA_FAMILIAS), whose parents the database gives, and
// any other statement, where a code hangs under the longest code already in
// the tree that begins it. ArbolConsulta holds the nodes and the rules
// without a display, so tests drive it headless; Lib_FrmCons3Tree is its Qt
// face.
#include "lookup/clscons3.h"
#include "platform/core/steps.h"
#include "platform/ui/uiport.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace lookup {

// The rows of a statement as texts (Null as ""), in the statement's order.
// An empty result when it cannot be opened (the database object has told
// the user).
using LectorFilasArbol = std::function<std::vector<QStringList>(const QString& sql)>;
std::vector<QStringList> leeFilasArbol(const QString& sql);

// Looks a code up in `tabla` (text comparison of the trimmed column with the
// trimmed code, read-only) and gives the found row's `campoDevuelto` value;
// nothing when no row has it.
using BuscadorArbol = std::function<std::optional<QString>(const QString& tabla, const QString& columna,
                                                           const QString& codigo, const QString& campoDevuelto)>;
std::optional<QString> buscaEnTablaArbol(const QString& tabla, const QString& columna, const QString& codigo,
                                         const QString& campoDevuelto);

// The statement of the family tree: code, description and parent code (the
// greatest code before it that is shorter once trimmed; Null for none).
QString sentenciaFamilias();

// The F5 filter of the tree: a condition on the description before the
// ORDER BY part, " and " after an existing WHERE. The typed text keeps its
// own wildcards and has its apostrophes doubled.
QString filtroArbolF5(const QString& sql, const QString& texto);

struct NodoArbol {
    QString clave;    // "A" followed by the code; the root is "A"
    QString texto;    // code + " - " + description; the root "Consulta..."
    int padre = -1;   // index of the parent node; -1 for the root
    bool tildado = false;
};

class ArbolConsulta {
public:
    // How far below a ticked node its branch follows it.
    static constexpr int kNivelesTildados = 6;

    // Removes every node and adds the root.
    void reinicia();
    // Adds a node; a key already in the tree raises 35602 and a parent that
    // does not exist 35601.
    void agrega(const QString& clave, const QString& texto, int padre);
    // Index of the node with the key (case ignored); -1 for none.
    int indiceClave(const QString& clave) const;

    // The automatic tree from rows of code and description: each code under
    // the longest key already in the tree that begins it. A row that cannot
    // be added goes to `onError` (4 again, 5 the next row, else stop).
    void armaAutomatico(const std::vector<QStringList>& filas, const core::ErrorAnswer& onError);
    // The family tree from rows of code, description and parent code.
    void armaFamilias(const std::vector<QStringList>& filas, const core::ErrorAnswer& onError);

    // The first node, in the order added, whose code part or description
    // part begins with `texto` (case ignored); -1 for none.
    int busca(const QString& texto) const;
    // Ticks or clears a node and its branch down to kNivelesTildados levels.
    void tilda(int nodo, bool estado);
    // The code of a node: its key without the leading "A".
    QString codigo(int nodo) const;
    // Whether `nodo` lies below `ancestro`, and how many levels down (0: not).
    int nivelBajo(int nodo, int ancestro) const;

    std::vector<NodoArbol> nodos;
    int seleccionado = 0;
};

// The accept and cancel of the tree window over the engine's data.
// `routine` errors of the accept go to `onError` under "CmdAceptar_Click".
// Returns false when the accept was left (the window stays shown).
bool aceptaArbol(const ArbolConsulta& arbol, DatosVentanaArbol& d, const BuscadorArbol& buscador,
                 const core::ErrorAnswer& onError);
void cancelaArbol(DatosVentanaArbol& d);

class Lib_FrmCons3Tree : public QDialog, public ui::ModalWindow {
    Q_OBJECT
public:
    explicit Lib_FrmCons3Tree(DatosVentanaArbol& datos, LectorFilasArbol lector = leeFilasArbol,
                              BuscadorArbol buscador = buscaEnTablaArbol, QWidget* parent = nullptr);
    ~Lib_FrmCons3Tree() override;

    QString windowName() const override { return QStringLiteral("Lib_FrmCons3Tree"); }
    QWidget* widget() override { return this; }

    ArbolConsulta& arbol() { return arbol_; }
    QTreeWidget* TreeV() const { return tree_; }
    QLineEdit* CmbSearch() const { return busqueda_; }
    QPushButton* CmdAceptar() const { return aceptar_; }
    QPushButton* CmdCancelar() const { return cancelar_; }
    QPushButton* CmdNueva() const { return nueva_; }
    // The statement as the window holds it (F5 extends it).
    QString sql() const { return datos_.sql; }

    void aceptar();
    void cancelar();
    void nuevaBusqueda();
    void filtra();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void carga();
    void arma();
    void muestraNodos();
    void muestraTildes();

    DatosVentanaArbol& datos_;
    LectorFilasArbol lector_;
    BuscadorArbol buscador_;
    ArbolConsulta arbol_;
    std::vector<QTreeWidgetItem*> items_;
    QLineEdit* busqueda_ = nullptr;
    QTreeWidget* tree_ = nullptr;
    QPushButton* aceptar_ = nullptr;
    QPushButton* cancelar_ = nullptr;
    QPushButton* nueva_ = nullptr;
};

// Shows the Qt tree window modally over the data (the engine's tree window
// when no other is installed).
void muestraArbolQt(DatosVentanaArbol& d);

} // namespace lookup
