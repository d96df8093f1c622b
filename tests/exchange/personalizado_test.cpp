// Personalised export and import of a count sheet: the record format, and
// a sheet written to a file and read back on SQLite and PostgreSQL.
#include "counts/planilla_fixture.h"
#include "counts/espera_bloqueo.h"
#include "exchange/diseno_personalizado.h"
#include "exchange/importacion.h"
#include "exchange/personalizado.h"
#include "platform/companion/globales.h"
#include "platform/vb/codec.h"

#include <QElapsedTimer>
#include <QFile>

#include <array>

#include <gtest/gtest.h>

namespace {

using counts::DisenoInterfaz;
using exchange::FormatoRegistro;

// Checks the personalised record format first by itself, from values to text and back, and then
// whole exports and imports of a stored sheet on the database engines. The fixture Personalizado
// prepares sheet 7 with three lines; a test puts a layout in p_->diseno, queues the answers to the
// dialogs in ui_, runs the export or import, and then looks at the messages, the file and the
// stored counts. The answers must be queued before the call, as the dialogs are answered from that
// queue while it runs. The function here gives the blanks that fill up a fixed-width field.
QString blancosRegistro(int n) {
    return QString(n, QLatin1Char(' '));
}

TEST(RegistroPersonalizado, RecordsAreWrittenAndSplitAsTheLayoutSays) {
    // Artículo, Conteo 1: delimited by ";" with "'" and fixed width 25 and 12.
    const FormatoRegistro delimitado{{1, 5}, true, QStringLiteral(";"), QStringLiteral("'"), {}};
    // The qualifier goes around each value, counts included, and not only around texts that hold
    // the separator.
    EXPECT_EQ(exchange::lineaRegistro(delimitado, {QStringLiteral("1234"), QStringLiteral("5")}),
              QStringLiteral("'1234';'5'"));
    // The numbers in the first list are fields of the sheet: 1 Artículo, 2 Descripción, 5 Conteo
    // 1, 6 Conteo 2. The widths at the end go with them by position, so 25 belongs to the article
    // and 12 to the count.
    const FormatoRegistro fijo{{1, 5}, false, QString(), QString(), {25, 12}};
    const QString linea = exchange::lineaRegistro(fijo, {QStringLiteral("1234"), QStringLiteral("5")});
    // The last field is filled as well: 4 characters and 21 blanks make 25, and 1 and 11 make 12,
    // so each record has 37 characters.
    EXPECT_EQ(linea, QStringLiteral("1234") + blancosRegistro(21) + QStringLiteral("5") + blancosRegistro(11));

    const FormatoRegistro conCalificador{{1, 5, 6}, false, QString(), QStringLiteral("''"), {6, 4, 4}};
    struct Caso {
        const char* nombre;
        FormatoRegistro formato;
        QString linea;
        QString articulo;
        // No value means that the layout lacks the field or that the line ended before it. That is
        // different from an empty text, which the import stores as a count of 0.
        std::optional<QString> conteo1, conteo2;
        bool completo = true;
    };
    // With a qualifier a field ends only where closing qualifier, separator and opening qualifier
    // stand together. In "'O';x';'101';'7'" the first "';" is followed by x, so it belongs to the
    // value and the description is O';x. In fixed width, "12" under widths 4, 3 and 3 has an
    // article but no counts, whereas "12  7" reaches into its last field and is complete although
    // not padded.
    const Caso casos[] = {
        {"fixed width", fijo, linea, QStringLiteral("1234"), QStringLiteral("5"), std::nullopt},
        {"fixed width between qualifiers", conCalificador,
         exchange::lineaRegistro(conCalificador, {QStringLiteral("O'Ne"), QStringLiteral("12"), QStringLiteral("3")}),
         QStringLiteral("O'Ne"), QStringLiteral("12"), QStringLiteral("3")},
        {"delimited, qualifiers removed", delimitado, QStringLiteral("'1234';'5'"), QStringLiteral("1234"),
         QStringLiteral("5"), std::nullopt},
        {"a separator inside a qualified value stays in it",
         FormatoRegistro{{2, 1, 6}, true, QStringLiteral(";"), QStringLiteral("'"), {}},
         QStringLiteral("'Yerba; 1kg';'101';'7'"), QStringLiteral("101"), std::nullopt, QStringLiteral("7")},
        {"a qualifier followed by the separator inside a value stays in it",
         FormatoRegistro{{2, 1, 5}, true, QStringLiteral(";"), QStringLiteral("'"), {}},
         QStringLiteral("'O';x';'101';'7'"), QStringLiteral("101"), QStringLiteral("7"), std::nullopt},
        {"the same in the article and in the last field",
         FormatoRegistro{{1, 5}, true, QStringLiteral(";"), QStringLiteral("'"), {}},
         QStringLiteral("'A';B';'3';x'"), QStringLiteral("A';B"), QStringLiteral("3';x"), std::nullopt},
        // A short line holds no further field: it never gives its rest to another.
        {"a delimited line short of separators",
         FormatoRegistro{{1, 5, 6}, true, QStringLiteral("\t"), QString(), {}}, QStringLiteral("101\t4"),
         QStringLiteral("101"), QStringLiteral("4"), std::nullopt, false},
        {"a qualified line short of separators",
         FormatoRegistro{{1, 5, 6}, true, QStringLiteral(";"), QStringLiteral("'"), {}}, QStringLiteral("'3';'7'"),
         QStringLiteral("3"), QStringLiteral("7"), std::nullopt, false},
        {"a fixed-width line that ends before a field",
         FormatoRegistro{{1, 5, 6}, false, QString(), QString(), {4, 3, 3}}, QStringLiteral("12"),
         QStringLiteral("12"), std::nullopt, std::nullopt, false},
        {"a fixed-width line that ends inside its last field",
         FormatoRegistro{{1, 5}, false, QString(), QString(), {4, 3}}, QStringLiteral("12  7"),
         QStringLiteral("12"), QStringLiteral("7"), std::nullopt},
        {"a separator of several characters",
         FormatoRegistro{{5, 1}, true, QStringLiteral("##"), QString(), {}}, QStringLiteral("9##A-1"),
         QStringLiteral("A-1"), QStringLiteral("9"), std::nullopt},
    };
    for (const Caso& c : casos) {
        const auto r = exchange::separaRegistro(c.formato, c.linea);
        EXPECT_EQ(r.articulo, c.articulo) << c.nombre;
        EXPECT_EQ(r.conteo1, c.conteo1) << c.nombre;
        EXPECT_EQ(r.conteo2, c.conteo2) << c.nombre;
        // Completeness is asked against the layout, since the record itself cannot tell a count
        // that was not asked for from one that is lacking.
        EXPECT_EQ(r.completo(c.formato), c.completo) << c.nombre;
    }
}

// The export's record for the sheet's values as stored: a count is written
// with the four decimals the sheet keeps (a plain number's text would round
// twelve whole digits and four decimals), and a record whose article or
// counts would read back other than stored names the field that breaks it.
TEST(RegistroPersonalizado, AValueTheLayoutCannotCarryIsNamed) {
    // The widths and separators are chosen so that the same values fit one layout and break
    // another; the twelve-digit count needs 17 characters as text, and therefore fails at width 12
    // but passes between tabs.
    const FormatoRegistro ancho1{{1, 5}, false, QString(), QString(), {1, 12}};
    const FormatoRegistro ancho8{{1, 5, 6}, false, QString(), QString(), {25, 8, 8}};
    const FormatoRegistro ancho12{{1, 5}, false, QString(), QString(), {4, 12}};
    const FormatoRegistro tab{{1, 5}, true, QStringLiteral("\t"), QString(), {}};
    const FormatoRegistro puntoYComa{{1, 2, 5}, true, QStringLiteral(";"), QString(), {}};
    const FormatoRegistro conCalificador{{1, 2, 5}, true, QStringLiteral(";"), QStringLiteral("'"), {}};
    // This code has exactly 25 characters and fills its column in ancho8 with no blank after it,
    // so only the width can separate it from the count.
    const vb::Value largo(QStringLiteral("ART-LARGO-0123456789ABCDE"));
    const auto t = [](const char* texto) { return vb::Value(QString::fromUtf8(texto)); };
    // Twelve whole digits and four decimals are sixteen significant digits, close to the limit of
    // a double, which still tells apart steps of 0.0001 at this size.
    const double doceDigitos = 123456789012.3456;
    struct Caso {
        FormatoRegistro f;
        // The values follow the order of the fields in the layout, as registroExportado pairs them
        // by position.
        std::vector<vb::Value> guardados;
        // An empty reason means that the record can be written; otherwise it names the field, the
        // value and the rule it breaks.
        const char* motivo;
        const char* linea;   // checked where given
    };
    // "12345,678" has nine characters and fails at width 8. "CAJA X 12;5" breaks a layout with ";"
    // and no qualifier but passes with one, while "O';'Hara" fails even then, since it holds the
    // very sequence that ends a field. A line break is shown as blanks in the reason, so that the
    // message stays on one line. A null count is written as an empty field.
    const Caso casos[] = {
        {ancho1, {t("10"), vb::Value(8.0)}, "Artículo \"10\" no cabe en el ancho 1", nullptr},
        {ancho8, {t("101"), vb::Value(12345.678), vb::Value(0.0)}, "Conteo 1 \"12345,678\" no cabe en el ancho 8", nullptr},
        {ancho12, {t("3"), vb::Value(doceDigitos)}, "Conteo 1 \"123456789012,3456\" no cabe en el ancho 12", nullptr},
        {puntoYComa, {t("3"), t("CAJA X 12;5"), vb::Value(9.0)},
         "Descripción \"CAJA X 12;5\" contiene el separador de campos", nullptr},
        {puntoYComa, {t("3"), t("CAJA\r\nX"), vb::Value(9.0)}, "Descripción \"CAJA  X\" tiene un salto de línea", nullptr},
        {conCalificador, {t("3"), t("O';'Hara"), vb::Value(9.0)},
         "Descripción \"O';'Hara\" contiene el calificador de texto", nullptr},
        {tab, {t("3"), vb::Value(123456789012345.0)}, "Conteo 1: cantidad fuera de rango \"123456789012345\"", nullptr},
        // What reads back as stored.
        {tab, {t("3"), vb::Value(doceDigitos)}, "", "3\t123456789012,3456"},
        {tab, {t("3"), vb::Value(-0.1234)}, "", "3\t-0,1234"},
        {ancho8, {largo, vb::Value(1234.5), vb::Value(-2.5)}, "", nullptr},
        {conCalificador, {t("3"), t("CAJA X 12;5"), vb::Value(9.0)}, "", "'3';'CAJA X 12;5';'9'"},
        {conCalificador, {t("3"), t("Te O'Hara"), vb::Value(9.0)}, "", nullptr},
        {puntoYComa, {t("3"), t("CAJA"), vb::Value::null()}, "", "3;CAJA;"},
    };
    for (const Caso& c : casos) {
        const auto r = exchange::registroExportado(c.f, c.guardados);
        SCOPED_TRACE(r.valores.join(u'|').toStdString());
        EXPECT_EQ(r.motivo, QString::fromUtf8(c.motivo));
        if (c.linea) {
            EXPECT_EQ(r.linea, QString::fromUtf8(c.linea));
        }
    }
}

TEST(RegistroPersonalizado, CountsAreCheckedUpToTheWidthOfTheSheetsAmounts) {
    const FormatoRegistro f{{1, 5, 6}, true, QStringLiteral(";"), QString(), {}};
    const auto l = exchange::leeRegistrosPersonalizados(
        f,
        {QStringLiteral("7"), QStringLiteral("A;00012345678901234,5;-99999999999999"), QString(),
         QStringLiteral("B;123456789012345;"), QStringLiteral("C;1;x")},
        1);
    // The records with a refused count are in this list too, three in all. A caller must look at
    // invalidas before storing anything from registros.
    ASSERT_EQ(l.registros.size(), 3u);
    EXPECT_EQ(l.registros[0].linea, 2);
    EXPECT_EQ(exchange::cantidadPersonalizada(l.registros[0].registro.conteo1), 12345678901234.5);
    EXPECT_EQ(exchange::cantidadPersonalizada(l.registros[0].registro.conteo2), -99999999999999.0);
    const std::vector<std::pair<int, QString>> esperadas{
        {4, QStringLiteral("cantidad fuera de rango \"123456789012345\"")},
        {5, QStringLiteral("cantidad no numérica \"x\"")}};
    EXPECT_EQ(l.invalidas, esperadas);

    // A record short of its layout is listed, whatever its counts.
    const auto corto = exchange::leeRegistrosPersonalizados(f, {QStringLiteral("3;7"), QStringLiteral("4;1;2")}, 0);
    const std::vector<std::pair<int, QString>> incompleta{
        {1, QStringLiteral("registro incompleto: tiene 2 de los 3 campos del diseño")}};
    EXPECT_EQ(corto.invalidas, incompleta);
}

// Each test runs against a sheet stored in the engine given as parameter, with the dialogs
// replaced by queued answers. The ids of the three lines are kept so that a count can be read
// straight from the table and not from the grid.
class Personalizado : public planillatest::PlanillaEnMotores {
protected:
    void SetUp() override {
        planillatest::PlanillaEnMotores::SetUp();
        // Returning here does not stop the test that follows; that is why each test begins by
        // asserting listo() before it touches the sheet.
        if (!listo())
            return;
        p_->InicializaGrids();
        cabecera(7);
        l101_ = linea(7, QStringLiteral("101"), 10, 8, 0);
        l102_ = linea(7, QStringLiteral("102"), 5, 5.5, 6);
        l103_ = linea(7, QStringLiteral("103"), 2, 0, 0);
        p_->IdInventario = QStringLiteral("7");
        p_->ModoModificacion = true;
        ruta_ = bd_.carpeta() + QStringLiteral("/Planilla7.txt");
    }

    // Artículo, Conteo 1, Conteo 2 and Descripción, in that order.
    static DisenoInterfaz disenoCompleto(bool delimitado) {
        // Starts from the default layout and ticks the fields one by one, because the order of
        // ticking is the order in the record. Field 0 is unticked first, so that the record begins
        // with the article.
        DisenoInterfaz d = counts::LeeDisenoInterfaz(QStringLiteral(" "));
        exchange::MarcaCampo(d, 0, false);
        for (int c : {1, 5, 6, 2})
            exchange::MarcaCampo(d, c, true);
        // The two flags exclude each other: the first is for delimited records, the second for
        // fixed width. In separadores the first place is the tab and the second the semicolon.
        d.tipoDatos = {delimitado, !delimitado};
        d.separadores = {false, true, false};
        // Here 0 selects the single quote and 2 no qualifier.
        d.calificador = delimitado ? 0 : 2;
        // The widths are indexed by field number and not by the order in the record: place 1 is
        // the article with 25, place 2 the description with 30, and places 5 and 6 the counts with
        // 12.
        d.anchos = {QStringLiteral("4"), QStringLiteral("25"), QStringLiteral("30"), QStringLiteral("4"),
                    QStringLiteral("12"), QStringLiteral("12"), QStringLiteral("12"), QStringLiteral("12")};
        return d;
    }
    // Artículo and Conteo 1, delimited by tabs.
    static DisenoInterfaz disenoArticuloConteo1() {
        DisenoInterfaz d = counts::LeeDisenoInterfaz(QStringLiteral(" "));
        exchange::MarcaCampo(d, 0, false);
        exchange::MarcaCampo(d, 1, true);
        exchange::MarcaCampo(d, 5, true);
        d.tipoDatos = {true, false};
        d.separadores = {true, false, false};
        return d;
    }
    // Reads the stored value from the table, so a test sees what was written and not what the grid
    // shows. The column name goes into the statement as it is and must be a literal of the test.
    double conteo(qint64 id, const char* campo) const {
        return numero(QStringLiteral("SELECT %1 FROM PL_CONTARIOS WHERE ID = %2").arg(QLatin1String(campo)).arg(id));
    }
    void escribe(const QString& texto) const {
        QFile f(ruta_);
        // A failed ASSERT leaves only this helper and not the test that called it, though the test
        // is still marked as failed.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Written in Windows-1252 without a mark, as the reader of the import expects. The file is
        // closed when the function returns, so the text is on disk before the import opens it.
        f.write(vb::toCp1252(texto));
    }
    // Imports the file, answering the dialogs given after the file dialog.
    bool importa(std::initializer_list<int> respuestas) {
        return importaHasta(respuestas) == counts::FinImportacion::ConConteos;
    }
    // Queues the path and then the answers in the order in which the dialogs will ask, and runs
    // the import. The result says how it ended: ConConteos when counts were stored, SinConteos
    // when none were but the caller goes on to store the header, SinEncabezado when nothing more
    // is to be stored.
    counts::FinImportacion importaHasta(std::initializer_list<int> respuestas) {
        ui_->answerFile(ruta_);
        for (int r : respuestas)
            ui_->answer(r);
        counts::PestanaInterfaces pestana;
        return exchange::ImportaPersonalizado(*p_, pestana);
    }

    qint64 l101_ = 0, l102_ = 0, l103_ = 0;
    QString ruta_;
};

TEST_P(Personalizado, ASheetExportedAndImportedKeepsItsCounts) {
    ASSERT_TRUE(listo());
    // Both kinds of record are run on the same sheet, so the second round also depends on the
    // first import having put the counts back.
    for (const bool delimitado : {true, false}) {
        SCOPED_TRACE(delimitado ? "delimited" : "fixed width");
        p_->diseno = disenoCompleto(delimitado);
        ui_->answerFile(ruta_).answer(ui::OK);
        counts::PestanaInterfaces pestana;
        exchange::ExportaPersonalizado(*p_, pestana);
        // Reading the messages also empties the list, so each later call returns only what came
        // after this one.
        auto m = mensajes();
        ASSERT_EQ(m.size(), 1u);
        EXPECT_EQ(m[0].text, QStringLiteral("Exportación Finalizada!!!"));

        const QStringList lineas = vb::readTextLines(ruta_);
        // One line with the sheet's number and one for each of the three lines of the sheet.
        ASSERT_EQ(lineas.size(), 4);
        EXPECT_EQ(lineas[0], QStringLiteral("7"));
        const QString c55 = vb::Value(5.5).text();
        if (delimitado) {
            EXPECT_EQ(lineas[1], QStringLiteral("'101';'8';'0';'Yerba'"));
            EXPECT_EQ(lineas[2], QStringLiteral("'102';'%1';'6';'Azucar'").arg(c55));
        } else {
            EXPECT_EQ(lineas[1], QStringLiteral("101") + blancosRegistro(22) + QStringLiteral("8") + blancosRegistro(11) +
                                     QStringLiteral("0") + blancosRegistro(11) + QStringLiteral("Yerba") + blancosRegistro(25));
        }

        // Sets the counts to values other than the exported ones; without this an import that
        // stored nothing would pass the checks below.
        sql(QStringLiteral("UPDATE PL_CONTARIOS SET CONTEO1 = 1, CONTEO2 = 1, DIFERENCIA = 0"));
        EXPECT_TRUE(importa({ui::OK}));
        m = mensajes();
        ASSERT_EQ(m.size(), 1u);
        EXPECT_EQ(m[0].text, QStringLiteral("Importación Finalizada!!!"));
        EXPECT_EQ(conteo(l101_, "CONTEO1"), 8);
        EXPECT_EQ(conteo(l101_, "CONTEO2"), 0);
        EXPECT_EQ(conteo(l101_, "DIFERENCIA"), -2);
        EXPECT_EQ(conteo(l102_, "CONTEO1"), 5.5);
        EXPECT_EQ(conteo(l102_, "CONTEO2"), 6);
        EXPECT_EQ(conteo(l102_, "DIFERENCIA"), 1);
        EXPECT_EQ(conteo(l103_, "CONTEO1"), 0);
        EXPECT_EQ(conteo(l103_, "DIFERENCIA"), -2);
    }
}

// Every layout the export writes, imported back into the same sheet with the
// same layout, leaves every count as it was: fixed width with the default and
// with typed widths, delimited with and without a qualifier and with a
// separator of its own; counts with decimals and signs, one of twelve whole
// digits and four decimals, a code as long as an article's, descriptions
// that hold the separator or the qualifier. A layout
// that cannot carry a value refuses the export in one message that names the
// article, and no file is written.
TEST_P(Personalizado, EveryLayoutWrittenReadsBackEveryCountAsItWas) {
    ASSERT_TRUE(listo());
    const QString largo = QStringLiteral("ART-LARGO-0123456789ABCDE");
    articulo(largo, QStringLiteral("Caja 'oferta'; x 12"), QStringLiteral("7790001000042"));
    using planillatest::cod25;
    using planillatest::q;
    sql(QStringLiteral("UPDATE V_MA_ARTICULOS SET DESCRIPCION = 'CAJA X 12;5' WHERE IDARTICULO = %1").arg(q(cod25(QStringLiteral("101")))));
    sql(QStringLiteral("UPDATE V_MA_ARTICULOS SET DESCRIPCION = 'Te O''Hara' WHERE IDARTICULO = %1").arg(q(cod25(QStringLiteral("102")))));
    // A value with nine characters as text, one more than the default width of a count, so it is
    // this line that makes the default layout refuse the export.
    sql(QStringLiteral("UPDATE PL_CONTARIOS SET CONTEO1 = 12345.678, CONTEO2 = 0 WHERE ID = %1").arg(l101_));
    sql(QStringLiteral("UPDATE PL_CONTARIOS SET CONTEO1 = 0, CONTEO2 = 0.1234 WHERE ID = %1").arg(l103_));
    sql(QStringLiteral("UPDATE PL_CONTARIOS SET CONTEO1 = 123456789012.3456 WHERE ID = %1").arg(l102_));
    const qint64 lLargo = linea(7, largo, 1, 3, -2.5);
    const std::vector<qint64> ids{l101_, l102_, l103_, lLargo};
    std::vector<std::pair<double, double>> antes;
    // The values are read back from the table and not taken from the literals above, so the
    // comparison after the import is between two stored values and does not depend on how an
    // engine keeps decimals.
    for (const qint64 id : ids)
        antes.emplace_back(conteo(id, "CONTEO1"), conteo(id, "CONTEO2"));

    // Fields in the order ticked; widths as typed (the defaults where none).
    const auto diseno = [](std::initializer_list<int> campos, bool delimitado, int separador, int calificador,
                           std::array<const char*, 8> anchos, const char* otro = nullptr) {
        DisenoInterfaz d = counts::LeeDisenoInterfaz(QStringLiteral(" "));
        exchange::MarcaCampo(d, 0, false);
        for (int c : campos)
            exchange::MarcaCampo(d, c, true);
        d.tipoDatos = {delimitado, !delimitado};
        // A number other than 0, 1 or 2 leaves all three separators off, as needed by the layout
        // that brings its own.
        d.separadores = {separador == 0, separador == 1, separador == 2};
        d.otroSeparador = otro != nullptr;
        d.separador = otro ? QString::fromLatin1(otro) : QString();
        d.calificador = calificador;
        // A null pointer stands for a width that was never typed, which leaves the field with its
        // default width; this is different from an empty text.
        for (size_t i = 0; i < anchos.size(); ++i)
            d.anchos[i] = anchos[i] ? std::optional<QString>(QString::fromLatin1(anchos[i])) : std::nullopt;
        return d;
    };
    const std::array<const char*, 8> porDefecto{};
    // The counts get 20 characters because 123456789012,3456 needs 17 and would not fit in 12.
    const std::array<const char*, 8> escritos{"4", "25", "30", "4", "12", "20", "20", "12"};
    std::array<const char*, 8> articulo1 = escritos;
    articulo1[1] = "1";
    struct Caso {
        const char* nombre;
        DisenoInterfaz d;
        const char* rechazo;   // the refusal's line naming the article; nullptr: written
    };
    // The semicolon rows differ only in the qualifier: with it the description "CAJA X 12;5" can
    // be read back, without it the field would be cut in two. The tab layout needs no qualifier
    // because none of the texts holds a tab.
    const Caso casos[] = {
        {"fixed, default widths", counts::LeeDisenoInterfaz(QStringLiteral(" ")),
         "Artículo 101: Conteo 1 \"12345,678\" no cabe en el ancho 8"},
        {"fixed, typed widths", diseno({1, 2, 5, 6, 3}, false, 0, 2, escritos), nullptr},
        {"fixed, typed widths between qualifiers", diseno({5, 1, 6}, false, 0, 0, escritos), nullptr},
        {"fixed, an article width of 1", diseno({1, 5, 6}, false, 0, 2, articulo1),
         "Artículo 101: Artículo \"101\" no cabe en el ancho 1"},
        {"tabs, no qualifier", diseno({1, 2, 5, 6}, true, 0, 2, porDefecto), nullptr},
        {"semicolons between qualifiers", diseno({1, 2, 5, 6}, true, 1, 0, porDefecto), nullptr},
        {"semicolons, no qualifier", diseno({1, 2, 5, 6}, true, 1, 2, porDefecto),
         "Artículo 101: Descripción \"CAJA X 12;5\" contiene el separador de campos"},
        {"a separator of its own", diseno({6, 2, 1, 5}, true, -1, 1, porDefecto, "##"), nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Removes the file of the round before; otherwise the check that a refused export writes
        // nothing would find the old one.
        QFile::remove(ruta_);
        p_->diseno = c.d;
        ui_->answerFile(ruta_).answer(ui::OK);
        counts::PestanaInterfaces pestana;
        exchange::ExportaPersonalizado(*p_, pestana);
        auto m = mensajes();
        ASSERT_EQ(m.size(), 1u);
        if (c.rechazo) {
            // Only the beginning is compared, as more articles may be named after the first.
            EXPECT_TRUE(m[0].text.startsWith(QStringLiteral("No se exportó la planilla: con este diseño el archivo no se "
                                                             "leería igual al importarlo.\r\n") +
                                             QString::fromUtf8(c.rechazo)))
                << m[0].text.toStdString();
            EXPECT_EQ(m[0].icon, ui::Icon::Critical);
            EXPECT_FALSE(QFile::exists(ruta_));
            // A refused export has no file to import, and the counts are still as they were for
            // the next layout.
            continue;
        }
        ASSERT_EQ(m[0].text, QStringLiteral("Exportación Finalizada!!!"));
        sql(QStringLiteral("UPDATE PL_CONTARIOS SET CONTEO1 = 1, CONTEO2 = 1"));
        EXPECT_TRUE(importa({ui::OK}));
        m = mensajes();
        ASSERT_EQ(m.size(), 1u);
        EXPECT_EQ(m[0].text, QStringLiteral("Importación Finalizada!!!"));
        for (size_t i = 0; i < ids.size(); ++i) {
            // The count of twelve digits and four decimals goes through text and back, so a
            // difference in the last binary places is allowed.
            EXPECT_DOUBLE_EQ(conteo(ids[i], "CONTEO1"), antes[i].first) << i;
            EXPECT_DOUBLE_EQ(conteo(ids[i], "CONTEO2"), antes[i].second) << i;
        }
    }
}

// A file of another sheet answered "Sí": its first line, that sheet's
// number, is no record, even where it is the code of an article of this
// sheet or a narrow fixed-width layout would read it as a whole record
// ("1015": article 101 counted 5); a record shorter than its layout changes
// no count.
TEST_P(Personalizado, ANumberLineAndAShortRecordChangeNoCount) {
    ASSERT_TRUE(listo());
    // In the last case "1015" is cut by widths 3 and 1 into article 101 and count 5, a complete
    // record. The first line must therefore be recognised as a sheet number before the layout is
    // applied to it.
    const struct {
        const char* nombre;
        bool delimitado;
        const char* anchoArticulo;
        const char* anchoConteo;
        const char* numero;
    } casos[] = {
        {"delimited", true, "25", "12", "101"},
        {"fixed width", false, "25", "12", "101"},
        {"narrow fixed width", false, "3", "1", "1015"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        DisenoInterfaz d = disenoArticuloConteo1();
        d.tipoDatos = {c.delimitado, !c.delimitado};
        d.anchos[1] = QString::fromLatin1(c.anchoArticulo);
        d.anchos[5] = QString::fromLatin1(c.anchoConteo);
        p_->diseno = d;
        // The file is written with the record format derived from the same layout the import will
        // use, so the test holds no second description of the widths.
        const FormatoRegistro f = *exchange::formatoRegistro(d);
        const QString numero = QString::fromLatin1(c.numero);
        escribe(numero + QStringLiteral("\r\n") +
                exchange::lineaRegistro(f, {QStringLiteral("102"), QStringLiteral("7")}) + QStringLiteral("\r\n"));
        // The first answer is for the warning about another sheet's file and the second for the
        // closing message.
        EXPECT_TRUE(importa({ui::Yes, ui::OK}));
        const auto m = mensajes();
        ASSERT_EQ(m.size(), 2u);
        EXPECT_TRUE(m[0].text.contains(QStringLiteral("corresponde a la planilla número ") + numero +
                                       QStringLiteral("\r\n")));
        EXPECT_EQ(m[1].text, QStringLiteral("Importación Finalizada!!!"));
        // Had the number been taken for a record, this count would no longer be 8.
        EXPECT_EQ(conteo(l101_, "CONTEO1"), 8);
        EXPECT_EQ(conteo(l102_, "CONTEO1"), 7);
        sql(QStringLiteral("UPDATE PL_CONTARIOS SET CONTEO1 = 5.5 WHERE ID = %1").arg(l102_));
    }

    // Artículo, Conteo 1 and Conteo 2 by ";": the record "103;7" lacks Conteo 2.
    sql(QStringLiteral("UPDATE PL_CONTARIOS SET CONTEO1 = 4, CONTEO2 = 9 WHERE ID = %1").arg(l103_));
    DisenoInterfaz d = disenoArticuloConteo1();
    exchange::MarcaCampo(d, 6, true);
    d.separadores = {false, true, false};
    p_->diseno = d;
    escribe(QStringLiteral("7\r\n102;1;2\r\n103;7\r\n"));
    EXPECT_EQ(importaHasta({ui::OK}), counts::FinImportacion::SinConteos);
    const auto m = mensajes();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].text, exchange::mensajeLineasInvalidas(
                             {{3, QStringLiteral("registro incompleto: tiene 2 de los 3 campos del diseño")}}));
    EXPECT_EQ(conteo(l103_, "CONTEO1"), 4);
    EXPECT_EQ(conteo(l103_, "CONTEO2"), 9);
    EXPECT_EQ(conteo(l102_, "CONTEO1"), 5.5);
}

TEST_P(Personalizado, AnImportReplacesOnlyTheCountsItCarriesAndReportsUnknownArticles) {
    ASSERT_TRUE(listo());
    p_->diseno = disenoArticuloConteo1();
    // The grid shows line 102 only: line 101 is written all the same.
    fila(1, {QStringLiteral("102"), QStringLiteral("Azucar"), QStringLiteral("UN"), QStringLiteral("5"),
             QStringLiteral("5,5"), QStringLiteral("6"), QStringLiteral("1"), QString::number(l102_)});
    escribe(QStringLiteral("7\r\n101\t3\r\n999\t4\r\n 102 \t\r\n\r\n"));
    EXPECT_TRUE(importa({ui::OK}));
    const auto m = mensajes();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].text, QStringLiteral("Importación Finalizada!!!\r\nRegistros cuyo artículo no está en la planilla "
                                        "(no importados): 1\r\nLínea 3: 999"));
    EXPECT_EQ(conteo(l101_, "CONTEO1"), 3);
    // 3 - 10 = -7: the difference is stored again together with the count.
    EXPECT_EQ(conteo(l101_, "DIFERENCIA"), -7);
    // An empty count is 0; the count the layout does not carry stays.
    EXPECT_EQ(conteo(l102_, "CONTEO1"), 0);
    EXPECT_EQ(conteo(l102_, "CONTEO2"), 6);
    EXPECT_EQ(planillatest::num(grilla_.TextMatrix(1, counts::col::Conteo1)), 0);
    // Conteo 1 is now 0 but Conteo 2 is still 6, so the difference remains 6 - 5 = 1. The grid has
    // to show the same as the table, or a later save from the grid could write old values back.
    EXPECT_EQ(planillatest::num(grilla_.TextMatrix(1, counts::col::Diferencia)), 1);
}

TEST_P(Personalizado, AFileWithAnUnreadableCountOrRefusedByTheUserStoresNothing) {
    ASSERT_TRUE(listo());
    p_->diseno = disenoArticuloConteo1();

    // The good record comes before the bad one on purpose: an import that stored line by line
    // would already have changed article 102 when it met "doce".
    escribe(QStringLiteral("7\r\n102\t4\r\n101\tdoce\r\n"));
    EXPECT_EQ(importaHasta({ui::OK}), counts::FinImportacion::SinConteos);   // the header is stored after it
    auto m = mensajes();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].text, exchange::mensajeLineasInvalidas({{3, QStringLiteral("cantidad no numérica \"doce\"")}}));
    EXPECT_EQ(conteo(l102_, "CONTEO1"), 5.5);

    // A count wider than the sheet's amounts keeps the file out before anything is stored.
    escribe(QStringLiteral("7\r\n102\t4\r\n101\t1234567890123456789\r\n"));
    EXPECT_EQ(importaHasta({ui::OK}), counts::FinImportacion::SinConteos);
    m = mensajes();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].text, exchange::mensajeLineasInvalidas(
                             {{3, QStringLiteral("cantidad fuera de rango \"1234567890123456789\"")}}));
    EXPECT_EQ(conteo(l102_, "CONTEO1"), 5.5);

    // Another sheet's file: No reads nothing, Yes reads its first line as a record too.
    escribe(QStringLiteral("101\t9\r\n103\t4\r\n"));
    // The first line here is "101", a tab and "9", which is not the number of a sheet alone. After
    // Yes it is therefore imported as a record, whereas a bare number is skipped.
    EXPECT_EQ(importaHasta({ui::No}), counts::FinImportacion::SinEncabezado);   // nothing more is stored
    m = mensajes();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].text, QStringLiteral("El archivo seleccionado no corresponde con la planilla número 7\r\nEl archivo "
                                        "seleccionado corresponde a la planilla número 101\t9\r\nSi continua "
                                        "recepcionando este archivo insertara nuevos articulos a la planilla!!!\r\n"
                                        "-Desea continuar?"));
    EXPECT_EQ(m[0].buttons, ui::Buttons::YesNo);
    EXPECT_EQ(m[0].defaultButton, 1);
    EXPECT_EQ(conteo(l101_, "CONTEO1"), 8);
    EXPECT_TRUE(importa({ui::Yes, ui::OK}));
    EXPECT_EQ(conteo(l101_, "CONTEO1"), 9);
    EXPECT_EQ(conteo(l103_, "CONTEO1"), 4);
    // Discards the messages of this import, so that the next check counts only its own.
    mensajes();

    // A sheet whose layout was never saved is sent to the interfaces tab.
    int pestana = -1;
    // The function shared by the program is replaced by one that notes the tab asked for. It holds
    // a reference to a local variable, which is why it has to be cleared before the test ends.
    exchange::ventanaPersonalizada().muestraPestana = [&](int t) { pestana = t; };
    p_->ModoAlta = true;
    ui_->answer(ui::OK);
    counts::PestanaInterfaces tab;
    // Refused for a new sheet: the button then stores the header.
    EXPECT_EQ(exchange::ImportaPersonalizado(*p_, tab), counts::FinImportacion::SinConteos);
    m = mensajes();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].text, QStringLiteral("Debe establecer la configuración de la Importación.\r\nRealice la "
                                        "configuración e intentelo nuevamente."));
    EXPECT_EQ(pestana, 1);
    exchange::ventanaPersonalizada().muestraPestana = nullptr;
}

// Another workstation holds the sheet's header (on the embedded engine, the
// whole database) past the lock wait: one wait, one message in the words
// every write uses for it and the import's own last line, nothing stored,
// and no header to be saved after it; once it is free the file imports.
TEST_P(Personalizado, AnImportMetByAHeldSheetWaitsOnceSaysWhyOnceAndWritesNothingMore) {
    ASSERT_TRUE(listo());
    // The wait is set before the connection is opened again, so that the new connection works with
    // it; one already open could keep the former value.
    esperatest::esperaDeBloqueo(1500);
    ASSERT_TRUE(bd_.abre());
    p_->diseno = disenoArticuloConteo1();
    escribe(QStringLiteral("7\r\n101\t3\r\n"));
    ado::Connection otra;
    otra.Open(bd_.texto(bd_.base));
    otra.BeginTrans();
    // Sets the column to its own value: this takes the write lock inside an open transaction
    // without changing any data.
    otra.Execute(QStringLiteral("UPDATE PL_CONTARIOScab SET FINALIZADA = FINALIZADA WHERE IDINVENTARIO = 7"));
    QElapsedTimer reloj;
    reloj.start();
    EXPECT_EQ(importaHasta({ui::OK}), counts::FinImportacion::SinEncabezado);
    // Taken before the other transaction is undone, so it measures the import alone.
    const qint64 espera = reloj.elapsed();
    otra.RollbackTrans();
    otra.Close();
    const auto m = mensajes();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].text.toStdString(),
              (esperatest::textoOcupada(GetParam(), 7) + QStringLiteral("\r\nNo se importó nada: el archivo quedó como estaba.")).toStdString());
    // Two waits of 1500 ms would take at least 3000, and a single one stays under 2700 with room
    // for the rest of the work.
    EXPECT_LT(espera, 2700) << "waited more than once";
    EXPECT_EQ(conteo(l101_, "CONTEO1"), 8);
    EXPECT_FALSE(p_->PlanillaFinalizada);

    // The same file goes in once the lock is gone, which shows that the failed attempt left
    // neither the connection nor the sheet in a state that blocks a new one.
    EXPECT_TRUE(importa({ui::OK}));
    mensajes();
    EXPECT_EQ(conteo(l101_, "CONTEO1"), 3);
}

TEST_P(Personalizado, AnExportThatWritesNoFileSaysSo) {
    ASSERT_TRUE(listo());
    // A sheet with a header and no lines, so the export has nothing to write and must say so
    // instead of leaving a file with only a number.
    cabecera(9);
    p_->IdInventario = QStringLiteral("9");
    p_->diseno = disenoCompleto(true);
    ui_->answerFile(ruta_).answer(ui::OK);
    counts::PestanaInterfaces pestana;
    exchange::ExportaPersonalizado(*p_, pestana);
    const auto m = mensajes();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].text, QStringLiteral("La planilla no tiene renglones: no se escribió el archivo ") + ruta_ +
                             QLatin1Char('.'));
    EXPECT_FALSE(QFile::exists(ruta_));

    // A fixed-width field without a width is refused before any dialog.
    DisenoInterfaz d = disenoCompleto(false);
    d.anchos[5] = QStringLiteral("x");
    p_->diseno = d;
    // No file name is queued, only the answer to the message: the width is checked before the
    // export asks where to write.
    ui_->answer(ui::OK);
    exchange::ExportaPersonalizado(*p_, pestana);
    const auto r = mensajes();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_TRUE(r[0].text.startsWith(QStringLiteral("El ancho del campo Conteo 1 debe ser un número entero")));
}

// A TEST_P body runs only for the parameters its suite is instantiated with; here these are the
// database engines.
PLANILLA_ON_ENGINES(Personalizado);

} // namespace
