#include "platform/sql/dialect.h"

#include "platform/sql/translator.h"

#include <QHash>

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
    units = detail::translateBatch(tsql, engine);
    cache().put(key, units);
    return units;
}

} // namespace sql
