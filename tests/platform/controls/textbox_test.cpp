/*
 * Tests the text box by sending key events to its inner editor, and the indexed array that groups
 * such boxes. The box tests cover the length limit, handlers that alter or refuse a key, locking,
 * line breaks and visibility. The array tests cover lookup by index and by data field, and the
 * events the array passes on with the index of the box they came from.
 */
#include "platform/controls/textboxarray.h"

#include "helpers.h"
#include "platform/controls/keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <gtest/gtest.h>

using controls_test::errorOf;
using ctl::TextBox;
using ctl::TextBoxArray;

namespace {

// Delivers only the key press, directly to the editor. sendEvent returns after the event has been
// handled, so the text can be checked at once.
void type(TextBox& box, int qtKey, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier, text);
    QApplication::sendEvent(box.editor(), &press);
}

void typeText(TextBox& box, const QString& text) {
    // Qt's key codes for Latin letters are those of the capitals, so 'x' is sent with the code of
    // 'X' and the text "x". Digits and the full stop are unchanged by toUpper.
    for (QChar ch : text) type(box, ch.toUpper().unicode(), QString(ch));
}

} // namespace

TEST(TextBox, FitEditCutsOnlyTheInsertedPart) {
    const struct {
        const char* before;
        const char* after;
        int max;
        const char* fitted;
        int caret;
    } cases[] = {
        {"abc", "abXYZc", 5, "abXYc", 4},    // paste in the middle
        {"abc", "abcdef", 4, "abcd", 4},     // at the end
        {"abcdef", "abcdefg", 4, "abcdef", 6}, // already over (set by code): nothing more goes in
        {"abc", "aXc", 3, "aXc", 2},         // a replacement fits
        {"abc", "abcdef", 0, "abcdef", 6},   // no limit
    };
    for (const auto& c : cases) {
        // No case expects -1, so a call that leaves the caret unset fails.
        int caret = -1;
        EXPECT_EQ(TextBox::fitEdit(c.before, c.after, c.max, &caret), c.fitted) << c.after;
        EXPECT_EQ(caret, c.caret) << c.after;
    }
}

TEST(TextBox, MaxLengthBindsTypingPastingAndCode) {
    TextBox box;
    box.setMaxLength(4);
    typeText(box, "12345");
    EXPECT_EQ(box.Text(), "1234");

    auto* line = qobject_cast<QLineEdit*>(box.editor());
    ASSERT_NE(line, nullptr);
    line->setCursorPosition(2);
    // Deleting at 2 turns "1234" into "124", which leaves room for one character of the three
    // inserted next.
    line->del();
    line->insert("XYZ");   // as a paste does: cut to the room left
    EXPECT_EQ(box.Text(), "12X4");

    // Code is held to MaxLength too; changing MaxLength keeps the text.
    box.setText("ABCDEFG");
    EXPECT_EQ(box.Text(), "ABCD");
    box.setMaxLength(2);
    EXPECT_EQ(box.Text(), "ABCD");
    box.setMaxLength(0);
    box.setText("ABCDEFG");
    EXPECT_EQ(box.Text(), "ABCDEFG");
    EXPECT_EQ(errorOf([&] { box.setMaxLength(-1); }), 380);
}

TEST(TextBox, KeyHandlersCanChangeOrRefuseWhatIsTyped) {
    TextBox box;
    // Handlers get the code by reference, and the box goes on with the value they leave: "1.5x"
    // arrives as "1,5".
    QObject::connect(&box, &TextBox::keyPress, [](int& ascii) {
        if (ascii == '.') ascii = ',';   // decimal separator
        if (ascii == 'x') ascii = 0;     // refused
    });
    QObject::connect(&box, &TextBox::keyDown, [](int& code, int) {
        if (code == ctl::key::Delete) code = 0;
    });
    typeText(box, "1.5x");
    EXPECT_EQ(box.Text(), "1,5");
    // The caret goes to the start so that Delete has a character to remove; at the end of the text
    // the key would do nothing and the check would prove nothing.
    box.setSelStart(0);
    type(box, Qt::Key_Delete);
    EXPECT_EQ(box.Text(), "1,5");

    // Locked boxes still raise their key events but take no text.
    int keys = 0;
    // The first keyPress handler stays connected too, but it leaves '9' alone.
    QObject::connect(&box, &TextBox::keyPress, [&](int&) { ++keys; });
    box.setLocked(true);
    typeText(box, "9");
    EXPECT_EQ(box.Text(), "1,5");
    EXPECT_EQ(keys, 1);
}

TEST(TextBox, MultiLineKeepsLineBreaksAsCrLf) {
    TextBox box(nullptr, true);
    box.setText("WHERE A=1\r\n AND B=2");
    EXPECT_EQ(box.Text(), "WHERE A=1\r\n AND B=2");
    // CR and LF count as one character each, so five characters end right after the line break.
    box.setMaxLength(5);
    box.setText("123\r\n456");
    EXPECT_EQ(box.Text(), "123\r\n");
}

TEST(TextBox, VisibleIsTheControlsOwnSetting) {
    // Qt's own isVisible is false for a child of a window that is not shown, so Visible has to
    // answer from the box's setting.
    QWidget window;   // never shown
    TextBox box(&window);
    EXPECT_TRUE(box.Visible());
    box.setVisible(false);
    EXPECT_FALSE(box.Visible());
    box.setVisible(true);
    EXPECT_TRUE(box.Visible());
}

TEST(TextBoxArray, MembersByIndexWithGaps) {
    QWidget window;
    TextBoxArray fields("txtFields");
    const char* dataFields[] = {"IdInventario", "Fecha", "IdDeposito"};
    // Indexes 0, 2 and 9 take the names at 0, 1 and 2: i / 2 serves the first two, and 9 is mapped
    // by hand.
    for (int i : {0, 2, 9}) fields.load(i, &window)->setDataField(dataFields[i == 9 ? 2 : i / 2]);

    EXPECT_EQ(fields.Count(), 3);
    EXPECT_EQ(fields.LBound(), 0);
    EXPECT_EQ(fields.UBound(), 9);
    QList<int> order;
    for (TextBox* box : fields) order << box->Index();
    EXPECT_EQ(order, QList<int>({0, 2, 9}));
    EXPECT_EQ(fields[2].Name(), "txtFields");

    EXPECT_EQ(fields.IndiceCampo("fecha"), 2);
    EXPECT_EQ(fields.IndiceCampo("IDDEPOSITO"), 9);
    EXPECT_EQ(fields.IndiceCampo("obs"), -1);
    EXPECT_EQ(fields.IndiceCampo(""), -1);

    // 340 is raised for an index with no member, 360 for loading an index already in use.
    EXPECT_EQ(errorOf([&] { fields.item(1); }), 340);
    EXPECT_EQ(errorOf([&] { fields.load(2, &window); }), 360);

    // A member that goes away leaves the array.
    delete fields.find(2);
    EXPECT_FALSE(fields.exists(2));
    EXPECT_EQ(fields.Count(), 2);
}

TEST(TextBoxArray, RelaysEventsWithTheMembersIndex) {
    TextBoxArray fields("txtFields");
    QWidget window;
    fields.load(0, &window);
    TextBox* obs = fields.load(9, &window, true);
    QList<int> changed;
    QObject::connect(&fields, &TextBoxArray::change, [&](int i) { changed << i; });
    QObject::connect(&fields, &TextBoxArray::keyPress, [](int i, int& ascii) {
        // Capitals are forced on each member but 9, which shows that the handler can tell the
        // boxes apart and that its change reaches the box.
        if (i != 9) ascii = QChar(ascii).toUpper().unicode();
    });
    typeText(fields[0], "ab");
    typeText(*obs, "ab");
    EXPECT_EQ(fields[0].Text(), "AB");
    EXPECT_EQ(obs->Text(), "ab");
    // One change for each letter typed, in typing order.
    EXPECT_EQ(changed, QList<int>({0, 0, 9, 9}));
}
