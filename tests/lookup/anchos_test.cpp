/*
 * Exercises the column widths kept in a text file of quoted records, each a key and a list of
 * widths closed by bars. Reading picks one record by key and stops at the first width it cannot
 * accept, while rewriting replaces the whole file with the key's new record at the end. The key
 * itself comes from a statement's table name, and writing the livestock mask leaves a width record
 * beside the mask file. Tests use real files in a temporary folder of their own, so they share no
 * state.
 */
#include "lookup/anchos.h"
#include "lookup/mascaras.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A file that cannot be opened and an empty one both give an empty array, so a missing file shows
// up only against non-empty expected bytes.
QByteArray contenido(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(AnchosConsulta, RewriteMovesTheKeyLastAndKeepsTheOthers) {
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("CONSULTASLEN.KVX"));
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // B and b count as one key, so reading B takes the later record, 900|1200|, and not 2|.
    f.write("\"A\",\"1|\"\r\n\"B\",\"2|\"\r\n\"b\",\"900|1200|\"\r\n\"C\",\"3|\"\r\n");
    f.close();
    // The last record of a key wins; a short list covers only its columns.
    EXPECT_EQ(lookup::leeAnchosConsulta(ruta, QStringLiteral("B")), (QList<double>{900, 1200}));
    // An unknown key gives no list at all, which differs from the empty list of a record whose
    // first width is unreadable.
    EXPECT_FALSE(lookup::leeAnchosConsulta(ruta, QStringLiteral("Z")));

    // Both the B and the b records go, and a single new one is written with the key spelled as
    // passed here.
    lookup::grabaAnchosConsultaEn(ruta, QStringLiteral("b"), QStringLiteral("5.5|6|"));
    EXPECT_EQ(contenido(ruta), QByteArray("\"A\",\"1|\"\r\n\"C\",\"3|\"\r\n\"b\",\"5.5|6|\"\r\n"));
    // A working file left behind by the rewrite would show up in this listing.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("CONSULTASLEN.KVX")});

    const QString nuevo = dir.filePath(QStringLiteral("sub/nada.kvx"));
    lookup::grabaAnchosConsultaEn(nuevo, QStringLiteral("X"), QStringLiteral("1|"));   // no folder: passed over
    EXPECT_FALSE(QFile::exists(nuevo));
}

// A width the window could not turn into pixels ends the list as an
// unreadable one does.
TEST(AnchosConsulta, WidthsOutOfAColumnsRangeEndTheList) {
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("CONSULTASLEN.KVX"));
    // Reading stops at the bad width and does not skip it: 1500|inf|900| gives 1500 alone. Zero
    // and 1000000 are accepted, while -15 and 1000001 are not.
    const struct {
        const char* linea;
        QList<double> anchos;
    } casos[] = {
        {"\"T\",\"1500|inf|900|\"", {1500}},        {"\"T\",\"nan|900|\"", {}},
        {"\"T\",\"0|1e308|\"", {0}},                {"\"T\",\"900|-15|900|\"", {900}},
        {"\"T\",\"1000000|1000001|\"", {1000000}},
    };
    for (const auto& c : casos) {
        // WriteOnly truncates, so each pass sees just its own record, and closing flushes it
        // before the read.
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(c.linea) + "\r\n");
        f.close();
        EXPECT_EQ(lookup::leeAnchosConsulta(ruta, QStringLiteral("T")), c.anchos) << c.linea;
    }
}

// Records of other keys are copied whatever their shape; every record of
// the rewritten key goes, quoted or not.
TEST(AnchosConsulta, RewriteKeepsRecordsOfOtherShapes) {
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("CONSULTASLEN.KVX"));
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Mixes an unquoted key, a blank after the comma, a third field, a bare line feed, a key
    // without widths, an empty line and two spellings of the key being rewritten.
    f.write("\"A\",\"1|\"\r\nV_X,\"2|\"\r\n\"C\", \"3|\"\r\n\"D\",\"4|\",\"extra\"\n\"E\"\r\n\r\n b ,\"7|\"\r\n\"B\",\"8|\"\r\n");
    f.close();
    lookup::grabaAnchosConsultaEn(ruta, QStringLiteral("b"), QStringLiteral("9|"));
    // Kept records come out with CRLF, even D, which had ended in a bare line feed, and the empty
    // line is dropped.
    EXPECT_EQ(contenido(ruta), QByteArray("\"A\",\"1|\"\r\nV_X,\"2|\"\r\n\"C\", \"3|\"\r\n\"D\",\"4|\",\"extra\"\r\n"
                                          "\"E\"\r\n\"b\",\"9|\"\r\n"));
}

// The key is the name after FROM without the lock hint. It keeps its case, except that
// Stk_ma_articulos becomes VT_MA_ARTICULOS.
TEST(AnchosConsulta, KeyOfAStatement) {
    EXPECT_EQ(lookup::tablaSentencia(QStringLiteral("SELECT a FROM v_mv_tropa  with(nolock)")),
              QStringLiteral("v_mv_tropa"));
    EXPECT_EQ(lookup::tablaSentencia(QStringLiteral("select * from Stk_ma_articulos where x")),
              QStringLiteral("VT_MA_ARTICULOS"));
}

TEST(AnchosConsulta, LivestockMaskInstallsItsWidths) {
    QTemporaryDir dir;
    const QString mascaras = dir.filePath(QStringLiteral("consultas.kvx"));
    lookup::grabaMascarasTropaEn(mascaras, QStringLiteral("v_mv_tropa_stock"));
    const auto m = lookup::buscaMascara(mascaras, QStringLiteral("V_MV_TROPA_STOCK"));
    ASSERT_TRUE(m);
    EXPECT_EQ(lookup::limpiaCampo(m->TablaConsulta), QStringLiteral("v_mv_tropa_stock"));
    // The widths were written next to the mask file although only the mask path was passed, and
    // the key is found in another case.
    const auto anchos = lookup::leeAnchosConsulta(dir.filePath(QStringLiteral("CONSULTASLEN.KVX")),
                                                  QStringLiteral("V_MV_TROPA_STOCK"));
    ASSERT_TRUE(anchos);
    EXPECT_EQ(anchos->size(), 9);
    EXPECT_DOUBLE_EQ(anchos->at(3), 659.4944);
    // A table without a livestock mask appends nothing, so the file still holds one record.
    lookup::grabaMascarasTropaEn(mascaras, QStringLiteral("OTRA"));
    EXPECT_EQ(QFileInfo(mascaras).size(), lookup::kLargoMascara);
}

} // namespace
