// The parameter string read at start-up, in a child process: the password
// leaves the process's command line as soon as it is read, and the string
// may come by the standard input or the environment instead.
#include "app/argumentos.h"
#include "support/helpers.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <map>

namespace {

// What the child reported, by line name.
std::map<QString, QString> hijo(const QStringList& argumentos, const QByteArray& entrada = {},
                                const QString& variable = {}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QString::fromLatin1(app::kVariableParametros));
    if (!variable.isNull())
        env.insert(QString::fromLatin1(app::kVariableParametros), variable);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(CONTARIOS_ARGUMENTOS_HIJO), argumentos);
    EXPECT_TRUE(p.waitForStarted());
    p.write(entrada);
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(20000));
    std::map<QString, QString> r;
    for (const QString& l : QString::fromLocal8Bit(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const qsizetype igual = l.indexOf(QLatin1Char('='));
        if (igual > 0)
            r[l.left(igual)] = l.mid(igual + 1);
    }
    return r;
}

} // namespace

// However the start-up's reader accepts the password, in one argument or
// spread over several, it is read whole and then gone from the command line.
TEST(Argumentos, ThePasswordLeavesTheCommandLineOnceRead) {
    const std::vector<QStringList> casos{
        {QStringLiteral("@Server=srv; @DbName=emp; @Usuario=ANA; @Password=s3cr3t; @Caja=1;")},
        {QStringLiteral("@Server=srv;"), QStringLiteral("@PASSWORD"), QStringLiteral("="), QStringLiteral("s3cr3t"),
         QStringLiteral(";"), QStringLiteral("@Caja=1;")},
        {QStringLiteral("@Server=srv; @Password =s3cr3t; @Caja=1;")},
        {QStringLiteral("@Server=srv; @Usuario=ÑANDÚ; @password= s3cr3t-ñ ;")},
    };
    for (const QStringList& args : casos) {
        SCOPED_TRACE(args.join(QLatin1Char('|')).toStdString());
        auto r = hijo(args);
        EXPECT_EQ(r[QStringLiteral("DESDELINEA")], QStringLiteral("si"));
        EXPECT_TRUE(r[QStringLiteral("PARAMETROS")].contains(QStringLiteral("s3cr3t")));
        EXPECT_FALSE(r[QStringLiteral("LINEA")].contains(QStringLiteral("s3cr3t"))) << r[QStringLiteral("LINEA")].toStdString();
        EXPECT_FALSE(r[QStringLiteral("QT")].contains(QStringLiteral("s3cr3t")));
        EXPECT_TRUE(r[QStringLiteral("LINEA")].contains(QStringLiteral("@Server=srv;")));
        EXPECT_TRUE(r[QStringLiteral("LINEA")].contains(QStringLiteral("assword"), Qt::CaseInsensitive));
    }
}

TEST(Argumentos, TheStringMayComeByStandardInputOrTheEnvironment) {
    const QString cadena = QStringLiteral("@Server=srv; @Usuario=ANA; @Password=s3cr3t;");
    auto r = hijo({QString::fromLatin1(app::kOpcionParametrosEntrada)}, cadena.toLocal8Bit() + "\r\nsobra\n");
    EXPECT_EQ(r[QStringLiteral("PARAMETROS")], cadena);
    EXPECT_EQ(r[QStringLiteral("DESDELINEA")], QStringLiteral("no"));
    EXPECT_FALSE(r[QStringLiteral("LINEA")].contains(QStringLiteral("s3cr3t")));

    r = hijo({}, {}, cadena);
    EXPECT_EQ(r[QStringLiteral("PARAMETROS")], cadena);
    EXPECT_EQ(r[QStringLiteral("DESDELINEA")], QStringLiteral("no"));
    EXPECT_EQ(r[QStringLiteral("ENTORNO")], QStringLiteral("no")) << "removed once read";

    r = hijo({});
    EXPECT_TRUE(r[QStringLiteral("PARAMETROS")].isEmpty());
}
