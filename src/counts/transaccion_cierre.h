#pragma once
// The one transaction of a closing or a consolidation on the main connection.
#include "platform/ado/connection.h"
#include "platform/core/vberror.h"

namespace counts {

// Runs `trabajo` in one transaction on `cn`: committed when it returns true,
// rolled back when it returns false or raises (the exception goes on to the
// caller, who tells the user).
template <class Trabajo>
bool enTransaccionCierre(ado::Connection& cn, Trabajo&& trabajo) {
    cn.BeginTrans();
    try {
        const bool bien = trabajo();
        if (bien)
            cn.CommitTrans();
        else
            cn.RollbackTrans();
        return bien;
    } catch (...) {
        try {
            cn.RollbackTrans();
        } catch (const core::VbError&) {
            // The engine gave the transaction up itself: nothing was kept.
        }
        throw;
    }
}

} // namespace counts
