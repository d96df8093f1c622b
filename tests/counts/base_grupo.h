#pragma once
// The group company's database beside the test's own (embedded engine):
// its depot 9 holds stock of an article of a shared supplier.
#include "platform/ado/connection.h"
#include "platform/ado/engine_settings.h"
#include "schema/schema.h"

#include <QSqlDatabase>

#include <gtest/gtest.h>

namespace basegrupo {

// Creates the embedded database "grupo" (reached by `conexion`, the
// connection text of that name) with `cantidad` of `articulo` in depot 9,
// moved on `fecha` ('yyyy-mm-dd').
inline void creaBaseGrupo(const QString& conexion, const QString& articulo, const char* fecha, double cantidad) {
    ado::createSqliteDatabase(QStringLiteral("grupo"));
    ado::Connection cn;
    cn.Open(conexion);
    QSqlDatabase qdb = cn.database();
    QString why;
    ASSERT_TRUE(schema::create(qdb, sql::Engine::SQLite, &why)) << why.toStdString();
    qdb = QSqlDatabase();
    cn.Execute(QStringLiteral("INSERT INTO V_MV_STOCK (TC, IDCOMPROBANTE, IDARTICULO, IDDEPOSITO, FECHA, CANTIDADUD, "
                              "IDUNIDADBASE, ANULADO) VALUES ('AJP', '1', '%1', '   9', {d '%2'}, %3, 'UN', 0)")
                   .arg(articulo)
                   .arg(QString::fromLatin1(fecha))
                   .arg(cantidad));
    cn.Close();
}

} // namespace basegrupo
