#pragma once
// The connection text the program builds, in the OLE DB form
// "PROVIDER=SQLOLEDB;Server=srv;Database =empresa;UId=empresa;Pwd=empresa;Connect Timeout=5;".
// This is the program's one reader of such texts: the connection opens with
// it, and the database object masks, inspects and extends texts with it.
//
// Pairs are separated by ';' and read as key '=' value. Keys are compared
// without case and with outer blanks removed ("Database " is "database");
// values lose their outer blanks. A value may be enclosed in double or
// single quotes, the quote doubled inside, and only then holds ';' or
// leading blanks. Empty pairs (";;") are skipped; a key given twice keeps
// its last value. Synonyms: Server / Data Source / Address / Addr /
// Network Address; Database / Initial Catalog; UId / User Id / User;
// Pwd / Password; Connect Timeout / Connection Timeout.
//
// No error message repeats text that follows a password key: when a
// password was written without quotes, what follows may be its tail.
#include <QMap>
#include <QString>

#include <vector>

namespace ado {

struct ConnectionText {
    QString provider;
    QString server;
    QString database;
    QString user;
    QString password;
    int connectTimeout = -1;          // seconds; -1 when the text names none
    QMap<QString, QString> others;    // remaining pairs, keys in lower case
};

// One "Keyword=value" pair as written.
struct ConnectionPair {
    QString key;                  // trimmed, as written
    QString value;                // unquoted; outer blanks removed unless quoted
    qsizetype begin = 0;          // the whole pair, its ';' included
    qsizetype end = 0;
    qsizetype valueStart = 0;     // the value as written, quotes included
    qsizetype valueEnd = 0;
    bool terminated = false;      // a ';' follows the pair
};

enum class ConnectionReading {
    // A quote left open, a piece without '=', text after a closing quote or
    // a pair without a key raise 3001.
    Strict,
    // Texts shown or extended by the program, which may come from anywhere:
    // a piece without '=' is a key with an empty value, an open quote runs
    // to the end, text after a closing quote is passed over, pairs without
    // a key are skipped. Never raises.
    Lenient,
};

std::vector<ConnectionPair> connectionPairs(const QString& text,
                                            ConnectionReading reading = ConnectionReading::Strict);

// What a provider name opens. None named, or one of SQL Server's, opens the
// database on the engine in use; Oracle's and Access's name engines this
// platform does not open; any other is unknown here.
enum class ProviderFamily { SqlServer, Oracle, Access, Other };
ProviderFamily providerFamily(const QString& provider);

// The provider a connection text names (its last "Provider" key; empty when
// none), read leniently, so that any text the program holds can be asked.
QString providerOf(const QString& text);

// Whether a key names a password ("Pwd", "Password", any case, trimmed).
bool isPasswordKey(const QString& key);

// Raises 3001 with a Spanish description for a quote left open or a pair
// without '='.
ConnectionText parseConnectionText(const QString& text);

// The text with its password pairs left out, as the connection reports its
// connection string once open.
QString withoutPassword(const QString& text);

} // namespace ado
