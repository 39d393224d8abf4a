#pragma once
// The program's end-to-end checks in a network namespace: the lab's devices
// answer discovery and HTTP, the libraries are loaded from beside the
// program, and the program runs in the lab's client namespace.

#include <QTest>

#include <algorithm>
#include <memory>

#include "app/shell/commands/device_menu_libraries.h"
#include "app/shell/commands/tree_node_menu.h"
#include "app/shell/corvexa_app.h"
#include "app/shell/main_frame.h"
#include "app/shell/pluginhost/setup_loader.h"
#include "app/shell/views/device_tree_view.h"
#include "tests/app/app_test_support.h"
#include "tests/support/checked_devices.h"
#include "tests/ui/gui_test.h"

namespace apptest {

class ProgramInLab : public checkeddevices::DeviceLab {
protected:
    void StartLab(const char* devicesJson, const char* httpJson) {
        StartDevices(devicesJson, httpJson);
        corvexa::SetHandOverLibraryFolder(corvexa::ProgramFolder());
    }
    void TearDown() override {
        corvexa::SetHandOverLibraryFolder({});
        DeviceLab::TearDown();
    }
    // The program started inside the client namespace (held by scope), with
    // discovery finding the lab's devices.
    bool StartProgram(std::unique_ptr<testsupport::NetnsLab::ClientScope>& scope,
                      std::unique_ptr<corvexa::CCorvexaV2App>& app) {
        guitest::App();
        UsePrivateXdgFolders(dir_);
        corvexa::CMainFrame::SetDiscoveryStarter(nullptr);
        scope = std::make_unique<testsupport::NetnsLab::ClientScope>(Lab());
        if (!scope->Entered() || !testsupport::InsideTestNamespace()) return false;
        app = std::make_unique<corvexa::CCorvexaV2App>();
        return app->InitInstance();
    }
    // The devices of the model's tree node once count of them are found and
    // checked (the check picks the address the program uses); empty after 30 s.
    static devices::DeviceList WaitForCheckedDevices(corvexa::CMainFrame* frame, const wchar_t* model,
                                                     size_t count) {
        devices::DeviceList found;
        const bool ready = QTest::qWaitFor(
            [&] {
                found = corvexa::NodeDevices(frame->TreeView()->ModelNode(model));
                return found.size() == count && std::all_of(found.begin(), found.end(),
                                                            [](const auto& d) { return d.checkState == 0; });
            },
            30000);
        return ready ? found : devices::DeviceList{};
    }
};

}  // namespace apptest
