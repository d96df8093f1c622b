/*
 * Builds the SQL text that stores, deletes, locks and recalculates count sheets; nothing here runs
 * a statement, so transactions, row counts and errors are the caller's. Texts become quoted
 * literals on the way in, while field names and ready-made numbers are joined as they come and
 * must already be valid SQL. A cell edit needs its value turned into a literal by valorSqlCampo
 * before sqlActualizaCelda can use it. The lock statements meet on one row key, TC 'INVE',
 * SUCURSAL '0000' and the eight-digit number, so a change to that key has to reach all of them.
 */
#include "counts/sentencias.h"
#include "counts/diferencia.h"

#include "db/quoting.h"
#include "platform/companion/globales.h"

#include <QDate>

namespace counts {

namespace {

// Plain digits with no zero fill, for numeric columns; the lock rows need numeroBloqueo instead.
QString planillaTexto(qint64 planilla) { return QString::number(planilla); }

QString literalTexto(const QString& s) { return db::quoteText(s); }

} // namespace

// These spellings go into SQL as column names, and campoDelMapa searches this same map, so a case
// added here for a column up to Costo is recognised there too.
QString campoDeColumna(int columna) {
    switch (columna) {
    case col::Articulo: return QStringLiteral("IdArticulo");
    case col::Descripcion: return QStringLiteral("Descripcion");
    case col::Stock: return QStringLiteral("Stock");
    case col::Conteo1: return QStringLiteral("Conteo1");
    case col::Conteo2: return QStringLiteral("Conteo2");
    case col::Diferencia: return QStringLiteral("Diferencia");
    case col::Id: return QStringLiteral("ID");
    case col::Barra: return QStringLiteral("CodigoBarra");
    case col::Familia: return QStringLiteral("IdFamilia");
    case col::Costo: return QStringLiteral("Costo");
    default: return {};
    }
}

std::optional<qint64> numeroPlanilla(const QString& texto) {
    const QString t = texto.trimmed();
    // Ten characters always fit a qint64, so the conversion below cannot overflow. The limit
    // counts leading zeros too.
    if (t.isEmpty() || t.size() > 10)
        return std::nullopt;
    // Checked by hand because toLongLong would also take a sign: "+5" and "-5" stop here, as do
    // digits of other scripts.
    for (const QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    const qint64 n = t.toLongLong();
    // Ten digits can still pass the top of a 32-bit integer: "2147483648" gets this far and is
    // refused, and so is "0".
    if (n < 1 || n > 2147483647)
        return std::nullopt;
    return n;
}

// The width is a minimum, not a cut: 42 gives "00000042", but 123456789 keeps its nine digits.
QString numeroBloqueo(qint64 planilla) { return QStringLiteral("%1").arg(planilla, 8, 10, QLatin1Char('0')); }

// Apostrophes are dropped, not doubled as the quoting would do: "d'agua" is kept as "dagua".
QString observacionesGrabables(const QString& observaciones) {
    QString obs = observaciones.trimmed();
    obs.remove(QLatin1Char('\''));
    return obs;
}

// The procedure takes its arguments by position, so their order must not change. The observations
// are cleaned here, so a caller may pass them as typed.
QString sqlEncabezado(const QString& abm, qint64 planilla, const QString& fechaAAAAMMDD, const QString& deposito,
                      const QString& observaciones, bool finalizada) {
    const QString obs = observacionesGrabables(observaciones);
    return QStringLiteral("EXEC ABM_InventariosCab  ") + literalTexto(abm) + QStringLiteral(", ") + planillaTexto(planilla)
           + QStringLiteral(",") + literalTexto(fechaAAAAMMDD) + QStringLiteral(",") + literalTexto(deposito.trimmed())
           + QStringLiteral(",") + literalTexto(obs) + QStringLiteral(",") + (finalizada ? QStringLiteral("1") : QStringLiteral("0"))
           + QStringLiteral(",''");
}

// The four numbers go in unquoted and need a decimal point: "1,5" would be read as two arguments
// and shift those after it.
QString sqlDetalle(const QString& abm, qint64 planilla, const QString& articulo25, const QString& unidad,
                   const QString& stock, const QString& conteo1, const QString& conteo2, const QString& costo) {
    return QStringLiteral("EXEC ABM_Inventarios ") + literalTexto(abm) + QStringLiteral(",") + planillaTexto(planilla)
           + QStringLiteral(",") + literalTexto(articulo25) + QStringLiteral(",") + literalTexto(unidad)
           + QStringLiteral(",") + stock + QStringLiteral(",") + conteo1 + QStringLiteral(",") + conteo2
           + QStringLiteral(",") + costo;
}

QStringList sqlBorraPlanilla(qint64 planilla, const QString& dueno) {
    const QString n = planillaTexto(planilla);
    // The first statement reopens the sheets consolidated into this one: if 5 and 7 have
    // CONSOLIDADO = 9, deleting 9 sets both back to 0 and not finished. The statements are
    // separate, so they belong in one transaction; stopping midway could leave lines without a
    // header. The settings keys are compared whole, so deleting 42 removes PLNV42 and PLNV42EI but
    // not PLNV421.
    return {
        QStringLiteral(" UPDATE PL_CONTARIOSCAB SET CONSOLIDADO = 0, FINALIZADA = 0 WHERE CONSOLIDADO = ") + n,
        QStringLiteral(" DELETE v_mv_ctrol_cpte WHERE TC='INVE' and SUCURSAL='0000' AND NUMERO= '") + numeroBloqueo(planilla)
            + QStringLiteral("' AND (USUARIO IS NULL OR USUARIO = '' OR USUARIO = ") + literalTexto(dueno) + QStringLiteral(")"),
        QStringLiteral(" DELETE PL_CONTARIOSCAB WHERE IDINVENTARIO =") + n,
        QStringLiteral(" DELETE PL_CONTARIOS WHERE IDINVENTARIO =") + n,
        QStringLiteral(" DELETE TA_CONFIGURACION WHERE GRUPO = 'DATOS' AND CLAVE = 'PLNV") + n + QStringLiteral("'"),
        QStringLiteral(" DELETE TA_CONFIGURACION WHERE GRUPO = 'DATOS' AND CLAVE = 'PLNV") + n + QStringLiteral("EI'"),
    };
}

// Has no nolock hint, unlike sqlCabecera, so it does not ask for another transaction's uncommitted
// values.
QString sqlEstadoPlanilla(qint64 planilla) {
    return QStringLiteral("SELECT FINALIZADA, CONSOLIDADO, AJUSTESTOCK, FECHA, IDDEPOSITO FROM PL_CONTARIOScab "
                          "WHERE IDINVENTARIO = ")
           + planillaTexto(planilla);
}

QString sqlHayLineas(qint64 planilla) {
    return QStringLiteral("SELECT IdArticulo, Descripcion , idunidad as Unidad, convert(money,Stock) AS Stock, "
                          "convert(money,Conteo1) as Conteo1,convert(money,Conteo2) as Conteo2, "
                          "convert(money,Diferencia) as Diferencia,  ID, ltrim(CodigoBarra), IdFamilia FROM "
                          "VT_PL_CONTARIOS WHERE IdInventario = ")
           + planillaTexto(planilla) + QStringLiteral(" Order by Id");
}

// The selected columns follow the col constants 1 to 10, so the two orders must change together;
// Costo, 11, is not read here. Converting to money rounds to four decimals.
QString sqlGrillaPlanilla(qint64 planilla) {
    return QStringLiteral("SELECT IdArticulo, Descripcion, idunidad as Unidad, convert(money,Stock) AS Stock, "
                          "convert(money,Conteo1) as Conteo1, convert(money,Conteo2) as Conteo2, "
                          "convert(money,Diferencia) as Diferencia,  ID, CodigoBarra, IdFamilia FROM VT_PL_CONTARIOS "
                          "WHERE IdInventario = ")
           + planillaTexto(planilla) + QStringLiteral(" Order by Id");
}

// With nolock the read does not wait for a writer, but it may return values that are later rolled
// back.
QString sqlCabecera(qint64 planilla) {
    return QStringLiteral("SELECT * FROM PL_CONTARIOScab  with(nolock) WHERE IDINVENTARIO = ") + planillaTexto(planilla);
}

// The field name enters the text unquoted, so it must come from the map and pass campoGrabable.
// Writing Stock here leaves the stored difference alone; sqlStockLinea sets both.
QString sqlActualizaCelda(const QString& campo, const QString& valorSql, qint64 id) {
    QString s = QStringLiteral("UPDATE PL_CONTARIOS SET ") + campo + QStringLiteral(" = ") + valorSql;
    // An UPDATE reads columns as they were before it, so the difference is given the new literal.
    // When Conteo2 goes from 5 to 8, naming CONTEO2 in the expression would still compute with 5.
    if (campo.compare(QLatin1String("Conteo1"), Qt::CaseInsensitive) == 0)
        s += QStringLiteral(", diferencia = ") + expresionDiferencia(valorSql);
    else if (campo.compare(QLatin1String("Conteo2"), Qt::CaseInsensitive) == 0)
        s += QStringLiteral(", diferencia = ") + expresionDiferencia(QStringLiteral("CONTEO1"), valorSql);
    return s + QStringLiteral(" WHERE ID = ") + QString::number(id);
}

// Ignores case and outer blanks: " conteo1 " gives "Conteo1". A blank name matches the unit
// column's empty entry, which also returns empty.
QString campoDelMapa(const QString& campo) {
    for (int c = col::Articulo; c <= col::Costo; ++c)
        if (campoDeColumna(c).compare(campo.trimmed(), Qt::CaseInsensitive) == 0)
            return campoDeColumna(c);
    return {};
}

// Does not trim, unlike campoDelMapa, so pass the name that one returns.
bool campoGrabable(const QString& campo) {
    for (const char* c : {"IdArticulo", "Stock", "Conteo1", "Conteo2", "Diferencia", "Costo"})
        if (campo.compare(QLatin1String(c), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// An empty result means the field has no literal form, as with ID; test for it before building a
// statement, or the SET would have no value. Blanks alone count as empty: a count becomes 0, a
// description NULL.
QString valorSqlCampo(const QString& campo, const QString& valor) {
    const QString v = valor.trimmed();
    for (const char* c : {"Stock", "Conteo1", "Conteo2", "Diferencia", "Costo"})
        if (campo.compare(QLatin1String(c), Qt::CaseInsensitive) == 0)
            return v.isEmpty() ? QStringLiteral("0") : db::SQLValue(vb::Value(v), QStringLiteral("@"));
    // Completed before quoting, so that the quotes and any doubled apostrophe do not count towards
    // the 25 characters.
    if (campo.compare(QLatin1String("IdArticulo"), Qt::CaseInsensitive) == 0)
        return literalTexto(vexalon2::gUtiles().CompletaCodigo(v, 25));
    for (const char* c : {"Descripcion", "CodigoBarra", "IdFamilia"})
        if (campo.compare(QLatin1String(c), Qt::CaseInsensitive) == 0)
            return v.isEmpty() ? QStringLiteral("NULL") : literalTexto(v);
    return {};
}

QString sqlTomaBloqueo(qint64 planilla, const QString& dueno) {
    return QStringLiteral("INSERT INTO V_MV_CTROL_CPTE (TC,SUCURSAL,NUMERO,LETRA,USUARIO) VALUES('INVE','0000','")
           + numeroBloqueo(planilla) + QStringLiteral("','X',") + literalTexto(dueno) + QStringLiteral(")");
}

// Test and write are one statement, so two workstations cannot both find the row free. No row
// changed means that another holds it or that the sheet has no lock row yet.
QString sqlOcupaBloqueoLibre(qint64 planilla, const QString& dueno) {
    return QStringLiteral("UPDATE V_MV_CTROL_CPTE SET USUARIO=") + literalTexto(dueno)
           + QStringLiteral(" WHERE TC='INVE' AND SUCURSAL='0000' AND NUMERO='") + numeroBloqueo(planilla)
           + QStringLiteral("' AND LETRA='X' AND (USUARIO IS NULL OR USUARIO='' OR USUARIO=") + literalTexto(dueno)
           + QStringLiteral(")");
}

// Has no condition on USUARIO, so it replaces any holder; it changes nothing when the row does not
// exist.
QString sqlTomaControlBloqueo(qint64 planilla, const QString& dueno) {
    return QStringLiteral("UPDATE V_MV_CTROL_CPTE SET USUARIO=") + literalTexto(dueno)
           + QStringLiteral(" WHERE TC='INVE' AND SUCURSAL='0000' AND NUMERO='") + numeroBloqueo(planilla)
           + QStringLiteral("' AND LETRA='X'");
}

// The update makes the engine lock the row until the transaction ends; run outside one, it holds
// nothing afterwards.
QString sqlRetieneBloqueo(qint64 planilla) {
    return QStringLiteral("UPDATE V_MV_CTROL_CPTE SET USUARIO=USUARIO WHERE TC='INVE' AND SUCURSAL='0000' AND NUMERO='")
           + numeroBloqueo(planilla) + QStringLiteral("' AND LETRA='X'");
}

QString sqlLeeBloqueo(qint64 planilla) {
    return QStringLiteral("SELECT USUARIO FROM V_MV_CTROL_CPTE  with(nolock) WHERE TC='INVE' AND SUCURSAL='0000' AND NUMERO='")
           + numeroBloqueo(planilla) + QStringLiteral("'");
}

// Starts with AND, to be added to an existing WHERE. `tabla` goes in unquoted and must be the name
// that statement uses.
QString condicionSinOtraSesion(const QString& tabla, const QString& dueno, const QString& sesion) {
    if (sesion.isEmpty())
        return QString();
    // The table name is filled in before the owner and session are joined, so a "%1" inside either
    // is left as it is. Only locks recorded under a different session are spared; one with no
    // session record still matches.
    return QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM AUX_BLOQUEO_SESION s WHERE s.TC = %1.TC AND s.SUCURSAL = "
                          "%1.SUCURSAL AND s.NUMERO = %1.NUMERO AND s.LETRA = %1.LETRA AND s.USUARIO = ")
               .arg(tabla)
           + literalTexto(dueno) + QStringLiteral(" AND s.SESION <> ") + literalTexto(sesion) + QStringLiteral(")");
}

// Names no sheet, so it covers all the owner's sheets. The rows stay with a NULL holder, which
// sqlOcupaBloqueoLibre accepts as free.
QString sqlLiberaBloqueos(const QString& dueno, const QString& sesion) {
    return QStringLiteral("UPDATE v_mv_ctrol_cpte SET usuario=NULL WHERE TC='INVE' and usuario=") + literalTexto(dueno)
           + condicionSinOtraSesion(QStringLiteral("v_mv_ctrol_cpte"), dueno, sesion);
}

// If two workstations read the same old holder, the first update changes the name and the second
// matches no row. A NULL holder never equals `anterior`; that case is sqlOcupaBloqueoLibre's.
QString sqlOcupaBloqueoDe(qint64 planilla, const QString& dueno, const QString& anterior) {
    return QStringLiteral("UPDATE V_MV_CTROL_CPTE SET USUARIO=") + literalTexto(dueno)
           + QStringLiteral(" WHERE TC='INVE' AND SUCURSAL='0000' AND NUMERO='") + numeroBloqueo(planilla)
           + QStringLiteral("' AND LETRA='X' AND USUARIO=") + literalTexto(anterior);
}

QStringList sqlRegistraSesionBloqueo(qint64 planilla, const QString& dueno, const QString& sesion) {
    const QString clave = QStringLiteral(" WHERE TC='INVE' AND SUCURSAL='0000' AND NUMERO='") + numeroBloqueo(planilla)
                          + QStringLiteral("' AND LETRA='X'");
    // The delete must run first: its key names no owner, so run second it would remove the record
    // just inserted.
    return {QStringLiteral("DELETE FROM AUX_BLOQUEO_SESION") + clave,
            QStringLiteral("INSERT INTO AUX_BLOQUEO_SESION (TC,SUCURSAL,NUMERO,LETRA,USUARIO,SESION) VALUES('INVE','0000','")
                + numeroBloqueo(planilla) + QStringLiteral("','X',") + literalTexto(dueno) + QStringLiteral(",")
                + literalTexto(sesion) + QStringLiteral(")")};
}

// USUARIO comes along because a take-over changes only the lock row; comparing it with the present
// holder shows whether the record is still theirs.
QString sqlLeeSesionBloqueo(qint64 planilla) {
    return QStringLiteral("SELECT USUARIO, SESION FROM AUX_BLOQUEO_SESION WHERE TC='INVE' AND SUCURSAL='0000' AND NUMERO='")
           + numeroBloqueo(planilla) + QStringLiteral("' AND LETRA='X'");
}

QString sqlLiberaSesionesBloqueo(const QString& dueno, const QString& sesion) {
    return QStringLiteral("DELETE FROM AUX_BLOQUEO_SESION WHERE TC='INVE' AND USUARIO=") + literalTexto(dueno)
           + (sesion.isEmpty() ? QString() : QStringLiteral(" AND SESION = ") + literalTexto(sesion));
}

QString sqlStockActual(const QString& articulo25, const QString& unidad4, const QString& deposito4, bool todosLosDepositos,
                       bool unidadesKg) {
    // Tested first, so in this mode neither the unit nor the all-depots flag has any effect.
    if (unidadesKg)
        return QStringLiteral("SELECT CantidadUd AS STOCK FROM STK_STOCK_UDKG WHERE IDARTICULO = ") + literalTexto(articulo25)
               + QStringLiteral(" AND IDDEPOSITO = ") + literalTexto(deposito4);
    // The flag decides, not an empty `deposito4`. SUM returns one row even with no balances,
    // holding NULL, while the one-depot query below returns no row.
    if (todosLosDepositos)
        return QStringLiteral("SELECT SUM(STOCK) AS STOCK  FROM STK_SALDOS_UNIDADES WHERE IDARTICULO = ")
               + literalTexto(articulo25) + QStringLiteral(" AND EQUIVALENCIA = ") + literalTexto(unidad4)
               + QStringLiteral(" ");
    return QStringLiteral("SELECT STOCK AS STOCK FROM STK_SALDOS_UNIDADES WHERE IDARTICULO = ") + literalTexto(articulo25)
           + QStringLiteral(" AND EQUIVALENCIA = ") + literalTexto(unidad4) + QStringLiteral(" AND IDDEPOSITO = ")
           + literalTexto(deposito4);
}

// The limit is the next day, excluded, so movements with a time of day count: for 31 January, one
// at 18:30 is before 1 February. Cancelled movements are left out, and with no movements the sum
// is NULL.
QString sqlStockAFecha(const QString& articulo25, const QString& deposito4, const QDate& fecha) {
    return QStringLiteral("SELECT SUM(CANTIDADUD) AS STOCK FROM V_MV_STOCK  with(nolock) WHERE IDARTICULO=")
           + literalTexto(articulo25) + QStringLiteral(" AND IDDEPOSITO=") + literalTexto(deposito4)
           + QStringLiteral(" AND FECHA<") + db::sqlDateLiteral(vb::Date(fecha.addDays(1)))
           + QStringLiteral(" AND ANULADO=0");
}

// Adds its condition to the end of the other form, which must therefore keep ending in its WHERE.
QString sqlStockAFecha(const QString& articulo25, const QString& unidad4, const QString& deposito4, const QDate& fecha) {
    return sqlStockAFecha(articulo25, deposito4, fecha) + QStringLiteral(" AND IDUNIDADBASE=") + literalTexto(unidad4);
}

// Touches only the header; unless the lines' stock is stored with it, the sheet shows a day its
// stock was not read for.
QString sqlFechaCabecera(qint64 planilla, const QDate& fecha) {
    return QStringLiteral("UPDATE PL_CONTARIOSCAB SET FECHA =") + db::sqlDateLiteral(vb::Date(fecha))
           + QStringLiteral(" WHERE IDINVENTARIO=") + planillaTexto(planilla);
}

// The new stock is passed to the difference as a literal, because STOCK there would still be the
// old value: going from 10 to 7, it would compute with 10. The counts are not being written, so
// their column names serve.
QString sqlStockLinea(const QString& stockSql, qint64 id) {
    return QStringLiteral("UPDATE PL_CONTARIOS SET STOCK = ") + stockSql + QStringLiteral(", DIFERENCIA=")
           + expresionDiferencia(QStringLiteral("CONTEO1"), QStringLiteral("CONTEO2"), stockSql)
           + QStringLiteral(" WHERE ID=") + QString::number(id);
}

} // namespace counts
