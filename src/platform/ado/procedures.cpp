#include "platform/ado/procedures.h"

#include <QHash>
#include <vector>

namespace ado {

namespace detail {
// Each file of the suite's procedures gives its list; the table starts as their union.
std::vector<std::pair<QString, ProcedureHandler>> suiteProcedures();       // suite_procedures.cpp
std::vector<std::pair<QString, ProcedureHandler>> inventoryProcedures();   // procedures_inventory.cpp
} // namespace detail

namespace {

// The suite's own procedures are in the table from its first use; a test or
// the program may replace them.
QHash<QString, ProcedureHandler>& table() {
    static QHash<QString, ProcedureHandler> t = [] {
        QHash<QString, ProcedureHandler> inicial;
        for (auto lista : {detail::suiteProcedures(), detail::inventoryProcedures()})
            for (auto& [name, handler] : lista) inicial.insert(detail::procedureKey(name), std::move(handler));
        return inicial;
    }();
    return t;
}

QString unbracket(QString s) {
    s = s.trimmed();
    if ((s.startsWith(QLatin1Char('[')) && s.endsWith(QLatin1Char(']'))) ||
        (s.startsWith(QLatin1Char('"')) && s.endsWith(QLatin1Char('"'))))
        s = s.mid(1, s.size() - 2);
    return s;
}

} // namespace

vb::Value ProcedureArgs::value(int index, const QString& name) const {
    if (!name.isEmpty()) {
        const QString wanted = name.startsWith(QLatin1Char('@')) ? name.mid(1) : name;
        for (int i = 0; i < names.size() && i < count(); ++i) {
            QString n = names[i];
            if (n.startsWith(QLatin1Char('@'))) n = n.mid(1);
            if (!n.isEmpty() && n.compare(wanted, Qt::CaseInsensitive) == 0) return values[size_t(i)];
        }
    }
    if (index >= 0 && index < count() && (index >= names.size() || names[index].isEmpty())) return values[size_t(index)];
    return {};
}

void registerProcedure(const QString& name, ProcedureHandler handler) {
    table().insert(detail::procedureKey(name), std::move(handler));
}

void unregisterProcedure(const QString& name) { table().remove(detail::procedureKey(name)); }

namespace detail {

QString procedureKey(const QString& name) {
    // [db].[dbo].[name], dbo.name and name are the same procedure.
    QString last = name.trimmed();
    int depth = 0;
    int cut = -1;
    for (int i = 0; i < last.size(); ++i) {
        const QChar ch = last[i];
        if (ch == QLatin1Char('[')) ++depth;
        else if (ch == QLatin1Char(']')) --depth;
        else if (ch == QLatin1Char('.') && depth == 0) cut = i;
    }
    if (cut >= 0) last = last.mid(cut + 1);
    return unbracket(last).toLower();
}

const ProcedureHandler* findProcedure(const QString& name) {
    const auto it = table().constFind(procedureKey(name));
    return it == table().constEnd() ? nullptr : &it.value();
}

} // namespace detail

} // namespace ado
