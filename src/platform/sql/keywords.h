#pragma once
// The T-SQL words the translator needs to recognise, with what each one means
// to it. Lookup is case-blind and allocation-free.
#include <QStringView>

#include <cstdint>

namespace sql::kw {

enum Id : std::uint16_t {
    None = 0,
    // statements and clauses
    Add, All, Alter, And, Any, As, Asc, Begin, Between, By, Case, Check, Collate, Commit, Constraint,
    Create, Cross, Declare, Default, Delete, Desc, Distinct, Distributed, Drop, Else, End, Escape,
    Except, Exec, Execute, Exists, For, Foreign, From, Full, Goto, Grant, Group, Having, If, In,
    Index, Inner, Insert, Intersect, Into, Is, Join, Key, Left, Like, Not, Null, Of, On, Option, Or,
    Order, Outer, Output, Over, Percent, Primary, Print, Procedure, Proc, Raiserror, References,
    Return, Revoke, Right, Rollback, Save, Select, Set, Table, Then, Ties, Top, Tran, Transaction,
    Truncate, Try, Union, Unique, Update, Use, Values, View, When, Where, While, With, Work,
    After, Instead, Column,
    // table hints
    Nolock, Readuncommitted, Readcommitted, Repeatableread, Serializable, Updlock, Rowlock,
    Paglock, Tablock, Tablockx, Holdlock, Nowait, Readpast, Xlock, Noexpand, Fastfirstrow,
    // functions the translator rewrites or knows to be missing elsewhere
    Isnull, Getdate, Len, Substring, Charindex, Str, Space, Replicate, Convert, Cast, Year, Month,
    Day, Round, Dateadd, Datediff, Datepart, Datename, Newid, Isnumeric, Isdate, Patindex, Stuff,
    Datalength, ScopeIdentity, IdentCurrent, ObjectId, Ceiling, Floor, Char, Nchar, Ascii, Unicode,
    Quotename, Reverse, Power, Sqrt, Square, Sign, Rand, Difference, Soundex, Getutcdate,
    Sysdatetime, Upper, Lower, Ltrim, Rtrim, Abs, Count, Sum, Max, Min, Avg, Coalesce, Nullif,
    Replace,
    // types
    Money, Smallmoney, Decimal, Numeric, Dec, Int, Integer, Smallint, Tinyint, Bigint, Bit, Float,
    Real, Varchar, Nvarchar, Text, Ntext, Datetime, Smalldatetime, Date, Datetime2,
    // session options that change nothing here
    Nocount, AnsiNulls, AnsiPadding, AnsiWarnings, QuotedIdentifier, Arithabort,
    ConcatNullYieldsNull,
    Count_
};

Id lookup(QStringView word);

// Words that never stand for a column or table name.
bool reserved(Id id);
// Words that start a statement in a batch.
bool startsStatement(Id id);
// Words after which a statement keyword continues the statement (UNION SELECT, AS SELECT…).
bool continues(Id id);
// Table hints (NOLOCK…), dropped on the other engines.
bool tableHint(Id id);

} // namespace sql::kw
