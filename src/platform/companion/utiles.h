#pragma once
// Text, number and path helpers, the error dialog and the cipher of stored
// passwords, as the whole program calls them.
#include "platform/core/vberror.h"
#include "platform/vb/currency.h"
#include "platform/vb/value.h"

#include <QString>
#include <QStringList>

#include <optional>

class QObject;
class QWidget;

namespace vexalon2 {

class Utiles {
public:
    // Default width of CompletaCodigo: the four-character codes (document
    // types, depots, units, lists, branches, cash registers).
    static constexpr int AnchoCodigo = 4;

    // The value itself; Null (and Empty) come back as the empty text.
    vb::Value ValorCampo(const vb::Value& valor) const;
    // The value as text without surrounding blanks; Null and Empty give "".
    QString ValorATexto(const vb::Value& valor) const;

    // A code in its stored form: a numeric code (digits only, once trimmed)
    // is right-aligned with leading blanks in `ancho` characters; a longer
    // numeric code is returned trimmed and whole. Any other code, the empty
    // text and blanks included, comes back unchanged. Completing a completed
    // code changes nothing.
    QString CompletaCodigo(const QString& codigo, int ancho = AnchoCodigo) const;

    // A text read as a number. Accepted: blanks around, a leading "$", a
    // sign in front or a minus behind, parentheses for a negative, digits
    // with "," or "." as decimal mark. When both marks appear the last one is
    // the decimal mark and the other groups thousands ("1.234,56",
    // "1,234.56"); one mark written once is the decimal mark ("12,5",
    // "1529.188"); one mark written several times groups thousands
    // ("1.234.567"). An empty text, or one that is not a number, gives 0.
    // A number too large for the result raises error 6.
    vb::Currency TextoANumero(const QString& texto) const;   // four decimals, ties to even
    qint32 TextoAEntero(const QString& texto) const;         // rounded, ties to even
    double TextoADoble(const QString& texto) const;

    // The text right-aligned in `ancho` characters with leading blanks; a
    // longer text comes back whole.
    QString AlineaDerecha(const QString& texto, int ancho) const;
    // The text cut, or padded with blanks on the right, to exactly `largo`.
    QString CompletaTexto(const QString& texto, int largo) const;

    // The text without any of the characters given (each argument may hold
    // one character or several; empty arguments are ignored).
    QString QuitaCaracteres(const QString& texto, const QString& c1, const QString& c2 = {},
                            const QString& c3 = {}) const;
    // Every occurrence of `buscar` replaced by `poner` (case-sensitive); an
    // empty `buscar` changes nothing.
    QString Reemplaza(const QString& texto, const QString& buscar, const QString& poner) const;
    // Every occurrence of the name `buscar` as a whole word (not inside a
    // longer name), case ignored, replaced by `poner`.
    QString ReemplazaPalabra(const QString& texto, const QString& buscar, const QString& poner) const;
    // The number of blank-separated words.
    int CuentaPalabras(const QString& texto) const;
    // A cleaned copy of a field read from a file or a control: without
    // apostrophes, double quotes and control characters ("'OC'" gives "OC").
    // Blanks are kept.
    QString DepuraTexto(const QString& texto) const;
    // Whether the value equals one element of the list, case ignored.
    bool EstaEnLista(const QString& valor, const QStringList& lista) const;

    // The folder path ending in exactly one separator: trailing "/" and "\"
    // are replaced by one "/", or by "\" for a path written with "\" only.
    // The empty text stays empty (it must not become the root folder).
    QString AgregaBarra(const QString& ruta) const;
    // Splits a path (separators "/" and "\"): `unidad` the drive ("C:") or
    // "", `carpeta` the folders with their final separator, `nombre` the file
    // name without its extension, `extension` the extension without the dot
    // (a name starting with a dot has none).
    void SeparaRuta(const QString& ruta, QString& unidad, QString& carpeta, QString& nombre, QString& extension) const;

    // The error dialog: Abort, Retry and Ignore with the stop icon, Abort
    // the default, titled "Aviso al operador", reading
    //   "Ha ocurrido el Siguiente Error (<number>) <description trimmed>"
    // followed, each on a line of its own, by "Rutina: <routine>" when a
    // routine is named and "Origen: <source>" when the error names one.
    // Returns the answer: 3 Abort, 4 Retry (run the failing step again),
    // 5 Ignore (go on with the next). An error number 0 shows nothing and
    // returns 0. `opcion`, when given, is a message-box style number
    // (buttons + icon + default button) that replaces the standard one.
    int MuestraError(const core::VbError& error, std::optional<int> opcion = std::nullopt,
                     const QString& rutina = {}) const;
    int MuestraError(const core::VbError& error, const QString& rutina) const;

    // Reversible protection of a stored password: authenticated encryption
    // under the user's local key (see secretos.h). Equal texts give
    // different results (a fresh nonce each time); the empty text stays
    // empty. Raises core::VbError when the key file cannot be used.
    QString Encripta(const QString& texto) const;
    // The clear text, or "" for a text that was not made by Encripta with
    // this user's key or was altered. Raises core::VbError when the key file
    // cannot be used.
    QString Desencripta(const QString& texto) const;

    // Whether a control is a member of a control array.
    bool EsArregloControles(const QObject* control) const;
    // Lets the user pick a date in a small calendar window (through the UI
    // port, window "frmPideFecha"), starting from the date in `fecha` or
    // today. On acceptance `fecha` receives the date in the short date form
    // and true comes back; when the window is closed without choosing,
    // `fecha` is left as it was and false comes back.
    bool PideFecha(QString& fecha) const;
    // Places a window in the middle of its screen, or of its parent window
    // when `sobrePadre` is set and it has one.
    void CentraFormulario(QWidget* ventana, bool sobrePadre = false) const;
    // 11 (hourglass) or 13 (arrow and hourglass) shows the busy pointer;
    // any other value, 0 first of all, restores the normal pointer.
    void PunteroMouse(int puntero) const;
};

} // namespace vexalon2
