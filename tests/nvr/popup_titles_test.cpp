// The NVR window's pop-ups in each of its nine languages, one test a language:
// each is wide enough for its title between the strip's logo and its close
// button, and shows every text whole and large enough to read. A picture of
// each is kept for review.

#include <gtest/gtest.h>

#include <QTimer>

#include <functional>
#include <string>

#include "nvr/cameras/camera_name.h"
#include "nvr/controls/title_strip.h"
#include "nvr/core/painting.h"
#include "nvr/pages/dlg_edit_user.h"
#include "nvr/pages/evt_pickers.h"
#include "nvr/popups/dlg_auth.h"
#include "nvr/popups/login_popup.h"
#include "tests/nvr/nvr_page_fixture.h"
#include "tests/ui/fit_checks.h"

namespace popup_titles_test {

constexpr int kLogo = 1004;
constexpr int kLoginTitleString = 84;

struct Popup {
    const char* name;
    std::function<void(const nvr::CMultiLang&)> run;  // shows the pop-up until it is closed
};

template <class Dialog, class... Args>
std::function<void(const nvr::CMultiLang&)> RunDialog(Args... args) {
    return [=](const nvr::CMultiLang& lang) {
        Dialog dialog(lang, kLogo, args...);
        dialog.DoModal();
    };
}

// One test per language, so that each language's limit is its own.
class PopupTitles : public ::testing::TestWithParam<int> {};

TEST_P(PopupTitles, EveryPopupIsReadable) {
    guitest::App();
    nvr::CreateSharedFonts();
    const Popup popups[] = {
        {"event-action", RunDialog<nvr::CEvtAction>(std::string("All"))},
        {"record-channel", RunDialog<nvr::CEvtRecord>(std::string("All"), 32)},
        {"event-type", RunDialog<nvr::CEvtEvent>()},
        {"camera-name", RunDialog<nvr::CCameraName>()},
        {"user", RunDialog<nvr::CDlgEditUser>(static_cast<const nvr::UserSlots*>(nullptr))},
        {"camera-credential", RunDialog<nvr::CDlgAuth>()},
        {"log-in",
         [](const nvr::CMultiLang& lang) {
             nvr::CLogin login(lang);
             std::wstring user = L"admin", password;
             login.RunModal(kLogo, lang.GetString(kLoginTitleString), user, password, nullptr);
         }},
    };
    const int language = GetParam();
    const std::string code = nvr::GetLanguageCode(language);
    nvr::CMultiLang lang;
    ASSERT_EQ(lang.LoadLanguage(platform::text::DecodeUtf8(nvrtest::ProgramFolderUtf8()), language), 1)
        << code;
    for (const Popup& popup : popups) {
        SCOPED_TRACE(code + " " + popup.name);
        bool shown = false;
        nvrtest::WhenModalOtherThan(nullptr, [&](QWidget* window) {
            shown = true;
            const std::vector<std::string> cut = nvrtest::UnreadableNvrParts(window);
            EXPECT_TRUE(cut.empty()) << guitest::FaultLines(cut);
            guitest::SaveWindowPicture(window, "nvr-popup-" + code + "-" + popup.name);
            // The strip's close button ends every one of them.
            QTimer::singleShot(0, window, [window] { nvrtest::ClickCtrl(window, nvr::kCloseButtonId); });
        });
        popup.run(lang);
        EXPECT_TRUE(shown);
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, PopupTitles, ::testing::Range(1, nvr::kLanguageCount + 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return nvr::GetLanguageCode(info.param);
                         });

}  // namespace popup_titles_test
