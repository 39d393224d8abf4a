#pragma once
// The Dravent window in this process (offscreen) on the simulated ONVIF
// device (tests/fakes/onvif_device.py): what the device received is read
// with Requests(), what it keeps with Dump().

#include "plugin/dravent/dravent_main_dialog.h"
#include "tests/onvif/onvif_lab.h"
#include "tests/plugin_framework/setup_fixture.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace draventtest {

// Every report the window gave its host.
struct HostReport {
    int code;
    std::wstring path, query;
};
inline std::vector<HostReport> reports;

inline int RecordReport(HostCallbackRecord* r) {
    reports.push_back({r->code, r->path, r->query});
    return 0;
}

class DraventDialogTest : public setuptest::SetupWindowTest {
protected:
    void SetUp() override {
        SetupWindowTest::SetUp();
        reports.clear();
    }

    // Starts the device (config: JSON replacing parts of its state; extra: its
    // options) and opens the window on it as the host does, for its administrator.
    dravent::DraventMainDialog* Open(const std::string& config = "", std::vector<std::string> extra = {},
                                     const std::function<void(setup::CMainDialog&)>& prepare = {}) {
        if (!config.empty()) {
            const std::string file = Dir().File("device-" + std::to_string(++devices_) + ".json");
            testsupport::WriteFile(file, config);
            extra.insert(extra.end(), {"--config", file});
        }
        device_ = std::make_unique<onvifla::FakeDevice>(extra);
        if (!device_->Ok()) {
            ADD_FAILURE() << device_->Error();
            return nullptr;
        }
        return OpenAt(device_->Url(), "admin", "secret", prepare);
    }
    // Opens the window on a service address: type code 100, ports -1, a host callback.
    dravent::DraventMainDialog* OpenAt(const std::string& address, const QString& user,
                                       const QString& password,
                                       const std::function<void(setup::CMainDialog&)>& prepare = {}) {
        auto dialog = std::make_unique<dravent::DraventMainDialog>();
        dialog->SetConnection(100, QString::fromStdString(address), -1, -1, user, password, 0);
        dialog->SetHostCallback(RecordReport, 0);
        if (prepare) prepare(*dialog);
        return static_cast<dravent::DraventMainDialog*>(Show(std::move(dialog)));
    }

    onvifla::FakeDevice& Device() { return *device_; }
    // How many requests the device has received so far.
    size_t Mark() const { return device_->Requests().size(); }
    // The actions received after mark, without the clock reads that date the tokens.
    std::vector<std::string> ActionsSince(size_t mark) const {
        std::vector<std::string> actions;
        const std::vector<onvifla::Seen> seen = device_->Requests();
        for (size_t i = mark; i < seen.size(); ++i)
            if (seen[i].action != "GetSystemDateAndTime") actions.push_back(seen[i].action);
        return actions;
    }
    size_t CountSince(size_t mark, const std::string& action) const {
        const std::vector<std::string> actions = ActionsSince(mark);
        return static_cast<size_t>(std::count(actions.begin(), actions.end(), action));
    }

    // Presses "Save" and gives the main text of the one box it showed (empty,
    // and a failure, when it showed none or more).
    QString SaveResult() {
        prompts.clear();
        Save();
        EXPECT_EQ(prompts.size(), 1u);
        return prompts.size() == 1 ? prompts[0].mainInstruction : QString();
    }

    // The controls of the shown page a conflict marked, and those of ids, to compare.
    std::set<QWidget*> MarkedControls() const {
        const std::vector<QWidget*> marked = Shown()->MarkedControls();
        return {marked.begin(), marked.end()};
    }
    std::set<QWidget*> ControlsOf(const std::vector<int>& ids) const {
        std::set<QWidget*> controls;
        for (int id : ids)
            controls.insert(Control<QWidget>(id));
        return controls;
    }

    // Runs act on the next modal window (a page's dialog) while click opens it.
    void WithModal(const std::function<void(QWidget*)>& act, const std::function<void()>& click) {
        bool seen = false;
        guitest::WhenModal([&](QWidget* modal) {
            seen = true;
            act(modal);
        });
        click();
        EXPECT_TRUE(seen) << "no dialog opened";
    }

private:
    std::unique_ptr<onvifla::FakeDevice> device_;
    int devices_ = 0;
};

}  // namespace draventtest
