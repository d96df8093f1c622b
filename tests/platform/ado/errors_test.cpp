// The engine's refusals as the user reads them: in Spanish, the engine's own
// words kept as a detail, whichever engine said them and however.
#include "platform/ado/errors.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {

TEST(ExplicaFalla, LasPalabrasDelMotorEnCastellanoConElDetalle) {
    const QString ocupada = QStringLiteral("La base de datos está ocupada por otra estación y no respondió a tiempo: "
                                           "vuelva a intentarlo en unos momentos.");
    const QString llena = QStringLiteral("No queda espacio en el disco de la base de datos.");
    const QString disco = QStringLiteral("Falló la lectura o la escritura del disco de la base de datos.");
    const QString repetido = QStringLiteral("La base de datos rechazó un dato repetido: otra estación guardó el mismo "
                                            "dato al mismo tiempo.");
    const struct {
        const char* motor;   // as SQLite or the server words it
        long nativo;         // the server number the Errors collection gave it
        QString frase;
    } casos[] = {
        {"database is locked", ado::native::NetworkError, ocupada},   // SQLite reports a busy file as a lost link
        {"database table is locked", 0, ocupada},
        {"canceling statement due to lock timeout", ado::native::LockTimeout, ocupada},
        {"deadlock detected", ado::native::Deadlock, ocupada},
        {"canceling statement due to statement timeout(57014)", 0,
         QStringLiteral("La base de datos no respondió a tiempo (puede estar ocupada por otra estación): vuelva a "
                        "intentarlo en unos momentos.")},
        {"canceling statement due to user request(57014)", 0,
         QStringLiteral("El servidor canceló la operación (la canceló un administrador o el propio servidor): vuelva a "
                        "intentarlo.")},
        {"database or disk is full", 50000, llena},
        {"could not extend file \"base/16384/2619\": No space left on device(53100)", 50000, llena},
        {"disk I/O error", ado::native::NetworkError, disco},
        {"UNIQUE constraint failed: PL_CONTARIOS_ARCHIVOS.IDINVENTARIO", ado::native::DuplicateKey, repetido},
        {"llave duplicada viola restricción de unicidad «pk_pl_contarioscab»", ado::native::DuplicateKey, repetido},
        {"attempt to write a readonly database", 0, QStringLiteral("La base de datos no admite cambios (es de sólo lectura).")},
        {"server closed the connection unexpectedly", ado::native::NetworkError,
         QStringLiteral("Se perdió la conexión con la base de datos.")},
    };
    for (const auto& c : casos) {
        const QString motor = QString::fromUtf8(c.motor);
        EXPECT_EQ(ado::explicaFalla(motor, c.nativo), c.frase + QStringLiteral("\r\nDetalle: ") + motor) << c.motor;
    }
    // What names none of these stays as it is.
    EXPECT_EQ(ado::explicaFalla(QStringLiteral("corte de luz")), QStringLiteral("corte de luz"));
    EXPECT_EQ(ado::explicaFalla(QStringLiteral("no such column: X"), 207), QStringLiteral("no such column: X"));
}

// A wait for what another session holds, given up, whatever the engine:
// not a link that was lost, nor a statement that ran out of time.
TEST(EsperaDeBloqueo, ElBloqueoDeOtraSesionYNoUnEnlacePerdido) {
    const struct {
        long nativo;
        const char* estado;
        bool espera;
    } casos[] = {
        {ado::native::LockTimeout, "42000", true},    // a server's lock timeout
        {ado::native::NetworkError, "HYT00", true},   // SQLite's busy database
        {ado::native::NetworkError, "08S01", false},  // a lost link
        {0, "HYT00", false},                          // a statement timeout
        {ado::native::Deadlock, "40001", false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ado::esEsperaDeBloqueo(ado::Error(ado::hr::Fail, c.nativo, QString::fromLatin1(c.estado), QString())),
                  c.espera)
            << c.nativo << " " << c.estado;
}

// A statement the server cancelled for its time, one it cancelled for
// another reason (an administrator), a wait given up on what another
// session holds, and a lost link, as each engine's failure maps them: told
// apart whichever engine said them, and neither a timeout nor a cancel
// carries the number a dropped link shares with other failures.
TEST(TiempoAgotado, NiUnaEsperaDeBloqueoNiUnEnlacePerdido) {
    using namespace ado::detail;
    enum Clase { Tiempo, Cancelada, Espera, Enlace, Otra };
    const struct {
        const char* caso;
        ProviderFailure falla;
        Clase clase;
        long numero;
    } casos[] = {
        {"PostgreSQL 57014", fromPostgres(QStringLiteral("57014"), QStringLiteral("canceling statement due to statement timeout")),
         Tiempo, ado::hr::Timeout},
        {"PostgreSQL 57014 in Spanish",
         fromPostgres(QStringLiteral("57014"),
                      QStringLiteral("cancelando la sentencia debido a que se agotó el tiempo de espera de sentencias")),
         Tiempo, ado::hr::Timeout},
        {"ODBC HYT00", fromOdbc(QStringLiteral("HYT00"), 0, QStringLiteral("[FreeTDS][SQL Server]Query timeout expired")),
         Tiempo, ado::hr::Timeout},
        {"PostgreSQL 57014 cancelled", fromPostgres(QStringLiteral("57014"), QStringLiteral("canceling statement due to user request")),
         Cancelada, ado::hr::Cancelled},
        {"PostgreSQL 57014 cancelled in Spanish",
         fromPostgres(QStringLiteral("57014"), QStringLiteral("cancelando la sentencia debido a una petición del usuario")),
         Cancelada, ado::hr::Cancelled},
        {"ODBC HY008", fromOdbc(QStringLiteral("HY008"), 0, QStringLiteral("[FreeTDS][SQL Server]Operation canceled")),
         Cancelada, ado::hr::Cancelled},
        {"SQLite BUSY", fromSqlite(SQLITE_BUSY, QStringLiteral("database is locked")), Espera, ado::hr::Fail},
        {"PostgreSQL 55P03", fromPostgres(QStringLiteral("55P03"), QStringLiteral("canceling statement due to lock timeout")),
         Espera, ado::hr::ErrorsInCommand},
        {"ODBC HYT00 1222", fromOdbc(QStringLiteral("HYT00"), ado::native::LockTimeout,
                                     QStringLiteral("Lock request time out period exceeded.")),
         Espera, ado::hr::ErrorsInCommand},
        {"SQLite IOERR", fromSqlite(SQLITE_IOERR, QStringLiteral("disk I/O error")), Enlace, ado::hr::Fail},
        {"PostgreSQL 08006", fromPostgres(QStringLiteral("08006"), QStringLiteral("could not receive data from server")),
         Enlace, ado::hr::Fail},
        {"ODBC 08S01", fromOdbc(QStringLiteral("08S01"), 0, QStringLiteral("Communication link failure")), Enlace,
         ado::hr::Fail},
        {"PostgreSQL 40P01", fromPostgres(QStringLiteral("40P01"), QStringLiteral("deadlock detected")), Otra, ado::hr::Fail},
        {"ODBC 42000", fromOdbc(QStringLiteral("42000"), 102, QStringLiteral("Incorrect syntax near 'x'.")), Otra,
         ado::hr::ErrorsInCommand},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const ado::Error& e = c.falla.first();
        EXPECT_EQ(ado::esTiempoAgotado(e), c.clase == Tiempo);
        EXPECT_EQ(ado::esCancelada(e), c.clase == Cancelada);
        EXPECT_EQ(ado::esEsperaDeBloqueo(e), c.clase == Espera);
        EXPECT_EQ(c.falla.lostLink && !ado::esEsperaDeBloqueo(e), c.clase == Enlace);
        EXPECT_EQ(e.Number(), c.numero);
    }
}

} // namespace
