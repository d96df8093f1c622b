// The dialect translator on any text: a statement it cannot translate must
// be refused with its own error, never crash, hang or corrupt memory.
#include "platform/core/vberror.h"
#include "platform/sql/dialect.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first byte picks the engine; the rest is the statement text.
    if (size == 0)
        return 0;
    const sql::Engine engine = (data[0] & 1) ? sql::Engine::PostgreSQL : sql::Engine::SQLite;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    try {
        const std::vector<sql::Unit> units = sql::translate(text, engine);
        // A translation is deterministic: the same text gives the same units.
        const std::vector<sql::Unit> again = sql::translate(text, engine);
        if (units.size() != again.size())
            std::abort();
    } catch (const core::VbError&) {
        // Refused with the dialect's error: the expected answer to bad text.
    }
    return 0;
}
