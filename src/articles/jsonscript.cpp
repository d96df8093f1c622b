/*
 * Runs a script by walking its JSON tree and joining the pieces of output in reading order. Eval
 * goes through the outermost array; ExecCommand turns one value into text and hands the members of
 * an object to command, which evaluates its arguments through evalMember and so comes back to
 * ExecCommand. The nesting counter spans this whole recursion. Variables belong to the evaluator
 * object and are not cleared between runs, so a later Eval sees what an earlier one set.
 */
#include "articles/jsonscript.h"

#include "articles/stringbuilder.h"
#include "platform/core/vberror.h"
#include "platform/ui/uiport.h"

namespace articles {

// Returned as ordinary output, not raised: the rest of the script goes on with this text in place
// of the refused value.
const QString JsonScript::NestingExceeded = QStringLiteral("ERROR: Nesting level exceeded.");

namespace {

constexpr long ObjectRequired = 424;

[[noreturn]] void objectRequired()
{
    throw core::VbError(ObjectRequired, QStringLiteral("Object required"));
}
[[noreturn]] void typeMismatch()
{
    throw core::VbError(core::err::TypeMismatch, QStringLiteral("Type mismatch"));
}

// The text of a value taken as it stands (a parameter, a case, a name).
QString rawText(const json::Value& v)
{
    using K = json::Value::Kind;
    // Nothing is run here, so an object or array raises a type mismatch. Booleans come out as
    // "True" where ExecCommand writes "true", and null raises an error where ExecCommand writes
    // "null".
    switch (v.kind()) {
    case K::Text: return v.textValue();
    case K::Number: return v.numberValue().toText();
    case K::Boolean: return v.boolValue() ? QStringLiteral("True") : QStringLiteral("False");
    case K::Empty: return {};
    case K::Null:
        throw core::VbError(core::err::InvalidUseOfNull, QStringLiteral("Invalid use of Null"));
    default: typeMismatch();
    }
}

// Counts one evaluation for as long as it runs, errors included, so that a
// failed script does not leave the evaluator closer to its nesting limit.
struct NestingGuard {
    explicit NestingGuard(int& n) : n_(n) { ++n_; }
    ~NestingGuard() { --n_; }
    int& n_;
};

} // namespace

QString JsonScript::Eval(const QString& script)
{
    const json::Result r = json::read(script);
    if (!r.errors.isEmpty() || r.value.isEmpty()) {
        ui::msgBox(r.errors, ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("Parser Error"));
        return {};
    }
    // Commands must stand inside an array at the outermost level; only an empty object passes, and
    // gives an empty text.
    if (r.value.isObject() && r.value.count() > 0)
        objectRequired();
    StringBuilder out;
    // Numbers and Booleans are refused directly in the outermost array but written in nested ones:
    // ["a", ["b", 5]] gives "ab5", while [5] raises error 424.
    for (const auto& element : r.value.items()) {
        if (element.isNull())
            out.Append(QStringLiteral("null"));
        else if (element.isText())
            out.Append(element.textValue());
        else if (element.isObject() || element.isArray())
            out.Append(ExecCommand(element));
        else
            objectRequired();
    }
    return out.toString();
}

QString JsonScript::ExecCommand(const json::Value& value)
{
    // Tested before the guard counts this call, so counter values 0 to 40 pass: 41 evaluations can
    // be open at once and the 42nd is refused.
    if (nesting_ > MaxNesting)
        return NestingExceeded;
    NestingGuard guard(nesting_);
    using K = json::Value::Kind;
    switch (value.kind()) {
    case K::Null: return QStringLiteral("null");
    case K::Text: return value.textValue();
    case K::Boolean: return value.boolValue() ? QStringLiteral("true") : QStringLiteral("false");
    case K::Number: return value.numberValue().toText();
    case K::Empty: return {};
    case K::Array: {
        StringBuilder out;
        for (const auto& element : value.items())
            out.Append(ExecCommand(element));
        return out.toString();
    }
    case K::Object: {
        StringBuilder out;
        const QStringList keys = value.keys();
        for (const auto& key : keys)
            out.Append(command(key, value.member(key)));
        return out.toString();
    }
    }
    return {};
}

QString JsonScript::evalMember(const json::Value& args, const char* name)
{
    // A missing member is an empty value and evaluates to "", so optional arguments need no test
    // of their own.
    return ExecCommand(args.member(QString::fromLatin1(name)));
}

QString JsonScript::command(const QString& name, const json::Value& value)
{
    const bool hasArgs = value.isObject() || value.isArray();
    if (!hasArgs && !value.isText())
        objectRequired();
    const QString cmd = name.toLower();
    const bool placeholder = cmd != u"alert" && cmd != u"input" && cmd != u"switch" && cmd != u"set"
                             && cmd != u"get" && cmd != u"if" && cmd != u"return";
    // A plain text as argument is accepted only by "return" and by function placeholders; the
    // other commands read named members.
    if (!hasArgs && !placeholder && cmd != u"return")
        objectRequired();
    const json::Value& a = value;

    if (cmd == u"alert") {
        ui::msgBox(evalMember(a, "message"), ui::Buttons::OK, ui::Icon::Information, evalMember(a, "title"));
        return {};
    }
    if (cmd == u"input") {
        // Held in variables so that prompt, title and default are evaluated in this order; C++
        // leaves the order of call arguments open, and each may itself contain a dialogue.
        const QString prompt = evalMember(a, "prompt");
        const QString title = evalMember(a, "title");
        const QString def = evalMember(a, "default");
        return ui::port().input(prompt, title, def);
    }
    if (cmd == u"switch") {
        // The default is evaluated before the cases are compared, so commands inside it run even
        // when a case matches.
        QString result = evalMember(a, "default");
        const QString c = evalMember(a, "case").toLower();
        const json::Value& items = a.member(QStringLiteral("items"));
        if (!items.isArray() && !items.isObject())
            objectRequired();
        for (const auto& item : items.items()) {
            if (rawText(item.member(QStringLiteral("case"))).toLower() == c) {
                result = ExecCommand(item.member(QStringLiteral("return")));
                break;
            }
        }
        return result;
    }
    if (cmd == u"set") {
        const QString var = rawText(a.member(QStringLiteral("name")));
        variables_.insert(var, evalMember(a, "value"));
        return {};
    }
    if (cmd == u"get") {
        const QString var = rawText(a.member(QStringLiteral("name")));
        // An unset variable and one holding "" both lead to the default.
        QString r = ExecCommand(json::Value::text(variables_.value(var)));
        if (r.isEmpty())
            r = evalMember(a, "default");
        return r;
    }
    if (cmd == u"if") {
        const QString v1 = evalMember(a, "value1");
        const QString v2 = evalMember(a, "value2");
        const QString type = rawText(a.member(QStringLiteral("type"))).toLower();
        bool holds = false;
        // Only "eq" ignores case. The others order the values as text, not as numbers: "10" is
        // less than "9". An unknown type leaves the result false.
        if (type == u"eq")
            holds = v1.toLower() == v2.toLower();
        else if (type == u"gt")
            holds = QString::compare(v1, v2, Qt::CaseSensitive) > 0;
        else if (type == u"lt")
            holds = QString::compare(v1, v2, Qt::CaseSensitive) < 0;
        else if (type == u"gte")
            holds = QString::compare(v1, v2, Qt::CaseSensitive) >= 0;
        else if (type == u"lte")
            holds = QString::compare(v1, v2, Qt::CaseSensitive) <= 0;
        // Only the chosen branch is evaluated, so commands in the other have no effect.
        return holds ? evalMember(a, "true") : evalMember(a, "false");
    }
    if (cmd == u"return") {
        if (hasArgs)
            typeMismatch();
        return value.textValue();
    }
    QString params;
    if (value.isText()) {
        params = value.textValue();
    } else if (value.isObject()) {
        QStringList parts;
        // Member names are dropped and the values joined in order: Precio with the members "A1"
        // and 2 gives PRECIO(A1,2) between the markers. An array leaves the parameters empty.
        for (const auto& item : value.items()) {
            if (item.isObject() || item.isArray())
                objectRequired();
            parts << rawText(item);
        }
        params = parts.join(QLatin1Char(','));
    }
    return QStringLiteral("<%") + name.toUpper() + QLatin1Char('(') + params + QStringLiteral(")%>");
}

} // namespace articles
