// The log-in and group-name dialogs, the task message box and the web-page
// window, driven through their real windows (offscreen).

#include "app/language/lang_ini.h"
#include "app/shell/dialogs/group_name_dlg.h"
#include "app/shell/dialogs/login_dlg.h"
#include "app/shell/dialogs/task_message_box.h"
#include "app/shell/dialogs/web_browser_dlg.h"
#include "platform/ui/prompts.h"
#include "tests/app/menu_test_support.h"
#include "tests/app/page_server.h"
#include "tests/plugin_protocol/peers.h"
#include "tests/support/process.h"
#include "tests/ui/gui_test.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace dialogs_test {

using corvexa::CDlgWebBrowser;
using corvexa::GroupNameDlg;
using corvexa::LoginDialog;

// PrepareWebEngine has to come first: Qt WebEngine needs its set-up done before the application
// object is built, and guitest::App hands that object back.
QApplication* App() {
    menutest::PrepareWebEngine();
    return guitest::App();
}

// Searches all descendants of root and returns the first visible button whose text matches
// exactly, or null if there is none, so callers check the result before clicking.
QAbstractButton* FindButton(QWidget* root, const QString& text) {
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>())
        if (button->text() == text && button->isVisible()) return button;
    return nullptr;
}

// A language file as the program reads it: UTF-16LE with CR LF.
void WriteLanguageFile(const std::string& path, const std::u16string& text) {
    std::string bytes;
    for (char16_t c : text) {
        // Low byte first, then high byte: 'K' (U+004B) is written as 4B 00. No byte order mark is
        // put in front, and surrogate pairs pass through as two units.
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    testsupport::WriteFile(path, bytes);
}

class Dialogs : public ::testing::Test {
protected:
    // Widgets may only be built once the application exists, so it is fetched before each test
    // body runs.
    void SetUp() override { App(); }
    // Each test gets its own fixture object and so its own directory; the language file and the
    // page server's files do not meet those of another test.
    testsupport::TempDir dir_;
};

// Each case opens a dialog preset with "admin", replaces both edits by typing and accepts with
// Return. The results are compared with the raw typed text, so the '&' and '=' in "p&ss=1" must
// come back unescaped.
TEST_F(Dialogs, LogInReturnsExactlyWhatIsInTheEditsOnOk) {
    struct Case {
        const char* name;
        QString user, password;  // typed; empty: cleared
    } cases[] = {
        {"both typed", "operator", "p&ss=1"},
        {"password left empty", "admin", ""},
        {"both cleared", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoginDialog dlg(QStringLiteral("admin"), QString());
        bool masked = false;
        QString shownUser;
        // Registered before DoModal because DoModal does not return until the dialog has closed.
        // The lambda works on the open window and leaves what it saw in the locals captured by
        // reference.
        guitest::WhenModal([&](QWidget* window) {
            auto* user = ui::FindControlAs<QLineEdit>(window, LoginDialog::kIdUserName);
            auto* password = ui::FindControlAs<QLineEdit>(window, LoginDialog::kIdPassword);
            ASSERT_TRUE(user && password);
            // Read before the edit is cleared, otherwise the preset name could no longer be
            // checked.
            shownUser = user->text();
            masked = password->echoMode() == QLineEdit::Password;
            user->clear();
            // An empty string sends no keys, so in the cleared cases the edit stays as clear()
            // left it.
            QTest::keyClicks(user, c.user);
            password->clear();
            QTest::keyClicks(password, c.password);
            QTest::keyClick(password, Qt::Key_Return);  // the default button: OK
        });
        EXPECT_EQ(dlg.DoModal(), ui::kIdOk);
        EXPECT_EQ(shownUser, QStringLiteral("admin"));
        EXPECT_TRUE(masked);
        EXPECT_EQ(dlg.UserName(), c.user);
        EXPECT_EQ(dlg.Password(), c.password);
    }
}

// Both ways of backing out are tried on a fresh dialog, since the first round has already closed
// its own.
TEST_F(Dialogs, CancelKeepsTheGivenAccount) {
    for (bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Cancel");
        LoginDialog dlg(QStringLiteral("admin"), QStringLiteral("1234"));
        guitest::WhenModal([&](QWidget* window) {
            auto* user = ui::FindControlAs<QLineEdit>(window, LoginDialog::kIdUserName);
            // Changes the edit before cancelling. Without this, UserName would still be "admin"
            // even if Cancel copied the edits.
            QTest::keyClicks(user, QStringLiteral("xyz"));
            if (escape)
                QTest::keyClick(user, Qt::Key_Escape);
            else
                ui::FindControlAs<QAbstractButton>(window, ui::kIdCancel)->click();
        });
        EXPECT_EQ(dlg.DoModal(), ui::kIdCancel);
        EXPECT_EQ(dlg.UserName(), QStringLiteral("admin"));
        EXPECT_EQ(dlg.Password(), QStringLiteral("1234"));
    }
}

// One table serves both dialogs, each with its own section. Controls are found by id, because
// their texts are what is being tested.
TEST_F(Dialogs, TextsComeFromTheLanguageTableWithoutFallback) {
    const std::string file = dir_.File("lang.ini");
    // The LogInDialog section leaves out Cancel on purpose while GroupNameDialog has "Abbruch". An
    // empty Cancel in the log-in dialog thus shows that neither an English text nor the other
    // section's text is used.
    WriteLanguageFile(file,
                      u"[LogInDialog]\r\nDialogTitle=Konto\r\nID=Kennung\r\nPassword=Kennwort\r\nOK=Gut\r\n"
                      u"[GroupNameDialog]\r\nDialogTitle=Gruppenname\r\nOK=Gut\r\nCancel=Abbruch\r\n");
    // Both dialogs are given a pointer to this table, so it is declared ahead of them and outlives
    // them.
    corvexa::CLangIni lang;
    ASSERT_TRUE(lang.Load(file));

    LoginDialog login(QString(), QString(), nullptr, &lang);
    QString title, idLabel, passwordLabel, ok, cancel;
    guitest::WhenModal([&](QWidget* window) {
        title = window->windowTitle();
        idLabel = ui::FindControlAs<QLabel>(window, LoginDialog::kIdIdLabel)->text();
        passwordLabel = ui::FindControlAs<QLabel>(window, LoginDialog::kIdPasswordLabel)->text();
        ok = ui::FindControlAs<QAbstractButton>(window, ui::kIdOk)->text();
        cancel = ui::FindControlAs<QAbstractButton>(window, ui::kIdCancel)->text();
        // Closing the window without pressing a button counts as Cancel, as the result of DoModal
        // confirms.
        window->close();
    });
    EXPECT_EQ(login.DoModal(), ui::kIdCancel);
    EXPECT_EQ(title, QStringLiteral("Konto"));
    EXPECT_EQ(idLabel, QStringLiteral("Kennung"));
    EXPECT_EQ(passwordLabel, QStringLiteral("Kennwort"));
    EXPECT_EQ(ok, QStringLiteral("Gut"));
    EXPECT_EQ(cancel, QString());  // missing in the table: empty, not English

    GroupNameDlg group(QStringLiteral("Lobby"), nullptr, &lang);
    QString shown;
    guitest::WhenModal([&](QWidget* window) {
        // Overwrites the title and Cancel text left from the log-in dialog; both are compared
        // again after this dialog closes.
        title = window->windowTitle();
        cancel = ui::FindControlAs<QAbstractButton>(window, ui::kIdCancel)->text();
        auto* edit = ui::FindControlAs<QLineEdit>(window, GroupNameDlg::kIdName);
        shown = edit->text();
        // Selects "Lobby" so that the typing replaces it instead of being added to it.
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("Gate 2"));
        ui::FindControlAs<QAbstractButton>(window, ui::kIdOk)->click();
    });
    EXPECT_EQ(group.DoModal(), ui::kIdOk);
    EXPECT_EQ(title, QStringLiteral("Gruppenname"));
    EXPECT_EQ(cancel, QStringLiteral("Abbruch"));
    EXPECT_EQ(shown, QStringLiteral("Lobby"));
    EXPECT_EQ(group.Name(), QStringLiteral("Gate 2"));
}

// The first dialog types an "x" and is closed, so the edit differs from the name that must
// survive. The second is emptied and accepted: OK does not refuse an empty name or put the old one
// back.
TEST_F(Dialogs, GroupNameCancelKeepsTheNameAndOkTakesEvenAnEmptyOne) {
    GroupNameDlg cancelled(QStringLiteral("Lobby"));
    guitest::WhenModal([](QWidget* window) {
        QTest::keyClicks(ui::FindControlAs<QLineEdit>(window, GroupNameDlg::kIdName), QStringLiteral("x"));
        window->close();
    });
    EXPECT_EQ(cancelled.DoModal(), ui::kIdCancel);
    EXPECT_EQ(cancelled.Name(), QStringLiteral("Lobby"));

    GroupNameDlg emptied(QStringLiteral("Lobby"));
    guitest::WhenModal([](QWidget* window) {
        ui::FindControlAs<QLineEdit>(window, GroupNameDlg::kIdName)->clear();
        ui::FindControlAs<QAbstractButton>(window, ui::kIdOk)->click();
    });
    EXPECT_EQ(emptied.DoModal(), ui::kIdOk);
    EXPECT_EQ(emptied.Name(), QString());
}

TEST_F(Dialogs, TaskMessageBoxAnswersWithThePressedButton) {
    enum class Act { Click, Escape, Close };
    struct Case {
        const char* name;
        // In these cases the low hex digit chooses the buttons and the next one the icon: 0x44
        // gives Yes/No with an icon, 0x23 gives Yes/No/Cancel without one, and 0x07 falls back to
        // a single OK.
        unsigned type;
        Act act;
        // Used only for Act::Click; the Escape and Close cases press no button and leave it empty.
        QString button;
        // Escape and the close button report kIdCancel even for a Yes/No box, which has no Cancel
        // button, so callers must expect an answer that matches none of the buttons shown.
        int expected;
        QStringList buttons;
        bool icon;
    } cases[] = {
        {"Yes", 0x44, Act::Click, "Yes", ui::kIdYes, {"Yes", "No"}, true},
        {"No", 0x44, Act::Click, "No", ui::kIdNo, {"Yes", "No"}, true},
        {"Escape", 0x44, Act::Escape, "", ui::kIdCancel, {"Yes", "No"}, true},
        {"close button", 0x44, Act::Close, "", ui::kIdCancel, {"Yes", "No"}, true},
        {"Retry of Abort/Retry/Ignore",
         0x32,
         Act::Click,
         "Retry",
         ui::kIdRetry,
         {"Abort", "Retry", "Ignore"},
         true},
        {"no icon for the question code",
         0x23,
         Act::Click,
         "Cancel",
         ui::kIdCancel,
         {"Yes", "No", "Cancel"},
         false},
        {"no button set: OK", 0x07, Act::Click, "OK", ui::kIdOk, {"OK"}, false},
    };
    // Never shown; it is there so that the box's parent can be compared with the owner passed in.
    QWidget parent;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop so that each case starts empty and nothing seen in an earlier
        // box can satisfy a later check.
        QStringList shown, texts;
        bool hasIcon = false;
        int width = 0;
        QWidget* owner = nullptr;
        guitest::WhenModal([&](QWidget* box) {
            owner = box->parentWidget();
            width = box->width();
            // Everything is read before the box is answered, as the answer ends it. Hidden buttons
            // would be listed too, so the comparison also rules out extra buttons that are merely
            // invisible, and it fixes their order.
            for (QAbstractButton* b : box->findChildren<QAbstractButton*>())
                shown << b->text();
            for (QLabel* label : box->findChildren<QLabel*>()) {
                // The icon is recognised as a label with a pixmap. Labels without text are left
                // out of texts, so an icon label does not disturb the comparison with the two
                // messages.
                if (!label->pixmap().isNull()) hasIcon = true;
                if (!label->text().isEmpty()) texts << label->text();
            }
            if (c.act == Act::Click) {
                QAbstractButton* button = FindButton(box, c.button);
                ASSERT_NE(button, nullptr);
                QTest::mouseClick(button, Qt::LeftButton);
            } else if (c.act == Act::Escape) {
                QTest::keyClick(box, Qt::Key_Escape);
            } else {
                box->close();
            }
        });
        // The lambda above runs inside this call. The instruction must come before the content
        // among the labels, and the width must be 430 for every button set.
        EXPECT_EQ(
            corvexa::ShowTaskMessageBox(c.type, &parent, QStringLiteral("Restart"),
                                        QStringLiteral("Restart the device?"), QStringLiteral("QN-2200")),
            c.expected);
        EXPECT_EQ(shown, c.buttons);
        EXPECT_EQ(hasIcon, c.icon);
        EXPECT_EQ(texts, QStringList({"Restart the device?", "QN-2200"}));
        EXPECT_EQ(owner, &parent);
        EXPECT_EQ(width, 430);
    }
}

// The request goes through the window layer's hook, so command tests can answer it.
TEST_F(Dialogs, TaskMessageBoxGoesThroughThePromptHook) {
    // Answers in place of a real box. Only TaskDialog returns kIdNo, so a request sent through
    // MessageBox or FileDialog would give a different answer and fail the test.
    struct Hook : ui::PromptHook {
        ui::TaskDialogRequest seen;
        int MessageBox(const ui::MessageBoxRequest&) override { return 0; }
        int TaskDialog(const ui::TaskDialogRequest& r) override {
            // Keeps a copy, so the fields can still be compared after ShowTaskMessageBox has
            // returned.
            seen = r;
            return ui::kIdNo;
        }
        int FileDialog(const ui::FileDialogRequest&, QString*) override { return ui::kIdCancel; }
    } hook;
    // With the hook set no window opens, so no WhenModal is needed to close one.
    ui::SetPromptHook(&hook);
    QWidget parent;
    const int answer = corvexa::ShowTaskMessageBox(0x44, &parent, QStringLiteral("T"), QStringLiteral("M"),
                                                   QStringLiteral("C"));
    // Taken out straight after the call: the hook is a local object, and later tests need real
    // boxes again.
    ui::SetPromptHook(nullptr);
    EXPECT_EQ(answer, ui::kIdNo);
    EXPECT_EQ(hook.seen.type, 0x44u);
    EXPECT_EQ(hook.seen.owner, &parent);
    EXPECT_EQ(hook.seen.title, QStringLiteral("T"));
    EXPECT_EQ(hook.seen.mainInstruction, QStringLiteral("M"));
    EXPECT_EQ(hook.seen.content, QStringLiteral("C"));
    EXPECT_EQ(hook.seen.width, 430);
}

// The offset is half the difference between area and window: (1280 - 1024) / 2 = 128 and (984 -
// 768) / 2 = 108. A smaller area gives a negative offset, (800 - 1024) / 2 = -112, and the size
// stays 1024 x 768. For 1021 the difference is -3, which must give -1; rounding down would give
// -2.
TEST(WebWindowPlacement, CentredOnTheScreenAreaEvenWhenItIsSmaller) {
    struct Case {
        QSize area;
        QRect expected;
    } cases[] = {
        {{1280, 984}, {128, 108, 1024, 768}},
        {{1024, 768}, {0, 0, 1024, 768}},
        {{800, 600}, {-112, -84, 1024, 768}},
        {{1025, 769}, {0, 0, 1024, 768}},  // halves truncated toward zero
        {{1021, 765}, {-1, -1, 1024, 768}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CDlgWebBrowser::PlacementFor(c.area), c.expected)
            << c.area.width() << "x" << c.area.height();
}

TEST_F(Dialogs, WebWindowOpensItsAddressAndDeletesItselfWhenClosed) {
    // Built before the window because the address needs its port.
    apptest::PageServer server(dir_);
    // arg() replaces only the lowest-numbered marker, %1, so the "%26" further on stays as it is.
    // It is an escaped '&' inside the password; unescaped, it would split the query into another
    // field.
    const QUrl address(QStringLiteral("http://127.0.0.1:%1/login_setup.cgi?username=admin&password=a%26b")
                           .arg(server.Port()));
    QWidget parent;
    // A QPointer turns null when its object is destroyed, which is how the test sees the window
    // delete itself.
    QPointer<CDlgWebBrowser> window = CDlgWebBrowser::Open(address, &parent);
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isModal());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Setup"));
    EXPECT_EQ(window->size(), QSize(1024, 768));
    EXPECT_EQ(ui::FindControl(window, CDlgWebBrowser::kIdBrowser), window->View());
    // A margin of 10 on every side: 1024 - 20 = 1004 and 768 - 20 = 748.
    EXPECT_EQ(window->View()->geometry(), QRect(10, 10, 1004, 748));
    EXPECT_EQ(window->View()->url(), address);

    const std::string request = server.FirstRequest();
    // rfind with position 0 can match only at the very start, so the result 0 means the request
    // begins with this line. "%26" must reach the server still escaped.
    EXPECT_EQ(request.rfind("GET /login_setup.cgi?username=admin&password=a%26b HTTP/1.1\r\n", 0), 0u)
        << request.substr(0, 200);

    // The control keeps the margin when the window is resized.
    window->resize(600, 400);
    EXPECT_EQ(window->View()->geometry(), QRect(10, 10, 580, 380));

    // Enter and Escape do not close it.
    for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        // Sent directly to the window, so it has been handled when sendEvent returns and does not
        // depend on which widget has the focus.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(window.data(), &press);
    }
    // Carries out pending deletions now. A window that had scheduled its own deletion on one of
    // the keys would be gone here and fail the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(window->isVisible());

    // The close button does, and the window deletes itself.
    window->close();
    // The deletion may come after close() has returned, so events are processed until the pointer
    // is null or the time runs out.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, testsupport::kWorkEndsMs));
}

TEST_F(Dialogs, EachWebWindowIsItsOwnAndAnEmptyAddressNavigatesNowhere) {
    // No server is started here; only the view's address is compared, not a loaded page.
    QPointer<CDlgWebBrowser> first =
        CDlgWebBrowser::Open(QUrl(QStringLiteral("http://127.0.0.1:9/")), nullptr);
    QPointer<CDlgWebBrowser> second = CDlgWebBrowser::Open(QUrl(), nullptr);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.data(), second.data());
    EXPECT_TRUE(first->isVisible() && second->isVisible());
    EXPECT_EQ(first->View()->url(), QUrl(QStringLiteral("http://127.0.0.1:9/")));
    EXPECT_TRUE(second->View()->url().isEmpty());

    // Closing the second window must leave the first one alive and visible.
    second->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return second.isNull(); }, testsupport::kWorkEndsMs));
    ASSERT_FALSE(first.isNull());
    EXPECT_TRUE(first->isVisible());
    // Opened without a parent that would delete it, so the test closes it and waits for it to go.
    first->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }, testsupport::kWorkEndsMs));
}

}  // namespace dialogs_test
