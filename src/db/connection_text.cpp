#include "db/connection_text.h"

namespace db {

namespace {

const QString kConnectTimeout = QStringLiteral("Connect Timeout");

bool hasKey(const QString& text, const QString& key) {
    for (const ConnectionPair& p : parseConnectionText(text))
        if (p.key.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool isSecretKey(const QString& key) {
    return key.compare(QLatin1String("Pwd"), Qt::CaseInsensitive) == 0
        || key.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0
        || key.compare(QLatin1String("Jet OLEDB:Database Password"), Qt::CaseInsensitive) == 0;
}

bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

} // namespace

QString pSQLOLEDB() { return QStringLiteral("SQLOLEDB"); }
QString pJETOLEDB40() { return QStringLiteral("Microsoft.Jet.OLEDB.4.0"); }
QString pJETOLEDB35() { return QStringLiteral("Microsoft.Jet.OLEDB.3.51"); }
QString oracleProvider() { return QStringLiteral("OraOLEDB.Oracle.1"); }

bool isOracleServer(const QString& servidor) { return servidor.contains(QLatin1Char('#')); }

QString withOracleMark(const QString& servidor) {
    return isOracleServer(servidor) ? servidor : servidor + QLatin1Char('#');
}

QString serverConnectionText(const ServerLogin& login) {
    if (isOracleServer(login.servidor)) {
        return QStringLiteral("Provider=") + oracleProvider()
             + QStringLiteral(";Data Source=") + quoteConnectionValue(login.dbName)
             + QStringLiteral(";User Id=") + quoteConnectionValue(login.usuario)
             + QStringLiteral(";Password=") + quoteConnectionValue(login.password)
             + QStringLiteral(";");
    }
    QString text = QStringLiteral("PROVIDER=") + pSQLOLEDB() + QStringLiteral(";")
                 + QStringLiteral("Server=") + quoteConnectionValue(login.servidor) + QStringLiteral(";")
                 + QStringLiteral("Database =") + quoteConnectionValue(login.dbName) + QStringLiteral(";")
                 + QStringLiteral("UId=") + quoteConnectionValue(login.usuario) + QStringLiteral(";")
                 + QStringLiteral("Pwd=") + quoteConnectionValue(login.password) + QStringLiteral(";");
    if (!hasKey(text, kConnectTimeout))
        text += QStringLiteral("Connect Timeout=5;");
    return text + login.extended;
}

QString accessConnectionText(const QString& proveedor, const QString& archivo,
                             const QString& usuario, const QString& password,
                             const QString& extended, const QString& passwordClause,
                             const QString& cadenaId, const QString& cadenaPwd) {
    return QStringLiteral("PROVIDER=") + proveedor + QStringLiteral(";")
         + QStringLiteral("Data Source =") + quoteConnectionValue(archivo) + QStringLiteral(";")
         + cadenaId + QStringLiteral("=") + quoteConnectionValue(usuario) + QStringLiteral(";")
         + cadenaPwd + QStringLiteral("=") + quoteConnectionValue(password) + QStringLiteral(";")
         + extended + passwordClause;
}

QString accessPasswordClause(const QString& password, bool typedByUser) {
    return (typedByUser ? QStringLiteral(" ") : QString())
         + QStringLiteral("Jet OLEDB:Database Password=") + quoteConnectionValue(password)
         + QStringLiteral(";");
}

std::optional<QString> databaseNameFromConnectionText(const QString& text) {
    const qsizetype at = text.indexOf(QLatin1String("Database"), 0, Qt::CaseInsensitive);
    if (at < 0)
        return std::nullopt;
    const qsizetype end = text.indexOf(QLatin1Char(';'), at);
    if (end < 0)
        return std::nullopt;
    const QString piece = text.mid(at, end - at);
    const qsizetype eq = piece.indexOf(QLatin1Char('='));
    if (eq < 0)
        return std::nullopt;
    const QString name = piece.mid(eq + 1).trimmed();
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

QString reconnectConnectionText(const QString& text) {
    if (hasKey(text, kConnectTimeout))
        return text;
    return text + QStringLiteral(";Connect Timeout=5");
}

bool mentionsOracle(const QString& text, qsizetype from) {
    return text.indexOf(QLatin1String("ORACLE"), from, Qt::CaseInsensitive) >= 0;
}

QString quoteConnectionValue(const QString& value) {
    static const QString special = QStringLiteral(";\"'{}");
    bool needs = false;
    for (QChar c : value)
        if (special.contains(c)) { needs = true; break; }
    if (!needs)
        return value;
    QString inner = value;
    inner.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

std::vector<ConnectionPair> parseConnectionText(const QString& text) {
    std::vector<ConnectionPair> pairs;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        // Key: up to '=' or ';'.
        const qsizetype keyStart = i;
        while (i < n && text[i] != QLatin1Char('=') && text[i] != QLatin1Char(';'))
            ++i;
        ConnectionPair pair;
        pair.key = text.mid(keyStart, i - keyStart).trimmed();
        if (i >= n || text[i] == QLatin1Char(';')) {
            pair.valueStart = pair.valueEnd = i;
            if (!pair.key.isEmpty())
                pairs.push_back(pair);
            ++i;
            continue;
        }
        ++i; // '='
        while (i < n && isBlank(text[i]))
            ++i;
        if (i < n && (text[i] == QLatin1Char('"') || text[i] == QLatin1Char('\''))) {
            const QChar q = text[i];
            pair.valueStart = i;
            ++i;
            QString value;
            while (i < n) {
                if (text[i] == q) {
                    if (i + 1 < n && text[i + 1] == q) {
                        value += q;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text[i++];
            }
            pair.value = value;
            pair.valueEnd = i;
            // Anything between the closing quote and ';' is not part of the value.
            while (i < n && text[i] != QLatin1Char(';'))
                ++i;
        } else {
            const qsizetype valueStart = i;
            while (i < n && text[i] != QLatin1Char(';'))
                ++i;
            qsizetype valueEnd = i;
            while (valueEnd > valueStart && isBlank(text[valueEnd - 1]))
                --valueEnd;
            pair.valueStart = valueStart;
            pair.valueEnd = valueEnd;
            pair.value = text.mid(valueStart, valueEnd - valueStart);
        }
        if (!pair.key.isEmpty())
            pairs.push_back(pair);
        ++i; // ';'
    }
    return pairs;
}

QString maskSecrets(const QString& text) {
    QString out = text;
    const auto pairs = parseConnectionText(text);
    // From the end, so that earlier positions stay valid.
    for (auto it = pairs.rbegin(); it != pairs.rend(); ++it) {
        if (isSecretKey(it->key) && it->valueEnd > it->valueStart)
            out.replace(it->valueStart, it->valueEnd - it->valueStart, QStringLiteral("****"));
    }
    return out;
}

} // namespace db
