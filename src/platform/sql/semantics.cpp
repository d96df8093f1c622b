#include "platform/sql/semantics.h"

#include "platform/sql/textrules.h"
#include "platform/sql/translator.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <sqlite3.h>

#include <cmath>

namespace sql {

namespace {

constexpr const char* kCollation = "ci_as";

// ------------------------------------------------------------------ SQLite

QStringView textArg(sqlite3_value* v) {
    const void* p = sqlite3_value_text16(v);
    const int bytes = sqlite3_value_bytes16(v);
    return QStringView(static_cast<const char16_t*>(p), bytes / 2);
}

void resultText(sqlite3_context* ctx, QStringView s) {
    sqlite3_result_text16(ctx, s.utf16(), int(s.size() * 2), SQLITE_TRANSIENT);
}

bool anyNull(int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return true;
    return false;
}

int collate(void*, int la, const void* a, int lb, const void* b) {
    return text::compare(QStringView(static_cast<const char16_t*>(a), la / 2),
                         QStringView(static_cast<const char16_t*>(b), lb / 2));
}

// The collation on the database's own UTF-8 text: SQLite calls it for every
// key an index seek or insert compares, and it reads the bytes in place.
int collateUtf8(void*, int la, const void* a, int lb, const void* b) {
    return text::compareUtf8(static_cast<const char*>(a), la, static_cast<const char*>(b), lb);
}

// like(pattern, value[, escape]): what SQLite calls for value LIKE pattern.
void likeFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    char16_t escape = 0;
    if (argc == 3) {
        const QStringView e = textArg(argv[2]);
        if (e.size() != 1) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = e[0].unicode();
    }
    // The value is read first: reading the pattern may not move it.
    const QString pattern = textArg(argv[0]).toString();
    sqlite3_result_int(ctx, text::like(textArg(argv[1]), pattern, escape) ? 1 : 0);
}

void upperFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    resultText(ctx, textArg(argv[0]).toString().toUpper());
}

void lowerFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    resultText(ctx, textArg(argv[0]).toString().toLower());
}

// The numeric value of an operand of +, as the server converts a text.
bool numericValue(sqlite3_value* v, bool* isInt, sqlite3_int64* i, double* d) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        *isInt = true;
        *i = sqlite3_value_int64(v);
        return true;
    case SQLITE_FLOAT:
        *isInt = false;
        *d = sqlite3_value_double(v);
        return true;
    default: {
        const QString s = textArg(v).toString().trimmed();
        bool ok = false;
        *i = s.toLongLong(&ok);
        if (ok) {
            *isInt = true;
            return true;
        }
        *d = s.toDouble(&ok);
        *isInt = false;
        return ok && !s.isEmpty();
    }
    }
}

// a + b when the text does not show whether the operands are texts or
// numbers: two texts are joined, anything else is added.
void addFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (anyNull(2, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const int ta = sqlite3_value_type(argv[0]);
    const int tb = sqlite3_value_type(argv[1]);
    if ((ta == SQLITE_TEXT || ta == SQLITE_BLOB) && (tb == SQLITE_TEXT || tb == SQLITE_BLOB)) {
        resultText(ctx, textArg(argv[0]).toString().append(textArg(argv[1])));
        return;
    }
    bool ia = false;
    bool ib = false;
    sqlite3_int64 xa = 0;
    sqlite3_int64 xb = 0;
    double da = 0;
    double db = 0;
    if (!numericValue(argv[0], &ia, &xa, &da) || !numericValue(argv[1], &ib, &xb, &db)) {
        const int bad = numericValue(argv[0], &ia, &xa, &da) ? 1 : 0;
        const QByteArray msg = QStringLiteral("Conversion failed when converting the value '%1' to a number.")
                                   .arg(textArg(argv[bad]))
                                   .toUtf8();
        sqlite3_result_error(ctx, msg.constData(), int(msg.size()));
        return;
    }
    if (ia && ib) {
        sqlite3_int64 r = 0;
        if (!__builtin_add_overflow(xa, xb, &r)) {
            sqlite3_result_int64(ctx, r);
            return;
        }
    }
    sqlite3_result_double(ctx, (ia ? double(xa) : da) + (ib ? double(xb) : db));
}

// CHARINDEX(needle, haystack[, start]), case-blind as the server compares.
void charIndexFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(2, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    qsizetype start = argc == 3 && sqlite3_value_type(argv[2]) != SQLITE_NULL ? sqlite3_value_int64(argv[2]) : 1;
    if (start < 1)
        start = 1;
    const QString needle = textArg(argv[0]).toString();
    const QString hay = textArg(argv[1]).toString();
    if (needle.isEmpty()) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    const qsizetype at = hay.indexOf(needle, start - 1, Qt::CaseInsensitive);
    sqlite3_result_int64(ctx, at < 0 ? 0 : at + 1);
}

// STR(x[, length[, decimals]]): right-aligned; fewer decimals when they do
// not fit, stars when the whole part does not.
void strFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const double x = sqlite3_value_double(argv[0]);
    const int len = argc >= 2 ? sqlite3_value_int(argv[1]) : 10;
    int dec = argc >= 3 ? std::clamp(sqlite3_value_int(argv[2]), 0, 16) : 0;
    if (len <= 0 || len > 8000) {
        sqlite3_result_null(ctx);
        return;
    }
    QString s;
    for (;;) {
        const double scale = std::pow(10.0, dec);
        const double rounded = std::round(x * scale) / scale;  // half away from zero
        s = QString::number(rounded, 'f', dec);
        if (s.size() <= len || dec == 0)
            break;
        --dec;
    }
    if (s.size() > len)
        s = QString(len, u'*');
    resultText(ctx, s.rightJustified(len, u' '));
}

void rightFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (anyNull(2, argv) || sqlite3_value_int64(argv[1]) < 0) {
        sqlite3_result_null(ctx);
        return;
    }
    const QStringView s = textArg(argv[0]);
    const qsizetype n = std::min<qsizetype>(s.size(), sqlite3_value_int64(argv[1]));
    resultText(ctx, s.right(n));
}

void spaceFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (anyNull(1, argv) || sqlite3_value_int64(argv[0]) < 0) {
        sqlite3_result_null(ctx);
        return;
    }
    resultText(ctx, QString(qsizetype(std::min<sqlite3_int64>(sqlite3_value_int64(argv[0]), 8000)), u' '));
}

// The length check of text columns: the server refuses a value longer than
// the column unless the excess is blanks.
void fitsFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_int(ctx, 1);
        return;
    }
    // Read as the database stores it (UTF-8): most values are decided by
    // their byte count alone.
    const auto* value = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int bytes = sqlite3_value_bytes(argv[0]);
    if (!text::fitsUtf8(value, bytes, sqlite3_value_int64(argv[1]))) {
        sqlite3_result_error(ctx, "String or binary data would be truncated.", -1);
        sqlite3_result_error_code(ctx, SQLITE_CONSTRAINT_CHECK);
        return;
    }
    sqlite3_result_int(ctx, 1);
}

bool installSqlite(QSqlDatabase& db, QString* why) {
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0) {
        if (why)
            *why = QStringLiteral("la conexión no es de SQLite o no está abierta");
        return false;
    }
    sqlite3* con = *static_cast<sqlite3* const*>(h.constData());
    if (!con) {
        if (why)
            *why = QStringLiteral("la conexión SQLite no está abierta");
        return false;
    }
    const int flags = SQLITE_UTF16 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    struct Fn {
        const char* name;
        int argc;
        void (*fn)(sqlite3_context*, int, sqlite3_value**);
    };
    const Fn fns[] = {
        {"like", 2, likeFn},
        {"like", 3, likeFn},
        {"upper", 1, upperFn},
        {"lower", 1, lowerFn},
        {detail::kAdd, 2, addFn},
        {detail::kCharIndex, 2, charIndexFn},
        {detail::kCharIndex, 3, charIndexFn},
        {detail::kStr, 1, strFn},
        {detail::kStr, 2, strFn},
        {detail::kStr, 3, strFn},
        {detail::kRight, 2, rightFn},
        {detail::kSpace, 1, spaceFn},
    };
    // Both forms of the collation: SQLite takes the one of the database's encoding.
    int rc = sqlite3_create_collation_v2(con, kCollation, SQLITE_UTF8, nullptr, collateUtf8, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_collation_v2(con, kCollation, SQLITE_UTF16_ALIGNED, nullptr, collate, nullptr);
    for (const Fn& f : fns) {
        if (rc != SQLITE_OK)
            break;
        rc = sqlite3_create_function_v2(con, f.name, f.argc, flags, nullptr, f.fn, nullptr, nullptr, nullptr);
    }
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(con, detail::kFits, 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                        nullptr, fitsFn, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        // The server enforces foreign keys; SQLite does only when asked, per connection.
        rc = sqlite3_exec(con, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        if (why)
            *why = QString::fromUtf8(sqlite3_errmsg(con));
        return false;
    }
    return true;
}

// -------------------------------------------------------------- PostgreSQL

constexpr int kPgVersion = 6;

// Objects our statements and the schema rely on. Functions are replaced in
// place; the collation and operators are created once and never dropped,
// since columns and views may depend on them.
const char* const kPgInstall[] = {
    "SELECT pg_advisory_xact_lock(7263541001)",
    "CREATE COLLATION IF NOT EXISTS public.ci_as (provider = icu, locale = 'und-u-ks-level2', deterministic = false)",

    // T-SQL LIKE pattern with [classes] as a POSIX expression.
    R"SQL(CREATE OR REPLACE FUNCTION public.sqlserver_like_regex(p text) RETURNS text
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $f$
DECLARE
  r text := '^';
  i integer := 1;
  n integer := length(p);
  c text;
  j integer;
  k integer;
  m integer;
  cls text;
  neg boolean;
  lo text;
  hi text;
  extra text;
  accents text := 'àáâãäåçèéêëìíîïòóôõöùúûüýÿ';
  bases text := 'aaaaaaceeeeiiiiooooouuuuyy';
BEGIN
  WHILE i <= n LOOP
    c := substr(p, i, 1);
    IF c = '%' THEN
      r := r || '.*';
    ELSIF c = '_' THEN
      r := r || '.';
    ELSIF c = '[' THEN
      j := strpos(substr(p, i + 2), ']');
      IF j = 0 THEN
        r := r || '\[';
      ELSE
        cls := substr(p, i + 1, j);
        neg := left(cls, 1) = '^' AND length(cls) > 1;
        IF neg THEN
          cls := substr(cls, 2);
        END IF;
        -- Ranges go by the sort order, where accented letters stand with
        -- their letter (and ñ after n): add them to a range of plain letters.
        extra := '';
        k := 1;
        WHILE k + 2 <= length(cls) LOOP
          IF substr(cls, k + 1, 1) = '-' THEN
            lo := substr(cls, k, 1);
            hi := substr(cls, k + 2, 1);
            FOR m IN 1 .. length(accents) LOOP
              IF substr(bases, m, 1) BETWEEN lo AND hi THEN
                extra := extra || substr(accents, m, 1);
              END IF;
            END LOOP;
            IF lo <= 'n' AND hi >= 'o' THEN
              extra := extra || 'ñ';
            END IF;
            k := k + 3;
          ELSE
            k := k + 1;
          END IF;
        END LOOP;
        r := r || CASE WHEN neg THEN '[^' ELSE '[' END
               || regexp_replace(cls, '([\\\[\]^])', '\\\1', 'g') || extra || ']';
        i := i + j + 1;
      END IF;
    ELSE
      r := r || regexp_replace(c, '([.^$*+?()\[\]{}|\\])', '\\\1', 'g');
    END IF;
    i := i + 1;
  END LOOP;
  RETURN r || '$';
END
$f$)SQL",

    // value LIKE pattern as the server does it: case-blind (accented letters
    // too), backslash an ordinary character, [classes], trailing blanks of
    // the value ignored. Folding happens under a deterministic collation,
    // where LIKE and regular expressions are allowed.
    R"SQL(CREATE OR REPLACE FUNCTION public.sqlserver_like(v text, p text) RETURNS boolean
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $f$
SELECT CASE WHEN strpos(p COLLATE "C", '[') = 0 THEN
         lower(v COLLATE "und-x-icu") LIKE lower(p COLLATE "und-x-icu") ESCAPE ''
         OR lower(rtrim(v) COLLATE "und-x-icu") LIKE lower(p COLLATE "und-x-icu") ESCAPE ''
       ELSE
         lower(v COLLATE "und-x-icu") ~ public.sqlserver_like_regex(lower(p COLLATE "und-x-icu"))
         OR lower(rtrim(v) COLLATE "und-x-icu") ~ public.sqlserver_like_regex(lower(p COLLATE "und-x-icu"))
       END
$f$)SQL",
    R"SQL(CREATE OR REPLACE FUNCTION public.sqlserver_not_like(v text, p text) RETURNS boolean
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $f$ SELECT NOT public.sqlserver_like(v, p) $f$)SQL",

    R"SQL(DO $d$ DECLARE t text; BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_operator WHERE oprnamespace = 'public'::regnamespace AND oprname = '~~~'
                 AND oprleft = 'text'::regtype AND oprright = 'text'::regtype) THEN
    CREATE OPERATOR public.~~~ (LEFTARG = text, RIGHTARG = text, FUNCTION = public.sqlserver_like);
  END IF;
  IF NOT EXISTS (SELECT 1 FROM pg_operator WHERE oprnamespace = 'public'::regnamespace AND oprname = '!~~~'
                 AND oprleft = 'text'::regtype AND oprright = 'text'::regtype) THEN
    CREATE OPERATOR public.!~~~ (LEFTARG = text, RIGHTARG = text, FUNCTION = public.sqlserver_not_like);
  END IF;
  -- A number column LIKE a pattern: the server matches the number's text
  -- ('7' LIKE '7%'; a bit as '1' or '0'), as a lookup's filter on a code
  -- or a yes/no column expects.
  FOREACH t IN ARRAY ARRAY['smallint', 'integer', 'bigint', 'numeric', 'real', 'double precision'] LOOP
    EXECUTE format('CREATE OR REPLACE FUNCTION public.sqlserver_like(v %s, p text) RETURNS boolean '
                   'LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $f$ SELECT public.sqlserver_like(v::text, p) $f$', t);
    EXECUTE format('CREATE OR REPLACE FUNCTION public.sqlserver_not_like(v %s, p text) RETURNS boolean '
                   'LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $f$ SELECT NOT public.sqlserver_like(v::text, p) $f$', t);
    IF NOT EXISTS (SELECT 1 FROM pg_operator WHERE oprnamespace = 'public'::regnamespace AND oprname = '~~~'
                   AND oprleft = t::regtype AND oprright = 'text'::regtype) THEN
      EXECUTE format('CREATE OPERATOR public.~~~ (LEFTARG = %s, RIGHTARG = text, FUNCTION = public.sqlserver_like)', t);
    END IF;
    IF NOT EXISTS (SELECT 1 FROM pg_operator WHERE oprnamespace = 'public'::regnamespace AND oprname = '!~~~'
                   AND oprleft = t::regtype AND oprright = 'text'::regtype) THEN
      EXECUTE format('CREATE OPERATOR public.!~~~ (LEFTARG = %s, RIGHTARG = text, FUNCTION = public.sqlserver_not_like)', t);
    END IF;
  END LOOP;
  -- + joins texts, as the server's + does.
  IF NOT EXISTS (SELECT 1 FROM pg_operator WHERE oprnamespace = 'public'::regnamespace AND oprname = '+'
                 AND oprleft = 'text'::regtype AND oprright = 'text'::regtype) THEN
    CREATE OPERATOR public.+ (LEFTARG = text, RIGHTARG = text, FUNCTION = textcat);
  END IF;
END $d$)SQL",

    R"SQL(CREATE OR REPLACE FUNCTION public.sqlserver_charindex(needle text, hay text, start integer DEFAULT 1)
RETURNS integer LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $f$
SELECT CASE WHEN needle IS NULL OR hay IS NULL THEN NULL
            WHEN needle = '' COLLATE "C" THEN 0
            ELSE (SELECT CASE WHEN pos = 0 THEN 0 ELSE pos + s - 1 END
                  FROM (SELECT greatest(coalesce(start, 1), 1) AS s) a,
                       LATERAL (SELECT strpos(lower(substr(hay, a.s) COLLATE "und-x-icu"),
                                              lower(needle COLLATE "und-x-icu")) AS pos) b)
       END
$f$)SQL",

    R"SQL(CREATE OR REPLACE FUNCTION public.sqlserver_str(x numeric, width integer DEFAULT 10, decimals integer DEFAULT 0)
RETURNS text LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $f$
DECLARE
  d integer := least(greatest(coalesce(decimals, 0), 0), 16);
  s text;
BEGIN
  IF x IS NULL OR width IS NULL OR width <= 0 OR width > 8000 THEN
    RETURN NULL;
  END IF;
  LOOP
    s := round(x, d)::text;
    EXIT WHEN length(s) <= width OR d = 0;
    d := d - 1;
  END LOOP;
  IF length(s) > width THEN
    RETURN repeat('*', width);
  END IF;
  RETURN lpad(s, width);
END
$f$)SQL",
    R"SQL(CREATE OR REPLACE FUNCTION public.sqlserver_str(x double precision, width integer DEFAULT 10, decimals integer DEFAULT 0)
RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $f$ SELECT public.sqlserver_str(x::numeric, width, decimals) $f$)SQL",

    // Length check of text columns (the schema's CHECK): the same error
    // PostgreSQL gives for a varchar too long, and only when the excess is
    // not blanks, as the server does.
    R"SQL(CREATE OR REPLACE FUNCTION public.sqlserver_fits(v text, n integer) RETURNS boolean
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $f$
BEGIN
  IF v IS NOT NULL AND char_length(rtrim(v)) > n THEN
    RAISE EXCEPTION 'String or binary data would be truncated.' USING ERRCODE = 'string_data_right_truncation';
  END IF;
  RETURN true;
END
$f$)SQL",

};

bool pgExec(QSqlQuery& q, const QString& sql, QString* why) {
    if (q.exec(sql))
        return true;
    if (why)
        *why = q.lastError().text();
    return false;
}

int pgVersion(QSqlDatabase& db) {
    QSqlQuery q(db);
    // Looked up in the catalogue, so that a missing function is no error in a transaction.
    if (!q.exec(QStringLiteral("SELECT p.oid FROM pg_proc p WHERE p.proname = 'sqlserver_semantics_version' "
                               "AND pg_function_is_visible(p.oid)"))
        || !q.next())
        return 0;
    q.finish();
    if (!q.exec(QStringLiteral("SELECT sqlserver_semantics_version()")) || !q.next())
        return 0;
    return q.value(0).toInt();
}

bool installPostgres(QSqlDatabase& db, QString* why) {
    QSqlQuery q(db);
    // Dates written as the program's users write them (day first) read right,
    // and come back in ISO form; a backslash in a text is just a character,
    // as on the server.
    if (!pgExec(q, QStringLiteral("SET DateStyle = 'ISO, DMY'"), why)
        || !pgExec(q, QStringLiteral("SET standard_conforming_strings = on"), why))
        return false;
    if (pgVersion(db) >= kPgVersion)
        return true;
    if (!db.transaction()) {
        if (why)
            *why = db.lastError().text();
        return false;
    }
    for (const char* stmt : kPgInstall) {
        if (!pgExec(q, QString::fromUtf8(stmt), why)) {
            q.finish();
            db.rollback();
            return false;
        }
    }
    // Last, so that a version found means everything before it is there.
    if (!pgExec(q,
                QStringLiteral("CREATE OR REPLACE FUNCTION public.sqlserver_semantics_version() RETURNS integer "
                               "LANGUAGE sql IMMUTABLE AS 'SELECT %1'")
                    .arg(kPgVersion),
                why)) {
        q.finish();
        db.rollback();
        return false;
    }
    q.finish();
    if (!db.commit()) {
        if (why)
            *why = db.lastError().text();
        return false;
    }
    return true;
}

} // namespace

bool installSemantics(QSqlDatabase& db, Engine engine, QString* why) {
    switch (engine) {
    case Engine::SQLite:
        return installSqlite(db, why);
    case Engine::PostgreSQL:
        return installPostgres(db, why);
    case Engine::SqlServer:
        break;
    }
    return true;
}

QString textCollation(Engine engine) {
    if (engine == Engine::SqlServer)
        return {};
    return QString::fromLatin1(kCollation);
}

QString rowFitsFunction(const QString& table) {
    QString n = table.toLower();
    n.remove(QLatin1Char('"'));
    for (QChar& c : n)
        if (!c.isLetterOrNumber() && c != QLatin1Char('_'))
            c = QLatin1Char('_');
    return QLatin1StringView(detail::kFits) + QLatin1Char('_') + n;
}

QString rowFitsConstraint(const QString& table) {
    return rowFitsFunction(table).replace(QLatin1StringView(detail::kFits), QStringLiteral("fits"));
}

namespace {
// char_length of a bpchar leaves its trailing blanks out: exactly the column
// check's rule (a value refused only when the excess is not blanks). The
// cast costs nothing on the schema's bpchar columns and keeps the rule on
// any other text.
QString rowFitsTerm(const BoundedText& c) {
    return QStringLiteral("char_length(r.%1::bpchar) > %2").arg(c.column).arg(c.length);
}
} // namespace

bool rowFitsCovers(const QString& body, const QList<BoundedText>& columns) {
    if (body.isEmpty())
        return false;
    // Each term ends its line, or the condition.
    for (const BoundedText& c : columns) {
        const QString term = rowFitsTerm(c);
        if (!body.contains(term + QLatin1Char('\n')) && !body.contains(term + QStringLiteral(" THEN")))
            return false;
    }
    return true;
}

QString rowFitsFunctionDefinition(const QString& table, const QList<BoundedText>& columns) {
    // One expression for the whole row; the error is the column check's.
    QStringList over;
    for (const BoundedText& c : columns)
        over << rowFitsTerm(c);
    // The row comes as a record, not as the table's type, so that the
    // function does not hold the table: it can still be dropped.
    return QStringLiteral("CREATE OR REPLACE FUNCTION %1(r record) RETURNS boolean\n"
                          "LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $f$\n"
                          "BEGIN\n"
                          "  IF %2 THEN\n"
                          "    RAISE EXCEPTION 'String or binary data would be truncated.' "
                          "USING ERRCODE = 'string_data_right_truncation';\n"
                          "  END IF;\n"
                          "  RETURN true;\n"
                          "END\n"
                          "$f$")
        .arg(rowFitsFunction(table), over.join(QStringLiteral("\n     OR ")));
}

QString rowFitsAddConstraint(const QString& table, const QStringList& drop) {
    QStringList actions;
    for (QString d : drop)
        actions << QStringLiteral("DROP CONSTRAINT \"%1\"").arg(d.replace(QLatin1Char('"'), QStringLiteral("\"\"")));
    actions << QStringLiteral("ADD CONSTRAINT %1 CHECK (%2(%3))").arg(rowFitsConstraint(table), rowFitsFunction(table), table);
    return QStringLiteral("ALTER TABLE %1 %2").arg(table, actions.join(QStringLiteral(", ")));
}

QString textColumnDefinition(Engine engine, const QString& column, int length) {
    switch (engine) {
    case Engine::SqlServer:
        return length > 0 ? QStringLiteral("%1 varchar(%2)").arg(column).arg(length)
                          : QStringLiteral("%1 varchar(max)").arg(column);
    case Engine::SQLite:
    case Engine::PostgreSQL:
        break;
    }
    QString def = QStringLiteral("%1 %2 COLLATE %3")
                      .arg(column, engine == Engine::PostgreSQL ? QStringLiteral("bpchar") : QStringLiteral("TEXT"),
                           textCollation(engine));
    if (length > 0)
        def += QStringLiteral(" CHECK (%1(%2, %3))").arg(QLatin1StringView(detail::kFits), column).arg(length);
    return def;
}

} // namespace sql
