#include "app/globals.h"
#include "app/launcher.h"

#include "carpetas_prueba.h"
#include "support/scripted_ui.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// The logged-in session and the main database object the launcher reads.
struct Sesion {
    explicit Sesion(apptest::CarpetasPrueba& c) {
        db::gBaseDatos().gServidor = QStringLiteral("SRV");
        db::gBaseDatos().gDbName = QStringLiteral("EMP");
        app::gUsuarioLogeado = QStringLiteral("ANA");
        app::gClaveUsuario = QStringLiteral("s3creta");
        app::gCaja = QStringLiteral("1");
        programas = c.ruta(QStringLiteral("programas"));
        QDir().mkpath(programas);
        app::setCarpetaProgramas(programas);
    }
    ~Sesion() {
        app::setCarpetaProgramas(QString());
        app::gUsuarioLogeado.clear();
        app::gClaveUsuario.clear();
        app::gCaja.clear();
    }
    void programa(const QString& nombre) const {
        QFile f(QDir(programas).filePath(nombre));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
    }
    QString programas;
};

} // namespace

TEST(Launcher, ParameterStringKeepsTheSuiteForm) {
    EXPECT_EQ(app::CadenaParametros({QStringLiteral("SRV"), QStringLiteral("EMP"), QStringLiteral("ANA"),
                                     QStringLiteral("pw"), QString(), QStringLiteral("1")}),
              QStringLiteral(" ; @server=SRV; @dbname=EMP; @usuario=ANA; @Password=pw; @ParametroAdicional=; "
                             "vexa@ ; @UsuarioLogeado = ANA; @Caja=1;"));
}

TEST(Launcher, ItemFormsAndWebPages) {
    using F = app::FormaLanzador;
    const struct {
        const char* item;
        F forma;
    } casos[] = {
        {"SHELL:C:\\Suite\\ZTStock.exe", F::RutaCompleta},
        {"SHELL:/opt/suite/ztstock", F::RutaCompleta},
        {"shell:HTTP://LOCALHOST:5055/stock", F::PaginaWeb},
        {"http://localhost:5055/", F::PaginaWeb},
        {"Shell:ZTStock.exe", F::ProgramaNombrado},
        {"ZTStock.exe", F::NombreSolo},
    };
    for (const auto& c : casos)
        EXPECT_EQ(app::formaLanzador(QString::fromUtf8(c.item)), c.forma) << c.item;

    const QString item = QStringLiteral("SHELL:http://localhost:5055/Stock");
    EXPECT_EQ(app::direccionPaginaWeb(item, QStringLiteral("SRV\\SQL2019")), QStringLiteral("http://SRV:5055/Stock"));
    EXPECT_EQ(app::direccionPaginaWeb(item, QStringLiteral("SRV/1433")), QStringLiteral("http://SRV:5055/Stock"));
}

TEST(Launcher, StartsTheProgramWithTheParameterStringAsOneArgument) {
    apptest::CarpetasPrueba c;
    testsupport::ScriptedUi ui;
    Sesion s(c);
    s.programa(QStringLiteral("ztstock"));   // the suite's "ZTStock.exe" here

    QString adicional = QStringLiteral("UNO DOS");
    long resultado = 0;
    app::MenuExes(QStringLiteral("SHELL:ZTStock.exe"), adicional, resultado);

    EXPECT_EQ(adicional, QStringLiteral("DOS"));
    EXPECT_EQ(resultado, 1);
    ASSERT_EQ(c.shell.iniciados.size(), 1u);
    EXPECT_EQ(c.shell.iniciados[0].programa, QDir(s.programas).filePath(QStringLiteral("ztstock")));
    EXPECT_EQ(c.shell.iniciados[0].argumentos,
              QStringList{QStringLiteral(" ; @server=SRV; @dbname=EMP; @usuario=ANA; @Password=s3creta; "
                                         "@ParametroAdicional=DOS; vexa@ ; @UsuarioLogeado = ANA; @Caja=1;")});
    EXPECT_TRUE(ui->messages().empty());
}

TEST(Launcher, WebPageOpensOnTheDatabaseServer) {
    apptest::CarpetasPrueba c;
    testsupport::ScriptedUi ui;
    Sesion s(c);
    db::gBaseDatos().gServidor = QStringLiteral("SRV\\SQL2019");
    QString adicional;
    long resultado = 0;
    app::MenuExes(QStringLiteral("SHELL:http://localhost:5055/inventario"), adicional, resultado);
    EXPECT_EQ(resultado, 1);
    ASSERT_EQ(c.shell.abiertas.size(), 1u);
    EXPECT_EQ(c.shell.abiertas[0].toString(), QStringLiteral("http://srv:5055/inventario"));   // hosts read in lower case
    EXPECT_TRUE(c.shell.iniciados.empty());
}

TEST(Launcher, MissingProgramGoesThroughTheErrorDialog) {
    const QString noImplementada =
        QStringLiteral("Opcion no Implementada!\rComuniquese con su proveedor de sistemas");
    const struct {
        std::vector<int> respuestas;   // to the error dialog
        bool avisa;                    // "Opcion no Implementada!" follows
    } casos[] = {
        {{ui::Ignore}, true},
        {{ui::Retry, ui::Ignore}, true},   // tried again, then passed over
        {{ui::Abort}, false},
    };
    for (const auto& caso : casos) {
        apptest::CarpetasPrueba c;
        testsupport::ScriptedUi ui;
        Sesion s(c);
        for (int r : caso.respuestas)
            ui->answer(r);
        if (caso.avisa)
            ui->answer(ui::OK);
        QString adicional;
        long resultado = 0;
        app::MenuExes(QStringLiteral("NoEsta.exe"), adicional, resultado);

        EXPECT_EQ(resultado, 0);
        EXPECT_TRUE(c.shell.iniciados.empty());
        const auto m = ui->messages();
        ASSERT_EQ(m.size(), caso.respuestas.size() + (caso.avisa ? 1 : 0));
        EXPECT_TRUE(m[0].text.contains(QStringLiteral("(53)"))) << m[0].text.toStdString();
        EXPECT_TRUE(m[0].title.contains(QStringLiteral("MenuExes"))) << m[0].title.toStdString();
        if (caso.avisa) {
            EXPECT_EQ(m.back().text, noImplementada);
            EXPECT_EQ(m.back().title, QStringLiteral("Atención"));
            EXPECT_EQ(m.back().icon, ui::Icon::Critical);
        }
    }
}
