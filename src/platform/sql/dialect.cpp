#include "platform/sql/dialect.h"

#include "platform/sql/translator.h"

#include <QHash>
#include <QSet>

#include <atomic>
#include <list>
#include <mutex>

namespace sql {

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
        generation_.fetch_add(1, std::memory_order_release);
        order_.clear();
        index_.clear();
        seenOnce_.clear();
        bytes_ = 0;
    }

    quint64 generation() const { return generation_.load(std::memory_order_acquire); }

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
        generation_.fetch_add(1, std::memory_order_release);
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
    std::atomic<quint64> generation_{0};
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

namespace detail {
void clearUnitCache() { cache().clear(); }
quint64 unitCacheGeneration() { return cache().generation(); }
} // namespace detail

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

} // namespace sql
