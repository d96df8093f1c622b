#include "platform/vb/codec.h"

#include "platform/core/vberror.h"
#include "platform/vb/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringConverter>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vb {
namespace {

// Bytes 0x80..0x9F; the unassigned ones stand for the C1 control of the same value.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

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

void writeBytes(const QString& path, const QByteArray& bytes, bool append) {
    const QFileInfo info(path);
    if (!info.absoluteDir().exists()) fileError(core::err::PathNotFound, path);
    if (append) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) fileError(75, path);
        if (f.write(bytes) != bytes.size()) fileError(75, path);
        if (!f.flush()) fileError(75, path);
        return;
    }
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) fileError(75, path);
    if (f.write(bytes) != bytes.size() || !f.commit()) fileError(75, path);
}

} // namespace

QByteArray toCp1252(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t cp = text.at(i).unicode();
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
        if (b.startsWith("\xEF\xBB\xBF")) b.remove(0, 3);
        return QString::fromUtf8(b);
    }
    return fromCp1252(bytes);
}

QStringList readTextLines(const QString& path, TextEncoding encoding) {
    QFile f(path);
    if (!f.exists()) fileError(core::err::FileNotFound, path);
    if (!f.open(QIODevice::ReadOnly)) fileError(75, path);
    return splitLines(decodeText(f.readAll(), encoding));
}

void writeTextLines(const QString& path, const QStringList& lines, TextEncoding encoding) {
    writeBytes(path, encodeText(joinLines(lines), encoding), false);
}

void appendTextLines(const QString& path, const QStringList& lines, TextEncoding encoding) {
    writeBytes(path, encodeText(joinLines(lines), encoding), true);
}

void appendPrivateTextLines(const QString& path, const QStringList& lines, TextEncoding encoding) {
#ifdef Q_OS_UNIX
    if (!QFileInfo(path).absoluteDir().exists()) fileError(core::err::PathNotFound, path);
    const QByteArray bytes = encodeText(joinLines(lines), encoding);
    const QByteArray name = QFile::encodeName(path);
    // O_NONBLOCK: a FIFO planted under the name must not hang the open.
    const int fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK,
                          S_IRUSR | S_IWUSR);
    if (fd < 0) fileError(75, path);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) fileError(75, path);
    // A log left readable by others by an older version is narrowed.
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0 && ::fchmod(fd, S_IRUSR | S_IWUSR) != 0) fileError(75, path);
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) fileError(75, path);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) fileError(75, path);
        done += n;
    }
#else
    appendTextLines(path, lines, encoding);
#endif
}

QString TextLineReader::readLine() {
    if (atEnd())
        throw core::VbError(62, QStringLiteral("La entrada ha sobrepasado el final del archivo"));
    return lines_.at(next_++);
}

} // namespace vb
