#pragma once
// VB's string functions. Positions are 1-based as in VB; a start or length
// VB refuses raises error 5 ("Llamada a procedimiento o argumento no
// válidos"). Binary comparison compares UTF-16 code units; Text comparison
// ignores case (not accents: "á" and "a" still differ, as in VB).
#include <QString>
#include <QStringList>

namespace vb {

enum class CompareMethod { Binary = 0, Text = 1 };

// Only the blank (U+0020) is trimmed; tabs and line ends stay.
QString Trim(const QString& s);
QString LTrim(const QString& s);
QString RTrim(const QString& s);

// Left/Right with n beyond the length give the whole text; n < 0 raises 5.
QString Left(const QString& s, qsizetype n);
QString Right(const QString& s, qsizetype n);
// From `start` (1-based) to the end, or `length` characters. start < 1 or
// length < 0 raises 5; a start past the end gives "".
QString Mid(const QString& s, qsizetype start);
QString Mid(const QString& s, qsizetype start, qsizetype length);
qsizetype Len(const QString& s);

// Position (1-based) of `find` in `s` from `start`, 0 when absent; 0 for an
// empty `s`; `start` itself for an empty `find` (0 when start > Len(s) + 1).
// start < 1 raises 5.
qsizetype InStr(const QString& s, const QString& find, CompareMethod compare = CompareMethod::Binary);
qsizetype InStr(qsizetype start, const QString& s, const QString& find,
                CompareMethod compare = CompareMethod::Binary);
// Last position of `find` ending at or before `start` (-1: the end); 0 when
// absent or when start > Len(s). start 0 or below -1 raises 5.
qsizetype InStrRev(const QString& s, const QString& find, qsizetype start = -1,
                   CompareMethod compare = CompareMethod::Binary);

// As VB: the result begins at `start` (the part before it is dropped), at
// most `count` replacements (-1: all). An empty `find` leaves the text.
// start < 1 or count < -1 raises 5.
QString Replace(const QString& s, const QString& find, const QString& with, qsizetype start = 1,
                qsizetype count = -1, CompareMethod compare = CompareMethod::Binary);

QString UCase(const QString& s);
QString LCase(const QString& s);
QString Space(qsizetype n);                        // n < 0 raises 5
QString String(qsizetype n, QChar ch);             // n < 0 raises 5
QString String(qsizetype n, const QString& ch);    // first character; "" raises 5
QString StrReverse(const QString& s);

// -1, 0 or 1.
int StrComp(const QString& a, const QString& b, CompareMethod compare = CompareMethod::Binary);

// Split("", ",") is an empty list; an empty delimiter gives the whole text
// as the only element; `limit` (-1: none) caps the number of elements, the
// last one holding the rest. limit 0 gives no elements.
QStringList Split(const QString& s, const QString& delimiter = QStringLiteral(" "), qsizetype limit = -1,
                  CompareMethod compare = CompareMethod::Binary);
QString Join(const QStringList& list, const QString& delimiter = QStringLiteral(" "));

// VB's Like: '?' one character, '*' any run, '#' one digit, "[abc]", "[a-z]",
// "[!a-z]" (a '-' first or last in the list is literal; "[*]" is a literal
// star). Text comparison ignores case. A pattern with an unclosed '[' raises 93.
bool Like(const QString& s, const QString& pattern, CompareMethod compare = CompareMethod::Binary);

// Windows-1252 codes: Chr(128) is "€"; codes outside 0..255 raise 5. Asc of
// a character with no Windows-1252 code gives 63 ('?'); Asc("") raises 5.
QString Chr(int code);
int Asc(const QString& s);
// Unicode code units; AscW is a signed 16-bit value as in VB (U+FFFF gives -1).
QString ChrW(int code);
int AscW(const QString& s);

} // namespace vb
