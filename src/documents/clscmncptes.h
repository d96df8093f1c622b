#pragma once
// The business-document class that the suite's document windows share. A
// window that works on business documents keeps one object and calls its
// members to lay out, check and total the grids of a document, to log
// actions on documents and to ask about applied charges and related
// documents. The object holds no document: every member works on the grids
// and codes the caller passes, plus a handful of settings read once when the
// object is created.
//
// The members live in several files of this folder, one per concern (grid
// layout, cell editor, counts, totals, action log, charges); the stock
// posting, the lot and serial entry and the document loading add theirs in
// files of their own.
//
// Grids, text boxes, tab controls and status bars reach the members as the
// controls of src/platform/controls (a null pointer is an absent argument).
// Errors the members report go through the main database object's
// TratamientoErrores with the program's three answers.
#include "documents/asignar_condicion.h"
#include "documents/medidor.h"

#include "platform/vb/currency.h"
#include "platform/vb/value.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QTabWidget;

namespace ado {
class Recordset;
}

namespace ctl {
class FlexGrid;
class StatusPanels;
class TextBox;
}

namespace documents {

// What the charges-control member needs of the window the caller supplies.
class VentanaCargosReales {
public:
    virtual ~VentanaCargosReales() = default;
    virtual void setCliente(const QString& cliente) = 0;
    virtual void setMatricula(const QString& matricula) = 0;
    virtual void Show(int modal) = 0;   // 1: modal, returns when the window closes
};

// Who records an action on a document, for the action log's row.
struct OrigenBuchon {
    QString fechaHora;           // already a SQL date literal
    QString usuario;             // the logged-in application user
    QString pc;                  // the computer's name
    QString programa;            // the running program's name
    QString parametroAdicional;  // the launcher's additional parameter
};


class ClsCmnCptes {
public:
    // Reads the class's settings from TA_CONFIGURACION (see the .cpp).
    ClsCmnCptes();

    // ---- Public variables ----------------------------------------------------
    bool DebitoProveedor() const { return debitoProveedor_; }
    void setDebitoProveedor(bool v) { debitoProveedor_ = v; }
    // The longest line description the stock posting stores; always 1 or more
    // (a value below 1 stands for the default 100).
    int gLenDesc() const { return lenDesc_; }
    void setGLenDesc(int v) { lenDesc_ = v >= 1 ? v : kLenDescDefecto; }
    QString NPP_Cliente() const { return nppCliente_; }
    void setNPP_Cliente(const QString& v) { nppCliente_ = v; }
    QString NPP_IDCpte() const { return nppIdCpte_; }
    void setNPP_IDCpte(const QString& v) { nppIdCpte_ = v; }
    bool esElectronica() const { return esElectronica_; }
    void setEsElectronica(bool v) { esElectronica_ = v; }
    bool esCreditoElectronica() const { return esCreditoElectronica_; }
    void setEsCreditoElectronica(bool v) { esCreditoElectronica_ = v; }

    // Settings read at creation.
    double TasaPIVA() const { return tasaPIVA_; }
    double TasaPIVARec() const { return tasaPIVARec_; }
    bool UsaAsientosXStock() const { return usaAsientosXStock_; }
    bool UsaEntregadoMostrador() const { return usaEntregadoMostrador_; }
    // The Spanish description of a setting that could not be used ("" when
    // every setting was fine); the object then works with the default.
    QString ErrorConfiguracion() const { return errorConfiguracion_; }

    // ---- Grid cell editor and column visibility -------------------------------
    // Prepares the floating editor `texto` for `columna`: DataField,
    // MaxLength and Tag of the column's field, chosen by the editor's name.
    void TextPropiedades(ctl::TextBox& texto, int columna) const;
    // Shows a column at 1000 twips or hides it; never reports an error.
    void SetColVisible(ctl::FlexGrid* grd, int colIndex, bool visible, int anchoChars = 0,
                       const MedidorTexto* obj = nullptr) const;

    // ---- Grid layout ------------------------------------------------------------
    // Empties the given grids and lays them out for the document type `TC`:
    // tasks (MSFlexGrid1, editor TxtEdit), articles (MSFlexGrid2, editor
    // txtEdit2, may be absent), other concepts (MSFlexGrid3, editor txtEdit3)
    // and totals (MSFlexGrid4). Widths are measured with `obj`. No articles
    // column but the first is wider than the grid less 400 twips: the grid's
    // width is its view's, or for a grid never shown its "Width" property in
    // twips when the caller gives one (else the columns are not cut).
    void InicializaGrids(ctl::FlexGrid* MSFlexGrid1, ctl::FlexGrid* MSFlexGrid2, ctl::FlexGrid* MSFlexGrid3,
                         ctl::TextBox* TxtEdit, ctl::TextBox* txtEdit2, ctl::TextBox* txtEdit3,
                         const MedidorTexto* obj, const QString& TC, ctl::FlexGrid* MSFlexGrid4 = nullptr) const;

    // ---- Document action log ------------------------------------------------------
    // Records one action on a document in V_MV_CPTEACCIONES: with
    // `generaSentencia` the INSERT is handed back in `sentenciaSQL` and
    // nothing runs; otherwise it runs on the main connection. False, with
    // the database untouched, when the row cannot be built (a complement that
    // is no whole number) or the statement fails.
    bool ActualizaBuchon(const QString& TC, const QString& SucNroLetra, const QString& IdComplemento, bool lEsAlta,
                         bool lEsModificacion, bool generaSentencia, QString& sentenciaSQL,
                         const QString& NroAsiento = {}, const QString& Cuenta = {},
                         const QString& ProcesoLote = {}) const;

    // ---- Applied charges and related documents -----------------------------------
    vb::Currency ImporteCargosReales(const QString& Cuenta) const;
    void ControlDeCargosReales(VentanaCargosReales& FrmCtrlCargosReales, const QString& Cliente,
                               const QString& Matricula) const;
    bool EstaRelacionadoAOtroComprobante(const QString& TC, const QString& SucNroLetra, const QString& Complemento,
                                         bool TenerEnCuentaAnulados) const;
    vb::Currency ObtieneImporteCptesAsociados(const QString& TC, const QString& SucNroLetra) const;

    // ---- Counts, print-line limit and duplicates ---------------------------------
    // Whether the used lines plus `Agragarle` fit the printed form of the
    // type and letter. `LineasAnteriores` -1 keeps the caller's `CantLineas`;
    // otherwise the limit is read from TA_CONFIG_IMP_CPTE.
    bool ValidaCantidadLineasCpte(const QString& TC, const QString& Letra, const ctl::FlexGrid* MSFlexGrid1,
                                  const ctl::FlexGrid* MSFlexGrid2, const ctl::FlexGrid* MSFlexGrid3, int& CantLineas,
                                  int& CantLineasUsadas, qint32 Agragarle, int LineasAnteriores) const;
    qint32 CuentaItems(const ctl::FlexGrid* MSFlexGrid1, const ctl::FlexGrid* MSFlexGrid2,
                       const ctl::FlexGrid* MSFlexGrid3, qint32& CantTareas, qint32& CantArticulos,
                       qint32& CantOtrosConceptos, double& TotUnidades) const;
    bool ExisteEnGrid(const ctl::FlexGrid& MsFlexGrid, const QString& idArt) const;
    bool TareaRepetida(const ctl::FlexGrid& MSFlexGrid1, const QString& Tarea, qint32 FilaIgnorar,
                       qint32& FilaEncontrada) const;
    bool ArticuloRepetido(const ctl::FlexGrid& MSFlexGrid2, const QString& Articulo, qint32 FilaIgnorar,
                          qint32& FilaEncontrada) const;
    bool OtrosConceptosRepetidos(const ctl::FlexGrid& MSFlexGrid3, const QString& OtroConcepto,
                                 qint32 FilaIgnorar, qint32& FilaEncontrada) const;
    bool NumeroEsFraccion(const vb::Value& Numero) const;

    // ---- Totals and status-bar detail ----------------------------------------------
    void TotalizadorControl(const ctl::FlexGrid* MSFlexGrid1, const ctl::FlexGrid* MSFlexGrid2,
                            const ctl::FlexGrid* MSFlexGrid3, ctl::FlexGrid& MSFlexGrid4, const QTabWidget& SSTab1,
                            bool AbiertoPorRubro, bool AbiertoPorTipo) const;
    void MuestraDetalleTareas(const ctl::FlexGrid& MSFlexGrid1, ctl::StatusPanels& StatB) const;
    void MuestraDetalleArticulos(const ctl::FlexGrid& MSFlexGrid2, ctl::StatusPanels& StatB, qint32 Columna) const;
    void MuestraDetalleOtrosConceptos(const ctl::FlexGrid& MSFlexGrid3, ctl::StatusPanels& StatB) const;
    void MuestraDetalle(const QString& Detalle, ctl::StatusPanels& StatB, qint32 Columna) const;
    void PintarFila(qint32 Fila, ctl::FlexGrid& MsFlexGrid, quint32 Color) const;
    void PintarColuma(qint32 Columna, ctl::FlexGrid& MsFlexGrid, qint32 FilaDesde, qint32 FilaHasta,
                      quint32 Color) const;

    // ---- Document picker -----------------------------------------------------------
    // Asks the user for a stored document of type `TC` (or an alias such as
    // "RM/PENDIENTES") in the picker window, narrowed by `Filtro`: the chosen
    // number (empty when cancelled), its complement and its supplier.
    void ConsultaComprobante(const QString& TC, QString& Respuesta, const CondicionCpte& Filtro,
                             QString& IdComplemento, QString& Proveedor) const;
    // How much of an article of a document is still to deliver; `Aplicado`
    // receives what was delivered already. A query that fails raises its
    // error to the caller's trap.
    double CantRepartoPend(const QString& TC, const QString& SucNroLetra, const QString& IdArticulo,
                           double& Aplicado) const;

    // ---- Document loading (asignar_*.cpp) ------------------------------------------
    // Loads the stored document `TC` `SucNroLetra` (sales: with its
    // complement; purchases, `Compras`: with the supplier's account) into the
    // tasks, articles and other-concepts grids, laid out beforehand, for
    // copying into a document of type `CpteDestino` and letter
    // `LetraDestino`. Before loading, orders of branch "9999" get their lines
    // repaired in one transaction. `LrcsCpte`, when given, receives the
    // header. `IdRepartoRM` -98 carries quantities with the opposite sign;
    // on return it holds the header's delivery run (sales sources).
    // `LetraDestino` becomes "A" when an order is copied to an invoice
    // without letter. Errors go to the program's error dialog.
    // A sales document is the one of that complement and no other: an empty
    // complement, one that is not a whole number, or one the number has no
    // document with, is told once and nothing is loaded. The result is false
    // then, and when the user left from the error dialog.
    bool AsignarDatosComprobante(const QString& TC, const QString& SucNroLetra, const QString& IdComplemento,
                                 ctl::FlexGrid& MSFlexGrid1, ctl::FlexGrid& MSFlexGrid2, ctl::FlexGrid& MSFlexGrid3,
                                 ado::Recordset* LrcsCpte, bool Compras, const QString& Proveedor,
                                 qint16& IdRepartoRM, bool ConvertirMoneda, const CondicionCpte& WhrTareas,
                                 const QString& CpteDestino, QString& LetraDestino, bool esModificacion,
                                 const CondicionCpte& WhrInsumos);
    // The same with the complement as a number.
    bool AsignarDatosComprobante(const QString& TC, const QString& SucNroLetra, qint32 IdComplemento,
                                 ctl::FlexGrid& MSFlexGrid1, ctl::FlexGrid& MSFlexGrid2, ctl::FlexGrid& MSFlexGrid3,
                                 ado::Recordset* LrcsCpte, bool Compras, const QString& Proveedor,
                                 qint16& IdRepartoRM, bool ConvertirMoneda, const CondicionCpte& WhrTareas,
                                 const QString& CpteDestino, QString& LetraDestino, bool esModificacion,
                                 const CondicionCpte& WhrInsumos);
    // The running program's name, compared with the suite's programs that
    // change how documents are loaded (kPrograma*); the application's name
    // unless set.
    QString ProgramaEnCurso() const;
    void setProgramaEnCurso(const QString& nombre) { programaEnCurso_ = nombre; }
    // The suite's document-entry program, its delivery-only sales program and
    // its order-to-invoice program, as they name themselves.
    static constexpr const char* kProgramaCargaCptes = "QVCptes";
    static constexpr const char* kProgramaSoloRemitos = "QVRemitos";
    static constexpr const char* kProgramaPedidoFactura = "QVPedFac";

    // ---- Stock posting (posting_*.cpp; the closing's entry point in posting.h) ----
    // Posts the lines of the articles grid as rows of V_MV_STOCK, each
    // followed by its accounting entry when the suite keeps them. Runs on the
    // main connection inside one transaction: the caller's when it has one
    // (the caller then commits or rolls back), else one of its own that is
    // committed on success and rolled back on failure. Any failure raises
    // `HayError`; nothing is ever reported as success after a failed write.
    // With `GeneraSentenciaSQL` the statements are appended to `SqlTemp` (one
    // per line, after a carriage return) for the caller to run as one batch
    // (EjecutaLoteStock). The in/out texts come back normalised.
    void ActualizaStock(ctl::FlexGrid& MSFlexGrid2, const QString& Tc, const QString& SucNroLetra,
                        const QString& IdComplemento, const QString& Fecha, QString& IdDeposito,
                        QString& IdDepositoDestino, QString& IdMotivoStock, QString& TcOrigen,
                        QString& ComprobanteOrigen, bool EsTransferencia, const QString& Cuenta,
                        bool GeneraSentenciaSQL, QString& SqlTemp, bool& HayError, const QString& IdTecnico,
                        QString& LoteFijo, const QString& Aduana, const QString& LoteOrigen, int SignoRemota,
                        bool MuestraCartel, const QString& IdVendedor, float SecuenciaFija,
                        const QString& ArtMoneda, vb::Currency ArtCotizacion);
    // The closing of a count sheet posts each differing line through this:
    // row 1 of `grilla` (laid out for "AJP") holds the line (0 article, 1
    // description, 5 unit, 8 signed difference, 41 cost); the "AJP" number,
    // the sheet's date, depot and motive (blank: the default motive), the
    // sheet number as the origin and the line's position as `SecuenciaFija`.
    // Several consecutive lines may come at once, one grid row each (rows 1,
    // 2, …, their positions counted on from `SecuenciaFija`): each is posted
    // as if it came alone, its rows joining the adjustment's one entry.
    // Call it inside the closing's transaction and roll back on `HayError`.
    void ActualizaStockAjuste(ctl::FlexGrid& grilla, const QString& SucNroLetra, const QString& Fecha,
                              const QString& IdDeposito, const QString& IdMotivoStock, const QString& NroPlanilla,
                              float SecuenciaFija, bool& HayError);
    // Grouped, the stock rows of the following postings wait and go several
    // to a statement, as a closing posting thousands of lines in one
    // transaction wants; the caller writes the rest with GrabaFilasStock
    // inside that transaction, before it commits. The rows are one piece of
    // work: a refused one leaves the transaction good only for the rollback
    // the caller makes on any failure; a failed posting forgets the rows it
    // kept.
    void AgrupaFilasStock(bool si);
    // The table the stock rows of the following direct postings are written
    // to: V_MV_STOCK unless the caller keeps them aside in a table of the
    // same columns (a closing that moves them under its number at the end).
    // Only where the rows are written changes, not what they hold.
    void TablaFilasStock(const QString& tabla);
    // Waits for the stock rows sent ahead (a server may still be writing
    // them); one that failed is told as the posting tells a failure, and
    // raises `HayError`.
    void EsperaFilasStock(bool& HayError);
    // Writes the stock rows kept, after those sent ahead; fails as
    // EsperaFilasStock, else raises the provider's error.
    void GrabaFilasStock(bool& HayError);
    // The accounting statements (each after CR LF) of one grid row
    // (`SoloRegistro` > 0) or of the whole grid (0); "" when nothing is to be
    // recorded. `HayError`, when given, is raised when the entry should have
    // been made and could not (the user is told why). A document has one
    // entry: a row joins the entry its document holds already, under its
    // number (a row of an account and side it holds adds to that row), and
    // only a document without one takes a new number. Within ActualizaStock
    // the amount is the stock row's own: its quantity at its cost.
    QString GeneraAsientoStock(const ctl::FlexGrid& Grid, QString& eMotivoStock, QString& TC, QString& Suc,
                               QString& Nro, QString& Letra, const QString& fecha, bool& EsDebito, int TipoMov,
                               qint32 SoloRegistro, int& Secuencia, bool* HayError = nullptr);
    // Gathered, the entries of the rows of the following postings (each a
    // line posted as if alone) are not written with their rows:
    // GeneraAsientoStock gives "" for them and notes what each row's entry
    // would write. GrabaAsientosStock then writes them under the document
    // number given (which may be taken only then), in the caller's
    // transaction: the same rows, amounts and sequences as the lines posted
    // one by one, each row written once with the amounts of every line that
    // met it, all under the document's one entry number. A failure is told
    // and raises `HayError`; a row whose value no entry could carry (its
    // article has no inventory account) refuses them all, the reason told
    // or, when `Rechazo` is given, handed back there untold.
    void AcumulaAsientosStock(bool si);
    void GrabaAsientosStock(const QString& SucNroLetra, bool& HayError, QString* Rechazo = nullptr);
    // +1 / -1 for stock (or the VAT book); 0 when the type is unknown.
    int ObtieneSignoComprobante(const QString& Tc, bool LibroIVA) const;
    bool TieneSPNL(const QString& Tcp, const QString& IdCptep) const;
    // The next right-aligned numeric lot, as plain digits ("42"); only read.
    QString ObtieneLoteAutomatico() const;
    // The same number, reserved for this caller (inside a transaction, until
    // its end): past the lots written and past every one reserved before,
    // so two workstations posting at once never write the same lot. Raises
    // when none could be taken.
    QString ReservaLoteAutomatico() const;

    // ---- Serial and lot lists ("|A|B|"; stock_listas.cpp) ---------------------------
    QString StrSerieLote(const QString& Serie_Lote) const;
    void DescomponeSerieLote(const QString& Serie_Lote, QStringList& arreglo) const;
    void DescomponePosicionCantidadLote(const QString& Posicion_Lote, const QString& PIPELotes,
                                        QStringList& ArrPosiciones, QStringList& ArrCantidades,
                                        QStringList& ArrLote) const;
    qint32 Cuenta_Series_Lotes(const QString& PipeSeries, const QString& PIPELotes, bool SinConsolidar) const;
    QString ExtraeSerieLoteConValor(QString& Serie, QString& Lote) const;
    QString ExtraeSerieLote(const QString& Serie_Lote, qint16 QuePosicion) const;
    qint32 Cantidad_Series_Lotes(const QString& Pipes) const;
    QString InsertaCHR255(const QString& iPipe) const;
    // The position of the value (from 1); 0 for a list without separators and
    // the item count plus one when absent: callers take any result above
    // Cantidad_Series_Lotes as not found.
    qint32 Busca_Lotes_Series(const QString& PipeSeriesLotes, const QString& QueSerieLote) const;

    // ---- Stock balances (stock_saldos.cpp) ---------------------------------------------
    void ObtieneStockxEquiv(const QString& IdDeposito, const QString& IdArticulo, const QString& UdBase,
                            const QString& udEquivBuscada, double& StockUdBase, double& StockEquiv) const;
    double ObtieneStockLOTE(const QString& IdArticulo, const QString& IdDeposito, const QString& NroLote) const;
    // "Ignorar" in a depot, lot, serial or position leaves it out of the sum.
    double ObtieneStock(const QString& IdArticulo, QString& IdDeposito, const QString& NroLote,
                        const QString& NroSerie, const QString& IdPosicion, QString& IdUnidad) const;

    // ---- Serial, lot, size and position entry of one line (series_driver.cpp,
    //      posiciones_driver.cpp) ---------------------------------------------------
    // Each call opens a fresh modal dialog and reads it back. They return
    // false when an error left the call (the outputs are then unchanged);
    // a cancelled dialog is no error.
    //
    // Incoming line: one serial, lot or size per unit, handed back as the
    // grid shows them. A quantity of 0 gives two empty lists without a
    // dialog; cancelling (Cancel, Escape, the close box) gives back
    // `SerieAnt` and `LoteAnt`.
    bool PideSerieLote(const QString& Articulo, double Cantidad, const QString& SerieAnt, const QString& LoteAnt,
                       QString& SerieNvo, QString& LoteNvo, bool Serie, bool Lote, bool Talle);
    // Outgoing line: the depot's lots and serials in stock, lowered by what
    // the document's other lines of the article took, with the earlier
    // choice or a proposal; the items (lot, character 255, serial) and the
    // parallel quantities come back. An empty `Deposito` becomes the default
    // depot. Without `MostrarForm` the proposal is accepted unseen. The line
    // being edited, row `FilaLinea` of the grid, is left out of the other
    // lines; -1 (a line not in the grid) leaves out none.
    bool PideSerieLote_Salidas(const ctl::FlexGrid& Grilla, const QString& Articulo, const QString& Descripcion,
                               double& Cantidad, const QString& SeriesLoteAnt, const QString& CantidadANT,
                               QString& SeriesLoteNvo, QString& CantidadesNvo, bool Lote, bool Serie, bool Talle,
                               QString& Deposito, bool MostrarForm, qint32 FilaLinea = -1);
    // The item and quantity lists the grid's lines of the article hold
    // (columns 24 and 25) joined into one pair; `FilaExcluida` is left out.
    void CuentaLotesEnGrilla(const ctl::FlexGrid& Grilla, const QString& Articulo, QString& LotesEnGrid,
                             QString& CantidadesEnGrid, qint32 FilaExcluida = -1) const;
    // Storage positions (and lots) a line is taken from: "|A1*3|*2|" and
    // "|L1||". A quantity of 0 gives two empty lists without a dialog;
    // cancelling gives back `PosicionAnt` and `LoteAnt`, `Cantidad`
    // unchanged.
    bool PidePosicionLote(const QString& Articulo, const QString& IdUnidad, double& Cantidad, const QString& Deposito,
                          const QString& PosicionAnt, const QString& LoteAnt, QString& PosicionNVO, QString& LoteNvo,
                          bool Posicion, bool Lote);

    static constexpr int kLenDescDefecto = 100;

private:
    bool debitoProveedor_ = false;
    int lenDesc_ = kLenDescDefecto;
    QString nppCliente_;
    QString nppIdCpte_;
    bool esElectronica_ = false;
    bool esCreditoElectronica_ = false;

    double tasaPIVA_ = 0;
    double tasaPIVARec_ = 0;
    bool usaAsientosXStock_ = false;
    bool usaEntregadoMostrador_ = false;
    QString errorConfiguracion_;
    QString programaEnCurso_;

    // The accounting-entry number of this object's last entry.
    double nroAsientoStock_ = 0;
    // The stock row whose entry GeneraAsientoStock makes, set by the posting
    // around the call: the entry books its quantity (before the sign) at its
    // cost, or its amount without VAT where the entry takes that.
    struct ValorFilaAsiento {
        double cantidad = 0;
        vb::Currency costo, importeSinIva;
    };
    std::optional<ValorFilaAsiento> valorFilaAsiento_;
    vb::Currency importeFilaAsiento(const ctl::FlexGrid& Grid, int fila, int columnaCosto) const;
    // The entries' part every row of one movement shares, and the entries
    // gathered over a closing's lines (posting_asientos.cpp).
    struct CabeceraAsiento;
    struct AsientosAcumulados;
    CabeceraAsiento cabeceraAsiento(const ctl::FlexGrid& Grid, QString& eMotivoStock, QString& TC, QString& Suc,
                                    QString& Nro, QString& Letra, const QString& fecha, bool& EsDebito, int TipoMov,
                                    qint32 SoloRegistro);
    bool acumulaAsiento(const ctl::FlexGrid& Grid, QString& eMotivoStock, QString& TC, QString& Suc, QString& Nro,
                        QString& Letra, const QString& fecha, bool& EsDebito, int TipoMov, qint32 SoloRegistro,
                        int& Secuencia);
    std::shared_ptr<AsientosAcumulados> asientosAcumulados_;
    // Set while ActualizaStock runs: a second posting is refused meanwhile.
    bool posteando_ = false;
    bool agrupaFilasStock_ = false;
    QString tablaFilasStock_ = QStringLiteral("V_MV_STOCK");
    // What the posting read for the document it posted last (type, number
    // and business unit): the consecutive calls of one document read the
    // document type and the settings once.
    struct DatosDocumentoStock;
    std::shared_ptr<DatosDocumentoStock> datosDocumentoStock_;
};

// ---- Pure pieces, shared by the members and their tests ----------------------------

// The value of "LenDescripcion": the number its text begins with, rounded
// half to even; below 1 (missing, empty, 0, negative, no number) the default
// 100. Sets `fueraDeRango` when the number does not fit 16 bits (the default
// is then given too).
int lenDescripcionDesde(const QString& texto, bool* fueraDeRango = nullptr);

// " INSERT INTO V_MV_CPTEACCIONES (TC,...,Cuenta) VALUES (...)" of one action;
// every text value quoted with its apostrophes doubled, the complement as a
// whole number. Empty when the complement is no whole number.
QString sqlActualizaBuchon(const QString& TC, const QString& SucNroLetra, const QString& IdComplemento,
                           bool lEsAlta, bool lEsModificacion, const QString& Cuenta, const QString& ProcesoLote,
                           const OrigenBuchon& origen);

// "SELECT Sistema FROM V_TA_CPTE with(nolock) WHERE CODIGO = '<code>'".
QString sqlSistemaComprobante(const QString& TC);
// The limit of printed lines of a type and letter.
QString sqlCantidadLineas(const QString& TC, const QString& Letra);
QString sqlImporteCargosReales(const QString& Cuenta);
QString sqlRelacionadoAOtroComprobante(const QString& TC, const QString& SucNroLetra, const QString& Complemento,
                                       bool TenerEnCuentaAnulados);
QString sqlImporteCptesAsociados(const QString& TC, const QString& SucNroLetra);

// The tasks summary's time: whole hours and minutes, minutes carried into
// hours ("2:15" for 135 minutes).
QString textoHorasMinutos(qint64 minutos);

} // namespace documents
