/*
 * Keeps named values in a list and turns them into lines of text and back. WriteProperty leaves
 * out a value equal to its default, so a reader must pass the same default to ReadProperty to get
 * it back. That default also sets the type of the result. toText marks each value with a type
 * letter and escapes line breaks, and fromText uses both to rebuild the bag.
 */
#include "cmdbar/propertybag.h"

#include "platform/core/vberror.h"

#include <QStringList>

namespace cmdbar {

namespace {

// The kinds are tried from text to Boolean to number, and one side is enough to decide: 1 and "1"
// are equal as text, and 5 equals True as a Boolean.
bool iguales(const QVariant& a, const QVariant& b) {
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
        return a.toString() == b.toString();
    if (a.typeId() == QMetaType::Bool || b.typeId() == QMetaType::Bool)
        return a.toBool() == b.toBool();
    return a.toDouble() == b.toDouble();
}

QString tipo(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Bool: return QStringLiteral("b");
    case QMetaType::Short: return QStringLiteral("i");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong: return QStringLiteral("l");
    case QMetaType::Float:
    case QMetaType::Double: return QStringLiteral("f");
    default: return QStringLiteral("s");
    }
}

} // namespace

qsizetype PropertyBag::indexOf(const QString& name) const {
    for (qsizetype i = 0; i < values_.size(); ++i)
        if (values_[i].first.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void PropertyBag::WriteProperty(const QString& name, const QVariant& value, const QVariant& def) {
    const qsizetype i = indexOf(name);
    if (def.isValid() && iguales(value, def)) {
        // A value stored earlier must go too, or ReadProperty would return the old one instead of
        // the default.
        if (i >= 0)
            values_.removeAt(i);
        return;
    }
    if (i >= 0)
        values_[i] = {name, value};
    else
        values_.append({name, value});
}

QVariant PropertyBag::ReadProperty(const QString& name, const QVariant& def) const {
    const qsizetype i = indexOf(name);
    if (i < 0)
        return def;
    const QVariant& v = values_[i].second;
    if (!def.isValid() || def.typeId() == QMetaType::QString)
        return def.isValid() ? QVariant(v.toString()) : v;
    if (def.typeId() == QMetaType::Bool) {
        if (v.typeId() == QMetaType::Bool)
            return v;
        const QString t = v.toString().trimmed();
        if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return false;
        bool ok = false;
        const double d = t.toDouble(&ok);
        if (!ok)
            throw core::VbError(13, QStringLiteral("Type mismatch"));
        return d != 0;
    }
    bool ok = false;
    // A Boolean turns into -1 or 0 as a number and never sets ok, so the next test must leave it
    // out. Stored text "12" with an integer default gives 12.
    const double d = v.typeId() == QMetaType::Bool ? (v.toBool() ? -1.0 : 0.0) : v.toString().toDouble(&ok);
    if (v.typeId() != QMetaType::Bool && !ok)
        throw core::VbError(13, QStringLiteral("Type mismatch"));
    QVariant r(d);
    r.convert(def.metaType());
    return r;
}

QStringList PropertyBag::names() const {
    QStringList out;
    for (const auto& p : values_)
        out << p.first;
    return out;
}

QString PropertyBag::toText() const {
    QStringList lineas;
    for (const auto& [nombre, valor] : values_) {
        QString texto = valor.typeId() == QMetaType::Bool ? (valor.toBool() ? QStringLiteral("True")
                                                                             : QStringLiteral("False"))
                                                          : valor.toString();
        // Backslashes are doubled first; in the other order the one added for a line break would
        // be doubled too.
        texto.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\n'), QLatin1String("\\n"));
        lineas << nombre + QLatin1Char('=') + tipo(valor) + QLatin1Char(':') + texto;
    }
    return lineas.join(QLatin1Char('\n'));
}

PropertyBag PropertyBag::fromText(const QString& text) {
    PropertyBag bag;
    for (const QString& linea : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const qsizetype igual = linea.indexOf(QLatin1Char('='));
        // Skips a line without a name, a type letter or the colon. "A=s:" has igual 1 and size 4,
        // just enough, and gives an empty text.
        if (igual <= 0 || linea.size() < igual + 3 || linea[igual + 2] != QLatin1Char(':'))
            continue;
        const QString nombre = linea.left(igual);
        const QChar t = linea[igual + 1];
        QString texto = linea.mid(igual + 3);
        QString limpio;
        for (qsizetype i = 0; i < texto.size(); ++i) {
            // After a backslash, n is a line break and any other character stands for itself, so
            // C:\\new gives back C:\new. A lone final backslash is kept.
            if (texto[i] == QLatin1Char('\\') && i + 1 < texto.size()) {
                ++i;
                limpio += texto[i] == QLatin1Char('n') ? QChar(QLatin1Char('\n')) : texto[i];
            } else {
                limpio += texto[i];
            }
        }
        QVariant v;
        if (t == QLatin1Char('b'))
            v = limpio == QLatin1String("True");
        else if (t == QLatin1Char('i'))
            v = QVariant::fromValue<short>(limpio.toShort());
        else if (t == QLatin1Char('l'))
            v = limpio.toInt();
        else if (t == QLatin1Char('f'))
            v = limpio.toDouble();
        else
            v = limpio;
        // Appended as read, without WriteProperty's test against a default; of two lines with one
        // name, indexOf finds the first.
        bag.values_.append({nombre, v});
    }
    return bag;
}

} // namespace cmdbar
