/*
 * Checks the text of a desktop shortcut in two stages: quoting one argument for the Exec line,
 * then building the whole entry file around the program's connection arguments.
 */
#include "app/accesodirecto.h"

#include <gtest/gtest.h>

TEST(AccesoDirecto, ExecArgumentsAreQuotedTheDesktopEntryWay) {
    // A space calls for double quotes around the argument, and inside them a backslash or quote
    // gets a backslash before it. A percent sign is doubled without quotes, and an empty argument
    // becomes a bare pair of quotes so that it is not lost.
    const struct {
        const char* argumento;
        const char* exec;
    } casos[] = {
        {"/usr/bin/contarios", "/usr/bin/contarios"},
        {"/opt/Mis Programas/contarios", "\"/opt/Mis Programas/contarios\""},
        {" ; @server=SRV\\SQL; @dbname=\"x\"", "\" ; @server=SRV\\\\SQL; @dbname=\\\"x\\\"\""},
        {"100%", "100%%"},
        {"", "\"\""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(app::argumentoExec(QString::fromUtf8(c.argumento)), QString::fromUtf8(c.exec)) << c.argumento;
}

TEST(AccesoDirecto, EntryContent) {
    // The one backslash of the server name becomes two when the argument is quoted and four in the
    // finished file.
    const QString args = app::argumentosAccesoDirecto(QStringLiteral("SRV\\SQL"), QStringLiteral("EMP"),
                                                      QStringLiteral("ANA"));
    EXPECT_EQ(args, QStringLiteral(" ; @server=SRV\\SQL; @dbname=EMP; @usuario=ANA; @Password=; "
                                   "@ParametroAdicional=; vexa@ ; @UsuarioLogeado = ; @Caja=;"));
    // Inside the file every backslash of the Exec line is doubled once more.
    EXPECT_EQ(app::contenidoAccesoDirecto(QStringLiteral("Contarios"), QStringLiteral("/usr/bin/contarios"), args,
                                          QStringLiteral("contarios")),
              QStringLiteral("[Desktop Entry]\n"
                             "Type=Application\n"
                             "Version=1.0\n"
                             "Name=Contarios\n"
                             "Exec=/usr/bin/contarios \" ; @server=SRV\\\\\\\\SQL; @dbname=EMP; @usuario=ANA; "
                             "@Password=; @ParametroAdicional=; vexa@ ; @UsuarioLogeado = ; @Caja=;\"\n"
                             "Icon=contarios\n"
                             "Terminal=false\n"));
}
