#pragma once
// The count sheet as the count-sheet window works on it: its header fields,
// its grid, the grid's floating edit box, the window's state flags, and the
// routines that store, lock, open, validate, edit and measure a sheet. The
// window (Frm_Pl_Contarios) owns one Planilla, copies its controls' texts in
// and out, and applies `controles` after each routine; tests drive it
// without a display over an in-memory grid.
//
// What the main window relies on (names as the window calls them):
//   ActualizaEncabezado("V")   stores the header (created or updated); false
//                              when the database refused it (the user has
//                              been told).
//   ActualizaDetalle("V")      stores the grid's current row as a new line.
//   ActualizarDatos()          deletes the open sheet in one transaction;
//                              ErrorValidacion tells the outcome.
//   AbrirRecordset(view)       opens the window's work recordset.
//   EstaBloqueado()            true when the sheet may not be edited here
//                              (a holder whose session is gone holds nothing).
//   LiberaBloqueos()           frees this owner's locks (window unload).
//   AsignarDatos()             opens the sheet in IdInventario.
//   CampoValida(campo)         validates one field; ErrorValidacion.
//   Datosvalidos()             validates the header fields in order.
//   AceptaCabecera(f, d)       accepts a typed date and depot as Enter does.
//   CmdConsultar()             the lookup of the current field.
//   HabilitaFiltros(on)        switches the range filters.
//   InicializaGrids()          lays the sheet grid out (12 columns, 2 rows).
//   TextPropiedades(c, col)    the edit box's field and lookup for a column.
//   MsflexGridEdt(key)         opens the edit box over the current cell.
//   EditKeyCode(key)           moves after an accepted cell or a key.
//   txtEditKeyDown(key)        accepts the edit box (validate, store, move).
//   GuardaEditAlSalir()        the same when the user leaves the cell.
//   txtEditKeyPress(key)       the typed-character rule of the edit box.
//   UpdateaCampo(campo, acum)  stores a cell; a new row is inserted or merged.
//   EliminaRenglones()         deletes the lines of the selected rows.
//   ControlStock / ControlStockAFecha / StockDeLinea   stock now / at a date;
//   StocksDeLineas             the same for many lines at once.
//   ConectaServidorGrupo()     opens the group company's connection.
//   RecalculaStock()           the sheet's stock at its (new) date.
#include "counts/diseno.h"
#include "counts/sentencias.h"
#include "db/dbdll.h"
#include "platform/ado/recordset.h"
#include "platform/controls/flexgrid.h"
#include "platform/vb/value.h"

#include <QDate>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace counts {

// A text box of the window as the routines see it: a header field
// (Name "txtFields") or the grid's edit box (Name "TxtEdit1").
struct CampoTexto {
    QString Text;
    QString DataField;
    QString Tag;
    QString Name = QStringLiteral("txtFields");
    int Index = -1;
    int MaxLength = 25;
    bool Visible = false;
    int SelStart = 0;
};

// The range filters of the load (the stock range is shown, the others are
// hidden boxes enabled and emptied alike).
struct FiltrosRango {
    QString StockDesde, StockHasta, RubroDesde, RubroHasta, TipoDesde, TipoHasta, FliaDesde, FliaHasta;
    bool habilitados = false;
};

// What the routines decide about the window's controls; the window shows it.
struct EstadoControles {
    bool detalleOn = false;            // header boxes, tabs and sheet commands enabled
    bool numeroHabilitado = true;
    bool fechaHabilitada = true;
    bool depositoHabilitado = true;
    bool obsHabilitado = true;
    bool cerrarHabilitado = false;
    bool importarHabilitado = false;
    bool borrarHabilitado = false;
    bool filtrarHabilitado = false;    // "Cargar >>>" and "Leer Stock"
    bool consultaHabilitada = true;    // the command bar's lookup item
    bool porConsolidado = false;       // the restrictions of a consolidation sheet
    bool revalorizarHabilitado = true; // the revaluation commands
    QString mensajeEstado;             // status panel "MENSAJE"
    QString lblDep;                    // the depot's description beside its box
};

// The difference column's text, one form for every line the grid shows
// (loaded, typed, merged, recalculated): the amount with the configured
// decimals and no thousands grouping, as a validated count writes it.
QString textoDiferencia(const vb::Value& diferencia);

// Where the edit box lies over the grid (in the grid's units).
struct GeometriaCelda {
    int left = 0, top = 0, width = 0, height = 0;
};

// A count for one article of a sheet, as the collector readers and the
// grid store it.
struct ConteoArticulo {
    QString articulo;   // as typed or read; stored in its 25-character form
    QString unidad;
    double stock = 0;
    double conteo = 0;
    double costo = 0;
};

struct ResultadoConteo {
    qint64 id = 0;          // the line's ID
    bool sumado = false;    // the sheet had a line of the article: the count was added to it
    double stock = 0, conteo1 = 0, conteo2 = 0, diferencia = 0;
};

// Stores a count on the sheet's line of the article, wherever the line is:
// a new line (stock, the count in its column, cost, difference) when the
// sheet has none; else the count is added to the line's count in that
// column and the difference recomputed (count 2 when not 0, else count 1,
// minus the line's stock), in one UPDATE, whatever `recalculaSiempre`:
// the difference follows the counts by the store's one rule
// (counts/diferencia.h). Runs on `cn` inside the caller's transaction and opens
// none of its own; a refused statement raises core::VbError.
ResultadoConteo SumaConteo(ado::Connection& cn, qint64 planilla, const ConteoArticulo& conteo, bool enConteo1,
                           bool recalculaSiempre);
// SumaConteo's merge on a line already read (its stock, counts and
// difference in `linea`), without touching the database: the count added
// to its column and the difference recomputed by the same rule. For a
// caller that reads many lines at once and writes them back itself.
void sumaALinea(ResultadoConteo& linea, double conteo, bool enConteo1, bool recalculaSiempre);

// The sheet's header as stored, read where a write depends on it. The
// header row's lock is taken first (a write to it that changes nothing), so
// inside the caller's transaction the state stays as read until the caller
// commits: another workstation's closing or consolidation waits, or has
// committed already and is seen.
struct EstadoEscritura {
    bool existe = false;    // the header is stored
    bool abierta = false;   // counts may still be written (not closed, merged nor being closed)
    QString motivo;         // why not, naming the sheet's state ("" when open or missing)
    int consolidado = 0;    // CONSOLIDADO as stored
    QString ajuste;         // AJUSTESTOCK as stored, trimmed
};
EstadoEscritura estadoParaEscribir(ado::Connection& cn, qint64 planilla);
// The same without the lock, for a look before a unit begins.
EstadoEscritura estadoPlanilla(ado::Connection& cn, qint64 planilla);
// The state of a stored header from its FINALIZADA, CONSOLIDADO and
// AJUSTESTOCK, as read by the caller.
EstadoEscritura estadoDeCabecera(qint64 planilla, const vb::Value& finalizada, const vb::Value& consolidado,
                                 const vb::Value& ajuste);
// The refusal of a sheet that is missing (when it should exist) or not open.
QString motivoPlanillaNoEditable(qint64 planilla, const EstadoEscritura& e);

// ---- The gate of every write into a sheet ------------------------------------------
// What a write admits of the sheet's state as stored.
enum class EstadoAdmitido {
    Abierta,         // open for counts: not closed, merged nor being closed
    AbiertaONueva,   // the same, or a sheet whose header is not stored yet
    Nueva,           // a new sheet: its header not stored yet (one another
                     // workstation stored meanwhile is refused, never written into)
    Borrable,        // may be deleted: open, and no stock adjustment posted from it
    Cualquiera,      // any state: a revaluation, which the window offers on a closed sheet too
};

// What a refused or failed write found of the sheet, handed back to the
// command that met it (never kept for a later one): the workstation that
// holds the sheet now, or its state as stored when that takes no write.
// Empty: the sheet is as the window shows it.
struct RechazoPlanilla {
    QString titular;
    std::optional<EstadoEscritura> estado;
    bool vacio() const { return titular.isEmpty() && !estado; }
};

// One write into a sheet, as one unit of work on `cn`: abre() begins it,
// holds the sheet's lock row and header row until it ends, and checks there
// that this workstation still holds the sheet and that the sheet's state as
// stored admits the write. A workstation's window may show a sheet that
// another one took, merged or closed meanwhile: only what is stored counts,
// and it stays so until the commit. The unit is rolled back when it ends
// without confirma(), also when a statement raises. Every write into a
// sheet goes through one, so that none forgets either check.
//
// What a refusal found (rechazo()) goes back to the command, which shows
// the sheet read-only with it (Planilla::aplicaRechazo).
class EscrituraPlanilla {
public:
    EscrituraPlanilla(ado::Connection& cn, qint64 planilla, QString dueno, EstadoAdmitido admite);
    ~EscrituraPlanilla();
    EscrituraPlanilla(const EscrituraPlanilla&) = delete;
    EscrituraPlanilla& operator=(const EscrituraPlanilla&) = delete;

    // Begins the unit and checks: why the write may not go on (the unit
    // then already undone), or empty. Raises core::VbError when the
    // database refuses a statement.
    QString abre();
    // Commits the unit (its level, inside another unit).
    void confirma();
    // Rolls the unit back now; a failure is passed over (the engine may
    // have given the transaction up itself).
    void deshace();
    // Begun inside no other unit of the connection.
    bool propia() const { return nivel_ == 1; }
    // The sheet's state as read by abre() (not read for Cualquiera).
    const EstadoEscritura& estado() const { return estado_; }
    // abre() refused the write because another workstation holds the sheet.
    bool deOtraEstacion() const { return !rechazo_.titular.isEmpty(); }
    // What abre() found when it refused the write (empty otherwise). A sheet
    // deleted elsewhere gives none: its header, saved again, stores it anew.
    const RechazoPlanilla& rechazo() const { return rechazo_; }

private:
    ado::Connection& cn_;
    qint64 planilla_;
    QString dueno_;
    EstadoAdmitido admite_;
    long nivel_ = 0;
    EstadoEscritura estado_;
    RechazoPlanilla rechazo_;
};

// Why a write failed for something beside it, as the clerk is told it,
// followed by the write's own line: the link lost (won back first), a
// deadlock, a unit undone inside it (motivoEnlacePerdido), another
// workstation holding what it needed past the lock wait, a statement past
// its command time, or one the server cancelled. Nullopt for any other
// failure, which the caller tells as it always did. With `titular`, the
// workstation found holding the sheet once the link was won back (else
// left empty).
std::optional<QString> motivoFallaAjena(db::DB_Dll& base, const core::VbError& e, qint64 planilla,
                                        const QString& dueno, QString* titular = nullptr);
std::optional<QString> motivoFallaAjena(db::DB_Dll& base, const core::VbError& e);
// The first two of those alone, which a write's unit always meets whole
// (nothing of it was stored, the link stands): another workstation holding
// what it needed past the lock wait, a statement past its command time or
// cancelled by the server. Nullopt for any other failure.
std::optional<QString> motivoEsperaOTiempo(db::DB_Dll& base, const core::VbError& e, std::optional<qint64> planilla);

// A line's stock that could not be read: its read failed and the clerk
// answered Abort to the error box, or it failed where no box is shown. The
// work that asked for the stock (a load, a typed line, a consolidation, a
// new date) ends with nothing stored and tells the clerk so: a stock of 0
// in its place would be stored as book stock, and posted at the close.
class StockNoLeido : public core::VbError {
public:
    explicit StockNoLeido(const QString& articulo);
};

// Runs `lectura`, a read outside any unit of work: a link the server ended
// is won back (the lost-connection policy) and the read runs again; any
// other failure, or a link not won back, raises to the caller.
void leeConEnlace(db::DB_Dll& base, const std::function<void()>& lectura);

// This workstation's lock owner when no window gives another: the
// computer's name, "|" and the logged-in application user.
QString duenoEstacion();
// Who holds the sheet's edit lock when it is not `dueno` at this connection:
// the owner text of the lock row when it names another, or ours when the
// session recorded beside it still runs and is not this connection's (a
// second workstation of this computer and user opened it since). Empty when
// this workstation may write: the lock is ours, free, or not taken yet (a new
// sheet). With `retiene`, inside the caller's transaction, the lock row is
// held until the commit, so that no other workstation takes the sheet
// between this check and the write; a lock recorded under a former session
// of ours (a link lost and won back) then moves to this one.
QString titularAjeno(ado::Connection& cn, qint64 planilla, const QString& dueno, bool retiene = true);
// The refusal of a write into a sheet that `titular` holds now.
QString motivoPlanillaDeOtro(qint64 planilla, const QString& titular);
// The refusal of a write into `planilla` that failed with `e` because the
// link to the server was lost: the link is won back first (the
// lost-connection policy: silent reopens, then the question), and the text
// names who holds the sheet now when another workstation took it meanwhile
// (given in `titular` too). Nullopt for any other failure, which the caller
// tells as it always did.
std::optional<QString> motivoEnlacePerdido(db::DB_Dll& base, const core::VbError& e, qint64 planilla,
                                           const QString& dueno, QString* titular = nullptr);
// The same for a write that names no sheet.
std::optional<QString> motivoEnlacePerdido(db::DB_Dll& base, const core::VbError& e);
// The statement condition that keeps a single-statement write (a typed
// count) off a sheet whose lock names another workstation, or ours under
// another server session than `sesion`; keyed lookups only. The check whose
// holder is told is titularAjeno, run when the statement wrote nothing.
QString condicionBloqueoPropio(qint64 planilla, const QString& dueno, const QString& sesion);

// ---- Work under way ----------------------------------------------------------------
// The writes into a sheet that take long and give the message loop turns
// while they run (a progress display, a cancel button). Whatever a turn of
// the loop delivers then must not write into the sheet: a typed count, a
// deletion or a header stored in the middle of a closing would run on the
// same connection, inside the closing's transaction.
enum class TrabajoPlanilla {
    Cierre,          // "Cerrar Planilla"
    Consolidacion,   // "Cierre consolidado"
    Carga,           // "Cargar >>>"
    LeerStock,       // "Leer Stock"
    Revalorizacion,  // "Revalorizar Stock (toma el costo actual)"
    Valorizacion,    // "Valorizar al costo segun fecha planilla"
    Eliminacion,     // the Delete key's lines
    Conteo,          // a typed value being stored
    Recalculo,       // the lines' stock at a new date
    Importacion,     // a collector or personalised file (the exchange tells)
};
// Marks one of them under way for its life. They nest (the outermost one
// names the work); while any is under way the window that registered with
// setBloqueoDuranteTrabajo takes no input.
class TrabajoEnCurso {
public:
    explicit TrabajoEnCurso(TrabajoPlanilla t);
    ~TrabajoEnCurso();
    TrabajoEnCurso(const TrabajoEnCurso&) = delete;
    TrabajoEnCurso& operator=(const TrabajoEnCurso&) = delete;

private:
    std::shared_ptr<void> bloqueo_;
};
// The work under way (the outermost), if any; a collector or personalised
// import counts too (the exchange tells), and is told first.
std::optional<TrabajoPlanilla> trabajoEnCurso();
// Why the sheet takes no other write now: "Hay ... en curso: espere a que
// termine para modificar la planilla.", naming the work; empty when none is
// under way.
QString motivoTrabajoEnCurso();
// True, and the clerk told why, while a work is under way: the caller
// stores nothing.
bool rechazaDuranteTrabajo();
// What holds a window's input while a work is under way: called when the
// outermost work starts, the object it gives is released when that work
// ends. An empty function: none.
void setBloqueoDuranteTrabajo(std::function<std::shared_ptr<void>()> bloqueo);

class Planilla {
public:
    explicit Planilla(ctl::FlexGrid& grilla, db::DB_Dll& base = db::gBaseDatos());
    ~Planilla();
    Planilla(const Planilla&) = delete;
    Planilla& operator=(const Planilla&) = delete;

    // ---- Header fields (texts as the boxes hold them) -----------------------------
    QString IdInventario;   // "Planilla Nro:", read untrimmed
    QString Fecha;          // "DD/MM/YYYY"
    QString IdDeposito;     // "Depósito:"
    QString Obs;
    QString OtrosFiltros;   // the extra load filter beside "[F6] Filtros"
    FiltrosRango filtros;
    CampoTexto TxtEdit{QString(), QString(), QString(), QStringLiteral("TxtEdit1")};   // the grid's edit box
    // The field that last took the focus: a header box or the edit box.
    CampoTexto* TxtEditGrilla = &TxtEdit;

    // ---- Window state -------------------------------------------------------------------
    bool ModoAlta = false;
    bool ModoBaja = false;
    bool ModoModificacion = false;
    bool ErrorValidacion = false;
    bool PlanillaFinalizada = false;
    bool BloqueoTomado = false;
    // The shown sheet's header is stored (opened, or saved by a load, an
    // import or its first typed line): its number and depot are then shown
    // closed, as an opened sheet's are, and no longer taken from the boxes.
    // Until then a sheet accepted as new stays new, whatever a layout save
    // did to the modes: its first write takes its lock and stores its
    // header (esNueva).
    bool CabeceraGrabada = false;
    // The number in IdInventario was accepted (Enter, a lookup, a command
    // that accepted the box first, a sheet opened or made); false while it
    // is only proposed (a reset, NUEVO, the number after a refused open),
    // which names no sheet until it is accepted as Enter accepts it.
    bool NumeroAceptado = false;
    // Another workstation took the open sheet from this one (whose server
    // session ended): its owner text. The sheet is then shown read-only.
    QString TitularAjeno;
    bool CargandoConfiguracion = false;
    QString FechaAnterior;   // the last date text accepted
    QString FechaElegida;    // the last date chosen in the picker
    int Consolidado = 0;     // the open sheet's CONSOLIDADO
    QString AjusteStock;     // and its AJUSTESTOCK
    EstadoControles controles;
    // Interfaces tab: personalised interface chosen, "Conteo 1" the
    // accumulate column, the shared-depot boxes.
    bool optPersonalizada = false;
    bool optConteo1 = true;
    QString txtDepComp1, txtDepComp2;
    // The personalised layout read when the sheet was opened.
    DisenoInterfaz diseno;

    // ---- Hooks the window sets ------------------------------------------------------------
    // Loads the grid from its query, page by page (the paged grid); by
    // default every row is loaded into the grid here.
    std::function<void(const QString& sql, int pageSize)> cargaGrilla;
    // Lays out the hidden adjustment grid (the business-document class).
    std::function<void()> inicializaGrillaAjuste;
    // Gives the grid the focus (the window then copies the shown edit box
    // into the current cell and hides it).
    std::function<void()> focoGrilla;
    // The geometry of the current cell and the grid's visible height.
    std::function<GeometriaCelda()> geometriaCelda;
    std::function<int()> altoGrilla;
    // Moves the focus on from a header field after it was accepted.
    std::function<void(int index, int keyCode)> pasaFoco;
    // Writes a message into the window's status bar ("" clears it).
    std::function<void(const QString&)> barraEstado;
    // Told when a refusal has just shown this sheet read-only (given up to
    // its holder, or in its state as stored): the window shows it so once
    // the handler that met the refusal has ended.
    std::function<void()> alQuedarSoloLectura;
    // Told when the header of a new sheet has just been stored by a write
    // the window did not start as a command (its first typed line): the
    // window closes its number and depot boxes.
    std::function<void()> alGrabarCabecera;
    // Before a new sheet's first typed line is validated (its stock is read
    // for the sheet's depot and date) and stored with the header: the
    // number, date and depot the window's boxes hold typed and not yet
    // accepted are accepted as a writing command accepts them. False when
    // one was refused, or a stored sheet was opened in place of the new
    // one (the clerk told either way): the line is not stored.
    std::function<bool()> aceptaCabeceraTecleada;

    ctl::FlexGrid& grilla() { return grilla_; }
    db::DB_Dll& base() { return base_; }
    // The validated sheet number; nullopt (and the user told) when the text is not one.
    std::optional<qint64> numero(bool avisa = true) const;
    // The number of the sheet a write goes into: the one the window shows
    // (accepted by Enter, opened, or proposed by a reset). Without one the
    // clerk is told, once, that nothing was stored (`queNo`, the write's own
    // line such as "\r\nNo se grabó el conteo."), and nullopt comes back.
    std::optional<qint64> numeroParaGrabar(const QString& queNo) const;
    // The clerk told that the window shows no sheet, and `queNo`.
    void avisaSinPlanilla(const QString& queNo) const;
    // The window shows a sheet (its sheet-open state).
    bool muestraPlanilla() const { return controles.detalleOn; }
    // The window shows a sheet or prepares one (a number accepted, its depot
    // not yet): a refused open leaves it on that sheet.
    bool preparaPlanilla() const { return muestraPlanilla() || NumeroAceptado; }

    // ---- Store ----------------------------------------------------------------------------
    bool ActualizaEncabezado(const QString& abm);
    // A write that stored a new sheet's header with what it wrote (an
    // import's first counts): the sheet is shown as a stored one.
    void marcaCabeceraGrabada() { muestraCabeceraGrabada(); }
    // The observations alone into the header of an open sheet (trimmed,
    // without apostrophes): a date or depot typed and not accepted stays
    // out of the header. False when no open header took them; a refusal or
    // a database error is told (ErrorValidacion set).
    bool GrabaObservaciones(qint64 planilla, const QString& observaciones);
    bool ActualizaDetalle(const QString& abm);
    void ActualizarDatos();
    void AbrirRecordset(const QString& tablaActiva);
    ado::Recordset& recordset() { return rs_; }

    // ---- Locks --------------------------------------------------------------------------------
    // The lock owner: the computer's name, "|" and the application user.
    QString Equipo;    // empty: this computer's name
    QString Usuario;   // empty: the logged-in application user
    QString duenoBloqueo() const;
    bool EstaBloqueado();
    // Takes the sheet's lock for this owner (or, after a take-over, from its
    // holder); false with the holder in *holder when someone else has it,
    // false with *holder empty (and the user told) when the database
    // refused the statement. Inside a unit of someone else's (a
    // consolidation takes its new sheet's lock in its own) a refused
    // statement raises core::VbError instead, for the unit's owner to tell.
    bool TomaBloqueo(qint64 planilla, QString* holder = nullptr);
    void LiberaBloqueos();
    // This workstation's session for the statements that free the owner's
    // locks, so that they spare another session of the same owner; empty
    // where the engine or the database records none.
    QString sesionParaLiberar();
    // The open sheet given up to `titular`, who holds it now: read-only, as
    // a closed sheet is shown (the user has been told by whoever found it).
    void cedePlanilla(const QString& titular);
    // After the connection was opened again: whether the open sheet is still
    // this workstation's; when another holds it the user is told, naming the
    // holder, and the sheet is given up. True when it was given up.
    bool compruebaPropiedad();
    // Inside the caller's transaction: the refusal (and the sheet given up
    // here) when another workstation holds the open sheet; empty when
    // it may be written. For a unit that checks the sheet's state itself
    // (a closing marks it as it checks it).
    QString rechazoPorTitular(ado::Connection& cn, qint64 planilla);
    // The gate of a write into the open sheet by this workstation.
    EscrituraPlanilla escritura(qint64 planilla, EstadoAdmitido admite);
    // A new sheet: its header not stored yet by this window, and its number
    // given as new (ModoAlta) or accepted (a layout save since may have
    // left ModoAlta for ModoModificacion).
    bool esNueva() const { return !CabeceraGrabada && (ModoAlta || NumeroAceptado); }
    // What a write into the open sheet admits: an open sheet, or a new one
    // whose header nobody stored yet (one stored elsewhere meanwhile is not
    // this window's to write).
    EstadoAdmitido admiteAbierta() const { return esNueva() ? EstadoAdmitido::Nueva : EstadoAdmitido::Abierta; }
    // A new sheet (its header not stored yet) held by this workstation
    // before its first write: its lock looked at (another holder told, or
    // an administrator asked) and taken. True when this workstation holds
    // it, or the sheet is not new; false (ErrorValidacion set, the clerk
    // told) otherwise.
    bool RetienePlanillaNueva();
    // The open sheet shown read-only as stored in `e` (closed, merged or
    // being closed): a write found it so, and told the user.
    void cedeEstado(const EstadoEscritura& e);
    // After a write was refused: the sheet given up to its holder, or shown
    // read-only in its stored state, as the refusal found it.
    void aplicaRechazo(const RechazoPlanilla& r);
    // motivoFallaAjena for a write into `planilla` by this workstation; a
    // holder found once the link was won back takes the sheet from it here.
    std::optional<QString> fallaAjena(const core::VbError& e, qint64 planilla);

    // ---- Opening and validation -----------------------------------------------------------------
    void AsignarDatos();
    void CampoValida(CampoTexto& texto);
    bool Datosvalidos(std::vector<CampoTexto*> campos);
    // The depot and the date as their boxes hold them, accepted as Enter
    // accepts them, before a command stores them in the header or works
    // from them: a depot is checked, a date other than the last one
    // accepted recalculates the sheet's stock. A box the sheet's state
    // keeps locked holds what the sheet has and is left alone. Returns the
    // box refused (the clerk told), or nullptr when both stand.
    CampoTexto* AceptaCabecera(CampoTexto& fecha, CampoTexto& deposito);
    void CalculaDiferencia();
    void HabilitaFiltros(bool habilitar);
    void CmdConsultar();
    void DetalleOn(bool on);

    // ---- Grid ---------------------------------------------------------------------------------------
    void InicializaGrids();
    void TextPropiedades(CampoTexto& texto, int columna);
    void MsflexGridEdt(int keyAscii);
    void EditKeyCode(int keyCode);
    void txtEditKeyDown(int keyCode);
    // The edit box left open when the user moves to another cell: stored as
    // the accept key stores it (without moving); when the value is refused
    // or cannot be stored the row shows its stored values again. The box
    // is closed either way. True when nothing was refused.
    bool GuardaEditAlSalir();
    // Returns the character to type (0 to refuse it).
    int txtEditKeyPress(int keyAscii);
    void BlanqueaFila(int fila, int desde);

    // ---- Storing ------------------------------------------------------------------------------------
    void UpdateaCampo(CampoTexto& txto, bool acumula);
    void EliminaRenglones();
    // Shows the sheet's stored lines in the grid (an empty grid when it has none).
    void RecargaLineas();

    // ---- Stock ---------------------------------------------------------------------------------------
    // Both raise StockNoLeido when a read failed and was not passed over
    // (see AbrirRecordset); with the failure ignored, the stock is read as
    // a read that gave no row. A read that failed because something beside
    // it undid the caller's unit raises for the unit (TransactionAborted).
    void ControlStock(const QString& deposito, const QString& articulo, const QString& unidad, double& stock);
    void ControlStockAFecha(QString& deposito, QString& articulo, const QString& unidad, const QString& fecha,
                            double& stock);
    // Where and when a line's stock is read: a depot (as typed, trimmed
    // here), a day as the date box holds it, and the server's date that
    // tells the stock now from the stock at the end of that day.
    struct LugarStock {
        QString deposito;
        QString fecha;
        QDate hoy;
        // The stock now: the day is the server's today. A day that cannot
        // be read is neither: its stock is 0.
        bool alDia() const;
        // The day, when it reads as one.
        std::optional<QDate> dia() const;
    };
    // The sheet's depot and date, with the server's date read now (once
    // for a command that reads many lines).
    LugarStock lugarStock() const;
    // The stock of a line: the one reader of every stock a line stores (a
    // load, a typed line, an import, "Leer Stock", a consolidation, a new
    // date). Now when the day is the server's today, else at the end of the
    // day; the shared depot's part and the units/kg mode included. By
    // default at the sheet's depot and date; a command that compares
    // another depot or day (a consolidation's) names it. At a date, as now,
    // a line reads its own unit's stock (every unit's in the units/kg
    // mode). Raises StockNoLeido as ControlStock does.
    double StockDeLinea(const QString& articulo, const QString& unidad);
    double StockDeLinea(const QString& articulo, const QString& unidad, const LugarStock& donde);
    // A line whose stock is asked of the set form: its article and unit, as
    // StockDeLinea takes them.
    struct ArticuloDeStock {
        QString articulo, unidad;
    };
    // The set form of StockDeLinea: the stock of each of `lineas`, in their
    // order, by the same rules, read by one statement for all of them (a
    // list of their codes, or a pass over the depot's stock when they are
    // many) and, when the depot is the local shared one, one statement on
    // the group company's server for the articles of shared suppliers.
    // Raises core::VbError when a read fails (no dialog: the caller tells).
    std::vector<double> StocksDeLineas(const std::vector<ArticuloDeStock>& lineas, const LugarStock& donde);
    std::vector<double> StocksDeLineas(const std::vector<ArticuloDeStock>& lineas);
    void ConectaServidorGrupo();
    db::DB_Dll& servidorGrupo();
    // The sheet's date and its lines' stock at that date, stored together;
    // false (ErrorValidacion set, the user told) when nothing was stored.
    // With `ajena`, whether that was for something beside the write: the
    // sheet held past the lock wait, the command time, a cancel, the link
    // lost, a deadlock, another holder or its state as stored.
    bool RecalculaStock(bool* ajena = nullptr);

private:
    // The header is stored: the sheet is shown as an opened one is (its
    // number and depot closed, its date open while the sheet is plain open).
    void muestraCabeceraGrabada();
    void validaNumero(CampoTexto& t, QString& mensaje);
    void validaFecha(CampoTexto& t, QString& mensaje);
    void validaDeposito(CampoTexto& t, QString& mensaje);
    void validaArticulo(CampoTexto& t);
    void validaConteo(CampoTexto& t);
    void aplicaEstadoLectura();
    void cargaLineas(qint64 n);
    void cargaTodasLasFilas(const QString& sql);
    void guardaFilaNueva(CampoTexto& txto);
    // A cell whose guarded statement wrote nothing, looked at again in one
    // transaction: stored, refused (the user told), or its line is gone.
    enum class CeldaReintentada { Grabada, Rechazada, SinLinea };
    CeldaReintentada reintentaCelda(const QString& sql, qint64 planilla);
    // A count not stored (its unit already undone): the user told why.
    void rechazaConteo(const QString& motivo);
    // A count (or a new line) whose unit failed with `e`: told once, as what
    // happened beside it when something did (ending with `queNo`, what was
    // not stored), else as the engine reports it.
    void fallaConteo(const core::VbError& e, qint64 planilla, const char* queNo);
    void stockCompartido(const QString& articulo, const QString& depositoComparado, const std::function<QString(const QString&)>& sentencia,
                         double& stock);
    void alNuevaFila();
    // A new sheet's first line: the header boxes accepted first
    // (aceptaCabeceraTecleada). False, the box closed, when the line may
    // not be stored. A new number accepted in place of the one prepared
    // lays the grid out anew: the line goes on to its first row.
    bool aceptaCabeceraDeLinea();
    // The grid moves to the stored line of `articulo` (its first count), when
    // the grid shows it.
    void vaALineaDe(const QString& articulo);

    // A line's stock at the sheet's (new) date, as the recalculation
    // writes it.
    struct LineaRecalculada {
        qint64 id;
        QString articulo, unidad;
        double conteo1, conteo2, stock = 0, diferencia = 0;
    };
    // The grid given the recalculated stock (true, for the caller to return).
    bool muestraStockRecalculado(const std::vector<LineaRecalculada>& lineas, const QHash<qint64, size_t>& porId);
    // After the link was lost at the commit of a new date: which date the
    // header holds now (the link won back first).
    enum class FechaGuardada { Nueva, Anterior, Desconocida };
    FechaGuardada fechaTrasConfirmacionPerdida(qint64 planilla, const QDate& nueva);

    ctl::FlexGrid& grilla_;
    db::DB_Dll& base_;
    ado::Recordset rs_;
    // The article the last validation refused because the sheet has it.
    QString articuloRepetido_;
    // The edit box is being validated and stored (the accept key, or the
    // cell left): a hand-over met meanwhile (the grid reloaded, a column's
    // width changed) leaves the box to that store.
    bool guardandoCelda_ = false;
    // Times the grid was laid out anew.
    int disposiciones_ = 0;
    std::unique_ptr<db::DB_Dll> grupo_;
};

} // namespace counts
