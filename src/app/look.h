#pragma once
// The suite's shared look, chosen per operating-system user and database in
// "ZT417mx.INI": a font for ordinary controls, a skin (a Qt style sheet) for
// the window and its controls, a matching colour scheme for the command
// bars, the suite's icon, and the status bar that shows version, server,
// database, user and cash register.
//
// Nothing here reports an error: a missing file, key, control or panel
// leaves that part of the window as it was.
#include "platform/controls/tema_barra.h"

#include <QFont>
#include <QString>

#include <functional>

class QWidget;

namespace ctl {
class StatusBar;
}

namespace app {

// ---- Skins -------------------------------------------------------------------------

// One skin: the style number of the configuration file, the skin the suite
// names for it (file or folder under the program folder, and the INI inside
// it), the command-bar theme that matches it, and the colours its style
// sheet is made of.
struct Piel {
    int estilo;             // -1: every style not listed
    const char* ruta;       // "Styles\Office2007.cjstyles"
    const char* ini;        // "" or "Normalitunes.ini"
    qint16 tema;            // command-bar theme, 1 to 5
    const char* fondo;      // window background
    const char* botonAlto;  // button gradient, top
    const char* botonBajo;  // button gradient, bottom
    const char* borde;      // borders of buttons, boxes and panes
    const char* texto;      // button text
    const char* realce;     // hovered button
    const char* barra;      // status bar and tab headers
};

// The skin of a style number (styles outside the table get the last row).
const Piel& pielDeEstilo(int estilo);
// The style sheet of a skin.
QString hojaDeEstilo(const Piel& piel);
// The command-bar theme of a skin style: 0 -> 1, 2 -> 3, 3 -> 4, 4 -> 5,
// any other (1 included) -> 2.
qint16 EstiloATema(qint16 estilo);

// ---- Configuration ------------------------------------------------------------------

// The look read from "ZT417mx.INI" for a user and a database: sections
// "<USER>_<DATABASE>Font", "...FontSize", "...Styles" (both names upper-cased).
struct Apariencia {
    QString fuente = QStringLiteral("Segoe UI");
    double tamano = 9;
    qint16 estilo = 4;
};
QString seccionApariencia(const QString& usuario, const QString& base, const QString& sufijo);
Apariencia LeeApariencia(const QString& usuario, const QString& base);

// ---- Command bars -------------------------------------------------------------------

// What the look needs of a command bar (type name "UtilQv" or "UtilQvBar"):
// the bar control implements it.
using TemaBarraComandos = ctl::TemaBarraComandos;

// ---- Windows --------------------------------------------------------------------------

// Applies the look read for this user and database: the skin, the INI font on
// controls that take it (not symbol fonts, not fonts above 12 points), the
// flat border look when `aplicarBordes`, and the command-bar theme. The
// suite's main MDI frame keeps its controls' fonts and borders.
void AplicarEstiloFormulario(QWidget* formulario, bool aplicarBordes, const Apariencia& a);
// The same with the look of the operating-system user on the main database.
void AplicarEstiloFormulario(QWidget* formulario, bool aplicarBordes);

// Gives the window the suite's icon: the program's own, else "suite.ico" in
// the current folder; without either the window keeps its icon. Lets the
// message loop run once.
void AsignaIconoFormulario(QWidget* formulario);

// ---- Status bar -----------------------------------------------------------------------

// What the status bar shows of the connection, and how it reads and adds the
// cash register's row.
struct ConexionBarra {
    QString servidor;
    QString dbName;
    QString usuario;   // the database login user
    // The register's description in the view ("" when none).
    std::function<QString(const QString& vista, const QString& caja)> descripcionCaja;
    // Runs a statement; failures are passed over.
    std::function<void(QString sentencia)> ejecuta;
};
// The connection of the main database object.
ConexionBarra conexionPrincipal();

// "V.1.2.3" from the program's version.
QString textoVersion();
// The statement that adds the register's row when it has no description.
QString sqlAltaCaja(const QString& caja);

// Puts the message into the panel "MENSAJE". The first call (panel "SERVER"
// still empty) also sets the panels' widths and the texts of "SERVER",
// "BASEDEDATOS", "USUARIO", "CAJA" and "VERSION", with their tool tips; an
// empty gCaja becomes "1", and a register without a description gets one.
void CargaBarraEstado(ctl::StatusBar& barra, const QString& mensaje, const ConexionBarra& cx);
void CargaBarraEstado(ctl::StatusBar& barra, const QString& mensaje);

} // namespace app
