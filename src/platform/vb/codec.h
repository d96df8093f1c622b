#pragma once
// Windows-1252 text and CR LF line files, the form of every text file the
// program exchanges (collector files, parameter files, logs).
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vb {

enum class TextEncoding { Windows1252, Utf8 };

// Characters with no Windows-1252 byte become '?' (one per character, so a
// character outside the BMP gives a single '?'). The five bytes Windows-1252
// leaves unassigned (81 8D 8F 90 9D) map to and from U+0081 … U+009D so that
// they survive a round trip.
QByteArray toCp1252(const QString& text);
QString fromCp1252(const QByteArray& bytes);
// True when every character of text has a Windows-1252 byte.
bool fitsCp1252(const QString& text);

// Lines of a text: each of CR LF, LF or a lone CR ends a line. A final line
// without terminator counts; the empty piece after a final terminator does not
// (so "" and "\r\n" give no lines and one empty line respectively).
QStringList splitLines(const QString& text);
// The same lines, each given to `f` (as a QStringView into `text`) in order,
// without building the list: for files of a million lines.
template <class F>
void forEachLine(const QString& text, F&& f) {
    qsizetype start = 0;
    const qsizetype n = text.size();
    const QChar* d = text.constData();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = d[i];
        if (c != u'\r' && c != u'\n') continue;
        f(QStringView(d + start, i - start));
        if (c == u'\r' && i + 1 < n && d[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    if (start < n) f(QStringView(d + start, n - start));
}
// Each line followed by CR LF.
QString joinLines(const QStringList& lines);

// Whole-file helpers. Reading a missing file raises error 53, a file that
// cannot be opened error 75. Writing goes through the program's file writer
// (filewriter.h): the file is replaced only once everything is on the disk,
// and a failed write leaves the old file whole; appending adds all the lines
// or none. Write failures raise the writer's error (61 disk full, 70
// permission denied, 76 no such folder, 75 otherwise) with its Spanish
// message.
QStringList readTextLines(const QString& path, TextEncoding encoding = TextEncoding::Windows1252);
void writeTextLines(const QString& path, const QStringList& lines,
                    TextEncoding encoding = TextEncoding::Windows1252);
void appendTextLines(const QString& path, const QStringList& lines,
                     TextEncoding encoding = TextEncoding::Windows1252);

// Appends to a log that may sit in a shared folder (the temporary folder):
// the file is opened without following a symbolic link, must be a regular
// file, and is created (or kept) readable and writable by its owner only.
// Raises error 75 when the path is a link or anything but a regular file.
void appendPrivateTextLines(const QString& path, const QStringList& lines,
                            TextEncoding encoding = TextEncoding::Windows1252);

QByteArray encodeText(const QString& text, TextEncoding encoding);
QString decodeText(const QByteArray& bytes, TextEncoding encoding);

// Sequential reading in the manner of Line Input # with EOF().
class TextLineReader {
public:
    explicit TextLineReader(const QString& path, TextEncoding encoding = TextEncoding::Windows1252)
        : lines_(readTextLines(path, encoding)) {}
    bool atEnd() const { return next_ >= lines_.size(); }
    // Past the end raises error 62 ("La entrada ha sobrepasado el final del archivo").
    QString readLine();
    qsizetype lineNumber() const { return next_; }   // lines read so far

private:
    QStringList lines_;
    qsizetype next_ = 0;
};

} // namespace vb
