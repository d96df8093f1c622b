#pragma once
// What the PostgreSQL benchmarks share: the test server (from CONTARIOS_PG_*,
// or started by scripts/pg-test-server.sh like the tests do), a fresh
// database of the suite's schema on it opened as the program's main
// database, and COPY FROM STDIN through libpq, both to seed the data
// quickly and as the raw bound the program is measured against.
#include "banco_base.h"

#include "db/dbdll.h"
#include "platform/ado/connection.h"
#include "platform/ado/engine_settings.h"
#include "platform/companion/globales.h"
#include "schema/schema.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>

#include <libpq-fe.h>

#include <cstdio>
#include <optional>

namespace banco::pg {

struct Servidor {
    QString host, usuario, clave;
    int puerto = 0;
};

inline std::optional<Servidor> desdeEntorno() {
    if (qEnvironmentVariableIsEmpty("CONTARIOS_PG_HOST") || qEnvironmentVariableIsEmpty("CONTARIOS_PG_PORT"))
        return std::nullopt;
    Servidor s;
    s.host = qEnvironmentVariable("CONTARIOS_PG_HOST");
    s.puerto = qEnvironmentVariableIntValue("CONTARIOS_PG_PORT");
    s.usuario = qEnvironmentVariable("CONTARIOS_PG_USER", QStringLiteral("contarios"));
    s.clave = qEnvironmentVariable("CONTARIOS_PG_PASSWORD");
    return s;
}

// A libpq connection to one database of the server; closed with the object.
class Enlace {
public:
    Enlace(const Servidor& s, const QString& base) {
        const QByteArray host = s.host.toUtf8(), puerto = QByteArray::number(s.puerto), usuario = s.usuario.toUtf8(),
                         clave = s.clave.toUtf8(), nombre = base.toUtf8();
        const char* claves[] = {"host", "port", "user", "password", "dbname", "connect_timeout", nullptr};
        const char* valores[] = {host.constData(), puerto.constData(), usuario.constData(), clave.constData(),
                                 nombre.constData(), "10", nullptr};
        c_ = PQconnectdbParams(claves, valores, 0);
        // The server's notices ("does not exist, skipping") are no result.
        PQsetNoticeProcessor(c_, [](void*, const char*) {}, nullptr);
    }
    ~Enlace() { PQfinish(c_); }
    Enlace(const Enlace&) = delete;
    Enlace& operator=(const Enlace&) = delete;

    bool abierto() const { return PQstatus(c_) == CONNECTION_OK; }
    QString error() const { return QString::fromUtf8(PQerrorMessage(c_)).trimmed(); }

    // One plain statement; false, with the server's error on the error output.
    bool ejecuta(const char* sql) {
        PGresult* r = PQexec(c_, sql);
        const ExecStatusType st = PQresultStatus(r);
        PQclear(r);
        if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK)
            return true;
        std::fprintf(stderr, "%s\n", qPrintable(error()));
        return false;
    }

    // COPY tabla (columnas) FROM STDIN of `datos` (text format: tabs between
    // values, \N for null, a line per row), in the transaction the caller
    // holds or in its own. False, with the server's error on the error output.
    bool copia(const char* tabla, const char* columnas, const QByteArray& datos) {
        const QByteArray sql = QByteArray("COPY ") + tabla + " (" + columnas + ") FROM STDIN";
        PGresult* r = PQexec(c_, sql.constData());
        const bool entra = PQresultStatus(r) == PGRES_COPY_IN;
        PQclear(r);
        if (!entra) {
            std::fprintf(stderr, "%s\n", qPrintable(error()));
            return false;
        }
        // In pieces of a megabyte: the server reads while the rest is sent.
        constexpr qsizetype Trozo = 1 << 20;
        bool bien = true;
        for (qsizetype i = 0; bien && i < datos.size(); i += Trozo)
            bien = PQputCopyData(c_, datos.constData() + i, int(qMin(Trozo, datos.size() - i))) == 1;
        bien = PQputCopyEnd(c_, bien ? nullptr : "envío cortado") == 1 && bien;
        r = PQgetResult(c_);
        bien = PQresultStatus(r) == PGRES_COMMAND_OK && bien;
        PQclear(r);
        while ((r = PQgetResult(c_)) != nullptr)
            PQclear(r);
        if (!bien)
            std::fprintf(stderr, "%s\n", qPrintable(error()));
        return bien;
    }

    // Seconds of one COPY committed in a transaction of its own, or -1.
    double copiaMedida(const char* tabla, const char* columnas, const QByteArray& datos) {
        QElapsedTimer t;
        t.start();
        if (!ejecuta("BEGIN") || !copia(tabla, columnas, datos) || !ejecuta("COMMIT"))
            return -1;
        return double(t.nsecsElapsed()) / 1e9;
    }

private:
    PGconn* c_ = nullptr;
};

// The server, started through the tests' script when the environment names
// none; nullopt with the reason in *why when there is none to reach.
inline std::optional<Servidor> servidor(QString* why) {
    std::optional<Servidor> s = desdeEntorno();
    if (!s) {
        QProcess p;
        p.start(QStringLiteral("bash"), {QStringLiteral(CONTARIOS_SOURCE_DIR "/scripts/pg-test-server.sh"),
                                         QStringLiteral("start")});
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            *why = QStringLiteral("scripts/pg-test-server.sh start falló: ")
                   + QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
            return std::nullopt;
        }
        for (const QByteArray& linea : p.readAllStandardOutput().split('\n')) {
            const qsizetype igual = linea.indexOf('=');
            if (igual > 0)
                qputenv(linea.left(igual).constData(), linea.mid(igual + 1));
        }
        s = desdeEntorno();
        if (!s) {
            *why = QStringLiteral("scripts/pg-test-server.sh no dio el servidor");
            return std::nullopt;
        }
    }
    Enlace e(*s, QStringLiteral("postgres"));
    if (!e.abierto()) {
        *why = e.error();
        return std::nullopt;
    }
    return s;
}

// A fresh database `nombre` on the server with the suite's schema and its
// login as an administrator, the engine pointed at it, the program's files
// in a throw-away folder; the database is dropped when the object goes.
// A benchmark seeds it through `enlace()` and then opens it with `abre()`.
class BasePg {
public:
    BasePg(const Servidor& s, QString nombre) : s_(s), nombre_(std::move(nombre)) {
        qputenv("CONTARIOS_DATA_DIR", dir_.filePath(QStringLiteral("datos")).toLocal8Bit());
        qputenv("CONTARIOS_CONFIG_DIR", dir_.filePath(QStringLiteral("config")).toLocal8Bit());
        qputenv("TEMP", dir_.path().toLocal8Bit());
        qputenv("TMP", dir_.path().toLocal8Bit());
        {
            Enlace admin(s_, QStringLiteral("postgres"));
            const QByteArray n = nombre_.toUtf8();
            lista_ = admin.abierto() && admin.ejecuta(("DROP DATABASE IF EXISTS \"" + n + "\" WITH (FORCE)").constData())
                     && admin.ejecuta(("CREATE DATABASE \"" + n
                                       + "\" TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C.UTF-8' LC_CTYPE 'C.UTF-8'")
                                          .constData());
        }
        if (!lista_)
            return;
        ado::EngineSettings e;
        e.engine = sql::Engine::PostgreSQL;
        e.postgresPort = s_.puerto;
        ado::setEngineSettings(e);
        ado::Connection cn;
        cn.Open(texto());
        QSqlDatabase qdb = cn.database();
        QString why;
        lista_ = schema::create(qdb, sql::Engine::PostgreSQL, &why);
        if (!lista_)
            std::fprintf(stderr, "%s\n", qPrintable(why));
        qdb = QSqlDatabase();
        cn.Close();
        enlace_.emplace(s_, nombre_);
        lista_ = lista_ && enlace_->abierto()
                 && enlace_->ejecuta(("INSERT INTO TA_USUARIOS (NOMBRE, SISTEMA, ADMINISTRADOR) VALUES ('"
                                      + QString(s_.usuario).replace(QLatin1Char('\''), QLatin1String("''")).toUtf8()
                                      + "', 'VEXA', 1)")
                                         .constData());
    }
    ~BasePg() {
        db::releaseBaseDatos();
        vexalon2::releaseGlobals();
        enlace_.reset();
        Enlace admin(s_, QStringLiteral("postgres"));
        if (admin.abierto())
            admin.ejecuta(("DROP DATABASE IF EXISTS \"" + nombre_.toUtf8() + "\" WITH (FORCE)").constData());
    }
    BasePg(const BasePg&) = delete;
    BasePg& operator=(const BasePg&) = delete;

    bool lista() const { return lista_; }
    Enlace& enlace() { return *enlace_; }
    QString carpeta() const { return dir_.path(); }
    QString texto() const {
        return QStringLiteral("PROVIDER=SQLOLEDB;Server=%1;Database =%2;UId=%3;Pwd=\"%4\";Connect Timeout=5;")
            .arg(s_.host, nombre_, s_.usuario, QString(s_.clave).replace(QLatin1Char('"'), QLatin1String("\"\"")));
    }
    // Opens the program's database object on it; false when it did not open.
    bool abre(bool validaAdmin) {
        // The seed's rows counted in the planner's figures, as a depot's
        // would be after the server's own analysis.
        if (!lista_ || !enlace_->ejecuta("ANALYZE"))
            return false;
        db::DB_Dll& d = db::gBaseDatos();
        d.gServidor = s_.host;
        d.gDbName = nombre_;
        d.gUsuario = s_.usuario;
        d.gUserPassWord = s_.clave;
        d.OpenServerADODB(false, 3, QString(), validaAdmin, false);
        return d.gOpenFlag;
    }

private:
    Servidor s_;
    QString nombre_;
    QTemporaryDir dir_;
    std::optional<Enlace> enlace_;
    bool lista_ = false;
};

// Rows for COPY in text format: values joined by tabs, a line per row.
class FilasCopia {
public:
    FilasCopia& valor(const QByteArray& v) {
        separa();
        datos_ += v;
        return *this;
    }
    FilasCopia& valor(const QString& v) { return valor(v.toUtf8()); }
    FilasCopia& valor(const char* v) { return valor(QByteArray(v)); }
    FilasCopia& valor(qint64 v) { return valor(QByteArray::number(v)); }
    FilasCopia& valor(int v) { return valor(QByteArray::number(v)); }
    FilasCopia& valor(double v) { return valor(QByteArray::number(v, 'g', 17)); }
    FilasCopia& nulo() { return valor(QByteArray("\\N")); }
    void finFila() {
        datos_ += '\n';
        primero_ = true;
        ++filas_;
    }
    const QByteArray& datos() const { return datos_; }
    int filas() const { return filas_; }

private:
    void separa() {
        if (!primero_)
            datos_ += '\t';
        primero_ = false;
    }
    QByteArray datos_;
    bool primero_ = true;
    int filas_ = 0;
};

} // namespace banco::pg
