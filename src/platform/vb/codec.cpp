/*
 * Converts text to and from Windows-1252 or UTF-8 bytes and builds the line-file helpers on top of
 * that. Reading decodes the whole file and then splits it; writing joins the lines, encodes them
 * and hands the bytes to the file writer, whose failed result is raised as an error. Both
 * directions share the kHigh table, so a change to it affects reading and writing alike.
 */
#include "platform/vb/codec.h"

#include "platform/core/vberror.h"
#include "platform/vb/errors.h"
#include "platform/vb/filewriter.h"

#include <QFile>

namespace vb {
namespace {

// Bytes 0x80..0x9F; the unassigned ones stand for the C1 control of the same value.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Returns the byte for a code point, or -1 when there is none. ASCII and 0xA0 to 0xFF map to
// themselves; the rest is searched in kHigh, so U+20AC, found at index 0, gives 0x80.
int byteFor(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return int(cp);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == cp) return 0x80 + i;
    return -1;
}

[[noreturn]] void fileError(long number, const QString& path) {
    throw core::VbError(number,
                        number == core::err::FileNotFound
                            ? QStringLiteral("No se ha encontrado el archivo")
                        : number == core::err::PathNotFound
                            ? QStringLiteral("No se ha encontrado la ruta de acceso")
                            : QStringLiteral("Error de acceso a la ruta o el archivo"),
                        path);
}

} // namespace

QByteArray toCp1252(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t cp = text.at(i).unicode();
        // A valid surrogate pair is consumed as one code point, otherwise it would yield two '?'.
        // An unpaired surrogate stays as it is and gives one '?'.
        if (QChar::isHighSurrogate(cp) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        const int b = byteFor(cp);
        out.append(b < 0 ? '?' : char(b));
    }
    return out;
}

QString fromCp1252(const QByteArray& bytes) {
    QString out;
    out.resize(bytes.size());
    QChar* d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes.at(i));
        d[i] = (b >= 0x80 && b < 0xA0) ? QChar(kHigh[b - 0x80]) : QChar(b);
    }
    return out;
}

// Checks UTF-16 units one by one without joining pairs: no surrogate has a byte, so a character
// outside the BMP makes the result false either way.
bool fitsCp1252(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i)
        if (byteFor(text.at(i).unicode()) < 0) return false;
    return true;
}

QStringList splitLines(const QString& text) {
    QStringList lines;
    forEachLine(text, [&](QStringView line) { lines.append(line.toString()); });
    return lines;
}

QString joinLines(const QStringList& lines) {
    QString out;
    for (const QString& l : lines) {
        out += l;
        out += QLatin1String("\r\n");
    }
    return out;
}

QByteArray encodeText(const QString& text, TextEncoding encoding) {
    return encoding == TextEncoding::Utf8 ? text.toUtf8() : toCp1252(text);
}

QString decodeText(const QByteArray& bytes, TextEncoding encoding) {
    if (encoding == TextEncoding::Utf8) {
        QByteArray b = bytes;
        // The UTF-8 byte order mark is dropped so that it does not become part of the first line.
        // encodeText writes none.
        if (b.startsWith("\xEF\xBB\xBF")) b.remove(0, 3);
        return QString::fromUtf8(b);
    }
    return fromCp1252(bytes);
}

QStringList readTextLines(const QString& path, TextEncoding encoding) {
    QFile f(path);
    // Tested before opening so that a missing file gives error 53 and not the general 75 of a
    // failed open.
    if (!f.exists()) fileError(core::err::FileNotFound, path);
    if (!f.open(QIODevice::ReadOnly)) fileError(75, path);
    return splitLines(decodeText(f.readAll(), encoding));
}

void writeTextLines(const QString& path, const QStringList& lines, TextEncoding encoding) {
    writeFile(path, encodeText(joinLines(lines), encoding)).raiseIfFailed();
}

void appendTextLines(const QString& path, const QStringList& lines, TextEncoding encoding) {
    appendFile(path, encodeText(joinLines(lines), encoding)).raiseIfFailed();
}

void appendPrivateTextLines(const QString& path, const QStringList& lines, TextEncoding encoding) {
    appendFile(path, encodeText(joinLines(lines), encoding), true).raiseIfFailed();
}

// Lines were all loaded by the constructor, so later changes to the file are not seen here.
QString TextLineReader::readLine() {
    if (atEnd())
        throw core::VbError(62, QStringLiteral("La entrada ha sobrepasado el final del archivo"));
    return lines_.at(next_++);
}

} // namespace vb
