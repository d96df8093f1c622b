#include "platform/ado/connection_text.h"

#include "platform/ado/errors.h"

#include <vector>

namespace ado {

namespace {

struct Pair {
    QString key;     // lower case, trimmed
    QString value;
    int begin = 0;   // raw extent in the text, separator included
    int end = 0;
};

[[noreturn]] void malformed(const QString& why) {
    raise(aderr::ArgumentsWrong, QStringLiteral("Texto de conexión no válido: %1.").arg(why),
          QStringLiteral("ADODB.Connection"));
}

std::vector<Pair> scan(const QString& text) {
    std::vector<Pair> pairs;
    const int n = int(text.size());
    int i = 0;
    while (i < n) {
        const int begin = i;
        int eq = -1;
        while (i < n && text[i] != QLatin1Char(';') && text[i] != QLatin1Char('=')) ++i;
        if (i >= n || text[i] == QLatin1Char(';')) {
            // A stretch without '=': blank ones are empty pairs.
            if (!text.mid(begin, i - begin).trimmed().isEmpty())
                malformed(QStringLiteral("falta \"=\" después de «%1»").arg(text.mid(begin, i - begin).trimmed()));
            if (i < n) ++i;
            continue;
        }
        eq = i++;
        Pair p;
        p.begin = begin;
        p.key = text.mid(begin, eq - begin).trimmed().toLower();
        while (i < n && text[i].isSpace()) ++i;
        if (i < n && (text[i] == QLatin1Char('"') || text[i] == QLatin1Char('\''))) {
            const QChar quote = text[i++];
            bool closed = false;
            while (i < n) {
                if (text[i] == quote) {
                    if (i + 1 < n && text[i + 1] == quote) {
                        p.value += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                p.value += text[i++];
            }
            if (!closed)
                malformed(QStringLiteral("comillas sin cerrar en el valor de «%1»").arg(p.key));
            while (i < n && text[i].isSpace()) ++i;
            if (i < n && text[i] != QLatin1Char(';'))
                malformed(QStringLiteral("texto después de las comillas en el valor de «%1»").arg(p.key));
        } else {
            const int start = i;
            while (i < n && text[i] != QLatin1Char(';')) ++i;
            p.value = text.mid(start, i - start).trimmed();
        }
        if (i < n) ++i;   // the ';'
        p.end = i;
        if (p.key.isEmpty())
            malformed(QStringLiteral("falta el nombre antes de \"=\""));
        pairs.push_back(std::move(p));
    }
    return pairs;
}

bool isPasswordKey(const QString& key) { return key == QLatin1String("pwd") || key == QLatin1String("password"); }

} // namespace

ConnectionText parseConnectionText(const QString& text) {
    ConnectionText c;
    for (const Pair& p : scan(text)) {
        const QString& k = p.key;
        if (k == QLatin1String("provider"))
            c.provider = p.value;
        else if (k == QLatin1String("server") || k == QLatin1String("data source") || k == QLatin1String("address") ||
                 k == QLatin1String("addr") || k == QLatin1String("network address"))
            c.server = p.value;
        else if (k == QLatin1String("database") || k == QLatin1String("initial catalog"))
            c.database = p.value;
        else if (k == QLatin1String("uid") || k == QLatin1String("user id") || k == QLatin1String("user"))
            c.user = p.value;
        else if (isPasswordKey(k))
            c.password = p.value;
        else if (k == QLatin1String("connect timeout") || k == QLatin1String("connection timeout")) {
            bool ok = false;
            const int t = p.value.toInt(&ok);
            if (!ok || t < 0)
                malformed(QStringLiteral("el tiempo de espera «%1» no es un número").arg(p.value));
            c.connectTimeout = t;
        } else
            c.others.insert(k, p.value);
    }
    return c;
}

QString withoutPassword(const QString& text) {
    std::vector<Pair> pairs;
    try {
        pairs = scan(text);
    } catch (const core::VbError&) {
        return {};   // nothing of a text we cannot read is shown
    }
    QString out;
    int last = 0;
    for (const Pair& p : pairs) {
        if (!isPasswordKey(p.key))
            continue;
        out += text.mid(last, p.begin - last);
        last = p.end;
    }
    out += text.mid(last);
    return out;
}

} // namespace ado
