#pragma once
// Helpers for the windows' controls: finding a text box by its data field,
// clearing and filling forms, and the keys that move between fields.
#include "platform/vb/value.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>

class QObject;
class QWidget;

namespace ctl {
class TextBoxArray;
}

namespace vexalon2 {

class Controles {
public:
    // Index of the member whose DataField equals `nombre`, case ignored
    // (the lowest index when several do); -1 when none does, so that using
    // it as an index raises the control array's error 340.
    int IndiceCampo(const QString& nombre, const ctl::TextBoxArray& arreglo) const;

    // Fills each member that has a DataField from the column of that name
    // in the current row (`campo` answers the column's value, or nothing
    // when the row has no such column). The text is the value's text
    // without surrounding blanks, Null as empty; a member whose column is
    // missing keeps its text.
    using LectorCampo = std::function<std::optional<vb::Value>(const QString& campo)>;
    void AsignaCampos(ctl::TextBoxArray& arreglo, const LectorCampo& campo) const;
    // The same from a row given as column names and values (case ignored).
    void AsignaCampos(ctl::TextBoxArray& arreglo, const QStringList& columnas, const QVariantList& valores) const;
    // Prepares the array for a new record of `tabla`: every member emptied.
    // `tabla` and `conexion` are accepted for the callers; no query is made.
    void ConfiguraCampos(ctl::TextBoxArray& arreglo, const QString& tabla, const QString& conexion) const;

    // Whether a control is a member of a control array.
    bool EsArregloControles(const QObject* control) const;

    // Whether the key (a KeyDown key code) accepts the field and moves on:
    // Enter, Up and Down.
    bool EsTeclaAvance(int codigoTecla) const;
    // Moves the focus as the key means: Enter and Down to the next control,
    // Up to the previous one; other keys do nothing.
    void PasaFoco(int codigoTecla) const;
    // Filters a character typed into a text box (KeyPress's KeyAscii, changed
    // in place): the apostrophe is refused (0), since the program puts typed
    // values between apostrophes in its statements; Enter is swallowed (0),
    // its KeyDown has already acted. Every other character passes.
    void FiltraTecla(QWidget* control, int& codigoCaracter) const;
    // The workstation's decimal separator (from the configured locale).
    QString SeparadorDecimal() const;
    // Prepares a text box about to get the focus: its whole text selected.
    void SeleccionaTexto(QWidget* control) const;
    // Empties the window's text inputs: text boxes, line and text edits and
    // the text of editable combo boxes. Check boxes and lists keep their
    // state (some hold the user's options). With `nombreArreglo`, only the
    // members of the control array of that name (case ignored).
    void LimpiaFormulario(QWidget* formulario, const QString& nombreArreglo = {}) const;
};

} // namespace vexalon2
