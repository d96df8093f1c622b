/*
 * Exercises reading and writing of ini settings, first on a list of lines in memory and then
 * through ArchivoIni on real files. The disk tests lay down exact bytes, make their calls and
 * compare the bytes left behind, so encoding, line ends and untouched lines are checked together.
 * Later tests move to other encodings, unreadable paths, a full disk and two processes saving at
 * once. That last one depends on a role registered during static initialisation, which the child
 * runs after a handshake over its standard input and output.
 */
#include "platform/companion/archivoini.h"
#include "platform/core/vberror.h"

#include "carpetas_prueba.h"
#include "support/otro_usuario.h"
#include "platform/vb/codec.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

using vexalon2::ArchivoIni;
namespace ini = vexalon2::ini;

namespace {

// Reads without text mode, so CR LF pairs reach the comparison untranslated. A file that cannot be
// opened gives an empty array, and the caller's byte comparison then fails.
QByteArray leeBytes(const QString& ruta) {
    QFile f(ruta);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Makes the parent folders first, because a test's configuration folder need not exist yet. The
// fatal assertion needs a void function and ends only this helper, not the calling test. The file
// is flushed and closed on return, so the next call sees all the bytes.
void escribeBytes(const QString& ruta, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Positions matter here: the write test relies on index 8 being "Usuario=ana" and index 4 being
// the blank line that ends the first section. Inserting a line above either one means changing
// those numbers too.
const QStringList Muestra = {
    QStringLiteral("; configuración del puesto"),
    QStringLiteral("[ANA_EMPRESAFont]"),
    QStringLiteral("Font = Tahoma "),
    QStringLiteral("FontSize=\"9\""),
    QString(),
    QStringLiteral("[PC1|ANABaseDeDatos]"),
    QStringLiteral("Server=SRV"),
    QStringLiteral(";Usuario=viejo"),
    QStringLiteral("Usuario=ana"),
    QStringLiteral("Usuario=duplicado"),
    QString(),
    QStringLiteral("[Vacia]"),
    QStringLiteral("Clave="),
};

TEST(IniLectura, SectionsAndKeysIgnoreCaseFirstWins) {
    // The stored line is "Font = Tahoma ": the spaces around the equals sign and at the end belong
    // to neither key nor value.
    EXPECT_EQ(ini::lee(Muestra, QStringLiteral("ana_empresafont"), QStringLiteral("FONT")), QStringLiteral("Tahoma"));
    // Quotes around a stored value are dropped on reading, so "9" in quotes reads as a bare 9.
    EXPECT_EQ(ini::lee(Muestra, QStringLiteral("ANA_EMPRESAFont"), QStringLiteral("fontsize")), QStringLiteral("9"));
    // The section has three candidate lines: the commented one is passed over, "ana" is taken, and
    // "duplicado" after it is never reached.
    EXPECT_EQ(ini::lee(Muestra, QStringLiteral("pc1|anabasededatos"), QStringLiteral("usuario")), QStringLiteral("ana"));
    // The result keeps an empty value apart from no value: this comparison would fail on an empty
    // optional, while the next three checks demand one.
    EXPECT_EQ(ini::lee(Muestra, QStringLiteral("Vacia"), QStringLiteral("Clave")), QString());   // present, empty
    EXPECT_FALSE(ini::lee(Muestra, QStringLiteral("Vacia"), QStringLiteral("Otra")));
    EXPECT_FALSE(ini::lee(Muestra, QStringLiteral("NoExiste"), QStringLiteral("Font")));
    EXPECT_FALSE(ini::lee(Muestra, QStringLiteral("ANA_EMPRESAFont"), QStringLiteral("Server")));   // other section
}

// One list goes through all three writes, so each expected state is built on the one before and
// the steps cannot be reordered.
TEST(IniEscritura, OnlyTheKeysLineChanges) {
    QStringList l = Muestra;
    // Changes the first of the two Usuario lines, the same one a read returns. The duplicate at
    // index 9 and the commented line at index 7 stay as they were.
    ini::graba(l, QStringLiteral("pc1|ANABASEDEDATOS"), QStringLiteral("USUARIO"), QStringLiteral("beto"));
    QStringList esperado = Muestra;
    esperado[8] = QStringLiteral("Usuario=beto");   // keeps its spelling and place
    EXPECT_EQ(l, esperado);

    // The new key takes index 4 and pushes the blank line to 5, so the gap between the two
    // sections survives.
    ini::graba(l, QStringLiteral("ANA_EMPRESAFont"), QStringLiteral("Styles"), QStringLiteral("3"));
    esperado.insert(4, QStringLiteral("Styles=3"));   // after the section's last line, before the blank
    EXPECT_EQ(l, esperado);

    // The line break inside the value becomes a single space. Written as it is, "b" would land on
    // a line of its own and no longer belong to the key. A new section goes at the end with a
    // blank line ahead of it.
    ini::graba(l, QStringLiteral("Nueva"), QStringLiteral("Valor"), QStringLiteral("a\r\nb"));
    esperado << QString() << QStringLiteral("[Nueva]") << QStringLiteral("Valor=a b");
    EXPECT_EQ(l, esperado);
}

TEST(ArchivoIniEnDisco, FindsTheBareNameCaseBlindInTheConfigurationFolder) {
    companiontest::CarpetasPrueba carpetas;
    // Byte F3 is "ó" in Windows-1252 and would not be valid UTF-8 in this place. The hex escape
    // ends there because the next letter, "s", is not a hex digit.
    escribeBytes(carpetas.config() + QStringLiteral("/zt417mx.ini"),
                 QByteArray("[Suc]\r\nNombre=Dep\xf3sito Centro\r\n"));
    ArchivoIni a;
    // Ruta answers with the spelling found on disk, not the one asked for; on a case-sensitive
    // file system only that spelling opens the file.
    EXPECT_EQ(ArchivoIni::Ruta(QStringLiteral("ZT417mx.INI")), carpetas.config() + QStringLiteral("/zt417mx.ini"));
    EXPECT_EQ(a.LeeIni(QStringLiteral("ZT417mx.INI"), QStringLiteral("SUC"), QStringLiteral("nombre")),
              QStringLiteral("Depósito Centro"));   // Windows-1252
    EXPECT_EQ(a.LeeIni(QStringLiteral("ZT417mx.INI"), QStringLiteral("SUC"), QStringLiteral("Falta"), QStringLiteral("0")),
              QStringLiteral("0"));
    EXPECT_EQ(a.LeeIni(QStringLiteral("ZT417mx.INI"), QStringLiteral("SUC"), QStringLiteral("Falta"), 0),
              QStringLiteral("0"));   // a numeric default is not a null text
    EXPECT_EQ(a.LeeIni(QStringLiteral("otro.ini"), QStringLiteral("SUC"), QStringLiteral("Nombre"), QStringLiteral("x")),
              QStringLiteral("x"));   // missing file
}

TEST(ArchivoIniEnDisco, WritingKeepsEveryOtherLineAndUsesCp1252CrLf) {
    companiontest::CarpetasPrueba carpetas;
    const QString ruta = carpetas.config() + QStringLiteral("/ZT417MX.INI");
    // The line ends are mixed on purpose: CR LF down to the blank line, bare LF from [B] on.
    // Saving turns them all into CR LF, which the expected bytes below show.
    escribeBytes(ruta, QByteArray("; puesto\r\n[A]\r\nX=1\r\n\r\n[B]\nY=2\n"));
    ArchivoIni a;
    // Z is new in [A], so it goes after X=1 and before the blank line, with "ñ" stored as the
    // single byte F1.
    a.GrabaIni(QStringLiteral("ZT417mx.INI"), QStringLiteral("a"), QStringLiteral("Z"), QStringLiteral("año"));
    // Another spelling of the file name must reach the same file, and the key line keeps its
    // capital Y while its value changes to 3.
    a.GrabaIni(QStringLiteral("zt417mx.ini"), QStringLiteral("B"), QStringLiteral("y"), QStringLiteral("3"));
    EXPECT_EQ(leeBytes(ruta), QByteArray("; puesto\r\n[A]\r\nX=1\r\nZ=a\xf1o\r\n\r\n[B]\r\nY=3\r\n"));
    // Exactly one file may remain: neither a second one under another spelling nor a visible
    // working file.
    EXPECT_EQ(QDir(carpetas.config()).entryList(QDir::Files), QStringList{QStringLiteral("ZT417MX.INI")});
    EXPECT_EQ(a.LeeIni(QStringLiteral("ZT417mx.INI"), QStringLiteral("A"), QStringLiteral("z")), QStringLiteral("año"));
}

TEST(ArchivoIniEnDisco, CreatesFolderAndFileUnderTheGivenName) {
    companiontest::CarpetasPrueba carpetas;
    ArchivoIni a;
    a.GrabaIni(QStringLiteral("ZT417mx.INI"), QStringLiteral("Sec"), QStringLiteral("Valor"), QStringLiteral("1"));
    // The first section of a new file gets no blank line before it, unlike a section added after
    // other lines.
    EXPECT_EQ(leeBytes(carpetas.config() + QStringLiteral("/ZT417mx.INI")), QByteArray("[Sec]\r\nValor=1\r\n"));
}

TEST(ArchivoIniEnDisco, APathWithAFolderIsUsedAsGiven) {
    companiontest::CarpetasPrueba carpetas;
    const QString propio = carpetas.datos() + QStringLiteral("/sub/Propio.ini");
    ArchivoIni a;
    a.GrabaIni(propio, QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"));
    EXPECT_TRUE(QFile::exists(propio));
    EXPECT_EQ(a.LeeIni(propio, QStringLiteral("s"), QStringLiteral("k")), QStringLiteral("v"));
    // The configuration folder was never created, which shows that a path with its own folder does
    // not pass through it.
    EXPECT_FALSE(QDir(carpetas.config()).exists());
}

TEST(ArchivoIniEnDisco, BadNamesAreRefused) {
    companiontest::CarpetasPrueba carpetas;
    ArchivoIni a;
    // An empty name and ".." name no file, so both are refused before anything is saved.
    EXPECT_THROW(a.GrabaIni(QString(), QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v")), core::VbError);
    EXPECT_THROW(a.GrabaIni(QStringLiteral(".."), QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v")),
                 core::VbError);
    // A key holding an equals sign would be stored as "K=1=v", where the end of the key can no
    // longer be told.
    EXPECT_THROW(a.GrabaIni(QStringLiteral("x.ini"), QStringLiteral("S"), QStringLiteral("K=1"), QStringLiteral("v")),
                 core::VbError);
}

} // namespace

// ---- Encodings, a full disk and two copies at once ----------------------------------

#include "platform/vb/filewriter.h"
#include "support/disco_chico.h"
#include "support/papeles.h"

#include <QStringEncoder>

#include <iostream>
#include <string>

namespace {

// Adds no byte-order mark; the callers put it in front themselves. The conversion to QByteArray
// happens inside the return statement, while the temporary encoder it draws on is still alive.
QByteArray enUtf16(const QString& t, QStringConverter::Encoding e) { return QStringEncoder(e).encode(t); }

} // namespace

// A file another editor saved in another encoding reads its first section,
// and a save keeps the file's encoding and byte-order mark and changes only
// its own key (no second [Plataforma]).
TEST(ArchivoIniCodificaciones, EachEncodingReadsAndIsWrittenBackInIt) {
    // The key under change sits in the first section because that header touches the byte-order
    // mark. If the mark stayed glued to "[Plataforma]", the name would not match, reads would miss
    // Motor and a save would append the section again.
    const QString antes = QStringLiteral("[Plataforma]\r\nMotor=postgresql\r\n[Suc]\r\nNombre=Depósito Centro\r\n");
    const QString despues = QStringLiteral("[Plataforma]\r\nMotor=postgresql\r\nPuertoPostgres=5433\r\n"
                                           "[Suc]\r\nNombre=Depósito Centro\r\n");
    const struct {
        const char* nombre;
        std::function<QByteArray(const QString&)> codifica;
    } casos[] = {
        {"Windows-1252", [](const QString& t) { return vb::toCp1252(t); }},
        {"UTF-8 con marca", [](const QString& t) { return "\xEF\xBB\xBF" + t.toUtf8(); }},
        {"UTF-16 LE", [](const QString& t) { return "\xFF\xFE" + enUtf16(t, QStringConverter::Utf16LE); }},
        {"UTF-16 BE", [](const QString& t) { return "\xFE\xFF" + enUtf16(t, QStringConverter::Utf16BE); }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Fresh folders for each encoding, so no case can read the file the previous one left.
        companiontest::CarpetasPrueba carpetas;
        const QString ruta = carpetas.config() + QStringLiteral("/ZT417mx.INI");
        escribeBytes(ruta, c.codifica(antes));
        ArchivoIni a;
        EXPECT_EQ(a.LeeIni(QStringLiteral("ZT417mx.INI"), QStringLiteral("Plataforma"), QStringLiteral("Motor")),
                  QStringLiteral("postgresql"));
        EXPECT_EQ(a.LeeIni(QStringLiteral("ZT417mx.INI"), QStringLiteral("Suc"), QStringLiteral("Nombre")),
                  QStringLiteral("Depósito Centro"));
        a.GrabaIni(QStringLiteral("ZT417mx.INI"), QStringLiteral("Plataforma"), QStringLiteral("PuertoPostgres"),
                   QStringLiteral("5433"));
        // Encoding the whole expected text again checks the mark, the accents and every line end
        // in one comparison.
        EXPECT_EQ(leeBytes(ruta), c.codifica(despues));
    }
}

// A name or value Windows-1252 cannot hold goes into a Windows-1252 file as
// "{utf8}" and base64: it reads back as itself, and a second save finds the
// section instead of adding another.
TEST(ArchivoIniCodificaciones, WhatTheCodePageCannotHoldReadsBackAndIsNeverAddedTwice) {
    companiontest::CarpetasPrueba carpetas;
    const QString ruta = carpetas.config() + QStringLiteral("/ZT417mx.INI");
    escribeBytes(ruta, QByteArray("[Suc]\r\nNombre=Dep\xf3sito\r\n"));
    ArchivoIni a;
    // "Ł" and the Cyrillic letters below have no place in Windows-1252, so a section name, a key
    // and a value each need the stored form.
    const QString seccion = QStringLiteral("PC1|ŁUKASZLimpiarPantallaDeArticulos");
    const QString carpeta = QStringLiteral("/home/u/Документы");
    const QString usuario = QStringLiteral("ŁUKASZ");
    // The first pass adds both sections and the second must find them again. Valor therefore ends
    // as 1, the number of the second pass, with each header present once.
    for (int vez = 0; vez < 2; ++vez) {
        a.GrabaIni(QStringLiteral("ZT417mx.INI"), seccion, QStringLiteral("Valor"), QString::number(vez));
        a.GrabaIni(QStringLiteral("ZT417mx.INI"), QStringLiteral("CarpetasArchivos"), usuario, carpeta);
    }
    // The URL alphabet without padding leaves no equals sign in the encoded text, which matters
    // for a key, since that sign ends it.
    const QByteArray b64s = seccion.toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    const QByteArray b64u = usuario.toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    const QByteArray b64c = carpeta.toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    // The whole name is encoded, not just the letter that does not fit, so even the plain "PC1|"
    // part is unreadable in the file.
    EXPECT_EQ(leeBytes(ruta), "[Suc]\r\nNombre=Dep\xf3sito\r\n\r\n[{utf8}" + b64s + "]\r\nValor=1\r\n\r\n"
                              "[CarpetasArchivos]\r\n{utf8}" + b64u + "={utf8}" + b64c + "\r\n");
    // Case has to be ignored on the decoded names: the lower-case name has different UTF-8 bytes,
    // so its base64 would not match the stored one.
    EXPECT_EQ(a.LeeIni(QStringLiteral("ZT417mx.INI"), seccion.toLower(), QStringLiteral("valor")), QStringLiteral("1"));
    EXPECT_EQ(a.LeeIni(QStringLiteral("ZT417mx.INI"), QStringLiteral("CarpetasArchivos"), usuario.toLower()), carpeta);

    // A plain value that looks like the stored form is stored encoded too;
    // a stored form that is not ours reads as it stands.
    a.GrabaIni(QStringLiteral("ZT417mx.INI"), QStringLiteral("Suc"), QStringLiteral("Nota"), QStringLiteral("{utf8}abc"));
    EXPECT_EQ(a.LeeIni(QStringLiteral("ZT417mx.INI"), QStringLiteral("Suc"), QStringLiteral("Nota")),
              QStringLiteral("{utf8}abc"));
    // These characters are outside the base64 alphabet, so the text comes back whole, prefix
    // included.
    EXPECT_EQ(ini::leido(QStringLiteral("{utf8}¿?")), QStringLiteral("{utf8}¿?"));

    // In a UTF-8 file the same text is written as it is.
    escribeBytes(ruta, QByteArray("\xEF\xBB\xBF[Suc]\r\n"));
    a.GrabaIni(QStringLiteral("ZT417mx.INI"), QStringLiteral("CarpetasArchivos"), usuario, carpeta);
    EXPECT_EQ(leeBytes(ruta), "\xEF\xBB\xBF[Suc]\r\n\r\n[CarpetasArchivos]\r\n" + (usuario + u'=' + carpeta).toUtf8() + "\r\n");
}

// A file that is there but cannot be read is never taken for a missing one
// by the reader that must not guess, and is never written over.
TEST(ArchivoIniEnDisco, AFileThatCannotBeReadIsReportedNotReplaced) {
    companiontest::CarpetasPrueba carpetas;
    const QString ruta = carpetas.config() + QStringLiteral("/ZT417mx.INI");
    ASSERT_TRUE(QDir().mkpath(ruta));   // a folder where the file should be
    ArchivoIni a;
    try {
        a.LeeIniComprobado(QStringLiteral("ZT417mx.INI"), QStringLiteral("Plataforma"), QStringLiteral("Motor"));
        ADD_FAILURE() << "no error";
    } catch (const core::VbError& e) {
        EXPECT_EQ(e.description(),
                  QStringLiteral("No se pudo leer el archivo de configuración «%1»: es una carpeta.").arg(ruta));
    }
    // The lenient reader hides the same failure and returns the caller's default, which is why the
    // checked reader exists beside it.
    EXPECT_EQ(a.LeeIni(QStringLiteral("ZT417mx.INI"), QStringLiteral("Plataforma"), QStringLiteral("Motor"),
                       QStringLiteral("sqlite")),
              QStringLiteral("sqlite"));
    EXPECT_THROW(a.GrabaIni(QStringLiteral("ZT417mx.INI"), QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v")),
                 core::VbError);
    EXPECT_TRUE(QFileInfo(ruta).isDir());
    // Missing is not unreadable.
    EXPECT_FALSE(a.LeeIniComprobado(carpetas.config() + QStringLiteral("/otro.ini"), QStringLiteral("S"),
                                    QStringLiteral("K")));
}

TEST(ArchivoIniEnDisco, AFullDiskLeavesTheSettingsAsTheyWereAndSaysSo) {
    testsupport::DiscoChico disco(64);
    // The test needs a small disk of its own to fill; where one cannot be mounted it is skipped,
    // with the reason given.
    if (!disco.montado())
        GTEST_SKIP() << disco.motivo().toStdString();
    const QString ruta = disco.ruta(QStringLiteral("ZT417mx.INI"));
    const QByteArray antes("[Plataforma]\r\nMotor=postgresql\r\n[LoginBase]\r\nUsuario=rol\r\n");
    // The old settings must be in place before the disk is filled, or there would be nothing to
    // preserve.
    escribeBytes(ruta, antes);
    disco.llena();
    ArchivoIni a;
    try {
        // Both keys go in one call, so they stand or fall together: Motor alone would fit, but the
        // 16384-character Clave does not, and Motor must not change either.
        a.GrabaIni(ruta, {{QStringLiteral("Plataforma"), QStringLiteral("Motor"), QStringLiteral("sqlserver")},
                          {QStringLiteral("LoginBase"), QStringLiteral("Clave"), QString(4096 * 4, QLatin1Char('k'))}});
        ADD_FAILURE() << "no error";
    } catch (const core::VbError& e) {
        EXPECT_EQ(e.number(), 61);
        EXPECT_EQ(e.description(),
                  QStringLiteral("No se pudo grabar el archivo «%1»: no queda espacio en el disco.").arg(ruta));
    }
    EXPECT_EQ(leeBytes(ruta), antes);
}

namespace {

// One copy of the program saving `INI_CLAVES` keys of [CarpetasArchivos]
// into `INI_RUTA` once the parent says "ya".
const bool kPapelGrabaIni = testsupport::registraPapel("graba_ini", [] {
    const QString ruta = qEnvironmentVariable("INI_RUTA");
    const QString prefijo = qEnvironmentVariable("INI_PREFIJO");
    const int claves = qEnvironmentVariable("INI_CLAVES").toInt();
    // The flush matters: the parent waits for this line before it goes on, and a buffered one
    // would keep it waiting.
    std::cout << "listo" << std::endl;
    std::string linea;
    // Blocks until the parent sends a line; its content is not looked at.
    std::getline(std::cin, linea);
    int errores = 0;
    for (int i = 0; i < claves; ++i) {
        try {
            // A new object for each key, so nothing read by an earlier save can be reused and each
            // save must take in what the other process has written.
            ArchivoIni().GrabaIni(ruta, QStringLiteral("CarpetasArchivos"), prefijo + QString::number(i),
                                  QStringLiteral("/home/%1/%2").arg(prefijo).arg(i));
        } catch (const core::VbError&) {
            // Failures are counted and the loop goes on, so the parent learns how many saves
            // failed, not just that one did.
            ++errores;
        }
    }
    std::cout << "fin " << errores << std::endl;
    return 0;
});

} // namespace

// Two copies of the program saving keys into one file at the same time:
// each read-change-write holds the file, so every key of both stays.
TEST(ArchivoIniEnDisco, TwoCopiesSavingAtOnceKeepEachOthersKeys) {
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("ZT417mx.INI"));
    escribeBytes(ruta, QByteArray("[Plataforma]\r\nMotor=sqlite\r\n"));
    constexpr int kClaves = 150;
    std::vector<std::unique_ptr<testsupport::OtraEstacion>> copias;
    for (const char* prefijo : {"ANA", "BETO"}) {
        QProcessEnvironment env;
        env.insert(QStringLiteral("INI_RUTA"), ruta);
        env.insert(QStringLiteral("INI_PREFIJO"), QString::fromLatin1(prefijo));
        env.insert(QStringLiteral("INI_CLAVES"), QString::number(kClaves));
        copias.push_back(std::make_unique<testsupport::OtraEstacion>("graba_ini", env));
        // Both copies must be up before either is released. Without this wait the first could
        // finish its 150 saves while the second was still starting, and nothing would overlap.
        ASSERT_FALSE(copias.back()->espera(QStringLiteral("listo")).isEmpty());
    }
    for (auto& c : copias)
        c->escribe(QStringLiteral("ya"));
    for (auto& c : copias)
        EXPECT_EQ(c->espera(QStringLiteral("fin"), 120000), QStringLiteral("fin 0")) << c->errores().toStdString();

    const QStringList lineas = vb::readTextLines(ruta);
    // The file starts without this section, so both copies may try to create it; only one header
    // may result.
    EXPECT_EQ(lineas.count(QStringLiteral("[CarpetasArchivos]")), 1);
    ArchivoIni a;
    int presentes = 0;
    for (const char* prefijo : {"ANA", "BETO"})
        for (int i = 0; i < kClaves; ++i)
            presentes += a.LeeIni(ruta, QStringLiteral("CarpetasArchivos"), QString::fromLatin1(prefijo) + QString::number(i)) ==
                         QStringLiteral("/home/%1/%2").arg(QString::fromLatin1(prefijo)).arg(i);
    // Each matching comparison above adds 1, so two copies with 150 keys each must give 300.
    EXPECT_EQ(presentes, 2 * kClaves);
    EXPECT_EQ(a.LeeIni(ruta, QStringLiteral("Plataforma"), QStringLiteral("Motor")), QStringLiteral("sqlite"));
    // Two starting lines, a blank, a header and 300 keys make 304. A larger count would reveal
    // repeated keys, which the reads above cannot see.
    EXPECT_EQ(lineas.size(), 2 + 1 + 1 + 2 * kClaves);   // blank line before the new section
}

// A settings file whose presence the reader cannot tell (its folder may not
// be searched or listed by this user, as one made by a run under another
// user; a loop of links on the way) raises, and is never taken for a
// missing one: the program would start on another engine without a word.
// Missing is only a name that is not there, or a path through a plain file.
TEST(ArchivoIniEnDisco, AFileTheReaderCannotTellIsThereIsNotTakenForMissing) {
    // A temporary folder is created for its owner alone; it is opened to 0755 so that the other
    // user is stopped by the folders under test and not by this one.
    QTemporaryDir dir;
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    const QString sinBusqueda = dir.filePath(QStringLiteral("sinbusqueda"));
    const QString sinLista = dir.filePath(QStringLiteral("sinlista"));
    const QString bucle = dir.filePath(QStringLiteral("bucle"));
    const QByteArray motor = "[Plataforma]\r\nMotor=postgresql\r\n";
    // The files are written before the rights are cut below, while the folders can still be
    // entered.
    escribeBytes(sinBusqueda + QStringLiteral("/ZT417mx.INI"), motor);
    // Stored in lower case but asked for as "ZT417mx.INI", so finding it takes a listing of the
    // folder, which is refused.
    escribeBytes(sinLista + QStringLiteral("/zt417mx.ini"), motor);
    escribeBytes(dir.filePath(QStringLiteral("archivo")), "x");
    // The link points to its own name, so following it never ends and the system reports a loop.
    ASSERT_EQ(::symlink("bucle", QFile::encodeName(bucle).constData()), 0);
    // Mode 0600 has no search bit, so no name inside can be resolved. Mode 0111 below is the
    // opposite: an exact name can be reached, but the folder cannot be listed to look for other
    // spellings.
    ASSERT_EQ(::chmod(QFile::encodeName(sinBusqueda).constData(), 0600), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(sinLista).constData(), 0111), 0);
    const auto mensaje = [](const QString& ruta, const QString& motivo) {
        return QStringLiteral("No se pudo leer el archivo de configuración «%1»: %2.").arg(ruta, motivo);
    };
    const struct {
        QString carpeta;   // the configuration folder
        QString archivo;
        long numero;       // 0: missing
        QString texto;
    } casos[] = {
        {sinBusqueda, QStringLiteral("ZT417mx.INI"), 70,
         mensaje(sinBusqueda + QStringLiteral("/ZT417mx.INI"), QStringLiteral("no hay permiso para leerlo"))},
        {sinLista, QStringLiteral("ZT417mx.INI"), 70,
         mensaje(sinLista + QStringLiteral("/ZT417mx.INI"), QStringLiteral("no hay permiso para ver la carpeta"))},
        {dir.path(), bucle + QStringLiteral("/ZT417mx.INI"), 75,
         mensaje(bucle + QStringLiteral("/ZT417mx.INI"), QStringLiteral("los enlaces simbólicos del camino forman un ciclo"))},
        {dir.path(), dir.filePath(QStringLiteral("archivo/ZT417mx.INI")), 0, {}},
        {dir.path(), dir.filePath(QStringLiteral("nada/ZT417mx.INI")), 0, {}},
    };
    // Root passes over these permission bits, so the body runs as another user. It reports through
    // a count and stderr, and the assertion is made afterwards by the test itself.
    const int fallos = testsupport::comoOtroUsuario([&] {
        int n = 0;
        for (const auto& c : casos) {
            // Set before the ArchivoIni is built, so that the bare names of the first two cases
            // resolve in their own folder.
            qputenv("CONTARIOS_CONFIG_DIR", QFile::encodeName(c.carpeta));
            QString dicho;
            long numero = 0;
            try {
                const std::optional<QString> m =
                    ArchivoIni().LeeIniComprobado(c.archivo, QStringLiteral("Plataforma"), QStringLiteral("Motor"));
                dicho = m ? QStringLiteral("leído: ") + *m : QStringLiteral("falta");
            } catch (const core::VbError& e) {
                numero = e.number();
                dicho = e.description();
            }
            if (numero != c.numero || (c.numero != 0 && dicho != c.texto)) {
                std::fprintf(stderr, "%s: %ld %s\n", qPrintable(c.archivo), numero, qPrintable(dicho));
                ++n;
            }
        }
        return n;
    });
    ::chmod(QFile::encodeName(sinBusqueda).constData(), 0755);
    ::chmod(QFile::encodeName(sinLista).constData(), 0755);
    // The rights are given back ahead of this skip, so the temporary folder can be cleared on
    // either way out.
    if (fallos == testsupport::kSinCambiarUsuario)
        GTEST_SKIP() << "this machine lets no test process drop its rights";
    EXPECT_EQ(fallos, 0) << "settings files taken for missing or told otherwise";
}
