/*
 * Reads the line-oriented catalogue text into a Catalogue and answers look-ups on it. Parser walks
 * the lines once and is in one of three states: between objects, inside a table or inside a view.
 * A table's lines fill table_ through tableLine() and a view's lines pile up in view_; the line
 * "end" moves the finished object into cat_. The first fault stops the parse, and the caller gets
 * the line and the reason instead of a catalogue. catalogue() does this once for the embedded text
 * and ends the program if it fails; findColumn() and the look-ups hand out pointers into the
 * parsed vectors.
 */
#include "schema/catalogue.h"

#include <QFile>
#include <QRegularExpression>

// Outside any namespace, as the resource initialiser requires.
static void initCatalogueResource() { Q_INIT_RESOURCE(schema); }

namespace schema {

namespace {

// Splits a catalogue line into words; [bracketed names] and 'quoted literals'
// stay whole, brackets and quotes included.
QStringList words(const QString& line) {
    // While closing is not null the loop is inside brackets or quotes and waits for that
    // character. "[NUMERO ASIENTO] varchar(20) notnull" gives three words, the first with its
    // blank and brackets.
    QStringList out;
    QString cur;
    QChar closing;
    for (const QChar c : line) {
        if (!closing.isNull()) {
            // Blanks in here are copied like the rest. A doubled quote works too: in 'D''A' the
            // second quote closes and the third opens again with no blank between, so it stays one
            // word.
            cur += c;
            if (c == closing)
                closing = QChar();
            continue;
        }
        if (c == QLatin1Char('[') || c == QLatin1Char('\'')) {
            cur += c;
            closing = c == QLatin1Char('[') ? QLatin1Char(']') : QLatin1Char('\'');
        } else if (c.isSpace()) {
            if (!cur.isEmpty())
                out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    // The last word has no blank after it to push it out. An unclosed bracket or quote also ends
    // here and takes the rest of the line with it.
    if (!cur.isEmpty())
        out << cur;
    return out;
}

// Takes the brackets off only when both are there; other names come back unchanged.
QString unbracket(const QString& name) {
    if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
        return name.mid(1, name.size() - 2);
    return name;
}

// The list must reach here as one word, so blanks are allowed only inside brackets: "[NUMERO
// ASIENTO],CUENTA" gives NUMERO ASIENTO and CUENTA. Empty parts, as in "A,,B", are dropped.
QStringList columnList(const QString& text) {
    QStringList out;
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        out << unbracket(part.trimmed());
    return out;
}

// Sets kind, length and scale from a type word and returns false for an unknown one. Types are
// matched in lower case, unlike the keywords in run() and tableLine(), which must be written
// exactly. numeric(19,4) takes no blank after the comma, because words() would cut it in two.
bool parseType(const QString& word, Column& col) {
    static const QRegularExpression code(QStringLiteral("^code(\\d+)$"));
    static const QRegularExpression varchar(QStringLiteral("^varchar\\((\\d+)\\)$"));
    static const QRegularExpression numeric(QStringLiteral("^numeric\\((\\d+),(\\d+)\\)$"));
    const QString w = word.toLower();
    QRegularExpressionMatch m;
    if ((m = code.match(w)).hasMatch()) {
        col.kind = ColumnKind::Code;
        col.length = m.captured(1).toInt();
    } else if ((m = varchar.match(w)).hasMatch()) {
        col.kind = ColumnKind::Varchar;
        col.length = m.captured(1).toInt();
    } else if ((m = numeric.match(w)).hasMatch()) {
        col.kind = ColumnKind::Numeric;
        col.length = m.captured(1).toInt();
        col.scale = m.captured(2).toInt();
    } else if (w == QLatin1String("text")) {
        col.kind = ColumnKind::Text;
    } else if (w == QLatin1String("int")) {
        col.kind = ColumnKind::Int;
    } else if (w == QLatin1String("smallint")) {
        col.kind = ColumnKind::SmallInt;
    } else if (w == QLatin1String("bigint")) {
        col.kind = ColumnKind::BigInt;
    } else if (w == QLatin1String("bit")) {
        col.kind = ColumnKind::Bit;
    } else if (w == QLatin1String("float")) {
        col.kind = ColumnKind::Float;
    } else if (w == QLatin1String("money")) {
        col.kind = ColumnKind::Money;
    } else if (w == QLatin1String("datetime")) {
        col.kind = ColumnKind::DateTime;
    } else if (w == QLatin1String("blob")) {
        col.kind = ColumnKind::Blob;
    } else if (w == QLatin1String("identity")) {
        col.kind = ColumnKind::Identity;
        // The key can never be NULL, so the column needs no "notnull" option of its own.
        col.notNull = true;
    } else if (w == QLatin1String("rownumber")) {
        // Every row has one once it is written (the DDL says how per engine).
        col.kind = ColumnKind::RowNumber;
        col.notNull = true;
    } else {
        return false;
    }
    // A code or varchar needs a width above zero: "code0" is refused, and so is a number too large
    // for toInt(), which then gives 0.
    return (col.kind != ColumnKind::Code && col.kind != ColumnKind::Varchar) || col.length > 0;
}

// Holds the state of one parse. Nothing resets cat_ or the flags, so each text needs a Parser of
// its own, as parseCatalogue() gives it.
class Parser {
public:
    std::optional<Catalogue> run(const QString& text, QString* why) {
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (lineNo_ = 1; lineNo_ <= lines.size(); ++lineNo_) {
            const QString line = lines[lineNo_ - 1];
            const QString t = line.trimmed();
            // Views come before the test for blank lines because their text is kept as written,
            // blank lines included; only lines starting with # are left out. A line holding
            // nothing but "end", in either case, closes the view, so the SELECT cannot have such a
            // line itself.
            if (inView_) {
                if (t.compare(QLatin1String("end"), Qt::CaseInsensitive) == 0) {
                    if (!finishView())
                        return fail(why);
                } else if (!t.startsWith(QLatin1Char('#'))) {
                    view_.select += line + QLatin1Char('\n');
                }
                continue;
            }
            if (t.isEmpty() || t.startsWith(QLatin1Char('#')))
                continue;
            // The line is not blank at this point, so there is at least one word; tableLine()
            // reads w[0] without asking.
            const QStringList w = words(t);
            if (!inTable_) {
                if (w.size() == 2 && w[0] == QLatin1String("table")) {
                    // Tables and views share one set of names, compared without regard to case.
                    if (cat_.table(w[1]) || cat_.view(w[1]))
                        return fail(why, QStringLiteral("«%1» ya definido").arg(w[1]));
                    table_ = Table{};
                    table_.name = w[1];
                    inTable_ = true;
                    openedAt_ = lineNo_;
                } else if (w.size() == 2 && w[0] == QLatin1String("view")) {
                    if (cat_.table(w[1]) || cat_.view(w[1]))
                        return fail(why, QStringLiteral("«%1» ya definido").arg(w[1]));
                    view_ = View{};
                    view_.name = w[1];
                    inView_ = true;
                    openedAt_ = lineNo_;
                } else {
                    return fail(why, QStringLiteral("se esperaba «table» o «view»"));
                }
                continue;
            }
            if (!tableLine(w, t))
                return fail(why);
        }
        if (inTable_ || inView_) {
            // An object left open is reported at the line that opened it, since the end of the
            // text would not show where to look.
            lineNo_ = openedAt_;
            return fail(why, QStringLiteral("«%1» no termina con «end»").arg(inTable_ ? table_.name : view_.name));
        }
        return cat_;
    }

private:
    // Ends the parse with the current line number. Without a reason it uses the one err() left in
    // error_, which is how the helpers returning bool report theirs.
    std::optional<Catalogue> fail(QString* why, const QString& reason = QString()) {
        if (why)
            *why = QStringLiteral("Catálogo, línea %1: %2").arg(lineNo_).arg(reason.isEmpty() ? error_ : reason);
        return std::nullopt;
    }

    // Returns false so that a helper can note the reason and leave in one statement.
    bool err(const QString& reason) {
        error_ = reason;
        return false;
    }

    // Looks only at the columns read so far, so key, index and unique lines must stand below the
    // columns they name.
    bool checkColumns(const QStringList& cols) {
        if (cols.isEmpty())
            return err(QStringLiteral("lista de columnas vacía"));
        for (const QString& c : cols)
            if (!table_.column(c))
                return err(QStringLiteral("la columna «%1» no existe en %2").arg(c, table_.name));
        return true;
    }

    // Handles one line of an open table; a first word that is no keyword is taken as a column
    // name. A column that shares a keyword's spelling can be written in brackets: "[key]" does not
    // equal "key" here and is unbracketed later.
    bool tableLine(const QStringList& w, const QString& t) {
        const QString head = w[0];
        if (head == QLatin1String("end")) {
            if (table_.columns.empty())
                return err(QStringLiteral("tabla sin columnas"));
            cat_.tables.push_back(table_);
            inTable_ = false;
            return true;
        }
        if (head == QLatin1String("key")) {
            // A table has one primary key: either a single key line or an identity column. The
            // column branch below makes the same test for the opposite order.
            if (w.size() != 2 || !table_.key.isEmpty() || table_.identity())
                return err(QStringLiteral("clave primaria mal dada"));
            table_.key = columnList(w[1]);
            return checkColumns(table_.key);
        }
        if (head == QLatin1String("index") || head == QLatin1String("unique")) {
            if (w.size() != 3)
                return err(QStringLiteral("se esperaba «%1 NOMBRE COLUMNAS»").arg(head));
            Index ix;
            ix.unique = head == QLatin1String("unique");
            ix.name = QStringLiteral("%1_%2_%3").arg(ix.unique ? QStringLiteral("ux") : QStringLiteral("ix"),
                                                     table_.name, w[1]);
            ix.columns = columnList(w[2]);
            // Stored before its columns are checked; if the check fails, run() drops the whole
            // catalogue, so no such index gets out.
            table_.indexes.push_back(ix);
            return checkColumns(ix.columns);
        }
        if (head == QLatin1String("retired")) {
            if (w.size() != 2)
                return err(QStringLiteral("se esperaba «retired NOMBRE»"));
            // The retired name is given in full, prefix and table included, and is compared with
            // the indexes already read, so retired lines belong below them.
            for (const Index& ix : table_.indexes)
                if (ix.name.compare(w[1], Qt::CaseInsensitive) == 0)
                    return err(QStringLiteral("el índice «%1» no puede ser actual y retirado").arg(w[1]));
            table_.retiredIndexes << w[1];
            return true;
        }
        if (head == QLatin1String("check")) {
            if (w.size() < 3)
                return err(QStringLiteral("se esperaba «check NOMBRE EXPRESION»"));
            // The suffix is searched from position 5, past the word "check", which could contain
            // it. In "check ec VALOR > 0" the suffix ec is found at 6 and not at 2, and the
            // expression is what follows it.
            Check ck;
            ck.name = QStringLiteral("chk_%1_%2").arg(table_.name, w[1]);
            // The expression is the rest of the line as written.
            ck.expression = t.mid(t.indexOf(w[1], 5) + w[1].size()).trimmed();
            table_.checks.push_back(ck);
            return true;
        }
        // A column.
        if (w.size() < 2)
            return err(QStringLiteral("columna sin tipo"));
        Column col;
        col.name = unbracket(w[0]);
        if (table_.column(col.name))
            return err(QStringLiteral("columna «%1» repetida").arg(col.name));
        if (!parseType(w[1], col))
            return err(QStringLiteral("tipo desconocido «%1»").arg(w[1]));
        // An identity column is the key by itself, so neither a second one nor a key line may come
        // with it.
        if (col.kind == ColumnKind::Identity && (table_.identity() || !table_.key.isEmpty()))
            return err(QStringLiteral("más de una clave en %1").arg(table_.name));
        for (int i = 2; i < w.size(); ++i) {
            if (w[i] == QLatin1String("notnull")) {
                col.notNull = true;
            } else if (w[i] == QLatin1String("default") && i + 1 < w.size()) {
                // Takes the next word as the value and steps over it. Quotes stay on, so the
                // default is stored as an SQL literal. "default" as the last word falls through to
                // the unknown option.
                col.defaultValue = w[++i];
            } else {
                return err(QStringLiteral("opción desconocida «%1»").arg(w[i]));
            }
        }
        table_.columns.push_back(col);
        return true;
    }

    // Leaves the view state first, then stores the view unless its text is blank.
    bool finishView() {
        inView_ = false;
        if (view_.select.trimmed().isEmpty())
            return err(QStringLiteral("vista vacía"));
        view_.select = view_.select.trimmed();
        cat_.views.push_back(view_);
        return true;
    }

    // Holds finished objects only; table_ and view_ are the ones being built.
    Catalogue cat_;
    Table table_;
    View view_;
    // At most one of inTable_ and inView_ is true, since a new object is opened only when both are
    // false.
    bool inTable_ = false;
    bool inView_ = false;
    int lineNo_ = 0;
    int openedAt_ = 0;
    QString error_;
};

} // namespace

// The pointer leads into the columns vector, so it holds only while that vector is neither changed
// nor destroyed. The look-ups below work the same way.
const Column* Table::column(const QString& n) const {
    for (const Column& c : columns)
        if (c.name.compare(n, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// Gives the first identity column; a parsed table has at most one.
const Column* Table::identity() const {
    for (const Column& c : columns)
        if (c.kind == ColumnKind::Identity)
            return &c;
    return nullptr;
}

const Table* Catalogue::table(const QString& n) const {
    for (const Table& t : tables)
        if (t.name.compare(n, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

const View* Catalogue::view(const QString& n) const {
    for (const View& v : views)
        if (v.name.compare(n, Qt::CaseInsensitive) == 0)
            return &v;
    return nullptr;
}

std::optional<Catalogue> parseCatalogue(const QString& text, QString* why) {
    return Parser().run(text, why);
}

// Built on the first call and kept until the program ends, so references and pointers into it stay
// valid. The resource must be registered before the file under ":/" is opened.
const Catalogue& catalogue() {
    static const Catalogue cat = [] {
        initCatalogueResource();
        QFile f(QStringLiteral(":/schema/catalogue.txt"));
        QString why;
        std::optional<Catalogue> c;
        if (f.open(QIODevice::ReadOnly))
            c = parseCatalogue(QString::fromUtf8(f.readAll()), &why);
        else
            why = QStringLiteral("no se encuentra el catálogo del esquema");
        if (!c) {
            // The catalogue is part of the program: a broken one is a build fault.
            qFatal("%s", qPrintable(why));
        }
        return *c;
    }();
    return cat;
}

// An unknown table gives nullptr just as an unknown column does.
const Column* findColumn(const QString& table, const QString& column) {
    const Table* t = catalogue().table(table);
    return t ? t->column(column) : nullptr;
}

} // namespace schema
