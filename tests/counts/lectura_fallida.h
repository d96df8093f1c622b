#pragma once
// A stock read that the database refuses for one article: the balance view
// STK_SALDOS_UNIDADES of a database raises on that article's row while the
// table FALLA_STOCK holds a row, as a statement cut by the server's time
// limit or a read it refuses would. Deleting the row lets the read through.
#include "platform/ui/scriptedport.h"
#include "platform/vb/value.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace lecturafallida {

inline void nativo(const QSqlDatabase& db, const QString& s) {
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(s)) << s.toStdString() << ": " << q.lastError().text().toStdString();
}

// The view on `db` (SQLite or PostgreSQL) refuses `articulo25`.
inline void fallaLecturaDe(const QSqlDatabase& db, bool sqlite, const QString& articulo25) {
    ASSERT_NO_FATAL_FAILURE(nativo(db, QStringLiteral("CREATE TABLE FALLA_STOCK (N INT)")));
    ASSERT_NO_FATAL_FAILURE(nativo(db, QStringLiteral("INSERT INTO FALLA_STOCK (N) VALUES (1)")));
    // SQLite's abs() refuses the least integer; PostgreSQL raises from a function.
    const QString falla = sqlite ? QStringLiteral("abs(length(m.IDARTICULO) - 9223372036854775807 - 26)")
                                 : QStringLiteral("falla_stock()");
    if (sqlite) {
        ASSERT_NO_FATAL_FAILURE(nativo(db, QStringLiteral("DROP VIEW STK_SALDOS_UNIDADES")));
    } else {
        ASSERT_NO_FATAL_FAILURE(nativo(db, QStringLiteral("CREATE FUNCTION falla_stock() RETURNS double precision AS $$ "
                                                          "BEGIN RAISE EXCEPTION 'lectura de stock rechazada'; END $$ "
                                                          "LANGUAGE plpgsql")));
    }
    ASSERT_NO_FATAL_FAILURE(nativo(
        db, QStringLiteral("%1 VIEW STK_SALDOS_UNIDADES AS SELECT m.IDARTICULO AS IDARTICULO, m.IDUNIDADBASE AS EQUIVALENCIA, "
                           "m.IDDEPOSITO AS IDDEPOSITO, CASE WHEN m.IDARTICULO = '%2' AND EXISTS (SELECT 1 FROM FALLA_STOCK) "
                           "THEN %3 ELSE SUM(m.CANTIDADUD) END AS STOCK FROM V_MV_STOCK m WHERE m.ANULADO = 0 "
                           "GROUP BY m.IDARTICULO, m.IDUNIDADBASE, m.IDDEPOSITO")
                .arg(sqlite ? QStringLiteral("CREATE") : QStringLiteral("CREATE OR REPLACE"), articulo25, falla)));
}

// The clerk's answer to the read's error box: Retry once the database lets
// the read through.
inline std::function<int()> reintentaTrasArreglo(const QSqlDatabase& db) {
    return [db] {
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(QStringLiteral("DELETE FROM FALLA_STOCK"))) << q.lastError().text().toStdString();
        return int(ui::Retry);
    };
}

// The read's error box: the three answers, naming the routine that opened it.
inline void esCajaDeError(const ui::Shown& m) {
    EXPECT_EQ(m.buttons, ui::Buttons::AbortRetryIgnore) << m.text.toStdString();
    EXPECT_TRUE(m.text.contains(QStringLiteral("Rutina: AbrirRecordset"))) << m.text.toStdString();
}

} // namespace lecturafallida
