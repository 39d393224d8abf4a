// CNumEdit's range correction and CFilterEdit's refused characters, typed and pasted.

#include "plugin/framework/edit_controls.h"

#include "tests/ui/gui_test.h"

#include <QClipboard>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace edit_controls_test {

using setup::CFilterEdit;
using setup::CNumEdit;

class EditControls : public ::testing::Test {
protected:
    void SetUp() override { guitest::App(); }
    // Typing that QTest's ASCII key table cannot express.
    static void TypeText(QWidget* edit, const QString& text) {
        for (char32_t code : text.toUcs4()) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUcs4(&code, 1));
            QApplication::sendEvent(edit, &press);
        }
    }
    // The text as the user left it after typing (the edit holds it as modified).
    static void Typed(QLineEdit& edit, const QString& text) { ui::SetUserText(&edit, text); }
    static void LoseFocus(QWidget* edit) {
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(edit, &out);
    }
};

TEST_F(EditControls, NumEditCorrectsTheTextIntoItsRangeWhenItLosesTheFocus) {
    const struct {
        int minimum, maximum;
        QString typed, shown;
    } cases[] = {
        {1, 180, "0", "1"},
        {1, 180, "999", "180"},
        {1, 180, "abc", "1"},      // "0" first, then the minimum
        {1, 180, "", ""},          // the text it was left with: no edit
        {1, 180, " 42 ", " 42 "},  // in range: left exactly as typed
        {1, 180, "-5", "1"},
        {0, 65535, "", ""},  // 0 is in range
        {0, 65535, "x", "0"},
        {0, 65535, "  Z9", "0"},  // letters count after the blanks are trimmed
        {1, 30, "12abc", "12abc"},
        {1, 30, "45abc", "30"},
        {0, 100, QString::fromUtf8("\xea\xb0\x80\xeb\x82\x98"),
         QString::fromUtf8("\xea\xb0\x80\xeb\x82\x98")},
        {5, 100, QString::fromUtf8("\xea\xb0\x80"), "5"},  // not a Latin letter: only the range decides
        {0, 65535, "99999999999", "65535"},
        {-10, 10, "+7", "+7"},
    };
    for (const auto& c : cases) {
        CNumEdit edit(c.minimum, c.maximum);
        EXPECT_EQ(edit.text(), QString()) << "the constructor leaves the text alone";
        Typed(edit, c.typed);
        LoseFocus(&edit);
        EXPECT_EQ(edit.text(), c.shown) << c.typed.toStdString() << " in " << c.minimum << ".." << c.maximum;
    }
}

TEST_F(EditControls, NumEditSetRangeCorrectsWithoutTheLetterRule) {
    CNumEdit edit(1, 10);
    edit.setText("10");
    edit.SetRange(30, 102400);
    EXPECT_EQ(edit.text(), "30");
    EXPECT_EQ(edit.Minimum(), 30);
    EXPECT_EQ(edit.Maximum(), 102400);
    edit.setText("500");
    edit.SetRange(30, 102400);
    EXPECT_EQ(edit.text(), "500");
    // Letters are reset to "0" on a focus change only; here the value 0 is in range.
    Typed(edit, "abc");
    edit.SetRange(0, 10);
    EXPECT_EQ(edit.text(), "abc");
    LoseFocus(&edit);
    EXPECT_EQ(edit.text(), "0");
    // A range change corrects a text the page set too: the user changed what the range depends on.
    edit.setText("075");
    edit.SetRange(1, 24);
    EXPECT_EQ(edit.text(), "24");
}

// Moving the focus is not an edit: a text the page set (a device's value) is left as it came, however
// often the focus passes, and so is the same text typed anew; once the user leaves another text,
// leaving corrects it. A correction is the program's text again.
TEST_F(EditControls, NumEditCorrectsOnlyWhatTheUserEdited) {
    const struct {
        int minimum, maximum;
        QString shown, typed, corrected;
    } cases[] = {
        {1, 24, "075", "075", "075"},     {1, 24, "075", "75", "24"},
        {1, 100, "-3", "-3", "-3"},       {1024, 65535, "05000", "0500", "1024"},
        {0, 23, "25", "25", "25"},        {0, 59, "99999", "99999", "99999"},
        {0, 65535, "zebra", "x", "0"},    {1, 30, " 7 ", "", "1"},
        {0, 65535, "", "65536", "65535"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown.toStdString() + " in " + std::to_string(c.minimum) + ".." +
                     std::to_string(c.maximum));
        CNumEdit edit(c.minimum, c.maximum);
        edit.setText(c.shown);
        for (int pass = 0; pass < 2; ++pass) {
            LoseFocus(&edit);
            EXPECT_EQ(edit.text(), c.shown);
        }
        edit.selectAll();
        QTest::keyClick(&edit, Qt::Key_Delete);
        QTest::keyClicks(&edit, c.typed);
        LoseFocus(&edit);
        EXPECT_EQ(edit.text(), c.corrected);
        if (c.corrected != c.typed) {
            EXPECT_FALSE(edit.isModified());
        }
        // The page shows a new value: that one is the device's again.
        edit.setText(c.shown);
        LoseFocus(&edit);
        EXPECT_EQ(edit.text(), c.shown);
    }
    // An edit undone is the page's text again.
    CNumEdit edit(1, 24);
    edit.setText("075");
    QTest::keyClicks(&edit, "9");
    QTest::keyClick(&edit, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(edit.text(), "075");
    LoseFocus(&edit);
    EXPECT_EQ(edit.text(), "075");
    // What a digits-only edit kept of a paste is still the user's.
    edit.SetDigitsOnly();
    edit.setText("");
    QGuiApplication::clipboard()->setText("9x9");
    edit.paste();
    ASSERT_EQ(edit.text(), "99");
    LoseFocus(&edit);
    EXPECT_EQ(edit.text(), "24");
}

TEST_F(EditControls, FilterEditDropsRefusedCharactersAsTheyAreTyped) {
    CFilterEdit edit;
    QTest::keyClicks(&edit, "a<b>c&d|e");
    EXPECT_EQ(edit.text(), "abcde");
    // The query's own characters are refused as well.
    edit.clear();
    QTest::keyClicks(&edit, "k=v%20+w");
    EXPECT_EQ(edit.text(), "kv20w");
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), "kv20");

    CFilterEdit free(nullptr, CFilterEdit::Refused::QueryOnly);
    QTest::keyClicks(&free, "<a|b>&=%+");
    EXPECT_EQ(free.text(), "<a|b>");

    // Text that is percent-encoded on its way keeps the query's characters.
    CFilterEdit encoded(nullptr, CFilterEdit::Refused::Encoded);
    QTest::keyClicks(&encoded, "<a|b>&=%+ c");
    EXPECT_EQ(encoded.text(), "ab=%+ c");
}

TEST_F(EditControls, FilterEditTableAndWideCharacters) {
    CFilterEdit edit;
    EXPECT_FALSE(edit.AddFilterChar(255));
    EXPECT_FALSE(edit.AddFilterChar(300));
    EXPECT_FALSE(edit.IsRefused(255));
    EXPECT_TRUE(edit.AddFilterChar('x'));
    for (unsigned code = 129; code <= 254; ++code)
        edit.AddFilterChar(code);
    edit.SetRefuseWide(true);
    const struct {
        char32_t code;
        bool refused;
    } cases[] = {{U'a', false}, {U'x', true},  {U'<', true},  {0x80, false},  {0x81, true},  {0xE9, true},
                 {0xFE, true},  {0xFF, false}, {0x100, true}, {0x4E2D, true}, {U'\b', false}};
    for (const auto& c : cases)
        EXPECT_EQ(edit.IsRefused(c.code), c.refused) << std::hex << static_cast<unsigned>(c.code);
    TypeText(&edit, QString::fromUtf8("a\xc3\xa9\xc3\xbf\xe4\xb8\xadx"));
    EXPECT_EQ(edit.text(), QString::fromUtf8("a\xc3\xbf"));
}

TEST_F(EditControls, FilterEditFiltersWhatIsPastedButNotWhatThePageSet) {
    CFilterEdit edit;
    edit.setText("x&y");  // a device value: shown and kept as it is
    edit.setCursorPosition(1);
    QGuiApplication::clipboard()->setText("1&2=3%4+5<6");
    edit.paste();
    EXPECT_EQ(edit.text(), "x123456&y");
    EXPECT_EQ(edit.cursorPosition(), 7);
    // A paste over a selection.
    edit.setSelection(0, 3);
    QGuiApplication::clipboard()->setText("|z|");
    edit.paste();
    EXPECT_EQ(edit.text(), "z3456&y");
    // Pasting only refused characters inserts nothing.
    edit.setCursorPosition(0);
    QGuiApplication::clipboard()->setText("&&==");
    edit.paste();
    EXPECT_EQ(edit.text(), "z3456&y");
}

TEST_F(EditControls, DigitsOnlyNumEditRefusesEverythingElseTypedOrPasted) {
    CNumEdit edit(1, 999);
    edit.SetDigitsOnly();
    QTest::keyClicks(&edit, "1a2&b=3 ");
    EXPECT_EQ(edit.text(), "123");
    QGuiApplication::clipboard()->setText("4&x=5");
    edit.paste();
    EXPECT_EQ(edit.text(), "12345");
    // A value the page shows stays as it came; the range applies when the user leaves what they typed.
    edit.setText("12abc");
    EXPECT_EQ(edit.text(), "12abc");
    edit.setText("1500");
    LoseFocus(&edit);
    EXPECT_EQ(edit.text(), "1500");
    edit.end(false);
    QTest::keyClicks(&edit, "0");
    LoseFocus(&edit);
    EXPECT_EQ(edit.text(), "999");
}

TEST_F(EditControls, TypingLimitKeepsALongerTextThePageSet) {
    CFilterEdit edit;
    edit.SetTypingLimit(6);
    QTest::keyClicks(&edit, "ABCDEFGH");
    EXPECT_EQ(edit.text(), "ABCDEF");
    edit.clear();
    QGuiApplication::clipboard()->setText("12&345678");
    edit.paste();
    EXPECT_EQ(edit.text(), "123456") << "refused characters do not count";

    edit.setText("LONG TITLE");  // from the device: shown whole
    EXPECT_EQ(edit.text(), "LONG TITLE");
    edit.end(false);
    QTest::keyClicks(&edit, "X");
    EXPECT_EQ(edit.text(), "LONG TITLE") << "nothing more fits";
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), "LONG TITL");
    edit.selectAll();
    QTest::keyClicks(&edit, "new title");
    EXPECT_EQ(edit.text(), "new ti");
}

TEST_F(EditControls, TemplateEntriesMakeTheControls) {
    ui::Dialog dialog(ui::DialogTemplate{
        1,
        {},
        0,
        0,
        {setup::FilterEditSpec(10, ui::kPassword), setup::NumEditSpec(11, 1, 30),
         setup::FilterEditSpec(12, ui::kHidden), setup::NumEditSpec(13, 1, 255, ui::kNumber)}});
    dialog.Create();
    auto* password = dialog.Item<CFilterEdit>(10);
    ASSERT_NE(password, nullptr);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    auto* number = dialog.Item<CNumEdit>(11);
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->Maximum(), 30);
    EXPECT_FALSE(dialog.Item<CFilterEdit>(12)->isVisibleTo(&dialog));
    // Digits only with ui::kNumber; without it anything can be typed.
    QTest::keyClicks(number, "2x");
    EXPECT_EQ(number->text(), "2x");
    QTest::keyClicks(dialog.Item<CNumEdit>(13), "2x5");
    EXPECT_EQ(dialog.Item<CNumEdit>(13)->text(), "25");
}

}  // namespace edit_controls_test
