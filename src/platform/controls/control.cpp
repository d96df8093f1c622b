/*
 * Keeps what window code knows of a control in dynamic properties on the object itself: a type
 * name, an array index and a container flag. A missing property falls back to the Qt class, to -1
 * or to the type name. The walk in collect() asks both typeName and isContainer, and findControl
 * searches the list that walk returns.
 */
#include "platform/controls/control.h"

#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVariant>

namespace ctl {

namespace {
constexpr const char* TypeProperty = "ctlTypeName";
constexpr const char* IndexProperty = "ctlIndex";
constexpr const char* ContainerProperty = "ctlContainer";

void collect(const QObject* parent, QList<QWidget*>& out) {
    for (QObject* child : parent->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w->isWindow()) continue;   // other top-level windows are not ours
        const bool typed = !typeName(w).isEmpty();
        if (typed) out.append(w);
        // An untyped widget is looked through, while a typed one that is no container ends the
        // descent, keeping its inner widgets out of the list.
        if (!typed || isContainer(w)) collect(w, out);
    }
}
} // namespace

QString typeName(const QObject* o) {
    if (!o) return {};
    // A declared name wins over the class, even for a QLabel subclass.
    const QVariant v = o->property(TypeProperty);
    if (v.isValid()) return v.toString();
    if (qobject_cast<const QLabel*>(o)) return QStringLiteral("Label");
    if (qobject_cast<const QPushButton*>(o)) return QStringLiteral("CommandButton");
    if (qobject_cast<const QGroupBox*>(o)) return QStringLiteral("Frame");
    if (qobject_cast<const QTabWidget*>(o)) return QStringLiteral("SSTab");
    if (qobject_cast<const QProgressBar*>(o)) return QStringLiteral("ProgressBar");
    if (qobject_cast<const QStatusBar*>(o)) return QStringLiteral("StatusBar");
    if (qobject_cast<const QToolBar*>(o)) return QStringLiteral("Toolbar");
    return {};
}

void setTypeName(QObject* o, const QString& name) { o->setProperty(TypeProperty, name); }

QString controlName(const QObject* o) { return o ? o->objectName() : QString(); }

int controlIndex(const QObject* o) {
    const QVariant v = o ? o->property(IndexProperty) : QVariant();
    return v.isValid() ? v.toInt() : -1;
}

void setControlIndex(QObject* o, int index) {
    // An invalid QVariant removes the dynamic property, so controlIndex goes back to -1.
    o->setProperty(IndexProperty, index < 0 ? QVariant() : QVariant(index));
}

bool isArrayMember(const QObject* o) { return controlIndex(o) >= 0; }

bool visibleSetting(const QWidget* w) {
    // A child of an unshown window is hidden too, so isHidden counts only after an explicit show
    // or hide.
    return !(w->testAttribute(Qt::WA_WState_ExplicitShowHide) && w->isHidden());
}

bool isContainer(const QObject* o) {
    // The flag works both ways: false closes even a Frame.
    const QVariant v = o->property(ContainerProperty);
    if (v.isValid()) return v.toBool();
    const QString t = typeName(o);
    return t.compare(QLatin1String("Frame"), Qt::CaseInsensitive) == 0 ||
           t.compare(QLatin1String("SSTab"), Qt::CaseInsensitive) == 0 ||
           t.compare(QLatin1String("PictureBox"), Qt::CaseInsensitive) == 0;
}

void setContainer(QObject* o, bool container) { o->setProperty(ContainerProperty, container); }

QList<QWidget*> controls(const QWidget* window) {
    QList<QWidget*> out;
    if (window) collect(window, out);
    return out;
}

QWidget* findControl(const QWidget* window, const QString& name, int index) {
    for (QWidget* w : controls(window))
        if (w->objectName().compare(name, Qt::CaseInsensitive) == 0 && controlIndex(w) == index)
            return w;
    return nullptr;
}

} // namespace ctl
