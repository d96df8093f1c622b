#pragma once
// The lookup engine: the one door through which the windows offer a lookup
// over a suite table or view. One program-wide instance, gConsultas(),
// created at its first use and kept until the process ends.
//
// Its creation reads the lookup settings through the settings reader on the
// main connection, so the first use must come after the main connection is
// open. The program start-up prepares it with preparaConsultas.
#include "platform/vb/value.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace lookup {

// Reads one setting (group "DATOS") by its key: the stored value, or one
// blank when the key is missing.
using LectorCfg = std::function<QString(const QString& clave)>;

// The reader the engine's creation uses. By default the main database
// object's own settings reader; the program may install the shared one.
// Must be installed before the first use of gConsultas() to take effect there.
void instalaLectorCfg(LectorCfg lector);

// A collection that may be "nothing" (std::nullopt), as the lookup windows
// hand their results back.
using Coleccion = std::optional<QList<vb::Value>>;

// The public variables of the list lookup window, as the engine fills them
// before showing it and reads them back afterwards.
struct DatosVentanaLista {
    vb::Value StkNivel1;
    vb::Value StkNivel2;
    vb::Value StkNivel3;
    vb::Value StkNivel4;
    QString MuestraStock;
    QString sql;
    QString CampoDevuelto;
    QStringList CmpsDevueltos;
    bool CheckBoxes = false;
    QString gConnString;
    vb::Value ValorDevuelto;
    QString FiltroInicial;
    QString CampoBusqueda;
    bool OrdenarPorLwv = false;
    Coleccion Valores;
    Coleccion Cantidades;
    bool UsaCantidades = false;
    QString ValoresDefault;
    bool CfgUsaConsultaLIKE = false;
    bool GrabarCfg = false;
    bool UsarUDBC = false;
    // In check mode the rows come up unticked after loading, even those
    // that ValoresDefault names.
    bool QuitarTildesAlCargar = false;
    // The settings reader of the engine (price class names of the article
    // lookups); none: the price columns keep their field names.
    LectorCfg LeeCfg;

    // The option choosers: rows given by the caller instead of a statement,
    // one column headed by Titulo (also the caption), "&Nueva Busqueda"
    // hidden, the window Ancho twips wide (0: its own width).
    std::optional<QStringList> Filas;
    QList<bool> Tildadas;
    QString Titulo;
    int Ancho = 0;
};

// The public variables of the tree lookup window the engine uses.
struct DatosVentanaArbol {
    QString sql;
    QString CampoDevuelto;
    bool CheckBoxes = false;
    vb::Value ValorDevuelto;
    Coleccion Valores;
};

// Shows a new list or tree window modally over the data and leaves the
// user's choice in it. The program installs its windows; tests install
// scripted stand-ins.
using MuestraVentanaLista = std::function<void(DatosVentanaLista&)>;
using MuestraVentanaArbol = std::function<void(DatosVentanaArbol&)>;
void instalaVentanaLista(MuestraVentanaLista muestra);
void instalaVentanaArbol(MuestraVentanaArbol muestra);

// The columns of a table or view in their order (learned from one row);
// a failure gives none.
using LectorColumnas = std::function<QStringList(const QString& tabla)>;
// By default "select top 1 * from <tabla>" on the main database object.
void instalaLectorColumnas(LectorColumnas lector);

// ---- Statement making (pure: tests compare the texts) --------------------

// The row limit of the lookups: the setting "TopConsArt" by its leading
// number, rounded; 0 (also blank, missing or not a number) gives 1000.
int filasTope(const QString& topConsArt);

// `Where` as the lookup uses it: a condition longer than one character that
// does not begin with "(" is wrapped as " (" + Where + ") ".
QString envuelveWhere(const QString& where);

struct SentenciaConsulta {
    QString sql;
    // The mask has a single column and the caller gave no search column:
    // the lookup cannot be made.
    bool mascaraSinColumnas = false;
};

// The statement of a lookup (every rule of the engine but the window):
// `sql` a table or view or a complete SELECT; `where` already wrapped by
// envuelveWhere. `campoBusqueda` receives the search column the statement
// orders by. `rutaMascaras` empty when masks are not in use.
SentenciaConsulta armaSentenciaConsulta(const QString& sql, QString& campoBusqueda, const QString& where,
                                        const QString& sentenciaOpcional, int top, bool usarMascaras,
                                        const QString& rutaMascaras, const LectorColumnas& columnas);

class Lib_ClsCons3 {
public:
    // Reads the settings "MostrarStockenConsultas", "Stk_Nivel1" to
    // "Stk_Nivel4" and "UsaConsultaLike" with `lector` (the installed reader
    // when empty). A setting that cannot be read is skipped: its member keeps
    // its initial value.
    explicit Lib_ClsCons3(const LectorCfg& lector = {});
    Lib_ClsCons3(const Lib_ClsCons3&) = delete;
    Lib_ClsCons3& operator=(const Lib_ClsCons3&) = delete;

    // Stock levels for the list window's stock colouring: the setting's text;
    // a setting stored empty gives the number 0, a missing one keeps the
    // blank the reader gives for it.
    vb::Value StkNivel1;
    vb::Value StkNivel2;
    vb::Value StkNivel3;
    vb::Value StkNivel4;
    // "MostrarStockenConsultas" as read; the list window colours article
    // rows by stock when it is "SI".
    QString MuestraStock;

    // The connection text the lookup hands to its window; when empty at a
    // lookup, the main database object's is taken instead.
    QString gConnString;
    // Full path of the query-mask file.
    QString gRutaMascaraConsultas;
    // A lookup asked for by a table name reads its query from the mask file
    // (when the file exists).
    bool gUsarMascarasConsultas = false;

    // Names of further columns whose values a caller wants back; emptied at
    // the end of every lookup.
    QStringList CmpsDevueltos;
    // After a lookup: the further values of the chosen row, or the returned
    // column of every ticked row; nothing after a cancelled list lookup.
    Coleccion Valores = QList<vb::Value>();
    // After a list lookup, the quantities the window returned.
    Coleccion Cantidades;
    // Several rows may be ticked; reset by every lookup.
    bool Checks = false;
    // The returned column's value of the chosen row; "" when cancelled.
    vb::Value ValorDevuelto;
    // The list window takes a quantity per row.
    bool UsaCantidades = false;
    // The column whose value comes back; cleared by every lookup.
    QString CampoDevuelto;

    // A setting of group "DATOS" through the engine's settings reader (one
    // blank when it cannot be read).
    QString Cfg(const QString& clave) const;

    // Whether the setting "UsaConsultaLike" is "SI" (case ignored).
    bool UsaConsultaLike() const { return usaConsultaLike_; }

    // The lookup call: builds the statement, shows the list (or, with
    // treeView, the tree) window modally and takes its results. `cmpsDevueltos`
    // may be null; it is emptied at the end. `campoBusqueda` and `where`
    // receive what the engine made of them.
    void ConsultaSearch(const QString& sql, QStringList* cmpsDevueltos, QString& clave, QString& campoBusqueda,
                        QString& where, QString& sentenciaOpcional, bool& treeView, QString& valoresDefault);

    // Choosers over the list window without a statement. An option of
    // CheckOpciones carries a leading flag ("1" ticked at the start).
    QString CheckOpciones(QString& titulo, const QStringList& opciones);
    QString MenuOpciones(QString& titulo, const QStringList& opciones);
    // The chosen line of a text file; "" when cancelled or the file is missing.
    QString ConsultaDesdeArchivo(QString& titulo, QString& queArchivo);
    void GrabaConsultaDefault() {}

private:
    void finDeLlamada(QStringList* cmpsDevueltos);

    LectorCfg lector_;
    bool usaConsultaLike_ = false;
};

// The program-wide engine, created at its first use.
Lib_ClsCons3& gConsultas();

// The mask file's name in the data folder.
inline constexpr char kArchivoMascaras[] = "consultas.kvx";

// Where the mask file lives: the writable data folder (CarpetaSistema), with
// its separator, followed by "consultas.kvx".
QString rutaMascarasConsultas();

// The start-up's preparation of the engine: its connection text, masks in
// use, the mask file's path (rutaMascarasConsultas, or the file already
// there under another case of its name), and the default masks written when
// no file is there yet. Errors writing the file reach the
// caller (core::VbError, see grabaMascarasDefaultEn).
void preparaConsultas(const QString& connString);

} // namespace lookup
