/*
 * Builds the connection texts for SQL Server, Oracle and Access, and reads texts back for a
 * database name, a timeout, the provider or the passwords to mask. The builders pass the login
 * values through quoteConnectionValue, while keywords, providers and the extended part go in as
 * they are. The functions that look for a keyword share pairsOf, so they split a text into pairs
 * by the same reading. Nothing here opens a connection or keeps state between calls: each function
 * works on the text it is given and returns a new one.
 */
#include "db/connection_text.h"

#include "platform/ado/connection_text.h"

namespace db {

namespace {

const QString kConnectTimeout = QStringLiteral("Connect Timeout");

std::vector<ado::ConnectionPair> pairsOf(const QString& text) {
    return ado::connectionPairs(text, ado::ConnectionReading::Lenient);
}

// Compares whole keys, so the same words inside a value or a longer keyword do not count.
bool hasKey(const QString& text, const QString& key) {
    for (const ado::ConnectionPair& p : pairsOf(text))
        if (p.key.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool isSecretKey(const QString& key) {
    return ado::isPasswordKey(key)
        || key.compare(QLatin1String("Jet OLEDB:Database Password"), Qt::CaseInsensitive) == 0;
}

} // namespace

QString pSQLOLEDB() { return QStringLiteral("SQLOLEDB"); }
QString pJETOLEDB40() { return QStringLiteral("Microsoft.Jet.OLEDB.4.0"); }
QString pJETOLEDB35() { return QStringLiteral("Microsoft.Jet.OLEDB.3.51"); }
QString oracleProvider() { return QStringLiteral("OraOLEDB.Oracle.1"); }

bool isOracleServer(const QString& servidor) { return servidor.contains(QLatin1Char('#')); }

// Applying it again changes nothing: "SRV" becomes "SRV#", and "SRV#" stays "SRV#".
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
    // Goes in unquoted because it may hold whole "Keyword=value" pairs; quoting would turn them
    // into one value.
    return text + login.extended;
}

QString accessConnectionText(const QString& proveedor, const QString& archivo,
                             const QString& usuario, const QString& password,
                             const QString& extended, const QString& passwordClause,
                             const QString& cadenaId, const QString& cadenaPwd) {
    // No ';' is put between extended and passwordClause, so when both are present extended must
    // bring its own closing ';'.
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
    for (const ado::ConnectionPair& p : pairsOf(text)) {
        if (p.key.compare(QLatin1String("Database"), Qt::CaseInsensitive) != 0)
            continue;
        const QString name = p.value.trimmed();
        // The first "Database" key decides: if its value is blank or has no closing ';', later
        // ones are not tried. "Database=Ventas;" gives Ventas, "Database=Ventas" gives no name.
        if (!p.terminated || name.isEmpty())
            return std::nullopt;
        return name;
    }
    return std::nullopt;
}

QString reconnectConnectionText(const QString& text) {
    if (hasKey(text, kConnectTimeout))
        return text;
    // The leading ';' closes a last pair that has none: "Server=A" becomes "Server=A;Connect
    // Timeout=5". Without it the timeout would run into that value.
    return text + QStringLiteral(";Connect Timeout=5");
}

bool isOracleConnection(const QString& text) {
    return ado::providerFamily(ado::providerOf(text)) == ado::ProviderFamily::Oracle;
}

QString quoteConnectionValue(const QString& value) {
    static const QString special = QStringLiteral(";\"'{}");
    bool needs = false;
    for (QChar c : value)
        if (special.contains(c)) { needs = true; break; }
    if (!needs)
        return value;
    // Only double quotes are doubled, since they are the delimiter; the other special characters
    // stand as they are inside it. For example, a"b;c becomes "a""b;c".
    QString inner = value;
    inner.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QString maskSecrets(const QString& text) {
    QString out = text;
    const auto pairs = pairsOf(text);
    // From the end, so that earlier positions stay valid.
    for (auto it = pairs.rbegin(); it != pairs.rend(); ++it) {
        // An empty password stays empty, so the masked text still shows that none was given. The
        // mask has a fixed length and does not reveal how long the password is.
        if (isSecretKey(it->key) && it->valueEnd > it->valueStart)
            out.replace(it->valueStart, it->valueEnd - it->valueStart, QStringLiteral("****"));
    }
    return out;
}

} // namespace db
