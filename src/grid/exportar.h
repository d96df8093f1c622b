#pragma once
// Export of a SELECT to a spreadsheet workbook (.xlsx): optional title rows,
// a formatted row of column titles, one row per record formatted by field
// type and value, optional sum formulas under chosen columns. The workbook
// is either saved under the given name or written beside the reports in the
// data folder ("Reportes"), handed to the user's spreadsheet program to look
// at, and the user told where it is kept.
//
// Progress goes to the progress display (through the UI port), or, when a
// picture label is given, into that label; the display's cancel button stops
// the export at the next cell. A failure to read, write or save is told to
// the user and never passes for a finished export. A file of the user's is
// only replaced once the new workbook is complete, and never when the export
// only shows the workbook.
#include <QString>

#include <functional>

class QLabel;

namespace grid {

// The spreadsheet letters of the zero-based column: 0 "A", 25 "Z", 26 "AA",
// 51 "AZ", 52 "BA", ... 701 "ZZ", 702 "AAA"; "" below 0.
QString LetraColumnaExcel(int indice);

struct ResultadoExportacion {
    enum Estado { Hecho, SinFilas, Cancelado, Fallo };
    Estado estado = Fallo;
    QString archivo;      // the workbook written (in the reports folder for a preview)
    long filas = 0;       // data rows written
    QString error;        // what went wrong, as told to the user
};

// Opens a finished workbook for the user (the desktop's program for .xlsx by
// default); false when it could not. Tests install their own.
using VisorLibro = std::function<bool(const QString& archivo)>;
void setVisorLibro(VisorLibro visor);

class ExportadorExcel {
public:
    // The grid's own twin of the export: the names "ID" and those of the
    // sums are compared without regard to case, and `cancelado` (the grid's
    // load-cancel flag) is asked after the first progress of every cell.
    bool sinMayusculas = false;
    std::function<bool()> cancelado;
    // The date beside the title: the computer's own (the grid's twin) or,
    // by default, the server's.
    bool fechaDelEquipo = false;
    // Percentage reached when the export stopped.
    double porcentaje = 0;

    // sql: the statement (the database object may rewrite it in place);
    // preview: show the workbook; elTitulo / elTitulo1: title and subtitle
    // rows (empty: none); elNombre: file to save into (empty: none);
    // picMsg: label for the progress bar (nullptr: the progress display);
    // cantHojas: not read, the workbook always has two sheets;
    // camposTotaliza: field names, comma-separated, whose columns get a sum.
    ResultadoExportacion ExportarExcelPorRS(QString& sql, bool preview, const QString& elTitulo,
                                            const QString& elTitulo1, const QString& elNombre, QLabel* picMsg,
                                            int cantHojas, const QString& camposTotaliza);
};

} // namespace grid
