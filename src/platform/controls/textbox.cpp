/*
 * Wraps one inner Qt editor, a QLineEdit or a QPlainTextEdit, and gives it the properties and
 * events of the program's text box. The constructor sets either line_ or plain_ and leaves the
 * other null, and the methods branch on that. The editor's events reach eventFilter first, so
 * handlers run before the editor acts, and returning true there keeps the event from it. Keys let
 * through change the text inside Qt, after which textChanged records lastText_ and raises change.
 * Line breaks are LF inside the multi-line editor and CR LF in Text.
 */
#include "platform/controls/textbox.h"

#include "platform/controls/control.h"
#include "platform/controls/errors.h"
#include "platform/controls/keys.h"
#include "platform/controls/units.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTimer>
#include <QValidator>
#include <QVBoxLayout>

#include <climits>
#include <functional>

namespace ctl {

namespace {

QString toEditor(const QString& text) {
    QString t = text;
    // CR LF must go first: "a\r\nb" becomes "a\nb", while replacing the lone CR first would give
    // "a\n\nb".
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

// Keeps what the user types or pastes into a single-line box within its
// MaxLength; text set by code does not pass through validators.
class LengthValidator : public QValidator {
public:
    // The limit and the earlier text are fetched at each validation, so a later setMaxLength takes
    // effect without a new validator.
    LengthValidator(QObject* parent, std::function<int()> maxLength, std::function<QString()> before)
        : QValidator(parent), maxLength_(std::move(maxLength)), before_(std::move(before)) {}

    State validate(QString& input, int& pos) const override {
        const int max = maxLength_();
        const QString before = before_();
        // Only an edit that grows the text is cut. With MaxLength lowered to 5 under a text of 8,
        // deleting one character gives 7, which is below 8 and passes.
        if (max > 0 && input.size() > max && input.size() > before.size())
            input = TextBox::fitEdit(before, input, max, &pos);
        return Acceptable;
    }

private:
    std::function<int()> maxLength_;
    std::function<QString()> before_;
};

// A multi-line edit whose pastes are cut to the room left.
class PlainEdit : public QPlainTextEdit {
public:
    PlainEdit(QWidget* parent, std::function<QString(const QString&)> fit)
        : QPlainTextEdit(parent), fit_(std::move(fit)) {}

protected:
    void insertFromMimeData(const QMimeData* source) override {
        if (source->hasText())
            insertPlainText(fit_(source->text()));
        else
            QPlainTextEdit::insertFromMimeData(source);
    }

private:
    std::function<QString(const QString&)> fit_;
};

} // namespace

TextBox::TextBox(QWidget* parent, bool multiLine) : QWidget(parent) {
    setTypeName(this, QStringLiteral("TextBox"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget* ed = nullptr;
    if (multiLine) {
        plain_ = new PlainEdit(this, [this](const QString& pasted) {
            const QString t = toEditor(pasted);
            const int room = roomFor(plain_->textCursor().selectedText().size());
            // left() with a negative count returns the whole string, so a negative room, possible
            // once MaxLength is set below the present length, must become 0.
            return room == INT_MAX ? t : t.left(qMax(0, room));
        });
        plain_->setTabChangesFocus(true);
        plain_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        connect(plain_, &QPlainTextEdit::textChanged, this, [this] {
            lastText_ = Text();
            emit change();
        });
        // A scroll area gets mouse events on its viewport but keys and focus on the edit itself,
        // so both need the filter.
        plain_->viewport()->installEventFilter(this);
        ed = plain_;
    } else {
        line_ = new QLineEdit(this);
        line_->setValidator(new LengthValidator(
            line_, [this] { return maxLength_; }, [this] { return lastText_; }));
        connect(line_, &QLineEdit::textChanged, this, [this](const QString& t) {
            // LengthValidator compares the next edit with lastText_, so it must be current before
            // change is raised: a handler may edit the text again.
            lastText_ = t;
            emit change();
        });
        ed = line_;
    }
    layout->addWidget(ed);
    setFocusProxy(ed);
    ed->installEventFilter(this);
}

int TextBox::Index() const { return controlIndex(this); }

QWidget* TextBox::editor() const {
    return line_ ? static_cast<QWidget*>(line_) : static_cast<QWidget*>(plain_);
}

// ---- text ---------------------------------------------------------------------------

QString TextBox::Text() const {
    if (line_) return line_->text();
    QString t = plain_->toPlainText();
    // A break counts as two characters from here on: "a\nb" in the editor is 4 long as Text.
    t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return t;
}

void TextBox::setText(const QString& text) {
    const QString cut = maxLength_ > 0 ? text.left(maxLength_) : text;
    if (cut == Text()) return;
    if (line_) {
        line_->setText(cut);
        // QLineEdit::setText leaves the caret at the end. A change handler has already run by now
        // and saw it there.
        line_->setCursorPosition(0);
    } else {
        plain_->setPlainText(toEditor(cut));
    }
}

void TextBox::setMaxLength(int length) {
    if (length < 0) raiseError(err::InvalidPropertyValue);
    maxLength_ = length;
}

void TextBox::setLocked(bool locked) {
    // Read-only stops the user's own editing, but insert, insertPlainText and backspace called
    // from code still work. That is why typeText and handleKeyPress test locked_ themselves.
    locked_ = locked;
    if (line_) line_->setReadOnly(locked);
    else plain_->setReadOnly(locked);
}

void TextBox::setVisible(bool visible) {
    visible_ = visible;
    QWidget::setVisible(visible);
}

// Finds the inserted part as what lies between the common start and the common end. From "abcd" to
// "abXYZcd" with maxLength 6, prefix and suffix are 2 each, so "XYZ" has room for 2: the result is
// "abXYcd" with the caret at 4.
QString TextBox::fitEdit(const QString& before, const QString& after, int maxLength, int* caret) {
    const qsizetype common = qMin(before.size(), after.size());
    qsizetype prefix = 0;
    while (prefix < common && before[prefix] == after[prefix]) ++prefix;
    qsizetype suffix = 0;
    // The suffix may not reach into the prefix. From "aa" to "aaa" the prefix takes 2, so the
    // suffix stays 0 and one "a" counts as inserted.
    while (suffix < common - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    QString inserted = after.mid(prefix, after.size() - prefix - suffix);
    // When the kept parts alone exceed maxLength, the insertion is dropped whole but the kept
    // parts are not shortened.
    if (maxLength > 0) inserted.truncate(qMax<qsizetype>(0, maxLength - (prefix + suffix)));
    if (caret) *caret = int(prefix + inserted.size());
    return after.left(prefix) + inserted + after.right(suffix);
}

// Selected text counts as free, since the insertion replaces it: MaxLength 10, 8 characters and 3
// selected leave 5. INT_MAX stands for no limit, and the result is negative when the text is
// already too long.
int TextBox::roomFor(int selectedLength) const {
    if (maxLength_ <= 0) return INT_MAX;
    return maxLength_ - (int(Text().size()) - selectedLength);
}

void TextBox::typeText(const QString& text) {
    if (locked_) return;
    if (line_) {
        const int room = roomFor(int(line_->selectedText().size()));
        line_->insert(room == INT_MAX ? text : text.left(qMax(0, room)));
    } else {
        const int room = roomFor(int(plain_->textCursor().selectedText().size()));
        plain_->insertPlainText(room == INT_MAX ? text : text.left(qMax(0, room)));
    }
}

// ---- selection ------------------------------------------------------------------------

int TextBox::SelStart() const {
    // selectionStart() is -1 without a selection, hence the caret position.
    if (line_) return line_->hasSelectedText() ? line_->selectionStart() : line_->cursorPosition();
    return plain_->textCursor().selectionStart();
}

void TextBox::setSelStart(int start) {
    if (start < 0) raiseError(err::InvalidPropertyValue);
    if (line_) {
        line_->setCursorPosition(qMin(start, int(line_->text().size())));
    } else {
        QTextCursor c = plain_->textCursor();
        // characterCount includes the final paragraph mark, 4 for "abc", so the last valid
        // position is one less.
        c.setPosition(qMin(start, plain_->document()->characterCount() - 1));
        plain_->setTextCursor(c);
    }
}

int TextBox::SelLength() const {
    if (line_) return int(line_->selectedText().size());
    const QTextCursor c = plain_->textCursor();
    return c.selectionEnd() - c.selectionStart();
}

void TextBox::setSelLength(int length) {
    if (length < 0) raiseError(err::InvalidPropertyValue);
    const int start = SelStart();
    if (line_) {
        line_->setSelection(start, qMin(length, int(line_->text().size()) - start));
    } else {
        QTextCursor c = plain_->textCursor();
        // The first call drops the old selection and sets the anchor; the second, with KeepAnchor,
        // stretches the selection from there.
        c.setPosition(start);
        c.setPosition(qMin(start + length, plain_->document()->characterCount() - 1),
                      QTextCursor::KeepAnchor);
        plain_->setTextCursor(c);
    }
}

QString TextBox::SelText() const {
    if (line_) return line_->selectedText();
    QString t = plain_->textCursor().selectedText();
    t.replace(QChar::ParagraphSeparator, QLatin1String("\r\n"));
    return t;
}

void TextBox::setSelText(const QString& text) {
    if (line_) line_->insert(text);
    else plain_->insertPlainText(toEditor(text));
}

// ---- look and place ---------------------------------------------------------------------

void TextBox::applyColors() {
    QWidget* ed = editor();
    QPalette pal = ed->palette();
    pal.setColor(QPalette::Base, toQColor(backColor_));
    pal.setColor(QPalette::Text, toQColor(foreColor_));
    ed->setPalette(pal);
}

void TextBox::setBackColor(VbColor c) {
    backColor_ = c;
    applyColors();
}

void TextBox::setForeColor(VbColor c) {
    foreColor_ = c;
    applyColors();
}

void TextBox::setBorderStyle(int style) {
    if (style != 0 && style != 1) raiseError(err::InvalidPropertyValue);
    borderStyle_ = style;
    if (line_) line_->setFrame(style == 1);
    else plain_->setFrameShape(style == 1 ? QFrame::StyledPanel : QFrame::NoFrame);
}

void TextBox::setFontBold(bool bold) {
    QFont f = font();
    f.setBold(bold);
    setFont(f);
}

void TextBox::SetFocus() { editor()->setFocus(Qt::OtherFocusReason); }

void TextBox::Move(std::optional<int> left, std::optional<int> top, std::optional<int> width,
                   std::optional<int> height) {
    moveTwips(this, left, top, width, height);
}

// ---- events --------------------------------------------------------------------------------

bool TextBox::handleKeyPress(QKeyEvent* e) {
    if (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) return false;
    int code = keyCode(e);
    emit keyDown(code, shiftState(e->modifiers()));
    const int typed = keyAscii(e);
    // No character belongs to this key, so the code decides. For a character key a code set to 0
    // has no effect, and KeyPress decides below.
    if (typed == 0) return code == 0;   // a cancelled Delete or arrow does nothing

    int ascii = typed;
    emit keyPress(ascii);
    if (ascii == 0) return true;
    // A handler that turns "a" (97) into "A" (65) lands here: "A" is inserted by code and the
    // original key is kept from the editor.
    if (ascii != typed) {
        // The handler typed another character in place of this one.
        if (ascii == 8) {
            if (!locked_) {
                if (line_) line_->backspace();
                else plain_->textCursor().deletePreviousChar();
            }
        } else if (ascii == 13) {
            if (plain_) typeText(QStringLiteral("\n"));
        } else if (ascii >= 32) {
            typeText(QString(QChar(ascii)));
        }
        // The key is consumed even when nothing replaced it, as with 13 in a single-line box or
        // other codes below 32.
        return true;
    }
    const bool inserts = ascii >= 32 || (ascii == 13 && plain_);
    if (inserts && !locked_) {
        const int selected = line_ ? int(line_->selectedText().size())
                                   : int(plain_->textCursor().selectedText().size());
        // Enter needs two places because Text holds it as CR LF. With MaxLength 5 and "abcd"
        // present, a letter fits but Enter is refused.
        if (roomFor(selected) < (ascii == 13 ? 2 : 1)) return true;   // full: refused
    }
    return false;
}

bool TextBox::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
        return handleKeyPress(static_cast<QKeyEvent*>(event));
    case QEvent::KeyRelease: {
        auto* e = static_cast<QKeyEvent*>(event);
        if (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) return false;
        int code = keyCode(e);
        emit keyUp(code, shiftState(e->modifiers()));
        return code == 0;
    }
    case QEvent::FocusIn: {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Switching windows or opening a popup is no move between controls, so neither gotFocus
        // nor, below, validate and lostFocus is raised.
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) break;
        if (property("ctlRefocusing").toBool()) {
            setProperty("ctlRefocusing", false);   // back after a cancelled Validate
            break;
        }
        emit gotFocus();
        break;
    }
    case QEvent::FocusOut: {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) break;
        bool cancel = false;
        emit validate(cancel);
        if (cancel) {
            // Tells the coming FocusIn that the focus is only returning, so that gotFocus is not
            // raised again; that branch clears the mark.
            setProperty("ctlRefocusing", true);
            // The focus is still changing while FocusOut is delivered, so taking it back waits for
            // the event loop. With the editor as context, the call is dropped if the editor is
            // destroyed first.
            QTimer::singleShot(0, editor(), [ed = editor()] { ed->setFocus(Qt::OtherFocusReason); });
            break;
        }
        emit lostFocus();
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        // Positions arrive relative to the watched widget, which may be the viewport; handlers get
        // them relative to the box, in twips.
        const QPoint p = static_cast<QWidget*>(watched)->mapTo(this, e->position().toPoint());
        const int button = vbButton(e->button());
        const int shift = shiftState(e->modifiers());
        if (event->type() == QEvent::MouseButtonPress) {
            emit mouseDown(button, shift, float(toTwips(p.x())), float(toTwips(p.y())));
        } else {
            emit mouseUp(button, shift, float(toTwips(p.x())), float(toTwips(p.y())));
            if (button == 1) emit click();
        }
        break;
    }
    case QEvent::MouseButtonDblClick:
        emit dblClick();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace ctl
