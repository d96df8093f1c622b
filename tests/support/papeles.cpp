/*
 * Lets a test program act as several processes by running its own executable again under a named
 * part. Parts are registered in a map shared by the whole program; the child finds its part
 * through an environment variable that the parent sets. The parent then reads the child's output
 * line by line, keeping unread bytes between calls.
 */
#include "support/papeles.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <map>
#include <string>

#include <signal.h>

namespace testsupport {

namespace {
// Built on first use, because registrations at namespace scope may run before other static objects
// of this file exist.
std::map<std::string, Papel>& papeles() {
    static std::map<std::string, Papel> m;
    return m;
}
} // namespace

bool registraPapel(const char* nombre, Papel papel) {
    papeles()[nombre] = std::move(papel);
    return true;
}

const Papel* papelPedido() {
    const QByteArray pedido = qgetenv("CONTARIOS_PAPEL_PRUEBA");
    if (pedido.isEmpty())
        return nullptr;
    const auto it = papeles().find(pedido.toStdString());
    // An unknown name gives a part that ends with 99, not nullptr, which would make the child run
    // the tests themselves.
    static const Papel desconocido = [] { return 99; };
    return it == papeles().end() ? &desconocido : &it->second;
}

OtraEstacion::OtraEstacion(const char* papel, const QProcessEnvironment& entorno) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& k : entorno.keys())
        env.insert(k, entorno.value(k));
    // Set after the caller's entries, so that `entorno` cannot replace the part.
    env.insert(QStringLiteral("CONTARIOS_PAPEL_PRUEBA"), QString::fromLatin1(papel));
    proceso_.setProcessEnvironment(env);
    proceso_.start(QCoreApplication::applicationFilePath(), {});
    proceso_.waitForStarted(10000);
}

OtraEstacion::~OtraEstacion() {
    if (proceso_.state() != QProcess::NotRunning)
        mata();
}

QString OtraEstacion::espera(const QString& prefijo, int ms) {
    QElapsedTimer reloj;
    reloj.start();
    for (;;) {
        qsizetype nl;
        // Lines that do not match are dropped: from "A\nLISTO 1\nB\n", waiting for "LISTO"
        // discards A, returns "LISTO 1" and keeps B for the next call.
        while ((nl = leido_.indexOf('\n')) >= 0) {
            const QString linea = QString::fromUtf8(leido_.left(nl)).trimmed();
            leido_.remove(0, nl + 1);
            if (linea.startsWith(prefijo))
                return linea;
        }
        const qint64 resta = ms - reloj.elapsed();
        if (resta <= 0)
            return QString();
        if (!proceso_.waitForReadyRead(int(qMin<qint64>(resta, 500)))) {
            if (proceso_.state() == QProcess::NotRunning) {
                // A child that has ended may leave output unread; it is searched before giving up.
                leido_ += proceso_.readAllStandardOutput();
                if (leido_.indexOf('\n') < 0)
                    return QString();
            }
            continue;
        }
        leido_ += proceso_.readAllStandardOutput();
    }
}

void OtraEstacion::escribe(const QString& linea) {
    proceso_.write((linea + QLatin1Char('\n')).toUtf8());
    proceso_.waitForBytesWritten(5000);
}

void OtraEstacion::senal(int sig) {
    if (proceso_.processId() > 0)
        ::kill(pid_t(proceso_.processId()), sig);
}

void OtraEstacion::mata() {
    senal(SIGKILL);
    proceso_.waitForFinished(10000);
}

int OtraEstacion::fin(int ms) {
    if (!proceso_.waitForFinished(ms))
        return -1;
    return proceso_.exitStatus() == QProcess::NormalExit ? proceso_.exitCode() : -1;
}

QString OtraEstacion::errores() { return QString::fromUtf8(proceso_.readAllStandardError()); }

} // namespace testsupport
