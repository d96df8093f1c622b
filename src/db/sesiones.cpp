#include "db/sesiones.h"

#include "platform/companion/globales.h"

#include <QFile>
#include <QHash>
#include <QSqlQuery>
#include <QVariant>

#include <unistd.h>

namespace db {

namespace {

constexpr char kPg[] = "PG:";
constexpr char kProceso[] = "PID:";

bool esPostgres(ado::Connection& cn) { return cn.database().driverName() == QLatin1String("QPSQL"); }
bool esSqlite(ado::Connection& cn) { return cn.database().driverName() == QLatin1String("QSQLITE"); }

// The start instant in microseconds, exact whatever the session's time zone.
constexpr char kInicioPg[] = "(extract(epoch from a.backend_start) * 1000000)::bigint";

QString arranque() {
    QFile f(QStringLiteral("/proc/sys/kernel/random/boot_id"));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(f.readAll()).trimmed().remove(QLatin1Char('-')).left(12);
}

QString equipo() { return vexalon2::gEntorno().NombreEquipo().remove(QLatin1Char(':')); }

// The last session text each connection object gave, to move its locks
// when the object is opened on a new session.
QHash<const ado::Connection*, QString>& ultimas() {
    static QHash<const ado::Connection*, QString> h;
    return h;
}

QString calculaIdentidad(ado::Connection& cn);

} // namespace

qint64 inicioProceso(qint64 pid) {
    if (pid <= 0)
        return -1;
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray s = f.readAll();
    // "pid (name) state ppid ...": the name may hold blanks and parentheses,
    // so the fields are counted from the last ')'. The start tick is field 22.
    const qsizetype cierre = s.lastIndexOf(')');
    if (cierre < 0)
        return -1;
    const QList<QByteArray> campos = s.mid(cierre + 2).split(' ');
    if (campos.size() < 20)
        return -1;
    if (campos.at(0) == "Z" || campos.at(0) == "X")
        return -1;   // ended, only not yet reaped
    bool bien = false;
    const qint64 inicio = campos.at(19).toLongLong(&bien);
    return bien ? inicio : -1;
}

QString identidadSesion(ado::Connection& cn) {
    const QString id = calculaIdentidad(cn);
    if (!id.isEmpty())
        ultimas()[&cn] = id;
    return id;
}

QString sesionVigente(ado::Connection& cn) {
    // Each opening gives the connection a name of its own.
    static QHash<const ado::Connection*, std::pair<QString, QString>> vigentes;
    if (cn.State() != ado::adStateOpen)
        return QString();
    const QString nombre = cn.database().connectionName();
    auto it = vigentes.find(&cn);
    if (it != vigentes.end() && it->first == nombre && !it->second.isEmpty())
        return it->second;
    const QString id = identidadSesion(cn);
    vigentes.insert(&cn, {nombre, id});
    return id;
}

void renuevaSesion(ado::Connection& cn) {
    const QString antes = ultimas().value(&cn);
    const QString ahora = calculaIdentidad(cn);
    if (antes.isEmpty() || ahora.isEmpty() || antes == ahora)
        return;
    QSqlQuery q(cn.database());
    q.prepare(QStringLiteral("UPDATE AUX_BLOQUEO_SESION SET SESION = ? WHERE SESION = ?"));
    q.addBindValue(ahora);
    q.addBindValue(antes);
    if (q.exec())
        ultimas()[&cn] = ahora;
}

namespace {

QString calculaIdentidad(ado::Connection& cn) {
    if (cn.State() != ado::adStateOpen)
        return QString();
    if (esPostgres(cn)) {
        QSqlQuery q(cn.database());
        if (!q.exec(QStringLiteral("SELECT a.pid, %1 FROM pg_stat_activity a WHERE a.pid = pg_backend_pid()")
                        .arg(QLatin1String(kInicioPg)))
            || !q.next())
            return QString();
        return QLatin1String(kPg) + QString::number(q.value(0).toLongLong()) + QLatin1Char(':')
               + QString::number(q.value(1).toLongLong());
    }
    if (esSqlite(cn)) {
        const qint64 pid = ::getpid();
        const qint64 inicio = inicioProceso(pid);
        if (inicio < 0)
            return QString();
        return QLatin1String(kProceso) + equipo() + QLatin1Char(':') + arranque() + QLatin1Char(':')
               + QString::number(pid) + QLatin1Char(':') + QString::number(inicio);
    }
    return QString();
}

} // namespace

VidaSesion vidaSesion(ado::Connection& cn, const QString& sesion) {
    const QStringList partes = sesion.trimmed().split(QLatin1Char(':'));
    if (sesion.startsWith(QLatin1String(kPg)) && partes.size() == 3 && esPostgres(cn)) {
        QSqlQuery q(cn.database());
        // Inside a transaction the server answers from the list it read at
        // the transaction's first look; a session started since would seem
        // gone. The list is read again.
        q.exec(QStringLiteral("SELECT pg_stat_clear_snapshot()"));
        // The server lists every session, but shows another role's start
        // only to members of that role: a session it lists without its
        // start may still run.
        q.prepare(QStringLiteral("SELECT %1 FROM pg_stat_activity a WHERE a.pid = ?").arg(QLatin1String(kInicioPg)));
        q.addBindValue(partes.at(1).toLongLong());
        if (!q.exec())
            return VidaSesion::Desconocida;
        if (!q.next())
            return VidaSesion::Terminada;
        if (q.value(0).isNull())
            return VidaSesion::Desconocida;
        return q.value(0).toLongLong() == partes.at(2).toLongLong() ? VidaSesion::Viva : VidaSesion::Terminada;
    }
    if (sesion.startsWith(QLatin1String(kProceso)) && partes.size() == 5 && esSqlite(cn)) {
        if (partes.at(1).compare(equipo(), Qt::CaseInsensitive) != 0)
            return VidaSesion::Desconocida;   // a process of another machine cannot be looked at
        if (partes.at(2) != arranque())
            return VidaSesion::Terminada;     // the machine started again since
        const qint64 inicio = inicioProceso(partes.at(3).toLongLong());
        return inicio >= 0 && QString::number(inicio) == partes.at(4) ? VidaSesion::Viva : VidaSesion::Terminada;
    }
    return VidaSesion::Desconocida;
}

QStringList sesionesEscribiendo(ado::Connection& cn, const QStringList& tablas) {
    QStringList out;
    if (!esPostgres(cn) || tablas.isEmpty())
        return out;
    QStringList marcas;
    for (int i = 0; i < tablas.size(); ++i)
        marcas << QStringLiteral("to_regclass(?)");
    QSqlQuery q(cn.database());
    q.prepare(QStringLiteral("SELECT DISTINCT a.pid, %1 FROM pg_locks l JOIN pg_stat_activity a ON a.pid = l.pid "
                             "WHERE l.locktype = 'relation' AND l.mode = 'RowExclusiveLock' AND l.granted "
                             "AND l.pid <> pg_backend_pid() AND l.relation IN (%2)")
                  .arg(QLatin1String(kInicioPg), marcas.join(QLatin1Char(','))));
    for (const QString& t : tablas)
        q.addBindValue(t.toLower());
    if (!q.exec())
        return out;
    while (q.next())
        out << QLatin1String(kPg) + QString::number(q.value(0).toLongLong()) + QLatin1Char(':')
                   + QString::number(q.value(1).toLongLong());
    return out;
}

} // namespace db
