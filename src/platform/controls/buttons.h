#pragma once
// Check boxes and option buttons with the members the program's windows use.
//
// CheckBox.Value is 0 (clear), 1 (ticked) or 2 (greyed); greyed is set only
// by code, and a user's click turns any state but ticked into ticked.
// OptionButton.Value is a Boolean; setting it True clears the other option
// buttons of the same container, setting it False by code leaves the group
// with none chosen. Both raise Click whenever their value changes, by the
// user or by code (an option button only when it becomes chosen), as the
// controls did; that event is the signal clickEvent, since click() is Qt's
// own slot that clicks the button. Type names "CheckBox" and "OptionButton".
#include "platform/controls/controlarray.h"

#include <QCheckBox>
#include <QRadioButton>

namespace ctl {

class CheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit CheckBox(QWidget* parent = nullptr);
    explicit CheckBox(const QString& caption, QWidget* parent = nullptr);

    QString Name() const { return objectName(); }
    int Index() const;
    int Value() const;
    void setValue(int value);                 // 380 outside 0..2
    QString Caption() const { return text(); }
    void setCaption(const QString& caption) { setText(caption); }
    QString Tag() const { return tag_; }
    void setTag(const QString& tag) { tag_ = tag; }
    QString DataField() const { return dataField_; }
    void setDataField(const QString& field) { dataField_ = field; }
    bool Visible() const;

signals:
    void clickEvent();

protected:
    void nextCheckState() override;

private:
    void init();
    QString tag_;
    QString dataField_;
};

class OptionButton : public QRadioButton {
    Q_OBJECT
public:
    explicit OptionButton(QWidget* parent = nullptr);
    explicit OptionButton(const QString& caption, QWidget* parent = nullptr);

    QString Name() const { return objectName(); }
    int Index() const;
    bool Value() const { return isChecked(); }
    void setValue(bool value);
    QString Caption() const { return text(); }
    void setCaption(const QString& caption) { setText(caption); }
    QString Tag() const { return tag_; }
    void setTag(const QString& tag) { tag_ = tag; }
    bool Visible() const;

signals:
    void clickEvent();

private:
    void init();
    QString tag_;
};

class CheckBoxArray : public QObject, public ControlArray<CheckBox> {
    Q_OBJECT
public:
    explicit CheckBoxArray(const QString& name, QObject* parent = nullptr);
    CheckBox* load(int index, QWidget* parent, const QString& caption = {});

signals:
    void click(int index);

protected:
    void attached(CheckBox* box, int index) override;
};

class OptionButtonArray : public QObject, public ControlArray<OptionButton> {
    Q_OBJECT
public:
    explicit OptionButtonArray(const QString& name, QObject* parent = nullptr);
    OptionButton* load(int index, QWidget* parent, const QString& caption = {});
    // The index of the chosen member; -1 when none is.
    int chosen() const;

signals:
    void click(int index);

protected:
    void attached(OptionButton* button, int index) override;
};

} // namespace ctl
