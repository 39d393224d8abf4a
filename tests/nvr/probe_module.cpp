// Built into TolvaneProbe.so, the test build of the NVR plug-in: the prompt
// hook set inside the module (it carries its own window layer), a probe page
// with a write code that a test puts under a tree row, a real page put under
// another kind's row, and the alarm-output count the current main handle reports;
// the language it loads, the clock the pages read, the date page's tick, the camera status page's
// refresh period and their timers run by hand.

#include <QLineEdit>

#include "nvr/core/date_time.h"
#include "nvr/core/multi_lang.h"
#include "nvr/core/recorder_facts.h"
#include "nvr/core/setup_protocol.h"
#include "nvr/core/text.h"
#include "nvr/dialog/session.h"
#include "nvr/dialog/setup_pages.h"
#include "nvr/pages/cam_status.h"
#include "nvr/pages/sys_date_time.h"
#include "platform/ui/prompts.h"
#include "tests/nvr/probe_page.h"

namespace {

int probeKind = 0;

// One edit bound to the key "name" (the text "bad" is refused), one to "title".
class ProbePage : public nvr::CSubSetup {
public:
    ProbePage() : nvr::CSubSetup(ui::DialogTemplate{1104, QString(), 483, 356, {}, 0}) {
        SetWriteCode(nvrprobe::kReadCode + nvr::kWriteCodeOffset);
        SetReplyCheck(1);
    }
    int LoadSetup() override {
        if (!ReadSetup(nvrprobe::kReadCode)) return 0;
        nvr::SetCtrlTextA(GetValue(std::string("name")), *this, nvrprobe::kEditId);
        nvr::SetCtrlTextA(GetValue(std::string("title")), *this, nvrprobe::kTitleEditId);
        return 1;
    }
    int ApplyControls() override {
        const std::string text = nvr::GetCtrlTextA(*this, nvrprobe::kEditId);
        if (text == nvrprobe::kRefusedText) {
            ui::MessageBox(this, QString::fromLatin1(nvrprobe::kRefusalMessage), QString(), ui::kMbOk);
            return 0;
        }
        SetValue("name", text);
        SetValue("title", nvr::GetCtrlTextA(*this, nvrprobe::kTitleEditId));
        return 1;
    }

protected:
    bool OnInitDialog() override {
        auto* edit = new QLineEdit(this);
        edit->setGeometry(20, 20, 200, 22);
        AttachControl(edit, nvrprobe::kEditId);
        auto* title = new QLineEdit(this);
        title->setGeometry(20, 50, 200, 22);
        AttachControl(title, nvrprobe::kTitleEditId);
        return false;
    }
};

std::unique_ptr<nvr::CSubSetup> MakeProbePage(int kind) {
    if (kind != probeKind) return nullptr;
    return std::make_unique<ProbePage>();
}

// A real page of another kind under a row, for pages no row offers.
int hostRowKind = 0;
int hostedPageKind = 0;

std::unique_ptr<nvr::CSubSetup> MakeHostedPage(int kind) {
    if (kind != hostRowKind) return nullptr;
    return nvr::MakeSetupPage(hostedPageKind, nvr::RecorderFacts{});
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void NvrTest_SetPromptHook(ui::PromptHook* hook) {
    ui::SetPromptHook(hook);
}

extern "C" __attribute__((visibility("default"))) void NvrTest_UseProbePage(int kind) {
    probeKind = kind;
    nvr::SetPageMakerOverride(kind != 0 ? &MakeProbePage : nullptr);
}

extern "C" __attribute__((visibility("default"))) void NvrTest_ShowPageUnder(int rowKind, int pageKind) {
    hostRowKind = rowKind;
    hostedPageKind = pageKind;
    nvr::SetPageMakerOverride(rowKind != 0 ? &MakeHostedPage : nullptr);
}

// Every key the plug-in's pages look up, told to watch (null: no longer).
extern "C" __attribute__((visibility("default"))) void NvrTest_WatchKeys(void (*watch)(const char* key)) {
    nvr::SetTokenKeyWatch(watch);
}

extern "C" __attribute__((visibility("default"))) int NvrTest_AlarmOutputs() {
    return nvr::CurrentAlarmOutputCount();
}

// The language the plug-in loads (1..9 as nvr::GetLanguageCode; 0: the system's).
extern "C" __attribute__((visibility("default"))) void NvrTest_UseLanguage(int index) {
    nvr::SetLanguageIndexForTest(index);
}

// This computer's time as the pages see it (wall-clock seconds; 0: the real one).
extern "C" __attribute__((visibility("default"))) void NvrTest_SetWallClock(long long seconds) {
    nvr::SetWallClockForTest(seconds);
}

extern "C" __attribute__((visibility("default"))) void NvrTest_SetClockTick(int milliseconds) {
    nvr::CSysDateTime::SetTickForTest(milliseconds);
}

extern "C" __attribute__((visibility("default"))) void NvrTest_SetStatusRefresh(int milliseconds) {
    nvr::CCamStatus::SetRefreshPeriodForTest(milliseconds);
}

// One period of timer id of a window of the module ends now: 1, or 0 when it does not run.
extern "C" __attribute__((visibility("default"))) int NvrTest_FireTimer(QWidget* window, int id) {
    auto* target = dynamic_cast<ui::WndBase*>(window);
    return target != nullptr && target->FireTimer(id) ? 1 : 0;
}
