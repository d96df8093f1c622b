#include "platform/sql/dialect.h"

#include "platform/sql/translator.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <list>
#include <mutex>

namespace sql {

QString engineName(Engine e) {
    switch (e) {
    case Engine::PostgreSQL:
        return QStringLiteral("postgresql");
    case Engine::SqlServer:
        return QStringLiteral("sqlserver");
    case Engine::SQLite:
        break;
    }
    return QStringLiteral("sqlite");
}

Engine engineFromName(const QString& name) {
    const QString n = name.trimmed();
    if (n.compare(QLatin1String("postgresql"), Qt::CaseInsensitive) == 0)
        return Engine::PostgreSQL;
    if (n.compare(QLatin1String("sqlserver"), Qt::CaseInsensitive) == 0)
        return Engine::SqlServer;
    return Engine::SQLite;
}

TranslationError::TranslationError(const QString& what) : core::VbError(102, what, QStringLiteral("sql")) {}

namespace {

// Statements repeat a great deal (the same lookups, the same page queries),
// so recent translations are kept. Errors are not kept: they are rare.
class Cache {
public:
    bool find(const QString& key, std::vector<Unit>* out) {
        std::lock_guard lock(mutex_);
        const auto it = index_.constFind(key);
        if (it == index_.cend())
            return false;
        order_.splice(order_.begin(), order_, it.value());
        *out = it.value()->second;
        return true;
    }

    void clear() {
        std::lock_guard lock(mutex_);
        order_.clear();
        index_.clear();
    }

    detail::ColumnTraits columns() {
        std::lock_guard lock(mutex_);
        return columns_;
    }

    void setDates(QSet<QString> d) {
        std::lock_guard lock(mutex_);
        columns_.dates = std::move(d);
        order_.clear();
        index_.clear();
    }

    void setNotNull(QSet<QString> n) {
        std::lock_guard lock(mutex_);
        columns_.notNull = std::move(n);
        order_.clear();
        index_.clear();
    }

    void put(const QString& key, const std::vector<Unit>& units) {
        std::lock_guard lock(mutex_);
        if (index_.contains(key))
            return;
        order_.emplace_front(key, units);
        index_.insert(key, order_.begin());
        if (order_.size() > kCapacity) {
            index_.remove(order_.back().first);
            order_.pop_back();
        }
    }

private:
    static constexpr size_t kCapacity = 512;
    using Entry = std::pair<QString, std::vector<Unit>>;
    std::mutex mutex_;
    std::list<Entry> order_;
    QHash<QString, std::list<Entry>::iterator> index_;
    detail::ColumnTraits columns_;  // translations depend on it: changing it empties the cache
};

Cache& cache() {
    static Cache c;
    return c;
}

} // namespace

std::vector<Unit> translate(const QString& tsql, Engine engine) {
    if (engine == Engine::SqlServer) {
        Unit u;
        u.text = tsql;
        return {u};
    }
    QString key;
    key.reserve(tsql.size() + 1);
    key.append(engine == Engine::PostgreSQL ? u'P' : u'S').append(tsql);
    std::vector<Unit> units;
    if (cache().find(key, &units))
        return units;
    units = detail::translateBatch(tsql, engine, cache().columns());
    cache().put(key, units);
    return units;
}

} // namespace sql

namespace sql {

void setDateColumns(const QStringList& names) {
    QSet<QString> d;
    for (const QString& n : names)
        d.insert(n.trimmed().toLower());
    cache().setDates(std::move(d));
}

void setNotNullColumns(const QStringList& names) {
    QSet<QString> n;
    for (const QString& name : names)
        n.insert(name.trimmed().toLower());
    cache().setNotNull(std::move(n));
}

QString isoDateTime(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QStringLiteral("1900-01-01 00:00:00");  // the server's date for an empty text
    static const QRegularExpression dmy(QStringLiteral(
        "^(\\d{1,2})([/.-])(\\d{1,2})\\2(\\d{4}|\\d{2})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2})(?:[.,](\\d{1,3}))?)?\\s*([AaPp][Mm])?)?$"));
    static const QRegularExpression ymd(QStringLiteral(
        "^(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[ T](\\d{1,2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d{1,7}))?)?)?$"));
    static const QRegularExpression compact(
        QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$"));
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
    QString ampm;
    if (const auto m = dmy.match(t); m.hasMatch()) {
        d = m.captured(1).toInt();
        mo = m.captured(3).toInt();
        y = m.captured(4).toInt();
        if (m.captured(4).size() == 2)
            y += y < 50 ? 2000 : 1900;  // the server's two-digit year cut-off
        h = m.captured(5).toInt();
        mi = m.captured(6).toInt();
        sec = m.captured(7).toInt();
        ampm = m.captured(9).toLower();
    } else if (const auto m2 = ymd.match(t); m2.hasMatch()) {
        y = m2.captured(1).toInt();
        mo = m2.captured(2).toInt();
        d = m2.captured(3).toInt();
        h = m2.captured(4).toInt();
        mi = m2.captured(5).toInt();
        sec = m2.captured(6).toInt();
    } else if (const auto m3 = compact.match(t); m3.hasMatch()) {
        y = m3.captured(1).toInt();
        mo = m3.captured(2).toInt();
        d = m3.captured(3).toInt();
        h = m3.captured(4).toInt();
        mi = m3.captured(5).toInt();
        sec = m3.captured(6).toInt();
    } else {
        return {};
    }
    if (!ampm.isEmpty()) {
        if (h < 1 || h > 12)
            return {};
        h = (h % 12) + (ampm == u"pm" ? 12 : 0);
    }
    if (!QDate(y, mo, d).isValid() || h > 23 || mi > 59 || sec > 59)
        return {};
    return QStringLiteral("%1-%2-%3 %4:%5:%6")
        .arg(y, 4, 10, QLatin1Char('0'))
        .arg(mo, 2, 10, QLatin1Char('0'))
        .arg(d, 2, 10, QLatin1Char('0'))
        .arg(h, 2, 10, QLatin1Char('0'))
        .arg(mi, 2, 10, QLatin1Char('0'))
        .arg(sec, 2, 10, QLatin1Char('0'));
}

} // namespace sql
