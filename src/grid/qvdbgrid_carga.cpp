// Loading the grid: the fields of the statement, the count and page list,
// one page into the inner grid, and the decorations of a loaded page (row
// numbers, page totals, final total, widths, bars).
#include "grid/qvdbgrid.h"

#include "app/texto.h"
#include "db/dbdll.h"
#include "db/errordialogs.h"
#include "grid/sentencias.h"
#include "platform/controls/units.h"
#include "platform/core/steps.h"
#include "platform/ui/uiport.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>

namespace grid {

namespace {

// The int that ManejoErrores returns goes back to runStep or runSteps as the handler's answer. The
// lambdas below differ only in the routine name they pass, and some pass an empty one.
int manejo(const core::VbError& e, const QString& rutina) {
    return db::ManejoErrores(e, db::EstiloErrorPorDefecto, rutina);
}

// The provider text decides, in any letter case. On Oracle CargarPaginas skips the counting
// statement and reads the whole result, and cargaPagina marks the page request and its context as
// Oracle.
bool esOracle() {
    return db::gBaseDatos().gProveedor.contains(QStringLiteral("ORACLE"), Qt::CaseInsensitive);
}

// Width in twips of `n` times "X" in the grid's font.
int anchoX(const ctl::FlexGrid& g, int n) {
    // The measure uses the grid's own font and size, so widths follow a font change only when they
    // are computed again. The pixels become twips because ColWidth is set in twips.
    QFont f(g.FontName());
    f.setPointSizeF(g.FontSize());
    return QFontMetrics(f).horizontalAdvance(QString(n, QLatin1Char('X'))) * ctl::TwipsPerPixel;
}

// Wait cursor for the life of the object. Qt stacks override cursors, so the restore in the
// destructor must match the set exactly; tying both to a scope keeps them paired on early returns
// and exceptions too.
class Reloj {
public:
    Reloj() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Reloj() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// Opens the statement only to copy the name and type of its fields, then closes it. When it does
// not open the list comes back empty, and `abierto` lets a caller tell that from a result without
// fields.
std::vector<CampoSql> QvDbGrid::leeCampos(const QString& sql, bool* abierto) {
    std::vector<CampoSql> r;
    db::DB_Dll& d = db::gBaseDatos();
    ado::Recordset rs;
    QString s = sql;
    d.AbrirRecordset(s, rs, nullptr, 0, 1, -1, true);
    if (abierto)
        *abierto = rs.State() == ado::adStateOpen;
    if (rs.State() != ado::adStateOpen)
        return r;
    const ado::Fields f = rs.Fields();
    for (long i = 0; i < f.Count(); ++i)
        r.push_back({f.Item(i).Name(), f.Item(i).Type()});
    d.CierraRecordset(rs);
    return r;
}

bool QvDbGrid::cierraEdicion() {
    // isHidden() looks at the box's own flag, not at whether the window is on screen, so a box
    // opened in a window not yet shown still counts as open.
    if (txtEdit1_->isHidden())
        return true;
    // Starts as true so that a grid whose host does not handle the signal counts as delivered. The
    // answer is read right after the emit, so the handler must run directly and not through a
    // queued connection.
    bool entregado = true;
    emit txtEditPendiente(entregado);
    txtEdit1_->hide();
    return entregado;
}

void QvDbGrid::sigueEdicion() {
    if (txtEdit1_->isHidden())
        return;
    // The box's cell is the current one until the box is left (leaving a
    // cell hands the box over first).
    const QRect t = view_->cellRectTwips(grid_->Row(), grid_->Col());
    const QRect celda(ctl::toPixels(t.x()), ctl::toPixels(t.y()), ctl::toPixels(t.width()), ctl::toPixels(t.height()));
    // The whole cell must fit in the viewport. A cell cut by even one pixel at an edge counts as
    // out of sight, and its box is handed over and closed.
    if (view_->viewport()->geometry().contains(celda)) {
        txtEdit1_->setGeometry(celda);
        return;
    }
    cierraEdicion();
}

void QvDbGrid::muestraCeldaActual() {
    const ctl::FlexGrid& g = *grid_;
    // The model index leaves out the fixed rows and columns: with one of each, grid cell (5, 3) is
    // index (4, 2). A current cell in the title row or the number column gives a negative value
    // and there is nothing to scroll to.
    const int fila = g.Row() - g.FixedRows(), col = g.Col() - g.FixedCols();
    if (fila < 0 || col < 0 || !g.isValidCell(g.Row(), g.Col()) || !view_->model())
        return;
    const QModelIndex celda = view_->model()->index(fila, col);
    if (celda.isValid())
        view_->scrollTo(celda, QAbstractItemView::EnsureVisible);
}

// Starts a statement from scratch: controls first, then the table name, the counters, the fields
// and the column choice, and last CargarPaginas, which counts and shows page 1. The state must be
// reset before CargarCampos and CargarPaginas, since both read it.
void QvDbGrid::LoadQvDBGrid() {
    // Comes first, while the rows and current cell are still those the text was typed on. The
    // result is not used: a host that refuses the value does not stop the load.
    cierraEdicion();
    // These statements get neither the column chooser nor the ordering controls. Both properties
    // are overwritten, not just the widgets, so they stay so for later loads until the host sets
    // them again. The words are matched with a blank on each side.
    if (contiene(sql_, QStringLiteral(" join ")) || contiene(sql_, QStringLiteral(" group by "))) {
        columnas_ = false;
        ocultarOrdenar_ = true;
    }
    core::runStep([&] { equivalencias_ = Equias(sql_); },
                  [](const core::VbError& e) { return manejo(e, QStringLiteral("Equias")); });
    setEnabled(true);
    cmdColumnas_->setVisible(columnas_);
    for (QWidget* w : {static_cast<QWidget*>(imgOrdenN_), static_cast<QWidget*>(imgOrdenDesc_),
                       static_cast<QWidget*>(imgOrdenAsc_), static_cast<QWidget*>(btnOrden_)})
        w->setVisible(!ocultarOrdenar_);
    // The blank ends the table name when nothing follows it, so the search below finds where it
    // stops. Each load adds another, which is why the statement is compared trimmed with
    // sqlOrdenado_.
    sql_ += QStringLiteral(" ");
    {
        // The table is everything between FROM and where, or only the first word after FROM when
        // there is no where. "SELECT a FROM t where x = 1" gives f = 8, the rest "t where x = 1"
        // and the table "t"; the 6 is the length of " FROM ".
        const int f = posicion(sql_, QStringLiteral(" FROM "));
        const QString resto = f < 0 ? QString() : sql_.mid(f + 6);
        const int w = posicion(resto, QStringLiteral(" where"));
        if (w >= 0) {
            tablaGrid_ = resto.left(w).trimmed();
        } else {
            const int b = int(resto.indexOf(QLatin1Char(' ')));
            tablaGrid_ = (b < 0 ? resto : resto.left(b)).trimmed();
        }
    }
    // Zero means not counted yet and makes CargarPaginas count again.
    totalRegistros_ = 0;
    paginaActual_ = 1;
    ultimaPagina_ = 0;
    // Page starts noted for the previous load are dropped even when the statement is the same,
    // because its rows may have changed since.
    contextoPaginas_.clear();
    desdePagina_.clear();
    filtroBusqueda_.clear();
    // The statement shown, loaded again (after counts were stored), keeps
    // the order in force and its column; another statement takes its own.
    if (sql_.trimmed() != sqlOrdenado_)
        columnaOrden_ = 0;
    sqlWhere_.clear();
    // CargarCampos passes this list in and stores the one it gets back, so it must be empty before
    // the call or the dates of the previous statement would go in with it.
    columnasFecha_.clear();
    CargarCampos();
    // A cancel left over from an earlier load would make CargarPaginas return before counting.
    cancelarCarga_ = false;
    // Runs after CargarCampos and before CargarPaginas, which builds its column list from
    // camposSel_ when that is not empty.
    if (!cmdColumnas_->isHidden())
        LeerCampos();
    // An error while setting up the look is dropped on purpose; the rows are loaded all the same.
    try {
        ConfigurarFlexGridModern();
    } catch (const core::VbError&) {
    }
    CargarPaginas();
}

// Reads the statement's fields and spreads the result over campos_, listaCampos_, columnasFecha_
// and the search field list. If the read raises an error, the list keeps the single entry added at
// the start, and campos_ and columnasFecha_ keep their values.
void QvDbGrid::CargarCampos() {
    txtBuscar_->setText(placeholder());
    listaCampos_.clear();
    cboFiltroCampo_->clear();
    cboFiltroCampo_->addItem(QStringLiteral("Todos"));
    const bool conEleccion = !camposSel_.trimmed().isEmpty();
    core::runStep(
        [&] {
            const QString q = sqlCampos(sql_, conEleccion);
            const std::vector<CampoSql> campos = leeCampos(q);
            EntradaCampos e;
            e.sqlCampos = q;
            e.campos = campos;
            e.conEleccion = conEleccion;
            e.primaryKey = primaryKey_;
            e.formatDate = formatDate_;
            e.listaCamposSel = listaCamposSel_;
            e.columnasFecha = columnasFecha_;
            // The qualified name reaches the free function; inside the class the member of the
            // same name would hide it.
            const ListasCampos r = grid::CargarCampos(e);
            campos_ = r.campos;
            listaCampos_ = r.listaCampos;
            columnasFecha_ = r.columnasFecha;
            cboFiltroCampo_->clear();
            cboFiltroCampo_->addItems(r.filtro);
        },
        [](const core::VbError& e) { return manejo(e, QString()); });
}

// Fills the list with 1 to `paginas` and leaves no entry chosen; MostrarPagina selects the page
// afterwards. The signals are blocked because clearing and filling a combo box changes its current
// index, which would look like a page chosen by the user.
void QvDbGrid::llenaListaPaginas(qint32 paginas) {
    const QSignalBlocker b(cboPagSelect_);
    cboPagSelect_->clear();
    QStringList l;
    l.reserve(paginas);
    for (qint32 i = 1; i <= paginas; ++i)
        l << QString::number(i);
    cboPagSelect_->addItems(l);
    cboPagSelect_->setCurrentIndex(-1);
}

// Two steps: count the rows, unless the total is already known, then rebuild the page list and
// show the current page. The bar and the cancel button are hidden again at the end, also when a
// step failed.
void QvDbGrid::CargarPaginas() {
    cierraEdicion();
    pbar_->setRange(0, 100);
    ui::port().processEvents();
    pbar_->setValue(30);
    pbar_->show();
    cmdCancel_->show();
    picMsg_->hide();
    auto ocultaBarra = [&] {
        cmdCancel_->hide();
        pbar_->hide();
    };
    // Checked after the message loop had its turn. The flag is cleared by LoadQvDBGrid and by a
    // page that loads completely, so until then a set flag stops each call here.
    if (cancelarCarga_) {
        ocultaBarra();
        return;
    }
    const core::StepsOutcome fin = core::runSteps(
        {
            [&] {
                // A known total is kept, so whoever changes the search or the statement must set
                // totalRegistros_ to 0 before calling, or the page count stays that of the old
                // result.
                if (totalRegistros_ != 0)
                    return;
                // The columns chosen by the user when there is a choice, otherwise all the fields
                // found by CargarCampos.
                const QString lista = ExpandirAlias(equivalencias_, camposSel_.isEmpty() ? campos_ : camposSel_);
                const QString q = sqlConteo(sql_, lista, filtroBusqueda_);
                db::DB_Dll& d = db::gBaseDatos();
                Reloj reloj;
                ui::port().processEvents();
                sqlResultado_ = q;
                // The rows are counted on the server when the statement
                // allows it; otherwise the whole result is read.
                bool contado = false;
                // An empty text, on Oracle or when sqlCuentaFilas offers no count, leads straight
                // to the full read below.
                const QString cuenta = esOracle() ? QString() : sqlCuentaFilas(q);
                if (!cuenta.isEmpty() && d.AsegurarConexion()) {
                    // A count the server rejects is not reported: `contado` stays false, the
                    // connection's errors are cleared and the full read takes over.
                    try {
                        ado::Recordset rs = d.gCnn.Execute(d.SS_TSinonimos(cuenta));
                        if (rs.State() == ado::adStateOpen) {
                            if (!rs.Eof()) {
                                totalRegistros_ = qint64(rs.Fields(0).Value().toDouble());
                                contado = true;
                            }
                            rs.Close();
                        }
                    } catch (const core::VbError&) {
                        d.gCnn.Errors().Clear();
                    }
                }
                std::vector<CampoSql> campos;
                // A count of zero still opens the statement, because the field names are needed to
                // title the empty grid. With rows present, the names come later from the page
                // itself.
                if (!contado || totalRegistros_ == 0) {
                    ado::Recordset rs;
                    QString s = q;
                    d.AbrirRecordset(s, rs, nullptr, 0, 1, -1, true);
                    ui::port().processEvents();
                    if (rs.State() == ado::adStateOpen) {
                        totalRegistros_ = rs.RecordCount();
                        for (long i = 0; i < rs.Fields().Count(); ++i)
                            campos.push_back({rs.Fields(i).Name(), rs.Fields(i).Type()});
                        d.CierraRecordset(rs);
                    } else {
                        totalRegistros_ = 0;
                    }
                }
                if (totalRegistros_ == 0) {
                    filtroBusqueda_.clear();
                    grid_->setCols(2);
                    grid_->setFixedCols(1);
                    for (size_t i = 0; i < campos.size(); ++i) {
                        grid_->setCols(int(i) + 3);
                        grid_->setTextMatrix(0, int(i) + 1, campos[i].nombre);
                    }
                    // The title row and one blank row, so that an empty result still has a line to
                    // type in.
                    grid_->setRows(2);
                    for (int c = 0; c < grid_->Cols(); ++c)
                        grid_->setTextMatrix(1, c, QString());
                    ui::port().processEvents();
                }
            },
            [&] {
                pbar_->setValue(70);
                const qint32 paginas = cantidadPaginas(totalRegistros_, pageSize_);
                // The list must be filled before MostrarPagina, which selects the current page in
                // it.
                llenaListaPaginas(paginas);
                ui::port().processEvents();
                pbar_->setValue(90);
                // The result may have shrunk since the last load: on page 7 of what are now 4
                // pages, page 4 is shown. Should there be 0 pages, MostrarPagina turns both
                // numbers into 1.
                if (paginaActual_ > paginas)
                    paginaActual_ = paginas;
                ultimaPagina_ = paginas;
                ui::port().processEvents();
                pbar_->setValue(100);
                MostrarPagina();
                ui::port().processEvents();
            },
        },
        [](const core::VbError& e) { return manejo(e, QStringLiteral("CargarPaginas")); });
    (void)fin;
    ocultaBarra();
}

void QvDbGrid::MostrarPagina() {
    if (paginaActual_ == 0)
        paginaActual_ = 1;
    if (ultimaPagina_ == 0)
        ultimaPagina_ = 1;
    lblPaginas_->setText(QStringLiteral(" Página ") + QString::number(paginaActual_) + QStringLiteral(" de ") +
                         QString::number(ultimaPagina_));
    {
        // Selecting the page by code must not pass for a choice in the list, which would show the
        // page a second time.
        const QSignalBlocker b(cboPagSelect_);
        cboPagSelect_->setCurrentIndex(paginaActual_ - 1);
    }
    // RefrescarControles sets the flag while it applies a page size of its own. The label and list
    // are then updated, but no second load starts inside the one running.
    if (!llenandoPaginas_)
        CargarGrid();
}

// Page numbers run from 1 to ultimaPagina_. With 5 pages, 0 and 6 are ignored before anything
// changes, so callers may pass the current page plus or minus one without checking.
void QvDbGrid::CargarPagina(qint32 cual) {
    if (cual > ultimaPagina_ || cual < 1)
        return;
    paginaActual_ = cual;
    MostrarPagina();
}

void QvDbGrid::cboPagSelect_Click(int indice) {
    // An index of -1 means that no entry is chosen, as after the list is refilled.
    if (indice < 0)
        return;
    paginaActual_ = cboPagSelect_->itemText(indice).toInt();
    MostrarPagina();
}

// Builds the order from the title of the current column. The order in force goes into ArmarOrden
// and the result replaces it, so a further call starts from the new order and should happen only
// when an order was asked for.
void QvDbGrid::ArmarOrdenActual() {
    // The column is kept as it stands, even 0, since RefrescarControles marks this title; only the
    // local `col` is moved to 1 to find a field name.
    columnaOrden_ = grid_->Col();
    int col = columnaOrden_;
    // The row-number column is no column of the statement.
    if (col < 1 && grid_->Cols() > 1)
        col = 1;
    const QString h = grid_->isValidCell(0, col) ? grid_->TextMatrix(0, col) : QString();
    Orden o;
    o.ordenSent = ordenSent_;
    o.order = order_;
    o.orderBy = orderBy_;
    o.sql = sql_;
    o.expresion = grid::EquiCampo(equivalencias_, QStringLiteral("[") + h + QStringLiteral("]"), false);
    orderBy_ = ArmarOrden(o);
    // Stored trimmed, because each load adds a blank to sql_. Together with the cleared flag this
    // makes the following page loads keep the order.
    sqlOrdenado_ = sql_.trimmed();
    ordenPedido_ = false;
}

void QvDbGrid::muestraOrden() {
    // The statement's ORDER BY is told in words, not in SQL.
    statusBar1_->showMessage(QStringLiteral(" Orden: ") + grid::textoOrden(orderBy_));
}

// Wraps cargaPagina so that a failed load changes nothing the user sees: order, column, page
// number and pending request go back to what they were.
void QvDbGrid::CargarGrid() {
    // A request made while a page is loading is dropped. This includes one from a PaginaCargada
    // handler, because that signal is raised before cargando_ is cleared.
    if (cargando_)
        return;
    cierraEdicion();
    cargando_ = true;
    // What a page that is not shown leaves of the order: nothing.
    const QString orden = orderBy_, ordenado = sqlOrdenado_;
    const int columna = columnaOrden_;
    const bool pedido = ordenPedido_;
    const bool bien = cargaPagina();
    cargando_ = false;
    if (!bien) {
        orderBy_ = orden;
        sqlOrdenado_ = ordenado;
        columnaOrden_ = columna;
        ordenPedido_ = pedido;
        muestraOrden();
        // The page was not read: the grid keeps the page it shows.
        paginaActual_ = grid_->property("paginaMostrada").isValid() ? grid_->property("paginaMostrada").toInt() : 1;
        lblPaginas_->setText(QStringLiteral(" Página ") + QString::number(paginaActual_) + QStringLiteral(" de ") +
                             QString::number(ultimaPagina_));
        const QSignalBlocker b(cboPagSelect_);
        cboPagSelect_->setCurrentIndex(paginaActual_ - 1);
        pbar_->setValue(0);
    }
}

// Builds the page's statement, opens it, fills the grid, notes where the next page starts and
// decorates the rows. Each return of false comes before the grid is touched, so the old page stays
// whole.
bool QvDbGrid::cargaPagina() {
    db::DB_Dll& d = db::gBaseDatos();
    QString s;
    std::vector<TerminoOrden> terminos;   // the order's terms, returned after the shown columns
    const core::StepsOutcome armado = core::runSteps(
        {
            [&] {
                pbar_->setRange(0, 100);
                pbar_->setValue(10);
                // Every other load keeps the order the rows before were
                // shown in: the pages start after the last row shown.
                if (ordenPedido_ || sql_.trimmed() != sqlOrdenado_)
                    ArmarOrdenActual();
                muestraOrden();
                pbar_->setValue(20);
                sqlWhere_ = ArmarWhere(sql_, filtroBusqueda_);
                pbar_->setValue(30);
                const QString lista = listaParaPagina(camposSel_, campos_);
                const QString expandida = ExpandirAlias(equivalencias_, lista);
                pbar_->setValue(40);
                // The key is needed to complete the order, so an empty one falls back to the
                // default name.
                if (primaryKey_.isEmpty())
                    primaryKey_ = QStringLiteral("ID");
                PaginaSql p;
                p.sql = sql_;
                p.clave = primaryKey_;
                p.pageSize = pageSize_;
                p.pagina = paginaActual_;
                p.sqlWhere = sqlWhere_;
                p.orderBy = orderBy_;
                p.filtro = filtroBusqueda_;
                p.find = find_;
                p.oracle = esOracle();
                // Another statement, order, search or page size: the pages
                // start afresh.
                const QString contexto = QStringList{p.sql, p.clave, QString::number(p.pageSize), p.sqlWhere,
                                                     ordenTotal(p.orderBy, p.clave), p.filtro, QString::number(p.find),
                                                     p.oracle ? QStringLiteral("o") : QString()}
                                             .join(QChar(0x1f));
                // The parts are joined with a separator character so that neighbours cannot run
                // together: "1" and "23" differ from "12" and "3". The page number is left out,
                // because all pages of one context share the map.
                if (contexto != contextoPaginas_) {
                    contextoPaginas_ = contexto;
                    desdePagina_.clear();
                }
                // A start is known only when the page before was loaded in this context. Going
                // from page 1 to 2 finds one; jumping from 1 to 7 does not, and `desde` keeps its
                // default.
                if (paginaActual_ > 1) {
                    const auto desde = desdePagina_.find(paginaActual_);
                    if (desde != desdePagina_.end())
                        p.desde = desde->second;
                }
                // Taken from the same request as the statement, so that the terms match, in number
                // and order, the extra columns at its end.
                terminos = terminosPagina(p);
                s = sentenciaPagina(expandida, p);
            },
        },
        [](const core::VbError& e) { return manejo(e, QStringLiteral("CargarGrid")); });
    if (armado == core::StepsOutcome::Left)
        return false;

    pbar_->setValue(50);
    ado::Recordset rs;
    // Cleared first, so that the check after the opening sees only errors of this statement.
    d.gCnn.Errors().Clear();
    ultimaSentencia_ = s;
    d.AbrirRecordset(s, rs, nullptr, 0, 1, -1, true);
    pbar_->setValue(60);
    if (rs.State() != ado::adStateOpen && d.gCnn.Errors().Count() > 0 &&
        d.gCnn.Errors().Item(0).NativeError() == ado::native::InvalidColumn) {
        // A column the table lacks (the key, or an alias): the whole base statement.
        d.gCnn.Errors().Clear();
        s = sql_;
        ultimaSentencia_ = s;
        // The base statement does not carry the extra order columns. Without terms all its fields
        // are shown and no start is noted for the next page.
        terminos.clear();
        d.AbrirRecordset(s, rs, nullptr, 0, 1, -1, true);
    }
    if (rs.State() != ado::adStateOpen)
        return false;

    // From here until the rows are in, the grid neither repaints nor raises events for its own
    // moves; both are switched back on together after the recordset is closed.
    grid_->setRedraw(false);
    silencio_ = true;
    const ado::Fields campos = rs.Fields();
    // With no more fields than terms there would be no column left to show, so all fields are
    // taken as shown ones. Normally 8 fields and 2 terms give 6 columns, and the order's values
    // are fields 6 and 7.
    if (int(campos.Count()) <= int(terminos.size()))
        terminos.clear();
    // The order's values come after the shown columns and are not shown.
    const int nCampos = int(campos.Count()) - int(terminos.size());
    QStringList ultimos;   // the order's values of the page's last row, as literals
    bool anclable = !terminos.empty();
    if (rs.Eof()) {
        filtroBusqueda_.clear();
        // Zero makes the next CargarPaginas count again.
        totalRegistros_ = 0;
        if (grid_->Cols() < nCampos + 1)
            grid_->setCols(nCampos + 1);
        for (int i = 0; i < nCampos; ++i)
            grid_->setTextMatrix(0, i + 1, campos.Item(i).Name());
        grid_->setRows(2);
        for (int c = 0; c < grid_->Cols(); ++c)
            grid_->setTextMatrix(1, c, QString());
    } else {
        const int filas = int(rs.RecordCount());
        grid_->Clear();
        grid_->setRows(filas + 1);
        grid_->setCols(nCampos + 1);
        grid_->setFixedRows(1);
        grid_->setFixedCols(1);
        grid_->setTextMatrix(0, 0, QString());
        for (int i = 0; i < nCampos; ++i)
            grid_->setTextMatrix(0, i + 1, campos.Item(i).Name());
        int r = 1;
        // Both limits are needed: the grid has exactly `filas` data rows, and the recordset must
        // not be read past its end.
        while (!rs.Eof() && r <= filas) {
            for (int i = 0; i < nCampos; ++i)
                grid_->setTextMatrix(r, i + 1, rs.Fields(i).Value().text());
            // Only the last row matters for the next page. A single value that cannot be written
            // as a literal makes the whole start unusable, since the condition needs all the
            // terms.
            if (r == filas) {
                ultimos.clear();
                for (size_t i = 0; anclable && i < terminos.size(); ++i) {
                    const std::optional<QString> v =
                        literalOrden(rs.Fields(nCampos + long(i)).Value(), terminos[i].expresion);
                    if (v)
                        ultimos << *v;
                    else
                        anclable = false;
                }
            }
            rs.MoveNext();
            ++r;
        }
    }
    // The next page starts after this page's last row as it was shown.
    if (anclable && !ultimos.isEmpty())
        desdePagina_[paginaActual_ + 1] = condicionDesde(terminos, ultimos);
    else
        desdePagina_.erase(paginaActual_ + 1);
    d.CierraRecordset(rs);
    grid_->setRedraw(true);
    silencio_ = false;
    // Noted only now that the rows are in place; CargarGrid returns to this number when a later
    // page fails.
    grid_->setProperty("paginaMostrada", paginaActual_);
    pbar_->setValue(70);
    if (!anchoColFijo_)
        AjustarColumnas();
    pbar_->setValue(80);
    // Must run before AsignarOrdinal: it leaves the current cell in the title row, and
    // AsignarOrdinal moves it down to row 1.
    RefrescarControles();
    pbar_->setValue(90);
    AsignarOrdinal();
    pbar_->setValue(100);
    cancelarCarga_ = false;
    // A copy, so a handler that writes to the reference does not change the grid's page.
    qint32 pagina = paginaActual_;
    emit PaginaCargada(pagina);
    pbar_->setValue(0);
    return true;
}

// Brings the page size, page list and search field in line with the loaded page, marks the
// ordering column and gives a width to columns that have none.
void QvDbGrid::RefrescarControles() {
    if (cboRegistros_->currentText().isEmpty() && pageSize_ == 0) {
        llenandoPaginas_ = true;
        cboRegistros_->setCurrentIndex(0);
        CboRegistros_Click(0);
        llenandoPaginas_ = false;
    } else {
        cboRegistros_->setCurrentText(QString::number(pageSize_));
    }
    if (cboPagSelect_->currentText().isEmpty()) {
        const QSignalBlocker b(cboPagSelect_);
        cboPagSelect_->setCurrentIndex(paginaActual_ > ultimaPagina_ ? ultimaPagina_ - 1 : paginaActual_ - 1);
    }
    if (cboFiltroCampo_->currentText().isEmpty() && cboFiltroCampo_->count() > 0)
        cboFiltroCampo_->setCurrentIndex(0);
    // The new page may have fewer columns than the one the order was built on. Colouring goes
    // through the current cell, so that moves to the title row, silently; values of ordenSent_
    // other than 1 and 2 add no colour.
    if (columnaOrden_ < grid_->Cols()) {
        silencio_ = true;
        grid_->setRow(0);
        grid_->setCol(columnaOrden_);
        if (ordenSent_ == 1)
            grid_->setCellBackColor(ctl::rgb(217, 246, 210));
        else if (ordenSent_ == 2)
            grid_->setCellBackColor(ctl::rgb(238, 214, 238));
        silencio_ = false;
    }
    // Columns still at width 0 get twice the length of their title: "Nombre" has 6 letters and
    // gets the width of 12 X. A column that AjustarColumnas or the user has sized is left alone.
    for (int c = 0; c < grid_->Cols(); ++c)
        if (grid_->ColWidth(c) == 0)
            grid_->setColWidth(c, anchoX(*grid_, 2 * int(grid_->TextMatrix(0, c).size())));
}

// Numbers the rows, formats and adds up the columns in pCamposTotalizar, paints alternate rows and
// appends the totals. It changes the cell texts and the row count, so it must run once for each
// filling of the grid.
void QvDbGrid::AsignarOrdinal() {
    vexalon2::Utiles u;
    ctl::FlexGrid& g = *grid_;
    silencio_ = true;
    g.setRedraw(false);
    const QStringList titulos = pCamposTotalizar.split(QLatin1Char(','));
    // Splitting an empty text still gives one empty title, so the list's size alone cannot tell
    // whether totals were asked for. Titles are compared as written: a blank after a comma is part
    // of the title.
    const bool totales = !pCamposTotalizar.trimmed().isEmpty() || titulos.size() > 1;
    std::vector<int> indice(size_t(titulos.size()), -1);
    std::vector<vb::Currency> suma(size_t(titulos.size()));
    if (totales) {
        for (int c = 1; c < g.Cols(); ++c)
            for (int k = 0; k < titulos.size(); ++k)
                if (g.TextMatrix(0, c).compare(titulos[k], Qt::CaseInsensitive) == 0)
                    indice[size_t(k)] = c;   // a later match wins; a title that matches nothing is skipped
    }
    // Taken before the totals row is added, so that row is neither numbered nor summed.
    const int filas = g.Rows();
    bool par = false;
    for (int r = 1; r < filas; ++r) {
        // An error in one row skips the rest of that row only; the loop goes on with the next.
        try {
            if (totales) {
                for (int k = 0; k < titulos.size(); ++k) {
                    const int c = indice[size_t(k)];
                    if (c < 0)
                        continue;
                    const QString t = u.AlineaDerecha(app::FmtMoneda(g.TextMatrix(r, c), 2, true), 15);
                    g.setTextMatrix(r, c, t);
                    // The sum takes the formatted text, not the original value, so the total
                    // agrees with the amounts shown in the cells.
                    suma[size_t(k)] += u.TextoANumero(t);
                }
            }
            // Numbers run on across pages: on page 3 with 50 rows a page, the first row is 1 + 3 *
            // 50 - 50 = 101. The 64-bit product avoids overflow with large pages.
            g.setTextMatrix(r, 0, QString::number(qint64(r) + qint64(paginaActual_) * pageSize_ - pageSize_));
            if (pColorIntercalado) {
                // `par` is true on row 1 and false on row 2, so the even rows are painted.
                par = !par;
                if (!par) {
                    g.setRow(r);
                    g.setCol(1);
                    g.setRowSel(r);
                    g.setColSel(g.Cols() - 1);
                    g.setFillStyle(ctl::flexFillRepeat);
                    g.setCellBackColor(ctl::sysButtonFace);
                    // Back to single fill, otherwise the colours set later for the totals would
                    // spread over a whole selection.
                    g.setFillStyle(ctl::flexFillSingle);
                }
            }
        } catch (const core::VbError&) {
        }
    }
    if (totales) {
        try {
            // The totals go in a new last row, where TotalizadorFinal looks for them.
            g.setRows(g.Rows() + 1);
            g.setRow(g.Rows() - 1);
            for (int k = 0; k < titulos.size(); ++k) {
                const int c = indice[size_t(k)];
                if (c < 0)
                    continue;
                g.setCol(c);
                g.setText(u.AlineaDerecha(app::FmtMoneda(suma[size_t(k)].toString(), 2, true), 15));
                g.setCellBackColor(0x00FFFF);
            }
        } catch (const core::VbError&) {
        }
    }
    g.setRedraw(true);
    silencio_ = false;
    // Runs after the totals row exists and after silencio_ is released, because TotalizadorFinal
    // sets and clears that flag itself.
    if (gTotalFinal)
        TotalizadorFinal();
    try {
        // `filas` includes the title row, so this is the number after the last one shown. Page 1
        // with 50 rows gives 51, two digits, and a width of 3 X.
        const qint64 siguiente = qint64(filas) + qint64(paginaActual_) * pageSize_ - pageSize_;
        g.setColWidth(0, anchoX(g, int(QString::number(siguiente).size()) + 1));
    } catch (const core::VbError&) {
    }
    try {
        // The title row is no place for the cursor after a load; the move is silent so that the
        // host gets no cell events for it.
        if (g.Row() == 0 && g.Rows() > 1) {
            silencio_ = true;
            g.setRow(1);
            silencio_ = false;
        }
        if (view_->isVisible())
            view_->setFocus();
    } catch (const core::VbError&) {
        silencio_ = false;
    }
    // Comes last, once the totals rows have been added.
    muestraTotalReg();
}

// Sizes each column by its longest text, title included, counted in characters and measured as
// that many X. Column 0 is left to AsignarOrdinal.
void QvDbGrid::AjustarColumnas() {
    ctl::FlexGrid& g = *grid_;
    for (int c = 1; c < g.Cols(); ++c) {
        try {
            int l = 0;
            for (int r = 0; r < g.Rows(); ++r)
                l = std::max(l, int(g.TextMatrix(r, c).size()));
            // Short texts get a margin and long ones a cut, since X is wider than most letters: 12
            // characters give 12 X plus 500 twips, 40 characters give 40 X minus 600.
            g.setColWidth(c, anchoX(g, l) + (l < 20 ? 500 : -600));
        } catch (const core::VbError&) {
        }
    }
}

// The first match wins, ignoring case and outer blanks. A title that is not found gives Cols(),
// one past the last column and not -1, so callers must compare with Cols() before using the result
// as a column.
int QvDbGrid::IndexColGrid(const QString& titulo, const ctl::FlexGrid& grid) {
    for (int i = 0; i < grid.Cols(); ++i)
        if (grid.TextMatrix(0, i).trimmed().compare(titulo.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    return grid.Cols();
}

// Combines the amounts of the last row into one figure on a new row, with a legend beside it. The
// steps share l, v and k and depend on their order: the amounts must be read before the new row
// becomes the last one.
void QvDbGrid::TotalizadorFinal() {
    vexalon2::Utiles u;
    ctl::FlexGrid& g = *grid_;
    QStringList l;
    QStringList v;
    int k = 0;
    silencio_ = true;
    core::runSteps(
        {
            [&] {
                const QString lista = !gCamposSum.isEmpty() ? gCamposSum
                                      : !pCamposTotalizar.isEmpty() ? pCamposTotalizar
                                                                    : QStringLiteral("Importe");
                l = lista.split(QLatin1Char(','));
            },
            [&] {
                // The amounts are collected in column order, not in the order of the titles in the
                // list. This matters for "-" and "/": with Debe left of Haber the result is Debe
                // minus Haber, however the list is written.
                for (int i = 1; i < g.Cols(); ++i)
                    for (const QString& t : l)
                        if (g.TextMatrix(0, i).compare(t, Qt::CaseInsensitive) == 0)
                            v << u.TextoANumero(g.TextMatrix(g.Rows() - 1, i)).toString();
            },
            [&] {
                // The defaults are written to the public fields, so they remain in force for later
                // loads until the host changes them.
                if (gColorTot == 0)
                    gColorTot = 0xFFFF00;
                if (gOperacion.isEmpty())
                    gOperacion = QStringLiteral("+");
                if (gColumnaTotalF.isEmpty())
                    gColumnaTotalF = g.TextMatrix(0, 2);
            },
            [&] { k = IndexColGrid(gColumnaTotalF, g); },
            [&] {
                g.setRows(g.Rows() + 1);
                g.setRow(g.Rows() - 1);
                g.setCol(k);
                g.setCellBackColor(gColorTot);
            },
            [&] {
                if (v.isEmpty())
                    throw core::VbError(core::err::SubscriptOutOfRange,
                                        QStringLiteral("Ninguna columna del total coincide con los títulos"),
                                        QStringLiteral("QvDbGrid"));
                // The cell itself holds the running result: the first amount fills it and each
                // further one is applied from left to right. 100, 30 and 20 with "-" give 100,
                // then 70, then 50.
                for (const QString& valor : v) {
                    const QString celda = g.TextMatrix(g.Row(), k);
                    if (celda.isEmpty()) {
                        g.setTextMatrix(g.Row(), k, u.TextoANumero(valor).toString());
                        continue;
                    }
                    const vb::Currency c = u.TextoANumero(celda);
                    const vb::Currency w = u.TextoANumero(valor);
                    // An operation other than the four leaves the running result as it is.
                    QString res = celda;
                    if (gOperacion == QStringLiteral("+"))
                        res = (c + w).toString();
                    else if (gOperacion == QStringLiteral("*"))
                        res = (c * w).toString();
                    else if (gOperacion == QStringLiteral("-"))
                        res = (c - w).toString();
                    else if (gOperacion == QStringLiteral("/")) {
                        if (w.raw() == 0)
                            throw core::VbError(core::err::DivisionByZero, QStringLiteral("División por cero"),
                                                QStringLiteral("QvDbGrid"));
                        // The quotient is worked out in floating point and kept to 15 significant
                        // digits, while the other three operations stay in Currency.
                        res = QString::number(c.toDouble() / w.toDouble(), 'g', 15);
                    }
                    g.setTextMatrix(g.Row(), k, res);
                }
            },
            [&] { g.setTextMatrix(g.Row(), k, app::FmtMoneda(g.TextMatrix(g.Row(), k), app::kDecimalesConfigurados, false)); },
            [&] {
                if (gLeyendaTot.isEmpty())
                    gLeyendaTot = QStringLiteral("Saldo");
                // The legend goes to the left of the total, except in columns 0 and 1, where it
                // goes to the right so that it never lands in the number column: a total in column
                // 4 puts it in 3, one in column 1 puts it in 2.
                const int c = (k == 0 || k == 1) ? k + 1 : k - 1;
                g.setCol(c);
                g.setText(gLeyendaTot);
                g.setCellBackColor(gColorTot);
            },
            [&] {
                if (!gPintarFila)
                    return;
                // Includes column 0, and leaves the current cell in the last column of the final
                // row.
                for (int c = 0; c < g.Cols(); ++c) {
                    g.setCol(c);
                    g.setCellBackColor(gColorTot);
                }
            },
        },
        [](const core::VbError& e) { return manejo(e, QString()); });
    silencio_ = false;
}

} // namespace grid
