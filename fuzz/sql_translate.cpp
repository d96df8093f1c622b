// The dialect translator on any text: a statement it cannot translate must
// be refused with its own error, never crash, hang or corrupt memory.
#include "platform/core/vberror.h"
#include "platform/sql/dialect.h"

#include <QString>

#include <cstdint>
#include <optional>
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
    // Taking the literals out as parameters: the first text of a form runs
    // as written, the second decides on the form, the third reads its values
    // off the form learnt; every reading gives the same values.
    try {
        std::optional<sql::ParameterisedUnits> last;
        for (int i = 0; i < 3; ++i) {
            std::optional<sql::ParameterisedUnits> p = sql::translateParameterised(text, engine);
            if (last && (!p || p->units->size() != last->units->size() || p->values != last->values))
                std::abort();
            last = std::move(p);
        }
    } catch (const core::VbError&) {
    }
    return 0;
}
