// The parameter string read at start-up, in a child process: the password
// leaves the process's command line and environment block before the
// program sets itself up, and the string may come by the standard input or
// the environment instead.
#include "app/argumentos.h"
#include "support/helpers.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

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
    // Gone from the block the process started with, which others can read.
    EXPECT_EQ(r[QStringLiteral("BLOQUE")].trimmed(), QString::fromLatin1(app::kVariableParametros) + QLatin1Char('='));

    r = hijo({});
    EXPECT_TRUE(r[QStringLiteral("PARAMETROS")].isEmpty());
}

namespace {

// A display that takes the program's connection and never answers: the
// program stays inside the set-up of its windows' library.
class PantallaMuda {
public:
    PantallaMuda() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        for (int n = 37; fd_ >= 0 && n < 200 && numero_ < 0; ++n) {
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(uint16_t(6000 + n));
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd_, 4) == 0)
                numero_ = n;
        }
    }
    ~PantallaMuda() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    QString display() const { return QStringLiteral("127.0.0.1:%1").arg(numero_); }
    bool lista() const { return numero_ >= 0; }
    // Whether a program came to connect within `ms`.
    bool llamada(int ms) const {
        pollfd p{fd_, POLLIN, 0};
        return ::poll(&p, 1, ms) == 1;
    }

private:
    int fd_ = -1;
    int numero_ = -1;
};

QByteArray leeProc(qint64 pid, const char* que) {
    QFile f(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(que)));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The program itself, caught while it sets up its windows: by then neither
// its command line nor its environment block, both readable by other local
// users, holds a password, while the rest of both reads as it came.
TEST(Argumentos, TheProgramKeepsNoPasswordReadableOnceItRuns) {
    PantallaMuda pantalla;
    ASSERT_TRUE(pantalla.lista());
    QTemporaryDir carpeta;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), pantalla.display());
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("CONTARIOS_CONFIG_DIR"), carpeta.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("CONTARIOS_DATA_DIR"), carpeta.filePath(QStringLiteral("datos")));
    env.insert(QString::fromLatin1(app::kVariableParametros),
               QStringLiteral("@Server=srv; @DbName=emp; @Usuario=ANA; @Password=clave-del-entorno;"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(CONTARIOS_PROGRAM), {QStringLiteral("@Server=srv; @Usuario=ANA; @Password=clave-de-la-linea;")});
    ASSERT_TRUE(p.waitForStarted());
    const bool llamo = pantalla.llamada(30000);
    const QByteArray linea = leeProc(p.processId(), "cmdline");
    const QByteArray bloque = leeProc(p.processId(), "environ");
    p.kill();
    p.waitForFinished();
    ASSERT_TRUE(llamo) << "the program never came to its display: " << p.readAllStandardError().toStdString();
    EXPECT_FALSE(linea.contains("clave-de-la-linea")) << linea.toStdString();
    EXPECT_TRUE(linea.contains("@Server=srv; @Usuario=ANA; @Password="));
    EXPECT_FALSE(bloque.contains("clave-del-entorno"));
    EXPECT_TRUE(bloque.contains(QByteArray(app::kVariableParametros) + '='));
    EXPECT_TRUE(bloque.contains("CONTARIOS_DATA_DIR="));
}

namespace {

// Starts the child with these bytes as its arguments, as a launcher writing
// in the Windows code page would (QProcess can only pass UTF-8), and gives
// its report by line name, each value as raw bytes.
std::map<QByteArray, QByteArray> hijoConBytes(const std::vector<QByteArray>& argumentos) {
    int tubo[2];
    if (::pipe(tubo) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(tubo[1], 1);
        ::close(tubo[0]);
        std::vector<char*> argv{const_cast<char*>(CONTARIOS_ARGUMENTOS_HIJO)};
        for (const QByteArray& a : argumentos)
            argv.push_back(const_cast<char*>(a.constData()));
        argv.push_back(nullptr);
        ::unsetenv(app::kVariableParametros);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(tubo[1]);
    QByteArray salida;
    char b[4096];
    for (ssize_t n; (n = ::read(tubo[0], b, sizeof b)) > 0;)
        salida.append(b, n);
    ::close(tubo[0]);
    int estado = 0;
    ::waitpid(pid, &estado, 0);
    std::map<QByteArray, QByteArray> r;
    for (const QByteArray& l : salida.split('\n')) {
        const qsizetype igual = l.indexOf('=');
        if (igual > 0)
            r[l.left(igual)] = l.mid(igual + 1);
    }
    return r;
}

} // namespace

// Bytes of the Windows code page in the command line (a name with "Ñ" as the
// single byte D1) move nothing: exactly the password's bytes are blanked,
// every other byte stays, and the string reads those bytes as their letters.
TEST(Argumentos, ThePasswordIsBlankedWhateverBytesTheLineHolds) {
    const struct {
        const char* caso;
        std::vector<QByteArray> argumentos;
        QByteArray clave;          // the password's bytes, blanked in place
        QString adicional;         // what "@ParametroAdicional" reads
    } casos[] = {
        {"diez Ñ en Windows-1252",
         {"@ParametroAdicional=\xD1\xD1\xD1\xD1\xD1\xD1\xD1\xD1\xD1\xD1; @DbName=contalia; @Usuario=DEPOSITO; "
          "@Password=deposito;"},
         "deposito", QStringLiteral("ÑÑÑÑÑÑÑÑÑÑ")},
        {"una sola",
         {"@ParametroAdicional=\xD1; @DbName=contalia; @Usuario=DEPOSITO; @Password=deposito;"},
         "deposito", QStringLiteral("Ñ")},
        {"UTF-8, Windows-1252 y un emoji, la clave en otro argumento y con su propia ñ",
         {"@ParametroAdicional=\xC3\x91\x80\xF0\x9F\x98\x80;", "@Usuario=AÑA\xD1;", "@Password=", "pe\xF1" "a\xE9;",
          "@Caja=1;"},
         "pe\xF1" "a\xE9", QStringLiteral("Ñ€😀")},
        {"secuencias cortadas antes de la clave",
         {"@ParametroAdicional=\xE2\x82 \xF0\x9F; @Password=s3cr3t;"}, "s3cr3t", QStringLiteral("â‚ ðŸ")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QByteArray original;
        for (const QByteArray& a : c.argumentos)
            original += a + ' ';
        auto r = hijoConBytes(c.argumentos);
        // The command line others can read: the same bytes, the password's
        // blanked and nothing else.
        QByteArray esperada = original;
        const qsizetype donde = esperada.indexOf(c.clave);
        ASSERT_GE(donde, 0);
        esperada.replace(donde, c.clave.size(), QByteArray(c.clave.size(), ' '));
        EXPECT_EQ(r["LINEA"], QByteArray(CONTARIOS_ARGUMENTOS_HIJO) + ' ' + esperada);
        // The program itself read the password, and the rest as letters.
        const QString leida = QString::fromUtf8(r["PARAMETROS"]);
        EXPECT_TRUE(leida.contains(app::textoDeBytes(c.clave))) << leida.toStdString();
        EXPECT_TRUE(leida.startsWith(QStringLiteral("@ParametroAdicional=") + c.adicional)) << leida.toStdString();
    }
}
