/*
 * Keeps text boxes by index and passes their events on with that index in front. load creates a
 * member, attached connects its signals to those of the array, and the two lookups find a member
 * by its DataField.
 */
#include "platform/controls/textboxarray.h"

namespace ctl {

TextBoxArray::TextBoxArray(const QString& name, QObject* parent)
    : QObject(parent), ControlArray<TextBox>(name, this) {
    setObjectName(name);
}

TextBox* TextBoxArray::load(int index, QWidget* parent, bool multiLine) {
    // Tested before the box is created, so a refused index leaves no stray widget behind.
    if (exists(index)) raiseError(err::AlreadyLoaded);
    return add(new TextBox(parent, multiLine), index);
}

int TextBoxArray::IndiceCampo(const QString& dataField) const {
    // An empty dataField matches the first box that has no DataField set.
    for (TextBox* box : *this)
        if (box->DataField().compare(dataField, Qt::CaseInsensitive) == 0) return box->Index();
    return -1;
}

TextBox* TextBoxArray::byDataField(const QString& dataField) const {
    const int i = IndiceCampo(dataField);
    return i < 0 ? nullptr : find(i);
}

// The index is captured at connection time. Handlers write through the int& and bool& arguments
// into the variables of the box that raised the event, so connections to the array's signals must
// be direct too.
void TextBoxArray::attached(TextBox* box, int index) {
    connect(box, &TextBox::change, this, [this, index] { emit change(index); });
    connect(box, &TextBox::click, this, [this, index] { emit click(index); });
    connect(box, &TextBox::dblClick, this, [this, index] { emit dblClick(index); });
    connect(box, &TextBox::gotFocus, this, [this, index] { emit gotFocus(index); });
    connect(box, &TextBox::lostFocus, this, [this, index] { emit lostFocus(index); });
    connect(box, &TextBox::keyDown, this,
            [this, index](int& code, int shift) { emit keyDown(index, code, shift); });
    connect(box, &TextBox::keyPress, this, [this, index](int& ascii) { emit keyPress(index, ascii); });
    connect(box, &TextBox::keyUp, this,
            [this, index](int& code, int shift) { emit keyUp(index, code, shift); });
    connect(box, &TextBox::mouseDown, this, [this, index](int b, int s, float x, float y) {
        emit mouseDown(index, b, s, x, y);
    });
    connect(box, &TextBox::mouseUp, this, [this, index](int b, int s, float x, float y) {
        emit mouseUp(index, b, s, x, y);
    });
    connect(box, &TextBox::validate, this, [this, index](bool& cancel) { emit validate(index, cancel); });
}

} // namespace ctl
