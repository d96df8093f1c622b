/*
 * Adapts Qt's check boxes and radio buttons to numeric or Boolean values and a single click event,
 * and groups them in indexed arrays. Qt's own state signals feed clickEvent, so a change made by
 * code and one made by the user take the same path. An array connects to each member in attached()
 * and emits the event again with the member's index, letting one handler serve the whole group.
 */
#include "platform/controls/buttons.h"

namespace ctl {

// ---- check box --------------------------------------------------------------------

CheckBox::CheckBox(QWidget* parent) : QCheckBox(parent) { init(); }

CheckBox::CheckBox(const QString& caption, QWidget* parent) : QCheckBox(caption, parent) { init(); }

void CheckBox::init() {
    setTypeName(this, QStringLiteral("CheckBox"));
    // stateChanged fires only on a real change, so assigning the value already held raises no
    // event.
    connect(this, &QCheckBox::stateChanged, this, [this] { emit clickEvent(); });
}

int CheckBox::Index() const { return controlIndex(this); }

bool CheckBox::Visible() const { return visibleSetting(this); }

int CheckBox::Value() const {
    switch (checkState()) {
    case Qt::Checked: return 1;
    case Qt::PartiallyChecked: return 2;
    default: return 0;
    }
}

void CheckBox::setValue(int value) {
    if (value < 0 || value > 2) raiseError(err::InvalidPropertyValue);
    if (value == 2) {
        setTristate(true);
        setCheckState(Qt::PartiallyChecked);
    } else {
        setCheckState(value == 1 ? Qt::Checked : Qt::Unchecked);
        setTristate(false);   // the user never reaches greyed by clicking
    }
}

// Qt calls this on a click in place of its own cycling. Going through setValue also drops the
// tristate flag, so a greyed box goes from 2 to 1, and later clicks alternate between 0 and 1.
void CheckBox::nextCheckState() { setValue(Value() == 1 ? 0 : 1); }

// ---- option button -------------------------------------------------------------------

OptionButton::OptionButton(QWidget* parent) : QRadioButton(parent) { init(); }

OptionButton::OptionButton(const QString& caption, QWidget* parent) : QRadioButton(caption, parent) {
    init();
}

void OptionButton::init() {
    setTypeName(this, QStringLiteral("OptionButton"));
    connect(this, &QRadioButton::toggled, this, [this](bool on) {
        // Choosing one button also toggles the previously chosen one off; ignoring that signal
        // leaves one event per choice.
        if (on) emit clickEvent();
    });
}

int OptionButton::Index() const { return controlIndex(this); }

bool OptionButton::Visible() const { return visibleSetting(this); }

void OptionButton::setValue(bool value) {
    if (value) {
        setChecked(true);
        return;
    }
    // A chosen exclusive button cannot be cleared directly; code may leave
    // the group without a choice.
    setAutoExclusive(false);
    setChecked(false);
    // Exclusivity has to come back, or choosing a sibling later would no longer clear this button.
    setAutoExclusive(true);
}

// ---- arrays ------------------------------------------------------------------------------

CheckBoxArray::CheckBoxArray(const QString& name, QObject* parent)
    : QObject(parent), ControlArray<CheckBox>(name, this) {
    setObjectName(name);
}

CheckBox* CheckBoxArray::load(int index, QWidget* parent, const QString& caption) {
    // The index is tested before the box is created, so a duplicate allocates nothing.
    if (exists(index)) raiseError(err::AlreadyLoaded);
    return add(new CheckBox(caption, parent), index);
}

void CheckBoxArray::attached(CheckBox* box, int index) {
    connect(box, &CheckBox::clickEvent, this, [this, index] { emit click(index); });
}

OptionButtonArray::OptionButtonArray(const QString& name, QObject* parent)
    : QObject(parent), ControlArray<OptionButton>(name, this) {
    setObjectName(name);
}

OptionButton* OptionButtonArray::load(int index, QWidget* parent, const QString& caption) {
    if (exists(index)) raiseError(err::AlreadyLoaded);
    return add(new OptionButton(caption, parent), index);
}

// Members in different containers can be chosen at the same time; the first one met in the array's
// iteration order wins.
int OptionButtonArray::chosen() const {
    for (OptionButton* b : *this)
        if (b->Value()) return b->Index();
    return -1;
}

void OptionButtonArray::attached(OptionButton* button, int index) {
    connect(button, &OptionButton::clickEvent, this, [this, index] { emit click(index); });
}

} // namespace ctl
