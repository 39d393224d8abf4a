#pragma once
// The camera edit window run modally against the simulated recorder's
// camera, worked as a user works it: tabs, Apply and the strip's close
// button, with every message box answered and recorded.

#include <QTimer>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "nvr/cameras/cam_edit.h"
#include "nvr/controls/dlg_title_bar.h"
#include "nvr/controls/text_button.h"
#include "platform/ui/prompts.h"
#include "tests/nvr/camera_fixture.h"
#include "tests/nvr/network_page_helpers.h"
#include "tests/nvr/prompts_stay_up.h"

namespace nvrtest {

inline constexpr int kCamEditProfileTab = 3;
inline constexpr int kCamEditVideoTab = 1;
inline constexpr int kCamEditAudioTab = 2;
inline constexpr int kCamEditNetworkTab = 4;
inline constexpr int kCamEditApply = 5;

class CamEditFixture : public NvrTest, private ui::PromptHook {
protected:
    void SetUp() override {
        NvrTest::SetUp();
        previous_ = ui::SetPromptHook(this);
    }
    void TearDown() override {
        ui::SetPromptHook(previous_);
        NvrTest::TearDown();
    }
    // The camera on the recorder (which gets the NVR account), the main
    // dialog connected to it.
    void StartOn(NvrRecorder& device, const FakeCamera& camera) {
        AddCamera(device, camera);
        device.SetAccount("admin", "1234");
        device.Start();
        main.Connect(device);
    }
    // Runs the window for the camera of FakeCamera's account with the script
    // inside its modal loop; the fixture closes it if the script left it open.
    int Run(const std::function<void(QWidget*)>& script) {
        nvr::CCamEdit dialog(main, FakeCamera().Account());
        WhenModalOtherThan(nullptr, [&](QWidget* window) {
            script(window);
            QTimer::singleShot(0, window, [window] {
                if (window->isVisible()) static_cast<nvr::CCamEdit*>(window)->EndDialog(ui::kIdCancel);
            });
        });
        const int result = dialog.DoModal();
        changed = dialog.ChangedFlag();
        address = dialog.Camera().address;
        return result;
    }
    // The method, setup code and camera address of every request, in order.
    static std::vector<std::string> RequestsOf(const NvrRecorder& device) {
        std::vector<std::string> lines;
        for (const RecordedRequest& r : device.Requests()) {
            const Pairs& pairs = r.query.empty() ? r.form : r.query;
            std::string line = r.requestLine.substr(0, r.requestLine.find(' ')) + " " + pairs[0].second;
            if (pairs.size() > 1) line += " " + pairs[1].second;
            lines.push_back(line);
        }
        return lines;
    }
    // The bodies of the writes with that code, in order.
    static std::vector<std::string> WritesOf(const NvrRecorder& device, int code) {
        std::vector<std::string> bodies;
        for (const RecordedRequest& r : device.Requests())
            if (!r.form.empty() && r.form[0].second == std::to_string(code)) bodies.push_back(r.body);
        return bodies;
    }
    // The tab shown in the window.
    static QWidget* Shown(QWidget* window) {
        for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child->isVisible() && child->geometry().topLeft() == QPoint(170, 40)) return child;
        return nullptr;
    }
    static void ClickTab(QWidget* window, int id) {
        for (nvr::CTextGButton* button : window->findChildren<nvr::CTextGButton*>())
            if (button->property("corvexaCtrlId").toInt() == id) return ClickWidget(button);
        ADD_FAILURE() << "no tab button " << id;
    }
    static bool TabSelected(QWidget* window, int id) {
        for (nvr::CTextGButton* button : window->findChildren<nvr::CTextGButton*>())
            if (button->property("corvexaCtrlId").toInt() == id) return button->IsSelected();
        return false;
    }
    static void ClickApply(QWidget* window) {
        for (nvr::CTextButton* button : window->findChildren<nvr::CTextButton*>())
            if (button->property("corvexaCtrlId").toInt() == kCamEditApply) return ClickWidget(button);
        ADD_FAILURE() << "no Apply";
    }
    static void ClickClose(QWidget* window) {
        ClickWidget(window->findChild<nvr::CDlgTitleBar*>()->CloseButton());
    }
    QString Text(int id) const { return QString::fromStdWString(main.GetString(id)); }

    StandInMainDialog main;
    std::vector<QString> prompts;
    std::deque<int> answers;
    // How long each message box stays up, and the boxes asked over another.
    PromptsStayUp promptsShown;
    int changed = -1;
    std::string address;

private:
    int MessageBox(const ui::MessageBoxRequest& request) override {
        prompts.push_back(request.text);
        promptsShown.Shown();
        if (answers.empty()) return ui::MessageBoxButtons(request.type).front().id;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    int TaskDialog(const ui::TaskDialogRequest&) override { return ui::kIdOk; }
    int FileDialog(const ui::FileDialogRequest&, QString*) override { return ui::kIdCancel; }
    ui::PromptHook* previous_ = nullptr;
};

}  // namespace nvrtest
