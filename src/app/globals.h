#pragma once
// The program-wide run-time globals: who is logged in, the launcher's
// parameters, the window colours, and the settings that the program needs
// again and again, read once at start-up by CargaConfiguracion so that no
// one has to read the settings table for them afterwards.
//
// gCantidadDecimales (texto.h) and gUtilizarFechaDia (fechas.h) are loaded
// here too; they live next to the functions that read them.
#include "platform/vb/value.h"

#include <QString>

namespace app {

// ---- Session -------------------------------------------------------------------
extern QString gUsuarioLogeado;      // the application user
extern QString gClaveUsuario;        // that user's password ("* *" until the stored one is read); never logged
extern QString gCaja;                // cash register number
extern QString gParametroAdicional;  // the launcher's additional parameter
extern QString gCadenaODBC;          // the reports' connection text
extern QString gSeccionIni;          // the user's section of "ZT417mx.INI"
extern vb::Value gFlatToolbars;      // command-bar look from the key "FlatToolbars"
extern qint32 gIdControlAcceso;      // id of this run's access row; 0 for none
extern qint32 gColorFondo;           // window background (RGB as the settings store it)
extern qint32 gColorLetra;           // window text colour

// ---- Settings ---------------------------------------------------------------------
// The settings table's name, gTablaConfiguracion, is kept with its reader (settings.h).

extern bool gMostrarStockEnConsultas;
extern QString gTituloClientes;
extern QString gTituloProveedores;
extern bool gExigeClaveConsultaLike;
extern bool gUsaConsultaLike;
extern bool gConfidencialidad;       // "SS_CONFIDENCIALIDAD"
extern bool gUsaMultiplesMonedas;    // "UsaMultilesMonedas"
extern bool gUsaFacturaProforma;     // replaced by the user's own proforma flag when on
extern bool gUsaCCosto;
extern bool gUsaStockUdKg;
extern QString gUNegocio;            // the user's business unit, "   1" by default
extern QString gClasePUsa;           // the user's price classes, without commas
extern QString gUnidadM3;
extern QString gUnidadBL;
extern QString gUnidadKG;
extern qint16 gPeriodo;
extern bool gRazonSocialPorUneg;
extern bool gValidaCodigoBarra;
extern bool gModuloOrdenDeTrabajo;
extern bool gVModificaCPrecio;
extern bool gCModificaCPrecio;
extern bool gMaderera;
extern QString gMadTiras;
extern QString gMadP2;
extern QString gMadML;
extern QString gMadM2;
extern QString gMadHojas;
extern QString gMadMLP2;
extern QString gMadM2P2;
extern QString gMadMLM2;
extern QString gCuentaCtroDist;
extern vb::Currency gMaxDto;
extern vb::Currency gMaxDtoProforma;
extern bool gPideClaveStockNeg;
extern bool gPideClaveMarkUpBase;
extern bool gPideClaveLimiteCredito;
extern bool gBloqueoActivo;          // "SS_BloqueoActivo"
extern bool gAsignaLoteIng;
extern bool gAsignaLoteIngOP;
extern QString gTopDefault;          // "1000" when the setting is blank
extern QString gCondicionIva;        // the company's (or business unit's) VAT condition
extern qint16 gCondicionIvaNumero;   // its whole-number value, 1 for 0
extern QString gArchivoTareas;       // the task document file "QVDOCTareas.kvx" in the program folder

// ---- Reading rules ------------------------------------------------------------------
// Comparisons ignore case; `valor` is what Cfg gave (" " for a missing key).
bool reglaSI(const QString& valor);          // equals "SI"
bool reglaSITrim(const QString& valor);      // trimmed, equals "SI"
bool reglaNoNO(const QString& valor);        // false when blank, else true unless "NO"
qint16 reglaEntero(const QString& valor);    // the leading number, rounded to 16 bits
vb::Currency reglaImporte(const QString& valor);   // TextoANumero

// The colour rule on the stored background and text colours (their amounts
// as 32-bit integers): equal colours (both keys missing included) are
// repaired to pale blue on black, and the two unusable backgrounds are
// replaced: cyan by pale blue, black by pale cream.
inline constexpr qint32 kAzulPalido = 16774118;   // RGB 230, 243, 255
inline constexpr qint32 kCian = 16776960;         // RGB 0, 255, 255
inline constexpr qint32 kCremaPalido = 15072511;  // RGB 255, 252, 229
struct Colores {
    qint32 fondo = 0;
    qint32 letra = 0;
    bool reparar = false;   // write CFondo and CLetra back
};
Colores reglaColores(qint32 fondo, qint32 letra);

// ---- Loading ------------------------------------------------------------------------
// Reads the run-time settings from the main database (group "DATOS") and the
// user's row of the users table, repairs the colour settings, and loads the
// VAT condition. `carpeta` is the program folder with its trailing separator.
// Never stops and never reports: a step that fails is skipped and its
// globals keep their values.
void CargaConfiguracion(const QString& carpeta);

// The tax data of a business unit, or of the company: the unit's own when it
// has a tax number, each missing item from the company settings (the point
// of sale has no fall-back). Keeps the VAT condition in gCondicionIva and
// gCondicionIvaNumero. Errors reach the caller.
void CargaDatosEmpresa(const QString& uNegocio, QString& razonSocial, QString& cuit, QString& inicioActividades,
                       QString& ingresosBrutos, QString& condicionIva, QString& puntoDeVenta, QString& domicilio);

// Whether the rate is one of the enabled VAT rates ("PIVA", "PIVAREC",
// "PIVADIF", "PIVADIF1", "PIVADIF2"), compared at four decimals. Errors reach
// the caller.
bool CargaAlicuotasIVA(float alicuota);

// Connects the shared services to the settings and the main database
// object: Cfg becomes the reader of the date and text functions (LeeCfg),
// the server's clock is read on gBaseDatos (the workstation's clock while
// it is not connected), and the error rows name gUsuarioLogeado. Called
// once at start-up, before the first of them is used.
void instalaServiciosGlobales();

// The statement that reads the user's row.
QString sqlUsuarioConfiguracion(const QString& usuario);

} // namespace app
