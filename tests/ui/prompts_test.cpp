// Message boxes, task dialogs and file dialogs: the button and icon tables,
// the hook that tests answer through, and the real windows behind it.

#include "platform/ui/prompts.h"

#include "platform/ui/popup_place.h"
#include "platform/ui/window.h"
#include "tests/support/process.h"
#include "tests/ui/fit_checks.h"
#include "tests/ui/gui_test.h"

#include <QFileDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace prompts_test {

using Buttons = std::vector<ui::PromptButton>;

// Fixture for the tests that make widgets or may open real boxes. Qt needs its application object
// before the first QWidget is built, and SetUp runs ahead of each test body, so a body can create
// windows at once.
class PromptTest : public ::testing::Test {
protected:
    void SetUp() override { guitest::App(); }
};

// The low hex digit of a type code picks the buttons and the next digit the icon, each on its own.
// 0x12 splits into 2, which gives Abort, Retry, Ignore, and 1, which gives the error icon; 0x35
// splits into 5, Retry and Cancel, and 3, the warning icon.
TEST_F(PromptTest, ButtonSetsAndIconsFollowTheTypeCode) {
    const ui::PromptButton ok{1, "OK"}, cancel{2, "Cancel"}, abort{3, "Abort"}, retry{4, "Retry"};
    const ui::PromptButton ignore{5, "Ignore"}, yes{6, "Yes"}, no{7, "No"};
    const struct {
        unsigned type;
        // Empty where the low digit names no button set for a task dialog, as in 0x4F and 0x57.
        Buttons task;
        ui::PromptIcon taskIcon;
        // Kept apart from taskIcon because the two kinds of prompt differ at icon digit 2: for
        // 0x23 a message box shows a question mark and a task dialog shows no icon.
        ui::PromptIcon boxIcon;
    } cases[] = {
        {0x00, {ok}, ui::PromptIcon::None, ui::PromptIcon::None},
        {0x01, {ok, cancel}, ui::PromptIcon::None, ui::PromptIcon::None},
        {0x12, {abort, retry, ignore}, ui::PromptIcon::Error, ui::PromptIcon::Error},
        {0x23, {yes, no, cancel}, ui::PromptIcon::None, ui::PromptIcon::Question},
        {0x44, {yes, no}, ui::PromptIcon::Information, ui::PromptIcon::Information},
        {0x35, {retry, cancel}, ui::PromptIcon::Warning, ui::PromptIcon::Warning},
        {0x4F, {}, ui::PromptIcon::Information, ui::PromptIcon::Information},
        {0x57, {}, ui::PromptIcon::None, ui::PromptIcon::None},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ui::TaskDialogButtons(c.type), c.task) << std::hex << c.type;
        EXPECT_EQ(ui::TaskDialogIcon(c.type), c.taskIcon) << std::hex << c.type;
        EXPECT_EQ(ui::MessageBoxIcon(c.type), c.boxIcon) << std::hex << c.type;
        const Buttons box = ui::MessageBoxButtons(c.type);
        // The two kinds of prompt share a button set only where the task dialog has one. For a
        // code without one the message box still has buttons of its own, so comparing it with the
        // empty set would fail.
        if (!c.task.empty()) {
            EXPECT_EQ(box, c.task) << std::hex << c.type;
        }
    }
    // A low digit with no set gives a message box a plain OK, so it can still be answered.
    EXPECT_EQ(ui::MessageBoxButtons(0x0F), Buttons{ok});
    EXPECT_EQ(ui::MessageBoxButtons(0x06), (Buttons{cancel, {10, "Try Again"}, {11, "Continue"}}));
}

// Records every prompt and answers from a script.
class ScriptedPrompts : public ui::PromptHook {
public:
    std::vector<ui::MessageBoxRequest> boxes;
    std::vector<ui::TaskDialogRequest> tasks;
    std::vector<ui::FileDialogRequest> files;
    // The one answer all three kinds of prompt return until a test changes it, so set it before
    // the call it is meant for.
    int answer = ui::kIdOk;
    // The file name handed out by FileDialog, and only while answer is kIdOk.
    QString path;

    int MessageBox(const ui::MessageBoxRequest& r) override {
        // The request is stored by value, so a test can read its fields after the prompt has
        // returned.
        boxes.push_back(r);
        return answer;
    }
    int TaskDialog(const ui::TaskDialogRequest& r) override {
        tasks.push_back(r);
        return answer;
    }
    int FileDialog(const ui::FileDialogRequest& r, QString* out) override {
        files.push_back(r);
        // A cancelled dialog leaves the caller's string untouched.
        if (answer == ui::kIdOk) *out = path;
        return answer;
    }
};

TEST_F(PromptTest, HookSeesEveryPromptAndChoosesTheAnswer) {
    ScriptedPrompts script;
    // SetPromptHook returns the hook it replaces, and nullptr stands for the real dialogs.
    // Anything else here would mean an earlier test had left its hook in place.
    EXPECT_EQ(ui::SetPromptHook(&script), nullptr) << "the real dialogs were installed";
    ui::Wnd owner;

    // An answer other than the default, so the check below shows that the script's value came
    // back.
    script.answer = ui::kIdNo;
    ui::TaskDialogRequest ask;
    ask.owner = &owner;
    ask.title = "Maintenance";
    ask.mainInstruction = "Do you want to restart 3 devices?";
    ask.content = "The devices cannot be reached while they restart.";
    ask.type = 0x44;
    EXPECT_EQ(ui::TaskDialog(ask), ui::kIdNo);
    ASSERT_EQ(script.tasks.size(), 1u);
    EXPECT_EQ(script.tasks[0].owner, &owner);
    EXPECT_EQ(script.tasks[0].mainInstruction, ask.mainInstruction);
    EXPECT_EQ(script.tasks[0].type, 0x44u);
    // The request above sets no width, so this is the default that callers get.
    EXPECT_EQ(script.tasks[0].width, 430);

    script.answer = ui::kIdOk;
    EXPECT_EQ(ui::MessageBox(&owner, "Update complete.", "Corvexa"), ui::kIdOk);
    ASSERT_EQ(script.boxes.size(), 1u);
    EXPECT_EQ(script.boxes[0].text, "Update complete.");
    // The call gave no type, so the box falls back to a plain OK without an icon.
    EXPECT_EQ(script.boxes[0].type, ui::kMbOk);

    script.path = "/tmp/devices.csv";
    ui::FileDialogRequest save;
    save.save = true;
    save.defaultExt = "csv";
    save.filter = "CSV Files (*.csv)|*.csv||";
    save.flags = ui::kOfnHideReadOnly | ui::kOfnOverwritePrompt;
    QString chosen;
    EXPECT_EQ(ui::FileDialog(save, &chosen), ui::kIdOk);
    EXPECT_EQ(chosen, "/tmp/devices.csv");
    ASSERT_EQ(script.files.size(), 1u);
    // The two flags set above reach the hook unchanged and combined in one number.
    EXPECT_EQ(script.files[0].flags, 0x6u);
    script.answer = ui::kIdCancel;
    // The string still holds the path from the first call; without clearing it, the check that a
    // cancelled dialog gives no name would fail.
    chosen.clear();
    EXPECT_EQ(ui::FileDialog(save, &chosen), ui::kIdCancel);
    EXPECT_TRUE(chosen.isEmpty());

    // Passing nullptr brings the real dialogs back and returns the script; the second call shows
    // that no hook is left. The script is a local object, so the hook has to be out before this
    // function ends, and the tests of real boxes need it gone too.
    EXPECT_EQ(ui::SetPromptHook(nullptr), &script);
    EXPECT_EQ(ui::SetPromptHook(nullptr), nullptr);
}

// Searches the whole tree below the widget, so labels nested in inner containers count too. Labels
// without text, such as one that only shows a pixmap, are left out.
QStringList LabelTexts(QWidget* w) {
    QStringList texts;
    for (QLabel* label : w->findChildren<QLabel*>())
        if (!label->text().isEmpty()) texts << label->text();
    return texts;
}

// The prompt call returns only once the box is answered, so the callback that answers it is
// registered first. It copies what it sees into locals, and the checks on them run after the call
// has returned.
TEST_F(PromptTest, RealTaskDialogShowsItsTextsAndAnswersByButtonOrEscape) {
    ui::TaskDialogRequest ask;
    ask.title = "Maintenance";
    ask.mainInstruction = "Do you want to reset 2 devices?";
    ask.content = "All settings except the network settings return to their defaults.";
    ask.type = 0x44;

    QStringList shown;
    QString title;
    int width = 0;
    // Starts as true so that the check for a missing OK button fails if the callback never ran.
    bool hasOk = true;
    guitest::WhenModal([&](QWidget* w) {
        shown = LabelTexts(w);
        title = w->windowTitle();
        width = w->width();
        hasOk = ui::FindControl(w, ui::kIdOk) != nullptr;
        ui::FindControlAs<QPushButton>(w, ui::kIdNo)->click();
    });
    EXPECT_EQ(ui::TaskDialog(ask), ui::kIdNo);
    EXPECT_EQ(title, "Maintenance");
    EXPECT_TRUE(shown.contains(ask.mainInstruction));
    EXPECT_TRUE(shown.contains(ask.content));
    EXPECT_EQ(width, 430);
    EXPECT_FALSE(hasOk);

    guitest::WhenModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    EXPECT_EQ(ui::TaskDialog(ask), ui::kIdCancel)
        << "Escape cancels a task dialog even without a Cancel button";

    // With no buttons from the type code the dialog supplies the OK clicked below; otherwise the
    // box could not be answered by a button.
    ask.type = 0x07;  // no button set: the dialog's own OK
    guitest::WhenModal([](QWidget* w) { ui::FindControlAs<QPushButton>(w, ui::kIdOk)->click(); });
    EXPECT_EQ(ui::TaskDialog(ask), ui::kIdOk);
}

// Three cases of Escape on a message box: with Yes and No alone it does nothing, with a single OK
// it counts as OK, and with a Cancel button it counts as Cancel.
TEST_F(PromptTest, RealMessageBoxTakesEscapeOnlyWhenItHasAWayOut) {
    bool openAfterEscape = false;
    guitest::WhenModal([&](QWidget* w) {
        QTest::keyClick(w, Qt::Key_Escape);
        // Read before the click on Yes, which closes the box. That click is needed because Escape
        // leaves this box open and the call would not return.
        openAfterEscape = w->isVisible();
        ui::FindControlAs<QPushButton>(w, ui::kIdYes)->click();
    });
    EXPECT_EQ(ui::MessageBox(nullptr, "Continue?", "Corvexa", ui::kMbYesNo | ui::kMbIconQuestion),
              ui::kIdYes);
    EXPECT_TRUE(openAfterEscape);

    guitest::WhenModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    EXPECT_EQ(ui::MessageBox(nullptr, "Done.", "Corvexa", ui::kMbOk), ui::kIdOk);
    guitest::WhenModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    EXPECT_EQ(ui::MessageBox(nullptr, "Retry?", "Corvexa", ui::kMbRetryCancel), ui::kIdCancel);
}

// A window that speaks another language gives its message boxes, and those of the windows inside it,
// their buttons in that language; a box of no such window keeps the English ones.
TEST_F(PromptTest, ButtonsSpeakTheLanguageOfTheOwnersWindow) {
    QWidget window;
    // The box is later asked for by this inner widget, while the texts are set on the window
    // around it, so the lookup has to climb from the owner through its parents.
    QWidget page(&window);
    ui::SetPromptButtonTexts(
        &window, {{ui::kIdYes, QString::fromUtf8("예")}, {ui::kIdNo, QString::fromUtf8("아니요")}});
    QStringList texts;
    guitest::WhenModal([&](QWidget* w) {
        // The buttons are found by id, not by caption, so the changed texts do not affect which
        // answer a click gives.
        for (int id : {ui::kIdYes, ui::kIdNo})
            texts << ui::FindControlAs<QPushButton>(w, id)->text();
        ui::FindControlAs<QPushButton>(w, ui::kIdNo)->click();
    });
    EXPECT_EQ(ui::MessageBox(&page, "Leave?", "NVR", ui::kMbYesNo), ui::kIdNo);
    EXPECT_EQ(texts, QStringList({QString::fromUtf8("예"), QString::fromUtf8("아니요")}));
    // Buttons it was given no text for stay as they are.
    EXPECT_EQ(ui::InOwnersLanguage(&page, ui::MessageBoxButtons(ui::kMbOkCancel)),
              ui::MessageBoxButtons(ui::kMbOkCancel));
    // Without an owner there is no window to take a language from, and the list comes back as it
    // went in.
    EXPECT_EQ(ui::InOwnersLanguage(nullptr, ui::MessageBoxButtons(ui::kMbYesNo)),
              ui::MessageBoxButtons(ui::kMbYesNo));
}

// Nothing lies under the buttons but the window's own margin, whatever widens the box or wraps its
// text, and the box is of fixed size, so no window manager adds a resize handle under it.
TEST_F(PromptTest, RealPromptsEndJustUnderTheirButtons) {
    // Long enough to wrap, and its path has no space at which a line could break.
    const QString longText = QStringLiteral(
        "An unexpected error occurred while accessing "
        "/home/user/.config/corvexa/config. The file could not be written.");
    const struct {
        const char* name;
        // Runs one prompt to its end. The returned id does not matter here, since the box is
        // measured while it is open.
        std::function<int()> ask;
    } cases[] = {
        {"short text", [] { return ui::MessageBox(nullptr, "Done.", "Corvexa", ui::kMbOk); }},
        {"caption wider than the text",
         [] {
             return ui::MessageBox(nullptr, "Saved.", "Multiple device setup of every selected camera",
                                   ui::kMbOk | ui::kMbIconInformation);
         }},
        {"wrapped text",
         [&] { return ui::MessageBox(nullptr, longText, "Corvexa", ui::kMbYesNo | ui::kMbIconError); }},
        {"task dialog of a set width",
         [&] {
             ui::TaskDialogRequest ask;
             ask.title = "Maintenance";
             ask.mainInstruction = "Do you want to reset 2 devices?";
             ask.content = longText;
             ask.type = 0x44;
             ask.width = 430;
             return ui::TaskDialog(ask);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Stays at -1 if the callback never ran, which tells a box that never showed from one with
        // no gap at all.
        int gap = -1, margin = -1;
        bool fixed = false;
        std::vector<std::string> cut;
        guitest::WhenModal([&](QWidget* w) {
            // Equal minimum and maximum sizes are what make a window fixed in Qt; comparing them
            // with the actual size also shows that the layout settled on it.
            fixed = w->minimumSize() == w->maximumSize() && w->minimumSize() == w->size();
            int bottom = 0;
            // QRect::bottom() is the last row inside the rectangle, hence the + 1. A button at y
            // 100 that is 26 high has bottom() 125 and ends at 126; in a box 135 high the gap is
            // then 9. The lowest button counts.
            for (const QPushButton* button : w->findChildren<QPushButton*>())
                bottom = std::max(bottom, button->geometry().bottom() + 1);
            gap = w->height() - bottom;
            margin = w->layout()->contentsMargins().bottom();
            cut = guitest::UnreadableParts(w);
            guitest::SaveWindowPicture(w, std::string("prompt-") + c.name);
            // All measuring and the picture come before this, as Escape may close the box. The
            // message box with Yes and No ignores Escape and is closed by its Yes button instead;
            // the fallback to OK serves a box that has no Yes.
            QTest::keyClick(w, Qt::Key_Escape);
            if (w->isVisible())
                ui::FindControlAs<QPushButton>(w, ui::FindControl(w, ui::kIdYes) ? ui::kIdYes : ui::kIdOk)
                    ->click();
        });
        c.ask();
        ASSERT_GE(gap, 0) << "the box never showed";
        // The layout's own bottom margin is allowed, plus the small tolerance the other fit checks
        // use; more than that means empty space under the buttons.
        EXPECT_LE(gap, margin + guitest::kFitAllowance);
        EXPECT_TRUE(fixed) << "a window manager gives a resizable box a handle under its buttons";
        EXPECT_TRUE(cut.empty()) << guitest::FaultLines(cut);
    }
}

// A conflict's text is shown whole in a task dialog of a set width, however it is made: a name without
// a space wider than the box, one wider than the screen (it scrolls), a heading of several lines, and a
// list taller than the screen.
TEST_F(PromptTest, RealTaskDialogsShowALongConflictTextWhole) {
    // One unbroken word of 60 letters, and below one of 400, leave word wrap no place to break, so
    // the box has to widen or scroll.
    const QString longName = QString(60, u'x');
    const QString endlessName = QString(400, u'x');
    QStringList lines;
    for (int i = 1; i <= 60; ++i)
        lines << QStringLiteral("User \"cam%1\": level now Operator").arg(i);
    const struct {
        const char* name;
        QString heading, content;
    } cases[] = {
        {"a name without a space", QStringLiteral("Not saved: another client changed these meanwhile."),
         QStringLiteral("User \"%1\": level now Operator\n\nNothing was saved.").arg(longName)},
        {"a name without a space wider than the screen",
         QStringLiteral("Not saved: another client changed these meanwhile."),
         QStringLiteral("User \"%1\": level now Operator").arg(endlessName)},
        {"a long heading",
         QStringLiteral("Another client changed these settings on the device meanwhile. ").repeated(6),
         QStringLiteral("Time zone: now (GMT+05:45) Kathmandu")},
        {"a clock's conflict",
         QStringLiteral("Another client changed these settings on the device meanwhile. Nothing was saved."),
         QStringLiteral(
             "Date / Time: now 2026/12/18 07:33:33, Time zone (GMT+05:45) Kathmandu\n\nYour changes "
             "stay on the page, marked. Save again to write them over the device's settings.")},
        {"a list taller than the screen",
         QStringLiteral("Not saved: another client changed these meanwhile."),
         lines.join(u'\n') + QStringLiteral("\n\nYour changes stay on the page.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> cut;
        QRect frame, free;
        bool headingWhole = false, contentWhole = false;
        guitest::WhenModal([&](QWidget* w) {
            frame = w->frameGeometry();
            free = w->screen()->availableGeometry();
            for (const QLabel* label : w->findChildren<QLabel*>()) {
                // The flags gather over all labels, since heading and content may sit in different
                // ones. The comparison is exact, so an elided text or an added line break would
                // not count as whole.
                headingWhole |= label->text() == c.heading;
                contentWhole |= label->text() == c.content;
            }
            cut = guitest::UnreadableParts(w);
            guitest::SaveWindowPicture(w, std::string("prompt-whole-") + c.name);
            // Enough to end the call even with only an OK button, because a task dialog takes
            // Escape whatever its buttons are.
            QTest::keyClick(w, Qt::Key_Escape);
        });
        ui::TaskDialogRequest ask;
        ask.title = "Message";
        ask.mainInstruction = c.heading;
        ask.content = c.content;
        ask.type = ui::kMbOk | ui::kMbIconWarning;
        // The set width must not cut a text that needs more room; the list of unreadable parts has
        // to stay empty at this width too.
        ask.width = 430;
        ui::TaskDialog(ask);
        EXPECT_TRUE(headingWhole && contentWhole) << "a text was changed on its way into the box";
        EXPECT_TRUE(cut.empty()) << guitest::FaultLines(cut);
        EXPECT_TRUE(free.contains(frame))
            << "the box leaves the screen: " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
            << frame.height() << " on " << free.width() << "x" << free.height();
    }
}

// A result that lists a thousand failures keeps its box on the screen: title bar and buttons inside the
// screen's free area, the text whole and scrolling in its place; a short text does not scroll.
TEST_F(PromptTest, RealPromptsFitTheScreenAndScrollALongText) {
    QStringList failures;
    // 1265 lines of one text, far more than fit on a screen at a readable size.
    for (int i = 1; i <= 1265; ++i)
        failures << QStringLiteral(
                        "Profile %1: AddVideoEncoderConfiguration failed (SOAP fault: not allowed)")
                        .arg(i);
    const QString longList = failures.join(u'\n');
    const struct {
        const char* name;
        std::function<int()> ask;
        QString text;
        bool scrolls;
    } cases[] = {
        {"task dialog listing failures",
         [&] {
             ui::TaskDialogRequest ask;
             ask.title = "Error";
             ask.mainInstruction = "Some settings were not saved.";
             ask.content = longList;
             // Button digit 0 and icon digit 1: a single OK with the error icon.
             ask.type = 0x10;
             return ui::TaskDialog(ask);
         },
         longList, true},
        {"message box listing failures",
         [&] { return ui::MessageBox(nullptr, longList, "Corvexa", ui::kMbOk | ui::kMbIconError); }, longList,
         true},
        {"short text", [] { return ui::MessageBox(nullptr, "Done.", "Corvexa", ui::kMbOk); }, "Done.", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QRect frame, client, free, ok;
        // All start as false, so a box that never showed fails at the check of shown rather than
        // passing with empty rectangles.
        bool okShown = false, scrolled = false, whole = false, shown = false;
        guitest::WhenModal([&](QWidget* w) {
            shown = true;
            frame = w->frameGeometry();
            client = w->geometry();
            free = w->screen()->availableGeometry();
            auto* button = ui::FindControlAs<QPushButton>(w, ui::kIdOk);
            okShown = button != nullptr && button->isVisible();
            // The button may sit in an inner container, so its corner is mapped to the box's
            // coordinates; the check after the call compares it with the box's client size in the
            // same coordinates.
            if (button != nullptr) ok = QRect(button->mapTo(w, QPoint(0, 0)), button->size());
            for (const QLabel* label : w->findChildren<QLabel*>())
                whole |= label->text() == c.text;
            for (QScrollArea* area : w->findChildren<QScrollArea*>()) {
                QScrollBar* bar = area->verticalScrollBar();
                // A scroll bar has a range above 0 only when the content is taller than the
                // visible part, so this tells real scrolling from a scroll area that is merely
                // there.
                scrolled |= bar->maximum() > 0;
                // Scrolled to the end before the picture is saved, so the picture shows the last
                // lines of the text.
                bar->setValue(bar->maximum());
            }
            guitest::SaveWindowPicture(w, std::string("prompt-fit-") + c.name);
            bool clicked = false;
            if (button != nullptr) {
                // Records whether the mouse click really reached the button; a disabled one, for
                // example, would not emit the signal.
                QObject::connect(button, &QPushButton::clicked, [&clicked] { clicked = true; });
                QTest::mouseClick(button, Qt::LeftButton);
            }
            // Never left open when OK could not be clicked.
            if (!clicked) QTest::keyClick(w, Qt::Key_Escape);
        });
        // The call opens the box and fills the locals from the callback, so it must come before
        // every check below.
        EXPECT_EQ(c.ask(), ui::kIdOk) << "OK answers";
        ASSERT_TRUE(shown);
        // The band starts at the frame's top and has at least the assumed title bar height even
        // when the window has no frame, so the title bar's room is counted along with the box.
        EXPECT_TRUE(free.contains(frame.united(ui::TitleBarBand(frame, client))))
            << frame.height() << " px high at " << frame.y() << " on a screen of " << free.height();
        EXPECT_TRUE(okShown);
        EXPECT_TRUE(QRect(QPoint(0, 0), client.size()).contains(ok)) << "OK lies inside the box";
        EXPECT_TRUE(whole) << "the whole text is in the box";
        // Checked both ways: the long lists must scroll, and the short text must not.
        EXPECT_EQ(scrolled, c.scrolls);
    }
}

TEST_F(PromptTest, RealSaveDialogAddsTheDefaultExtension) {
    testsupport::TempDir dir;
    ui::FileDialogRequest save;
    save.save = true;
    save.defaultExt = "csv";
    save.filter = "CSV Files (*.csv)|*.csv||";
    save.folder = QString::fromStdString(dir.Path());
    QStringList filters;
    guitest::WhenModal([&](QWidget* w) {
        // The test works on Qt's own dialog widgets. A failed ASSERT in this lambda leaves only
        // the lambda, not the test around it.
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        filters = dialog->nameFilters();
        // Qt's own object name for the name field of its non-native file dialog.
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        // Typed without an extension, so the .csv in the result can only come from defaultExt.
        name->setText("devices");
        // accept() is protected in QFileDialog but public in QDialog. Being virtual, it still runs
        // the file dialog's version, which takes up the typed name.
        static_cast<QDialog*>(dialog)->accept();
    });
    QString chosen;
    EXPECT_EQ(ui::FileDialog(save, &chosen), ui::kIdOk);
    EXPECT_EQ(chosen, QString::fromStdString(dir.File("devices.csv")));
    EXPECT_EQ(filters, QStringList{"CSV Files (*.csv)"});
}

// Works on strings alone, so it needs no application object and no fixture. The input is pairs of
// label and patterns between bars: "Firmware|*.img;*.bin" becomes "Firmware (*.img *.bin)", with
// semicolons turned into the spaces Qt expects. A label that already ends in its pattern, as the
// CSV one does, does not get it twice, and the closing bars may be missing.
TEST(PromptFilters, BarSeparatedFilterStringsBecomeQtNameFilters) {
    const struct {
        const char* in;
        QStringList out;
    } cases[] = {
        {"CSV Files (*.csv)|*.csv||", {"CSV Files (*.csv)"}},
        {"Firmware|*.img;*.bin|All Files|*.*||", {"Firmware (*.img *.bin)", "All Files (*.*)"}},
        {"XML|*.xml", {"XML (*.xml)"}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ui::QtNameFilters(c.in), c.out) << c.in;
}

}  // namespace prompts_test
