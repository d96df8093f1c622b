#include "platform/companion/archivoini.h"
#include "platform/core/vberror.h"

#include "carpetas_prueba.h"
#include "platform/vb/codec.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using vexalon2::ArchivoIni;
namespace ini = vexalon2::ini;

namespace {

QByteArray leeBytes(const QString& ruta) {
    QFile f(ruta);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void escribeBytes(const QString& ruta, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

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
    EXPECT_EQ(ini::lee(Muestra, QStringLiteral("ana_empresafont"), QStringLiteral("FONT")), QStringLiteral("Tahoma"));
    EXPECT_EQ(ini::lee(Muestra, QStringLiteral("ANA_EMPRESAFont"), QStringLiteral("fontsize")), QStringLiteral("9"));
    EXPECT_EQ(ini::lee(Muestra, QStringLiteral("pc1|anabasededatos"), QStringLiteral("usuario")), QStringLiteral("ana"));
    EXPECT_EQ(ini::lee(Muestra, QStringLiteral("Vacia"), QStringLiteral("Clave")), QString());   // present, empty
    EXPECT_FALSE(ini::lee(Muestra, QStringLiteral("Vacia"), QStringLiteral("Otra")));
    EXPECT_FALSE(ini::lee(Muestra, QStringLiteral("NoExiste"), QStringLiteral("Font")));
    EXPECT_FALSE(ini::lee(Muestra, QStringLiteral("ANA_EMPRESAFont"), QStringLiteral("Server")));   // other section
}

TEST(IniEscritura, OnlyTheKeysLineChanges) {
    QStringList l = Muestra;
    ini::graba(l, QStringLiteral("pc1|ANABASEDEDATOS"), QStringLiteral("USUARIO"), QStringLiteral("beto"));
    QStringList esperado = Muestra;
    esperado[8] = QStringLiteral("Usuario=beto");   // keeps its spelling and place
    EXPECT_EQ(l, esperado);

    ini::graba(l, QStringLiteral("ANA_EMPRESAFont"), QStringLiteral("Styles"), QStringLiteral("3"));
    esperado.insert(4, QStringLiteral("Styles=3"));   // after the section's last line, before the blank
    EXPECT_EQ(l, esperado);

    ini::graba(l, QStringLiteral("Nueva"), QStringLiteral("Valor"), QStringLiteral("a\r\nb"));
    esperado << QString() << QStringLiteral("[Nueva]") << QStringLiteral("Valor=a b");
    EXPECT_EQ(l, esperado);
}

TEST(ArchivoIniEnDisco, FindsTheBareNameCaseBlindInTheConfigurationFolder) {
    companiontest::CarpetasPrueba carpetas;
    escribeBytes(carpetas.config() + QStringLiteral("/zt417mx.ini"),
                 QByteArray("[Suc]\r\nNombre=Dep\xf3sito Centro\r\n"));
    ArchivoIni a;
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
    escribeBytes(ruta, QByteArray("; puesto\r\n[A]\r\nX=1\r\n\r\n[B]\nY=2\n"));
    ArchivoIni a;
    a.GrabaIni(QStringLiteral("ZT417mx.INI"), QStringLiteral("a"), QStringLiteral("Z"), QStringLiteral("año"));
    a.GrabaIni(QStringLiteral("zt417mx.ini"), QStringLiteral("B"), QStringLiteral("y"), QStringLiteral("3"));
    EXPECT_EQ(leeBytes(ruta), QByteArray("; puesto\r\n[A]\r\nX=1\r\nZ=a\xf1o\r\n\r\n[B]\r\nY=3\r\n"));
    EXPECT_EQ(QDir(carpetas.config()).entryList(QDir::Files), QStringList{QStringLiteral("ZT417MX.INI")});
    EXPECT_EQ(a.LeeIni(QStringLiteral("ZT417mx.INI"), QStringLiteral("A"), QStringLiteral("z")), QStringLiteral("año"));
}

TEST(ArchivoIniEnDisco, CreatesFolderAndFileUnderTheGivenName) {
    companiontest::CarpetasPrueba carpetas;
    ArchivoIni a;
    a.GrabaIni(QStringLiteral("ZT417mx.INI"), QStringLiteral("Sec"), QStringLiteral("Valor"), QStringLiteral("1"));
    EXPECT_EQ(leeBytes(carpetas.config() + QStringLiteral("/ZT417mx.INI")), QByteArray("[Sec]\r\nValor=1\r\n"));
}

TEST(ArchivoIniEnDisco, APathWithAFolderIsUsedAsGiven) {
    companiontest::CarpetasPrueba carpetas;
    const QString propio = carpetas.datos() + QStringLiteral("/sub/Propio.ini");
    ArchivoIni a;
    a.GrabaIni(propio, QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"));
    EXPECT_TRUE(QFile::exists(propio));
    EXPECT_EQ(a.LeeIni(propio, QStringLiteral("s"), QStringLiteral("k")), QStringLiteral("v"));
    EXPECT_FALSE(QDir(carpetas.config()).exists());
}

TEST(ArchivoIniEnDisco, BadNamesAreRefused) {
    companiontest::CarpetasPrueba carpetas;
    ArchivoIni a;
    EXPECT_THROW(a.GrabaIni(QString(), QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v")), core::VbError);
    EXPECT_THROW(a.GrabaIni(QStringLiteral(".."), QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v")),
                 core::VbError);
    EXPECT_THROW(a.GrabaIni(QStringLiteral("x.ini"), QStringLiteral("S"), QStringLiteral("K=1"), QStringLiteral("v")),
                 core::VbError);
}

} // namespace
