#pragma once
// Tokens of T-SQL text. Every character of the input belongs to exactly one
// token, so joining the token texts gives the input back: the translator
// copies what it does not rewrite, blanks and comments included.
#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace sql::lex {

enum class Kind : std::uint8_t {
    Space,     // blanks, tabs, CR, LF
    Comment,   // -- to end of line, or /* … */ (nested as the server nests them)
    Word,      // keyword or plain identifier (may start with # for temporary tables)
    Name,      // [bracketed] or "double-quoted" identifier
    String,    // '…' with doubled apostrophes
    NString,   // N'…'
    Number,    // 12, 1.5, .5, 1e3, 0x1F
    Variable,  // @name, @@name
    Op,        // operators: = <> != < > <= >= !< !> + - * / % & | ^ ~
    LParen,
    RParen,
    Comma,
    Semicolon,
    Dot,
    LBrace,    // { of an ODBC escape
    RBrace,
};

struct Token {
    Kind kind;
    int pos = 0;
    int len = 0;
};

// What tokenize() throws for a string, name or comment left open, where the
// server would refuse the text too.
struct Unterminated {
    const char* what;
};

// Splits the whole text.
std::vector<Token> tokenize(QStringView text);

// The identifier a Word or Name token stands for: brackets or quotes removed,
// doubled closing characters undone.
QString identifier(QStringView text, const Token& t);

// The value of a String or NString token: quotes removed, doubled apostrophes undone.
QString stringValue(QStringView text, const Token& t);

// Case-blind comparison of a Word token with an upper-case ASCII keyword.
bool isWord(QStringView text, const Token& t, QLatin1StringView upperKeyword);

} // namespace sql::lex
