/*
 * Checks the sealing of secret texts with a key file kept in the data folder. Encripta makes the
 * key when it is first needed, and Desencripta must find the same one to open the text again. A
 * new CarpetasPrueba means a new folder and so a new key, which is how another user is played. Two
 * failures are kept apart: a text that cannot be opened gives an empty string, but a key file that
 * is exposed or damaged raises an error.
 */
#include "platform/companion/secretos.h"
#include "support/helpers.h"
#include "platform/companion/utiles.h"

#include "carpetas_prueba.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

using vexalon2::Utiles;

namespace {

using testsupport::errorOf;

// Sealing the same text twice gives different results, and both must open. Empty text stays empty
// in both directions.
TEST(Encripta, RoundTripWithAFreshNonceEachTime) {
    companiontest::CarpetasPrueba carpetas;
    Utiles u;
    const QString clave = QStringLiteral("quetzal ñandú 123");
    const QString a = u.Encripta(clave);
    const QString b = u.Encripta(clave);
    EXPECT_NE(a, b);
    EXPECT_FALSE(a.contains(clave));
    EXPECT_TRUE(a.startsWith(QStringLiteral("ENC1:")));
    // Safe in the comma-separated login list, INI values and after trimming.
    for (QChar c : {QLatin1Char(' '), QLatin1Char(','), QLatin1Char(';'), QLatin1Char('='), QLatin1Char('\'')})
        EXPECT_FALSE(a.contains(c)) << QString(c).toStdString();
    EXPECT_EQ(u.Desencripta(a), clave);
    EXPECT_EQ(u.Desencripta(b), clave);
    EXPECT_EQ(u.Encripta(QString()), QString());
    EXPECT_EQ(u.Desencripta(QString()), QString());
}

TEST(Encripta, KeyIsMadeOnFirstUseReadableByTheUserAlone) {
    companiontest::CarpetasPrueba carpetas;
    const QString ruta = vexalon2::archivoClave();
    EXPECT_TRUE(ruta.startsWith(carpetas.datos()));
    EXPECT_FALSE(QFile::exists(ruta));
    Utiles().Encripta(QStringLiteral("x"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(ruta).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 32);
}

TEST(Desencripta, AlteredForeignOrPlainTextsGiveEmpty) {
    companiontest::CarpetasPrueba carpetas;
    Utiles u;
    const QString bueno = u.Encripta(QStringLiteral("secreto"));
    QString alterado = bueno;
    const qsizetype medio = alterado.size() / 2;
    // Picks a letter that differs from the one there, so the text is sure to change.
    alterado[medio] = alterado[medio] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    EXPECT_EQ(u.Desencripta(alterado), QString());
    EXPECT_EQ(u.Desencripta(bueno.left(bueno.size() - 3)), QString());
    EXPECT_EQ(u.Desencripta(QStringLiteral("secreto")), QString());
    EXPECT_EQ(u.Desencripta(QStringLiteral("ENC1:%%%")), QString());
    EXPECT_EQ(u.Desencripta(QStringLiteral("ENC1:")), QString());

    // Sealed under another user's (another folder's) key.
    companiontest::CarpetasPrueba otras;
    // The same Utiles object now fails, so the key follows the current folder and is not kept in
    // the object.
    EXPECT_EQ(u.Desencripta(bueno), QString());
}

TEST(Encripta, RefusesAKeyFileOthersCanReadAndADamagedOne) {
    companiontest::CarpetasPrueba carpetas;
    Utiles u;
    const QString guardado = u.Encripta(QStringLiteral("x"));
    const QString ruta = vexalon2::archivoClave();

    ASSERT_TRUE(QFile::setPermissions(ruta, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    // Sealing and opening are both refused while others can read the key; restoring the
    // permissions below is enough to open the old text.
    EXPECT_EQ(errorOf([&] { u.Encripta(QStringLiteral("x")); }), 70);
    EXPECT_EQ(errorOf([&] { u.Desencripta(guardado); }), 70);
    try {
        u.Encripta(QStringLiteral("x"));
    } catch (const core::VbError& e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("otros usuarios"))) << e.what();
        EXPECT_TRUE(e.description().contains(ruta));
    }

    ASSERT_TRUE(QFile::setPermissions(ruta, QFile::ReadOwner | QFile::WriteOwner));
    EXPECT_EQ(u.Desencripta(guardado), QStringLiteral("x"));

    // One extra byte makes the key 33 bytes long instead of 32. The permissions are right again by
    // now, so the error is 75 and not 70.
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("x");
    f.close();
    EXPECT_EQ(errorOf([&] { u.Desencripta(guardado); }), 75);
}

} // namespace
