#pragma once
// QvDbGrid: the paged data grid. It shows the result of one SELECT page by
// page, in the chosen order and then by key, each page fetched on the server
// as the rows after the last row of the page before (see grid/sentencias.h),
// with a filter bar on top (page size, search text, search field,
// search/refresh/fit/export buttons), the flex grid in the middle, a
// command bar below (page buttons, page label and list, ordering, column
// chooser, row count) and a status bar.
//
// Hosts reach the inner grid and edit box through MsFlexGrid() and
// TxtEdit(), set sql and PageSize, call LoadQvDBGrid and handle the relayed
// events. Window state finds the control by its type name "QvDbGrid".
//
// Everything runs on the window thread; loads give the message loop a turn
// through the UI port, so the cancel button can be pressed while they run.
#include "grid/campos.h"
#include "grid/qvdbgrid_state.h"
#include "platform/controls/colors.h"
#include "platform/controls/flexgridview.h"

#include <QPoint>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <map>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QToolButton;
class QVBoxLayout;

namespace grid {

class QvDbGrid : public QWidget, public QvDbGridState {
    Q_OBJECT
public:
    explicit QvDbGrid(QWidget* parent = nullptr);
    ~QvDbGrid() override;

    // ---- Public variables ------------------------------------------------------
    ctl::FlexGrid* MsFlexGrid() const override { return grid_; }
    QLineEdit* TxtEdit() const { return txtEdit1_; }
    QString pConnString;
    bool pColorIntercalado = false;   // paint every second row
    bool pPintaFilaSel = false;       // highlight the current cell
    QString pCamposTotalizar;         // titles of the page totals, comma-separated
    QString gCamposSum;               // titles combined by the final total
    QString gOperacion;               // "+", "-", "*" or "/"
    QString gColumnaTotalF;           // title of the column of the final total
    QString gLeyendaTot;              // legend beside the final total
    bool gTotalFinal = false;         // add the final total row
    ctl::VbColor gColorTot = 0;       // colour of the final total
    bool gPintarFila = false;         // paint the whole final total row
    QString pOnlyObjectName;          // name the column choice is read under
    qint16 prevRow = 0;               // kept for hosts

    // ---- Methods -----------------------------------------------------------------
    void TotalizadorFinal();
    static int IndexColGrid(const QString& titulo, const ctl::FlexGrid& grid);
    void LoadQvDBGrid();
    QString EquiCampo(const QString& campo, bool equivalencia) const;
    void Inicializa();
    void LeerCampos();
    void GrabaCampos();
    void ImgOrdenAsc_Click();
    void ImgOrdenDesc_Click();
    void ImgOrdenN_Click();
    void CargarGrid();
    void AsignarOrdinal();
    void AjustarColumnas();
    void CargarPagina(qint32 cual);
    void CargarPaginas();
    void CargarCampos();
    void ConfigurarFlexGridModern();
    // The export with the grid's own progress picture and cancel button;
    // true when the workbook was finished (not cancelled, not failed).
    bool ExportarExcelPorRsOSCX(QString& sql, bool preview, const QString& elTitulo, const QString& elTitulo1,
                                const QString& elNombre, int cantHojas, const QString& camposTotaliza);
    QLabel* PicMsg() const { return picMsg_; }
    // Draws a percentage bar with a text on a label (the grid's PicMsg).
    static void ProgressBar(QLabel* picture, double percent, ctl::VbColor color, const QString& mensaje);

    // ---- Properties ----------------------------------------------------------------
    QString ConString() const { return pConnString; }
    void setConString(const QString& texto);
    QString sql() const { return sql_; }
    void setSql(const QString& texto);   // stores the text followed by one blank
    QString PrimaryKey() const { return primaryKey_; }
    void setPrimaryKey(const QString& v);
    int Find() const { return find_; }
    void setFind(int v);                 // 1 current page, 2 all pages
    int Order() const { return order_; }
    void setOrder(int v);                // 1 single column, 2 several columns
    qint32 AlignCommandBar() const { return alignCommandBar_; }
    void setAlignCommandBar(qint32 v);
    qint32 AlignFilterBar() const { return alignFilterBar_; }
    void setAlignFilterBar(qint32 v);
    qint32 PageSize() const override { return pageSize_; }
    void setPageSize(qint32 filas) override;
    bool AnchoColFijo() const { return anchoColFijo_; }
    void setAnchoColFijo(bool v);
    QString CamposSel() const override { return camposSel_; }
    void setCamposSel(const QString& campos) override;
    QString Campos() const { return campos_; }
    void setCampos(const QString& v);
    QString OrdinalSel() const { return ordinalSel_; }
    void setOrdinalSel(const QString& v);
    bool Columnas() const { return columnas_; }
    void setColumnas(bool v);
    bool OcultarOrdenar() const { return ocultarOrdenar_; }
    void setOcultarOrdenar(bool v);
    QString OrderBy() const { return orderBy_; }
    void setOrderBy(const QString& v);
    int OrdenSent() const { return ordenSent_; }
    void setOrdenSent(int v);
    qint32 PaginaActual() const { return paginaActual_; }
    qint32 UltimaPagina() const { return ultimaPagina_; }
    int FormatDate() const { return formatDate_; }
    void setFormatDate(int v);

    // The host's property store: read at load (defaults for missing keys),
    // written when the host saves its design.
    void ReadProperties(const QVariantMap& store);
    QVariantMap WriteProperties() const;

    // ---- State the grid keeps (read by hosts and tests) --------------------------
    qint64 TotalRegistros() const { return totalRegistros_; }
    QString SqlResultado() const { return sqlResultado_; }
    QString FiltroBusqueda() const { return filtroBusqueda_; }
    QString SqlWhere() const { return sqlWhere_; }
    QString TablaGrid() const { return tablaGrid_; }
    QString ListaCampos() const { return listaCampos_; }
    QString ListaCamposSel() const { return listaCamposSel_; }
    QString ColumnasFecha() const { return columnasFecha_; }
    const std::vector<Equivalencia>& Equivalencias() const { return equivalencias_; }
    // The statement of the last page load, as sent.
    QString UltimaSentencia() const { return ultimaSentencia_; }
    bool CancelarCarga() const { return cancelarCarga_; }

    // ---- The user's actions, as the controls run them --------------------------
    void BuscarTexto();                          // search with the box's text
    void cmdPrimero_Click();
    void cmdAnterior_Click();
    void cmdSiguiente_Click();
    void cmdUltimo_Click();
    void cboPagSelect_Click(int indice);         // a page chosen in the list
    void CboRegistros_Click(int indice);         // a page size chosen in the list
    void CboRegistros_Enter();                   // Enter typed in the page-size box
    void Toolbar1_ButtonClick(const QString& clave);
    void Toolbar1_MenuClick(int entrada);        // search scope, 1 or 2
    void Toolbar2_MenuClick(int entrada);        // ordering mode, 1 or 2
    void CmdCancel_Click();
    void cmdColumnas_Click();
    // The key handling of the inner grid after MSFlexGridKeyDown.
    void teclaGrilla(int keyCode);

    // Child controls, for hosts and tests.
    QLineEdit* txtBuscar() const { return txtBuscar_; }
    QComboBox* CboFiltroCampo() const { return cboFiltroCampo_; }
    QComboBox* CboRegistros() const { return cboRegistros_; }
    QComboBox* cboPagSelect() const { return cboPagSelect_; }
    QLabel* lblPaginas() const { return lblPaginas_; }
    QLabel* LblTotalReg() const { return lblTotalReg_; }
    QPushButton* cmdColumnas() const { return cmdColumnas_; }
    QStatusBar* StatusBar1() const { return statusBar1_; }
    QString textoMenuBuscar(int entrada) const;
    QString textoMenuOrden(int entrada) const;
    ctl::FlexGridView* vista() const { return view_; }

    static QString placeholder();

signals:
    void PaginaCargada(qint32& PageNumber);
    void ColumnasAjustadas();
    void MsFlexGridClick();
    void MsFlexGridDblClick();
    void MsFlexGridGotFocus();
    void MsFlexGridLostFocus();
    void MsFlexGridEnterCell();
    void MSFlexGridKeyDown(int& KeyCode, int& Shift);
    void MSFlexGridKeyPress(int& KeyAscii);
    void MSFlexGridLeaveCell();
    void MSFlexGridMouseDown(int& Button, int& Shift, float& X, float& Y);
    void MSFlexGridRowColChange();
    void MSFlexGridKeyUp(int& KeyCode, int& Shift);
    void txtEditChange();
    void txtEditClick();
    void txtEditDblClick();
    void txtEditGotFocus();
    void txtEditLostFocus();
    void txtEditKeyDown(int& KeyCode, int& Shift);
    void txtEditKeyPress(int& KeyAscii);
    void txtEditMouseDown(int& Button, int& Shift, float& X, float& Y);
    // The edit box holds typing when the grid is about to reload its rows,
    // to run one of its own commands (a tool button, a menu entry, the
    // column chooser), or when a scroll or a column's new width took its
    // cell out of sight: the host stores it (or drops it) now, while the
    // current cell is still the one it was typed on, and leaves `entregado`
    // true; false when the host refused the value (and told why), which
    // stops a command that would read the rows (the export). The box is
    // hidden afterwards either way.
    void txtEditPendiente(bool& entregado);
    // A property was written (the host's design notice).
    void PropertyChanged(const QString& nombre);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void construye();
    void conecta();
    void acomoda();
    void MostrarPagina();
    void ArmarOrdenActual();
    void muestraOrden();
    // The next page load builds the order from the current column.
    void pideOrden() { ordenPedido_ = true; }
    void RefrescarControles();
    bool cargaPagina();
    void llenaListaPaginas(qint32 paginas);
    QString listaSeleccion();
    void marcaMenu(QMenu* menu, int entrada);
    void cambiaPropiedad(const QString& nombre);
    // Before the rows are reloaded or one of the grid's own commands runs,
    // and when a scroll takes the box's cell out of sight: the edit box's
    // typing handed to the host (txtEditPendiente), then the box closed, so
    // that no reload, command or scroll leaves it open over another cell.
    // False when the host refused the value.
    bool cierraEdicion();
    // The cells scrolled or changed size: the edit box follows its cell
    // while the cell is in sight, and is handed over and closed as before a
    // reload when the change took the cell out of it.
    void sigueEdicion();
    // A key pressed or typed in the grid goes to the current cell: when that cell was
    // scrolled out of sight, it is brought back into view first, so that
    // the host's edit box never opens over a line the clerk cannot see.
    void muestraCeldaActual();
    // The current-cell highlight (pPintaFilaSel). Leaving the cell gives it
    // back its own colour when code had coloured it (the closing's red); a
    // colour code sets while the cell is current stays. The title row and
    // the number column (ordering marks) are never highlighted.
    void resalta(bool entrando);
    // "Total Reg" follows the grid's rows: a line inserted or a grid
    // cleared shows at once, the empty row left for typing is not counted.
    void muestraTotalReg();
    void pintaBusqueda(int fila, int col);
    QString tituloColumna(int col) const;
    bool esFecha(const QString& t) const;
    std::vector<CampoSql> leeCampos(const QString& sql, bool* abierto = nullptr);

    // Properties.
    QString sql_;
    QString primaryKey_ = QStringLiteral("ID");
    int find_ = 2;
    int order_ = 1;
    qint32 alignCommandBar_ = 2;
    qint32 alignFilterBar_ = 1;
    qint32 pageSize_ = 4000;
    bool anchoColFijo_ = true;
    QString camposSel_, campos_, ordinalSel_;
    bool columnas_ = false;
    bool ocultarOrdenar_ = false;
    QString orderBy_;
    int ordenSent_ = 0;
    qint32 paginaActual_ = 1;
    qint32 ultimaPagina_ = 0;
    int formatDate_ = 103;

    // Private state shared by the grid's parts.
    qint64 totalRegistros_ = 0;
    QString sqlResultado_, filtroBusqueda_, columnasFecha_, listaCampos_, listaCamposSel_, tablaGrid_, sqlWhere_;
    int columnaOrden_ = 0;
    // The order is the one the clerk chose: it is built from the current
    // column when asked for (an order picture, the column chooser, the
    // ordering properties, a load of another statement) and kept by every
    // other page load, wherever the cursor stands; each page starts after
    // the last row of the page before only while that order holds.
    bool ordenPedido_ = true;
    QString sqlOrdenado_;   // the statement the order in force was built for
    bool llenandoPaginas_ = false;
    bool cancelarCarga_ = false;
    int contadorArriba_ = 0, contadorAbajo_ = 0;
    std::vector<Equivalencia> equivalencias_{Equivalencia{}};
    QString ultimaSentencia_;
    // Where each page starts: after the last row of the page before as that
    // page showed it (condicionDesde), for the statement, order, search and
    // page size of contextoPaginas_.
    QString contextoPaginas_;
    std::map<qint32, QString> desdePagina_;
    bool cargando_ = false;
    bool silencio_ = false;   // the grid's own moves raise no events
    struct CeldaResaltada {
        int fila = -1, col = -1;
        ctl::FlexGrid::CellFormat antes;   // the cell's own look under the highlight
    } resaltada_;
    QPoint bajoLaCaja_{-1, -1};   // row, column of the cell the edit box took the highlight from
    bool saliendo_ = false;       // the host is told a cell is being left
    bool exportando_ = false;

    // Children.
    QVBoxLayout* layout_ = nullptr;
    QFrame* frmFiltros_ = nullptr;
    QLabel* label1_ = nullptr;
    QComboBox* cboRegistros_ = nullptr;
    QLabel* image1_ = nullptr;
    QLineEdit* txtBuscar_ = nullptr;
    QComboBox* cboFiltroCampo_ = nullptr;
    QToolButton* btnBuscar_ = nullptr;
    QMenu* menuBuscar_ = nullptr;
    QToolButton* btnActualizar_ = nullptr;
    QToolButton* btnAjustar_ = nullptr;
    QToolButton* btnExcel_ = nullptr;
    QPushButton* cmdCancel_ = nullptr;
    QLabel* picMsg_ = nullptr;
    QProgressBar* pbar_ = nullptr;
    ctl::FlexGrid* grid_ = nullptr;
    ctl::FlexGridView* view_ = nullptr;
    QFrame* frmComandos_ = nullptr;
    QPushButton* cmdPrimero_ = nullptr;
    QPushButton* cmdAnterior_ = nullptr;
    QLabel* lblPaginas_ = nullptr;
    QPushButton* cmdSiguiente_ = nullptr;
    QPushButton* cmdUltimo_ = nullptr;
    QLabel* lblPagSelect_ = nullptr;
    QComboBox* cboPagSelect_ = nullptr;
    QToolButton* btnOrden_ = nullptr;
    QMenu* menuOrden_ = nullptr;
    QToolButton* imgOrdenAsc_ = nullptr;
    QToolButton* imgOrdenDesc_ = nullptr;
    QToolButton* imgOrdenN_ = nullptr;
    QPushButton* cmdColumnas_ = nullptr;
    QLabel* lblTotalReg_ = nullptr;
    QLineEdit* txtEdit1_ = nullptr;
    QStatusBar* statusBar1_ = nullptr;
};

} // namespace grid
