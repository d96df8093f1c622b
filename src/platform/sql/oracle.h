#pragma once
// Oracle as a target of the dialect layer. Oracle statements are not run
// through translate(): the program hands them over one at a time, and a
// script is cut into its statements here. Both work on the lexer's tokens,
// so nothing inside a string literal, a quoted name or a comment is
// rewritten, and no keyword inside a value starts a statement.
#include <QDate>
#include <QString>
#include <QTime>

#include <functional>
#include <optional>
#include <vector>

namespace sql {

// Raised for a script that holds a guarded statement (IF [NOT] EXISTS): the
// guard cannot be kept on Oracle, and running the guarded statement without
// it is not acceptable, so nothing of the script is run.
constexpr long kGuardedStatementOnOracle = 3251;   // as ADO's "operation not supported"

// A date read from a literal's text; `hasTime` when it is not midnight.
struct OracleDate {
    QDate date;
    QTime time;
    bool hasTime = false;
};

// Reads a literal's text as a date, in the workstation's day/month order, or
// gives nothing when the text is no date. The database object provides it.
using OracleDateReader = std::function<std::optional<OracleDate>(const QString& text)>;

// One statement in Oracle's dialect. A text of one blank-separated word is
// left alone ("LEN" alone becomes "LENGTH"); otherwise:
//  - "SELECT TOP n …": the row limit moves to " WHERE ROWNUM <= n" (or
//    " AND ROWNUM <= n" when the text has a WHERE), before any GROUP BY or
//    ORDER BY tail;
//  - LEN( → LENGTH(;  [name] → "name";
//  - a literal that reads as a date, and the escapes {d '…'} / {ts '…'},
//    become TO_DATE('dd/mm/yyyy','DD/MM/YYYY') (with ' HH24:MI:SS' when the
//    time is not midnight); a literal already inside TO_DATE( is left alone;
//  - CHARINDEX(a, b[, s]) → InStr(b, a[, s]) (Oracle takes the text first);
//  - CONVERT(NVARCHAR, → TO_CHAR(;  CONVERT(INT, → TO_NUMBER(;
//  - after the first WHERE, "= ''" and "=''" → " IS NULL " (Oracle keeps an
//    empty text as NULL);
//  - style 103 as an argument of TO_CHAR( → 'DD/MM/YYYY';
//  - SUBSTRING( → SUBSTR(;  ISNULL( → NVL(.
// Error 5 for a text with an unclosed literal, name or comment and for "TOP"
// with nothing after its count.
QString oracleRewrite(const QString& statement, const OracleDateReader& readDate);

struct OracleUnit {
    enum class Kind { Begin, Commit, Rollback, Statement };
    Kind kind = Kind::Statement;
    QString text;          // Statement: ready to execute on Oracle
    qsizetype start = 0;   // where it starts in OracleScript::normalised
};

struct OracleScript {
    // The script after its normalisation (SET NOCOUNT and GO removed, CR as
    // blanks outside values, transaction words in their Oracle form). What is
    // left to run from unit i on is normalised.mid(units[i].start).
    QString normalised;
    std::vector<OracleUnit> units;
};

// A script cut into units. A statement starts at INSERT, DELETE, UPDATE,
// CREATE, DROP, ALTER, GRANT or a transaction word, and runs to the next one
// or to a ';'; text between statements (a SELECT, for instance) is not run.
// "ON DELETE"/"ON UPDATE" inside a statement do not start one. Statements
// are rewritten with oracleRewrite; a statement that sets NOCOUNT is dropped.
// Raises kGuardedStatementOnOracle for IF [NOT] EXISTS, error 5 for an
// unclosed literal, before any unit is produced.
OracleScript splitOracleScript(const QString& script, const OracleDateReader& readDate);

} // namespace sql
