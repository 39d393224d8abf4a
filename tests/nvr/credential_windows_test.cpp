// The camera credential dialog in the test program: its edits, and which
// ways out take them.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "nvr/core/painting.h"
#include "nvr/popups/dlg_auth.h"
#include "tests/nvr/nvr_page_fixture.h"

namespace credential_windows_test {

// Opens the credential dialog once for each way of leaving it, starting from known values. A
// callback set before DoModal reads the edits, types new values and leaves; the test then compares
// the result code and the dialog's user and password with the table row. Shared fonts and the
// language are prepared before the first dialog and the fonts are deleted after the last.
struct AuthWayOut {
    const char* name;
    std::function<void(QWidget*)> leave;
    int result;
    const char* user;
    const char* password;
};

TEST(CredentialWindows, TheCameraCredentialDialogTakesItsEditsOnlyOnOk) {
    guitest::App();
    nvr::CreateSharedFonts();
    nvr::CMultiLang lang;
    ASSERT_EQ(lang.LoadLanguage(platform::text::DecodeUtf8(nvrtest::ProgramFolderUtf8()), nvr::kEnglish), 1);
    // The accepting rows expect the typed values and the cancelling rows the starting ones. The
    // ampersand in the password must come back unchanged.
    const AuthWayOut ways[] = {
        {"OK", [](QWidget* w) { nvrtest::ClickCtrl(w, 3000); }, ui::kIdOk, "cam", "new&pw"},
        {"Enter", [](QWidget* w) { QTest::keyClick(nvrtest::FindCtrl(w, 1013), Qt::Key_Return); }, ui::kIdOk,
         "cam", "new&pw"},
        {"Cancel", [](QWidget* w) { nvrtest::ClickCtrl(w, 3001); }, ui::kIdCancel, "admin", "old"},
        {"Esc", [](QWidget* w) { QTest::keyClick(nvrtest::FindCtrl(w, 1012), Qt::Key_Escape); },
         ui::kIdCancel, "admin", "old"},
        {"the strip's close button", [](QWidget* w) { nvrtest::ClickCtrl(w, 4); }, ui::kIdCancel, "admin",
         "old"},
    };
    for (const AuthWayOut& way : ways) {
        SCOPED_TRACE(way.name);
        // A new dialog for each row, so values accepted in one cannot reach the next.
        nvr::CDlgAuth dialog(lang, 1004);
        dialog.firstLine = "Camera 3";
        dialog.secondLine = "192.0.2.7";
        dialog.user = "admin";
        dialog.password = "old";
        QString shown;
        // Set up before DoModal, which does not return until the window has been left.
        nvrtest::WhenModalOtherThan(nullptr, [&](QWidget* window) {
            auto* user = nvrtest::FindCtrl<QLineEdit>(window, 1012);
            auto* password = nvrtest::FindCtrl<QLineEdit>(window, 1013);
            ASSERT_TRUE(user && password);
            shown = user->text() + "/" + password->text();
            EXPECT_EQ(user->maxLength(), 63);
            EXPECT_EQ(password->maxLength(), 63);
            EXPECT_EQ(password->echoMode(), QLineEdit::Password);
            user->setText("cam");
            password->setText("new&pw");
            way.leave(window);
        });
        EXPECT_EQ(dialog.DoModal(), way.result);
        // Also shows that the callback ran: had it not, the string would still be empty.
        EXPECT_EQ(shown, "admin/old");
        EXPECT_EQ(dialog.user, way.user);
        EXPECT_EQ(dialog.password, way.password);
    }
    nvr::DeleteSharedFonts();
}

}  // namespace credential_windows_test
