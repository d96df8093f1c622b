/*
 * Turns values into SQL literals and assembles the statements of the key lookups; nothing here
 * runs them. A lookup passes its key through quoteText when it is text, and through keyComparison
 * otherwise, which picks a date, number or plain form by kind. Dates typed by a person go through
 * readDateText and come out of sqlDateLiteral. Table names, column names and conditions are
 * inserted as given, so the caller answers for them. Values that fit no permitted form raise a
 * type mismatch instead of reaching the statement.
 */
#include "db/quoting.h"

#include "platform/companion/utiles.h"
#include "platform/core/vberror.h"
#include "platform/vb/convert.h"
#include "platform/vb/text.h"

#include <QRegularExpression>
#include <cmath>

namespace db {

namespace {

bool isNumberKind(int kind) { return kind == 3 || kind == 4 || kind == 5; }
constexpr int kKeyDate = 7;

// The amount a value stands for when written as a number: its text read the
// companion library's way (Null and Empty as 0, text that is no number as 0).
vb::Currency amountOf(const vb::Value& v) {
    return vexalon2::Utiles().TextoANumero(v.isNull() ? QStringLiteral("0") : v.text());
}

// Undoes the doubling quoteText applies, so a key that arrives already quoted is not read with its
// doubled apostrophes.
QString unescapeQuoted(const QString& inner) {
    QString s = inner;
    s.replace(QLatin1String("''"), QLatin1String("'"));
    return s;
}

// A date key as the caller wrote it: bare, between apostrophes or '#', or as
// an ODBC escape; also yyyymmdd, the compact form some statements use.
QString dateKeyLiteral(const QString& value) {
    const QString t = value.trimmed();
    // "{d '2024-06-15'}" leaves 2024-06-15. A {t '...'} escape is unwrapped too, but a time alone
    // is then refused by readDateText and ends in the error below.
    static const QRegularExpression escape(QStringLiteral(R"(^\{\s*(?:d|ts|t)\s*'(.*)'\s*\}$)"),
                                           QRegularExpression::CaseInsensitiveOption);
    QString inner = t;
    if (const auto m = escape.match(t); m.hasMatch())
        inner = unescapeQuoted(m.captured(1));
    else if (t.size() >= 2 && t.startsWith(QLatin1Char('\'')) && t.endsWith(QLatin1Char('\'')))
        inner = unescapeQuoted(t.mid(1, t.size() - 2));
    else if (t.size() >= 2 && t.startsWith(QLatin1Char('#')) && t.endsWith(QLatin1Char('#')))
        inner = t.mid(1, t.size() - 2);
    // Blanks inside the delimiters must go before the compact test, whose pattern allows nothing
    // but eight digits.
    inner = inner.trimmed();

    static const QRegularExpression compact(QStringLiteral(R"(^\d{8}$)"));
    if (compact.match(inner).hasMatch()) {
        const QDate d = QDate::fromString(inner, QStringLiteral("yyyyMMdd"));
        // Eight digits that form no date, such as 20241345, fall through; readDateText accepts no
        // text without separators, so they raise the error.
        if (d.isValid())
            return sqlDateLiteral(vb::Date(d));
    }
    if (const auto d = readDateText(inner))
        return sqlDateLiteral(*d);
    throw core::VbError(core::err::TypeMismatch,
                        QStringLiteral("El valor \"%1\" no es una fecha válida.").arg(value));
}

// A key of a kind that is neither text, date nor number: a number as
// written, anything else as a quoted text, never as SQL of its own.
QString plainKey(const QString& value) {
    static const QRegularExpression number(
        QStringLiteral(R"(^\s*[+-]?(\d+(\.\d*)?|\.\d+)([eE][+-]?\d+)?\s*$)"));
    // A number keeps its spelling: 007 is written 007, while A07 becomes 'A07'.
    return number.match(value).hasMatch() ? value : quoteText(value);
}

// A value written without quotes must be a number: it would otherwise be
// SQL of its own ("1; DELETE FROM …"). A number value is written with '.'
// whatever the locale; a text must already be an SQL number. Empty stays
// empty, as it always did.
QString unquotedNumber(const vb::Value& valor, const QString& text) {
    // Only spaces may surround the number, and \z is used because $ would also accept a line break
    // at the end.
    static const QRegularExpression number(
        QStringLiteral(R"(^ *[+-]?([0-9]+(\.[0-9]*)?|\.[0-9]+)([eE][+-]?[0-9]+)? *\z)"));
    if (valor.isEmpty() || number.match(text).hasMatch())
        return text;
    // Reached when a number's own text is no SQL number, for instance with a decimal comma:
    // "1234,5" is written again from its double as 1234.5.
    if (valor.isNumber())
        return sqlNumberText(valor.toDouble());
    throw core::VbError(core::err::TypeMismatch,
                        QStringLiteral("El valor \"%1\" no es un número y no puede escribirse sin comillas.")
                            .arg(text.left(40)));
}

// The result starts with its own blank and operator, so callers append it straight after the
// column name.
QString keyComparison(const QString& value, int kind) {
    if (kind == kKeyDate)
        return QStringLiteral(" = ") + dateKeyLiteral(value) + QStringLiteral(" ");
    if (isNumberKind(kind))
        return QStringLiteral(" = ") + sqlNumberText(vb::Val(value));
    return QStringLiteral(" = ") + plainKey(value);
}

// " " when the condition brings its own WHERE, " WHERE " otherwise.
QString whereJoin(const QString& condicion) {
    // The search for " WHERE " needs a blank on both sides and misses a condition that starts with
    // the word; this pattern covers that case. The \b keeps a column such as WHEREABOUTS from
    // counting as the keyword.
    static const QRegularExpression leading(QStringLiteral(R"(^\s*WHERE\b)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const bool own = condicion.contains(QLatin1String(" WHERE "), Qt::CaseInsensitive)
                  || leading.match(condicion).hasMatch();
    return own ? QStringLiteral(" ") : QStringLiteral(" WHERE ");
}

// A condition of blanks adds no WHERE, so the statement then covers the whole table. Trimming
// decides that in both modes; trimCondition only chooses which text is written.
QString optionalWhere(const QString& condicion, bool trimCondition) {
    const QString trimmed = vb::Trim(condicion);
    if (trimmed.isEmpty())
        return QString();
    return QStringLiteral(" WHERE ") + (trimCondition ? trimmed : condicion);
}

} // namespace

// ---- Literals ---------------------------------------------------------------

QString sqlDateLiteral(const vb::Date& date) {
    // Year, month and day are padded to fixed widths: 5 March 2024 gives {d '2024-03-05'}, and
    // with the time 14:03:22.050 it gives {ts '2024-03-05 14:03:22.050'}.
    const QDate d = date.date();
    const QString day = QStringLiteral("%1-%2-%3")
                            .arg(d.year(), 4, 10, QLatin1Char('0'))
                            .arg(d.month(), 2, 10, QLatin1Char('0'))
                            .arg(d.day(), 2, 10, QLatin1Char('0'));
    if (!date.hasTime())
        return QStringLiteral("{d '") + day + QStringLiteral("'}");
    const QTime t = date.time();
    QString time = t.toString(QStringLiteral("HH:mm:ss"));
    if (t.msec() != 0)
        time += t.toString(QStringLiteral(".zzz"));
    return QStringLiteral("{ts '") + day + QLatin1Char(' ') + time + QStringLiteral("'}");
}

std::optional<vb::Date> readDateText(const QString& text) {
    const QString t = text.trimmed();
    static const QRegularExpression iso(QStringLiteral(
        R"(^(\d{4})-(\d{1,2})-(\d{1,2})(?:[ T](\d{1,2}):(\d{2})(?::(\d{2})(?:\.(\d{1,3}))?)?)?$)"));
    if (const auto m = iso.match(t); m.hasMatch()) {
        const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        // Groups that did not take part are empty and count as 0, so a date alone gets midnight.
        // The fraction is padded on the right before it is read: ".5" becomes 500 milliseconds and
        // ".05" becomes 50.
        const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(),
                         m.captured(7).leftJustified(3, QLatin1Char('0')).toInt());
        // A text of ISO shape with an impossible day, such as 2024-02-30, ends here as no date.
        // Years below 100 are refused because VB dates begin at the year 100.
        if (!d.isValid() || !time.isValid() || d.year() < 100)
            return std::nullopt;
        return vb::Date::fromParts(d, time);
    }
    // The \1 demands the same separator twice, so "15/06-2024" is refused, as is a year of three
    // digits. The shape is checked before parseDate sees the text.
    static const QRegularExpression local(QStringLiteral(
        R"(^\d{1,2}([/\-])\d{1,2}\1(?:\d{2}|\d{4})(?:\s+\d{1,2}:\d{2}(?::\d{2})?)?$)"));
    if (!local.match(t).hasMatch())
        return std::nullopt;
    return vb::parseDate(t);
}

QString quoteText(const QString& text) {
    QString inner = text;
    inner.replace(QLatin1String("'"), QLatin1String("''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

QString sqlNumberText(double value) {
    if (value == 0.0)
        return QStringLiteral("0");
    // A whole number below 10^15 is written in plain digits either way; the
    // integer form skips the floating conversion, which a posting pays on
    // every quantity.
    if (std::fabs(value) < 1e15 && value == std::trunc(value))
        return QString::number(qint64(value));
    // Fifteen digits hide binary rounding noise: 0.1 + 0.2 is written 0.3. The upper case only
    // affects the exponent's letter.
    return QString::number(value, 'g', 15).toUpper();
}

QString SQLValue(const vb::Value& valor, const QString& tipo) {
    // The order of the tests matters. The amount kind comes first so that Null becomes 0 there and
    // not NULL; dates come before the quoted kind, so a date gets its escape even when apostrophes
    // are asked for.
    if (tipo == QLatin1String("@"))
        return amountOf(valor).toString();
    if (valor.isNull())
        return QStringLiteral("NULL");
    if (valor.isDate())
        return sqlDateLiteral(valor.rawDate());
    const QString text = valor.text();
    if (tipo == QLatin1String("'"))
        return quoteText(text);
    return unquotedNumber(valor, text);
}

// ---- ADO field types ------------------------------------------------------------

bool adodate(int t) {
    // The five type tests do not overlap, and a code that none of them lists, such as 72, answers
    // false to each.
    return t == 7 || t == 64 || t == 133 || t == 134 || t == 135 || t == 137;
}

bool ADOText(int t) {
    return t == 8 || t == 129 || t == 130 || t == 200 || t == 201 || t == 202 || t == 203;
}

bool ADONumeric(int t) {
    switch (t) {
    case 2: case 3: case 4: case 5: case 14: case 16: case 17: case 18: case 19: case 20:
    case 21: case 131:
        return true;
    default:
        return false;
    }
}

bool ADOCurrency(int t) { return t == 6; }
bool ADOBoolean(int t) { return t == 11; }

QString ADOComilla(int t) {
    return (adodate(t) || ADOText(t)) ? QStringLiteral("'") : QString();
}

// ---- Key lookups --------------------------------------------------------------

QString BuscaMaximoSql(const QString& queTabla, const QString& queCampo, const QString& condicion) {
    // MAX without GROUP BY returns one row even when no record matches, holding Null; extremeValue
    // turns that into 0 or an empty text.
    return QStringLiteral("SELECT MAX(") + queCampo + QStringLiteral(") AS MAYOR FROM ") + queTabla
         + optionalWhere(condicion, true);
}

QString BuscaMinimoSql(const QString& queTabla, const QString& queCampo, const QString& condicion) {
    // The with(nolock) hint, here and in the row lookups below, lets SQL Server read rows that
    // other transactions have not committed yet.
    return QStringLiteral("SELECT MIN(") + queCampo + QStringLiteral(") AS MENOR FROM ") + queTabla
         + QStringLiteral("  with(nolock) ") + optionalWhere(condicion, true);
}

QString BuscaUltimoCodigoSql(const QString& queTabla, const QString& queCampo,
                             const QString& condicion) {
    return QStringLiteral("SELECT MAX(") + queCampo + QStringLiteral(") AS MAYOR FROM ") + queTabla
         + optionalWhere(condicion, false);
}

vb::Value extremeValue(const vb::Value& field, int tipo) {
    if (tipo == kKeyDate)
        return field.isNull() ? vb::Value(QString()) : field;
    // The number is taken from the start of the text: a code "0015" gives 15, and "A7" gives 0.
    return vb::Val(field.text());
}

QString ExisteEnTablaSTSql(const QString& tabla, const QString& valorBuscado, const QString& campo,
                           int tipodato, const QString& condicion) {
    // With a condition, the value, column and kind are ignored altogether; the condition alone
    // selects the rows.
    if (!condicion.isEmpty())
        return QStringLiteral("SELECT * FROM ") + tabla + QStringLiteral(" with(nolock)  ")
             + whereJoin(condicion) + condicion;
    const QString head = QStringLiteral("SELECT * FROM ") + tabla
                       + QStringLiteral(" with(nolock)   WHERE ") + campo;
    if (tipodato == kKeyText)
        return head + QStringLiteral(" =") + quoteText(valorBuscado);
    return head + keyComparison(valorBuscado, tipodato);
}

QString ExisteEnTablaSql(const QString& tabla, const QString& valorBuscado, const QString& campo,
                         int tipodato, const QString& condicion) {
    if (!condicion.isEmpty())
        return QStringLiteral("SELECT TOP 1 * FROM ") + tabla + QStringLiteral(" with(nolock) ")
             + whereJoin(condicion) + condicion;
    // The key " A1 " finds a stored "A1" padded with blanks. The functions around the column keep
    // the server from seeking in an index on it.
    if (tipodato == kKeyText)
        return QStringLiteral("SELECT TOP 1  * FROM ") + tabla
             + QStringLiteral(" with(nolock)  WHERE LTRIM(RTRIM(") + campo + QStringLiteral(")) =")
             + quoteText(vb::Trim(valorBuscado));
    return QStringLiteral("SELECT TOP 1 * FROM ") + tabla + QStringLiteral(" with(nolock)  WHERE ")
         + campo + keyComparison(valorBuscado, tipodato);
}

QString DatosTablaSql(const QString& tabla, const QString& valorBuscado, const QString& campo,
                      int tipodato, const QString& condicion, bool usaTrim) {
    // The condition follows an AND, so it must be a bare predicate. One containing OR needs the
    // caller's own parentheses, since AND binds tighter. A blank condition is passed on without
    // AND.
    const QString tail = vb::Trim(condicion).isEmpty() ? condicion
                                                         : QStringLiteral(" AND ") + condicion;
    const QString head = QStringLiteral("SELECT TOP 1 * FROM ") + tabla
                       + QStringLiteral(" with(nolock)  WHERE ");
    if (tipodato == kKeyText) {
        if (usaTrim)
            return head + QStringLiteral("LTRIM(RTRIM(") + campo + QStringLiteral(")) =")
                 + quoteText(vb::Trim(valorBuscado)) + QStringLiteral(" ") + tail;
        return head + campo + QStringLiteral(" =") + quoteText(valorBuscado) + QStringLiteral(" ")
             + tail;
    }
    // usaTrim has no effect on keys that are not text.
    return head + campo + keyComparison(valorBuscado, tipodato) + tail;
}

QString ExisteEnTablaSSSql(const QString& tabla, const QString& valorBuscado, const QString& campo,
                           int tipodato, const QString& condicion) {
    if (!condicion.isEmpty())
        return QStringLiteral("SELECT * FROM ") + tabla + QStringLiteral(" with(nolock)  ")
             + whereJoin(condicion) + condicion;
    const QString head = QStringLiteral("SELECT * FROM ") + tabla
                       + QStringLiteral("  with(nolock)  WHERE ");
    // Since the value is not trimmed, one with leading blanks matches no row: the trimmed column
    // cannot begin with a blank.
    if (tipodato == kKeyText)
        return head + QStringLiteral("LTRIM(RTRIM(") + campo + QStringLiteral(")) =")
             + quoteText(valorBuscado);
    return head + campo + keyComparison(valorBuscado, tipodato);
}

} // namespace db
