#pragma once
// The local PostgreSQL server of the tests. The test command starts it and
// passes it in CONTARIOS_PG_*; a test program run alone starts it itself.
// A test that needs it and cannot have it is skipped with the reason shown.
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

} // namespace testsupport

// Skips the current test, saying why, when there is no PostgreSQL server.
#define REQUIRE_POSTGRES(var)                                                      \
    QString var##_why;                                                             \
    auto var##_opt = ::testsupport::postgres(&var##_why);                          \
    if (!var##_opt)                                                                \
        GTEST_SKIP() << "PostgreSQL no disponible: " << var##_why.toStdString();   \
    const ::testsupport::PgServer& var = *var##_opt
