#pragma once
// The connection text the program builds, in the OLE DB form
// "PROVIDER=SQLOLEDB;Server=srv;Database =empresa;UId=empresa;Pwd=empresa;Connect Timeout=5;".
//
// Pairs are separated by ';' and read as key '=' value. Keys are compared
// without case and with outer blanks removed ("Database " is "database");
// values lose their outer blanks. A value may be enclosed in double or
// single quotes, the quote doubled inside, and only then holds ';' or
// leading blanks. Empty pairs (";;") are skipped; a key given twice keeps
// its last value. Synonyms: Server / Data Source / Address / Addr /
// Network Address; Database / Initial Catalog; UId / User Id / User;
// Pwd / Password; Connect Timeout / Connection Timeout.
#include <QMap>
#include <QString>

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

// Raises 3001 with a Spanish description for a quote left open or a pair
// without '='.
ConnectionText parseConnectionText(const QString& text);

// The text with its password pairs left out, as the connection reports its
// connection string once open.
QString withoutPassword(const QString& text);

} // namespace ado
