#pragma once
// The personalised export and import of a count sheet: the branch of the
// window's export and import buttons taken when no collector option applies.
//
// Both follow the sheet's working layout (Planilla::diseno, which the window
// keeps in step with the interfaces tab). The file is Windows-1252 text with
// CR LF: line 1 the sheet number as typed, then one record per sheet line
// in the order of its ID, each carrying the fields at positions 1 to 8.
//
// The export writes a file only when every record reads back as written: a
// value that would not (an article cut by its width, a separator or the
// qualifier inside a value, a line break) refuses the export, naming the
// articles, and nothing is written.
//
// A first line other than the sheet's number asks whether to go on; on Yes,
// a first line that is a sheet number is that other sheet's number (as the
// question named it), never a record, and any other first line is a record.
//
// The import is all or nothing: the whole file is read and checked first (a
// count that is not a number, or a record that lacks a field of the layout,
// keeps the file out, its lines listed), then in
// one transaction each record replaces the counts its layout carries on the
// sheet's stored line of its article, wherever that line is; a count the
// layout does not carry is left as it was. Records that name no line of the
// sheet are reported. The file is never changed.
#include "counts/intercambio.h"
#include "platform/vb/value.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace counts {
class Planilla;
struct DisenoInterfaz;
}
namespace db {
class DB_Dll;
}

namespace exchange {

void ExportaPersonalizado(counts::Planilla& p, counts::PestanaInterfaces& pestana);
// What the import button does next: ConConteos when counts were stored;
// SinEncabezado when the layout was refused, the user answered No to the
// sheet-number question or the sheet no longer takes counts.
counts::FinImportacion ImportaPersonalizado(counts::Planilla& p, counts::PestanaInterfaces& pestana);

// True while a personalised import runs.
bool importacionPersonalizadaEnCurso();

// ---- The record format, without files or database -----------------------------

// How the records of a layout are cut: the fields in file order (box
// indexes), the separator and qualifier, and for a fixed-width file the
// width of each field in that order.
struct FormatoRegistro {
    std::vector<int> campos;
    bool delimitado = false;
    QString separador;
    QString calificador;
    std::vector<int> anchos;
};

// The layout's format; nullopt (and `error` says which) when a fixed-width
// field has no whole-number width. A width the layout leaves unset is the
// default width read from `base` (the main database when null).
std::optional<FormatoRegistro> formatoRegistro(const counts::DisenoInterfaz& d, QString* error = nullptr,
                                               db::DB_Dll* base = nullptr);

// One record line from the field values in file order.
QString lineaRegistro(const FormatoRegistro& f, const QStringList& valores);

struct RegistroPersonalizado {
    QString articulo;                // trimmed
    std::optional<QString> conteo1;  // trimmed; nullopt when the layout does not carry it
    std::optional<QString> conteo2;
    // How many of the layout's fields the line holds: a record is read only
    // when it holds them all.
    size_t campos = 0;
    bool completo(const FormatoRegistro& f) const { return campos >= f.campos.size(); }
};
// Splits a record line. Delimited: every qualifier removed, each field runs
// to the next separator; a line that runs out of separators holds no
// further field. Fixed width: every qualifier removed, each field takes its
// width; a line that ends before a field begins does not hold it.
RegistroPersonalizado separaRegistro(const FormatoRegistro& f, const QString& linea);

// The record the export writes for a line of the sheet, from its values as
// stored (in file order): each value's text (numbers with the four decimals
// the sheet keeps), the line, and why the import would not read it back
// with the article and the counts stored, naming the field (empty when it
// would).
struct RegistroExportado {
    QStringList valores;
    QString linea;
    QString motivo;
};
RegistroExportado registroExportado(const FormatoRegistro& f, const std::vector<vb::Value>& guardados);

// The records of an import file's lines from `desde` on (blank lines
// skipped), each with its line number (1 for the first line). A line that
// lacks a field of the layout, or whose count is not a number or has more
// whole digits than the sheet's amounts hold, is listed in `invalidas` with
// why; its record is kept all the same.
struct RegistroLeido {
    int linea = 0;
    RegistroPersonalizado registro;
};
struct LecturaPersonalizada {
    std::vector<RegistroLeido> registros;
    std::vector<std::pair<int, QString>> invalidas;
};
LecturaPersonalizada leeRegistrosPersonalizados(const FormatoRegistro& f, const QStringList& textos,
                                                qsizetype desde);

// A count of a record as it is stored (0 when the record leaves it blank).
double cantidadPersonalizada(const std::optional<QString>& texto);

} // namespace exchange
