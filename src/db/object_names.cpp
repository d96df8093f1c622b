/*
 * Cuts and builds the names of database objects as plain text, without asking the database. stSTF
 * hands names with two dots to StripOwner; both take the name by reference and may change the
 * caller's variable, while the other functions leave their arguments alone. Cuts that have no
 * answer end in invalidCut, which raises error 5 with the routine's name as source.
 */
#include "db/object_names.h"

#include "platform/core/vberror.h"

namespace db {

namespace {

[[noreturn]] void invalidCut(const char* routine) {
    throw core::VbError(core::err::InvalidProcedureCall,
                        QStringLiteral("Llamada a procedimiento o argumento no válidos"),
                        QLatin1String(routine));
}

} // namespace

QString stSTF(QString& rsName, int rnPart) {
    const qsizetype dot = rsName.indexOf(QLatin1Char('.'));
    // With "a.b.c" both the result and the caller's variable become "b.c"; a name with one dot, as
    // "dbo.Clientes", is left untouched.
    if (dot >= 0 && rsName.indexOf(QLatin1Char('.'), dot + 1) >= 0)
        return StripOwner(rsName);
    if (rnPart == 0) {
        if (dot < 0)
            invalidCut("stSTF");
        return rsName.left(dot);
    }
    return dot < 0 ? rsName : rsName.mid(dot + 1);
}

QString AddBrackets(const QString& rObjName) {
    if (!rObjName.startsWith(QLatin1Char('[')) && rObjName.contains(QLatin1Char(' ')))
        return QLatin1Char('[') + rObjName + QLatin1Char(']');
    return rObjName;
}

QString StripConnect(const QString& rsTblName) {
    const qsizetype arrow = rsTblName.indexOf(QLatin1String("->"));
    if (arrow < 0)
        return rsTblName;
    // An arrow at 0 would ask for left(-1), which Qt answers with the whole string, so it is
    // refused first.
    if (arrow == 0)
        invalidCut("StripConnect");
    return rsTblName.left(arrow - 1);
}

QString StripBrackets(const QString& rsObjName) {
    if (!rsObjName.startsWith(QLatin1Char('[')))
        return rsObjName;
    if (rsObjName.size() < 2)
        invalidCut("StripBrackets");
    // "[Mi Tabla]" has 10 characters, so 8 are taken from position 1; "[]" gives an empty name.
    return rsObjName.mid(1, rsObjName.size() - 2);
}

QString StripOwner(QString& rsTblName) {
    const qsizetype dot = rsTblName.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        rsTblName = rsTblName.mid(dot + 1);
    return rsTblName;
}

QString StripFileName(const QString& rsFileName) {
    const qsizetype slash = rsFileName.lastIndexOf(QLatin1Char('\\'));
    return slash < 0 ? QString() : rsFileName.left(slash);
}

QString AddFieldSql(const QString& tabla, const QString& campo, const QString& tipo,
                    bool permiteNulos, const std::optional<QString>& valorDefault) {
    QString sql = QStringLiteral("ALTER TABLE dbo.") + tabla + QStringLiteral(" ADD ") + campo
                + QStringLiteral(" ") + tipo
                + (permiteNulos ? QStringLiteral(" Null ") : QStringLiteral(" Not Null "));
    // Blanks around a name are harmless in the column list but would split the constraint's name,
    // hence the trimming here.
    if (valorDefault)
        sql += QStringLiteral(" CONSTRAINT DF_") + tabla.trimmed() + QStringLiteral("_")
             + campo.trimmed() + QStringLiteral(" DEFAULT (") + *valorDefault + QStringLiteral(")");
    return sql;
}

bool sameObjectName(const QString& fromSchema, const QString& wanted) {
    return fromSchema.trimmed().compare(wanted.trimmed(), Qt::CaseInsensitive) == 0;
}

bool providerSkipsColumnCheck(const QString& gProveedor) {
    return gProveedor.contains(QLatin1String("ORACLE"), Qt::CaseInsensitive);
}

} // namespace db
