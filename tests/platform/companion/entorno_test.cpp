/*
 * Checks how a request to open something is sorted into a document, a web address or a program,
 * without touching the desktop. A recording backend stands in for it, and the tests read its two
 * lists to see which way EjecutaShell went and with what values. Real files are made in a test
 * folder first, since the outcome depends on what exists on disk and on the execute mark. The last
 * test needs no backend: it looks at the computer and user names and at the data folder.
 */
#include "platform/companion/entorno.h"

#include "carpetas_prueba.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace vexalon2;

namespace {

// Both methods report success, so the failure numbers seen in these tests come from Entorno
// itself, before the backend is reached.
struct ShellFalso : ShellBackend {
    std::vector<QUrl> abiertos;
    struct Inicio {
        QString programa;
        QStringList argumentos;
        QString carpeta;
    };
    std::vector<Inicio> iniciados;
    bool openUrl(const QUrl& url) override {
        abiertos.push_back(url);
        return true;
    }
    bool startDetached(const QString& p, const QStringList& a, const QString& c) override {
        iniciados.push_back({p, a, c});
        return true;
    }
};

// The backend is registered by address and belongs to the fixture, so TearDown has to clear it
// before the fixture is destroyed. Each test gets a new fixture and therefore starts with empty
// lists.
class EjecutaShellTest : public ::testing::Test {
protected:
    void SetUp() override { setShellBackend(&shell); }
    void TearDown() override { setShellBackend(nullptr); }
    // The name may include subfolders, which are created first because opening a file for writing
    // does not make them. The full path is returned.
    QString creaArchivo(const QString& nombre, const QByteArray& contenido, bool ejecutable = false) {
        const QString ruta = carpetas.datos() + QLatin1Char('/') + nombre;
        QDir().mkpath(QFileInfo(ruta).absolutePath());
        QFile f(ruta);
        f.open(QIODevice::WriteOnly);
        f.write(contenido);
        f.close();
        if (ejecutable)
            f.setPermissions(f.permissions() | QFile::ExeOwner);
        return ruta;
    }
    companiontest::CarpetasPrueba carpetas;
    ShellFalso shell;
    Entorno e;
};

TEST_F(EjecutaShellTest, OpensDocumentsAndWebAddresses) {
    // The blank in the name is what makes the surrounding quotes matter.
    const QString planilla = creaArchivo(QStringLiteral("Planilla 42.xls"), "<html></html>");
    // A quoted path as the launcher passes it; mode 6 (minimised) changes nothing here.
    EXPECT_EQ(e.EjecutaShell(0, QStringLiteral("open"), QLatin1Char('"') + planilla + QLatin1Char('"'), QString(),
                             QString(), 6),
              Entorno::ShellOk);
    EXPECT_EQ(e.EjecutaShell(0, QString(), QStringLiteral("https://127.0.0.1:5055/"), QString(), QString(), 1),
              Entorno::ShellOk);
    // A name relative to the folder given, with Windows separators.
    creaArchivo(QStringLiteral("TESTIGO/a.txt"), "x");
    EXPECT_EQ(e.EjecutaShell(0, QStringLiteral("open"), QStringLiteral("TESTIGO\\a.txt"), QString(), carpetas.datos(), 0),
              Entorno::ShellOk);
    ASSERT_EQ(shell.abiertos.size(), 3u);
    EXPECT_EQ(shell.abiertos[0], QUrl::fromLocalFile(planilla));
    EXPECT_EQ(shell.abiertos[1], QUrl(QStringLiteral("https://127.0.0.1:5055/")));
    EXPECT_EQ(shell.abiertos[2], QUrl::fromLocalFile(carpetas.datos() + QStringLiteral("/TESTIGO/a.txt")));
    EXPECT_TRUE(shell.iniciados.empty());
}

// The quotes group "Mi Base" into one argument and then vanish, while the semicolon sticks to it
// as plain text. What follows becomes three more arguments, and "~" is not expanded, as a shell
// would do.
TEST_F(EjecutaShellTest, StartsProgramsWithAnArgumentListNeverAShell) {
    const QString programa = creaArchivo(QStringLiteral("ODBC.sh"), "#!/bin/sh\nexit 0\n", true);
    EXPECT_EQ(e.EjecutaShell(0, QString(), programa, QStringLiteral("SRV \"Mi Base\"; rm -rf ~"), carpetas.datos(), 6),
              Entorno::ShellOk);
    ASSERT_EQ(shell.iniciados.size(), 1u);
    EXPECT_EQ(shell.iniciados[0].programa, programa);
    EXPECT_EQ(shell.iniciados[0].argumentos,
              (QStringList{QStringLiteral("SRV"), QStringLiteral("Mi Base;"), QStringLiteral("rm"), QStringLiteral("-rf"),
                           QStringLiteral("~")}));
    EXPECT_EQ(shell.iniciados[0].carpeta, carpetas.datos());
    // An executable-marked document is opened, not run.
    const QString doc = creaArchivo(QStringLiteral("nota.txt"), "hola", true);
    // The counts carry on from the start above: still one program started, and now one document
    // opened, although the file has the execute mark.
    EXPECT_EQ(e.EjecutaShell(0, QString(), doc, QStringLiteral("x"), QString(), 1), Entorno::ShellOk);
    EXPECT_EQ(shell.iniciados.size(), 1u);
    EXPECT_EQ(shell.abiertos.size(), 1u);
}

// The two missing files differ in their folder: "/no.txt" lies in a folder that exists, so the
// file is reported, whereas "/no/no.txt" lacks the folder too, so the path is. The "print" request
// fails even though its document exists, and so does an address with a scheme that is not
// accepted.
TEST_F(EjecutaShellTest, FailuresComeBackAsShellNumbers) {
    const QString doc = creaArchivo(QStringLiteral("nota.txt"), "hola");
    EXPECT_EQ(e.EjecutaShell(0, QStringLiteral("print"), doc, QString(), QString(), 1), Entorno::ShellSinAsociacion);
    EXPECT_EQ(e.EjecutaShell(0, QString(), carpetas.datos() + QStringLiteral("/no.txt"), QString(), QString(), 1),
              Entorno::ShellArchivoNoEncontrado);
    EXPECT_EQ(e.EjecutaShell(0, QString(), carpetas.datos() + QStringLiteral("/no/no.txt"), QString(), QString(), 1),
              Entorno::ShellRutaNoEncontrada);
    EXPECT_EQ(e.EjecutaShell(0, QString(), QString(), QString(), QString(), 1), Entorno::ShellArchivoNoEncontrado);
    EXPECT_EQ(e.EjecutaShell(0, QString(), QStringLiteral("javascript:alert(1)"), QString(), QString(), 1),
              Entorno::ShellSinAsociacion);
    EXPECT_TRUE(shell.abiertos.empty());
    EXPECT_TRUE(shell.iniciados.empty());
}

TEST(Entorno, NamesAndTheDataFolder) {
    companiontest::CarpetasPrueba carpetas;
    Entorno e;
    EXPECT_FALSE(e.NombreEquipo().isEmpty());
    EXPECT_FALSE(e.UsuarioWindows().isEmpty());
    // Must come before CarpetaSistema, which creates the folder as it returns its name.
    EXPECT_FALSE(QDir(carpetas.datos()).exists());
    EXPECT_EQ(e.CarpetaSistema(), carpetas.datos());   // no trailing separator
    EXPECT_TRUE(QDir(carpetas.datos()).exists());
}

} // namespace
