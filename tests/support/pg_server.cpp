/*
 * Finds a PostgreSQL server for the tests, taking it from the environment or starting it with a
 * bash script whose output is put into that same environment. The result, good or bad, is kept for
 * the life of the process. Each connection opened here goes to the "postgres" database under a
 * random name and is removed before the function returns.
 */
#include "pg_server.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace testsupport {

namespace {

QString script() { return pgTestServerScript(); }

// Host and port must both be set for a server to count as given; the user has a default and the
// password may be empty.
std::optional<PgServer> fromEnv() {
    if (qEnvironmentVariableIsEmpty("CONTARIOS_PG_PORT") || qEnvironmentVariableIsEmpty("CONTARIOS_PG_HOST"))
        return std::nullopt;
    PgServer s;
    s.host = qEnvironmentVariable("CONTARIOS_PG_HOST");
    s.port = qEnvironmentVariableIntValue("CONTARIOS_PG_PORT");
    s.user = qEnvironmentVariable("CONTARIOS_PG_USER", QStringLiteral("contarios"));
    s.password = qEnvironmentVariable("CONTARIOS_PG_PASSWORD");
    return s;
}

bool runScript(const QString& verb, QString* out, QString* why) {
    QProcess p;
    p.start(QStringLiteral("bash"), {script(), verb});
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (why)
            *why = QStringLiteral("%1 %2 falló: %3").arg(script(), verb, QString::fromLocal8Bit(p.readAllStandardError()).trimmed());
        return false;
    }
    if (out)
        *out = QString::fromLocal8Bit(p.readAllStandardOutput());
    return true;
}

bool canConnect(const PgServer& s, QString* why) {
    const QString name = QStringLiteral("pgprobe-") + QUuid::createUuid().toString(QUuid::Id128);
    bool ok = false;
    {
        // The inner block destroys `db` before removeDatabase(), which needs that no handle to the
        // connection is left.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(s.host);
        db.setPort(s.port);
        db.setUserName(s.user);
        db.setPassword(s.password);
        db.setDatabaseName(QStringLiteral("postgres"));
        ok = db.open();
        if (!ok && why)
            *why = db.lastError().text();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

} // namespace

std::optional<PgServer> postgres(QString* why) {
    static std::optional<PgServer> cached;
    static QString cachedWhy;
    static bool tried = false;
    if (!tried) {
        // Marked before trying, so a failure is not retried: later calls return the same reason
        // without running the script again.
        tried = true;
        cached = fromEnv();
        if (!cached) {
            QString out;
            if (runScript(QStringLiteral("start"), &out, &cachedWhy)) {
                for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                    // Splits at the first '=', so a value may contain more of them.
                    // "CONTARIOS_PG_PORT=5433" gives eq = 17: the name is the first 17 characters
                    // and the value starts at 18.
                    const int eq = line.indexOf(QLatin1Char('='));
                    if (eq > 0)
                        qputenv(line.left(eq).toLocal8Bit(), line.mid(eq + 1).toLocal8Bit());
                }
                cached = fromEnv();
            }
        }
        // A server that is announced but refuses the connection counts as none.
        if (cached && !canConnect(*cached, &cachedWhy))
            cached.reset();
    }
    if (!cached && why)
        *why = cachedWhy;
    return cached;
}

bool createFreshDatabase(const PgServer& s, const QString& name, QString* why) {
    const QString conn = QStringLiteral("pgadmin-") + QUuid::createUuid().toString(QUuid::Id128);
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), conn);
        db.setHostName(s.host);
        db.setPort(s.port);
        db.setUserName(s.user);
        db.setPassword(s.password);
        db.setDatabaseName(QStringLiteral("postgres"));
        if (!db.open()) {
            ok = false;
            if (why)
                *why = db.lastError().text();
        } else {
            QSqlQuery q(db);
            // An identifier cannot be a bound parameter, so it is quoted by hand with inner quotes
            // doubled: a"b becomes "a""b".
            const QString quoted = QStringLiteral("\"%1\"").arg(QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")));
            // FORCE ends sessions still open on the old database, which would otherwise block the
            // drop. If the drop fails, CREATE fails too and reports the error.
            q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(quoted));
            // template0 accepts an encoding and locale other than the server's defaults.
            if (!q.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C.UTF-8' LC_CTYPE 'C.UTF-8'").arg(quoted))) {
                ok = false;
                if (why)
                    *why = q.lastError().text();
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(conn);
    return ok;
}

bool postgresRequired() {
    const QString ci = qEnvironmentVariable("CI").trimmed().toLower();
    return ci == QLatin1String("true") || ci == QLatin1String("1");
}

bool restartPostgres(QString* why) { return runScript(QStringLiteral("restart"), nullptr, why); }

QString pgTestServerScript() { return QStringLiteral(CONTARIOS_SOURCE_DIR "/scripts/pg-test-server.sh"); }

} // namespace testsupport
