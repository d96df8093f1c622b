#pragma once
// The document action log: one row of V_MV_CPTEACCIONES per action on a
// business document (added, changed, deleted, or an error), stamped with the
// server's clock, the application user, the computer and the program.
// Every value reaches the statement quoted (apostrophes doubled) and the
// time as the database object's date literal, so no user text can break
// the row.
#include "platform/vb/date.h"

#include <QString>

namespace app {

// "'ER'" with the error flag, else "'A'" (added), "'M'" (changed), "'B'".
QString tipoAccion(bool alta, bool modificacion, bool error);

// What GrabaBuchon takes from the running program.
struct OrigenAccion {
    vb::Date fechaHora;          // the server's clock
    QString usuario;             // the logged-in application user
    QString pc;                  // the computer's name
    QString programa;            // the program's file name
    QString parametroAdicional;  // the launcher's additional parameter
};

// " INSERT INTO V_MV_CPTEACCIONES (TC,IdComprobante,IdComplemento,Tipo_accion,
// FECHAHORA,Usuario,PC,SYSTEMUSER,Proceso,ProcesoLote,Cuenta) VALUES (…)"
// built through the statement builder's pairs (left empty afterwards). The
// type code in its four-character stored form; an empty complement is 0; the
// free text cut to 255 and trimmed; the process (program, a blank, the
// additional parameter) exactly 255 long; the account trimmed, cut to 15 and
// trimmed again.
QString sqlGrabaBuchon(const QString& tc, const QString& idComprobante, const QString& idComplemento, bool alta,
                       bool modificacion, const QString& texto, const QString& cuenta, bool error,
                       const OrigenAccion& origen);

// Writes one action row on the main connection. Reports nothing to its
// caller: a row that is not written (refused, or its link lost) is recorded
// as a row of AUX_ERR instead.
void GrabaBuchon(const QString& tc, const QString& idComprobante, const QString& idComplemento, bool alta,
                 bool modificacion, const QString& texto, const QString& cuenta, bool error);

} // namespace app
