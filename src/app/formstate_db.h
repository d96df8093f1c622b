#pragma once
// A window's state kept per user in the shared database, in TA_CONFIG_FORM:
// one row per saved property of a control, keyed by window (name + suffix),
// user, control type, control name, property and data field, read back in
// id order. Besides text boxes, check boxes, option buttons and combo boxes
// it covers list boxes (on request), list-view column widths, the paged data
// grid (page size, chosen columns, column widths) and the window's own
// position and size.
//
// A suffix holding "@" keeps rows shared by every user (empty USUARIO);
// otherwise the rows belong to the logged-in application user.
//
// Every key written or looked up is cut or blank-padded to its column's
// width, so a key longer than its column is cut alike on both sides and
// still found. Every value reaches SQL between apostrophes with its own
// apostrophes doubled.
#include <QString>

#include <vector>

class QWidget;

namespace app {

inline constexpr int kAnchoFormularioConfig = 100;
inline constexpr int kAnchoUsuarioConfig = 50;
inline constexpr int kAnchoClaveConfig = 50;   // TIPOOBJETO, NOMBRE, PROPIEDAD, DATAFIELD

// One row of a window's saved state (window and user apart).
struct FilaConfigForm {
    QString tipoObjeto;
    QString nombre;
    QString propiedad;
    QString dataField;
    QString valor;
    bool operator==(const FilaConfigForm&) const = default;
};

// The statements, as texts:
// "DELETE TA_CONFIG_FORM WHERE FORMULARIO = '<window>' AND USUARIO= '<user>'"
//   + (with a name) " and (Nombre = '<name>' OR TIPOOBJETO = '<name>')":
//   a save by name rewrites exactly the rows it writes, whether the name is
//   a control's, a control type's or the window's own.
QString sqlBorraConfigForm(const QString& formulario, const QString& usuario, const QString& nombre);
// "INSERT INTO TA_CONFIG_FORM (FORMULARIO,USUARIO,TIPOOBJETO,NOMBRE,PROPIEDAD,DATAFIELD,VALOR) VALUES (...)",
// keys made their widths, the value unchanged.
QString sqlInsertaConfigForm(const QString& formulario, const QString& usuario, const FilaConfigForm& fila);
// "SELECT * FROM TA_CONFIG_FORM  with(nolock)  WHERE FORMULARIO = ... order by id", keys made their widths.
QString sqlBuscaConfigForm(const QString& formulario, const QString& usuario, const QString& tipoObjeto,
                           const QString& nombre, const QString& dataField, const QString& propiedad);

// The user a window's rows belong to: the logged-in user, or nobody (all
// users) when the suffix holds "@".
QString usuarioConfigForm(const QString& sufijo);

// The rows a save writes, in order: per control in the window's order of
// controls, then (without a suffix) the window's Top, Left, Width and Height
// in twips. With a name, only the rows whose type or control name equals it
// (case ignored). List boxes only with `grabaListas`.
std::vector<FilaConfigForm> filasConfigForm(QWidget* formulario, const QString& sufijo, const QString& nombre = {},
                                            bool grabaListas = false);

// Replaces the window's rows for this user (only those of `nombre` when one
// is given) with the rows above, in one transaction: when a statement fails
// the old rows stay as they were. The save shows nothing of its own; a
// failed statement is reported by the database object as it reports any
// (the errors its callers expect, quietly). True when the new rows were
// committed.
bool GrabarConfigForm(QWidget* formulario, const QString& sufijo, const QString& nombre = {},
                      bool grabaListas = false);

// Restores the saved rows into the window (only the controls named `nombre`,
// all members of a control array alike, when one is given): text boxes,
// check boxes, option buttons, combo boxes whose saved index is above 0
// ("CboPlantilla" excepted), list-view column widths and the grid's page
// size, chosen columns and column widths (its last restored column hidden).
// Without a suffix the window's position and size are restored too (the
// size unless the window has a fixed border) and kept on the screen, at
// least 3500 twips wide and high. A value that cannot be applied skips the
// rest of its control; a failure with the window's own rows ends the
// restore. Nothing is reported by the restore itself.
void CargarConfigForm(QWidget* formulario, const QString& sufijo, const QString& nombre = {});

} // namespace app
