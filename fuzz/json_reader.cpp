// The lenient JSON reader on any bytes: reading never crashes or throws,
// never nests deeper than its limit, reads the same text the same way twice,
// and every number it keeps converts to text, a double, an amount or an
// integer (the last two may refuse a value out of their range, never more).
#include "articles/json.h"
#include "platform/core/vberror.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

namespace {

void checkJsonTree(const articles::json::Value& v, int depth) {
    if (depth > articles::json::MaxDepth + 1)
        std::abort();
    (void)v.asText();
    if (v.isNumber()) {
        const articles::json::Decimal& d = v.numberValue();
        if (d.scale < 0 || d.scale > 28 || d.digits.size() > 29)
            std::abort();
        (void)d.toText();
        (void)d.toDouble();
        try {
            (void)d.toCurrency();
        } catch (const core::VbError&) {
        }
        try {
            (void)d.toLong();
        } catch (const core::VbError&) {
        }
    }
    if (v.isObject()) {
        const QStringList keys = v.keys();
        if (keys.size() != v.count())
            std::abort();
        for (const QString& k : keys)
            if (!v.contains(k))
                std::abort();
    }
    for (const auto& item : v.items())
        checkJsonTree(item, depth + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const articles::json::Result first = articles::json::read(text);
    checkJsonTree(first.value, 0);
    const articles::json::Result again = articles::json::read(text);
    if (again.errors != first.errors || again.value.asText() != first.value.asText()
        || again.value.count() != first.value.count())
        std::abort();
    // The module's own entry point walks the tree as the window does.
    return articles::json::fuzzRead(data, size);
}
