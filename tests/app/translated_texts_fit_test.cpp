// In every shipped language the main frame, the program's dialogs and the wait
// window of a device that has not answered show their texts in that language and whole: no button, label,
// group title, tab, drop-down text or column title is wider than the room its control gives it, no field is
// lower than its font, no control lies outside its parent, and each dialog is wide enough for its caption.
// Offscreen, with the shipped language files; a picture of each window in each language is kept for review.

#include "app/shell/about_dlg.h"
#include "app/shell/corvexa_app.h"
#include "app/shell/dialogs/assign_ip_dlg.h"
#include "app/shell/dialogs/group_name_dlg.h"
#include "app/shell/dialogs/login_dlg.h"
#include "app/shell/dialogs/model_list_update_dlg.h"
#include "app/shell/main_frame.h"
#include "app/shell/views/child_view.h"
#include "app/shell/views/device_list_model.h"
#include "app/shell/views/ip_filter_bar.h"
#include "app/shell/views/report_ctrl.h"
#include "platform/net/cancel.h"
#include "platform/ui/live_wait.h"
#include "platform/ui/wait_texts.h"
#include "tests/app/app_test_support.h"
#include "tests/support/process.h"
#include "tests/ui/fit_checks.h"
#include "tests/ui/gui_test.h"
#include "tests/ui/opening_check.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <thread>

namespace translated_texts_fit_test {

using corvexa::CMainFrame;

struct Language {
    const char* name;
    int command;
};

void PrintTo(const Language& language, std::ostream* os) {
    *os << language.name;
}

class TranslatedTexts : public ::testing::TestWithParam<Language> {
protected:
    void SetUp() override {
        guitest::App();
        apptest::UsePrivateXdgFolders(dir_);
        ui::SetPromptHook(&prompts_);
        // No probe leaves this process.
        CMainFrame::SetDiscoveryStarter([](devices::DeviceFinder&, unsigned) { return true; });
        app_ = std::make_unique<corvexa::CCorvexaV2App>();
        ASSERT_TRUE(app_->InitInstance());
        frame_ = app_->MainFrame();
        ASSERT_NE(frame_, nullptr);
        frame_->resize(1600, 700);
        frame_->SendCommand(GetParam().command);
        QTest::qWait(50);
    }
    void TearDown() override {
        app_.reset();
        CMainFrame::SetDiscoveryStarter(nullptr);
        ui::SetPromptHook(nullptr);
    }

    // Runs the dialog modally and returns what does not fit in it once it shows; keeps its picture.
    std::vector<std::string> CutInDialog(ui::Dialog& dialog, const std::string& name) {
        std::vector<std::string> cut{"the dialog never showed"};
        guitest::WhenModal([&](QWidget* shown) {
            cut = guitest::UnreadableParts(shown);
            guitest::SaveWindowPicture(shown, PictureName(name));
            dialog.EndDialog(ui::kIdCancel);
        });
        dialog.DoModal();
        return cut;
    }

    static std::string PictureName(std::string name) {
        std::replace(name.begin(), name.end(), ' ', '-');
        return "corvexa-" + name + "-" + GetParam().name;
    }

    testsupport::TempDir dir_;
    apptest::RecordingPrompts prompts_;
    std::unique_ptr<corvexa::CCorvexaV2App> app_;
    CMainFrame* frame_ = nullptr;
};

TEST_P(TranslatedTexts, TheMainFramesTextsFit) {
    ASSERT_TRUE(frame_->IpFilterBar()->isVisibleTo(frame_));
    // The filter bar's button has its translated text.
    const QString apply = frame_->IpFilterBar()->GetDlgItemText(corvexa::CToolIPFilterWnd::kIdApply);
    EXPECT_EQ(apply.toStdU16String(), app_->Lang().GetValue(u"ToolBar", u"Apply"));
    const auto cut = guitest::UnreadableParts(frame_);
    EXPECT_TRUE(cut.empty()) << GetParam().name << guitest::FaultLines(cut);
    guitest::SaveWindowPicture(frame_, PictureName("main window"));
}

TEST_P(TranslatedTexts, TheDeviceListShowsEveryColumnTitleAtTheDefaultWidth) {
    frame_->resize(1280, 760);
    QTest::qWait(50);
    const QHeaderView* header = frame_->ListView()->Report()->header();
    ASSERT_TRUE(header->isVisible());
    std::vector<std::string> cut;
    guitest::CheckHeaderFits(header, cut);
    guitest::CheckHeaderInView(header, cut);
    EXPECT_TRUE(cut.empty()) << GetParam().name << guitest::FaultLines(cut);
    // A check under way speaks the language too.
    const QString checking = frame_->ListView()->Model()->CheckingText();
    EXPECT_FALSE(checking.isEmpty());
    EXPECT_EQ(checking.toStdU16String(), app_->Lang().GetValue(u"DeviceView", u"CheckingStatus"));
    guitest::SaveWindowPicture(frame_, PictureName("main window at 1280"));
}

TEST_P(TranslatedTexts, TheDialogsTextsFit) {
    corvexa::LoginDialog login(QStringLiteral("admin"), QString(), frame_);
    corvexa::GroupNameDlg group(QStringLiteral("Lobby"), frame_);
    corvexa::CAssignIPAddressDlg assign(frame_);
    assign.model = QStringLiteral("ZN-D1000");
    assign.name = QStringLiteral("Lobby camera");
    assign.macAddress = QStringLiteral("00:C7:F2:00:00:0A");
    assign.currentAddress = QStringLiteral("192.168.1.20");
    assign.checkState = 0;
    assign.singleDevice = 1;
    corvexa::CModelListUpdateDlg update(frame_, nullptr, dir_.File("models.xml"));
    corvexa::CAboutDlg about(*app_, frame_);
    const std::pair<const char*, ui::Dialog*> dialogs[] = {{"log-in", &login},
                                                           {"group name", &group},
                                                           {"assign IP", &assign},
                                                           {"model list update", &update},
                                                           {"about", &about}};
    for (const auto& [name, dialog] : dialogs) {
        const auto cut = CutInDialog(*dialog, name);
        EXPECT_TRUE(cut.empty()) << GetParam().name << ", " << name << guitest::FaultLines(cut);
    }
}

// A device command that waits on a device which never answers: its wait window
// speaks the chosen language and shows its texts whole; its Cancel ends the wait.
TEST_P(TranslatedTexts, TheWaitWindowSpeaksTheLanguageAndItsTextsFit) {
    const std::u16string title = app_->Lang().GetValue(u"Wait", u"Title");
    const std::u16string message = app_->Lang().GetValue(u"Wait", u"Message");
    const std::u16string cancel = app_->Lang().GetValue(u"Wait", u"Cancel");
    const std::u16string hint = app_->Lang().GetValue(u"Wait", u"Hint");
    ASSERT_FALSE(title.empty() || message.empty() || cancel.empty() || hint.empty())
        << "the language file lacks [Wait]";
    QString shownTitle, shownMessage, shownCancel;
    std::vector<std::string> cut{"the wait window never showed"};
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* wait = guitest::ShownWaitWindow();
        if (wait == nullptr) return;
        poll.stop();
        shownTitle = wait->windowTitle();
        if (auto* label = wait->findChild<QLabel*>()) shownMessage = label->text();
        auto* button = qobject_cast<QPushButton*>(ui::FindControl(wait, ui::kIdCancel));
        if (button != nullptr) shownCancel = button->text();
        cut = guitest::UnreadableParts(wait);
        guitest::SaveWindowPicture(wait, PictureName("wait window"));
        if (button != nullptr) button->click();
    });
    poll.start(10);
    // A request that only a give-up ends, as one to a silent device.
    const bool ran = ui::WaitLive(nullptr, [] {
        while (!platform::net::CancelRequested())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    poll.stop();
    EXPECT_FALSE(ran) << "the wait was not given up";
    EXPECT_EQ(shownTitle.toStdU16String(), title);
    // What it waits on, and how to give the wait up.
    EXPECT_EQ(shownMessage.toStdU16String(), message + u"\n" + hint);
    EXPECT_EQ(shownCancel.toStdU16String(), cancel);
    EXPECT_TRUE(cut.empty()) << GetParam().name << guitest::FaultLines(cut);
}

INSTANTIATE_TEST_SUITE_P(Languages, TranslatedTexts,
                         ::testing::Values(Language{"English", CMainFrame::kIdLanguageEnglish},
                                           Language{"Korean", CMainFrame::kIdLanguageKorean},
                                           Language{"Russian", CMainFrame::kIdLanguageRussian},
                                           Language{"Japanese", CMainFrame::kIdLanguageJapanese}),
                         [](const ::testing::TestParamInfo<Language>& info) { return info.param.name; });

}  // namespace translated_texts_fit_test
