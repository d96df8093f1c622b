#pragma once
// The import archive tab ("Testigos") of the count-sheet window: the list of
// the collector files archived for the open sheet, by device, and for one
// chosen file its lines with their articles looked up again (the import
// witness), which can be saved as an HTML page under a ".xls" name.
//
// Each listed file keeps its own path, so files filed under any device label
// the imports use ("UnitechBASICO", "UnitechGENERAL", ...), stamped at any
// time or numbered "_2" for a second import in one second, open as they are.
#include "exchange/lectores.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <vector>

class QPushButton;
class QTableWidget;

namespace counts {
class Planilla;
}
namespace db {
class DB_Dll;
}

namespace exchange {

// ---- The archive, without a window ---------------------------------------------------

struct ArchivoTestigo {
    QString ruta;       // the archived file
    QString etiqueta;   // its device label, as its name carries it
    QString texto;      // what the list shows
};

// The sheet's archive folder under the data folder; empty when the sheet
// number is not one (it never becomes part of a path then).
QString carpetaTestigosPlanilla(const QString& carpetaDatos, const QString& planilla);

// The ".txt" files of the folder in three columns, Symbol, PSion and
// Unitech, by the first of those words the name holds (case ignored); other
// names are not listed. A missing folder gives three empty columns.
std::array<std::vector<ArchivoTestigo>, 3> ListaArchivosTestigo(const QString& carpeta);

// "<label>.txt", twelve blanks, "dd/mm/yyyy", three blanks, "hh:mm:ss" for a
// name "<label>_<ddmmyyyyhhmmss>[_n].txt" (an eight-digit stamp is midnight;
// "_n" shows as " (n)"). Any other name shows as it is.
QString NombreTestigoAFecha(const QString& archivo);

// The Unitech line as the archive reads it: columns 1-14 code (padded with
// zeros to 13 when shorter), 15 sign, 16-26 eight whole and three decimal digits.
LineaConteo separaUnitechTestigo(const QString& linea);

struct FilaTestigo {
    QString codigo;        // as read (column 0)
    QString idArticulo;
    QString descripcion;   // "INEXISTENTE" when no article has the code
    QString unidad;        // "UN" or "BL"
    QString cantidad;
};

// The lines of an archived file, read by the layout of its device label,
// each looked up in the article master (one query per distinct code, two
// for a Unitech code the first does not find). A line that cannot be read
// shows its text and why. Raises core::VbError when the file cannot be read.
std::vector<FilaTestigo> LeeTestigo(const ArchivoTestigo& archivo, db::DB_Dll& base);

// The witness page: HTML in Windows-1252 text with CR LF lines. Every text
// of the table, the heading and the background path is escaped; characters
// outside Windows-1252 are written as character references.
QStringList GrillaAHtml(const QString& titulo, const QStringList& encabezados,
                        const std::vector<QStringList>& filas, const QString& carpetaPrograma);
// The name the page is saved under: the name chosen, with ".xls" added when
// it does not end so (a name with dots of its own keeps them all).
QString nombrePaginaTestigo(const QString& elegido);

// ---- The tab ---------------------------------------------------------------------------------

class VisorTestigos : public QWidget {
public:
    VisorTestigos(QWidget* parent, counts::Planilla& p, const QString& carpetaDatos = {});

    // Rebuilds the list from the archive folder and empties the witness.
    void ListaTestigos();
    // "&Cargar": reads the list's current file into the witness grid.
    void Cargar();
    // "&Excel": saves the witness as a page.
    void Excel();

    QTableWidget* lista() const { return lista_; }
    QTableWidget* testigo() const { return testigo_; }
    QString tituloTestigo() const { return titulo_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void inicializaTestigo();

    counts::Planilla& p_;
    QString carpetaDatos_;
    QTableWidget* lista_ = nullptr;
    QTableWidget* testigo_ = nullptr;
    QPushButton* cargar_ = nullptr;
    QPushButton* excel_ = nullptr;
    QString titulo_;
};

// The archive tab, built inside `parent` (counts::Intercambio::creaPestanaTestigos).
QWidget* creaPestanaTestigos(QWidget* parent, counts::Planilla& p);

} // namespace exchange
