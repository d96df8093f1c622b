#pragma once
// The program writes SQL Server text. On an Oracle connection the database
// object rewrites one statement with ORACLE_Dicc and cuts a script into
// statements with splitOracleScript.
//
// Both work on tokens: string literals, bracketed and double-quoted names and
// comments are set aside first, so no rule changes or cuts anything inside
// them, and no keyword inside a literal starts a statement.
#include "platform/core/vberror.h"

#include <QString>

#include <vector>

namespace db {

// Raised for a script that holds a guarded statement (IF [NOT] EXISTS): the
// guard cannot be kept on Oracle, and running the guarded statement without
// it is not acceptable, so nothing of the script is run.
constexpr long kGuardedStatementOnOracle = 3251;   // as ADO's "operation not supported"

// `valor` unchanged unless the connection text mentions Oracle; then
// oracleRewrite(valor).
QString ORACLE_Dicc(const QString& valor, const QString& gConnString);

// One statement in Oracle's dialect. A text of one blank-separated word is
// left alone ("LEN" alone becomes "LENGTH"); otherwise, in this order:
//  - "SELECT TOP n …": the row limit moves to " WHERE ROWNUM <= n" (or
//    " AND ROWNUM <= n" when the text has a WHERE), before any GROUP BY or
//    ORDER BY tail;
//  - LEN( → LENGTH(;  [name] → "name";
//  - a literal that reads as a date (in the locale's day/month order, or
//    year-month-day), and the escapes {d '…'} / {ts '…'}, become
//    TO_DATE('dd/mm/yyyy','DD/MM/YYYY') (with ' HH24:MI:SS' when the time is
//    not midnight); a literal already inside TO_DATE( is left alone;
//  - CHARINDEX(a, b[, s]) → InStr(b, a[, s]) (Oracle takes the text first);
//  - CONVERT(NVARCHAR, → TO_CHAR(;  CONVERT(INT, → TO_NUMBER(;
//  - after the first WHERE, "= ''" and "=''" → " IS NULL ";
//  - style 103 as an argument of TO_CHAR( → 'DD/MM/YYYY';
//  - SUBSTRING( → SUBSTR(;  ISNULL( → NVL(.
// Error 5 for a text with an unclosed literal and for "TOP" with nothing
// after its count.
QString oracleRewrite(const QString& valor);

struct OracleUnit {
    enum class Kind { Begin, Commit, Rollback, Statement };
    Kind kind = Kind::Statement;
    QString text;          // Statement: ready to execute on Oracle
    qsizetype start = 0;   // where it starts in OracleScript::normalised
};

struct OracleScript {
    // The script after its normalisation (SET NOCOUNT and GO removed, CR as
    // blanks, transaction words in their Oracle form). What is left to run
    // from unit i on is normalised.mid(units[i].start).
    QString normalised;
    std::vector<OracleUnit> units;
};

// A script cut into units. A statement starts at INSERT, DELETE, UPDATE,
// CREATE, DROP, ALTER, GRANT or a transaction word, and runs to the next one
// or to a ';'; text between statements (a SELECT, for instance) is not run.
// "ON DELETE"/"ON UPDATE" inside a statement do not start one. Statements
// are rewritten with oracleRewrite; those left empty are dropped.
// Raises kGuardedStatementOnOracle for IF [NOT] EXISTS, error 5 for an
// unclosed literal, before any unit is produced.
OracleScript splitOracleScript(const QString& script);

} // namespace db
