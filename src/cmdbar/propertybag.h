#pragma once
// The stored properties of one control on its window: typed values under
// names found without regard to case. A value written equal to the default
// given with it is left out (and an older value under that name removed), so
// that reading it back gives the reader's own default.
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace cmdbar {

class PropertyBag {
public:
    // Writes the value, or leaves it out when it equals `def` (a null `def`:
    // always written).
    void WriteProperty(const QString& name, const QVariant& value, const QVariant& def = QVariant());
    // The stored value, or `def` when there is none. A stored value that does
    // not convert to the type of `def` raises core::VbError 13.
    QVariant ReadProperty(const QString& name, const QVariant& def = QVariant()) const;

    bool contains(const QString& name) const { return indexOf(name) >= 0; }
    int count() const { return int(values_.size()); }
    QStringList names() const;
    void clear() { values_.clear(); }

    // Text form, one "name=type:value" line per property, for storing a bag
    // with its window; fromText reads it back.
    QString toText() const;
    static PropertyBag fromText(const QString& text);

private:
    qsizetype indexOf(const QString& name) const;
    QList<QPair<QString, QVariant>> values_;
};

} // namespace cmdbar
