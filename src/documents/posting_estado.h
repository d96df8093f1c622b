#pragma once
// The state of one call of ActualizaStock, shared by the driver, the row
// builder and the production-input discharge.
#include "db/builder.h"
#include "documents/posting.h"
#include "db/dbdll.h"
#include "platform/controls/flexgrid.h"
#include "platform/vb/currency.h"
#include "platform/vb/value.h"

#include <QString>
#include <QVariant>

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace documents::posting {

// The articles grid's columns, named in the posting's public header.
namespace colstk = documents::colstk;

inline constexpr char kMarcaGrilla[] = "ELDELGRID";

struct EstadoPosteo {
    // Arguments as normalised at entry.
    ctl::FlexGrid* grid = nullptr;
    QString tc, sucNroLetra, idComplemento, fechaSql;
    QString idDeposito, idDepositoDestino;   // quoted codes, "NULL", or the marker
    QString tcOrigen, comprobanteOrigen;     // quoted, or NULL
    QString motivo;                          // the motive code, without apostrophes
    bool esTransferencia = false;
    QString cuenta, idTecnico, loteFijo, aduana, loteOrigen, idVendedor, artMoneda;
    vb::Currency artCotizacion;
    int signoRemota = 0;
    bool marcaTcOrigen = false, marcaCpteOrigen = false, marcaMotivo = false, marcaDeposito = false;

    // Settings and document data.
    bool compras = false, equivUD = false;
    QString depositoDefault;   // quoted
    int lenDesc = 100;
    double tasaPIVA = 0;

    // Running state.
    int signo = 1, pasada = 1;
    double secuencia = 0;
    QString lote, serie;       // the item's, in their 25-character form
    double cantidadItem = 0;
    qint32 cantidadItems = 0;
    // The last row built: its quantity before the sign (as exact as the
    // line holds it), its cost and its amount without VAT, which its
    // accounting entry books.
    double cantidadFila = 0;
    vb::Currency costoFila, importeSinIvaFila;
    QString cuentaResuelta;    // the account of the last row built
    bool comodato = false;     // some row was lent
    std::map<int, QString> depositoPrimeraPasada;
};

// One stock row as its columns and typed values: a direct posting binds
// numbers as numbers, texts as texts and Null as Null, with no SQL text
// made and parsed back; statement mode writes the same values as literals.
class FilaStock {
public:
    FilaStock() = default;
    FilaStock(const FilaStock&) = default;
    FilaStock& operator=(const FilaStock&) = default;
    ~FilaStock();
    void texto(const char* campo, const QString& valor);   // written 'valor'
    void numero(const char* campo, vb::Currency valor);
    // A quantity: as an amount when it is one (four decimals at most), else
    // as the floating number it is.
    void cantidad(const char* campo, double valor);
    void entero(const char* campo, qint64 valor);
    void nulo(const char* campo);
    // A value that is already an SQL literal (a quoted code, NULL, a date).
    void sql(const char* campo, const QString& literal);
    // A row has some forty columns: room for them at once, not grown column
    // by column for every row of a document posted line by line, and the
    // room of the row before when one was made and let go (a posting called
    // once per line makes a row for every call).
    void limpia();
    // "INSERT INTO <tabla>(...) VALUES (...)" through the statement builder.
    QString insert(const QString& tabla) const;

private:
    friend class InsertFilaStock;
    enum class Tipo { Texto, Numero, Entero, Nulo, Sql, Doble };
    struct Columna {
        const char* campo;
        Tipo tipo;
        QString texto;
        qint64 numero;
        double doble = 0;
    };
    QString textoSql(const Columna& c) const;
    static std::vector<Columna>& libres();
    std::vector<Columna> columnas_;
};

// The prepared INSERT of a document's stock rows: its text is made again
// only when the columns set (or a literal among them) change from the row
// before, which within one document they seldom do. Grouped, rows of one
// form wait and go several to a statement (a round trip to the server per
// row is what a large posting spends its time on); the caller writes the
// rest with `graba` before it commits.
class InsertFilaStock {
public:
    // Runs the INSERT of the row with its values bound (a date stays a
    // literal), or, grouped, keeps the row and writes a full statement's
    // worth. Raises the provider's error when the database refuses it.
    void ejecuta(db::DB_Dll& base, const QString& tabla, const FilaStock& fila);
    void agrupa(bool si) { agrupa_ = si; }
    bool agrupado() const { return agrupa_; }
    // Writes the rows kept; raises as ejecuta.
    void graba(db::DB_Dll& base, bool diferida = false);
    // Forgets the rows kept (the caller rolls back).
    void descarta();
    bool pendientes() const { return filasLote_ > 0; }

private:
    bool mismaForma(const QString& tabla, const FilaStock& fila) const;
    void valoresDe(const FilaStock& fila, std::vector<QVariant>& destino) const;
    QString textoDe(int filas) const;
    // Per column, the last literal bound as its value and that value: the
    // literals of a document's rows (its depot, its origin) repeat.
    mutable std::vector<std::optional<std::pair<QString, QVariant>>> literalesLeidos_;
    QString tabla_;
    std::vector<const char*> campos_;
    std::vector<QString> literales_;   // per column: the literal, or empty when bound
    QString columnas_, marcas_;        // "(A,B,...)" and "(?,{d '...'},...)"
    QString texto_;                    // the INSERT of one row
    std::vector<QVariant> valores_;
    bool agrupa_ = false;
    int filasPorLote_ = 1;
    QString textoLote_;                // the INSERT of a full statement's rows
    std::vector<QVariant> lote_;
    int filasLote_ = 0;
};

// The INSERT of one stock row for grid row `fila` with the item in `e`;
// `salida`, when given, receives its columns and values. With `conTexto`
// false only the row is made and the text returned is empty.
QString sentenciaFilaStock(EstadoPosteo& e, int fila, FilaStock* salida = nullptr, bool conTexto = true);

} // namespace documents::posting

namespace documents::posting {

// What the production-input discharge needs beyond the call's state.
struct DatosDescarga {
    bool cargaInsumosProduccion = false;    // setting "CargaInsumosProduccion"
    bool descargaInsumosProduccion = false; // setting "DescargaInsumosProduccion"
    bool opConSPNL = false;                 // a production order with its "spnl" rows
    bool generaSentencia = false;
};

// Writes the stock rows of the inputs of the grid's produced articles under
// a document of type "PE"; false after a database error (the user was told).
bool descargaInsumos(EstadoPosteo& e, const DatosDescarga& d, QString& SqlTemp);

} // namespace documents::posting
