// "Remote Setup..." of a recorder record (key "Quorrin") end to end: the
// host loads the real NVR plug-in from the program's folder for the one use,
// its window reads the simulated recorder's facts with the record's account,
// the Camera Status row shows the recorder's channels and Cancel closes it.
// The same library opens again after that: its code stays mapped, since Qt
// keeps pointers into it.

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "app/shell/pluginhost/plugin_host.h"
#include "tests/app/menu_test_support.h"
#include "tests/nvr/nvr_fixture.h"
#include "tests/ui/gui_test.h"

namespace nvr_remote_setup_e2e_test {

// Acts on the next shown modal window from inside its loop (20 s at most).
void WhenNvrWindowShows(std::function<void(QWidget*)> act) {
    auto* timer = new QTimer;
    const auto started = std::chrono::steady_clock::now();
    QObject::connect(timer, &QTimer::timeout, [timer, act, started] {
        QWidget* modal = QApplication::activeModalWidget();
        const bool shown =
            modal && modal->isVisible() && modal->windowHandle() && modal->windowHandle()->isExposed();
        const bool late = std::chrono::steady_clock::now() - started > std::chrono::seconds(20);
        if (!shown && !late) return;
        timer->stop();
        timer->deleteLater();
        if (shown) act(modal);
    });
    timer->start(10);
}

// The window's own Cancel button (control 2), clicked.
void PressCancel(QWidget* window) {
    for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QVariant id = child->property("corvexaCtrlId");
        if (!id.isValid() || id.toInt() != 2) continue;
        const QPoint at = child->mapTo(window, child->rect().center());
        QTest::mouseMove(window->windowHandle(), at);
        QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, at);
        QCoreApplication::sendPostedEvents();
        return;
    }
    ADD_FAILURE() << "no Cancel button";
}

// The shown list with that control id, or null.
QTreeWidget* ShownList(QWidget* window, int id) {
    for (auto* list : window->findChildren<QTreeWidget*>()) {
        const QVariant value = list->property("corvexaCtrlId");
        if (list->isVisible() && value.isValid() && value.toInt() == id) return list;
    }
    return nullptr;
}

struct RecorderModel {
    const wchar_t* model;
    const char* loaded;
};

TEST(NvrRemoteSetupE2E, RemoteSetupOfARecorderOpensTheRealWindowEachTime) {
    guitest::App();
    // Tolvane twice: a released plug-in opens again.
    const RecorderModel models[] = {
        {L"QV-7101", "Tolvane.so"}, {L"QV-8016", "Tolvane32CH.so"}, {L"QV-7101", "Tolvane.so"}};
    for (const RecorderModel& m : models) {
        SCOPED_TRACE(m.loaded);
        nvrtest::NvrRecorder recorder;
        recorder.SetAccount("admin", "p|w");
        recorder.state["config"] = "network_port=1\r\ntotal_ch=4\r\n";
        recorder.SetTable(1010300,
                          {{"total_bps", "1000"}, {"ch1_connection", "1"}, {"ch1_video_codec", "H.264"}});
        recorder.Start();

        devices::DeviceCommonInfo record;
        record.modelName = m.model;
        record.modelType = L"Quorrin";
        record.addresses = {L"127.0.0.1", L"", L""};
        record.activeAddressIndex = 0;
        record.httpPort = recorder.Port();
        record.httpsPort = 1;
        record.protocolFlags = 1;
        record.SetUserName("admin");
        record.SetPassword("p|w");

        bool sawWindow = false;
        WhenNvrWindowShows([&](QWidget* window) {
            sawWindow = true;
            EXPECT_TRUE(menutest::ModuleLoaded(corvexa::ProgramFolder() + "/" + m.loaded));
            auto* tree = window->findChild<QTreeWidget*>();
            ASSERT_NE(tree, nullptr);
            EXPECT_EQ(tree->topLevelItem(0)->text(0), "Basic Configuration");
            // network_port=1: no Intranet row under Network.
            EXPECT_TRUE(tree->findItems("Intranet", Qt::MatchExactly | Qt::MatchRecursive).isEmpty());
            const auto status = tree->findItems("Camera Status", Qt::MatchExactly | Qt::MatchRecursive);
            ASSERT_EQ(status.size(), 1);
            tree->setCurrentItem(status.front());
            QTreeWidget* channels = ShownList(window, 1025);
            ASSERT_NE(channels, nullptr);
            ASSERT_EQ(channels->topLevelItemCount(), 4);
            EXPECT_EQ(channels->topLevelItem(0)->text(1), "O");
            EXPECT_EQ(channels->topLevelItem(0)->text(2), "H.264");
            EXPECT_EQ(channels->topLevelItem(1)->text(1), "X");
            PressCancel(window);
        });
        corvexa::OpenDeviceSetupForDevice(record, nullptr, L"", L"", 80, 80, 0, false);
        EXPECT_TRUE(sawWindow);

        // The first page is read at the opening, the status page only reads (once a
        // second while shown); Cancel sends nothing.
        const auto requests = recorder.Requests();
        ASSERT_GE(requests.size(), 2u);
        EXPECT_EQ(requests[0].path, "/config.txt");
        for (size_t i = 1; i < requests.size(); ++i)
            EXPECT_TRUE(requests[i].requestLine == "GET /setup.php?setup_code=1050100 HTTP/1.0" ||
                        requests[i].requestLine == "GET /setup.php?setup_code=1010300 HTTP/1.0")
                << requests[i].requestLine;
        for (const auto& request : requests) {
            EXPECT_EQ(request.user, std::optional<std::string>("admin"));
            EXPECT_EQ(request.password, std::optional<std::string>("p|w"));
        }
    }
}

}  // namespace nvr_remote_setup_e2e_test
