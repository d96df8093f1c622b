// Posting a document's lines as stock rows: the row's columns, the sign of
// the document type, the transaction, the automatic lot and the entries.
#include "posteo_fixture.h"

#include "app/texto.h"
#include "db/dbdll.h"
#include "db/quoting.h"
#include "platform/vb/locale.h"
#include "platform/vb/text.h"
#include "documents/posting_comun.h"
#include "platform/companion/globales.h"
#include "numbering/contadores.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>
#include <cstring>
#include <limits>
#include <chrono>
#include <future>
#include <thread>

using namespace documentostest;

namespace {

class Posteo : public PosteoEnMotores {};

// The statement of one count-sheet line, every column of the row.
TEST(PosteoImportes, LosAtajosDeCeldasVaciasYDigitosLeenLoMismoQueElAnalisisGeneral) {
    // The posting reads empty cells and plain digits (with a minus or not)
    // without the general parse; every form must read as that parse reads it.
    for (const char* t : {"", " ", "0", "1", "007", "123456789", "1234567890", "-3", "4.5", "1.234", "1,5", " 12 ",
                          "12-", "(7)", "$5", "1e3", "abc", "\u0661", "-0", "-00", "-", "--3", "-007", "-123456789",
                          "-1234567890", "+5", "- 3", "-3.5", "-1,5", "2.5", "0.0001", "-0.0001", "0.00001",
                          "3.33335", "123456789.1234", "1234567890.5", "-0.0", "-0.5", ".5", "5.", "-.5", "1.2.3",
                          "1.2a", " 2.5", "2.5 ", "+2.5", "007.50", "1,234.5", "2.5-", "9.9999", "-999999999.9999"}) {
        const QString texto = QString::fromUtf8(t);
        SCOPED_TRACE(t);
        EXPECT_EQ(documents::posting::importe(texto).raw(), vexalon2::gUtiles().TextoANumero(texto).raw());
        EXPECT_EQ(documents::posting::doble(texto), vexalon2::gUtiles().TextoADoble(texto));
    }
}

TEST(PosteoImportes, UnCampoSeLeeComoSuTextoEnCadaConfiguracionRegional) {
    // An amount field skips its text where it may: it must read as the text
    // does, whatever the locale writes it with.
    const auto raw = [](qint64 r) { return vb::Value(vb::Currency::fromRaw(r)); };
    const std::vector<vb::Value> valores = {raw(0),      raw(25000),      raw(33334),  raw(1),     raw(-25000),
                                            raw(-1),     raw(9223372036854775807LL), raw(123456789012345LL),
                                            vb::Value(2.5), vb::Value(QStringLiteral("2,5")), vb::Value::null(),
                                            vb::Value(), vb::Value(QStringLiteral("abc"))};
    for (const char* nombre : {"C", "es_AR", "de_DE", "en_US", "ar_EG", "fa_IR", "sv_SE"}) {
        vb::setLocale(QLocale(QString::fromLatin1(nombre)));
        for (const vb::Value& v : valores) {
            SCOPED_TRACE(std::string(nombre) + " " + v.text().toStdString());
            EXPECT_EQ(documents::posting::importeCampo(v).raw(),
                      documents::posting::importe(vexalon2::gUtiles().ValorCampo(v).text()).raw());
        }
    }
    vb::resetLocale();
}

TEST(PosteoImportes, LosCodigosYBanderasEnSuFormaSeLeenComoLaCompletacionGeneral) {
    // Codes already in their stored form and the usual flags skip the
    // general completion and reading; every form must give what they give.
    const auto general = [](const QString& v, int ancho) {
        return vexalon2::gUtiles().CompletaCodigo(vb::Trim(v), ancho);
    };
    std::vector<QString> formas;
    for (const char* t : {"", " ", "    ", "1", "   1", "  12", "1234", "12345", " 12345", "   1 ", "AJP", "AJP ",
                          " AJP", "A 1", "A\t", "\tA", "\t1", "1\t", "  \t1", "UN", "Ñandú", "0", "0000", "   0",
                          "\u0661", "1A", "  1A", "PorDefault", "ELDELGRID", "'1'", "1'"})
        formas.push_back(QString::fromUtf8(t));
    // Random short texts of blanks, tabs, digits and letters.
    quint32 semilla = 7;
    const QString alfabeto = QStringLiteral(" \t019aZ'\u00a0");
    for (int k = 0; k < 3000; ++k) {
        QString t;
        semilla = semilla * 1103515245u + 12345u;
        const int largo = int(semilla >> 16) % 7;
        for (int i = 0; i < largo; ++i) {
            semilla = semilla * 1103515245u + 12345u;
            t += alfabeto.at(int(semilla >> 16) % alfabeto.size());
        }
        formas.push_back(t);
    }
    for (const QString& t : formas) {
        for (int ancho : {1, 4, 5, 25}) {
            SCOPED_TRACE(t.toStdString() + " / " + std::to_string(ancho));
            EXPECT_EQ(documents::posting::codigoStock(t, ancho), general(t, ancho));
            EXPECT_EQ(documents::posting::codigoStock(QString(t).rightJustified(ancho), ancho),
                      general(QString(t).rightJustified(ancho), ancho));
        }
        SCOPED_TRACE(t.toStdString());
        EXPECT_EQ(documents::posting::banderaPermisiva(t), app::TextoABooleano(vb::Trim(t), true));
    }
    for (const char* t : {"0", "1", "", " 1", "-1", "NO", "no", "S", "FALSE", "x"})
        EXPECT_EQ(documents::posting::banderaPermisiva(QString::fromLatin1(t)),
                  app::TextoABooleano(vb::Trim(QString::fromLatin1(t)), true)) << t;
    EXPECT_TRUE(documents::posting::tipoEnLista(QStringLiteral(" ajp "), {"FC", "AJP"}));
    EXPECT_FALSE(documents::posting::tipoEnLista(QStringLiteral("AJ"), {"FC", "AJP"}));
}

TEST(PosteoImportes, ElTextoDeUnNumeroEsElDeLaFuncionGeneral) {
    // The closing writes every difference and cost into the grid as text;
    // it must be the text the general function writes, digit for digit.
    std::vector<double> valores = {0.0, -0.0, 1, -1, 2.5, -3.25, 0.1, 1.0 / 3, -2.0 / 3, 3.33335, 12.3456, 1e15,
                                   -1e15, 999999999999999.0, 1e15 + 2, 1234567890123456.0, 1e16, 1e20, 1e-5, 1.5e-5,
                                   0.0001, 0.00012345, 123456.789012345, 1e300, -1e-300, 5e-324, 1.7976931348623157e308,
                                   0.1 + 0.2, 100.5, 1e14 + 0.5, 1e14 + 1.5, 2.5e13 + 0.25, 1e13 + 0.05,
                                   0.30000000000000004, 123456789012345.6, std::numeric_limits<double>::infinity(),
                                   -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
    quint64 semilla = 12345;
    for (int k = 0; k < 20000; ++k) {
        semilla = semilla * 6364136223846793005ULL + 1442695040888963407ULL;
        double v;
        if (k % 3 == 0) {
            std::memcpy(&v, &semilla, sizeof v);   // any bit pattern
        } else {
            const double escala = std::pow(10.0, int(semilla >> 58) - 8);
            v = (double(qint64(semilla >> 11) % 2000001) - 1000000) / 10000.0 * escala;
        }
        if (k % 5 == 1)   // up to four decimals, up to past a thousand million: a count's differences and costs
            v = double(qint64(semilla >> 16) % 20000000000000LL - 10000000000000LL) / std::pow(10.0, 4 - int(semilla >> 62));
        if (k % 7 == 0)   // halves and quarters of large whole numbers: ties at the sixteenth digit
            v = std::ldexp(double(qint64(semilla >> 14) % (qint64(1) << 49)), -(int(semilla >> 60) % 4));
        valores.push_back(v);
    }
    for (double v : valores) {
        SCOPED_TRACE(db::sqlNumberText(v).toStdString());
        EXPECT_EQ(documents::posting::textoNumero(v), db::sqlNumberText(v));
    }
}

TEST(PosteoImportes, ElTextoSinApostrofesSeCitaComoLaFuncionGeneral) {
    for (const char* t : {"", " ", "A", "   1", "O'1", "''", "'", "Vino 'tinto'", "Ñandú", "a'b'c"}) {
        const QString texto = QString::fromUtf8(t);
        SCOPED_TRACE(t);
        EXPECT_EQ(documents::posting::textoSql(texto), db::quoteText(texto));
    }
    EXPECT_EQ(documents::posting::textoSql(QString()), QStringLiteral("''"));
}

TEST_P(Posteo, FilaDeAjusteDeUnaPlanilla) {
    app::gCaja = QStringLiteral("2");
    documents::ClsCmnCptes doc;
    ctl::FlexGrid g;
    lineaAjuste(g, QStringLiteral("A1"), QStringLiteral("-3"));
    QString sql;
    ASSERT_TRUE(postea(doc, g, true, sql));
    const QString esperado = QStringLiteral(
        "\rINSERT INTO V_MV_STOCK(TC,IdComprobante,IdComplemento,Secuencia,Fecha,IdCaja,IdDeposito,IdPosicion,"
        "IdArticulo,Descripcion,NroLote,ControladoPor,IdOrigen,NroSerie,IdUnidad,Cantidad,CantidadUD,IdUnidadBase,"
        "CuentaProveedor,IdMotivoStock,PrecioVenta,Importe_S_Iva,Costo,Impuestos,DtoItem,Tc_Origen,"
        "IdComprobante_Origen,Id_Origen,IVARI,IVARNI,EQUIV_UDBASE,IDINSERT,IDCOMPULSA,Oferta,IdVendedor,Importe_Ud,"
        "Ud_Pr,UNEGOCIO,ARTMONEDA,ARTCOTIZACION,EnComodato,CANT_BL,CANT_KG,CANT_M3) VALUES ('AJP','000100000042X',0,4,"
        "{d '2026-12-14'},'   2','   1','','A1','Tornillo',NULL,'',NULL,NULL,'UN',-3,-3,'UN','PROV1','   1',0,0,12.5,0,"
        "0,'PLNV','15',0,21,0,1,0,0,0,'',0,'','   1','   1',1,0,0,0,0)");
    EXPECT_EQ(sql.left(esperado.size()).toStdString(), esperado.toStdString());
    EXPECT_EQ(sql.mid(esperado.size()), QStringLiteral("\r"));   // no accounting text: the suite keeps none
    EXPECT_EQ(g.TextMatrix(1, 10), QStringLiteral("1"));
    EXPECT_EQ(g.TextMatrix(1, 79), QStringLiteral("0"));
}

// With the equivalence switch on, a line that names no equivalent unit keeps
// its own quantity in CantidadUD: the balances by lot add that column.
TEST_P(Posteo, EquivalenciaSinUnidadConservaLaCantidad) {
    cfg(QStringLiteral("ConfirmaUDEquiv"), QStringLiteral("SI"));
    documents::ClsCmnCptes doc;
    ctl::FlexGrid g;
    lineaAjuste(g, QStringLiteral("A1"), QStringLiteral("5"));
    QString sql;
    ASSERT_TRUE(postea(doc, g, true, sql));
    EXPECT_TRUE(sql.contains(QStringLiteral("'UN',5,5,'UN'"))) << sql.toStdString();
    g.setTextMatrix(1, 11, QStringLiteral("CJ"));
    g.setTextMatrix(1, 12, QStringLiteral("0,5"));
    sql.clear();
    ASSERT_TRUE(postea(doc, g, true, sql));
    EXPECT_TRUE(sql.contains(QStringLiteral("'UN',5,0.5,'CJ'"))) << sql.toStdString();
}

TEST_P(Posteo, TodasLasColumnasDeUnaTransferencia) {
    app::gCaja = QStringLiteral("2");
    tipo(QStringLiteral("TR"), QStringLiteral("STOCK"));
    documents::ClsCmnCptes doc;
    ctl::FlexGrid g;
    lineaAjuste(g, QStringLiteral("A1"), QStringLiteral("2"));
    QString deposito = QStringLiteral("1"), destino = QStringLiteral("2"), motivo, tcOrigen, origen, loteFijo, sql;
    bool hayError = true;
    doc.ActualizaStock(g, QStringLiteral("TR"), QStringLiteral("000100000001X"), QStringLiteral("0"),
                       QStringLiteral("2026-12-14"), deposito, destino, motivo, tcOrigen, origen, true,
                       QStringLiteral("PorDefault"), true, sql, hayError, QStringLiteral("7"), loteFijo, QString(),
                       QString(), 0, false, QString(), 0, QStringLiteral("   1"), vb::Currency::fromInt(1));
    ASSERT_FALSE(hayError);
    const QStringList filas = sql.split(QLatin1Char('\r'), Qt::SkipEmptyParts);
    ASSERT_EQ(filas.size(), 2);
    const QString columnas = filas[0].section(QLatin1Char('('), 1, 1).section(QLatin1Char(')'), 0, 0);
    EXPECT_EQ(columnas.split(QLatin1Char(',')).size(), 46);
    // Out of the origin into the destination, then the reverse.
    EXPECT_TRUE(filas[0].contains(QStringLiteral("VALUES ('TR','000100000001X',0,1,{d '2026-12-14'},'   2','   1','   2'")));
    EXPECT_TRUE(filas[1].contains(QStringLiteral("VALUES ('TR','000100000001X',0,2,{d '2026-12-14'},'   2','   2','   1'")));
    EXPECT_TRUE(filas[0].contains(QStringLiteral("'UN',-2,-2,'UN'")));
    EXPECT_TRUE(filas[1].contains(QStringLiteral("'UN',2,2,'UN'")));
    EXPECT_EQ(tcOrigen, QStringLiteral("NULL"));
}

TEST_P(Posteo, SignoPorTipoDeComprobante) {
    tipo(QStringLiteral("AJN"), QStringLiteral("STOCK"));
    tipo(QStringLiteral("XX"), QStringLiteral("STOCK"));
    bd_.exec(QStringLiteral("INSERT INTO V_TA_CPTE (CODIGO, TALONARIO, ES) VALUES ('ZZ', 1, 'S'), ('YY', 1, 'E')"));
    bd_.exec(QStringLiteral("INSERT INTO V_TA_CPTE (CODIGO, TALONARIO, SIGNO) VALUES ('ND', 1, NULL), ('QT', 1, 0)"));
    documents::ClsCmnCptes doc;
    const struct {
        const char* tc;
        bool libroIva;
        int signo;
    } casos[] = {{"AJP", false, 1}, {"AJN", false, -1}, {"XX", false, 1}, {"ZZ", false, -1},
                 {"YY", false, 1},  {"NC", true, -1},   {"ND", true, 1},  {"QT", true, 1}};
    for (const auto& c : casos)
        EXPECT_EQ(doc.ObtieneSignoComprobante(QString::fromLatin1(c.tc), c.libroIva), c.signo) << c.tc;
    doc.setDebitoProveedor(true);
    EXPECT_EQ(doc.ObtieneSignoComprobante(QStringLiteral("ND"), true), -1);
    EXPECT_TRUE(ui_->messages().empty());

    ui_->answer(ui::OK);
    EXPECT_EQ(doc.ObtieneSignoComprobante(QStringLiteral("QQ"), false), 0);
    ASSERT_EQ(ui_->messages().size(), 1u);
    EXPECT_EQ(ui_->messages()[0].text, QStringLiteral("El Tipo de Comprobante informado no existe en la tabla de comprobantes"));
    EXPECT_EQ(ui_->messages()[0].title, QStringLiteral("Aviso al operador!!!"));
}

TEST_P(Posteo, LoteAutomaticoYSPNL) {
    documents::ClsCmnCptes doc;
    EXPECT_EQ(doc.ObtieneLoteAutomatico(), QStringLiteral("1"));
    bd_.exec(QStringLiteral("INSERT INTO V_MV_STOCK (TC, IDCOMPROBANTE, IDARTICULO, NROLOTE, TC_ORIGEN, IDCOMPROBANTE_ORIGEN) "
                            "VALUES ('spnl', 'x', 'A1', '%1', 'OP', '000100000007X'), ('AJP', 'y', 'A1', 'L9', NULL, NULL)")
                 .arg(QStringLiteral("41").rightJustified(25)));
    EXPECT_EQ(doc.ObtieneLoteAutomatico(), QStringLiteral("42"));
    EXPECT_TRUE(doc.TieneSPNL(QStringLiteral("OP"), QStringLiteral("000100000007X")));
    EXPECT_FALSE(doc.TieneSPNL(QStringLiteral("RM"), QStringLiteral("000100000007X")));

    // An incoming posting without a lot of its own takes the next number.
    cfg(QStringLiteral("AsignacionAutomaticaDeLoteING"), QStringLiteral("SI"));
    documents::ClsCmnCptes conLote;
    ctl::FlexGrid g;
    lineaAjuste(g, QStringLiteral("A1"), QStringLiteral("2"));
    QString sql;
    ASSERT_TRUE(postea(conLote, g, false, sql));
    EXPECT_EQ(bd_.valor(QStringLiteral("SELECT NROLOTE FROM V_MV_STOCK WHERE TC = 'AJP' AND IDCOMPROBANTE = '000100000042X'"))
                  .text(),
              QStringLiteral("42").rightJustified(25));
    EXPECT_DOUBLE_EQ(doc.ObtieneStockLOTE(QStringLiteral("A1"), QStringLiteral("1"), QStringLiteral("42")), 2);
}

// Automatic lots of two workstations posting at once: the lot is reserved
// when it is taken, not when a row carrying it is written, so the second
// posting gets the next one.
TEST_P(Posteo, DosEstacionesNoEscribenElMismoLoteAutomatico) {
    cfg(QStringLiteral("AsignacionAutomaticaDeLoteING"), QStringLiteral("SI"));
    bd_.exec(QStringLiteral("INSERT INTO V_MV_STOCK (TC, IDCOMPROBANTE, IDARTICULO, NROLOTE) VALUES ('AJP', 'y', 'A1', '%1')")
                 .arg(QStringLiteral("41").rightJustified(25)));
    db::DB_Dll otra;
    bd_.abre(otra);
    ASSERT_TRUE(otra.gOpenFlag);
    const auto lote = [&](const char* numero) {
        return bd_.valor(QStringLiteral("SELECT NROLOTE FROM V_MV_STOCK WHERE TC = 'AJP' AND IDCOMPROBANTE = '%1'")
                             .arg(QString::fromLatin1(numero)))
            .text()
            .trimmed();
    };
    // The other workstation has taken lot 42 for a posting it has not written yet.
    ASSERT_EQ(numbering::TomaNroLote(42, otra), 42);
    documents::ClsCmnCptes primero;
    ctl::FlexGrid g;
    lineaAjuste(g, QStringLiteral("A1"), QStringLiteral("2"));
    QString sql;
    ASSERT_TRUE(postea(primero, g, false, sql, 3, QStringLiteral("000100000050X")));
    EXPECT_EQ(lote("000100000050X"), QStringLiteral("43"));

    otra.gCnn.Close();

    if (GetParam() == sql::Engine::PostgreSQL) {
        // Still inside its transaction, the other workstation has taken and
        // written lot 44; this posting waits for its commit and takes 45.
        std::promise<bool> escrito;
        QString falla;
        std::thread otraEstacion([&] {
            bool avisado = false;
            try {
                db::DB_Dll base;
                bd_.abre(base);
                base.gCnn.BeginTrans();
                const qint64 n = numbering::TomaNroLote(44, base);
                base.gCnn.Execute(QStringLiteral("INSERT INTO V_MV_STOCK (TC, IDCOMPROBANTE, IDARTICULO, NROLOTE) "
                                                 "VALUES ('AJP', '000100000051X', 'A1', '%1')")
                                      .arg(QString::number(n).rightJustified(25)));
                escrito.set_value(true);
                avisado = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(700));
                base.gCnn.CommitTrans();
                base.gCnn.Close();
            } catch (const std::exception& e) {
                falla = QString::fromUtf8(e.what());
                if (!avisado)
                    escrito.set_value(false);
            }
        });
        const bool listo = escrito.get_future().get();
        documents::ClsCmnCptes segundo;
        const bool posteado = listo && postea(segundo, g, false, sql, 3, QStringLiteral("000100000052X"));
        otraEstacion.join();
        ASSERT_TRUE(listo && falla.isEmpty()) << falla.toStdString();
        ASSERT_TRUE(posteado);
        EXPECT_EQ(lote("000100000051X"), QStringLiteral("44"));
        EXPECT_EQ(lote("000100000052X"), QStringLiteral("45"));
    }
    EXPECT_TRUE(ui_->messages().empty());
}

// A posting inside the caller's transaction: a failure raises the flag, and
// the caller's rollback leaves nothing of the earlier lines either.
TEST_P(Posteo, FalloAMitadDelPosteoNoDejaNada) {
    documents::ClsCmnCptes doc;
    doc.setGLenDesc(400);
    db::DB_Dll& base = db::gBaseDatos();
    ctl::FlexGrid g;
    QString sql;
    base.gCnn.BeginTrans();
    lineaAjuste(g, QStringLiteral("A1"), QStringLiteral("3"));
    ASSERT_TRUE(postea(doc, g, false, sql, 1));
    lineaAjuste(g, QStringLiteral("B2"), QStringLiteral("-2"));
    ASSERT_TRUE(postea(doc, g, false, sql, 2));
    // The database refuses the third line (its description is too long).
    lineaAjuste(g, QStringLiteral("A1"), QStringLiteral("1"));
    g.setTextMatrix(1, 1, QString(200, QLatin1Char('x')));
    for (int i = 0; i < 3; ++i)
        ui_->answer(ui::OK);
    EXPECT_FALSE(postea(doc, g, false, sql, 3));
    ASSERT_FALSE(ui_->messages().empty());
    EXPECT_EQ(ui_->messages().back().title, QStringLiteral("Aviso al operador"));
    base.gCnn.RollbackTrans();
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM V_MV_STOCK")), 0);
    ui_->clear();

    // Without a transaction of the caller's, the posting keeps its own: a
    // failure while the row is built (packages beyond 32 bits) leaves nothing.
    lineaAjuste(g, QStringLiteral("A1"), QStringLiteral("3"));
    g.setTextMatrix(1, 66, QStringLiteral("9999999999"));
    ui_->answer(ui::Abort);
    EXPECT_FALSE(postea(doc, g, false, sql, 1));
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM V_MV_STOCK")), 0);
    ui_->clear();
    lineaAjuste(g, QStringLiteral("A1"), QStringLiteral("3"));
    ASSERT_TRUE(postea(doc, g, false, sql, 1));
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM V_MV_STOCK")), 1);
    EXPECT_EQ(cuenta(QStringLiteral("SELECT CANTIDAD FROM V_MV_STOCK")), 3);
}

TEST_P(Posteo, SinUnidadDeNegocioNoSeGraba) {
    app::gUNegocio = QStringLiteral("  ");
    documents::ClsCmnCptes doc;
    ctl::FlexGrid g;
    lineaAjuste(g, QStringLiteral("A1"), QStringLiteral("3"));
    QString sql = QStringLiteral("antes");
    ui_->answer(ui::OK);
    EXPECT_FALSE(postea(doc, g, true, sql));
    EXPECT_EQ(sql, QStringLiteral("antes"));
    ASSERT_EQ(ui_->messages().size(), 1u);
    EXPECT_EQ(ui_->messages()[0].text, QStringLiteral("ERROR EN ASIGNACION DE UNIDAD DE NEGOCIO\r\n"
                                                      "Verifique si el usuario tiene asignado una unidad de negocio"));
}

TEST_P(Posteo, LoteDeSentenciasEnUnaTransaccion) {
    documents::ClsCmnCptes doc;
    ctl::FlexGrid g;
    QString sql;
    lineaAjuste(g, QStringLiteral("A1"), QStringLiteral("3"));
    ASSERT_TRUE(postea(doc, g, true, sql, 1));
    lineaAjuste(g, QStringLiteral("B2"), QStringLiteral("-2"), QStringLiteral("0"));
    ASSERT_TRUE(postea(doc, g, true, sql, 2));
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM V_MV_STOCK")), 0);   // nothing ran yet
    ASSERT_TRUE(documents::EjecutaLoteStock(sql));
    EXPECT_EQ(cuenta(QStringLiteral("SELECT SUM(CANTIDAD) FROM V_MV_STOCK")), 1);
    // A line without cost takes the article's; without an account, no column.
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COSTO FROM V_MV_STOCK WHERE IDARTICULO = 'B2'")), 4);
    EXPECT_TRUE(bd_.valor(QStringLiteral("SELECT CUENTAPROVEEDOR FROM V_MV_STOCK WHERE IDARTICULO = 'B2'")).isNull());
    EXPECT_EQ(cuenta(QStringLiteral("SELECT SECUENCIA FROM V_MV_STOCK WHERE IDARTICULO = 'B2'")), 3);
}

// Every column of V_MV_STOCK as read back, in order, without the identity.
// An empty text reads as NULL: PostgreSQL's translation of a statement text
// stores the literal '' as NULL, a bound empty text as itself (as the direct
// posting always did).
QStringList filasStockPosteo() {
    QSqlQuery c(db::gBaseDatos().gCnn.database());
    EXPECT_TRUE(c.exec(QStringLiteral("SELECT * FROM V_MV_STOCK ORDER BY SECUENCIA"))) << c.lastError().text().toStdString();
    QStringList filas;
    while (c.next()) {
        QStringList campos;
        const QSqlRecord r = c.record();
        for (int i = 0; i < r.count(); ++i)
            if (r.fieldName(i).compare(QStringLiteral("ID"), Qt::CaseInsensitive) != 0)
                campos << r.fieldName(i).toUpper() + QLatin1Char('=')
                              + (c.value(i).isNull() || c.value(i).toString().isEmpty() ? QStringLiteral("NULL")
                                                                                         : c.value(i).toString());
        filas << campos.join(QLatin1Char('|'));
    }
    return filas;
}

// A direct posting binds each value with its type; the rows it writes are
// those of the statement text run as a batch: amounts with decimals and
// whole, Null, texts, and a second line whose columns differ (no account)
// before a third like the first again.
TEST_P(Posteo, DirectaYPorSentenciasEscribenLasMismasFilas) {
    app::gCaja = QStringLiteral("2");
    const auto postear = [&](bool sentencia) {
        documents::ClsCmnCptes doc;
        ctl::FlexGrid g;
        QString sql;
        lineaAjuste(g, QStringLiteral("A1"), QStringLiteral("-3.25"), QStringLiteral("12.3456"));
        EXPECT_TRUE(postea(doc, g, sentencia, sql, 1));
        lineaAjuste(g, QStringLiteral("B2"), QStringLiteral("7"), QString());
        EXPECT_TRUE(postea(doc, g, sentencia, sql, 2));
        lineaAjuste(g, QStringLiteral("A1"), QStringLiteral("0.0001"), QStringLiteral("-1"));
        EXPECT_TRUE(postea(doc, g, sentencia, sql, 3));
        if (sentencia) {
            EXPECT_TRUE(documents::EjecutaLoteStock(sql));
        }
    };
    postear(true);
    const QStringList porSentencias = filasStockPosteo();
    ASSERT_EQ(porSentencias.size(), 3);
    EXPECT_TRUE(porSentencias[0].contains(QStringLiteral("|CANTIDAD=-3.25|"))) << porSentencias[0].toStdString();
    EXPECT_TRUE(porSentencias[1].contains(QStringLiteral("|CUENTAPROVEEDOR=NULL|"))) << porSentencias[1].toStdString();
    bd_.exec(QStringLiteral("DELETE FROM V_MV_STOCK"));
    postear(false);
    EXPECT_EQ(filasStockPosteo().join(QLatin1Char('\n')).toStdString(), porSentencias.join(QLatin1Char('\n')).toStdString());
}

SETTINGS_ON_ENGINES(Posteo);

} // namespace
