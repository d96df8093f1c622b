#pragma once
// Reading a collector's count file into the open count sheet.
//
// An import is all or nothing. The whole file is read and split first: when
// any line cannot be counted (no code, no numeric quantity, no separator)
// every such line is listed with its number and the file is not imported.
// Then, in one transaction on the main connection, the sheet's header is
// locked and its state read (a sheet closed, merged, being closed or
// deleted by another workstation takes nothing), each line's article is
// found (the reader's own query, a second lookup under the code zero-filled
// to 14 characters for the Unitech, Unitech basic and general files, and the
// article finder for the general files), its count converted for a box
// barcode, and the counts stored through a CountSink (each on the article's
// stored line wherever it is; codes that match no article are shown as
// "INEXISTENTE" rows and named, as the file holds them, in the end message).
// The same transaction records the file (its name and the SHA-256 of its
// bytes) as imported into the sheet. A file is the sheet's: in another sheet
// the same bytes are imported as any other file, and in the same sheet bytes
// already imported, under any name, are counted again only when the clerk
// says so.
//
// Files are written only after the commit: the "_Procesado" copy beside
// the file, the archive copy and the list of unknown codes beside it; the
// file read is deleted once all of them are written. A process killed at any
// instant therefore leaves either nothing stored and the file importable
// again, or the import recorded; importing a recorded file whose import was
// not finished is refused, and what was left of its copies and deletion is
// done then. A failure before the commit rolls the counts back and leaves the
// grid as it was.
//
// The grid is the sheet grid's data rows (title row excluded), each a list of
// 12 cells addressed by the column numbers below; rows of a repeated article
// are merged into one, and so are those of a repeated code without an
// article (the first kInexistentesEnGrilla such codes get a row). While an
// import runs, importacionEnCurso() is true: the window refuses every command
// that changes the sheet meanwhile.
#include "counts/planilla.h"
#include "db/dbdll.h"
#include "exchange/conteos.h"
#include "exchange/lectores.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>


namespace exchange {

// Sheet grid columns.
namespace colgrilla {
inline constexpr int Articulo = 1, Descripcion = 2, Unidad = 3, Stock = 4, Conteo1 = 5, Conteo2 = 6,
                     Diferencia = 7, Id = 8, Barra = 9, Familia = 10, Costo = 11, Cantidad = 12;
}
using FilaGrilla = QStringList;   // colgrilla::Cantidad cells, index 0 the fixed column
// Rows an import gives codes without an article, one per code; the list
// beside the archive copy names them all.
inline constexpr int kInexistentesEnGrilla = 1000;
FilaGrilla filaGrillaVacia();

enum class LectorColector { Symbol, PSion, UnitechBasico, General, Sos, Unitech };

struct DatosLector {
    QString nombreDefecto;     // the name the open dialog proposes
    QString tituloProgreso;
    QString lineaProgreso;
    QString etiquetaTestigo;   // label of the archive copy
    QString quitarDelNombre;   // removed from the name of the "_Procesado" copy
};
const DatosLector& datosLector(LectorColector l);

// The article as the reader's query (or the article finder) gives it.
struct ArticuloImportado {
    QString idArticulo, descripcion, presentacion, marca, unidad, codigoBarra, idFamilia, costo, codigoBarraDun,
        udCompra;
};

// The select list and join of the reader's article query, up to its
// condition: what the import reads of an article (the master's code as
// IDCARGA, its depot as DEPOSITOCARGA).
QString cabezaArticulosImport(LectorColector l);

// What the window gives an import.
struct PedidoImportacion {
    LectorColector lector = LectorColector::Symbol;
    QString planilla;     // header "IdInventario"
    QString deposito;     // header "iddeposito"
    QString fecha;        // header "fecha", DD/MM/YYYY
    bool conteo1 = true;  // accumulate in "Conteo 1" (else "Conteo 2")
    // A sheet whose number is new: its header (date, depot and
    // `observaciones`) is stored with the counts. Any other sheet must be
    // stored and open.
    bool planillaNueva = false;
    QString observaciones;
    QString dueno;   // the sheet's lock owner here; empty: this workstation's
};

struct InformeImportacion {
    enum Resultado { Cancelado, Rechazado, LineasInvalidas, Importado, Fallido };
    Resultado resultado = Cancelado;
    QString ruta;
    QString copiaProcesada;
    QString copiaTestigo;
    int leidas = 0;                 // lines of the file, blank ones included
    int articulos = 0;              // distinct articles whose counts were stored
    int lineas = 0;                 // lines counted or shown
    int vacias = 0;                 // blank lines skipped
    int sinCantidad = 0;            // layout "C" codes found without a quantity
    int inexistentes = 0;            // lines whose code names no article
    bool originalBorrado = false;
    bool planillaCerrada = false;   // refused: the sheet is closed, merged, being closed or gone
    // Failed for something beside it (another workstation holding the sheet
    // past the lock wait, the command time, a deadlock, the link lost):
    // nothing was stored, and nothing more should be written now.
    bool fallaAjena = false;
    // What the refusal or the failure found of the sheet (who holds it now,
    // its state as stored), for the window that asked.
    counts::RechazoPlanilla rechazo;
    std::vector<std::pair<int, QString>> invalidas;   // line number, reason
    int distintosInexistentes = 0;                    // distinct codes that name no article
    QStringList codigosInexistentes;                  // the first of them (those the message names), as read
    QString listaInexistentes;                        // the file that lists them ("" when none)
    QString listaInvalidas;                           // the file that lists them all
};

// The points of an import a test may stop at: the file summed, its lines
// not yet read; the counts stored but not committed; committed, no file
// written yet; the "_Procesado" copy written; every copy written, the file
// read not yet deleted.
enum class EtapaImportacion { TrasHuella, AntesDeConfirmar, DespuesDeConfirmar, TrasCopiaProcesada, TrasCopiaTestigo };

// The last line of an import refused, or undone by something beside it.
inline constexpr char kNadaImportado[] = "\r\nNo se importó nada: el archivo quedó como estaba.";
// After an import's unit failed: whether the engine undid it or the link was
// lost (won back or not). Nothing more is written into the sheet then.
bool unidadDeshecha(const ado::Connection& cn);

class ImportadorConteos {
public:
    explicit ImportadorConteos(CountSink& destino, db::DB_Dll& base = db::gBaseDatos());

    // The stock the lines the sheet lacks take: the sheet's own reader of a
    // line's stock (its depot at its date, the shared depot and the unit
    // mode) in its set form, all of them read at once; the stock a line
    // typed in the grid takes, whatever the load's stock range holds. The window's import gives its sheet's; empty, a
    // count-sheet store of its own reads it at the header's depot and date
    // (no shared depot).
    StockLineasNuevas stock;
    // The article finder of the general files (scale barcodes): true with the
    // article and the quantity it reads from the code. The default is the
    // suite's article finder; empty: not used.
    std::function<bool(const QString& codigo, ArticuloImportado& articulo, double& cantidad)> buscador;
    // Called at each stage; a test raises here to stop an import midway.
    std::function<void(EtapaImportacion)> alPasar;
    // The computer's clock (the archive copy's time stamp).
    std::function<QDateTime()> reloj;
    // The data folder that holds the import archive.
    QString carpetaDatos;

    // One import as the import command runs it: dialogs and messages through
    // the UI port; `grilla` receives the rows.
    InformeImportacion importa(const PedidoImportacion& pedido, std::vector<FilaGrilla>& grilla);

    // A file recorded as imported into a sheet.
    struct Registro;

private:
    // One import's state from stage to stage, and what its transaction
    // builds while it counts.
    struct Corrida;
    struct Cuenta;

    // The stages of an import, in the order importa() runs them; each false
    // when the import ends there (the clerk told why).
    bool eligeArchivo(Corrida& c);     // the sheet's number, the file chosen and summed
    bool revisaRegistro(Corrida& c);   // the sheet's record of the same bytes
    bool leeLineas(Corrida& c);        // every line split, the codes numbered
    bool guardaConteos(Corrida& c);    // counts and record, in one transaction
    void terminaImportacion(Corrida& c);   // the copies, the deletion, the final message
    // The steps of the transaction.
    bool admitePlanilla(Corrida& c, const counts::EstadoEscritura& estado);
    void buscaArticulos(Corrida& c, Cuenta& t);
    qint32 resuelveCodigo(const Corrida& c, Cuenta& t, qint32 codigo);
    void cuentaLineas(Corrida& c, Cuenta& t);
    bool guardaEnPlanilla(Corrida& c, Cuenta& t);
    void registraArchivo(Corrida& c, Cuenta& t);
    // A failure before the commit, and a sheet that takes no counts.
    void deshace(Corrida& c, const QString& motivo);
    void deshaceSinAviso(Corrida& c);   // the same, the clerk told by the caller
    void rechazaPlanilla(Corrida& c, const QString& motivo);

    // The copies and the deletion that follow a committed import; each is
    // done again when missing, so an import cut short after its commit, or
    // one of whose copies could not be written, is finished by the next
    // attempt. The file read is deleted only once every copy is written.
    // False when the file was kept; `faltan` names the copies missing.
    bool terminaArchivo(const Registro& r, const QString& ruta, InformeImportacion& inf, QStringList& faltan);

    CountSink& destino_;
    db::DB_Dll& base_;
};

// True while an import runs (the sheet's delete, close and consolidate
// commands stay disabled meanwhile).
bool importacionEnCurso();

// The message that lists the lines that kept a file out: the first thirty,
// or, when `archivoLista` holds them all, the first ten and that file's name.
QString mensajeLineasInvalidas(const std::vector<std::pair<int, QString>>& invalidas,
                               const QString& archivoLista = QString());

// Writes every line that kept `archivo` out to a new file under the data
// folder, "LINEAS_INVALIDAS/Planilla_<n>/<label>_<ddMMyyyyHHmmss>.txt"
// (apart from the sheet's archive, whose listing shows imported files
// only). Gives its path, or an empty text when it could not be written.
QString guardaLineasInvalidas(const QString& carpetaDatos, qint32 planilla, const QString& etiqueta,
                              const QString& archivo, const std::vector<std::pair<int, QString>>& invalidas,
                              const QDateTime& momento);

} // namespace exchange
