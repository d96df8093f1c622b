#pragma once
// A PostgreSQL server ending a workstation's session at one of its
// statements, as it ends the session of a client that vanished: for tests
// that cut a write at each of its statements in turn.
#include "platform/ado/connection.h"

#include <QString>
#include <QThread>

#include <functional>

namespace testsupport {

// The server's number of the session behind `cn` (PostgreSQL).
inline qint64 sesionServidor(ado::Connection& cn) {
    return qint64(cn.Execute(QStringLiteral("SELECT pg_backend_pid()")).Fields(0).Value().toLong());
}

// While it lives, the `k`-th statement that a connection of this process
// sends (among those `cuenta` accepts; every one without it) first has the
// server end session `sesion`, and waits until the server lists it no more.
// `valor` runs a query on a connection of the test's own and gives the
// first value of its first row as text ("" without one).
class CorteDeSesion {
public:
    CorteDeSesion(int k, qint64 sesion, std::function<QString(const QString&)> valor,
                  std::function<bool(const QString&)> cuenta = {})
        : k_(k), sesion_(sesion), valor_(std::move(valor)), cuenta_(std::move(cuenta)) {
        ado::setStatementObserver([this](const QString& sentencia) {
            // The test's own statements come here too, once the cut is made.
            if (cortada_ || (cuenta_ && !cuenta_(sentencia)) || ++vistas_ != k_)
                return;
            cortada_ = true;
            valor_(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(sesion_));
            for (int i = 0; i < 500 && !valor_(QStringLiteral("SELECT pid FROM pg_stat_activity WHERE pid = %1").arg(sesion_)).isEmpty();
                 ++i)
                QThread::msleep(10);
        });
    }
    ~CorteDeSesion() { ado::setStatementObserver({}); }
    CorteDeSesion(const CorteDeSesion&) = delete;
    CorteDeSesion& operator=(const CorteDeSesion&) = delete;

    // The cut was made: the statements did reach the k-th.
    bool cortada() const { return cortada_; }

private:
    int k_;
    qint64 sesion_;
    std::function<QString(const QString&)> valor_;
    std::function<bool(const QString&)> cuenta_;
    int vistas_ = 0;
    bool cortada_ = false;
};

} // namespace testsupport
