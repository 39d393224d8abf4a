#pragma once
// The PTZ remote on the offscreen platform, connected to the simulated PTZ CGI
// (tests/fakes/ptz_cgi_device.py) over loopback, and driven as a user would.

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/controls.h"
#include "plugin/ptz_remote/setup_ptz_control.h"
#include "plugin/ptz_remote/setup_ptz_menu.h"
#include "plugin/ptz_remote/setup_ptz_remocon.h"
#include "tests/ptz/http_peers.h"
#include "tests/ui/gui_test.h"

namespace remote_test {

using namespace ptz_test;
using setup::CSetupPTZControl;
using setup::CSetupPTZMenu;
using setup::CSetupPTZRemocon;
using setup::RemoconConnectInfo;

// The window that opened the remote: keeps what it was sent.
class Owner : public ui::Wnd {
public:
    std::vector<std::pair<unsigned, std::intptr_t>> messages;

protected:
    std::intptr_t OnMessage(unsigned msg, std::uintptr_t, std::intptr_t lParam) override {
        messages.emplace_back(msg, lParam);
        return 0;
    }
};

class RemoteFixture : public ::testing::Test {
protected:
    PtzDevice& Device(const std::string& mode = "ok") {
        if (!device_) {
            deviceDir_ = std::make_unique<TempDir>();  // its record folder is named by its mode
            device_ = std::make_unique<PtzDevice>(*deviceDir_, mode);
        }
        return *device_;
    }
    // A new device answering as mode says.
    void Restart(const std::string& mode) {
        device_.reset();
        seen_ = 0;
        Device(mode);
    }
    // admin:1234 at the device's port.
    RemoconConnectInfo DeviceInfo() {
        RemoconConnectInfo info;
        info.host = QStringLiteral("127.0.0.1");
        info.user = QStringLiteral("admin");
        info.password = QStringLiteral("1234");
        info.port = Device().Port();
        return info;
    }
    // A remote made and shown as a page makes it, then connected with info (expected to succeed).
    std::unique_ptr<CSetupPTZRemocon> Open(const RemoconConnectInfo& info, ui::WndBase* owner) {
        auto remote = std::make_unique<CSetupPTZRemocon>(owner, nullptr);
        remote->Create();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(remote.get()));
        EXPECT_EQ(remote->Connect(info), 0) << Device().Log();
        return remote;
    }
    std::unique_ptr<CSetupPTZRemocon> Open() { return Open(DeviceInfo(), &owner_); }

    // The queries of the requests the device got since the last call, in order.
    std::vector<std::string> NewQueries() {
        const std::vector<std::string> lines = Device().Requests();
        std::vector<std::string> queries;
        for (size_t i = seen_; i < lines.size(); ++i) {
            const std::string& line = lines[i];
            const size_t from = line.find('?'), to = line.rfind(" HTTP/1.1");
            queries.push_back(from == std::string::npos ? line : line.substr(from + 1, to - from - 1));
        }
        seen_ = lines.size();
        return queries;
    }

    // The mouse on a control of the tab shown.
    static QWidget* Control(QWidget* page, int id) {
        QWidget* control = ui::FindControl(page, id);
        EXPECT_NE(control, nullptr) << id;
        return control;
    }
    static void Press(QWidget* page, int id) {
        QWidget* c = Control(page, id);
        QTest::mousePress(c, Qt::LeftButton, {}, c->rect().center());
    }
    static void Release(QWidget* page, int id) {
        QWidget* c = Control(page, id);
        QTest::mouseRelease(c, Qt::LeftButton, {}, c->rect().center());
    }
    static void Click(QWidget* page, int id) {
        QWidget* c = Control(page, id);
        QTest::mouseClick(c, Qt::LeftButton, {}, c->rect().center());
    }
    static void SelectTab(CSetupPTZRemocon& remote, int index) {
        ui::TabCtrl* tabs = remote.Tabs();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
    }
    static void Pick(QWidget* page, int listId, const QString& text) {
        auto* list = ui::FindControlAs<QComboBox>(page, listId);
        ASSERT_NE(list, nullptr) << listId;
        list->setCurrentIndex(list->findText(text));
    }
    static QString Selected(QWidget* page, int listId) {
        return ui::FindControlAs<QComboBox>(page, listId)->currentText();
    }

    QApplication* app_ = guitest::App();  // before any widget
    TempDir dir_;
    std::unique_ptr<TempDir> deviceDir_;
    std::unique_ptr<PtzDevice> device_;
    Owner owner_;
    size_t seen_ = 0;
};

}  // namespace remote_test
