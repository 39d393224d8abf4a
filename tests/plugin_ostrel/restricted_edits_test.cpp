// The restricted edits: which characters CAllowEdit and CRegexEdit take when
// typed, pasted or dropped, the length limit, and text set by the program.

#include "plugin/ostrel/restricted_edits.h"
#include "tests/ui/gui_test.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

namespace restricted_edits_test {

using ostrel::CAllowEdit;
using ostrel::CRegexEdit;

// Sends a key press for each code point with key code 0 and no modifier, so the edit can judge
// just the text. Going by code points keeps a surrogate pair in one press, and "\x03" arrives as a
// character, not as Ctrl+C.
void TypeText(QLineEdit& edit, const QString& text) {
    for (char32_t code : text.toUcs4()) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUcs4(&code, 1));
        QApplication::sendEvent(&edit, &press);
    }
}

// Overwrites the application's clipboard, which a test that checks it afterwards has to allow for.
// The text goes in at the cursor.
void Paste(QLineEdit& edit, const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    edit.paste();
}

// A drag that enters the edit and drops text at its end.
void Drop(QLineEdit& edit, const QString& text) {
    QMimeData mime;
    mime.setText(text);
    // One pixel inside the right edge, so the edit must be wider than its text for the drop to
    // land after the last character.
    const QPoint end(edit.width() - 1, edit.height() / 2);
    QDragEnterEvent enter(end, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&edit, &enter);
    QDropEvent drop(QPointF(end), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&edit, &drop);
}

class RestrictedEdits : public ::testing::Test {
protected:
    // Qt widgets need the application object before the first of them is built.
    void SetUp() override { guitest::App(); }
};

TEST_F(RestrictedEdits, AllowEditTakesLatinLettersDigitsAndSpaceHoweverTheyArrive) {
    const struct {
        const char* how;
        void (*put)(QLineEdit&, const QString&);
    } ways[] = {{"typed", TypeText}, {"pasted", Paste}, {"dropped", Drop}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        CAllowEdit edit;
        edit.resize(200, 20);
        // The Q behind the refused characters shows that refusal skips a character and does not
        // cut the rest. It also ends the "\x18" escape: a letter from A to F there would be read
        // as another hex digit.
        way.put(edit, QStringLiteral("Az 09-_&é가.\x03\x16\x18Q"));
        EXPECT_EQ(edit.text(), "Az 09Q");
    }
    CAllowEdit edit;
    // Text set by the program passes unfiltered: the hyphens and é stay.
    edit.setText(QStringLiteral("set-by-page é"));
    EXPECT_EQ(edit.text(), "set-by-page é");
    EXPECT_TRUE(edit.inputMethodHints() & Qt::ImhLatinOnly);
}

TEST_F(RestrictedEdits, AllowEditIgnoresTheClipboardShortcutsAndKeepsBackspace) {
    CAllowEdit edit;
    edit.setText(QStringLiteral("Dome1"));
    QGuiApplication::clipboard()->setText(QStringLiteral("XYZ"));
    // With all of "Dome1" selected, a cut would empty the edit and a copy would replace "XYZ" on
    // the clipboard.
    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_X, Qt::ControlModifier);
    QTest::keyClick(&edit, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), "Dome1");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "XYZ");
    // Drops the selection and puts the cursor at the end, otherwise Backspace would delete the
    // whole text and not just the "1".
    edit.end(false);
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), "Dome1");
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), "Dome");
}

TEST_F(RestrictedEdits, AnUpperCaseAllowEditShowsTypedAndPastedLettersInCapitals) {
    CAllowEdit edit;
    edit.SetUpperCase(true);
    TypeText(edit, QStringLiteral("ab-1"));
    EXPECT_EQ(edit.text(), "AB1");
    // The paste joins at the cursor after "AB1": the space is kept, "cd" is raised and "!" is
    // dropped.
    Paste(edit, QStringLiteral(" cd!"));
    EXPECT_EQ(edit.text(), "AB1 CD");
    edit.setText(QStringLiteral("lower"));
    EXPECT_EQ(edit.text(), "lower");
}

TEST_F(RestrictedEdits, RegexEditTakesMatchingCharactersUpToItsLength) {
    CRegexEdit edit(20);
    edit.resize(200, 20);
    // The pattern is tried on one character at a time, so it names a single letter, digit or white
    // space.
    edit.SetPattern("[a-zA-Z0-9]|\\s");
    TypeText(edit, QStringLiteral("Cam 1-é가_"));
    EXPECT_EQ(edit.text(), "Cam 1");
    EXPECT_TRUE(edit.Matches(U'\t'));  // white space, as a carriage return
    EXPECT_TRUE(edit.Matches(U'\r'));
    for (char32_t shortcut : {U'\x03', U'\x16', U'\x18'})
        EXPECT_FALSE(edit.Matches(shortcut));
    edit.clear();
    TypeText(edit, QStringLiteral("abcdefghijklmnopqrst"));
    ASSERT_EQ(edit.text().size(), 20);
    // The 21st character is refused, even over a selection.
    TypeText(edit, QStringLiteral("u"));
    // Replacing "abc" by "Z" would leave 18 characters, yet the key is refused, because the full
    // length counts before the selection is taken away.
    edit.setSelection(0, 3);
    TypeText(edit, QStringLiteral("Z"));
    EXPECT_EQ(edit.text(), "abcdefghijklmnopqrst");
    edit.end(false);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), "abcdefghijklmnopqrs");
    // Pasted and dropped text: the same rule, cut at the length.
    Paste(edit, QStringLiteral("&x-yz"));
    // One place is free after the Backspace. The filter runs before the cut: "&x-yz" becomes
    // "xyz", then "x". Cutting first would have kept just the "&" and added nothing.
    EXPECT_EQ(edit.text(), "abcdefghijklmnopqrsx");
    edit.clear();
    Drop(edit, QStringLiteral("a.b c"));
    EXPECT_EQ(edit.text(), "ab c");
    // The clipboard shortcuts type characters the pattern refuses.
    QGuiApplication::clipboard()->setText(QStringLiteral("zz"));
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), "ab c");
    // These 33 characters break both the limit of 20 and the pattern (the colon), and are still
    // kept whole.
    edit.setText(QStringLiteral("set by the page: more than twenty"));
    EXPECT_EQ(edit.text(), "set by the page: more than twenty");
}

}  // namespace restricted_edits_test
