#pragma once
// The local PostgreSQL server of the tests. The test command starts it and
// passes it in CONTARIOS_PG_*; a test program run alone starts it itself.
// A test that needs it and cannot have it is skipped with the reason shown,
// except under CI (CI set to "true" or "1", as .ci/run runs), where it
// fails: a CI run that tested no PostgreSQL at all must not pass.
#include <QString>

#include <optional>

namespace testsupport {

struct PgServer {
    QString host;
    int port = 0;
    QString user;
    QString password;
};

// The server, or nullopt with the reason in *why.
std::optional<PgServer> postgres(QString* why = nullptr);

// A fresh, empty database of that name on the server (dropped first if it exists).
bool createFreshDatabase(const PgServer& s, const QString& name, QString* why = nullptr);

// Stops and starts the server again (for lost-connection tests).
bool restartPostgres(QString* why = nullptr);

// The script that starts and stops the tests' servers (scripts/pg-test-server.sh).
QString pgTestServerScript();

// True under CI, where a PostgreSQL test that cannot reach its server fails.
bool postgresRequired();

} // namespace testsupport

// Leaves the current test for want of PostgreSQL: skipped, or failed under CI.
#define SKIP_WITHOUT_POSTGRES(reason)                                                        \
    do {                                                                                     \
        if (::testsupport::postgresRequired())                                               \
            GTEST_FAIL() << "PostgreSQL no disponible (obligatorio en CI): " << (reason);    \
        else                                                                                 \
            GTEST_SKIP() << "PostgreSQL no disponible: " << (reason);                        \
    } while (false)

// Leaves the current test, saying why, when there is no PostgreSQL server.
#define REQUIRE_POSTGRES(var)                                                      \
    QString var##_why;                                                             \
    auto var##_opt = ::testsupport::postgres(&var##_why);                          \
    if (!var##_opt)                                                                \
        SKIP_WITHOUT_POSTGRES(var##_why.toStdString());                            \
    const ::testsupport::PgServer& var = *var##_opt
