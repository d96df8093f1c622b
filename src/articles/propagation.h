#pragma once
// Propagation of one changed master row to the other databases of the
// installation: every point-of-sale database of V_TA_TPV that takes the
// table, then the company-group database when the table is shared with the
// group. Each target gets one INSERT, UPDATE or DELETE of its own; a target
// that fails is reported (message and AUX_ERR row) and the others still get
// theirs.
//
// Logins of those databases come from "ZT417mx.INI", section
// [GruposEmpresas], keys Usuario and Clave (a Clave may be kept protected,
// "ENC1:…"); a blank key means the database name, as the installations
// have always logged in. The password is never shown or logged.
//
// Values reach the target's statements through the quoting functions: texts
// keep their apostrophes (doubled), numbers are written with a decimal point
// whatever the locale, dates as the database object's date literal, and
// Null stays NULL.
#include "db/dbdll.h"
#include "platform/vb/value.h"

#include <QString>

#include <array>
#include <vector>

namespace articles::propagation {

// The target database object, created on first use; it holds one target
// connection at a time.
db::DB_Dll& gBaseDestino();
// Releases it (at shutdown and between tests).
void releaseBaseDestino();

struct LoginDestino {
    QString usuario;
    QString clave;
};
// The login of a point-of-sale or company-group database named `base`.
LoginDestino loginDestino(const QString& base);

// Connects gBaseDestino to one target. Empty arguments are refilled, in the
// caller's variables too, from GRP_Server, GRP_Base and GRP_User. The server
// keeps its port ("host:port"). The open reports its own failures; the
// outcome is gOpenFlag of gBaseDestino.
void ConectarGrupoEmpresas(QString& servidor, QString& base, QString& usuario);

// The columns of `tabla` in the database of `db`, in the order of its
// schema, without the excluded names (compared without case; an empty one
// excludes nothing), joined by "," (each between brackets with
// conCorchetes). `tipos` receives their ADO type codes likewise. Empty when
// the table does not exist there.
QString VerificaCampos(const QString& tabla, db::DB_Dll& db, const QString& excluir1, const QString& excluir2,
                       const QString& excluir3, const QString& excluir4, bool conCorchetes, QString& tipos,
                       const QString& excluir5 = {});

// The literal a value takes in a propagated statement, by the ADO type of
// its local column.
QString valorPropagado(const vb::Value& valor, long tipoAdo);
// Whether a column of that type can travel as a literal (binary ones cannot
// and are left out of every list).
bool tipoPropagable(long tipoAdo);
// Whether the target value already equals the local one (letter case counts).
bool mismoValor(const vb::Value& destino, const vb::Value& local);

// Statement texts.
QString sqlInsertPropagado(const QString& tabla, const QString& columnas, const QString& valores);
QString sqlUpdatePropagado(const QString& tabla, QString asignaciones, const QString& condicion);
QString sqlDeletePropagado(const QString& tabla, const QString& condicion);

// Carries the row of `tabla` identified by the key values (ready SQL
// literals, in the order of the table's key columns) and/or `condicion` to
// every target. `accion`: 1 or 2 write the row (insert or update), 3 delete
// it, anything else sends nothing. Every "@ADMIN_" is removed from `tabla`.
// A call that identifies no row is refused with a message before any
// target is touched.
void ActualizaGEmpresas(QString& tabla, long accion, const std::array<QString, 6>& valoresClave,
                        const QString& condicion = {});

// One row of a change: its table and its key values and/or condition, as
// above.
struct FilaPropagada {
    QString tabla;
    std::array<QString, 6> valoresClave;
    QString condicion;
};
// Carries the rows of one change (an article and its price row) in one
// visit per target: each target is reached once (an unreachable one told
// once) and takes, in the given order, the rows of the tables it receives;
// after a refused statement it gets none of the rest, recorded and told
// once. A row that identifies nothing refuses the whole call, as above.
void ActualizaGEmpresas(std::vector<FilaPropagada> filas, long accion);

} // namespace articles::propagation
