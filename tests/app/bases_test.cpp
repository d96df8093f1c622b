/*
 * Checks the text file of registered databases, from the display name to the bytes on disk.
 * AgregaBaseRegistrada appends one comma-separated record, leeBases reads the records back in file
 * order and buscaBase picks one by name. The tests that write use a fresh CarpetasPrueba, so the
 * first record goes into a new file.
 */
#include "app/bases.h"

#include "carpetas_prueba.h"
#include "support/helpers.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {
using testsupport::leeArchivo;
using testsupport::escribeArchivo;

} // namespace

TEST(Bases, DisplayName) {
    // The port is dropped from the server but an instance after a backslash stays; outer blanks
    // go, and accented letters are raised too.
    const struct {
        const char* servidor;
        const char* base;
        const char* nombre;
    } casos[] = {
        {"srv:1433", " emp ", "SRV / EMP"},
        {" srv\\sql2019 ", "Demo", "SRV\\SQL2019 / DEMO"},
        {"ñandú", "depósito", "ÑANDÚ / DEPÓSITO"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(app::nombreVisible(QString::fromUtf8(c.servidor), QString::fromUtf8(c.base)),
                  QString::fromUtf8(c.nombre));
}

TEST(Bases, AppendedRecordsAndTheirLineEnds) {
    apptest::CarpetasPrueba c;
    const QString ruta = app::rutaBases();
    EXPECT_EQ(ruta, c.datos() + QStringLiteral("/BASES.TXT"));

    app::AgregaBaseRegistrada(QStringLiteral("SRV / EMP"), QStringLiteral(" emp "), QStringLiteral("emp"),
                              QStringLiteral("emp"), QStringLiteral("srv:1433"));
    const QByteArray uno = leeArchivo(ruta);
    // The base name is stored without its blanks and the key in encrypted form, while the server
    // field keeps the port that the display name lacks.
    ASSERT_TRUE(uno.startsWith("SRV / EMP,emp,emp,ENC1:")) << uno.constData();
    EXPECT_TRUE(uno.endsWith(",srv:1433\r\n"));
    EXPECT_EQ(uno.count("\r\n"), 1);
    const auto leidas = app::leeBases(ruta);
    ASSERT_EQ(leidas.size(), 1u);
    // leeBases hands the key over still encrypted; the caller decrypts it.
    EXPECT_EQ(vexalon2::gUtiles().Desencripta(leidas[0].clave), QStringLiteral("emp"));

    // A hand-edited last line without its line end: the next record starts
    // with a lone CR, and both are read.
    escribeArchivo(ruta, uno + "srv2 / otra,otra,otra,,srv2");
    app::AgregaBaseRegistrada(QStringLiteral("SRV3 / X"), QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("x"),
                              QStringLiteral("srv3"));
    const QByteArray tres = leeArchivo(ruta);
    EXPECT_TRUE(tres.contains(",srv2\rSRV3 / X,x,x,ENC1:")) << tres.constData();
    QStringList nombres;
    for (const auto& b : app::leeBases(ruta))
        nombres << b.nombre;
    EXPECT_EQ(nombres, (QStringList{"SRV / EMP", "srv2 / otra", "SRV3 / X"}));

    // The lookup is exact: the lower-case entry is not found by its upper-case name.
    EXPECT_TRUE(app::buscaBase(ruta, QStringLiteral(" SRV / EMP ")));
    EXPECT_EQ(app::buscaBase(ruta, QStringLiteral("srv2 / otra"))->servidor, QStringLiteral("srv2"));
    EXPECT_FALSE(app::buscaBase(ruta, QStringLiteral("SRV2 / OTRA")));

    // A comma would shift the fields of the record.
    EXPECT_THROW(app::AgregaBaseRegistrada(QStringLiteral("A,B / C"), QStringLiteral("c"), QStringLiteral("c"),
                                           QStringLiteral("c"), QStringLiteral("a,b")),
                 core::VbError);
    // The refused record wrote nothing: the file equals the copy taken before the call.
    EXPECT_EQ(leeArchivo(ruta), tres);
}

TEST(Bases, FileIsWindows1252) {
    apptest::CarpetasPrueba c;
    app::AgregaBaseRegistrada(QStringLiteral("ÑANDÚ / DEPÓSITO"), QStringLiteral("depósito"), QStringLiteral("depósito"),
                              QString(), QStringLiteral("ñandú"));
    const QByteArray b = leeArchivo(app::rutaBases());
    // Each accented letter is one byte, where UTF-8 would use two. An empty key stays an empty
    // field, with no ENC1: prefix. The literals are split after \xd1 and \xf1 because the
    // following A or a would be read as another hex digit.
    EXPECT_TRUE(b.startsWith("\xd1" "AND\xda / DEP\xd3SITO,dep\xf3sito,dep\xf3sito,,\xf1" "and\xfa\r\n")) << b.constData();
    EXPECT_EQ(app::leeBases(app::rutaBases())[0].servidor, QStringLiteral("ñandú"));
}
