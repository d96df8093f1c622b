#pragma once
// What every benchmark's SQLite database shares: the engine pointed at a
// throw-away folder, the database made there, and the program's connection
// text and database object over it. Each benchmark makes its own data.
#include "db/dbdll.h"
#include "platform/ado/connection.h"
#include "platform/ado/engine_settings.h"
#include "platform/companion/globales.h"
#include "schema/schema.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

#include <cstdio>
#include <functional>
#include <initializer_list>

namespace banco {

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
inline bool ejecutaTextos(QSqlDatabase& qdb, std::initializer_list<QString> textos) {
    QSqlQuery q(qdb);
    for (const QString& t : textos)
        if (!q.prepare(t) || !ejecutaConValores(q, {}))
            return false;
    return true;
}

// The articles the stock posting reads (description, supplier account,
// cost, unit), `cantidad` of them under the codes `codigo` gives.
inline bool siembraArticulosPosteo(QSqlDatabase& qdb, int cantidad, const std::function<QString(int)>& codigo) {
    QSqlQuery a(qdb);
    a.prepare(QStringLiteral("INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, CUENTAPROVEEDOR, COSTO, IDUNIDAD) "
                             "VALUES (?, ?, ?, ?, 'UN')"));
    for (int i = 0; i < cantidad; ++i)
        if (!ejecutaConValores(a, {codigo(i), QStringLiteral("Articulo %1").arg(i), QStringLiteral("PROV%1").arg(i % 50),
                                   1.5 + i % 7}))
            return false;
    return true;
}

// The raw bound of an "AJP" adjustment's stock rows: the 43 columns the
// posting writes for one line, by one prepared INSERT with bound values.
class InsertStockPlano {
public:
    explicit InsertStockPlano(QSqlDatabase& qdb) : q_(qdb) {
        q_.prepare(QStringLiteral(
            "INSERT INTO V_MV_STOCK(TC,IDCOMPROBANTE,IDCOMPLEMENTO,SECUENCIA,FECHA,IDDEPOSITO,IDPOSICION,IDARTICULO,"
            "DESCRIPCION,NROLOTE,CONTROLADOPOR,IDORIGEN,NROSERIE,IDUNIDAD,CANTIDAD,CANTIDADUD,IDUNIDADBASE,"
            "CUENTAPROVEEDOR,IDMOTIVOSTOCK,PRECIOVENTA,IMPORTE_S_IVA,COSTO,IMPUESTOS,DTOITEM,TC_ORIGEN,"
            "IDCOMPROBANTE_ORIGEN,ID_ORIGEN,IVARI,IVARNI,EQUIV_UDBASE,IDINSERT,IDCOMPULSA,OFERTA,IDVENDEDOR,IMPORTE_UD,"
            "UD_PR,UNEGOCIO,ARTMONEDA,ARTCOTIZACION,ENCOMODATO,CANT_BL,CANT_KG,CANT_M3) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,"
            "?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    }
    // One row of the article `i` of the seeded ones, of the sheet or
    // document `origen`.
    bool inserta(int secuencia, const QString& articulo, int i, double cantidad, const QString& origen) {
        const QVariant nulo;
        return ejecutaConValores(
            q_, {QStringLiteral("AJP"), QStringLiteral("000100000001X"), 0, secuencia, QStringLiteral("2026-12-14"),
                 QStringLiteral("   1"), QString(), articulo, QStringLiteral("Articulo %1").arg(i), nulo, QString(), nulo,
                 nulo, QStringLiteral("UN"), cantidad, cantidad, QStringLiteral("UN"), QStringLiteral("PROV%1").arg(i % 50),
                 QStringLiteral("   1"), 0, 0, 2.5, 0, 0, QStringLiteral("PLNV"), origen, 0, 21, 0, 1, 0, 0, 0, QString(), 0,
                 QString(), QStringLiteral("   1"), QStringLiteral("   1"), 1, 0, 0, 0, 0});
    }

private:
    QSqlQuery q_;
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
