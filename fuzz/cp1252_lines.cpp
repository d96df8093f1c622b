// The Windows-1252 CR LF line reader on any bytes: every byte decodes, the
// bytes come back unchanged when encoded again, and lines joined with CR LF
// split into the same lines.
#include "platform/vb/codec.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = vb::decodeText(bytes, vb::TextEncoding::Windows1252);
    if (text.size() != bytes.size() || !vb::fitsCp1252(text))
        std::abort();
    if (vb::encodeText(text, vb::TextEncoding::Windows1252) != bytes)
        std::abort();
    const QStringList lines = vb::splitLines(text);
    for (const QString& l : lines)
        if (l.contains(QLatin1Char('\r')) || l.contains(QLatin1Char('\n')))
            std::abort();
    if (vb::splitLines(vb::joinLines(lines)) != lines)
        std::abort();
    // The same bytes read as UTF-8 (the other encoding files may use) never fail.
    (void)vb::splitLines(vb::decodeText(bytes, vb::TextEncoding::Utf8));
    return 0;
}
