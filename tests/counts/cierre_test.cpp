// Closing a sheet with its "AJP" adjustment and the consolidated closing:
// what is written, what the user is asked and told, and that a failure or a
// refusal leaves every sheet, stock row and number book as it was.
#include "counts/cierre.h"

#include "app/fechas.h"
#include "app/settings.h"
#include "db/quoting.h"
#include "documents/clscmncptes.h"
#include "documents/posting.h"
#include "documents/posting_comun.h"
#include "lookup/clscons3.h"
#include "planilla_fixture.h"
#include "espera_bloqueo.h"
#include "planillas_guardadas.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>
#include <map>
#include <tuple>

namespace {

using planillatest::cod25;

const QString kSi = QStringLiteral("SELECT COUNT(*) FROM V_MV_STOCK WHERE TC = 'AJP'");

class CierrePlanilla : public planillatest::PlanillaEnMotores {
protected:
    void SetUp() override {
        PlanillaEnMotores::SetUp();
        if (!listo())
            return;
        app::gUNegocio = QStringLiteral("   1");
        for (const auto& [k, v] : {std::pair{"PIVA", "21"}, std::pair{"MotivoStockDefault", "1"},
                                   std::pair{"MotivoStockInventario", "2"}})
            sql(QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', '%1', '%2')")
                    .arg(QLatin1String(k), QLatin1String(v)));
        sql(QStringLiteral("INSERT INTO V_TA_MOTIVOSTOCK (IDMOTIVOSTOCK, DESCRIPCION) VALUES ('   1', 'Ajuste')"));
        sql(QStringLiteral("INSERT INTO V_TA_MOTIVOSTOCK (IDMOTIVOSTOCK, DESCRIPCION) VALUES ('   2', 'Inventario')"));
        sql(QStringLiteral("INSERT INTO V_TA_CPTE (CODIGO, TALONARIO, SISTEMA, LETRAS, A_SUC_DEFAULT, X_SUC_DEFAULT, "
                           "X_ULTIMO_NRO, X_NRO_DESDE, X_NRO_HASTA) VALUES ('AJP', 1, 'STOCK', 'X', 1, 1, 7, 1, 99999999)"));
        p_->Equipo = QStringLiteral("CAJA1");
    }
    void TearDown() override {
        app::gUNegocio.clear();
        lookup::instalaVentanaLista({});
        PlanillaEnMotores::TearDown();
    }

    // Sheet 10 of depot 1: 101 counted 3 short, 102 as booked, 103 four over.
    void planillaDiez() {
        cabecera(10);
        linea(10, QStringLiteral("101"), 10, 7);
        linea(10, QStringLiteral("102"), 5, 5);
        linea(10, QStringLiteral("103"), 0, 4);
        p_->IdInventario = QStringLiteral("10 ");
        p_->IdDeposito = QStringLiteral("1");
        p_->Fecha = QStringLiteral("31/01/2024");
        fila(1, {QStringLiteral("101")});
        fila(2, {QStringLiteral("102")});
        fila(3, {QStringLiteral("103")});
    }
    QString estado(qint64 n) const {
        const QString w = QStringLiteral(" FROM PL_CONTARIOScab WHERE IDINVENTARIO = %1").arg(n);
        return QStringLiteral("%1|%2|%3")
            .arg(numero(QStringLiteral("SELECT FINALIZADA") + w) != 0 ? 1 : 0)
            .arg(numero(QStringLiteral("SELECT CONSOLIDADO") + w))
            .arg(valor(QStringLiteral("SELECT AJUSTESTOCK") + w).text().trimmed());
    }
    double libro() const { return numero(QStringLiteral("SELECT X_ULTIMO_NRO FROM V_TA_CPTE WHERE CODIGO = 'AJP'")); }
    // Sets the book of `tipo` at `ultimo` of 8 and closes sheet 10, which is
    // refused for want of a number: what the user is told, questions apart.
    QStringList cierreSinNumero(const QString& tipo, int ultimo) {
        sql(QStringLiteral("UPDATE V_TA_CPTE SET X_ULTIMO_NRO = %1, X_NRO_HASTA = 8 WHERE CODIGO = '%2'").arg(ultimo).arg(tipo));
        ui_->answer(ui::Yes).answer(ui::Yes).answer(ui::OK).answer(ui::OK).answer(ui::OK);
        EXPECT_FALSE(counts::CerrarPlanilla(*p_));
        QStringList dichos;
        for (const ui::Shown& m : mensajes())
            if (m.icon != ui::Icon::Question)
                dichos << m.text;
        return dichos;
    }
    double cantidad(const QString& art) const {
        return numero(QStringLiteral("SELECT CANTIDAD FROM V_MV_STOCK WHERE TC = 'AJP' AND IDARTICULO = %1")
                          .arg(planillatest::q(cod25(art))));
    }
    static QString primeraPregunta(const QString& n) {
        return QStringLiteral("¿Está seguro que desea cerrar la Planilla número: %1?\r\nATENCIÓN: Al cerrar una planilla, "
                              "se genera un ajuste por la diferencia, no podrá volver a modificar los datos contenidos en "
                              "ella.\r\n¿Confirma?")
            .arg(n);
    }
    void nativo(const QString& s) {
        QSqlQuery q(db::gBaseDatos().gCnn.database());
        ASSERT_TRUE(q.exec(s)) << q.lastError().text().toStdString();
    }
    // The database refuses the stock row of one article.
    void rechazaStockDe(const QString& art) {
        const QString a = cod25(art);
        if (GetParam() == sql::Engine::SQLite) {
            nativo(QStringLiteral("CREATE TRIGGER rechaza BEFORE INSERT ON V_MV_STOCK WHEN NEW.IDARTICULO = '%1' "
                                  "BEGIN SELECT RAISE(ABORT, 'fila rechazada'); END").arg(a));
        } else {
            nativo(QStringLiteral("CREATE FUNCTION rechaza() RETURNS trigger AS $$ BEGIN IF NEW.IDARTICULO = '%1' THEN "
                                  "RAISE EXCEPTION 'fila rechazada'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql").arg(a));
            nativo(QStringLiteral("CREATE TRIGGER rechaza BEFORE INSERT ON V_MV_STOCK FOR EACH ROW EXECUTE FUNCTION rechaza()"));
        }
    }
    void aceptaRechazo() {
        nativo(QStringLiteral("DROP TRIGGER rechaza") +
               (GetParam() == sql::Engine::SQLite ? QString() : QStringLiteral(" ON V_MV_STOCK")));
    }
    // Sheet 20 of depot 1, of lines that take every way of the stock row.
    // Stock postings write their accounting entries (motive and article
    // accounts set, the period open).
    void conAsientosDeStock() {
        app::gPeriodo = 2026;
        sql(QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', 'AsientosXStock', 'SI')"));
        sql(QStringLiteral("UPDATE V_TA_MOTIVOSTOCK SET CUENTACONTABLE = '5.1.1'"));
        sql(QStringLiteral("UPDATE V_MA_ARTICULOS SET CUENTACONTABLEC = '1.1.5'"));
    }
    void planillaVeinte() {
        // Beside 101-103 of the fixture (cost 2.5, no supplier account):
        // an account and a cost of many decimals, a code with letters and a
        // description with apostrophes, and a master unit that is not the
        // line's (a line counted in another unit of the article).
        sql(QStringLiteral("INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, IDUNIDAD, COSTO, CUENTAPROVEEDOR) "
                           "VALUES (%1, 'Aceite', 'LT', 3.33335, 'PROV7')")
                .arg(planillatest::q(cod25(QStringLiteral("104")))));
        sql(QStringLiteral("INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, IDUNIDAD, COSTO, CUENTAPROVEEDOR) "
                           "VALUES ('AB-9', 'Vino ''tinto'' de mesa', 'BOT', 0, '')"));
        sql(QStringLiteral("INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, IDUNIDAD, COSTO) "
                           "VALUES (%1, 'Fideos', 'CJ', 12)").arg(planillatest::q(cod25(QStringLiteral("106")))));
        cabecera(20);
        // (article, unit, difference, line cost); NULL stands for a null value.
        const char* lineas[][4] = {
            {"101", "UN", "-3", "1"},     {"102", "UN", "0", "1"},
            {"103", "UN", "NULL", "1"},   {"104", "UN", "4.5", "0"},
            {"102", "UN", "0.00001", "1"},   // a difference of more decimals than an amount: its row carries it
            {"AB-9", "UN", "-0.25", "NULL"}, {"106", "KG", "12.3456", "7.12345"},
            {"999", "UN", "0", "1"},      // missing from the master, nothing to post: not read
            {"101", "UN", "2", "0"},      // the same article twice, the master's cost
            {"ab-9", "UN", "1", "0"},     // the master's code in another case: its account and cost
        };
        for (const auto& l : lineas) {
            // Another sheet's line among this one's: the sheet's keys have a gap.
            if (qstrcmp(l[0], "106") == 0)
                sql(QStringLiteral("INSERT INTO PL_CONTARIOS (IDINVENTARIO, IDARTICULO, IDUNIDAD, STOCK, CONTEO1, CONTEO2, "
                                   "DIFERENCIA, COSTO) VALUES (21, %1, 'UN', 0, 0, 0, 7, 1)")
                        .arg(planillatest::q(cod25(QStringLiteral("101")))));
            const QString articulo = QString::fromLatin1(l[0]);
            sql(QStringLiteral("INSERT INTO PL_CONTARIOS (IDINVENTARIO, IDARTICULO, IDUNIDAD, STOCK, CONTEO1, CONTEO2, "
                               "DIFERENCIA, COSTO) VALUES (20, %1, %2, 0, 0, 0, %3, %4)")
                    .arg(planillatest::q(articulo.front().isDigit() ? cod25(articulo) : articulo),
                         planillatest::q(QString::fromLatin1(l[1])), QString::fromLatin1(l[2]),
                         QString::fromLatin1(l[3])));
        }
        p_->IdInventario = QStringLiteral("20");
        p_->IdDeposito = QStringLiteral("1");
        p_->Fecha = QStringLiteral("31/01/2024");
    }
    // Every column of the rows a query gives, "NAME=value|…" a row; the
    // table's own key only when asked for.
    QStringList columnasDe(const QString& consulta, bool conClave = false) const {
        QSqlQuery c(db::gBaseDatos().gCnn.database());
        EXPECT_TRUE(c.exec(consulta)) << c.lastError().text().toStdString();
        QStringList filas;
        while (c.next()) {
            QStringList campos;
            const QSqlRecord r = c.record();
            for (int i = 0; i < r.count(); ++i)
                if (conClave || r.fieldName(i).compare(QStringLiteral("ID"), Qt::CaseInsensitive) != 0)
                    campos << r.fieldName(i).toUpper() + QLatin1Char('=')
                                  + (c.value(i).isNull() ? QStringLiteral("NULL") : c.value(i).toString());
            filas << campos.join(QLatin1Char('|'));
        }
        return filas;
    }
    // The entry rows in the order they were written, one line each:
    // "entry number|sequence|account|side|amount|entry total|branch|number|letter".
    std::string asientos() const {
        QStringList filas;
        const bool lite = GetParam() == sql::Engine::SQLite;
        for (const QString& f : columnasDe(
                 QStringLiteral("SELECT %1 AS N, SECUENCIA, CUENTA, %2 AS LADO, IMPORTE, CABIMPORTE, SUCURSAL, NUMERO, "
                                "LETRA FROM MV_ASIENTOS ORDER BY ID")
                     .arg(lite ? QStringLiteral("[NUMERO ASIENTO]") : QStringLiteral("\"numero asiento\""),
                          lite ? QStringLiteral("[DEBE-HABER]") : QStringLiteral("\"debe-haber\""))))
            filas << QString(f).remove(QRegularExpression(QStringLiteral("[A-Z_]+=")));
        return filas.join(QLatin1Char('\n')).toStdString();
    }
    // How many entry numbers do not balance by themselves.
    double descuadrados() const {
        return numero(QStringLiteral("SELECT COUNT(*) FROM (SELECT [NUMERO ASIENTO] FROM MV_ASIENTOS GROUP BY "
                                     "MES_OPERATIVO, PERIODO, TIPO_REG, [NUMERO ASIENTO] HAVING SUM(CASE WHEN "
                                     "[DEBE-HABER] = 'D' THEN IMPORTE ELSE -IMPORTE END) <> 0) x"));
    }
    // Stock postings book their entries or not; the motive and the articles
    // that have none get an account all the same.
    void asientosDeStock(bool si) {
        app::gPeriodo = si ? 2026 : 0;
        sql(QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE CLAVE = 'AsientosXStock'"));
        sql(QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', 'AsientosXStock', '%1')")
                .arg(si ? QStringLiteral("SI") : QStringLiteral("NO")));
        sql(QStringLiteral("UPDATE V_TA_MOTIVOSTOCK SET CUENTACONTABLE = '5.1.1'"));
        sql(QStringLiteral("UPDATE V_MA_ARTICULOS SET CUENTACONTABLEC = '1.1.5' WHERE CUENTACONTABLEC IS NULL"));
    }
    // A line of sheet `n` with its difference and cost as SQL literals.
    void lineaDiferencia(qint64 n, const char* articulo, const char* diferencia, const char* costo = "1") {
        sql(QStringLiteral("INSERT INTO PL_CONTARIOS (IDINVENTARIO, IDARTICULO, IDUNIDAD, STOCK, CONTEO1, CONTEO2, "
                           "DIFERENCIA, COSTO) VALUES (%1, %2, 'UN', 0, 0, 0, %3, %4)")
                .arg(n)
                .arg(planillatest::q(cod25(QString::fromLatin1(articulo))), QLatin1String(diferencia),
                     QLatin1String(costo)));
    }
    // What every closing of sheet `n` keeps, read back: the stock rows of
    // each article add up to the differences counted on its lines, as exact
    // as the lines hold them; every entry number balances by itself; the
    // entries' inventory rows carry the rows' value (each row's quantity at
    // its cost); and no adjustment number stands for two sheets or depots.
    void compruebaCierre(qint64 n, bool conAsientos) {
        const QString ajuste = valor(QStringLiteral("SELECT AJUSTESTOCK FROM PL_CONTARIOScab WHERE IDINVENTARIO = %1").arg(n))
                                   .text()
                                   .trimmed();
        ASSERT_EQ(ajuste.size(), 13);
        std::map<QString, double> contado, posteado;
        double valorFilas = 0;
        int filas = 0;
        for (ado::Recordset rs = db::gBaseDatos().gCnn.Execute(
                 QStringLiteral("SELECT IDARTICULO, DIFERENCIA FROM PL_CONTARIOS WHERE IDINVENTARIO = %1").arg(n));
             !rs.Eof(); rs.MoveNext()) {
            const vb::Value d = rs.Fields(1L).Value();
            if (!d.isNull() && d.toDouble() != 0)
                contado[rs.Fields(0L).Value().text().trimmed()] += d.toDouble();
        }
        for (ado::Recordset rs = db::gBaseDatos().gCnn.Execute(
                 QStringLiteral("SELECT IDARTICULO, CANTIDAD, CANTIDADUD, COSTO FROM V_MV_STOCK WHERE TC = 'AJP' AND "
                                "IDCOMPROBANTE = '%1'")
                     .arg(ajuste));
             !rs.Eof(); rs.MoveNext()) {
            const double cantidad = rs.Fields(1L).Value().toDouble();
            EXPECT_EQ(rs.Fields(2L).Value().toDouble(), cantidad);
            posteado[rs.Fields(0L).Value().text().trimmed()] += cantidad;
            valorFilas += cantidad * rs.Fields(3L).Value().toDouble();
            ++filas;
        }
        ASSERT_EQ(posteado.size(), contado.size());
        for (const auto& [articulo, cantidad] : contado)
            EXPECT_NEAR(posteado[articulo], cantidad, 1e-9) << articulo.toStdString();
        EXPECT_EQ(descuadrados(), 0);
        if (conAsientos) {
            const vb::Value inventario = valor(
                QStringLiteral("SELECT SUM(CASE WHEN [DEBE-HABER] = 'D' THEN IMPORTE ELSE -IMPORTE END) FROM MV_ASIENTOS "
                               "WHERE TC = 'AJP' AND SUCURSAL = '%1' AND NUMERO = '%2' AND LETRA = '%3' AND CUENTA <> "
                               "CABCUENTA")
                    .arg(ajuste.left(4), ajuste.mid(4, 8), ajuste.mid(12, 1)));
            EXPECT_NEAR(inventario.isNull() ? 0 : inventario.toDouble(), valorFilas, 0.00005 * (filas + 1));
        }
        EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM (SELECT IDCOMPROBANTE FROM V_MV_STOCK WHERE TC = 'AJP' "
                                        "GROUP BY IDCOMPROBANTE HAVING COUNT(DISTINCT IDCOMPROBANTE_ORIGEN) > 1 OR "
                                        "COUNT(DISTINCT IDDEPOSITO) > 1 OR COUNT(DISTINCT UNEGOCIO) > 1) x")),
                  0);
    }
    // Every column of a table's rows in key order (but the clock's time an
    // entry was written at), the key too when asked for.
    std::string filasDe(const char* tabla, bool conClave = false) {
        sql(QStringLiteral("UPDATE MV_ASIENTOS SET FECHAHORA_GRABACION = NULL"));
        return columnasDe(QStringLiteral("SELECT * FROM %1 ORDER BY ID").arg(QLatin1String(tabla)), conClave)
            .join(QLatin1Char('\n'))
            .toStdString();
    }
    // No stock rows nor entries, their keys and the entries' numbers
    // starting again from 1.
    void sinPosteos() {
        sql(QStringLiteral("DELETE FROM AUX_NRO_ASIENTO"));
        sql(QStringLiteral("DELETE FROM AUX_NRO_LOTE"));
        for (const char* tabla : {"V_MV_STOCK", "MV_ASIENTOS"}) {
            sql(QStringLiteral("DELETE FROM %1").arg(QLatin1String(tabla)));
            nativo(GetParam() == sql::Engine::SQLite
                       ? QStringLiteral("DELETE FROM sqlite_sequence WHERE name = '%1'").arg(QLatin1String(tabla))
                       : QStringLiteral("ALTER TABLE %1 ALTER COLUMN ID RESTART WITH 1").arg(QLatin1String(tabla)));
        }
    }
    // Sheet `n` of depot 1, dated 31/01/2024, on display.
    void enVentana(qint64 n) {
        p_->IdInventario = QString::number(n);
        p_->IdDeposito = QStringLiteral("1");
        p_->Fecha = QStringLiteral("31/01/2024");
    }
    // Sheet `n` open again as before its closing, the number book back at 7.
    void otraVezAbierta(qint64 n) {
        sinPosteos();
        sql(QStringLiteral("UPDATE PL_CONTARIOScab SET FINALIZADA = 0, CONSOLIDADO = 0, AJUSTESTOCK = '' WHERE "
                           "IDINVENTARIO = %1")
                .arg(n));
        sql(QStringLiteral("UPDATE V_TA_CPTE SET X_ULTIMO_NRO = 7 WHERE CODIGO = 'AJP'"));
    }
    // Every column of the adjustment's stock rows but the table's own key,
    // in sequence order.
    QStringList filasAjuste() const {
        return columnasDe(QStringLiteral("SELECT * FROM V_MV_STOCK WHERE TC = 'AJP' ORDER BY SECUENCIA"));
    }

    // The lines posted one by one as the closing hands them over, each call
    // reading the article master itself: the lines that the master's codes
    // meet without their leading blanks, in the order of their keys.
    void posteaLineaPorLinea(const QString& sucNroLetra, qint64 planilla = 20) {
        ado::Recordset rs = db::gBaseDatos().gCnn.Execute(
            QStringLiteral("SELECT PL_CONTARIOS.IDARTICULO, PL_CONTARIOS.IDUNIDAD, PL_CONTARIOS.DIFERENCIA, "
                           "PL_CONTARIOS.COSTO, V_MA_ARTICULOS.DESCRIPCION FROM PL_CONTARIOS INNER JOIN V_MA_ARTICULOS "
                           "ON ltrim(PL_CONTARIOS.IdArticulo) = ltrim(V_MA_ARTICULOS.IDARTICULO) WHERE "
                           "PL_CONTARIOS.IDINVENTARIO = %1 ORDER BY PL_CONTARIOS.ID")
                .arg(planilla));
        documents::ClsCmnCptes doc;
        ctl::FlexGrid g;
        g.setCols(120);
        g.setRows(2);
        float secuencia = 0;
        for (; !rs.Eof(); rs.MoveNext()) {
            secuencia += 1;
            const auto campo = [&](const char* n) {
                const vb::Value v = rs.Fields(QString::fromLatin1(n)).Value();
                return v.isNull() ? QString() : v.text();
            };
            const vb::Value d = rs.Fields(QStringLiteral("DIFERENCIA")).Value();
            if (d.isNull() || d.toDouble() == 0)
                continue;
            using namespace documents::colstk;
            for (int c : {Coeficiente, UnidadEquiv, PideTalle, CantidadBase, BaseConfirmada})
                g.setTextMatrix(1, c, QString());
            g.setTextMatrix(1, Articulo, campo("IDARTICULO").trimmed());
            g.setTextMatrix(1, Descripcion, campo("DESCRIPCION").trimmed());
            g.setTextMatrix(1, Unidad, campo("IDUNIDAD"));
            g.setTextMatrix(1, Cantidad, documents::posting::textoCantidad(d.toDouble()));
            const vb::Value costo = rs.Fields(QStringLiteral("COSTO")).Value();
            g.setTextMatrix(1, Costo, costo.isNull() ? QString() : db::sqlNumberText(costo.toDouble()));
            bool hayError = false;
            doc.ActualizaStockAjuste(g, sucNroLetra, p_->Fecha, QStringLiteral("   1"),
                                     app::Cfg(QStringLiteral("MotivoStockInventario")), p_->IdInventario, secuencia,
                                     hayError);
            ASSERT_FALSE(hayError);
        }
    }
};

TEST(CierreTextos, StatementsGuardTheSheetStateAndQuoteCodes) {
    EXPECT_EQ(counts::sqlMarcaPosteando(10, QStringLiteral("000100000007X")),
              QStringLiteral("UPDATE PL_CONTARIOScab SET Consolidado = -2, AjusteStock = '000100000007X' WHERE "
                             "IDINVENTARIO = 10 AND FINALIZADA = 0 AND (CONSOLIDADO = 0 OR CONSOLIDADO = -1)"));
    // Marked before the number is taken: the number comes with its own statement.
    EXPECT_EQ(counts::sqlMarcaPosteando(10, QString()),
              QStringLiteral("UPDATE PL_CONTARIOScab SET Consolidado = -2 WHERE IDINVENTARIO = 10 AND FINALIZADA = 0 AND "
                             "(CONSOLIDADO = 0 OR CONSOLIDADO = -1)"));
    EXPECT_EQ(counts::sqlNumeraMarca(10, QStringLiteral("000100000007X")),
              QStringLiteral("UPDATE PL_CONTARIOScab SET AjusteStock = '000100000007X' WHERE IDINVENTARIO = 10 AND "
                             "CONSOLIDADO = -2"));
    EXPECT_EQ(counts::sqlCierraCabecera(10, QStringLiteral("000100000007X")),
              QStringLiteral("UPDATE PL_CONTARIOScab SET Consolidado = -1, FINALIZADA = 1, AjusteStock = '000100000007X' "
                             "WHERE IDINVENTARIO = 10 AND CONSOLIDADO = -2"));
    EXPECT_TRUE(counts::sqlOtrasPlanillasAbiertas(10, QStringLiteral("O'1")).contains(QStringLiteral("LTRIM(RTRIM(c.IDDEPOSITO)) = 'O''1'")));
    EXPECT_TRUE(counts::sqlPlanillasAConsolidar(QDate(2024, 1, 31), QStringLiteral("   1"))
                    .contains(QStringLiteral("c.FECHA >= {d '2024-01-31'} AND c.FECHA < {d '2024-02-01'} AND LTRIM(RTRIM(c.IDDEPOSITO)) = '1' AND c.FINALIZADA = 0 AND "
                                             "(c.CONSOLIDADO = 0 OR c.CONSOLIDADO = -1)")));
    EXPECT_TRUE(counts::sqlMarcaConsolidadas({21, 22}, 25).endsWith(
        QStringLiteral("WHERE IDINVENTARIO IN (21,22) AND FINALIZADA = 0 AND (CONSOLIDADO = 0 OR CONSOLIDADO = -1)")));
    // A stretch of the lines: the range of its keys, and the sheet's number
    // kept from the index an engine could read the whole sheet by; in the
    // order of the whole query.
    const QString tramo = counts::sqlLineasCierre(20, 7, 9);
    EXPECT_TRUE(tramo.endsWith(QStringLiteral("WHERE +PL_CONTARIOS.IDINVENTARIO = 20 AND PL_CONTARIOS.ID BETWEEN 7 AND 9 "
                                              "ORDER BY PL_CONTARIOS.ID")))
        << tramo.toStdString();
    EXPECT_TRUE(tramo.startsWith(counts::sqlLineasCierre(20).section(QStringLiteral(" WHERE "), 0, 0)));
    // On a server the rows kept aside go to V_MV_STOCK under the number, in
    // the order they were posted, every column but the key as it was kept.
    EXPECT_EQ(counts::sqlPasaFilasAjuste(QStringLiteral("000100000007X"),
                                         {QStringLiteral("tc"), QStringLiteral("idcomprobante"), QStringLiteral("cantidad")}),
              QStringLiteral("INSERT INTO V_MV_STOCK (tc, idcomprobante, cantidad) SELECT tc, '000100000007X', cantidad "
                             "FROM CIERRE_FILAS_AJUSTE ORDER BY ID"));
}

TEST_P(CierrePlanilla, PostsOneAdjustmentUnderTheNextAjpNumberAndClosesTheSheet) {
    ASSERT_TRUE(listo());
    planillaDiez();
    QStringList estados;
    counts::OpcionesCierre o;
    o.estado = [&](const QString& t) { estados << t; };
    ui_->answer(ui::Yes).answer(ui::Yes).answer(ui::OK);
    EXPECT_TRUE(counts::CerrarPlanilla(*p_, o));

    EXPECT_EQ(estado(10), QStringLiteral("1|-1|000100000007X"));
    EXPECT_EQ(libro(), 8);
    EXPECT_EQ(numero(kSi), 2);   // the line without a difference posts nothing
    EXPECT_EQ(cantidad(QStringLiteral("101")), -3);
    EXPECT_EQ(cantidad(QStringLiteral("103")), 4);
    EXPECT_EQ(valor(QStringLiteral("SELECT IDCOMPROBANTE FROM V_MV_STOCK WHERE TC = 'AJP' AND IDARTICULO = %1")
                        .arg(planillatest::q(cod25(QStringLiteral("103")))))
                  .text(),
              QStringLiteral("000100000007X"));
    EXPECT_EQ(valor(QStringLiteral("SELECT IDMOTIVOSTOCK FROM V_MV_STOCK WHERE TC = 'AJP'")).text(), QStringLiteral("   2"));
    EXPECT_EQ(valor(QStringLiteral("SELECT TC_ORIGEN FROM V_MV_STOCK WHERE TC = 'AJP'")).text().trimmed(), QStringLiteral("PLNV"));
    EXPECT_TRUE(estados.contains(QStringLiteral("Validando...")));
    EXPECT_TRUE(estados.contains(QStringLiteral("Actualizando de Stock... 3 de 3")));

    auto m = mensajes();
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0].text, primeraPregunta(QStringLiteral("10")));
    EXPECT_EQ(m[0].title, QStringLiteral("ATENCIÓN"));
    EXPECT_EQ(m[0].icon, ui::Icon::Question);
    EXPECT_EQ(m[0].buttons, ui::Buttons::YesNo);
    EXPECT_EQ(m[1].text, QStringLiteral("Esto causará un ajuste del Stock del depósito: 1\r\n¿Confirma?"));
    EXPECT_EQ(m[2].text, QStringLiteral("LA PLANILLA NÚMERO: 10 FUE CERRADA CORRECTAMENTE.\r\nAJUSTES DE STOCK DEL DEPÓSITO 1 "
                                        "COMPLETADO.\r\n Comprobante de Stock Generado: AJP 0001 00000007 X"));
    EXPECT_EQ(m[2].title, QStringLiteral("Aviso al Usuario"));
    EXPECT_EQ(m[2].icon, ui::Icon::Information);

    // Closed now: refused before any question, nothing more posted.
    p_->IdInventario = QStringLiteral("10");
    ui_->answer(ui::OK);
    EXPECT_FALSE(counts::CerrarPlanilla(*p_));
    m = mensajes();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].text, QStringLiteral("La planilla número: 10 ya fue cerrada; no se puede cerrar de nuevo."));
    EXPECT_EQ(numero(kSi), 2);
    EXPECT_EQ(libro(), 8);
}

// An article counted on a line per unit (as a consolidation merges it):
// at the sheet's date as now, each line reads its own unit's stock, and
// the close leaves each unit's book stock at that unit's count.
TEST_P(CierrePlanilla, AnArticleOnALinePerUnitClosesEachUnitToItsCount) {
    ASSERT_TRUE(listo());
    const QDate hoy = app::FechaServidor().date();
    const QString a103 = planillatest::q(cod25(QStringLiteral("103")));
    const auto libroDe = [&](const char* unidad) {
        return numero(QStringLiteral("SELECT SUM(CANTIDADUD) FROM V_MV_STOCK WHERE IDARTICULO = %1 AND IDUNIDADBASE = '%2' "
                                     "AND IDDEPOSITO = '   1' AND ANULADO = 0")
                          .arg(a103, QLatin1String(unidad)));
    };
    qint64 n = 50;
    for (const QDate& dia : {QDate(2024, 3, 12), hoy}) {
        SCOPED_TRACE(dia.toString(Qt::ISODate).toStdString());
        sql(QStringLiteral("DELETE FROM V_MV_STOCK"));
        const QString antes = dia.addDays(-2).toString(Qt::ISODate);
        movimiento(QStringLiteral("103"), QStringLiteral("   1"), antes, 10);
        sql(QStringLiteral("INSERT INTO V_MV_STOCK (TC, IDCOMPROBANTE, IDARTICULO, IDDEPOSITO, FECHA, CANTIDADUD, IDUNIDADBASE, "
                           "ANULADO) VALUES ('AJP', 'K1', %1, '   1', %2, 4.25, 'KG', 0)")
                .arg(a103, planillatest::fechaSql(antes)));
        ++n;
        cabecera(n, QStringLiteral("   1"), dia.toString(Qt::ISODate));
        const qint64 un = linea(n, QStringLiteral("103"), 0, 9);
        const qint64 kg = linea(n, QStringLiteral("103"), 0, 4.5);
        sql(QStringLiteral("UPDATE PL_CONTARIOS SET IDUNIDAD = 'KG' WHERE ID = %1").arg(kg));
        p_->IdInventario = QString::number(n);
        p_->AsignarDatos();
        p_->Fecha = dia.toString(QStringLiteral("dd/MM/yyyy"));
        ASSERT_TRUE(p_->RecalculaStock());
        EXPECT_EQ(numero(QStringLiteral("SELECT STOCK FROM PL_CONTARIOS WHERE ID = %1").arg(un)), 10);
        EXPECT_EQ(numero(QStringLiteral("SELECT STOCK FROM PL_CONTARIOS WHERE ID = %1").arg(kg)), 4.25);
        ui_->answer(ui::Yes).answer(ui::Yes).answer(ui::OK);
        ASSERT_TRUE(counts::CerrarPlanilla(*p_));
        mensajes();
        EXPECT_EQ(libroDe("UN"), 9);
        EXPECT_EQ(libroDe("KG"), 4.5);
    }
}

// Every row of the adjustment, its accounting entries too, ends under the
// number taken, however many stretches the lines go in.
TEST_P(CierrePlanilla, TheAdjustmentAndItsEntriesCarryTheNumberTakenAtTheEnd) {
    ASSERT_TRUE(listo());
    conAsientosDeStock();
    planillaDiez();
    // One line to a stretch.
    counts::OpcionesCierre o;
    o.lineasPorTramo = 1;
    ui_->answer(ui::Yes).answer(ui::Yes).answer(ui::OK);
    EXPECT_TRUE(counts::CerrarPlanilla(*p_, o));
    app::gPeriodo = 0;
    EXPECT_EQ(estado(10), QStringLiteral("1|-1|000100000007X"));
    EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM V_MV_STOCK WHERE IDCOMPROBANTE = '000100000007X'")), 2);
    EXPECT_GE(numero(QStringLiteral("SELECT COUNT(*) FROM MV_ASIENTOS")), 2);
    EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM MV_ASIENTOS WHERE TC = 'AJP' AND SUCURSAL = '0001' AND "
                                    "NUMERO = '00000007' AND LETRA = 'X'")),
              numero(QStringLiteral("SELECT COUNT(*) FROM MV_ASIENTOS")));
    EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM V_MV_STOCK WHERE IDCOMPROBANTE <> '000100000007X'")), 0);
}

// The number each row carries when it is written, on every engine: the
// number taken, never a stand-in renumbered later.
TEST_P(CierrePlanilla, TheStockRowsAndTheirEntriesAreWrittenUnderTheNumberOnEveryEngine) {
    ASSERT_TRUE(listo());
    conAsientosDeStock();
    sql(QStringLiteral("CREATE TABLE ANOTA_CPTE (TABLA VARCHAR(10), CPTE VARCHAR(20))"));
    if (GetParam() == sql::Engine::SQLite) {
        nativo(QStringLiteral("CREATE TRIGGER anota_stock AFTER INSERT ON V_MV_STOCK BEGIN "
                              "INSERT INTO ANOTA_CPTE VALUES ('STOCK', NEW.IDCOMPROBANTE); END"));
        nativo(QStringLiteral("CREATE TRIGGER anota_asiento AFTER INSERT ON MV_ASIENTOS BEGIN "
                              "INSERT INTO ANOTA_CPTE VALUES ('ASIENTO', NEW.SUCURSAL || NEW.NUMERO || NEW.LETRA); END"));
    } else {
        nativo(QStringLiteral("CREATE FUNCTION anota_stock() RETURNS trigger AS $$ BEGIN INSERT INTO ANOTA_CPTE "
                              "VALUES ('STOCK', NEW.IDCOMPROBANTE); RETURN NEW; END $$ LANGUAGE plpgsql"));
        nativo(QStringLiteral("CREATE TRIGGER anota_stock AFTER INSERT ON V_MV_STOCK FOR EACH ROW EXECUTE FUNCTION anota_stock()"));
        nativo(QStringLiteral("CREATE FUNCTION anota_asiento() RETURNS trigger AS $$ BEGIN INSERT INTO ANOTA_CPTE "
                              "VALUES ('ASIENTO', NEW.SUCURSAL || NEW.NUMERO || NEW.LETRA); RETURN NEW; END $$ "
                              "LANGUAGE plpgsql"));
        nativo(QStringLiteral("CREATE TRIGGER anota_asiento AFTER INSERT ON MV_ASIENTOS FOR EACH ROW EXECUTE FUNCTION "
                              "anota_asiento()"));
    }
    planillaDiez();
    QStringList estados;
    counts::OpcionesCierre o;
    o.estado = [&](const QString& t) { estados << t; };
    ui_->answer(ui::Yes).answer(ui::Yes).answer(ui::OK);
    EXPECT_TRUE(counts::CerrarPlanilla(*p_, o));
    app::gPeriodo = 0;

    for (const char* tabla : {"STOCK", "ASIENTO"}) {
        const QString escrito = QStringLiteral("000100000007X");
        const QString w = QStringLiteral(" FROM ANOTA_CPTE WHERE TABLA = '%1'").arg(QLatin1String(tabla));
        EXPECT_GE(numero(QStringLiteral("SELECT COUNT(*)") + w), 2) << tabla;
        EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*)") + w + QStringLiteral(" AND CPTE = ") + planillatest::q(escrito)),
                  numero(QStringLiteral("SELECT COUNT(*)") + w))
            << tabla;
    }
    // And that is what is stored.
    EXPECT_EQ(estado(10), QStringLiteral("1|-1|000100000007X"));
    EXPECT_EQ(libro(), 8);
    EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM V_MV_STOCK WHERE TC = 'AJP' AND IDCOMPROBANTE = '000100000007X'")),
              2);
    EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM MV_ASIENTOS WHERE TC = 'AJP' AND SUCURSAL = '0001' AND "
                                    "NUMERO = '00000007' AND LETRA = 'X'")),
              numero(QStringLiteral("SELECT COUNT(*) FROM MV_ASIENTOS")));
    // The status bar names the number once the lines are posted, on both.
    const qsizetype numerada = estados.indexOf(QStringLiteral("Cerrando Planilla... AJP 0001 00000007 X"));
    ASSERT_GE(numerada, 0) << estados.join(QLatin1Char('\n')).toStdString();
    EXPECT_LT(estados.indexOf(QStringLiteral("Actualizando de Stock... 3 de 3")), numerada);
}

// With entries on, the adjustment's entry takes one number: the rows of
// every line under it, each account and side once, in the order the lines
// first met them, and every row carrying the entry's total; however the
// lines are handed to the posting, and so again after a closing that failed
// and was tried once more. Every row is written once, under the
// adjustment's number and its entry's number, on every engine, and the
// entry balances by itself.
TEST_P(CierrePlanilla, TheAdjustmentsEntryTakesOneNumberAndBalancesWithEachRowWrittenOnce) {
    ASSERT_TRUE(listo());
    conAsientosDeStock();
    sql(QStringLiteral("UPDATE V_MA_ARTICULOS SET CUENTACONTABLEC = '1.1.6' WHERE IDARTICULO = %1")
            .arg(planillatest::q(cod25(QStringLiteral("103")))));
    cabecera(10);
    // +3 at cost 12.5 and -1 at cost 10.25.
    sql(QStringLiteral("INSERT INTO PL_CONTARIOS (IDINVENTARIO, IDARTICULO, IDUNIDAD, STOCK, CONTEO1, CONTEO2, DIFERENCIA, "
                       "COSTO) VALUES (10, %1, 'UN', 5, 8, 0, 3, 12.5)")
            .arg(planillatest::q(cod25(QStringLiteral("101")))));
    sql(QStringLiteral("INSERT INTO PL_CONTARIOS (IDINVENTARIO, IDARTICULO, IDUNIDAD, STOCK, CONTEO1, CONTEO2, DIFERENCIA, "
                       "COSTO) VALUES (10, %1, 'UN', 2, 1, 0, -1, 10.25)")
            .arg(planillatest::q(cod25(QStringLiteral("103")))));
    p_->IdInventario = QStringLiteral("10");
    p_->IdDeposito = QStringLiteral("1");
    p_->Fecha = QStringLiteral("31/01/2024");
    // Whatever the shared tables receive, as it is written: the number and
    // entry each row carries on its way in.
    sql(QStringLiteral("CREATE TABLE ANOTA_CPTE (TABLA VARCHAR(10), CPTE VARCHAR(20))"));
    if (GetParam() == sql::Engine::SQLite) {
        nativo(QStringLiteral("CREATE TRIGGER anota_stock AFTER INSERT ON V_MV_STOCK BEGIN "
                              "INSERT INTO ANOTA_CPTE VALUES ('STOCK', NEW.IDCOMPROBANTE); END"));
        nativo(QStringLiteral("CREATE TRIGGER anota_asiento AFTER INSERT ON MV_ASIENTOS BEGIN INSERT INTO ANOTA_CPTE "
                              "VALUES ('ASIENTO', NEW.SUCURSAL || NEW.NUMERO || NEW.LETRA || ' ' || NEW.[NUMERO ASIENTO]); "
                              "END"));
        nativo(QStringLiteral("CREATE TRIGGER anota_cambio AFTER UPDATE ON MV_ASIENTOS BEGIN "
                              "INSERT INTO ANOTA_CPTE VALUES ('CAMBIO', NEW.SUCURSAL || NEW.NUMERO || NEW.LETRA); END"));
    } else {
        nativo(QStringLiteral("CREATE FUNCTION anota_stock() RETURNS trigger AS $$ BEGIN INSERT INTO ANOTA_CPTE "
                              "VALUES ('STOCK', NEW.IDCOMPROBANTE); RETURN NEW; END $$ LANGUAGE plpgsql"));
        nativo(QStringLiteral("CREATE TRIGGER anota_stock AFTER INSERT ON V_MV_STOCK FOR EACH ROW EXECUTE FUNCTION anota_stock()"));
        nativo(QStringLiteral("CREATE FUNCTION anota_asiento() RETURNS trigger AS $$ BEGIN INSERT INTO ANOTA_CPTE VALUES "
                              "(CASE WHEN TG_OP = 'INSERT' THEN 'ASIENTO' ELSE 'CAMBIO' END, NEW.SUCURSAL || NEW.NUMERO "
                              "|| NEW.LETRA || CASE WHEN TG_OP = 'INSERT' THEN ' ' || NEW.\"numero asiento\" ELSE '' END); "
                              "RETURN NEW; END $$ LANGUAGE plpgsql"));
        nativo(QStringLiteral("CREATE TRIGGER anota_asiento AFTER INSERT OR UPDATE ON MV_ASIENTOS FOR EACH ROW EXECUTE "
                              "FUNCTION anota_asiento()"));
    }
    const std::string esperados = "1|1|5.1.1|H|37.5|27.25|0001|00000007|X\n"
                                  "1|2|1.1.5|D|37.5|27.25|0001|00000007|X\n"
                                  "1|3|5.1.1|D|10.25|27.25|0001|00000007|X\n"
                                  "1|4|1.1.6|H|10.25|27.25|0001|00000007|X";
    const auto comoSeEscribio = [&] {
        return columnasDe(QStringLiteral("SELECT TABLA, CPTE FROM ANOTA_CPTE ORDER BY TABLA, CPTE"))
            .join(QLatin1Char(' '))
            .toStdString();
    };
    const std::string escritos = "TABLA=ASIENTO|CPTE=000100000007X 1 TABLA=ASIENTO|CPTE=000100000007X 1 "
                                 "TABLA=ASIENTO|CPTE=000100000007X 1 TABLA=ASIENTO|CPTE=000100000007X 1 "
                                 "TABLA=STOCK|CPTE=000100000007X TABLA=STOCK|CPTE=000100000007X";

    // A first closing fails on the second line's stock row and keeps nothing.
    rechazaStockDe(QStringLiteral("103"));
    ui_->answer(ui::Yes).answer(ui::Yes).answer(ui::OK).answer(ui::OK);
    EXPECT_FALSE(counts::CerrarPlanilla(*p_));
    mensajes();
    EXPECT_EQ(estado(10), QStringLiteral("0|0|"));
    EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM MV_ASIENTOS")), 0);
    aceptaRechazo();
    sql(QStringLiteral("DELETE FROM ANOTA_CPTE"));

    // Tried again, one line to a stretch and all lines in one.
    for (int tramo : {0, 1}) {
        SCOPED_TRACE(tramo);
        sql(QStringLiteral("DELETE FROM MV_ASIENTOS"));
        sql(QStringLiteral("DELETE FROM V_MV_STOCK"));
        sql(QStringLiteral("DELETE FROM AUX_NRO_ASIENTO"));
        sql(QStringLiteral("DELETE FROM ANOTA_CPTE"));
        sql(QStringLiteral("UPDATE PL_CONTARIOScab SET FINALIZADA = 0, CONSOLIDADO = 0, AJUSTESTOCK = '' WHERE IDINVENTARIO = 10"));
        sql(QStringLiteral("UPDATE V_TA_CPTE SET X_ULTIMO_NRO = 7 WHERE CODIGO = 'AJP'"));
        counts::OpcionesCierre o;
        o.lineasPorTramo = tramo;
        ui_->answer(ui::Yes).answer(ui::Yes).answer(ui::OK);
        ASSERT_TRUE(counts::CerrarPlanilla(*p_, o)) << mensajes().back().text.toStdString();
        EXPECT_EQ(estado(10), QStringLiteral("1|-1|000100000007X"));
        EXPECT_EQ(asientos(), esperados);
        EXPECT_EQ(comoSeEscribio(), escritos);
    }
    app::gPeriodo = 0;
}

// The adjustment's entry takes the month's next number, or, when its
// document holds an entry already, joins that one (its rows after the
// entry's last, a row of an account and side it holds taking the lines'
// amount, every row the entry's total): closing the sheet or posting each
// line alone writes the same, the month's journal goes on without a gap and
// the month's next posting takes the number after.
TEST_P(CierrePlanilla, TheAdjustmentsEntryTakesTheMonthsNextNumberOrJoinsTheOneItsDocumentHolds) {
    ASSERT_TRUE(listo());
    conAsientosDeStock();
    sql(QStringLiteral("INSERT INTO MA_SUBDIARIOS (CODIGO, DESCRIPCION) VALUES ('ST', 'Stock')"));
    sql(QStringLiteral("INSERT INTO MA_SUBDIARIOSCOMPROBANTES (SUBDIARIO, TC) VALUES ('ST', 'AJP')"));
    articulo(QStringLiteral("201"), QStringLiteral("Arroz"), QStringLiteral("7790001000042"));
    for (const auto& [articulo, cuenta] : {std::pair{"101", "'1.1.05'"}, std::pair{"102", "'1.1.05'"},
                                           std::pair{"201", "'1.1.07'"}})
        sql(QStringLiteral("UPDATE V_MA_ARTICULOS SET CUENTACONTABLEC = %1 WHERE IDARTICULO = %2")
                .arg(QLatin1String(cuenta), planillatest::q(cod25(QString::fromLatin1(articulo)))));
    // March's last entry of the register type is 41.
    const auto asiento = [&](const char* valores) {
        sql(QStringLiteral("INSERT INTO MV_ASIENTOS (CUENTA, SECUENCIA, MES_OPERATIVO, [NUMERO ASIENTO], TC, SUCURSAL, "
                           "NUMERO, LETRA, PERIODO, TIPO_REG, [DEBE-HABER], IMPORTE, CABIMPORTE) VALUES (%1)")
                .arg(QLatin1String(valores)));
    };
    asiento("'4.1.1', 1, 3, 41, 'RM', '0001', '00000009', 'R', 2026, 'ST', 'D', 10, 10");
    const auto planillaMarzo = [&](qint64 n, const QString& deposito,
                                   std::initializer_list<std::tuple<const char*, double, double>> lineas) {
        cabecera(n, deposito, QStringLiteral("2024-03-15"));
        for (const auto& [articulo, stock, conteo] : lineas)
            linea(n, QString::fromLatin1(articulo), stock, conteo);
    };
    const auto cierra = [&](qint64 n) {
        p_->IdInventario = QString::number(n);
        p_->IdDeposito = QStringLiteral("1");
        p_->Fecha = QStringLiteral("15/03/2024");
        ui_->answer(ui::Yes).answer(ui::Yes).answer(ui::OK);
        return counts::CerrarPlanilla(*p_);
    };
    // 101 three over, 102 one short (the same account), 103 as booked, 201
    // two over (another account, the motive's credit already standing); then
    // a sheet of one line, the month's next posting.
    planillaMarzo(40, QStringLiteral("   1"), {{"101", 5, 8}, {"102", 5, 4}, {"103", 5, 5}, {"201", 1, 3}});
    planillaMarzo(41, QStringLiteral("   2"), {{"101", 5, 4}});
    struct Caso {
        // A row already under the adjustment's number, on the account and
        // side of 201's inventory: 201 then inserts nothing.
        bool filaPrevia;
        std::string asientos;
        int siguiente;
    };
    const Caso casos[] = {
        {false,
         "41|1|4.1.1|D|10|10|0001|00000009|R\n"
         "42|1|5.1.1|H|5|4|0001|00000007|X\n"
         "42|2|1.1.05|D|3|4|0001|00000007|X\n"
         "42|3|5.1.1|D|1|4|0001|00000007|X\n"
         "42|4|1.1.05|H|1|4|0001|00000007|X\n"
         "42|5|1.1.07|D|2|4|0001|00000007|X",
         43},
        {true,
         "41|1|4.1.1|D|10|10|0001|00000009|R\n"
         "41|1|1.1.07|D|12|14|0001|00000007|X\n"
         "41|2|5.1.1|H|5|14|0001|00000007|X\n"
         "41|3|1.1.05|D|3|14|0001|00000007|X\n"
         "41|4|5.1.1|D|1|14|0001|00000007|X\n"
         "41|5|1.1.05|H|1|14|0001|00000007|X",
         42},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.filaPrevia);
        sql(QStringLiteral("DELETE FROM MV_ASIENTOS WHERE TC = 'AJP'"));
        sql(QStringLiteral("DELETE FROM AUX_NRO_ASIENTO"));
        sql(QStringLiteral("DELETE FROM V_MV_STOCK"));
        sql(QStringLiteral("UPDATE PL_CONTARIOScab SET FINALIZADA = 0, CONSOLIDADO = 0, AJUSTESTOCK = ''"));
        sql(QStringLiteral("UPDATE V_TA_CPTE SET X_ULTIMO_NRO = 7 WHERE CODIGO = 'AJP'"));
        const auto previa = [&] {
            if (caso.filaPrevia)
                asiento("'1.1.07', 1, 3, 41, 'AJP', '0001', '00000007', 'X', 2026, 'ST', 'D', 10, 10");
        };
        previa();
        ASSERT_TRUE(cierra(40)) << mensajes().back().text.toStdString();
        EXPECT_EQ(asientos(), caso.asientos);

        // Each line posted alone under the same number writes the same.
        sql(QStringLiteral("DELETE FROM MV_ASIENTOS WHERE TC = 'AJP'"));
        sql(QStringLiteral("DELETE FROM AUX_NRO_ASIENTO"));
        previa();
        posteaLineaPorLinea(QStringLiteral("000100000007X"), 40);
        EXPECT_EQ(asientos(), caso.asientos);

        // The month's next posting takes the number after.
        ASSERT_TRUE(cierra(41)) << mensajes().back().text.toStdString();
        EXPECT_EQ(numero(QStringLiteral("SELECT MIN([NUMERO ASIENTO]) FROM MV_ASIENTOS WHERE NUMERO = '00000008'")),
                  caso.siguiente);
        EXPECT_EQ(numero(QStringLiteral("SELECT MAX([NUMERO ASIENTO]) FROM MV_ASIENTOS WHERE NUMERO = '00000008'")),
                  caso.siguiente);
    }
    app::gPeriodo = 0;
}

// A line whose article code was stored in another form than the master's
// (trimmed, aligned the other way, with other leading blanks, as older
// programs wrote them) is read and posted as the master's codes meet it
// without their leading blanks; only a line whose article the master lacks
// (and that has nothing to post) is left out. Rows, entries, sequences and
// progress are those of posting each such line alone, on every engine and
// however the lines are read.
TEST_P(CierrePlanilla, LinesWhoseCodeIsStoredInAnotherFormArePostedAsTheOthers) {
    ASSERT_TRUE(listo());
    conAsientosDeStock();
    sql(QStringLiteral("INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, IDUNIDAD, COSTO, CUENTACONTABLEC) "
                       "VALUES ('AB-9', 'Vino', 'BOT', 4, '1.1.7')"));
    cabecera(30);
    // (article as stored, difference)
    const std::pair<QString, const char*> lineas[] = {
        {QStringLiteral("101"), "-3"},                         // trimmed
        {cod25(QStringLiteral("102")), "0"},                   // as the master's, nothing to post
        {QStringLiteral("AB-9").rightJustified(25), "2"},      // right-aligned, the master's left-aligned
        {QStringLiteral("   103"), "4"},                       // other leading blanks
        {QStringLiteral("999"), "0"},                          // not in the master in any form, nothing to post
        {cod25(QStringLiteral("103")), "1"},                   // as the master's
    };
    for (const auto& [articulo, diferencia] : lineas)
        sql(QStringLiteral("INSERT INTO PL_CONTARIOS (IDINVENTARIO, IDARTICULO, IDUNIDAD, STOCK, CONTEO1, CONTEO2, "
                           "DIFERENCIA, COSTO) VALUES (30, %1, 'UN', 0, 0, 0, %2, 1.5)")
                .arg(planillatest::q(articulo), QLatin1String(diferencia)));
    p_->IdInventario = QStringLiteral("30");
    p_->IdDeposito = QStringLiteral("1");
    p_->Fecha = QStringLiteral("31/01/2024");
    for (int tramo : {0, 2}) {
        SCOPED_TRACE(tramo);
        otraVezAbierta(30);
        QStringList estados;
        counts::OpcionesCierre o;
        o.lineasPorTramo = tramo;
        o.estado = [&](const QString& t) {
            if (t.startsWith(QStringLiteral("Actualizando de Stock... ")))
                estados << t.mid(25);
        };
        ui_->answer(ui::Yes).answer(ui::Yes).answer(ui::OK);
        ASSERT_TRUE(counts::CerrarPlanilla(*p_, o));
        EXPECT_EQ(estado(30), QStringLiteral("1|-1|000100000007X"));
        ASSERT_FALSE(estados.isEmpty());
        EXPECT_EQ(estados.back(), QStringLiteral("5 de 5"));
        const QStringList cierre = filasAjuste();
        ASSERT_EQ(cierre.size(), 4) << cierre.join(QLatin1Char('\n')).toStdString();
        for (const auto& [i, secuencia, articulo, descripcion] :
             {std::tuple{0, 2, cod25(QStringLiteral("101")), "Yerba"}, std::tuple{1, 4, QStringLiteral("AB-9"), "Vino"},
              std::tuple{2, 5, cod25(QStringLiteral("103")), "Harina"},
              std::tuple{3, 6, cod25(QStringLiteral("103")), "Harina"}}) {
            EXPECT_TRUE(cierre[i].contains(QStringLiteral("|SECUENCIA=%1|").arg(secuencia))) << cierre[i].toStdString();
            EXPECT_TRUE(cierre[i].contains(QStringLiteral("|IDARTICULO=%1|").arg(articulo))) << cierre[i].toStdString();
            EXPECT_TRUE(cierre[i].contains(QStringLiteral("|DESCRIPCION=%1|").arg(QLatin1String(descripcion))))
                << cierre[i].toStdString();
        }
        const std::string stock = filasDe("V_MV_STOCK"), entradas = filasDe("MV_ASIENTOS");
        // One entry; the last line's account and side stand already in it:
        // its amount goes to those rows.
        EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(DISTINCT [NUMERO ASIENTO]) FROM MV_ASIENTOS")), 1);
        EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM MV_ASIENTOS")), 5);

        sinPosteos();
        posteaLineaPorLinea(QStringLiteral("000100000007X"), 30);
        EXPECT_EQ(filasDe("V_MV_STOCK"), stock);
        EXPECT_EQ(filasDe("MV_ASIENTOS"), entradas);
    }
    app::gPeriodo = 0;
}

// A date or depot typed in the window and never accepted (accepting reads
// the lines' stock again) does not reach the adjustment: it is dated and
// placed as the sheet is stored.
TEST_P(CierrePlanilla, TheAdjustmentTakesTheStoredDateAndDepotNotOnesTypedAndNeverAccepted) {
    ASSERT_TRUE(listo());
    planillaDiez();
    p_->Fecha = QStringLiteral("15/02/2024");
    p_->IdDeposito = QStringLiteral("2");
    ui_->answer(ui::Yes).answer(ui::Yes).answer(ui::OK);
    ASSERT_TRUE(counts::CerrarPlanilla(*p_));
    const auto m = mensajes();
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[1].text, QStringLiteral("Esto causará un ajuste del Stock del depósito: 1\r\n¿Confirma?"));
    EXPECT_EQ(numero(kSi), 2);
    EXPECT_EQ(numero(kSi + QStringLiteral(" AND IDDEPOSITO = '   1' AND FECHA >= {d '2024-01-31'} AND FECHA < {d '2024-02-01'}")), 2);
}

TEST_P(CierrePlanilla, DeclinedConfirmationsAndAnEmptySheetChangeNothing) {
    ASSERT_TRUE(listo());
    planillaDiez();
    for (const auto& respuestas : {std::vector<int>{ui::No}, std::vector<int>{ui::Yes, ui::No}}) {
        for (int r : respuestas)
            ui_->answer(r);
        EXPECT_FALSE(counts::CerrarPlanilla(*p_));
        EXPECT_EQ(mensajes().size(), respuestas.size());
        EXPECT_EQ(estado(10), QStringLiteral("0|0|"));
        EXPECT_EQ(numero(kSi), 0);
        EXPECT_EQ(libro(), 7);
    }

    // Lines only of articles missing from the master, without a difference:
    // nothing to close.
    cabecera(11);
    linea(11, QStringLiteral("999"), 5, 5);
    p_->IdInventario = QStringLiteral("11");
    ui_->answer(ui::Yes).answer(ui::Yes).answer(ui::OK);
    EXPECT_FALSE(counts::CerrarPlanilla(*p_));
    const auto m = mensajes();
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[2].text, QStringLiteral("IMPOSIBLE CERRAR LA PLANILLA NÚMERO: 11\r\nNO TIENE CONTENIDO!!!"));
    EXPECT_EQ(m[2].title, QStringLiteral("Aviso al Usuario"));
    EXPECT_EQ(estado(11), QStringLiteral("0|0|"));
    EXPECT_EQ(libro(), 7);
}

TEST_P(CierrePlanilla, ArticlesInOtherOpenSheetsOfTheDepotAreMarkedAndTheUserMayStop) {
    ASSERT_TRUE(listo());
    planillaDiez();
    cabecera(13);
    linea(13, QStringLiteral("103"), 0, 1);
    cabecera(12);
    linea(12, QStringLiteral("101"), 0, 1);
    linea(12, QStringLiteral("103"), 0, 1);
    cabecera(14, QStringLiteral("   1"), QStringLiteral("2024-01-31"), 1, -1);   // closed
    linea(14, QStringLiteral("101"), 0, 1);
    cabecera(15, QStringLiteral("   2"));   // another depot
    linea(15, QStringLiteral("101"), 0, 1);
    cabecera(16);
    linea(16, QStringLiteral("102"), 0, 1);   // 102 has no difference on sheet 10

    ui_->answer(ui::Yes).answer(ui::Yes);
    EXPECT_FALSE(counts::CerrarPlanilla(*p_));
    auto m = mensajes();
    ASSERT_EQ(m.size(), 2u);
    // 101 finds 12; 103 finds 12 first as well (its first row), so 12 alone.
    EXPECT_EQ(m[1].text,
              QStringLiteral("Los artículos correspondientes al depósito seleccionado se encuentran en la planilla nro: 12.\r\n"
                             "Se los han marcado en rojo para su control, si ajusta esta planilla no se tiene en cuenta el "
                             "conteo del mismo articulo en las otras planillas ingresada\r\n\r\n"
                             "-Desea verificar los datos antes de grabar...?"));
    EXPECT_EQ(m[1].title, QStringLiteral("Aviso al Operador"));
    EXPECT_EQ(m[1].buttons, ui::Buttons::YesNo);
    const auto rojo = [&](int r) {
        grilla_.setRow(r);
        grilla_.setCol(1);
        return grilla_.CellBackColor() == 255u;
    };
    EXPECT_TRUE(rojo(1));
    EXPECT_FALSE(rojo(2));
    EXPECT_TRUE(rojo(3));
    EXPECT_EQ(estado(10), QStringLiteral("0|0|"));
    EXPECT_EQ(libro(), 7);

    // Two sheets found; No goes on to the second confirmation.
    sql(QStringLiteral("DELETE FROM PL_CONTARIOS WHERE IDINVENTARIO = 12 AND IDARTICULO = %1").arg(planillatest::q(cod25(QStringLiteral("103")))));
    ui_->answer(ui::Yes).answer(ui::No).answer(ui::No);
    EXPECT_FALSE(counts::CerrarPlanilla(*p_));
    m = mensajes();
    ASSERT_EQ(m.size(), 3u);
    EXPECT_TRUE(m[1].text.contains(QStringLiteral("se encuentran en las planillas nros: 12, 13.\r\n"))) << m[1].text.toStdString();
    EXPECT_TRUE(m[2].text.startsWith(QStringLiteral("Esto causará un ajuste")));
}

TEST_P(CierrePlanilla, AFailureMidwayRollsEverythingBackAndTheSheetStaysOpen) {
    // On SQLite the number was already taken when the row is refused: the
    // number book goes back with the rest.
    ASSERT_TRUE(listo());
    planillaDiez();
    rechazaStockDe(QStringLiteral("103"));   // after 101 was posted
    ui_->answer(ui::Yes).answer(ui::Yes).answer(ui::OK).answer(ui::OK);
    EXPECT_FALSE(counts::CerrarPlanilla(*p_));
    const auto m = mensajes();
    ASSERT_EQ(m.size(), 4u);
    EXPECT_TRUE(m[2].text.contains(QStringLiteral("fila rechazada"))) << m[2].text.toStdString();
    EXPECT_EQ(m[3].text, QStringLiteral("Se produjo un error al grabar el movimiento de stock"));
    EXPECT_EQ(m[3].title, QStringLiteral("Atencion"));
    EXPECT_EQ(m[3].icon, ui::Icon::Critical);
    EXPECT_TRUE(p_->ErrorValidacion);
    EXPECT_EQ(estado(10), QStringLiteral("0|0|"));
    EXPECT_EQ(numero(kSi), 0);
    EXPECT_EQ(libro(), 7);

    // Once the database accepts the rows, the same number closes it.
    aceptaRechazo();
    ui_->answer(ui::Yes).answer(ui::Yes).answer(ui::OK);
    EXPECT_TRUE(counts::CerrarPlanilla(*p_));
    EXPECT_EQ(estado(10), QStringLiteral("1|-1|000100000007X"));
    EXPECT_EQ(numero(kSi), 2);
}

TEST_P(CierrePlanilla, ALargeSheetWritesEveryRowInOrderAndARefusedOneAmongThemKeepsNone) {
    // More lines than one statement carries: full statements and a last,
    // shorter one; the refused row sits inside a full one.
    ASSERT_TRUE(listo());
    cabecera(30);
    QStringList valores;
    for (int i = 1; i <= 100; ++i)
        valores << QStringLiteral("(30, %1, 'UN', 0, %2, 0, %2, 1)")
                       .arg(planillatest::q(cod25(i == 60 ? QStringLiteral("103") : i % 2 ? QStringLiteral("101")
                                                                                            : QStringLiteral("102"))))
                       .arg(i);
    sql(QStringLiteral("INSERT INTO PL_CONTARIOS (IDINVENTARIO, IDARTICULO, IDUNIDAD, STOCK, CONTEO1, CONTEO2, DIFERENCIA, "
                       "COSTO) VALUES ")
        + valores.join(QLatin1Char(',')));
    p_->IdInventario = QStringLiteral("30");
    p_->IdDeposito = QStringLiteral("1");
    p_->Fecha = QStringLiteral("31/01/2024");
    rechazaStockDe(QStringLiteral("103"));
    // The lines are read a few at a time: the refused row comes in a later
    // stretch than the rows already written, which go back all the same.
    counts::OpcionesCierre o;
    o.lineasPorTramo = 7;
    ui_->answer(ui::Yes).answer(ui::Yes).answer(ui::OK).answer(ui::OK);
    EXPECT_FALSE(counts::CerrarPlanilla(*p_, o));
    const auto m = mensajes();
    ASSERT_EQ(m.size(), 4u);
    EXPECT_TRUE(m[2].text.contains(QStringLiteral("fila rechazada"))) << m[2].text.toStdString();
    EXPECT_EQ(m[2].icon, ui::Icon::Critical);
    EXPECT_EQ(m[2].title, QStringLiteral("Aviso al operador"));
    EXPECT_EQ(m[3].text, QStringLiteral("Se produjo un error al grabar el movimiento de stock"));
    EXPECT_EQ(estado(30), QStringLiteral("0|0|"));
    EXPECT_EQ(numero(kSi), 0);
    EXPECT_EQ(libro(), 7);

    aceptaRechazo();
    QStringList estados;
    o.estado = [&](const QString& t) { estados << t; };
    ui_->answer(ui::Yes).answer(ui::Yes).answer(ui::OK);
    ASSERT_TRUE(counts::CerrarPlanilla(*p_, o));
    EXPECT_TRUE(estados.contains(QStringLiteral("Actualizando de Stock... 100 de 100")));
    QSqlQuery c(db::gBaseDatos().gCnn.database());
    ASSERT_TRUE(c.exec(QStringLiteral("SELECT SECUENCIA, CANTIDAD, IDARTICULO FROM V_MV_STOCK WHERE TC = 'AJP' ORDER BY ID")));
    int k = 0;
    while (c.next()) {
        ++k;
        EXPECT_EQ(c.value(0).toInt(), k + 1);   // the posting counts one more
        EXPECT_EQ(std::abs(c.value(1).toDouble()), k);
        EXPECT_EQ(c.value(2).toString().trimmed(), k == 60 ? QStringLiteral("103") : k % 2 ? QStringLiteral("101")
                                                                                            : QStringLiteral("102"));
    }
    EXPECT_EQ(k, 100);
    EXPECT_EQ(estado(30), QStringLiteral("1|-1|000100000007X"));
    // Renumbered seven at a time, every row carries the number taken.
    EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM V_MV_STOCK WHERE TC = 'AJP' AND IDCOMPROBANTE = '000100000007X'")),
              100);
}

TEST_P(CierrePlanilla, WritesEveryColumnOfTheRowsOfTheLineByLinePosting) {
    // The closing reads the articles of its lines a stretch at a time; the
    // rows are those of the posting handed each line alone, reading the
    // master itself. Stretches of three lines put the line missing from the
    // master and the article met twice in different stretches.
    ASSERT_TRUE(listo());
    planillaVeinte();
    counts::OpcionesCierre o;
    o.lineasPorTramo = 3;
    ui_->answer(ui::Yes).answer(ui::Yes).answer(ui::OK);
    ASSERT_TRUE(counts::CerrarPlanilla(*p_, o));
    const QStringList cierre = filasAjuste();
    // Posted: 101, 104, 102's 0.00001, AB-9, 106, 101 again and ab-9, the
    // 1st, 4th, 5th, 6th, 7th, 8th and 9th lines read (the sequence is one
    // more).
    ASSERT_EQ(cierre.size(), 7) << cierre.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(cierre[0].contains(QStringLiteral("|SECUENCIA=2|"))) << cierre[0].toStdString();
    EXPECT_TRUE(cierre[2].contains(QStringLiteral("|SECUENCIA=6|"))) << cierre[2].toStdString();
    EXPECT_TRUE(cierre[3].contains(QStringLiteral("|SECUENCIA=7|"))) << cierre[3].toStdString();
    EXPECT_TRUE(cierre[5].contains(QStringLiteral("|SECUENCIA=9|"))) << cierre[5].toStdString();
    // What the master gives: the supplier account, and the cost of a line without one.
    EXPECT_TRUE(cierre[1].contains(QStringLiteral("|CUENTAPROVEEDOR=PROV7|"))) << cierre[1].toStdString();
    EXPECT_TRUE(cierre[1].contains(QStringLiteral("|COSTO=3.333"))) << cierre[1].toStdString();
    EXPECT_TRUE(cierre[5].contains(QStringLiteral("|COSTO=2.5|"))) << cierre[5].toStdString();
    EXPECT_TRUE(cierre[3].contains(QStringLiteral("|DESCRIPCION=Vino tinto de mesa|"))) << cierre[3].toStdString();
    EXPECT_TRUE(cierre[6].contains(QStringLiteral("|SECUENCIA=10|"))) << cierre[6].toStdString();
    EXPECT_TRUE(cierre[6].contains(QStringLiteral("|IDARTICULO=ab-9|"))) << cierre[6].toStdString();
    // A difference of more decimals than an amount is posted as counted.
    EXPECT_DOUBLE_EQ(numero(QStringLiteral("SELECT CANTIDAD FROM V_MV_STOCK WHERE SECUENCIA = 6")), 0.00001);
    EXPECT_DOUBLE_EQ(numero(QStringLiteral("SELECT CANTIDADUD FROM V_MV_STOCK WHERE SECUENCIA = 6")), 0.00001);

    sql(QStringLiteral("DELETE FROM V_MV_STOCK WHERE TC = 'AJP'"));
    posteaLineaPorLinea(QStringLiteral("000100000007X"));
    EXPECT_EQ(filasAjuste().join(QLatin1Char('\n')).toStdString(), cierre.join(QLatin1Char('\n')).toStdString());
}

// The progress counts the lines read with their article's master row: a
// line whose article is missing from the master (without a difference) is
// not among them, one written in another case than the master's code is.
// Once the missing article is in the master, its line is counted too.
TEST_P(CierrePlanilla, TheProgressCountsTheLinesWhoseArticleIsInTheMaster) {
    ASSERT_TRUE(listo());
    planillaVeinte();
    struct Caso {
        bool altaDel999;
        int tramo;
        const char* ultimo;
        int filas;
    };
    for (const Caso& caso : {Caso{false, 0, "9 de 9", 7}, Caso{false, 3, "9 de 9", 7}, Caso{true, 0, "10 de 10", 7},
                             Caso{true, 4, "10 de 10", 7}}) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(caso.altaDel999).arg(caso.tramo).toStdString());
        if (caso.altaDel999 && numero(QStringLiteral("SELECT COUNT(*) FROM V_MA_ARTICULOS WHERE IDARTICULO = %1")
                                          .arg(planillatest::q(cod25(QStringLiteral("999"))))) == 0)
            sql(QStringLiteral("INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, IDUNIDAD, COSTO) VALUES (%1, 'Sal', "
                               "'UN', 1)")
                    .arg(planillatest::q(cod25(QStringLiteral("999")))));
        sql(QStringLiteral("DELETE FROM V_MV_STOCK WHERE TC = 'AJP'"));
        sql(QStringLiteral("UPDATE PL_CONTARIOScab SET FINALIZADA = 0, CONSOLIDADO = 0, AJUSTESTOCK = '' WHERE IDINVENTARIO = 20"));
        QStringList estados;
        counts::OpcionesCierre o;
        o.lineasPorTramo = caso.tramo;
        o.estado = [&](const QString& t) {
            if (t.startsWith(QStringLiteral("Actualizando de Stock... ")))
                estados << t.mid(25);
        };
        ui_->answer(ui::Yes).answer(ui::Yes).answer(ui::OK);
        ASSERT_TRUE(counts::CerrarPlanilla(*p_, o));
        ASSERT_FALSE(estados.isEmpty());
        // "1 de 9" first, "9 de 9" last.
        EXPECT_EQ(estados.front().section(QLatin1Char(' '), 1).toStdString(),
                  QString::fromLatin1(caso.ultimo).section(QLatin1Char(' '), 1).toStdString());
        EXPECT_EQ(estados.back().toStdString(), caso.ultimo);
        EXPECT_EQ(numero(kSi), caso.filas);
    }
}

// What the closing stores, keys included, is what the posting of each line
// under the number stores: the stock rows (kept aside on a server and
// written at the end), their order and keys, the accounting entries, with
// a line without a difference, a null difference, a line missing from the
// master, negative and positive differences, null and set costs, an
// article met twice and a code in another case than the master's.
TEST_P(CierrePlanilla, StoresTheRowsAndEntriesOfThePostingOfEachLineUnderTheNumberKeysIncluded) {
    ASSERT_TRUE(listo());
    conAsientosDeStock();
    planillaVeinte();
    // Every article of the sheet has its inventory account.
    sql(QStringLiteral("UPDATE V_MA_ARTICULOS SET CUENTACONTABLEC = '1.1.7' WHERE CUENTACONTABLEC IS NULL"));
    // Each row's automatic lot is taken after reading the highest lot
    // stored: the rows kept aside are not read, and need not be.
    sql(QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', 'AsignacionAutomaticaDeLoteING', 'NO')"));
    struct Caso {
        int tramo;
        bool asientos, lotes;
    };
    for (const Caso& caso : {Caso{0, true, false}, Caso{3, false, false}, Caso{0, true, true}}) {
        const auto [tramo, asientos, lotes] = caso;
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(tramo).arg(asientos).arg(lotes).toStdString());
        sql(QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = '%1' WHERE CLAVE = 'AsientosXStock'")
                .arg(asientos ? QStringLiteral("SI") : QStringLiteral("NO")));
        sql(QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = '%1' WHERE CLAVE = 'AsignacionAutomaticaDeLoteING'")
                .arg(lotes ? QStringLiteral("SI") : QStringLiteral("NO")));
        otraVezAbierta(20);
        counts::OpcionesCierre o;
        o.lineasPorTramo = tramo;
        ui_->answer(ui::Yes).answer(ui::Yes).answer(ui::OK);
        ASSERT_TRUE(counts::CerrarPlanilla(*p_, o));
        EXPECT_EQ(estado(20), QStringLiteral("1|-1|000100000007X"));
        EXPECT_EQ(libro(), 8);
        const std::string stock = filasDe("V_MV_STOCK", true), entradas = filasDe("MV_ASIENTOS", true);
        EXPECT_EQ(numero(kSi), 7);
        EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM MV_ASIENTOS")) > 0, asientos);
        // Only the lines that come into stock take a lot: 104, 102's 0.00001,
        // 106, 101's second line and ab-9.
        EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(DISTINCT NROLOTE) FROM V_MV_STOCK WHERE LTRIM(RTRIM(NROLOTE)) <> ''")),
                  lotes ? 5 : 0);
        EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM V_MV_STOCK WHERE CANTIDAD < 0 AND NROLOTE IS NOT NULL")), 0);

        sinPosteos();
        posteaLineaPorLinea(QStringLiteral("000100000007X"));
        EXPECT_EQ(filasDe("V_MV_STOCK", true), stock);
        EXPECT_EQ(filasDe("MV_ASIENTOS", true), entradas);
    }
    app::gPeriodo = 0;
}

// A sheet whose articles have an inventory account each writes an entry
// row per article and side, more than one statement carries, all under the
// adjustment's one entry number, which balances: keys, numbers, sequences
// and amounts are those of posting each line alone, however the lines are
// read.
TEST_P(CierrePlanilla, ASheetOfAnAccountPerArticleStoresOneBalancedEntryAsItsLinesPostedAlone) {
    ASSERT_TRUE(listo());
    conAsientosDeStock();
    cabecera(50);
    QStringList articulos, lineas;
    for (int i = 1; i <= 130; ++i) {
        const QString codigo = planillatest::q(cod25(QString::number(1000 + i)));
        articulos << QStringLiteral("(%1, 'Art %2', 'UN', %3, '1.2.%2')").arg(codigo).arg(i).arg(i % 7 + 0.5);
        // Now over, now short, a line in ten as booked, an article in eleven twice.
        lineas << QStringLiteral("(50, %1, 'UN', 0, 0, 0, %2, %3)")
                      .arg(i % 11 ? codigo : planillatest::q(cod25(QStringLiteral("1001"))))
                      .arg(i % 10 ? (i % 3 ? i % 5 + 1 : -(i % 4 + 1)) : 0)
                      .arg(i % 4 + 0.25);
    }
    sql(QStringLiteral("INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, IDUNIDAD, COSTO, CUENTACONTABLEC) VALUES ")
        + articulos.join(QLatin1Char(',')));
    sql(QStringLiteral("INSERT INTO PL_CONTARIOS (IDINVENTARIO, IDARTICULO, IDUNIDAD, STOCK, CONTEO1, CONTEO2, DIFERENCIA, "
                       "COSTO) VALUES ")
        + lineas.join(QLatin1Char(',')));
    enVentana(50);
    for (int tramo : {0, 40}) {
        SCOPED_TRACE(tramo);
        otraVezAbierta(50);
        counts::OpcionesCierre o;
        o.lineasPorTramo = tramo;
        ui_->answer(ui::Yes).answer(ui::Yes).answer(ui::OK);
        ASSERT_TRUE(counts::CerrarPlanilla(*p_, o)) << mensajes().back().text.toStdString();
        const std::string entradas = filasDe("MV_ASIENTOS", true);
        EXPECT_GT(numero(QStringLiteral("SELECT COUNT(*) FROM MV_ASIENTOS")), 100);
        EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(DISTINCT [NUMERO ASIENTO]) FROM MV_ASIENTOS")), 1);
        EXPECT_EQ(descuadrados(), 0);

        sinPosteos();
        posteaLineaPorLinea(QStringLiteral("000100000007X"), 50);
        EXPECT_EQ(filasDe("MV_ASIENTOS", true), entradas);
    }
    app::gPeriodo = 0;
}

// A row the database refuses only when it reaches V_MV_STOCK (a server
// checks the rows kept aside there, at the end, as it checks a text's
// length) is told as the posting tells a refused row; the closing goes back
// whole, the number book too, and the same closing then goes through.
TEST_P(CierrePlanilla, ARowRefusedByACheckOfTheStockTableIsToldAsThePostingTellsItAndNothingIsKept) {
    ASSERT_TRUE(listo());
    planillaVeinte();
    if (GetParam() == sql::Engine::SQLite)
        rechazaStockDe(QStringLiteral("104"));
    else
        nativo(QStringLiteral("ALTER TABLE V_MV_STOCK ADD CONSTRAINT rechaza CHECK (CANTIDAD <> 4.5)"));
    ui_->answer(ui::Yes).answer(ui::Yes).answer(ui::OK).answer(ui::OK);
    EXPECT_FALSE(counts::CerrarPlanilla(*p_));
    const auto m = mensajes();
    ASSERT_EQ(m.size(), 4u);
    EXPECT_TRUE(m[2].text.contains(GetParam() == sql::Engine::SQLite ? QStringLiteral("fila rechazada")
                                                                     : QStringLiteral("rechaza")))
        << m[2].text.toStdString();
    EXPECT_EQ(m[2].icon, ui::Icon::Critical);
    EXPECT_EQ(m[2].title, QStringLiteral("Aviso al operador"));
    EXPECT_EQ(m[3].text, QStringLiteral("Se produjo un error al grabar el movimiento de stock"));
    EXPECT_EQ(m[3].icon, ui::Icon::Critical);
    EXPECT_TRUE(p_->ErrorValidacion);
    EXPECT_EQ(estado(20), QStringLiteral("0|0|"));
    EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM V_MV_STOCK")), 0);
    EXPECT_EQ(libro(), 7);

    if (GetParam() == sql::Engine::SQLite)
        aceptaRechazo();
    else
        nativo(QStringLiteral("ALTER TABLE V_MV_STOCK DROP CONSTRAINT rechaza"));
    ui_->answer(ui::Yes).answer(ui::Yes).answer(ui::OK);
    ASSERT_TRUE(counts::CerrarPlanilla(*p_));
    EXPECT_EQ(estado(20), QStringLiteral("1|-1|000100000007X"));
    EXPECT_EQ(numero(kSi), 7);
}

TEST_P(CierrePlanilla, MergedPostingOrRunningSheetsAreNotClosedAgain) {
    ASSERT_TRUE(listo());
    struct Caso {
        int finalizada, consolidado;
        const char* mensaje;
    };
    const Caso casos[] = {
        {1, 20, "La planilla número: 30 ya fue consolidada en la planilla 20; no se puede cerrar de nuevo."},
        {0, -2, "La planilla número: 30 tiene un cierre en curso o sin terminar (ajuste 000100000003X).\r\n"
                "No se puede cerrar de nuevo."},
    };
    for (const Caso& c : casos) {
        sql(QStringLiteral("DELETE FROM PL_CONTARIOScab"));
        cabecera(30, QStringLiteral("   1"), QStringLiteral("2024-01-31"), c.finalizada, c.consolidado,
                 QStringLiteral("000100000003X"));
        linea(30, QStringLiteral("101"), 0, 5);
        p_->IdInventario = QStringLiteral("30");
        p_->IdDeposito = QStringLiteral("1");
        p_->Fecha = QStringLiteral("31/01/2024");
        ui_->answer(ui::OK);
        EXPECT_FALSE(counts::CerrarPlanilla(*p_));
        const auto m = mensajes();
        ASSERT_EQ(m.size(), 1u);
        EXPECT_EQ(m[0].text, QString::fromUtf8(c.mensaje));
        EXPECT_EQ(numero(kSi), 0);
        // The window, which showed it open, shows it read-only from now on.
        EXPECT_TRUE(p_->PlanillaFinalizada);
        p_->PlanillaFinalizada = false;
    }

    // A second start while the closing runs does nothing.
    sql(QStringLiteral("DELETE FROM PL_CONTARIOScab"));
    planillaDiez();
    counts::OpcionesCierre o;
    int reentradas = 0;
    o.estado = [&](const QString&) {
        if (reentradas++ == 0) {
            EXPECT_FALSE(counts::CerrarPlanilla(*p_));
        }
    };
    ui_->answer(ui::Yes).answer(ui::Yes).answer(ui::OK);
    EXPECT_TRUE(counts::CerrarPlanilla(*p_, o));
    EXPECT_EQ(mensajes().size(), 3u);
    EXPECT_EQ(numero(kSi), 2);
}

// A line counted with a difference whose article was taken out of the
// master could never be posted afterwards: the closing is refused, naming
// it, and nothing is kept, with entries or without, however the lines are
// read; once the article is back, the sheet closes with every difference.
TEST_P(CierrePlanilla, ALineWhoseArticleLeftTheMasterRefusesTheClosingByNameAndKeepsNothing) {
    ASSERT_TRUE(listo());
    cabecera(80);
    linea(80, QStringLiteral("101"), 5, 7);
    linea(80, QStringLiteral("103"), 0, 5);
    linea(80, QStringLiteral("401"), 10, 6);
    enVentana(80);
    const QString rechazo = QStringLiteral(
        "No se puede cerrar la planilla número: 80: el artículo de esta línea ya no está en el maestro de artículos y "
        "su diferencia no se puede ajustar: 401 (diferencia -4).\r\nNo se cerró la planilla; no se grabó nada.");
    for (bool conAsientos : {false, true}) {
        for (int tramo : {0, 2}) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(conAsientos).arg(tramo).toStdString());
            otraVezAbierta(80);
            asientosDeStock(conAsientos);
            counts::OpcionesCierre o;
            o.lineasPorTramo = tramo;
            ui_->answer(ui::Yes).answer(ui::Yes).answer(ui::OK);
            EXPECT_FALSE(counts::CerrarPlanilla(*p_, o));
            const auto m = mensajes();
            ASSERT_EQ(m.size(), 3u);
            EXPECT_EQ(m[2].text, rechazo);
            EXPECT_EQ(m[2].title, QStringLiteral("Aviso al Usuario"));
            EXPECT_EQ(m[2].icon, ui::Icon::Exclamation);
            EXPECT_EQ(estado(80), QStringLiteral("0|0|"));
            EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM V_MV_STOCK")), 0);
            EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM MV_ASIENTOS")), 0);
            EXPECT_EQ(libro(), 7);

            articulo(QStringLiteral("401"), QStringLiteral("Polenta"), QStringLiteral("7790001000401"),
                     QStringLiteral("NULL"));
            sql(QStringLiteral("UPDATE V_MA_ARTICULOS SET CUENTACONTABLEC = '1.1.5'"));
            ui_->answer(ui::Yes).answer(ui::Yes).answer(ui::OK);
            ASSERT_TRUE(counts::CerrarPlanilla(*p_, o)) << mensajes().back().text.toStdString();
            EXPECT_EQ(estado(80), QStringLiteral("1|-1|000100000007X"));
            EXPECT_EQ(numero(kSi), 3);
            compruebaCierre(80, conAsientos);
            EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM MV_ASIENTOS")) > 0, conAsientos);
            mensajes();
            sql(QStringLiteral("DELETE FROM V_MA_ARTICULOS WHERE IDARTICULO = %1").arg(planillatest::q(cod25(QStringLiteral("401")))));
        }
    }
    app::gPeriodo = 0;
}

// With automatic lots, only what the count finds over the book comes in
// under a new lot: a shortage comes out of stock without one, as with the
// setting off, and no lot that held nothing goes below zero. One lot number
// is taken for a closing's surplus, none for a closing without one.
TEST_P(CierrePlanilla, WithAutomaticLotsOnlyASurplusTakesANewLot) {
    ASSERT_TRUE(listo());
    sql(QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', "
                       "'AsignacionAutomaticaDeLoteING', 'SI')"));
    // 101 holds 10, all in lot L1.
    sql(QStringLiteral("INSERT INTO V_MV_STOCK (TC, IDCOMPROBANTE, IDARTICULO, IDDEPOSITO, NROLOTE, CANTIDAD, CANTIDADUD, "
                       "IDUNIDADBASE, FECHA) VALUES ('SI', '000100000001X', %1, '   1', 'L1', 10, 10, 'UN', {d '2024-01-02'})")
            .arg(planillatest::q(cod25(QStringLiteral("101")))));
    const auto lote = [&](const QString& articulo, const QString& nroLote) {
        return numero(QStringLiteral("SELECT CANTIDAD FROM STK_SERIES_Y_LOTES WHERE IDARTICULO = %1 AND NROLOTE = %2")
                          .arg(planillatest::q(cod25(articulo)), planillatest::q(nroLote)));
    };
    const QString loteUno = cod25(QStringLiteral("1"));
    for (bool conAsientos : {false, true}) {
        SCOPED_TRACE(conAsientos);
        asientosDeStock(conAsientos);
        sql(QStringLiteral("DELETE FROM V_MV_STOCK WHERE TC = 'AJP'"));
        sql(QStringLiteral("DELETE FROM MV_ASIENTOS"));
        sql(QStringLiteral("DELETE FROM AUX_NRO_LOTE"));
        sql(QStringLiteral("DELETE FROM PL_CONTARIOScab"));
        sql(QStringLiteral("DELETE FROM PL_CONTARIOS"));
        sql(QStringLiteral("UPDATE V_TA_CPTE SET X_ULTIMO_NRO = 7 WHERE CODIGO = 'AJP'"));
        // 101 counted 7 (3 short), 103 counted 4 (4 over).
        cabecera(81);
        linea(81, QStringLiteral("101"), 10, 7);
        linea(81, QStringLiteral("103"), 0, 4);
        enVentana(81);
        ui_->answer(ui::Yes).answer(ui::Yes).answer(ui::OK);
        ASSERT_TRUE(counts::CerrarPlanilla(*p_)) << mensajes().back().text.toStdString();
        compruebaCierre(81, conAsientos);
        const QString w = QStringLiteral(" FROM V_MV_STOCK WHERE TC = 'AJP' AND IDARTICULO = %1");
        EXPECT_TRUE(valor(QStringLiteral("SELECT NROLOTE") + w.arg(planillatest::q(cod25(QStringLiteral("101"))))).isNull());
        EXPECT_EQ(valor(QStringLiteral("SELECT NROLOTE") + w.arg(planillatest::q(cod25(QStringLiteral("103"))))).text(), loteUno);
        EXPECT_EQ(lote(QStringLiteral("101"), QStringLiteral("L1")), 10);
        EXPECT_EQ(lote(QStringLiteral("101"), loteUno), -999);   // no such lot
        EXPECT_EQ(lote(QStringLiteral("103"), loteUno), 4);
        EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM STK_SERIES_Y_LOTES WHERE NROLOTE IS NOT NULL AND CANTIDAD < 0")),
                  0);
        EXPECT_EQ(numero(QStringLiteral("SELECT SUM(CANTIDADUD) FROM V_MV_STOCK WHERE IDARTICULO = %1")
                             .arg(planillatest::q(cod25(QStringLiteral("101"))))),
                  7);
        EXPECT_EQ(numero(QStringLiteral("SELECT MAX(ULTIMO) FROM AUX_NRO_LOTE")), 1);

        // A sheet with a shortage only takes no lot number.
        cabecera(82);
        linea(82, QStringLiteral("101"), 7, 5);
        enVentana(82);
        ui_->answer(ui::Yes).answer(ui::Yes).answer(ui::OK);
        ASSERT_TRUE(counts::CerrarPlanilla(*p_)) << mensajes().back().text.toStdString();
        compruebaCierre(82, conAsientos);
        EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM V_MV_STOCK WHERE TC = 'AJP' AND NROLOTE IS NOT NULL")), 1);
        EXPECT_EQ(numero(QStringLiteral("SELECT MAX(ULTIMO) FROM AUX_NRO_LOTE")), 1);
        mensajes();
    }
    app::gPeriodo = 0;
}

// With entries on, the entries carry the value of every stock row at the
// row's own cost (a line without a cost takes the master's, its entry too);
// a row whose value no entry could carry (its article, or the motive,
// without an account) refuses the closing, naming it, and nothing is kept.
// With entries off the same sheet closes.
TEST_P(CierrePlanilla, WithEntriesEveryRowsValueIsBookedOrTheClosingIsRefusedByName) {
    ASSERT_TRUE(listo());
    cabecera(84);
    lineaDiferencia(84, "101", "2", "0");       // at the master's 2.5: 5
    lineaDiferencia(84, "103", "-4.8", "NULL"); // at the master's 2.5: -12
    lineaDiferencia(84, "102", "8", "2.5");     // 20
    enVentana(84);
    const QString noSeCerro = QStringLiteral("\r\nNo se cerró la planilla; no se grabó nada.");
    struct Caso {
        bool asientos;
        const char* cuenta102;
        const char* cuentaMotivo;
        QString rechazo;
    };
    const Caso casos[] = {
        {true, "'1.1.5'", "'5.1.1'", QString()},
        {true, "NULL", "'5.1.1'",
         QStringLiteral("El artículo 102 no tiene cuenta contable de inventario: el asiento del movimiento de stock no "
                        "podría llevar su valor.")
             + noSeCerro},
        {true, "'1.1.5'", "NULL",
         QStringLiteral("El motivo de stock 2 (Inventario) no tiene cuenta contable: sin ella no se puede generar el "
                        "asiento contable del movimiento de stock.")
             + noSeCerro},
        {false, "NULL", "NULL", QString()},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(caso.asientos).arg(QLatin1String(caso.cuenta102),
                                                                         QLatin1String(caso.cuentaMotivo))
                         .toStdString());
        otraVezAbierta(84);
        asientosDeStock(caso.asientos);
        sql(QStringLiteral("UPDATE V_MA_ARTICULOS SET CUENTACONTABLEC = %1 WHERE IDARTICULO = %2")
                .arg(QLatin1String(caso.cuenta102), planillatest::q(cod25(QStringLiteral("102")))));
        sql(QStringLiteral("UPDATE V_TA_MOTIVOSTOCK SET CUENTACONTABLE = %1").arg(QLatin1String(caso.cuentaMotivo)));
        ui_->answer(ui::Yes).answer(ui::Yes).answer(ui::OK);
        const bool cerrada = counts::CerrarPlanilla(*p_);
        const auto m = mensajes();
        ASSERT_EQ(m.size(), 3u);
        if (!caso.rechazo.isEmpty()) {
            EXPECT_FALSE(cerrada);
            EXPECT_EQ(m[2].text, caso.rechazo);
            EXPECT_EQ(m[2].icon, ui::Icon::Exclamation);
            EXPECT_EQ(estado(84), QStringLiteral("0|0|"));
            EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM V_MV_STOCK")), 0);
            EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM MV_ASIENTOS")), 0);
            EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM AUX_NRO_ASIENTO")), 0);
            EXPECT_EQ(libro(), 7);
            continue;
        }
        ASSERT_TRUE(cerrada) << m[2].text.toStdString();
        EXPECT_EQ(estado(84), QStringLiteral("1|-1|000100000007X"));
        // The rows take the master's cost where the line has none.
        EXPECT_EQ(numero(QStringLiteral("SELECT SUM(CANTIDAD * COSTO) FROM V_MV_STOCK WHERE TC = 'AJP'")), 13);
        compruebaCierre(84, caso.asientos);
        EXPECT_EQ(asientos(), caso.asientos ? "1|1|5.1.1|H|25|13|0001|00000007|X\n"
                                              "1|2|1.1.5|D|25|13|0001|00000007|X\n"
                                              "1|3|5.1.1|D|12|13|0001|00000007|X\n"
                                              "1|4|1.1.5|H|12|13|0001|00000007|X"
                                            : "");
    }
    app::gPeriodo = 0;
}

// A motive that no stock motive holds, and a number that the stored
// adjustments raise past its book's range, refuse the closing before
// anything is kept, the number book as it stood: the latter as a book at
// its last number does. With room again the next free number is taken.
TEST_P(CierrePlanilla, AnUnknownMotiveOrANumberPastItsBookRefusesTheClosing) {
    ASSERT_TRUE(listo());
    planillaDiez();
    for (bool conAsientos : {false, true}) {
        SCOPED_TRACE(conAsientos);
        asientosDeStock(conAsientos);
        counts::OpcionesCierre o;
        o.motivo = QStringLiteral("77");
        ui_->answer(ui::Yes).answer(ui::Yes).answer(ui::OK);
        EXPECT_FALSE(counts::CerrarPlanilla(*p_, o));
        const auto m = mensajes();
        ASSERT_EQ(m.size(), 3u);
        EXPECT_EQ(m[2].text, QStringLiteral("El motivo de stock 77 no existe.\r\nNo se cerró la planilla; no se grabó nada."));
        EXPECT_EQ(estado(10), QStringLiteral("0|0|"));
        EXPECT_EQ(numero(kSi), 0);
        EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM MV_ASIENTOS")), 0);
        EXPECT_EQ(libro(), 7);
    }
    asientosDeStock(false);

    // The book's last number is 8. Other sheets' adjustments 7 and 8 stand.
    for (const char* id : {"000100000007X", "000100000008X"})
        sql(QStringLiteral("INSERT INTO V_MV_STOCK (TC, IDCOMPROBANTE, IDARTICULO, IDDEPOSITO, CANTIDAD, CANTIDADUD, "
                           "IDCOMPROBANTE_ORIGEN, FECHA) VALUES ('AJP', '%1', %2, '   1', 1, 1, '99', {d '2024-01-02'})")
                .arg(QLatin1String(id), planillatest::q(cod25(QStringLiteral("102")))));
    const QStringList sinNumero{
        QStringLiteral("Todos los talonarios del comprobante AJP se encuentran utilizados, debe dar de alta un nuevo "
                       "talonario para el comprobante AJP"),
        QStringLiteral("No se pudo tomar un número de comprobante AJP."),
        QStringLiteral("Se produjo un error al grabar el movimiento de stock")};
    for (int ultimo : {8, 7}) {
        SCOPED_TRACE(ultimo);
        EXPECT_EQ(cierreSinNumero(QStringLiteral("AJP"), ultimo), sinNumero);
        EXPECT_EQ(estado(10), QStringLiteral("0|0|"));
        EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM V_MV_STOCK WHERE IDCOMPROBANTE_ORIGEN = '10'")), 0);
        EXPECT_EQ(libro(), ultimo);
    }
    sql(QStringLiteral("UPDATE V_TA_CPTE SET X_NRO_HASTA = 99999999 WHERE CODIGO = 'AJP'"));
    ui_->answer(ui::Yes).answer(ui::Yes).answer(ui::OK);
    ASSERT_TRUE(counts::CerrarPlanilla(*p_)) << mensajes().back().text.toStdString();
    EXPECT_EQ(estado(10), QStringLiteral("1|-1|000100000009X"));
    EXPECT_EQ(libro(), 10);
    compruebaCierre(10, false);
}

// A difference of more decimals than an amount is posted as the sheet holds
// it, down to one no amount can show: the rows add up to the counts.
TEST_P(CierrePlanilla, TheRowsCarryTheDifferencesAsCountedToTheirLastDecimal) {
    ASSERT_TRUE(listo());
    cabecera(85);
    linea(85, QStringLiteral("101"), 5, 6.23456);
    linea(85, QStringLiteral("103"), 2, 2.00004);
    enVentana(85);
    for (bool conAsientos : {false, true}) {
        SCOPED_TRACE(conAsientos);
        otraVezAbierta(85);
        asientosDeStock(conAsientos);
        ui_->answer(ui::Yes).answer(ui::Yes).answer(ui::OK);
        ASSERT_TRUE(counts::CerrarPlanilla(*p_)) << mensajes().back().text.toStdString();
        EXPECT_DOUBLE_EQ(cantidad(QStringLiteral("101")), 1.23456);
        EXPECT_DOUBLE_EQ(cantidad(QStringLiteral("103")), 0.00004);
        compruebaCierre(85, conAsientos);
    }
    app::gPeriodo = 0;
}

// The adjustment numbered through another type's books (NUM_AJP = AJUS):
// a number the stored adjustments raise past the book is told, word for
// word, as the book at its last number is, naming the type whose book is
// to be added.
TEST_P(CierrePlanilla, ANumberPastAnAliasBookIsToldAsTheAliasBookAtItsLastNumber) {
    ASSERT_TRUE(listo());
    planillaDiez();
    sql(QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', 'NUM_AJP', 'AJUS')"));
    sql(QStringLiteral("INSERT INTO V_TA_CPTE (CODIGO, TALONARIO, SISTEMA, LETRAS, A_SUC_DEFAULT, X_SUC_DEFAULT, "
                       "X_ULTIMO_NRO, X_NRO_DESDE, X_NRO_HASTA) VALUES ('AJUS', 1, 'STOCK', 'X', 1, 1, 7, 1, 8)"));
    for (const char* id : {"000100000007X", "000100000008X"})
        sql(QStringLiteral("INSERT INTO V_MV_STOCK (TC, IDCOMPROBANTE, IDARTICULO, IDDEPOSITO, CANTIDAD, CANTIDADUD, "
                           "IDCOMPROBANTE_ORIGEN, FECHA) VALUES ('AJP', '%1', %2, '   1', 1, 1, '99', {d '2024-01-02'})")
                .arg(QLatin1String(id), planillatest::q(cod25(QStringLiteral("102")))));
    QStringList enSuUltimo;
    for (int ultimo : {8, 7}) {
        SCOPED_TRACE(ultimo);
        const QStringList dichos = cierreSinNumero(QStringLiteral("AJUS"), ultimo);
        ASSERT_FALSE(dichos.isEmpty());
        EXPECT_EQ(dichos.front().toStdString(), "Todos los talonarios del comprobante AJUS se encuentran utilizados, "
                                                "debe dar de alta un nuevo talonario para el comprobante AJUS");
        if (ultimo == 8)
            enSuUltimo = dichos;
        else
            EXPECT_EQ(dichos.join(u'\n').toStdString(), enSuUltimo.join(u'\n').toStdString());
        EXPECT_EQ(estado(10), QStringLiteral("0|0|"));
        EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM V_MV_STOCK WHERE IDCOMPROBANTE_ORIGEN = '10'")), 0);
        EXPECT_EQ(numero(QStringLiteral("SELECT X_ULTIMO_NRO FROM V_TA_CPTE WHERE CODIGO = 'AJUS'")), ultimo);
    }
}

class ConsolidadoPlanillas : public CierrePlanilla {
protected:
    void SetUp() override {
        CierrePlanilla::SetUp();
        if (!listo())
            return;
        cabecera(21);
        linea(21, QStringLiteral("101"), 0, 3);
        linea(21, QStringLiteral("102"), 0, 2);
        cabecera(22);
        linea(22, QStringLiteral("101"), 0, 2);
        sql(QStringLiteral("UPDATE PL_CONTARIOS SET COSTO = 4 WHERE IDINVENTARIO = 22"));
        cabecera(23, QStringLiteral("   1"), QStringLiteral("2024-01-31"), 0, -2, QStringLiteral("000100000003X"));
        linea(23, QStringLiteral("101"), 0, 50);   // partly posted: never merged
        cabecera(24, QStringLiteral("   1"), QStringLiteral("2024-02-01"));
        linea(24, QStringLiteral("101"), 0, 70);   // another date
        cabecera(40, QStringLiteral("   2"));       // a higher number elsewhere
        movimiento(QStringLiteral("101"), QStringLiteral("   1"), QStringLiteral("2024-01-10"), 8);
        movimiento(QStringLiteral("101"), QStringLiteral("   1"), QStringLiteral("2024-02-10"), 100);
        lookup::instalaVentanaLista([this](lookup::DatosVentanaLista& v) {
            vista_ = v.sql;
            v.ValorDevuelto = eleccion_ ? vb::Value(QStringLiteral("31/01/2024")) : vb::Value(QString());
            v.Valores = eleccion_ ? lookup::Coleccion(QList<vb::Value>{vb::Value(QStringLiteral("   1"))}) : std::nullopt;
        });
    }
    QString vista_;
    bool eleccion_ = true;
};

TEST_P(ConsolidadoPlanillas, MergesTheOpenSheetsOfTheDepotAndDateIntoANewLockedSheet) {
    ASSERT_TRUE(listo());
    ui_->answerInput(QString());   // no date: the stock at the sheets' date
    counts::OpcionesConsolidado o;
    o.hoy = [] { return QDate(2024, 3, 1); };
    ASSERT_TRUE(counts::CierreConsolidado(*p_, o));
    EXPECT_TRUE(vista_.contains(QStringLiteral("where finalizada = 0 AND Consolidado = 0"))) << vista_.toStdString();
    EXPECT_EQ(p_->IdInventario, QStringLiteral("41"));
    EXPECT_EQ(estado(41), QStringLiteral("0|-1|"));
    EXPECT_EQ(valor(QStringLiteral("SELECT OBSERVACIONES FROM PL_CONTARIOScab WHERE IDINVENTARIO = 41")).text(),
              QStringLiteral("Cierre consolidado de los inventarios: 21,22"));
    EXPECT_EQ(estado(21), QStringLiteral("1|41|"));
    EXPECT_EQ(estado(22), QStringLiteral("1|41|"));
    EXPECT_EQ(estado(23), QStringLiteral("0|-2|000100000003X"));
    EXPECT_EQ(estado(24), QStringLiteral("0|0|"));
    const QString l101 = QStringLiteral(" FROM PL_CONTARIOS WHERE IDINVENTARIO = 41 AND IDARTICULO = %1")
                             .arg(planillatest::q(cod25(QStringLiteral("101"))));
    EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM PL_CONTARIOS WHERE IDINVENTARIO = 41")), 2);
    EXPECT_EQ(numero(QStringLiteral("SELECT CONTEO1") + l101), 5);
    EXPECT_EQ(numero(QStringLiteral("SELECT COSTO") + l101), 4);
    EXPECT_EQ(numero(QStringLiteral("SELECT STOCK") + l101), 8);
    EXPECT_EQ(numero(QStringLiteral("SELECT DIFERENCIA") + l101), -3);
    EXPECT_EQ(duenoDe(41), p_->duenoBloqueo());
    const auto m = ui_->shown();
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(m[0].kind, ui::Shown::Input);
    EXPECT_EQ(m[0].text, QStringLiteral("¿A qué fecha desea comparar el Stock?"));
    EXPECT_EQ(m[0].title, QStringLiteral("Atención"));
    EXPECT_TRUE(mensajes().empty());
}

// Another workstation holds, past the lock wait, what a step of the
// consolidation needs (a merged sheet's header, or the lock row of the new
// sheet's number; on the embedded engine, the whole database): the
// consolidation is undone, says why once in Spanish and then that nothing
// was stored, and goes through once the other workstation is done.
TEST_P(ConsolidadoPlanillas, AConsolidationMetByAHeldSheetOrNumberSaysWhyOnceAndStoresNothing) {
    ASSERT_TRUE(listo());
    esperatest::esperaDeBloqueo(1500);
    ASSERT_TRUE(bd_.abre());
    const QString dicho = QStringLiteral("La base de datos está ocupada por otra estación de trabajo: vuelva a intentarlo "
                                         "en unos momentos.\r\nNo se pudo hacer el cierre consolidado; no se grabó "
                                         "ningún cambio.");
    const struct {
        const char* nombre;
        QString retiene;
    } casos[] = {
        {"a merged sheet's header", QStringLiteral("UPDATE PL_CONTARIOScab SET FINALIZADA = FINALIZADA WHERE IDINVENTARIO = 22")},
        {"the new number's lock row",
         QStringLiteral("INSERT INTO V_MV_CTROL_CPTE (TC, SUCURSAL, NUMERO, LETRA, USUARIO) VALUES ('INVE', '0000', '%1', "
                        "'X', 'CAJA9|OTRO')")
             .arg(counts::numeroBloqueo(41))},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        const QString antes = planillatest::planillasGuardadas(bd_.texto(bd_.base), QString());
        ado::Connection otra;
        otra.Open(bd_.texto(bd_.base));
        otra.BeginTrans();
        otra.Execute(c.retiene);
        ui_->answerInput(QString());
        ui_->answer(ui::OK);
        counts::OpcionesConsolidado o;
        o.hoy = [] { return QDate(2024, 3, 1); };
        EXPECT_FALSE(counts::CierreConsolidado(*p_, o));
        otra.RollbackTrans();
        otra.Close();
        EXPECT_TRUE(ui_->allAnswered());
        QStringList textos;
        for (const ui::Shown& m : mensajes())
            textos << m.text;
        EXPECT_EQ(textos.join(QLatin1Char('|')).toStdString(), dicho.toStdString());
        EXPECT_EQ(planillatest::planillasGuardadas(bd_.texto(bd_.base), QString()).toStdString(), antes.toStdString());
    }
    ui_->answerInput(QString());
    counts::OpcionesConsolidado o;
    o.hoy = [] { return QDate(2024, 3, 1); };
    ASSERT_TRUE(counts::CierreConsolidado(*p_, o));
    EXPECT_EQ(estado(21), QStringLiteral("1|41|"));
    EXPECT_EQ(estado(22), QStringLiteral("1|41|"));
}

TEST_P(ConsolidadoPlanillas, TheStockIsReadNowWhenTheDateGivenIsTodayAndACancelledChoiceDoesNothing) {
    ASSERT_TRUE(listo());
    eleccion_ = false;
    EXPECT_FALSE(counts::CierreConsolidado(*p_));
    EXPECT_TRUE(ui_->shown().empty());

    eleccion_ = true;
    ui_->answerInput(QStringLiteral("20/02/2024"));
    counts::OpcionesConsolidado o;
    o.hoy = [] { return QDate(2024, 2, 20); };
    ASSERT_TRUE(counts::CierreConsolidado(*p_, o));
    EXPECT_EQ(p_->Fecha, QStringLiteral("20/02/2024"));
    EXPECT_EQ(numero(QStringLiteral("SELECT STOCK FROM PL_CONTARIOS WHERE IDINVENTARIO = 41 AND IDARTICULO = %1")
                         .arg(planillatest::q(cod25(QStringLiteral("101"))))),
              108);
    // The header keeps the sheets' date.
    EXPECT_EQ(valor(QStringLiteral("SELECT FECHA FROM PL_CONTARIOScab WHERE IDINVENTARIO = 41")).toDate().date(),
              QDate(2024, 1, 31));
}

// Headers of one depot and date, one holding the depot with the code's
// leading blanks and one without them, are one entry of the list the clerk
// chooses from and are merged together; the new header keeps the depot
// trimmed, as the store writes it.
TEST_P(ConsolidadoPlanillas, ADepotStoredPaddedAndTrimmedIsOneEntryAndOneConsolidation) {
    ASSERT_TRUE(listo());
    sql(QStringLiteral("UPDATE PL_CONTARIOScab SET IDDEPOSITO = '1' WHERE IDINVENTARIO = 22"));
    QStringList lista;
    // The list window shows what its statement reads and returns the row chosen.
    lookup::instalaVentanaLista([&lista](lookup::DatosVentanaLista& v) {
        ado::Recordset rs = db::gBaseDatos().gCnn.Execute(v.sql);
        for (; rs.State() == ado::adStateOpen && !rs.Eof(); rs.MoveNext()) {
            const vb::Value fecha = rs.Fields(QStringLiteral("Fecha")).Value();
            const vb::Value deposito = rs.Fields(QStringLiteral("IdDeposito")).Value();
            const QDate dia = fecha.isDate() ? fecha.toDate().date() : QDate::fromString(fecha.text().left(10), Qt::ISODate);
            lista << deposito.text() + QLatin1Char('|') + dia.toString(Qt::ISODate);
            if (deposito.text().trimmed() == QLatin1String("1") && dia == QDate(2024, 1, 31)) {
                v.ValorDevuelto = fecha;
                v.Valores = lookup::Coleccion(QList<vb::Value>{deposito});
            }
        }
    });
    ui_->answerInput(QString());
    counts::OpcionesConsolidado o;
    o.hoy = [] { return QDate(2024, 3, 1); };
    ASSERT_TRUE(counts::CierreConsolidado(*p_, o));
    EXPECT_EQ(lista, QStringList({QStringLiteral("1|2024-02-01"), QStringLiteral("1|2024-01-31"),
                                  QStringLiteral("2|2024-01-31")}));
    EXPECT_EQ(estado(21), QStringLiteral("1|41|"));
    EXPECT_EQ(estado(22), QStringLiteral("1|41|"));
    EXPECT_EQ(valor(QStringLiteral("SELECT IDDEPOSITO FROM PL_CONTARIOScab WHERE IDINVENTARIO = 41")).text(),
              QStringLiteral("1"));
    EXPECT_EQ(numero(QStringLiteral("SELECT CONTEO1 FROM PL_CONTARIOS WHERE IDINVENTARIO = 41 AND IDARTICULO = %1")
                         .arg(planillatest::q(cod25(QStringLiteral("101"))))),
              5);
    EXPECT_TRUE(mensajes().empty());
}

// Two open sheets of one depot and day count one article whose book stock
// is 70, each with its own recount or not: the merged line counts what each
// sheet counted (its Conteo 2 when not zero, else its Conteo 1), summed into
// Conteo 1, and its closing posts that count against the stock.
TEST_P(ConsolidadoPlanillas, TheMergedLineCountsWhatEachSheetCountedAndItsClosingPostsThat) {
    ASSERT_TRUE(listo());
    const struct Caso {
        const char* nombre;
        const char* articulo;
        const char* dia;   // the sheets' day, dd/mm/yyyy
        double c1a, c2a, c1b, c2b;
        double contado;
    } casos[] = {
        {"a recount on the second sheet", "201", "05/03/2024", 3, 0, 5, 4, 7},
        {"a recount on the first sheet", "202", "06/03/2024", 10, 2, 5, 0, 7},
        {"recounts on both", "203", "07/03/2024", 1, 6, 2, 3, 9},
        {"no recount", "204", "08/03/2024", 3, 0, 2, 0, 5},
    };
    qint64 n = 60;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const QString art = QString::fromLatin1(c.articulo);
        const QDate dia = QDate::fromString(QString::fromLatin1(c.dia), QStringLiteral("dd/MM/yyyy"));
        articulo(art, QStringLiteral("Clavo de prueba"), QStringLiteral("779000999") + art);
        movimiento(art, QStringLiteral("   1"), dia.addDays(-10).toString(Qt::ISODate), 70);
        for (const auto& [planilla, c1, c2] : {std::tuple{n + 1, c.c1a, c.c2a}, std::tuple{n + 2, c.c1b, c.c2b}}) {
            cabecera(planilla, QStringLiteral("   1"), dia.toString(Qt::ISODate));
            linea(planilla, art, 70, c1, c2);
        }
        lookup::instalaVentanaLista([&c](lookup::DatosVentanaLista& v) {
            v.ValorDevuelto = vb::Value(QString::fromLatin1(c.dia));
            v.Valores = lookup::Coleccion(QList<vb::Value>{vb::Value(QStringLiteral("   1"))});
        });
        ui_->answerInput(QString());   // the stock at the sheets' day
        counts::OpcionesConsolidado o;
        o.hoy = [] { return QDate(2024, 6, 1); };
        ASSERT_TRUE(counts::CierreConsolidado(*p_, o));
        const qint64 nueva = p_->IdInventario.toLongLong();
        EXPECT_EQ(estado(n + 1), QStringLiteral("1|%1|").arg(nueva));
        EXPECT_EQ(estado(n + 2), QStringLiteral("1|%1|").arg(nueva));
        const QString l = QStringLiteral(" FROM PL_CONTARIOS WHERE IDINVENTARIO = %1").arg(nueva);
        EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*)") + l), 1);
        EXPECT_EQ(numero(QStringLiteral("SELECT CONTEO1") + l), c.contado);
        EXPECT_EQ(numero(QStringLiteral("SELECT CONTEO2") + l), 0);
        EXPECT_EQ(numero(QStringLiteral("SELECT STOCK") + l), 70);
        EXPECT_EQ(numero(QStringLiteral("SELECT DIFERENCIA") + l), c.contado - 70);

        // Its closing posts the difference: the depot's book stock is what was counted.
        ui_->answer(ui::Yes).answer(ui::Yes).answer(ui::OK);
        EXPECT_TRUE(counts::CerrarPlanilla(*p_));
        EXPECT_EQ(estado(nueva).section(QLatin1Char('|'), 0, 1), QStringLiteral("1|-1"));
        EXPECT_EQ(cantidad(art), c.contado - 70);
        EXPECT_EQ(numero(QStringLiteral("SELECT SUM(CANTIDADUD) FROM V_MV_STOCK WHERE IDARTICULO = %1 AND IDDEPOSITO = "
                                        "'   1' AND ANULADO = 0")
                             .arg(planillatest::q(cod25(art)))),
                  c.contado);
        EXPECT_TRUE(ui_->allAnswered());
        mensajes();
        n += 10;
    }
}

// A stock date answered that is no date merges nothing and says so once;
// the sheets stay open, as they were.
TEST_P(ConsolidadoPlanillas, AStockDateThatIsNoDateIsRefusedBeforeAnythingIsMerged) {
    ASSERT_TRUE(listo());
    const QString antes = planillatest::planillasGuardadas(bd_.texto(bd_.base), QString());
    for (const char* respuesta : {"31/11/2020", "30/02/2024", "ayer"}) {
        SCOPED_TRACE(respuesta);
        ui_->answerInput(QString::fromLatin1(respuesta));
        ui_->answer(ui::OK);
        counts::OpcionesConsolidado o;
        o.hoy = [] { return QDate(2024, 3, 1); };
        EXPECT_FALSE(counts::CierreConsolidado(*p_, o));
        EXPECT_TRUE(ui_->allAnswered());
        const auto m = mensajes();
        ASSERT_EQ(m.size(), 1u);
        EXPECT_EQ(m[0].text.toStdString(),
                  QStringLiteral("La fecha \"%1\" no es válida: escríbala como DD/MM/AAAA.\r\nNo se pudo hacer el cierre "
                                 "consolidado; no se grabó ningún cambio.")
                      .arg(QString::fromLatin1(respuesta))
                      .toStdString());
        EXPECT_EQ(m[0].title, QStringLiteral("Aviso al operador"));
        EXPECT_EQ(planillatest::planillasGuardadas(bd_.texto(bd_.base), QString()).toStdString(), antes.toStdString());
        EXPECT_EQ(estado(21), QStringLiteral("0|0|"));
    }
}

PLANILLA_ON_ENGINES(CierrePlanilla);
PLANILLA_ON_ENGINES(ConsolidadoPlanillas);

} // namespace

