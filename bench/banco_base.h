#pragma once
// What every benchmark's SQLite database shares: the engine pointed at a
// throw-away folder, the database made there, and the program's connection
// text and database object over it. Each benchmark makes its own data.
#include "db/dbdll.h"
#include "platform/ado/connection.h"
#include "platform/ado/engine_settings.h"
#include "platform/companion/globales.h"
#include "schema/schema.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <functional>
#include <initializer_list>
#include <vector>

namespace banco {

// Benchmarks run where there is no display (a build machine, a terminal over
// ssh): the offscreen platform unless the caller chose one. Before the
// application object is made.
inline void sinPantalla() {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The size of a benchmark's data set: CONTARIOS_BENCH_LINEAS when set (to
// see how the cost per line grows from a small depot to a million lines),
// else `defecto`.
inline int lineas(int defecto) {
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("CONTARIOS_BENCH_LINEAS", &ok);
    return ok && n > 0 ? n : defecto;
}

// The process's peak memory from now on: Linux restarts the count of its
// high-water mark, so that what a benchmark reports is the peak while the
// program worked, not while the data set was seeded.
inline void reiniciaPico() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// What earlier steps left to write to disk (the seeding, a deleted round's
// file) is written now, before a timed step: otherwise the step's commit
// waits for it and the figure measures the disk's backlog, not the step.
inline void vaciaEscrituras() { ::sync(); }

// The middle of several rounds' figures (the mean of the middle two for an
// even count), 0 for none: one slow round on a busy machine does not move it.
inline double mediana(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// The process's peak resident memory in MB since reiniciaPico(); 0 where
// the system does not tell.
inline double picoMB() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith("VmHWM:"))
            return l.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// SQLite's own handle under a connection the program opened.
inline sqlite3* manejador(const QSqlDatabase& qdb) {
    const QVariant h = qdb.driver() ? qdb.driver()->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(h.constData());
}

// One statement prepared once on SQLite's own interface, run with values
// bound by their type: what the benchmarks seed their data with and the
// raw bound they measure the program against.
class Sentencia {
public:
    Sentencia(sqlite3* db, const char* texto) : db_(db) {
        if (sqlite3_prepare_v3(db, texto, -1, SQLITE_PREPARE_PERSISTENT, &st_, nullptr) != SQLITE_OK)
            std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
    }
    ~Sentencia() { sqlite3_finalize(st_); }
    Sentencia(const Sentencia&) = delete;
    Sentencia& operator=(const Sentencia&) = delete;

    // Text as UTF-8 bytes, whole numbers, doubles and NULL (nullptr).
    Sentencia& valor(const char* texto, int bytes = -1) {
        sqlite3_bind_text(st_, ++n_, texto, bytes, SQLITE_TRANSIENT);
        return *this;
    }
    Sentencia& valor(const QByteArray& texto) { return valor(texto.constData(), int(texto.size())); }
    Sentencia& valor(const QString& texto) { return valor(texto.toUtf8()); }
    Sentencia& valor(int v) {
        sqlite3_bind_int64(st_, ++n_, v);
        return *this;
    }
    Sentencia& valor(qint64 v) {
        sqlite3_bind_int64(st_, ++n_, v);
        return *this;
    }
    Sentencia& valor(double v) {
        sqlite3_bind_double(st_, ++n_, v);
        return *this;
    }
    Sentencia& valor(std::nullptr_t) {
        sqlite3_bind_null(st_, ++n_);
        return *this;
    }
    // Runs it with the values given since the last run; false, with the
    // engine's error on the error output, when it failed.
    bool ejecuta() {
        const int rc = st_ ? sqlite3_step(st_) : SQLITE_ERROR;
        if (st_)
            sqlite3_reset(st_);
        n_ = 0;
        if (rc == SQLITE_DONE || rc == SQLITE_ROW)
            return true;
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db_));
        return false;
    }

private:
    sqlite3* db_;
    sqlite3_stmt* st_ = nullptr;
    int n_ = 0;
};

// Points the engine at `carpeta` and makes the database `nombre` there.
inline void creaBase(const QString& carpeta, const QString& nombre) {
    ado::EngineSettings s;
    s.dataFolder = carpeta;
    ado::setEngineSettings(s);
    ado::createSqliteDatabase(nombre);
}

// The connection text the program opens the database `nombre` with.
inline QString textoConexion(const QString& nombre) {
    return QStringLiteral("PROVIDER=SQLOLEDB;Server=local;Database =%1;UId=%1;Pwd=%1;Connect Timeout=5;").arg(nombre);
}

// Opens the program's database object on `nombre` (user and password named
// alike); false when it did not open.
inline bool abreBaseDatos(const QString& nombre, bool validaAdmin) {
    db::DB_Dll& d = db::gBaseDatos();
    d.gServidor = QStringLiteral("local");
    d.gDbName = nombre;
    d.gUsuario = nombre;
    d.gUserPassWord = nombre;
    d.OpenServerADODB(false, 3, QString(), validaAdmin, false);
    return d.gOpenFlag;
}

// An article code in its stored 25-character form (numbers right-aligned).
inline QString codigo25(qint64 n) { return QStringLiteral("%1").arg(n, 25, 10, QLatin1Char(' ')); }

// The database `nombre` as every timed step of a benchmark that takes turns
// on one file should find it: what earlier steps wrote to the write-ahead
// log moved into the file and the log emptied (so that no step pays for
// another's checkpoint, and every connection's cache starts cold alike), and
// the disk's backlog written.
inline void asientaBase(const QString& nombre) {
    {
        ado::Connection cn;
        cn.Open(textoConexion(nombre));
        if (sqlite3* h = manejador(cn.database()))
            sqlite3_exec(h, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
        cn.Close();
    }
    vaciaEscrituras();
}

// Makes the database `nombre` in `carpeta` with the suite's schema and has
// `siembra` write the benchmark's data in one transaction on it. False, with
// the reason on the error output, when any of it failed.
inline bool creaBaseSembrada(const QString& carpeta, const QString& nombre,
                             const std::function<bool(QSqlDatabase&)>& siembra) {
    creaBase(carpeta, nombre);
    ado::Connection cn;
    cn.Open(textoConexion(nombre));
    QSqlDatabase qdb = cn.database();
    QString why;
    bool bien = schema::create(qdb, sql::Engine::SQLite, &why);
    if (!bien) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
    } else {
        // One transaction for the whole data set, prepared statements with
        // bound values on SQLite's own interface: a million articles in seconds.
        qdb.transaction();
        bien = siembra(qdb);
        bien = (bien ? qdb.commit() : qdb.rollback()) && bien;
    }
    qdb = QSqlDatabase();
    cn.Close();
    return bien;
}

// Runs a prepared statement with its values bound; false, with the
// database's error on the error output, when it failed.
inline bool ejecutaConValores(QSqlQuery& q, const QVariantList& valores) {
    for (const QVariant& v : valores)
        q.addBindValue(v);
    if (q.exec())
        return true;
    std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
    return false;
}

// Runs plain statements in order; false at the first that failed.
inline bool ejecutaTextos(QSqlDatabase& qdb, const QStringList& textos) {
    QSqlQuery q(qdb);
    for (const QString& t : textos)
        if (!q.prepare(t) || !ejecutaConValores(q, {}))
            return false;
    return true;
}

// What a sheet's close needs besides its articles and lines: the user
// `usuario` (an administrator), the "AJP" number book, the adjustment's
// motive and the settings the posting reads.
inline bool siembraCierre(QSqlDatabase& qdb, const QString& usuario) {
    return ejecutaTextos(
        qdb,
        {QStringLiteral("INSERT INTO TA_USUARIOS (NOMBRE, SISTEMA, ADMINISTRADOR) VALUES ('%1', 'VEXA', 1)").arg(usuario),
         QStringLiteral("INSERT INTO V_TA_CPTE (CODIGO, TALONARIO, SISTEMA, LETRAS, A_SUC_DEFAULT, X_SUC_DEFAULT, "
                        "X_ULTIMO_NRO, X_NRO_DESDE, X_NRO_HASTA) VALUES ('AJP', 1, 'STOCK', 'X', 1, 1, 1, 1, 99999999)"),
         QStringLiteral("INSERT INTO V_TA_MOTIVOSTOCK (IDMOTIVOSTOCK, DESCRIPCION) VALUES ('   1', 'Ajuste')"),
         QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', 'PIVA', '21')"),
         QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', 'MotivoStockDefault', '1')")});
}

// Stock postings keep their accounting entries, as in a firm that keeps its
// accounts in the suite: the switch, the motive's account, the register
// type of "AJP", the month's journal already holding a thousand entries of
// other documents, and the articles' inventory accounts (twenty of them,
// every article with one: the close refuses an adjustment whose article
// has no account). The same statements on both engines; the caller sets
// the accounting period (2026).
inline QStringList textosAsientos() {
    return {QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', 'AsientosXStock', 'SI')"),
            QStringLiteral("UPDATE V_TA_MOTIVOSTOCK SET CUENTACONTABLE = '5.1.1'"),
            QStringLiteral("INSERT INTO MA_SUBDIARIOS (CODIGO, DESCRIPCION) VALUES ('ST', 'Stock')"),
            QStringLiteral("INSERT INTO MA_SUBDIARIOSCOMPROBANTES (SUBDIARIO, TC) VALUES ('ST', 'AJP')"),
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 1999) "
                           "INSERT INTO MV_ASIENTOS (CUENTA, SECUENCIA, MES_OPERATIVO, \"numero asiento\", FECHA, TC, "
                           "SUCURSAL, NUMERO, LETRA, PERIODO, TIPO_REG, \"debe-haber\", IMPORTE, CABIMPORTE) "
                           "SELECT CASE WHEN i % 2 = 1 THEN '1.1.1' ELSE '4.1.1' END, i % 2 + 1, 12, i / 2 + 1, "
                           "'2026-12-01', 'RM', '0001', CAST(i / 2 + 1 AS VARCHAR(8)), 'R', 2026, 'ST', "
                           "CASE WHEN i % 2 = 1 THEN 'H' ELSE 'D' END, 10, 10 FROM n"),
            QStringLiteral("UPDATE V_MA_ARTICULOS SET CUENTACONTABLEC = '1.1.' || (ID % 20 + 1)")};
}

// The articles the stock posting reads (description, supplier account,
// cost, unit), `cantidad` of them under the codes `codigo` gives.
inline bool siembraArticulosPosteo(QSqlDatabase& qdb, int cantidad, const std::function<QString(int)>& codigo) {
    Sentencia a(manejador(qdb), "INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, CUENTAPROVEEDOR, COSTO, IDUNIDAD) "
                                "VALUES (?, ?, ?, ?, 'UN')");
    for (int i = 0; i < cantidad; ++i)
        if (!a.valor(codigo(i))
                 .valor(QByteArray("Articulo ") + QByteArray::number(i))
                 .valor(QByteArray("PROV") + QByteArray::number(i % 50))
                 .valor(1.5 + i % 7)
                 .ejecuta())
            return false;
    return true;
}

// The raw bound of an "AJP" adjustment's stock rows: the 43 columns the
// posting writes for one line, by one prepared INSERT with bound values on
// SQLite's own interface.
class InsertStockPlano {
public:
    explicit InsertStockPlano(QSqlDatabase& qdb)
        : st_(manejador(qdb),
              "INSERT INTO V_MV_STOCK(TC,IDCOMPROBANTE,IDCOMPLEMENTO,SECUENCIA,FECHA,IDDEPOSITO,IDPOSICION,IDARTICULO,"
              "DESCRIPCION,NROLOTE,CONTROLADOPOR,IDORIGEN,NROSERIE,IDUNIDAD,CANTIDAD,CANTIDADUD,IDUNIDADBASE,"
              "CUENTAPROVEEDOR,IDMOTIVOSTOCK,PRECIOVENTA,IMPORTE_S_IVA,COSTO,IMPUESTOS,DTOITEM,TC_ORIGEN,"
              "IDCOMPROBANTE_ORIGEN,ID_ORIGEN,IVARI,IVARNI,EQUIV_UDBASE,IDINSERT,IDCOMPULSA,OFERTA,IDVENDEDOR,IMPORTE_UD,"
              "UD_PR,UNEGOCIO,ARTMONEDA,ARTCOTIZACION,ENCOMODATO,CANT_BL,CANT_KG,CANT_M3) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,"
              "?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)") {}
    // One row of the article `i` of the seeded ones, of the sheet or
    // document `origen`.
    bool inserta(int secuencia, const QString& articulo, int i, double cantidad, const QString& origen) {
        return st_.valor("AJP").valor("000100000001X").valor(0).valor(secuencia).valor("2026-12-14")
            .valor("   1").valor(nullptr).valor(articulo).valor(QByteArray("Articulo ") + QByteArray::number(i)).valor(nullptr)
            .valor(nullptr).valor(nullptr).valor(nullptr).valor("UN").valor(cantidad).valor(cantidad).valor("UN")
            .valor(QByteArray("PROV") + QByteArray::number(i % 50)).valor("   1").valor(0).valor(0).valor(2.5).valor(0)
            .valor(0).valor("PLNV").valor(origen).valor(0).valor(21).valor(0).valor(1).valor(0).valor(0).valor(0)
            .valor(nullptr).valor(0).valor(nullptr).valor("   1").valor("   1").valor(1).valor(0).valor(0).valor(0).valor(0)
            .ejecuta();
    }

private:
    Sentencia st_;
};

// A seeded database in a throw-away folder that the program's own files
// (data, settings, temporary) also go to, opened as the program's main
// database; the program's globals are released when it goes. A benchmark's
// class seeds it in its constructor and sets `lista_`.
class BaseTemporal {
public:
    explicit BaseTemporal(QString nombre) : nombre_(std::move(nombre)) {
        qputenv("CONTARIOS_DATA_DIR", dir_.filePath(QStringLiteral("datos")).toLocal8Bit());
        qputenv("CONTARIOS_CONFIG_DIR", dir_.filePath(QStringLiteral("config")).toLocal8Bit());
        qputenv("TEMP", dir_.path().toLocal8Bit());
        qputenv("TMP", dir_.path().toLocal8Bit());
    }
    ~BaseTemporal() {
        db::releaseBaseDatos();
        vexalon2::releaseGlobals();
    }
    BaseTemporal(const BaseTemporal&) = delete;
    BaseTemporal& operator=(const BaseTemporal&) = delete;
    QString texto() const { return textoConexion(nombre_); }
    bool abre() { return lista_ && abreBaseDatos(nombre_, true); }

protected:
    QTemporaryDir dir_;
    QString nombre_;
    bool lista_ = false;
};

} // namespace banco
