#pragma once
// Who is behind a connection, told in a way that dies with it: the server
// session on PostgreSQL (its process id and start instant, which the server
// lists while the session lives) and, on the embedded engine, this process
// (machine, boot, process id and the process's start tick, so that a process
// id the system has handed out again is not taken for the old one). Locks
// and reservations record it, and a workstation that meets one asks whether
// its holder still runs.
#include "platform/ado/connection.h"

#include <QString>
#include <QStringList>

namespace db {

// This connection's session text; empty where the engine gives none.
QString identidadSesion(ado::Connection& cn);

// The same, read once for each opening of the connection: a statement that
// must name this connection's session on every run (a typed count) asks it
// here without a round trip to the server.
QString sesionVigente(ado::Connection& cn);

// After the connection was opened again (a lost link won back): the locks
// recorded under its former session are moved to the new one, so that they
// are not taken for a dead workstation's. Those another workstation took
// meanwhile stay its own.
void renuevaSesion(ado::Connection& cn);

enum class VidaSesion {
    Viva,          // its holder still runs (or it is this connection's own)
    Terminada,     // its holder is gone: what it holds is free
    Desconocida,   // cannot be told from here (another engine, another machine)
};

// Whether the session a text names still runs, asked on `cn`.
VidaSesion vidaSesion(ado::Connection& cn, const QString& sesion);

// The sessions other than this one that are in the middle of a transaction
// that has written to one of `tablas` (PostgreSQL only; empty elsewhere or
// when the server does not tell).
QStringList sesionesEscribiendo(ado::Connection& cn, const QStringList& tablas);

// The start tick of a process of this machine from /proc, or -1 when no such
// process runs (exposed for tests).
qint64 inicioProceso(qint64 pid);

} // namespace db
