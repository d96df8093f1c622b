#pragma once
// What the print system says about a printer queue, and about the job just
// handed to it. Qt hands a finished job to the print system and forgets it:
// a queue that refuses jobs would make the report vanish without a word.
// The program asks here before painting and after the job is handed over;
// tests install a queue of their own.
#include <QString>

namespace report {

class ColaImpresion {
public:
    virtual ~ColaImpresion() = default;
    // Why the queue `impresora` ("queue" or "queue/instance") takes no job
    // now; empty when it takes jobs or when the print system cannot say.
    virtual QString rechazo(const QString& impresora) const;
    // Why the print system refused the job just handed to it; empty when it
    // took the job (or when it cannot say).
    virtual QString rechazoDelTrabajo() const;
};

// The installed queue: the print system's unless a test installed another.
const ColaImpresion& colaImpresion();
// Installs `cola` (not owned); nullptr puts the print system's back.
void setColaImpresion(const ColaImpresion* cola);

} // namespace report
