#pragma once
// The program's text box: a single-line or multi-line edit with the members
// its windows use (Text, DataField, Tag, MaxLength, Locked, SelStart, ...)
// and its events. It works without being shown, so window logic that fills
// and reads text boxes runs in tests.
//
// MaxLength (0 = no limit) bounds what the user types or pastes; a paste is
// cut to the room left. A longer Text set by code is cut to MaxLength too,
// as the control did, while changing MaxLength leaves the present text alone.
//
// Key events pass the key code and character by reference (connect them
// directly): KeyDown may set the code to 0 to cancel a non-character key
// (Delete, arrows); KeyPress may set the character to 0 to refuse it or
// change it into another one, which is then typed instead. Validate runs
// when the focus leaves for another control of the window; a handler that
// sets cancel keeps the focus in the box, and LostFocus is not raised.
//
// A multi-line box holds line breaks as CR LF in Text, as the program writes
// them. Type name "TextBox".
#include "platform/controls/colors.h"

#include <QWidget>

#include <optional>

class QLineEdit;
class QPlainTextEdit;

namespace ctl {

class TextBox : public QWidget {
    Q_OBJECT
public:
    explicit TextBox(QWidget* parent = nullptr, bool multiLine = false);

    QString Name() const { return objectName(); }
    int Index() const;                          // -1 outside control arrays
    bool MultiLine() const { return plain_ != nullptr; }

    QString Text() const;
    void setText(const QString& text);
    QString DataField() const { return dataField_; }
    void setDataField(const QString& field) { dataField_ = field; }
    QString Tag() const { return tag_; }
    void setTag(const QString& tag) { tag_ = tag; }
    int MaxLength() const { return maxLength_; }
    void setMaxLength(int length);
    bool Locked() const { return locked_; }
    void setLocked(bool locked);
    bool Enabled() const { return isEnabled(); }
    // The control's own Visible, whether or not its window is shown.
    bool Visible() const { return visible_; }
    void setVisible(bool visible) override;

    int SelStart() const;
    void setSelStart(int start);                // beyond the end: at the end
    int SelLength() const;
    void setSelLength(int length);
    QString SelText() const;
    void setSelText(const QString& text);       // replaces the selection

    VbColor BackColor() const { return backColor_; }
    void setBackColor(VbColor c);
    VbColor ForeColor() const { return foreColor_; }
    void setForeColor(VbColor c);
    int BorderStyle() const { return borderStyle_; }   // 0 none, 1 fixed single
    void setBorderStyle(int style);
    bool FontBold() const { return font().bold(); }
    void setFontBold(bool bold);

    void SetFocus();
    // Place and size in twips; values not given are kept.
    void Move(std::optional<int> left, std::optional<int> top = {}, std::optional<int> width = {},
              std::optional<int> height = {});

    QWidget* editor() const;                    // the inner QLineEdit or QPlainTextEdit

    // What an edit of `before` into `after` leaves within `maxLength`: the
    // inserted part is cut to the room left; the caret goes after it.
    static QString fitEdit(const QString& before, const QString& after, int maxLength, int* caret = nullptr);

signals:
    void change();
    void click();
    void dblClick();
    void gotFocus();
    void lostFocus();
    void keyDown(int& keyCode, int shift);
    void keyPress(int& keyAscii);
    void keyUp(int& keyCode, int shift);
    void mouseDown(int button, int shift, float x, float y);
    void mouseUp(int button, int shift, float x, float y);
    void validate(bool& cancel);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool handleKeyPress(QKeyEvent* e);
    void typeText(const QString& text);
    int roomFor(int selectedLength) const;
    void applyColors();

    QLineEdit* line_ = nullptr;
    QPlainTextEdit* plain_ = nullptr;
    QString dataField_;
    QString tag_;
    QString lastText_;
    int maxLength_ = 0;
    bool locked_ = false;
    bool visible_ = true;
    int borderStyle_ = 1;
    VbColor backColor_ = sysWindow;
    VbColor foreColor_ = sysWindowText;
};

} // namespace ctl
