#pragma once
// The server's text rules, written once for the SQLite functions, the
// loadable SQLite extension (src/sqlite_ext) and tests: comparison
// (case-blind, accent-sensitive, trailing blanks ignored), LIKE with its
// [a-z] / [^…] classes, and the length check of text columns.
#include <QStringView>

namespace sql::text {

// <0, 0, >0. Equal exactly when the texts, without trailing blanks, are equal
// after case folding; otherwise ordered by letter first (á next to a, ñ after
// n), then by accent.
int compare(QStringView a, QStringView b);

// The same comparison of two UTF-8 texts (SQLite's own form of them),
// without making UTF-16 copies: text of the first plane is read in place;
// other text (characters beyond it, malformed bytes) is compared as its
// UTF-16 form would be.
int compareUtf8(const char* a, qsizetype la, const char* b, qsizetype lb);

// value LIKE pattern, case-blind; escape is 0 for none. Trailing blanks of
// the value are ignored, as the server does.
bool like(QStringView value, QStringView pattern, char16_t escape = 0);

// Whether a value fits a text column of `length` characters: the server
// refuses a longer value unless the excess is blanks.
bool fits(QStringView value, qint64 length);
// The same for a UTF-8 text; a text of no more bytes than the column's
// length fits without being read.
bool fitsUtf8(const char* value, qsizetype bytes, qint64 length);

} // namespace sql::text
