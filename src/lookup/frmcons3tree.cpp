/*
 * Turns the rows of a statement into a tree of codes and hands the chosen code, or the ticked
 * ones, back through DatosVentanaArbol. ArbolConsulta keeps the tree as a flat vector in which a
 * node names its parent by index, and its building, search and ticking need no widget.
 * Lib_FrmCons3Tree mirrors that vector in a QTreeWidget, with items_ and nodos matching index by
 * index. Loading runs from the reader through one of two builders to muestraNodos; selection and
 * ticks flow back into the model by signals. Accepting works from the model alone, so the model
 * must be up to date before aceptaArbol runs.
 */
#include "lookup/frmcons3tree.h"

#include "db/dbdll.h"
#include "db/errordialogs.h"
#include "lookup/listaconsulta.h"
#include "lookup/subconsultalike.h"
#include "lookup/teclas.h"
#include "platform/ado/recordset.h"
#include "platform/companion/utiles.h"
#include "platform/controls/errors.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace lookup {

namespace {

const QString& textoRaizArbol() {
    static const QString t = QStringLiteral("Consulta...");
    return t;
}

int respuestaArbol(const core::VbError& e, const char* rutina) {
    return db::ManejoErrores(e, db::EstiloErrorPorDefecto, QString::fromLatin1(rutina));
}

} // namespace

// ---- Reading -----------------------------------------------------------------

std::vector<QStringList> leeFilasArbol(const QString& sql) {
    // Rows keep at most three columns, the most the builders use: code, description and, for
    // families, the parent's code. A narrower statement gives shorter rows, which the builders
    // read with value(), so a missing column counts as empty text.
    std::vector<QStringList> filas;
    db::DB_Dll& base = db::gBaseDatos();
    const vexalon2::Utiles utiles;
    ado::Recordset rs;
    QString sentencia = sql;
    base.AbrirRecordset(sentencia, rs, &base.gCnn, 0, 1, -1, true);
    // A State of 0 is a closed recordset: there is nothing to read or to close, and the tree ends
    // up with its root alone.
    if (rs.State() == 0)
        return filas;
    const long n = std::min<long>(rs.Fields().Count(), 3);
    while (!rs.Eof()) {
        QStringList fila;
        for (long i = 0; i < n; ++i)
            fila << utiles.ValorCampo(rs.Fields(i).Value()).text();
        filas.push_back(fila);
        rs.MoveNext();
    }
    base.CierraRecordset(rs);
    return filas;
}

std::optional<QString> buscaEnTablaArbol(const QString& tabla, const QString& columna, const QString& codigo,
                                         const QString& campoDevuelto) {
    // No value means that no row matched; a row whose field is empty still gives an engaged
    // optional with empty text. The CODIGO case in aceptaArbol relies on the difference to decide
    // whether to try a second table.
    db::DB_Dll& base = db::gBaseDatos();
    ado::Recordset rs;
    if (!base.ExisteEnTabla(tabla, codigo, columna, &rs, 8, QString(), true))
        return std::nullopt;
    const vexalon2::Utiles utiles;
    const QString valor = utiles.ValorCampo(rs.Fields(campoDevuelto).Value()).text();
    base.CierraRecordset(rs);
    return valor;
}

// The relative column is the highest code that is both shorter and sorted lower. With 01, 0101, 02
// and 0201, the row 0201 has 01 and 02 as candidates and the descending order picks 02. The outer
// ORDER BY matters as well: it puts 02 ahead of 0201, and armaFamilias can only attach a row to a
// parent already added.
QString sentenciaFamilias() {
    return QStringLiteral("SELECT     TOP 100 PERCENT IdFamilia, Descripcion, ") +
           QStringLiteral("(SELECT     TOP 1 idfamilia FROM @Admin_v_ta_familias a  ") +
           QStringLiteral(" Where a.IdFamilia < b.IdFamilia And (Len(LTrim(RTrim(a.IdFamilia))) < "
                          "Len(LTrim(RTrim(b.IdFamilia)))) ") +
           QStringLiteral(" ORDER BY idfamilia DESC) AS [relative] FROM dbo.V_TA_FAMILIAS b Where IdFamilia<>'' "
                          "ORDER BY IdFamilia");
}

// Inserts the condition ahead of the ORDER BY, since SQL does not accept it after. "SELECT a FROM
// t ORDER BY a" searched for "pan" becomes "SELECT a FROM t  where Descripcion like '%pan%' ORDER
// BY a". When the statement already has its own WHERE, the condition is joined with "and", so
// filtering a filtered statement narrows it further.
QString filtroArbolF5(const QString& sql, const QString& texto) {
    QString cabeza = sql;
    QString cola;
    const qsizetype orden = clausulaPropia(sql, QLatin1StringView("ORDER"), QLatin1StringView("BY"));
    if (orden >= 0) {
        cabeza = sql.left(orden);
        cola = sql.mid(orden);
    }
    const QString conector =
        clausulaPropia(sql, QLatin1StringView("WHERE")) >= 0 ? QStringLiteral(" and ") : QStringLiteral(" where ");
    return cabeza + conector + QStringLiteral("Descripcion like '%") + textoParaLike(texto) + QStringLiteral("%' ") +
           cola;
}

// ---- Nodes ---------------------------------------------------------------------

void ArbolConsulta::reinicia() {
    // The root is always index 0 and the only node with parent -1. Its key is the bare "A" that
    // starts each code's key, so it is a prefix of them all and also what an empty parent code
    // resolves to.
    nodos.clear();
    nodos.push_back(NodoArbol{QStringLiteral("A"), textoRaizArbol(), -1, false});
    seleccionado = 0;
}

int ArbolConsulta::indiceClave(const QString& clave) const {
    for (size_t i = 0; i < nodos.size(); ++i)
        if (nodos[i].clave.compare(clave, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// The parent must already be in the vector, so a node's parent index is always lower than its own;
// muestraNodos depends on that order. Keys are unique without regard to case. Both violations
// raise an error, which the builders let runStep pass to onError.
void ArbolConsulta::agrega(const QString& clave, const QString& texto, int padre) {
    if (padre < 0 || size_t(padre) >= nodos.size())
        ctl::raiseError(ctl::err::ElementNotFound);
    if (indiceClave(clave) >= 0)
        ctl::raiseError(ctl::err::KeyNotUnique);
    nodos.push_back(NodoArbol{clave, texto, padre, false});
}

// Derives the hierarchy from the codes themselves. For 1, 11, 112 and 12 the keys are A1, A11,
// A112 and A12: A112 begins with both A1 and A11 and goes under the longer, while A12 goes under
// A1. Only nodes already added are candidates, so a shorter code has to come before the codes it
// should hold.
void ArbolConsulta::armaAutomatico(const std::vector<QStringList>& filas, const core::ErrorAnswer& onError) {
    reinicia();
    for (const QStringList& fila : filas) {
        const bool seguir = core::runStep(
            [&] {
                const QString codigo = fila.value(0);
                const QString clave = QStringLiteral("A") + codigo;
                // The longest key that begins this one; the first found of
                // equal length, the root at least.
                int padre = 0;
                for (size_t i = 1; i < nodos.size(); ++i) {
                    if (nodos[i].clave.size() > nodos[size_t(padre)].clave.size() &&
                        clave.startsWith(nodos[i].clave, Qt::CaseInsensitive))
                        padre = int(i);
                }
                agrega(clave, codigo + QStringLiteral(" - ") + fila.value(1), padre);
            },
            onError);
        // A false answer ends the build but keeps the nodes added so far; otherwise the loop goes
        // on with the next row.
        if (!seguir)
            return;
    }
}

void ArbolConsulta::armaFamilias(const std::vector<QStringList>& filas, const core::ErrorAnswer& onError) {
    reinicia();
    for (const QStringList& fila : filas) {
        const bool seguir = core::runStep(
            [&] {
                const QString codigo = fila.value(0);
                // An empty relative gives the key "A", the root. A relative that was not added
                // gives -1, which agrega rejects with ElementNotFound.
                const int padre = indiceClave(QStringLiteral("A") + fila.value(2));
                agrega(QStringLiteral("A") + codigo, codigo + QStringLiteral(" - ") + fila.value(1), padre);
            },
            onError);
        if (!seguir)
            return;
    }
}

// Returns the first node, in insertion order, whose code or description begins with the text,
// ignoring case. "01 - Pan - Blanco" splits at the first hyphen into "01" and "Pan - Blanco". The
// root has no hyphen, so its whole text counts as description; an empty search text therefore
// matches the root.
int ArbolConsulta::busca(const QString& texto) const {
    for (size_t i = 0; i < nodos.size(); ++i) {
        const QString& t = nodos[i].texto;
        const qsizetype guion = t.indexOf(u'-');
        const QString codigoParte = guion < 0 ? QString() : t.left(guion).trimmed();
        const QString descripcionParte = guion < 0 ? t.trimmed() : t.mid(guion + 1).trimmed();
        if (codigoParte.startsWith(texto, Qt::CaseInsensitive) ||
            descripcionParte.startsWith(texto, Qt::CaseInsensitive))
            return int(i);
    }
    return -1;
}

// Counts the steps up from nodo to ancestro: 1 for a child, 2 for a grandchild. The node itself
// and a node outside the branch both give 0, so callers must test for at least 1 to mean "below".
int ArbolConsulta::nivelBajo(int nodo, int ancestro) const {
    int nivel = 0;
    for (int n = nodo; n >= 0 && size_t(n) < nodos.size(); n = nodos[size_t(n)].padre) {
        if (n == ancestro)
            return nivel;
        ++nivel;
    }
    return 0;
}

void ArbolConsulta::tilda(int nodo, bool estado) {
    if (nodo < 0 || size_t(nodo) >= nodos.size())
        return;
    nodos[size_t(nodo)].tildado = estado;
    for (size_t i = 0; i < nodos.size(); ++i) {
        const int nivel = nivelBajo(int(i), nodo);
        // Descendants deeper than kNivelesTildados keep their own mark, and ancestors are not
        // touched.
        if (nivel >= 1 && nivel <= kNivelesTildados)
            nodos[i].tildado = estado;
    }
}

// Drops the leading "A" of the key. The root and an index out of range both give empty text.
QString ArbolConsulta::codigo(int nodo) const {
    if (nodo < 0 || size_t(nodo) >= nodos.size())
        return QString();
    return nodos[size_t(nodo)].clave.mid(1);
}

// ---- Accept and cancel -------------------------------------------------------------

bool aceptaArbol(const ArbolConsulta& arbol, DatosVentanaArbol& d, const BuscadorArbol& buscador,
                 const core::ErrorAnswer& onError) {
    const QString campo = d.CampoDevuelto.trimmed();
    const auto es = [&](const char* nombre) { return campo.compare(QLatin1String(nombre), Qt::CaseInsensitive) == 0; };
    if (!d.CheckBoxes) {
        // Single choice: the selected code is looked up again in the table that belongs to the
        // requested column, and CampoDevuelto is read from the row found.
        return core::runStep(
            [&] {
                const QString codigo = arbol.codigo(arbol.seleccionado);
                std::optional<QString> hallado;
                if (es("IDFAMILIA")) {
                    hallado = buscador(QStringLiteral("@admin_V_TA_FAMILIAS"), QStringLiteral("IDFAMILIA"), codigo,
                                       d.CampoDevuelto);
                } else if (es("IDPOSICION")) {
                    hallado =
                        buscador(QStringLiteral("MA_POSICIONES"), QStringLiteral("IDPOSICION"), codigo, d.CampoDevuelto);
                } else if (es("CODIGO")) {
                    // The same column name serves two tables; MA_CUENTAS is asked only when
                    // TA_CCOSTO has no such code.
                    hallado = buscador(QStringLiteral("TA_CCOSTO"), QStringLiteral("CODIGO"), codigo, d.CampoDevuelto);
                    if (!hallado)
                        hallado =
                            buscador(QStringLiteral("MA_CUENTAS"), QStringLiteral("CODIGO"), codigo, d.CampoDevuelto);
                } else {
                    return;   // a column the tree does not know: nothing changes
                }
                // A code that is not found clears the previous value, whereas the early return
                // above leaves it as it was.
                d.ValorDevuelto = hallado.value_or(QString());
            },
            onError);
    }
    // Valores may be disengaged, as cancelaArbol leaves it; it needs a list before anything is
    // appended.
    if (!d.Valores)
        d.Valores = QList<vb::Value>();
    for (size_t i = 0; i < arbol.nodos.size(); ++i) {
        if (!arbol.nodos[i].tildado)
            continue;
        const bool seguir = core::runStep(
            [&] {
                const QString codigo = arbol.codigo(int(i));
                // Here the code in the key is itself the value, so no table is read. Positions
                // below are looked up, and a ticked one that is not found adds nothing.
                if (es("IDFAMILIA") || es("CODIGO")) {
                    d.Valores->append(vb::Value(codigo.trimmed()));
                } else if (es("IDPOSICION")) {
                    if (const auto v = buscador(QStringLiteral("MA_POSICIONES"), QStringLiteral("IDPOSICION"), codigo,
                                                d.CampoDevuelto))
                        d.Valores->append(vb::Value(*v));
                }
            },
            onError);
        if (!seguir)
            return false;
    }
    return true;
}

void cancelaArbol(DatosVentanaArbol& d) {
    d.ValorDevuelto = QString();
    // Leaves no list at all, which a caller can tell from the empty list that carga sets.
    d.Valores.reset();
}

// ---- Qt window -----------------------------------------------------------------------

Lib_FrmCons3Tree::Lib_FrmCons3Tree(DatosVentanaArbol& datos, LectorFilasArbol lector, BuscadorArbol buscador,
                                   QWidget* parent)
    : QDialog(parent, Qt::Tool), datos_(datos), lector_(std::move(lector)), buscador_(std::move(buscador)) {
    setObjectName(QStringLiteral("Lib_FrmCons3Tree"));
    setWindowTitle(textoRaizArbol());
    resize(5910 / 15, 4755 / 15);

    auto* raiz = new QVBoxLayout(this);
    busqueda_ = new QLineEdit(this);
    busqueda_->setObjectName(QStringLiteral("CmbSearch"));
    busqueda_->setToolTip(QStringLiteral("F5 realiza nueva busqueda"));
    // Lets eventFilter see the keys of the search box before the line edit handles them.
    busqueda_->installEventFilter(this);
    raiz->addWidget(busqueda_);

    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("TreeV"));
    tree_->setHeaderHidden(true);
    tree_->setRootIsDecorated(true);
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    raiz->addWidget(tree_, 1);

    auto* botones = new QHBoxLayout;
    aceptar_ = new QPushButton(QStringLiteral("&Aceptar"), this);
    cancelar_ = new QPushButton(QStringLiteral("&Cancelar"), this);
    nueva_ = new QPushButton(QStringLiteral("&Nueva Busqueda"), this);
    aceptar_->setDefault(true);
    botones->addWidget(aceptar_);
    botones->addWidget(cancelar_);
    botones->addWidget(nueva_);
    raiz->addLayout(botones);
    setTabOrder(busqueda_, tree_);
    setTabOrder(tree_, aceptar_);
    setTabOrder(aceptar_, cancelar_);
    setTabOrder(cancelar_, nueva_);

    connect(aceptar_, &QPushButton::clicked, this, &Lib_FrmCons3Tree::aceptar);
    connect(cancelar_, &QPushButton::clicked, this, &Lib_FrmCons3Tree::cancelar);
    connect(nueva_, &QPushButton::clicked, this, &Lib_FrmCons3Tree::nuevaBusqueda);
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this] { aceptar(); });
    // Translates the current item into a node index. A null item matches no entry, so the last
    // selection stays.
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* actual) {
        for (size_t i = 0; i < items_.size(); ++i)
            if (items_[i] == actual)
                arbol_.seleccionado = int(i);
    });
    connect(tree_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
        for (size_t i = 0; i < items_.size(); ++i) {
            if (items_[i] != item)
                continue;
            const bool estado = item->checkState(0) == Qt::Checked;
            // itemChanged reports other changes to an item too; only a state that differs from the
            // model is a new tick. The model then spreads it down the branch, and muestraTildes
            // redraws the marks.
            if (estado != arbol_.nodos[i].tildado) {
                arbol_.tilda(int(i), estado);
                muestraTildes();
            }
            return;
        }
    });
    connect(busqueda_, &QLineEdit::textChanged, this, [this](const QString& t) {
        // Moving the current item also updates arbol_.seleccionado through currentItemChanged, so
        // typing alone can choose what aceptar returns. Text without a match leaves the selection
        // where it is.
        const int n = arbol_.busca(t);
        if (n >= 0 && size_t(n) < items_.size()) {
            tree_->setCurrentItem(items_[size_t(n)]);
            tree_->scrollToItem(items_[size_t(n)]);
        }
    });

    // Comes last because it fills tree_, which must already exist.
    carga();
}

Lib_FrmCons3Tree::~Lib_FrmCons3Tree() { arbol_.nodos.clear(); }

void Lib_FrmCons3Tree::carga() {
    // Starts the result list afresh; nuevaBusqueda calls arma directly to avoid this.
    datos_.Valores = QList<vb::Value>();
    arma();
}

void Lib_FrmCons3Tree::arma() {
    const auto trap = [](const char* rutina) {
        return [rutina](const core::VbError& e) { return respuestaArbol(e, rutina); };
    };
    if (datos_.sql.contains(QLatin1String("v_ta_familias"), Qt::CaseInsensitive)) {
        // armaFamilias reads the parent from a third column, which this statement supplies.
        datos_.sql = sentenciaFamilias();
        arbol_.armaFamilias(lector_(datos_.sql), trap("ArmarTreeVFamilias"));
    } else {
        arbol_.armaAutomatico(lector_(datos_.sql), trap("ArmarTreeVAutomatico"));
    }
    muestraNodos();
}

void Lib_FrmCons3Tree::muestraNodos() {
    // Clearing the tree deletes the items that items_ still points to, and refilling it would fire
    // the selection and tick handlers halfway through. With signals blocked, the model stays the
    // source and the widget the copy.
    const QSignalBlocker bloqueo(tree_);
    tree_->clear();
    items_.clear();
    for (const NodoArbol& n : arbol_.nodos) {
        // items_ already holds the parent, since agrega only accepts parents added earlier.
        QTreeWidgetItem* item = n.padre < 0 ? new QTreeWidgetItem(tree_, QStringList{n.texto})
                                            : new QTreeWidgetItem(items_[size_t(n.padre)], QStringList{n.texto});
        // An item shows a check box only once it has a check state, so single choice must never
        // set one.
        if (datos_.CheckBoxes)
            item->setCheckState(0, n.tildado ? Qt::Checked : Qt::Unchecked);
        items_.push_back(item);
    }
    if (!items_.empty()) {
        items_.front()->setExpanded(true);
        tree_->setCurrentItem(items_[size_t(arbol_.seleccionado)]);
    }
}

void Lib_FrmCons3Tree::muestraTildes() {
    if (!datos_.CheckBoxes)
        return;
    // Without the block, each setCheckState that changes a mark would reenter the itemChanged
    // handler while the marks are only partly redrawn.
    const QSignalBlocker bloqueo(tree_);
    for (size_t i = 0; i < items_.size(); ++i)
        items_[i]->setCheckState(0, arbol_.nodos[i].tildado ? Qt::Checked : Qt::Unchecked);
}

void Lib_FrmCons3Tree::aceptar() {
    const bool hecho = aceptaArbol(arbol_, datos_, buscador_, [](const core::VbError& e) {
        return respuestaArbol(e, "CmdAceptar_Click");
    });
    // When the error answer stops the step, the window stays open for another try.
    if (hecho)
        accept();
}

void Lib_FrmCons3Tree::cancelar() {
    // The results are cleared before the dialog closes, so the caller finds them empty once the
    // modal run returns.
    cancelaArbol(datos_);
    reject();
}

void Lib_FrmCons3Tree::nuevaBusqueda() {
    // The F5 conditions and the ticked values stay.
    arma();
}

void Lib_FrmCons3Tree::filtra() {
    datos_.sql = filtroArbolF5(datos_.sql, busqueda_->text());
    {
        // Emptying the box would otherwise emit textChanged and search a tree that is about to be
        // rebuilt.
        const QSignalBlocker bloqueo(busqueda_);
        busqueda_->clear();
    }
    carga();
}

bool Lib_FrmCons3Tree::eventFilter(QObject* o, QEvent* e) {
    // Returning true consumes the key, so the line edit never receives it.
    if (o == busqueda_ && e->type() == QEvent::KeyPress
        && teclaEnBusqueda(*static_cast<QKeyEvent*>(e), *tree_, [this] { filtra(); }))
        return true;
    return QDialog::eventFilter(o, e);
}

void Lib_FrmCons3Tree::keyPressEvent(QKeyEvent* e) {
    // The window's own keys go first because QDialog answers Escape with a plain reject, which
    // does not clear the results as cancelar does.
    if (teclaEnVentana(*e, [this] { cancelar(); }, [this] { aceptar(); }))
        return;
    QDialog::keyPressEvent(e);
}

void muestraArbolQt(DatosVentanaArbol& d) {
    // The window works on d by reference, so the results outlive this local object.
    Lib_FrmCons3Tree ventana(d);
    ui::port().runModal(ventana);
}

} // namespace lookup
