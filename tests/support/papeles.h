#pragma once
// Other workstations for tests that need more than one process: a test
// starts its own program again with the environment variable
// CONTARIOS_PAPEL_PRUEBA naming a part registered here; that run plays the
// part instead of running the tests and ends with the part's result. The
// parent talks to it through its standard input and output and signals (SIGKILL,
// SIGSTOP, SIGCONT).
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <functional>

namespace testsupport {

using Papel = std::function<int()>;

// Registers a part under a name; use at namespace scope:
//   const bool registrado = testsupport::registraPapel("nombre", [] { ... });
bool registraPapel(const char* nombre, Papel papel);

// Called by the tests' main: the part this run plays, or nullptr.
const Papel* papelPedido();

// A child run of this program playing `papel`, with `entorno` added to this
// process's environment. Started, its standard output read by the caller.
class OtraEstacion {
public:
    OtraEstacion(const char* papel, const QProcessEnvironment& entorno);
    ~OtraEstacion();   // kills the child if it still runs

    // Waits up to `ms` for a whole line of output that starts with `prefijo`
    // and gives it (empty when none came: the child ended or timed out).
    QString espera(const QString& prefijo, int ms = 30000);
    // Sends one line to the child's standard input.
    void escribe(const QString& linea);
    qint64 pid() const { return proceso_.processId(); }
    void senal(int sig);
    // SIGKILL and waits until the child is gone.
    void mata();
    // Waits for the child to end; its exit code, or -1.
    int fin(int ms = 30000);
    QString errores();

private:
    QProcess proceso_;
    QByteArray leido_;
};

} // namespace testsupport
