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
// so translations are kept: one cache for the whole process, keyed by the
// engine, the column traits the translation was made under and the text.
// It is bounded in bytes, keeps a text only from its second use on (texts
// with their values written in seldom come twice) and never keeps a very
// large one. Errors are not kept: they are rare.
class Cache {
public:
    struct Snapshot {
        detail::ColumnTraits columns;
        quint64 version = 0;
    };

    SharedUnits find(const QString& key) {
        std::lock_guard lock(mutex_);
        const auto it = index_.constFind(key);
        if (it == index_.cend())
            return {};
        order_.splice(order_.begin(), order_, it.value());
        return it.value()->units;
    }

    Snapshot snapshot() {
        std::lock_guard lock(mutex_);
        return {columns_, version_};
    }

    void setDates(QSet<QString> d) {
        std::lock_guard lock(mutex_);
        columns_.dates = std::move(d);
        resetLocked();
    }

    void setNotNull(QSet<QString> n) {
        std::lock_guard lock(mutex_);
        columns_.notNull = std::move(n);
        resetLocked();
    }

    // Keeps a translation made under traits `version`, if it is worth keeping.
    void put(const QString& key, quint64 version, const SharedUnits& units) {
        const qsizetype bytes = entryBytes(key, *units);
        if (bytes > kLargestEntry)
            return;
        std::lock_guard lock(mutex_);
        if (version != version_ || index_.contains(key))
            return;  // the traits changed meanwhile, or another thread was first
        const size_t h = qHash(key);
        if (!seenOnce_.contains(h)) {
            if (seenOnce_.size() >= kSeenLimit)
                seenOnce_.clear();
            seenOnce_.insert(h);
            return;
        }
        seenOnce_.remove(h);
        order_.push_front(Entry{key, units, bytes});
        index_.insert(key, order_.begin());
        bytes_ += bytes;
        while (bytes_ > kCapacityBytes && !order_.empty()) {
            bytes_ -= order_.back().bytes;
            index_.remove(order_.back().key);
            order_.pop_back();
        }
    }

    CacheStats stats() {
        std::lock_guard lock(mutex_);
        return {qsizetype(order_.size()), bytes_};
    }

    void clear() {
        std::lock_guard lock(mutex_);
        order_.clear();
        index_.clear();
        seenOnce_.clear();
        bytes_ = 0;
    }

    static constexpr qsizetype kCapacityBytes = qsizetype(16) << 20;
    static constexpr qsizetype kLargestEntry = qsizetype(256) << 10;

private:
    struct Entry {
        QString key;
        SharedUnits units;
        qsizetype bytes = 0;
    };

    static qsizetype unitBytes(const std::vector<Unit>& units) {
        qsizetype b = 0;
        for (const Unit& u : units) {
            b += qsizetype(sizeof(Unit)) + u.text.size() * 2 + u.procedure.size() * 2
                + u.args.size() * qsizetype(sizeof(QVariant)) + u.argNames.size() * qsizetype(sizeof(QString));
            for (const QVariant& a : u.args)
                if (a.typeId() == QMetaType::QString)
                    b += a.toString().size() * 2;
            b += unitBytes(u.then) + unitBytes(u.otherwise);
        }
        return b;
    }

    static qsizetype entryBytes(const QString& key, const std::vector<Unit>& units) {
        // The key is held twice: in the entry and in the index.
        return 2 * key.size() * 2 + unitBytes(units) + 128;
    }

    void resetLocked() {
        ++version_;
        order_.clear();
        index_.clear();
        seenOnce_.clear();
        bytes_ = 0;
    }

    static constexpr qsizetype kSeenLimit = 8192;
    std::mutex mutex_;
    std::list<Entry> order_;
    QHash<QString, std::list<Entry>::iterator> index_;
    QSet<size_t> seenOnce_;
    qsizetype bytes_ = 0;
    detail::ColumnTraits columns_;  // translations depend on it: changing it empties the cache
    quint64 version_ = 0;
};

Cache& cache() {
    static Cache c;
    return c;
}

} // namespace

SharedUnits translateShared(const QString& tsql, Engine engine) {
    if (engine == Engine::SqlServer) {
        Unit u;
        u.text = tsql;
        return std::make_shared<const std::vector<Unit>>(std::vector<Unit>{u});
    }
    QString key;
    key.reserve(tsql.size() + 1);
    key.append(engine == Engine::PostgreSQL ? u'P' : u'S').append(tsql);
    if (SharedUnits hit = cache().find(key))
        return hit;
    const Cache::Snapshot traits = cache().snapshot();
    auto units = std::make_shared<const std::vector<Unit>>(detail::translateBatch(tsql, engine, traits.columns));
    cache().put(key, traits.version, units);
    return units;
}

std::vector<Unit> translate(const QString& tsql, Engine engine) { return *translateShared(tsql, engine); }

CacheStats translationCacheStats() { return cache().stats(); }

void clearTranslationCache() { cache().clear(); }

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
