#pragma once
// The catalogue the propagation of master rows works from: whether a table
// is shared with the company group, which columns identify a row of each
// suite table, the key condition of one row, and the target server text.
// Table names are compared without regard to letter case.
#include <QString>
#include <QStringList>

#include <array>

namespace articles::propagation {

// Removes every "@ADMIN_" marker, any letter case.
QString sinMarcaAdmin(QString tabla);

// The settings the shared-table test reads.
struct GroupSettings {
    QString deshabilitado;        // GRP_Deshabilitado, Valor
    QString tablas;               // GRP_Tablas, ValorAux: "|T1|T2|"
    QString checks;               // GRP_CHECKS, Valor
    QString parametroAdicional;   // the command line's extra parameter
};
// Reads them with Cfg (group DATOS) and the run-time globals.
GroupSettings readGroupSettings();

// True when the table is propagated to the company-group database. The
// switch GRP_Deshabilitado counts as "0" with blanks around it.
bool TablaCompartidaEnGrupo(const QString& tabla, const GroupSettings& s);
bool TablaCompartidaEnGrupo(const QString& tabla);

// The eight key-column positions of a table, filled from the left; a table
// that no rule knows gives eight empty texts.
std::array<QString, 8> CamposClaveTabla(const QString& tabla);

// The key condition that follows the table name: an extra condition (with
// or without its own WHERE) and " AND column = value" for each key value
// given (ready SQL literals). Empty when neither is given: the caller must
// then refuse to write, since the statement would reach every row.
QString condicionClave(const std::array<QString, 8>& campos, const std::array<QString, 6>& valores,
                       const QString& condicion);

// The server of a target as written in V_TA_TPV ("/host:port" forms): the
// text after the first "/", with its port kept.
QString servidorDestino(const QString& server);

} // namespace articles::propagation
