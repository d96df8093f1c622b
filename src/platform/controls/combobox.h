#pragma once
// The program's combo box: a drop-down list (Style 2, the user only picks)
// or a drop-down combo (Style 0, the user may also type), with the list
// members the windows use. Nothing is chosen until code or the user chooses:
// adding to an empty list leaves ListIndex at -1, and removing the chosen
// item leaves none chosen. Setting ListIndex raises Click, as the control
// did. Type name "ComboBox".
#include "platform/controls/controlarray.h"

#include <QComboBox>

namespace ctl {

enum ComboStyle : int { vbComboDropdown = 0, vbComboDropdownList = 2 };

class ComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit ComboBox(QWidget* parent = nullptr, int style = vbComboDropdownList);

    QString Name() const { return objectName(); }
    int Index() const;
    int Style() const { return style_; }

    void AddItem(const QString& item, int index = -1);   // -1: at the end
    void RemoveItem(int index);                          // 5 outside the list
    void Clear();
    int ListCount() const { return count(); }
    int NewIndex() const { return newIndex_; }           // where the last AddItem went

    int ListIndex() const { return currentIndex(); }
    void setListIndex(int index);                        // -1 chooses none; 380 outside
    QString List(int index) const;                       // "" past the end
    void setList(int index, const QString& text);
    long ItemData(int index) const;
    void setItemData(int index, long value);

    // The chosen item's text; a drop-down combo's typed text. Setting it on
    // a drop-down list chooses the item with that text (383 when none has it).
    QString Text() const;
    void setText(const QString& text);

    QString Tag() const { return tag_; }
    void setTag(const QString& tag) { tag_ = tag; }
    QString DataField() const { return dataField_; }
    void setDataField(const QString& field) { dataField_ = field; }
    bool Locked() const { return locked_; }
    void setLocked(bool locked);
    bool Visible() const;

signals:
    void click();
    void change();   // the user edited a drop-down combo's text

protected:
    void showPopup() override;
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    void restoreNoChoice(int previous);

    int style_;
    int newIndex_ = -1;
    bool locked_ = false;
    QString tag_;
    QString dataField_;
};

class ComboBoxArray : public QObject, public ControlArray<ComboBox> {
    Q_OBJECT
public:
    explicit ComboBoxArray(const QString& name, QObject* parent = nullptr);
    ComboBox* load(int index, QWidget* parent, int style = vbComboDropdownList);

signals:
    void click(int index);
    void change(int index);

protected:
    void attached(ComboBox* box, int index) override;
};

} // namespace ctl
