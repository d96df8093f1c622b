#pragma once
// A text-box array (the windows' txtFields): members by index, gaps allowed,
// and the members' events relayed with the member's index first. A window
// often finds a member by the column it is bound to: IndiceCampo.
#include "platform/controls/controlarray.h"
#include "platform/controls/textbox.h"

namespace ctl {

class TextBoxArray : public QObject, public ControlArray<TextBox> {
    Q_OBJECT
public:
    explicit TextBoxArray(const QString& name, QObject* parent = nullptr);

    // Creates member `index` on `parent`.
    TextBox* load(int index, QWidget* parent, bool multiLine = false);

    // Index of the first member (lowest index first) whose DataField equals
    // `dataField`, case ignored; -1 when none does.
    int IndiceCampo(const QString& dataField) const;
    // That member; nullptr when none.
    TextBox* byDataField(const QString& dataField) const;

signals:
    void change(int index);
    void click(int index);
    void dblClick(int index);
    void gotFocus(int index);
    void lostFocus(int index);
    void keyDown(int index, int& keyCode, int shift);
    void keyPress(int index, int& keyAscii);
    void keyUp(int index, int& keyCode, int shift);
    void mouseDown(int index, int button, int shift, float x, float y);
    void mouseUp(int index, int button, int shift, float x, float y);
    void validate(int index, bool& cancel);

protected:
    void attached(TextBox* box, int index) override;
};

} // namespace ctl
