#pragma once
// The lookup engine: the one door through which the windows offer a lookup
// over a suite table or view. One program-wide instance, gConsultas(),
// created at its first use and kept until the process ends.
//
// Its creation reads the lookup settings through the settings reader on the
// main connection, so the first use must come after the main connection is
// open. The program start-up prepares it with preparaConsultas.
#include "platform/vb/value.h"

#include <QString>

#include <functional>

namespace lookup {

// Reads one setting (group "DATOS") by its key: the stored value, or one
// blank when the key is missing.
using LectorCfg = std::function<QString(const QString& clave)>;

// The reader the engine's creation uses. By default the main database
// object's own settings reader; the program may install the shared one.
// Must be installed before the first use of gConsultas() to take effect there.
void instalaLectorCfg(LectorCfg lector);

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

    // Whether the setting "UsaConsultaLike" is "SI" (case ignored).
    bool UsaConsultaLike() const { return usaConsultaLike_; }

private:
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
