/*
 * Splits a connection text of key=value pieces separated by semicolons and answers the questions
 * asked of it: its settings, its provider, and the same text with the password taken out. One
 * scanner does all the splitting and records where each piece begins and ends, so that a piece can
 * be cut from the text without rebuilding the rest. A strict reading raises on malformed text,
 * while a lenient one skips or keeps what it can. Once a password key has been read, error
 * messages stop quoting the text.
 */
#include "platform/ado/connection_text.h"

#include "platform/ado/errors.h"

namespace ado {

namespace {

[[noreturn]] void malformed(const QString& why) {
    raise(aderr::ArgumentsWrong, QStringLiteral("Texto de conexión no válido: %1.").arg(why),
          QStringLiteral("ADODB.Connection"));
}

// Each method moves the shared position i_ forward from where the last one stopped. The text is
// held by reference, so it must outlive the scanner.
class Scanner {
public:
    Scanner(const QString& text, ConnectionReading reading)
        : text_(text), n_(text.size()), strict_(reading == ConnectionReading::Strict) {}

    std::vector<ConnectionPair> run() {
        std::vector<ConnectionPair> pairs;
        // Ends because pair() consumes at least one character whenever i_ is below n_, even when
        // it returns false.
        while (i_ < n_) {
            ConnectionPair p;
            if (pair(p)) {
                // Set only after the pair is complete, so an error inside the password's own value
                // can still name its key, but later pieces are withheld.
                if (isPasswordKey(p.key))
                    afterPassword_ = true;
                pairs.push_back(std::move(p));
            }
        }
        return pairs;
    }

private:
    // What an error may repeat of the text: nothing once a password key was
    // read, since an unquoted password may run on into the following pieces.
    QString shown(const QString& piece) const {
        return afterPassword_ ? QStringLiteral("(texto después de la contraseña)") : QStringLiteral("«%1»").arg(piece);
    }

    bool at(QChar c) const { return i_ < n_ && text_[i_] == c; }

    // Reads one piece up to and including its ';'. False when it gives no pair.
    bool pair(ConnectionPair& p) {
        p.begin = i_;
        // Stops at the first '=', so later ones belong to the value: "a=b=c" gives key "a" and
        // value "b=c".
        while (i_ < n_ && text_[i_] != QLatin1Char(';') && text_[i_] != QLatin1Char('='))
            ++i_;
        p.key = text_.mid(p.begin, i_ - p.begin).trimmed();
        if (i_ >= n_ || text_[i_] == QLatin1Char(';')) {
            // A stretch without '=': blank ones are empty pairs.
            p.valueStart = p.valueEnd = i_;
            p.terminated = at(QLatin1Char(';'));
            if (p.terminated)
                ++i_;
            p.end = i_;
            // Stray separators, as in "a=1;;b=2", are accepted in both readings.
            if (p.key.isEmpty())
                return false;
            if (strict_)
                malformed(QStringLiteral("falta \"=\" después de %1").arg(shown(p.key)));
            // A lenient reading keeps a bare word as a key with an empty value.
            return true;
        }
        ++i_;   // '='
        while (i_ < n_ && text_[i_].isSpace())
            ++i_;
        if (at(QLatin1Char('"')) || at(QLatin1Char('\'')))
            quotedValue(p);
        else
            plainValue(p);
        // Both value readers must leave i_ on the ';' or at the end of the text, or the next piece
        // would begin in the wrong place.
        p.terminated = at(QLatin1Char(';'));
        if (p.terminated)
            ++i_;
        p.end = i_;
        if (p.key.isEmpty()) {
            if (strict_)
                malformed(QStringLiteral("falta el nombre antes de \"=\""));
            return false;
        }
        return true;
    }

    // Reads a value that may hold semicolons. valueStart and valueEnd take in the quotes, whereas
    // value is the content without them.
    void quotedValue(ConnectionPair& p) {
        const QChar quote = text_[i_];
        p.valueStart = i_++;
        bool closed = false;
        while (i_ < n_) {
            if (text_[i_] == quote) {
                // A doubled quote stands for one: 'it''s' gives it's. The other kind of quote is
                // an ordinary character here.
                if (i_ + 1 < n_ && text_[i_ + 1] == quote) {
                    p.value += quote;
                    i_ += 2;
                    continue;
                }
                ++i_;
                closed = true;
                break;
            }
            p.value += text_[i_++];
        }
        p.valueEnd = i_;
        if (!closed && strict_)
            malformed(QStringLiteral("comillas sin cerrar en el valor de %1").arg(shown(p.key)));
        while (i_ < n_ && text_[i_].isSpace())
            ++i_;
        if (i_ < n_ && text_[i_] != QLatin1Char(';')) {
            if (strict_)
                malformed(QStringLiteral("texto después de las comillas en el valor de %1").arg(shown(p.key)));
            // Not part of the value.
            while (i_ < n_ && text_[i_] != QLatin1Char(';'))
                ++i_;
        }
    }

    // Quotes after the first character have no special meaning here, so the value ends at the next
    // ';' whatever surrounds it. Trailing blanks are dropped from both the value and its range.
    void plainValue(ConnectionPair& p) {
        p.valueStart = i_;
        while (i_ < n_ && text_[i_] != QLatin1Char(';'))
            ++i_;
        qsizetype end = i_;
        while (end > p.valueStart && text_[end - 1].isSpace())
            --end;
        p.valueEnd = end;
        p.value = text_.mid(p.valueStart, end - p.valueStart);
    }

    const QString& text_;
    const qsizetype n_;
    const bool strict_;
    qsizetype i_ = 0;
    bool afterPassword_ = false;
};

// The names must be given in lower case, since the comparison is exact.
bool isKey(const QString& lowerKey, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (lowerKey == QLatin1String(n))
            return true;
    return false;
}

} // namespace

std::vector<ConnectionPair> connectionPairs(const QString& text, ConnectionReading reading) {
    return Scanner(text, reading).run();
}

// A text that names no provider counts as SQL Server.
ProviderFamily providerFamily(const QString& provider) {
    const QString p = provider.trimmed().toLower();
    if (p.isEmpty() || p.startsWith(QLatin1String("sqloledb")) || p.startsWith(QLatin1String("sqlncli"))
        || p.startsWith(QLatin1String("msoledbsql")))
        return ProviderFamily::SqlServer;
    if (p.contains(QLatin1String("oracle")))
        return ProviderFamily::Oracle;
    if (p.contains(QLatin1String("jet")) || p.contains(QLatin1String("ace.oledb")))
        return ProviderFamily::Access;
    return ProviderFamily::Other;
}

// Reads leniently so that a malformed text still yields its provider. When the key is repeated,
// the last one wins; without one the result is empty.
QString providerOf(const QString& text) {
    QString provider;
    for (const ConnectionPair& p : connectionPairs(text, ConnectionReading::Lenient))
        if (p.key.compare(QLatin1String("provider"), Qt::CaseInsensitive) == 0)
            provider = p.value;
    return provider;
}

bool isPasswordKey(const QString& key) {
    const QString k = key.trimmed();
    return k.compare(QLatin1String("pwd"), Qt::CaseInsensitive) == 0
        || k.compare(QLatin1String("password"), Qt::CaseInsensitive) == 0;
}

// Keys match without case, and the synonyms of a setting share one field, so the later of
// "server=a;address=b" wins.
ConnectionText parseConnectionText(const QString& text) {
    ConnectionText c;
    bool afterPassword = false;
    for (const ConnectionPair& p : connectionPairs(text)) {
        const QString k = p.key.toLower();
        if (k == QLatin1String("provider"))
            c.provider = p.value;
        else if (isKey(k, {"server", "data source", "address", "addr", "network address"}))
            c.server = p.value;
        else if (isKey(k, {"database", "initial catalog"}))
            c.database = p.value;
        else if (isKey(k, {"uid", "user id", "user"}))
            c.user = p.value;
        else if (isPasswordKey(k))
            c.password = p.value;
        else if (isKey(k, {"connect timeout", "connection timeout"})) {
            bool ok = false;
            // Zero is accepted; an empty, negative or non-numeric value raises.
            const int t = p.value.toInt(&ok);
            if (!ok || t < 0)
                malformed(afterPassword ? QStringLiteral("el tiempo de espera no es un número")
                                        : QStringLiteral("el tiempo de espera «%1» no es un número").arg(p.value));
            c.connectTimeout = t;
        } else
            c.others.insert(k, p.value);
        // Updated after the pair is handled, so that a bad timeout following a password is
        // reported without its value, which might be part of an unquoted password.
        afterPassword = afterPassword || isPasswordKey(k);
    }
    return c;
}

QString withoutPassword(const QString& text) {
    std::vector<ConnectionPair> pairs;
    try {
        pairs = connectionPairs(text);
    } catch (const core::VbError&) {
        return {};   // nothing of a text we cannot read is shown
    }
    QString out;
    qsizetype last = 0;
    // Copies the stretches between password pieces, each piece going with its own ';'. In
    // "Server=a;Pwd=x;Database=b" the piece spans 9 to 15, which leaves "Server=a;Database=b".
    // Repeated password keys are all removed.
    for (const ConnectionPair& p : pairs) {
        if (!isPasswordKey(p.key))
            continue;
        out += text.mid(last, p.begin - last);
        last = p.end;
    }
    out += text.mid(last);
    return out;
}

} // namespace ado
