#pragma once
// The article filter of the collector exports (the interfaces tab's
// txtWhere): built from the load filters' choices, or typed by hand.
//
// A built filter holds only "column IN (quoted codes)" conditions and the
// standard tail, so anyone may use it. A filter typed by hand goes into the
// export's statement as it stands; it is accepted only from an
// administrator, and only when it is one WHERE condition: no ';', no
// comments, literals and parentheses closed.
#include <QString>

namespace exchange {

// The standard filter: articles in use that have a barcode.
inline constexpr char kFiltroExportacionDefecto[] = " WHERE SUSPENDIDO=0 AND NOT CODIGOBARRA IS NULL AND CODIGOBARRA<>''";

// "Aplicar Filtros": the load-filter dialog's WHERE text with a line break
// after every " and ", in capitals, then a line break and the standard
// conditions; the standard filter alone when the dialog chose nothing.
QString filtroDesdeCarga(const QString& whereDialogo);

enum class RevisionFiltro { Valido, SoloAdministrador, NoEsUnaCondicion };

// Whether the export may use the filter text. A blank text (the standard
// filter) and a text of the built form are valid for everyone; any other
// text only for an administrator, and only as one WHERE condition.
RevisionFiltro revisaFiltroExportacion(const QString& txtWhere, bool esAdministrador);

// The message that tells why a filter was refused (empty when valid).
QString mensajeFiltroExportacion(RevisionFiltro r);

} // namespace exchange
