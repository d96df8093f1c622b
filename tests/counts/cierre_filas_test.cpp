// The stock rows a closing writes, every column, are the rows the posting
// writes when each line is handed to it alone and it reads the article
// master itself: the closing reads the articles of all its lines at once.
#include "counts/cierre.h"

#include "db/quoting.h"
#include "documents/clscmncptes.h"
#include "planilla_fixture.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

using planillatest::cod25;
using planillatest::q;

class CierreFilasIguales : public planillatest::PlanillaEnMotores {
protected:
    void SetUp() override {
        PlanillaEnMotores::SetUp();
        if (!listo())
            return;
        app::gUNegocio = QStringLiteral("   1");
        for (const auto& [k, v] : {std::pair{"PIVA", "21"}, std::pair{"MotivoStockDefault", "1"}})
            sql(QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', '%1', '%2')")
                    .arg(QLatin1String(k), QLatin1String(v)));
        sql(QStringLiteral("INSERT INTO V_TA_MOTIVOSTOCK (IDMOTIVOSTOCK, DESCRIPCION) VALUES ('   1', 'Ajuste')"));
        sql(QStringLiteral("INSERT INTO V_TA_CPTE (CODIGO, TALONARIO, SISTEMA, LETRAS, A_SUC_DEFAULT, X_SUC_DEFAULT, "
                           "X_ULTIMO_NRO, X_NRO_DESDE, X_NRO_HASTA) VALUES ('AJP', 1, 'STOCK', 'X', 1, 1, 7, 1, 99999999)"));
        // Beside 101-103 of the fixture (cost 2.5, no supplier account):
        // an account and a cost of many decimals, a code with letters and a
        // description with apostrophes, and a master unit that is not the
        // line's (a line counted in another unit of the article).
        sql(QStringLiteral("INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, IDUNIDAD, COSTO, CUENTAPROVEEDOR) "
                           "VALUES (%1, 'Aceite', 'LT', 3.33335, 'PROV7')").arg(q(cod25(QStringLiteral("104")))));
        sql(QStringLiteral("INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, IDUNIDAD, COSTO, CUENTAPROVEEDOR) "
                           "VALUES ('AB-9', 'Vino ''tinto'' de mesa', 'BOT', 0, '')"));
        sql(QStringLiteral("INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, IDUNIDAD, COSTO) "
                           "VALUES (%1, 'Fideos', 'CJ', 12)").arg(q(cod25(QStringLiteral("106")))));
        cabecera(10);
        // (article, unit, difference, line cost); NULL stands for a null value.
        const char* lineas[][4] = {
            {"101", "UN", "-3", "1"},       {"102", "UN", "0", "1"},       {"103", "UN", "NULL", "1"},
            {"104", "UN", "4.5", "0"},      {"AB-9", "UN", "-0.25", "NULL"}, {"106", "KG", "12.3456", "7.12345"},
            {"999", "UN", "5", "1"},        // missing from the master: not read
            {"101", "UN", "2", "0"},        // the same article twice, the master's cost
        };
        for (const auto& l : lineas) {
            const QString articulo = QString::fromLatin1(l[0]);
            sql(QStringLiteral("INSERT INTO PL_CONTARIOS (IDINVENTARIO, IDARTICULO, IDUNIDAD, STOCK, CONTEO1, CONTEO2, "
                               "DIFERENCIA, COSTO) VALUES (10, %1, %2, 0, 0, 0, %3, %4)")
                    .arg(q(articulo.front().isDigit() ? cod25(articulo) : articulo), q(QString::fromLatin1(l[1])),
                         QString::fromLatin1(l[2]), QString::fromLatin1(l[3])));
        }
        p_->IdInventario = QStringLiteral("10");
        p_->IdDeposito = QStringLiteral("1");
        p_->Fecha = QStringLiteral("31/01/2024");
    }
    void TearDown() override {
        app::gUNegocio.clear();
        PlanillaEnMotores::TearDown();
    }

    // Every column of the adjustment's stock rows but the table's own key,
    // in sequence order.
    QStringList filasAjuste() const {
        QSqlQuery c(db::gBaseDatos().gCnn.database());
        EXPECT_TRUE(c.exec(QStringLiteral("SELECT * FROM V_MV_STOCK WHERE TC = 'AJP' ORDER BY SECUENCIA")))
            << c.lastError().text().toStdString();
        QStringList filas;
        while (c.next()) {
            QStringList campos;
            const QSqlRecord r = c.record();
            for (int i = 0; i < r.count(); ++i)
                if (r.fieldName(i).compare(QStringLiteral("ID"), Qt::CaseInsensitive) != 0)
                    campos << r.fieldName(i).toUpper() + QLatin1Char('=')
                                  + (c.value(i).isNull() ? QStringLiteral("NULL") : c.value(i).toString());
            filas << campos.join(QLatin1Char('|'));
        }
        return filas;
    }

    // The lines posted one by one as the closing hands them over, each call
    // reading the article master itself.
    void posteaLineaPorLinea(const QString& sucNroLetra) {
        ado::Recordset rs = db::gBaseDatos().gCnn.Execute(counts::sqlLineasCierre(10));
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
            for (int c : {10, 11, 64, 77, 79})
                g.setTextMatrix(1, c, QString());
            g.setTextMatrix(1, 0, campo("IDARTICULO").trimmed());
            g.setTextMatrix(1, 1, campo("DESCRIPCION").trimmed());
            g.setTextMatrix(1, 5, campo("IDUNIDAD"));
            g.setTextMatrix(1, 8, db::sqlNumberText(d.toDouble()));
            const vb::Value costo = rs.Fields(QStringLiteral("COSTO")).Value();
            g.setTextMatrix(1, 41, costo.isNull() ? QString() : db::sqlNumberText(costo.toDouble()));
            bool hayError = false;
            doc.ActualizaStockAjuste(g, sucNroLetra, p_->Fecha, QStringLiteral("   1"), QString(), p_->IdInventario,
                                     secuencia, hayError);
            ASSERT_FALSE(hayError);
        }
    }
};

TEST_P(CierreFilasIguales, TheClosingWritesTheRowsOfTheLineByLinePosting) {
    ASSERT_TRUE(listo());
    ui_->answer(ui::Yes).answer(ui::Yes).answer(ui::OK);
    ASSERT_TRUE(counts::CerrarPlanilla(*p_));
    const QStringList cierre = filasAjuste();
    // Posted: 101, 104, AB-9, 106 and 101 again, the 2nd, 4th, 5th, 6th and
    // 7th lines read (the sequence is one more).
    ASSERT_EQ(cierre.size(), 5) << cierre.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(cierre[0].contains(QStringLiteral("|SECUENCIA=2|"))) << cierre[0].toStdString();
    EXPECT_TRUE(cierre[4].contains(QStringLiteral("|SECUENCIA=8|"))) << cierre[4].toStdString();
    // What the master gives: the supplier account, and the cost of a line without one.
    EXPECT_TRUE(cierre[1].contains(QStringLiteral("|CUENTAPROVEEDOR=PROV7|"))) << cierre[1].toStdString();
    EXPECT_TRUE(cierre[1].contains(QStringLiteral("|COSTO=3.333"))) << cierre[1].toStdString();
    EXPECT_TRUE(cierre[4].contains(QStringLiteral("|COSTO=2.5|"))) << cierre[4].toStdString();
    EXPECT_TRUE(cierre[2].contains(QStringLiteral("|DESCRIPCION=Vino tinto de mesa|"))) << cierre[2].toStdString();

    sql(QStringLiteral("DELETE FROM V_MV_STOCK WHERE TC = 'AJP'"));
    posteaLineaPorLinea(QStringLiteral("000100000007X"));
    EXPECT_EQ(filasAjuste().join(QLatin1Char('\n')).toStdString(), cierre.join(QLatin1Char('\n')).toStdString());
}

PLANILLA_ON_ENGINES(CierreFilasIguales);

} // namespace
