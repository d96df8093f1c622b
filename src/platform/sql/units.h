#pragma once
// What a translation gives: the engines, the units a batch becomes, and the
// error for a text that cannot be translated.
#include "platform/core/vberror.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <vector>

namespace sql {

enum class Engine { SQLite, PostgreSQL, SqlServer };

// Engine names as kept in the per-machine configuration: "sqlite", "postgresql", "sqlserver".
QString engineName(Engine e);
// Unknown or empty names give SQLite, the embedded default.
Engine engineFromName(const QString& name);

struct Unit {
    enum class Kind {
        Statement,   // `text` in the engine's dialect
        Begin,       // BEGIN TRANSACTION: the connection's begin call
        Commit,      // COMMIT TRANSACTION
        Rollback,    // ROLLBACK TRANSACTION
        Procedure,   // EXEC name args: `procedure`, `args` (and `argNames` for @name = value)
        Conditional, // IF [NOT] EXISTS (`text`) `then` [ELSE `otherwise`]
    };
    Kind kind = Kind::Statement;
    QString text;
    bool negate = false;             // Conditional: IF NOT EXISTS
    std::vector<Unit> then;
    std::vector<Unit> otherwise;
    QString procedure;               // without owner prefix or brackets
    QVariantList args;               // literal values: qlonglong, double, QString, NULL (invalid QVariant)
    QStringList argNames;            // same length as args; empty text for positional ones,
                                     // the name without its @ for @name = value
};

// A statement that cannot be translated. Number 102 ("Incorrect syntax near")
// as SQL Server reports a statement it cannot parse; the description names
// the construct.
class TranslationError : public core::VbError {
public:
    explicit TranslationError(const QString& what);
};

} // namespace sql
