#pragma once
// The document picker's query, as pure functions: the aliases of a document
// type, the search condition from the two boxes, the caller's condition, the
// statement chosen per type and mode, the columns laid out per type, the
// row's texts and picture, and what accepting answers per type. The window
// (frmconscomprobantes.h) runs them; tests read them.
#include "platform/vb/value.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace documents {

// An alias such as "RM/PENDIENTES": the code whose columns are laid out, the
// plain code the acceptance uses, and the mode it sets.
struct AliasCpte {
    QString tcColumnas;
    QString tc;
    bool pendientes = false;
    bool transporte = false;
};
AliasCpte resolverAliasCpte(const QString& dado);

extern const QString kHintNombreCpte;   // "Buscar por nombre..."
extern const QString kHintNumeroCpte;   // "Buscar por Numero..."

// The search condition of the two boxes: the number replaces the name; a box
// holding nothing or its hint adds nothing. Typed text stays inside its literal.
QString busquedaCptes(const QString& nombre, const QString& numero);

// The caller's condition for the types that take it after their own WHERE:
// a leading "where" is removed (only that one; a "where" inside a sub-select stays).
QString quitaWhereInicial(const QString& filtro);

// Pending quotations: only those dated within the last `dias` days of `hoy`.
QString limiteVigenciaCptes(int dias, const QDate& hoy);

// The settings the statements depend on, as read.
struct AjustesConsultaCptes {
    QString usaRemitoContado;       // "SI" (any case) lists pending cash notes from their own view
    QString entregaParcialRemito;   // "SI": partial deliveries
    QString facturaNPPreparadas;    // "SI" (trimmed): only orders with a finished preparation
    QString npSinAprobar;           // "NO": only approved quotations
    // The installation's view of pending delivery notes carries each note's
    // complement (IDCOMPLEMENTO): the pending list then reads it.
    bool remitosPendientesConComplemento = false;
};

// The view of pending documents a statement reads ("" for none): the
// installation's schema may lack it, and its list then says so.
QString vistaPendientesCptes(const QString& sentencia);

// The statement of one run. `tc` is the plain code (after the alias).
QString sentenciaConsultaCptes(const QString& tc, bool pendientes, bool transporte, const QString& busqueda,
                               const QString& filtro, const QString& limiteFecha, const AjustesConsultaCptes& ajustes);

// Columns per laid-out code: caption and width in "X" characters.
std::vector<std::pair<QString, int>> columnasCptes(const QString& tcColumnas);

// Pictures of the list, by tag; an unknown key gets "Generico" (8).
int indiceImagenCpte(const QString& clave);
QStringList etiquetasImagenesCpte();

// One list row: six texts (first column, sub-items 1..5), its picture
// (0: none), whether sub-item 4 is the highlighted comment, and the
// document's complement as the result gives it (unset when the result has
// no complement). The complement is kept even where the layout leaves its
// column empty, so that accepting answers the row's own document.
struct FilaCpte {
    QStringList textos;
    int imagen = 0;
    bool soloIconoChico = false;
    bool comentarioResaltado = false;
    std::optional<QString> complemento;
};
// A field of the row being read; a field the result lacks raises 3265.
using LectorCampoCpte = std::function<vb::Value(const QString& campo)>;
// Lookups the layouts of supplier notes and purchase orders ask per row.
struct ConsultasFilaCpte {
    std::function<QString(const QString& cuenta)> nombreProveedor;
    std::function<QString(const QString& idComprobante)> numeroRecepcion;
};
// Nothing when the row is not listed (a pending order without preparation).
std::optional<FilaCpte> filaCpte(const QString& tc, bool pendientes, bool transporte, const LectorCampoCpte& campo,
                                 const ConsultasFilaCpte& consultas);

// What accepting answers. `seleccionada` holds the selected row's six texts
// (empty: no row selected); `tildadas` the column-3 texts of the ticked rows
// in the list's order (purchase orders only); `complemento` the selected
// row's own complement (FilaCpte::complemento). For the types answered with
// their complement, the row's own one is answered; column 3 stands in only
// for a row that carries none.
struct RespuestaCpte {
    QString nroComprobante;
    std::optional<QString> idComplemento;   // unset: left as it was
    std::optional<QString> proveedor;
};
RespuestaCpte aceptarCpte(const QString& tc, const QStringList& seleccionada, const QStringList& tildadas,
                          const std::optional<QString>& complemento = std::nullopt);

} // namespace documents
