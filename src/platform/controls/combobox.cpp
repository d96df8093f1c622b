/*
 * Gives a Qt combo box the list, choice and text behaviour of a classic combo control, with
 * indexes from 0 and -1 for no choice. A changed choice reaches click through currentIndexChanged.
 * Methods that alter the list block Qt's signals meanwhile, because Qt may move the current index
 * by itself, and then emit click themselves only if a choice was lost. The editable style has a
 * line edit and the list style has none, which is why lineEdit() is tested throughout.
 */
#include "platform/controls/combobox.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

namespace ctl {

ComboBox::ComboBox(QWidget* parent, int style) : QComboBox(parent), style_(style) {
    if (style != vbComboDropdown && style != vbComboDropdownList) raiseError(err::InvalidPropertyValue);
    setTypeName(this, QStringLiteral("ComboBox"));
    setEditable(style == vbComboDropdown);
    setInsertPolicy(QComboBox::NoInsert);
    connect(this, &QComboBox::currentIndexChanged, this, [this] { emit click(); });
    // textEdited reports typing only, so text set by code does not raise change.
    if (lineEdit())
        connect(lineEdit(), &QLineEdit::textEdited, this, [this] { emit change(); });
}

int ComboBox::Index() const { return controlIndex(this); }

bool ComboBox::Visible() const { return visibleSetting(this); }

// Qt may select the first item added to an empty list. This returns to no choice silently, and
// clears the edit text that came with it.
void ComboBox::restoreNoChoice(int previous) {
    if (previous == -1 && currentIndex() != -1) {
        const QSignalBlocker block(this);
        setCurrentIndex(-1);
        if (lineEdit()) lineEdit()->clear();
    }
}

void ComboBox::AddItem(const QString& item, int index) {
    if (index < -1 || index > count()) raiseError(err::InvalidCall);
    const int previous = currentIndex();
    // Saved because restoring the empty choice wipes the edit field; AddItem must not lose what
    // the user has typed.
    const QString typed = lineEdit() ? lineEdit()->text() : QString();
    const int at = index == -1 ? count() : index;
    {
        // Inserting above the chosen item shifts its index, say from 2 to 3, which would otherwise
        // raise click although the choice is the same.
        const QSignalBlocker block(this);
        insertItem(at, item);
    }
    restoreNoChoice(previous);
    if (previous == -1 && lineEdit()) lineEdit()->setText(typed);
    newIndex_ = at;
}

void ComboBox::RemoveItem(int index) {
    if (index < 0 || index >= count()) raiseError(err::InvalidCall);
    const bool wasChosen = index == currentIndex();
    {
        const QSignalBlocker block(this);
        removeItem(index);
        // Qt would pass the choice to a neighbouring item; removing the chosen one must leave
        // none.
        if (wasChosen) setCurrentIndex(-1);
    }
    // Emitted after the blocker's scope has ended, since a blocked object sends nothing.
    if (wasChosen) emit click();
}

void ComboBox::Clear() {
    const bool hadChoice = currentIndex() != -1;
    {
        const QSignalBlocker block(this);
        clear();
        if (lineEdit()) lineEdit()->clear();
    }
    newIndex_ = -1;
    if (hadChoice) emit click();
}

void ComboBox::setListIndex(int index) {
    if (index < -1 || index >= count()) raiseError(err::InvalidPropertyValue);
    setCurrentIndex(index);
    // Typed text can exist while the index is already -1, when setCurrentIndex changes nothing, so
    // the field is cleared separately.
    if (index == -1 && lineEdit()) lineEdit()->clear();
}

QString ComboBox::List(int index) const {
    if (index < 0) raiseError(err::InvalidPropertyIndex);
    // Reading past the end is allowed: with 3 items List(3) is empty, whereas setList(3, ...)
    // raises an error.
    return index < count() ? itemText(index) : QString();
}

void ComboBox::setList(int index, const QString& text) {
    if (index < 0 || index >= count()) raiseError(err::InvalidPropertyIndex);
    setItemText(index, text);
}

long ComboBox::ItemData(int index) const {
    if (index < 0 || index >= count()) raiseError(err::InvalidPropertyIndex);
    // An item that was never given data reads as 0.
    return long(itemData(index, Qt::UserRole).toLongLong());
}

void ComboBox::setItemData(int index, long value) {
    if (index < 0 || index >= count()) raiseError(err::InvalidPropertyIndex);
    QComboBox::setItemData(index, qlonglong(value), Qt::UserRole);
}

QString ComboBox::Text() const {
    if (lineEdit()) return lineEdit()->text();
    return currentIndex() < 0 ? QString() : itemText(currentIndex());
}

void ComboBox::setText(const QString& text) {
    if (lineEdit()) {
        lineEdit()->setText(text);
        return;
    }
    const int i = findText(text, Qt::MatchExactly);
    // Without an edit field the text must match an item; an empty text with no match passes on as
    // -1 and clears the choice.
    if (i < 0 && !text.isEmpty()) raiseError(err::TextReadOnly);
    setListIndex(i);
}

void ComboBox::setLocked(bool locked) {
    // The flag restrains the user only; setListIndex and setText still work on a locked combo.
    locked_ = locked;
    if (lineEdit()) lineEdit()->setReadOnly(locked);
}

// A locked combo keeps its choice: no list, no keys, no wheel.
void ComboBox::showPopup() {
    if (!locked_) QComboBox::showPopup();
}

void ComboBox::keyPressEvent(QKeyEvent* e) {
    if (locked_ && e->key() != Qt::Key_Tab && e->key() != Qt::Key_Backtab) return;
    QComboBox::keyPressEvent(e);
}

void ComboBox::wheelEvent(QWheelEvent* e) {
    if (!locked_) QComboBox::wheelEvent(e);
}

// ---- array -------------------------------------------------------------------------------

ComboBoxArray::ComboBoxArray(const QString& name, QObject* parent)
    : QObject(parent), ControlArray<ComboBox>(name, this) {
    setObjectName(name);
}

ComboBox* ComboBoxArray::load(int index, QWidget* parent, int style) {
    if (exists(index)) raiseError(err::AlreadyLoaded);
    return add(new ComboBox(parent, style), index);
}

void ComboBoxArray::attached(ComboBox* box, int index) {
    connect(box, &ComboBox::click, this, [this, index] { emit click(index); });
    connect(box, &ComboBox::change, this, [this, index] { emit change(index); });
}

} // namespace ctl
