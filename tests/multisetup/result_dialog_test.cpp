// The progress and result window driven by scripted workers: what each
// message shows and counts, its columns in view, Cancel and Close while a
// worker still runs.

#include "multisetup/multi_setup_dlg.h"
#include "tests/multisetup/multisetup_fixture.h"
#include "tests/support/silent_host.h"

#include <QLabel>
#include <QProgressBar>
#include <QTest>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <mutex>

namespace result_dialog_test {

using multisetup::MultiSetupDlg;
using multisetup::MultiSetupJob;
using multisetup::UpgradeProgress;
using namespace multisetuptest;

// One message of a scripted worker.
struct Message {
    bool progress;  // false: a result with state; true: a progress with kind and percent
    int index;
    int stateOrKind;
    int percent = 0;
};

struct Row {
    QString address, name, text;
    QColor color;
};

class ResultDialog : public ::testing::Test {
protected:
    void SetUp() override { guitest::App(); }

    static std::vector<Row> Rows(QWidget* window) {
        auto* list = Control<ui::ReportList>(window, MultiSetupDlg::kIdList);
        std::vector<Row> rows;
        for (int r = 0; r < list->GetItemCount(); ++r)
            rows.push_back({list->GetItemText(r, MultiSetupDlg::kColumnAddress),
                            list->GetItemText(r, MultiSetupDlg::kColumnName),
                            list->GetItemText(r, MultiSetupDlg::kColumnResult),
                            list->topLevelItem(r)->foreground(MultiSetupDlg::kColumnResult).color()});
        return rows;
    }
    static void Send(MultiSetupJob& job, const Message& m) {
        if (m.progress)
            job.SendProgress(UpgradeProgress{m.stateOrKind, m.index, m.percent});
        else
            job.SendResult(static_cast<size_t>(m.index), m.stateOrKind);
    }
};

TEST_F(ResultDialog, EachMessageShowsItsStateAndCountsOnlyFinalOnes) {
    const QColor green(0, 255, 0), blue(90, 174, 255), red(255, 0, 0);
    const struct {
        const char* what;
        int devices;
        std::vector<Message> messages;
        std::vector<QString> texts;
        std::vector<QColor> colors;  // invalid: not checked
        int done;
    } cases[] = {
        {"one device succeeds", 1, {{false, 0, 1}}, {"Success"}, {green}, 1},
        {"upload at 40 %", 1, {{true, 0, 0, 40}}, {"File Uploading"}, {blue}, 0},
        {"upload at 100 %", 1, {{true, 0, 0, 40}, {true, 0, 0, 100}}, {"Success"}, {green}, 1},
        {"invalid version", 1, {{true, 0, 2, 0}}, {"Invalid version"}, {red}, 1},
        {"states 2 and 3 by result",
         2,
         {{false, 0, 2}, {false, 1, 3}},
         {"File Uploading", "Device Rebooting"},
         {blue, blue},
         0},
        {"an unknown kind", 1, {{true, 0, 9, 0}}, {"Wait"}, {QColor()}, 1},
        {"a state outside the table", 1, {{false, 0, 20}}, {"Wait"}, {QColor()}, 0},
        {"every failure",
         4,
         {{false, 0, 4}, {false, 1, 5}, {false, 2, 12}, {true, 3, 3, 0}},
         {"Wrong User/Password", "File Uploading Fail", "Fail", "Not enough space"},
         {red, red, red, red},
         4},
        {"two devices, one address",
         2,
         {{false, 0, 1}, {false, 1, 12}},
         {"Success", "Fail"},
         {green, red},
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<SetupDeviceInfo> devices;
        for (int i = 0; i < c.devices; ++i) {
            devices.push_back(Device(L"Pardeen", L"PD-1", 80, i < 2 ? L"10.1.1.1" : L"10.1.1.9"));
            // One name longer than the list is wide: the results stay in view all the same.
            devices.back().name = i == 1 ? std::wstring(80, L'N') : L"Lobby " + std::to_wstring(i);
        }
        auto job = std::make_shared<MultiSetupJob>();
        job->devices = devices;
        std::atomic<bool> ended{false};
        MultiSetupDlg dialog(devices, job, [&](MultiSetupJob& j) {
            for (const Message& m : c.messages)
                Send(j, m);
            ended = true;
        });
        std::vector<Row> rows;
        std::vector<std::string> columnFaults;
        bool closeOn = false, cancelOn = false;
        int bar = -1;
        ModalScript script;
        script.Add([&](QWidget* w) {
            if (!ended) return false;
            rows = Rows(w);
            columnFaults = ResultColumnFaults(w);
            closeOn = Control<QPushButton>(w, ui::kIdOk)->isEnabled();
            cancelOn = Control<QPushButton>(w, ui::kIdCancel)->isEnabled();
            bar = Control<QProgressBar>(w, MultiSetupDlg::kIdProgress)->value();
            if (!closeOn) Click(w, ui::kIdCancel);
            return Click(w, ui::kIdOk);
        });
        dialog.DoModal();
        ASSERT_EQ(rows.size(), c.texts.size());
        for (size_t r = 0; r < rows.size(); ++r) {
            EXPECT_EQ(rows[r].address, QString::fromStdWString(devices[r].address)) << r;
            EXPECT_EQ(rows[r].name, QString::fromStdWString(devices[r].name)) << r;
            EXPECT_EQ(rows[r].text, c.texts[r]) << r;
            if (c.colors[r].isValid()) {
                EXPECT_EQ(rows[r].color, c.colors[r]) << r;
            }
        }
        EXPECT_TRUE(columnFaults.empty()) << testing::PrintToString(columnFaults);
        EXPECT_EQ(dialog.Done(), c.done);
        EXPECT_EQ(bar, c.done);
        EXPECT_EQ(closeOn, c.done == c.devices);
        EXPECT_EQ(cancelOn, c.done != c.devices);
    }
}

TEST_F(ResultDialog, AFinalProgressMarksTheJobsDeviceAsFinished) {
    std::vector<SetupDeviceInfo> devices{Device(L"Quorrin2", L"PNVR"), Device(L"Quorrin2", L"PNVR")};
    auto job = std::make_shared<MultiSetupJob>();
    job->devices = devices;
    MultiSetupDlg dialog(devices, job, [](MultiSetupJob& j) {
        j.SendProgress({0, 0, 50});
        j.SendProgress({1, 1, 0});
    });
    ModalScript script;
    script.Add([&](QWidget* w) {
        if (Rows(w)[1].text != "Do not support upgrade") return false;
        Click(w, ui::kIdCancel);  // the upload never ends
        return Click(w, ui::kIdOk);
    });
    dialog.DoModal();
    EXPECT_EQ(job->devices[0].runState, 0) << "still uploading";
    EXPECT_EQ(job->devices[1].runState, 2);
}

TEST_F(ResultDialog, TheWindowSaysWhatTheJobDoes) {
    const struct {
        std::wstring firmware, restore;
        QString message;
    } cases[] = {
        {L"/tmp/a.bin", L"",
         "DO NOT turn off devices!\n It takes a few minutes to complete firmware upgrade!"},
        {L"", L"/tmp/b.tar", "DO NOT turn off devices!\n It takes a few seconds to complete restoration!"},
        {L"", L"", "Device Setup"},
    };
    for (const auto& c : cases) {
        std::vector<SetupDeviceInfo> devices{Device(L"Pardeen", L"PD-1")};
        auto job = std::make_shared<MultiSetupJob>();
        job->firmwareFile = c.firmware;
        job->restoreFile = c.restore;
        MultiSetupDlg dialog(devices, job, [](MultiSetupJob& j) { j.SendResult(0, multisetup::kSuccess); });
        QString message, caption;
        ModalScript script;
        script.Add([&](QWidget* w) {
            message = Control<QLabel>(w, MultiSetupDlg::kIdMessage)->text();
            caption = w->windowTitle();
            return Click(w, ui::kIdOk);
        });
        dialog.DoModal();
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(caption, "Setup Result");
    }
}

// Cancel (or Escape) while the worker is inside a device's request: the batch
// stops and the window stays with each device's state. The request in flight
// is cut (the job's sockets shut) and its result still shows; no device starts
// after it; Close is on at once and Cancel off, and a second Escape closes the
// window.
TEST_F(ResultDialog, CancelStopsTheBatchAndTheWindowStaysWithEachDevicesState) {
    for (const bool byEscape : {false, true}) {
        SCOPED_TRACE(byEscape ? "Escape" : "Cancel");
        std::vector<SetupDeviceInfo> devices{Device(L"Pardeen", L"PD-1", 80, L"10.1.1.1"),
                                             Device(L"Pardeen", L"PD-1", 80, L"10.1.1.2"),
                                             Device(L"Pardeen", L"PD-1", 80, L"10.1.1.3")};
        auto job = std::make_shared<MultiSetupJob>();
        job->devices = devices;
        std::atomic<bool> inRequest{false}, requestMayEnd{false}, ended{false};
        MultiSetupDlg dialog(devices, job, [&](MultiSetupJob& j) {
            for (size_t i = 0; i < 3 && !j.cancel; ++i) {
                // The second device's request lasts until the test lets it end.
                inRequest = i == 1;
                while (i == 1 && !requestMayEnd)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                j.SendResult(i, i == 1 ? multisetup::kFail : multisetup::kSuccess);
            }
            ended = true;
        });
        int phase = 0;
        bool shownAfterCancel = false, closeOn = false, cancelOn = true, cut = false;
        std::vector<Row> rows;
        ModalScript script;
        script.Add([&](QWidget* w) {
            if (phase == 0) {
                if (!inRequest) return false;
                if (byEscape)
                    QTest::keyClick(w, Qt::Key_Escape);
                else
                    Click(w, ui::kIdCancel);
                shownAfterCancel = w->isVisible();
                closeOn = Control<QPushButton>(w, ui::kIdOk)->isEnabled();
                cancelOn = Control<QPushButton>(w, ui::kIdCancel)->isEnabled();
                cut = job->cancellation->Cancelled();
                requestMayEnd = true;
                phase = 1;
                return false;
            }
            // The worker's sends wait until the window has taken them: all it sent is shown.
            if (!ended) return false;
            rows = Rows(w);
            if (byEscape)
                QTest::keyClick(w, Qt::Key_Escape);
            else
                Click(w, ui::kIdOk);
            return true;
        });
        dialog.DoModal();
        EXPECT_TRUE(job->cancel);
        EXPECT_TRUE(shownAfterCancel);
        EXPECT_TRUE(closeOn);
        EXPECT_FALSE(cancelOn);
        EXPECT_TRUE(cut) << "Cancel left the request in flight to its own bound";
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows[0].text, "Success");
        EXPECT_EQ(rows[1].text, "Fail") << "the request in flight was not told";
        EXPECT_EQ(rows[2].text, "Wait") << "a device started after Cancel";
        EXPECT_EQ(dialog.Done(), 2);
        EXPECT_FALSE(dialog.isVisible());
    }
}

// Close after Cancel while a request still runs (one that ends only at its
// bound or when given up): the window closes at once without waiting for it,
// the request is given up (the job's sockets shut), and what the worker
// reports afterwards, through the job or straight to the window as a command
// client does, shows and counts nothing; the window's object lasts until its
// worker ended.
TEST_F(ResultDialog, CloseGivesUpWhatStillRunsAndTheClosedWindowShowsNothingMore) {
    std::vector<SetupDeviceInfo> devices{Device(L"Pardeen", L"PD-1", 80, L"10.1.1.1"),
                                         Device(L"Pardeen", L"PD-1", 80, L"10.1.1.2")};
    auto job = std::make_shared<MultiSetupJob>();
    job->devices = devices;
    std::atomic<bool> requestMayEnd{false}, ended{false};
    std::atomic<std::intptr_t> lateAnswer{-1};
    std::vector<std::string> events;
    std::vector<Row> rowsAfter;
    int doneAfter = -1;
    {
        MultiSetupDlg dialog(devices, job, [&](MultiSetupJob& j) {
            j.SendResult(0, multisetup::kSuccess);
            while (!requestMayEnd)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            j.SendResult(1, multisetup::kSuccess);
            const UpgradeProgress done{0, 1, 100};
            j.SendProgress(done);
            lateAnswer = j.dialog.Send(multisetup::kWmDeviceResult, 1, multisetup::kSuccess);
            ended = true;
        });
        ModalScript script;
        script.Add([&](QWidget* w) {
            if (Rows(w)[0].text != "Success") return false;
            Click(w, ui::kIdCancel);
            events.push_back(w->isVisible() ? "cancelled, shown" : "cancel closed the window");
            Click(w, ui::kIdOk);
            return true;
        });
        dialog.DoModal();
        events.push_back(dialog.isVisible() ? "window still shown" : "window closed");
        events.push_back(ended ? "worker ended first" : "while the request ran");
        EXPECT_TRUE(job->cancellation->Cancelled()) << "the job's sockets were not shut";
        requestMayEnd = true;
        EXPECT_TRUE(QTest::qWaitFor([&] { return ended.load(); }, testsupport::kWorkEndsMs));
        rowsAfter = Rows(&dialog);
        doneAfter = dialog.Done();
    }
    EXPECT_EQ(events,
              (std::vector<std::string>{"cancelled, shown", "window closed", "while the request ran"}));
    EXPECT_EQ(lateAnswer, 0) << "the closed window handled a message";
    EXPECT_EQ(doneAfter, 1);
    ASSERT_EQ(rowsAfter.size(), 2u);
    EXPECT_EQ(rowsAfter[0].text, "Success");
    EXPECT_EQ(rowsAfter[1].text, "Wait");
}

// A worker stuck in a call its job's cancellation does not reach (a socket of
// its own, to a device that takes the connection and never answers): the call
// that showed the window returns once the wait for the worker reached its
// bound, not with the worker, and the worker, left to end alone, keeps its job
// until it ended and reports nothing.
TEST_F(ResultDialog, AWorkerStuckPastItsBoundIsLeftToEndAloneWithItsJob) {
    testsupport::SilentPeer peer;
    ASSERT_NE(peer.Port(), 0);
    std::vector<SetupDeviceInfo> devices{Device(L"Pardeen", L"PD-1")};
    auto job = std::make_shared<MultiSetupJob>();
    job->devices = devices;
    const std::weak_ptr<MultiSetupJob> held = job;
    std::mutex lock;
    std::vector<std::string> events;  // noted from two threads
    const auto note = [&](const char* event) {
        const std::lock_guard<std::mutex> guard(lock);
        events.push_back(event);
    };
    std::atomic<int> socket{-1};
    std::atomic<bool> ended{false};
    int doneAtReturn = -1;
    {
        MultiSetupDlg dialog(devices, job, [&](MultiSetupJob& j) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(peer.Port());
            if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) socket = fd;
            char byte = 0;
            // Ends only when the test shuts the socket.
            while (::recv(fd, &byte, 1, 0) > 0) {
            }
            j.SendResult(0, multisetup::kSuccess);
            j.SetRunState(0, 1);  // the job is still there
            note("worker ended");
            ended = true;
        });
        ModalScript script;
        script.Add([&](QWidget* w) {
            if (socket < 0 || peer.Accepted() < 1) return false;
            note("cancel");
            Click(w, ui::kIdCancel);
            return Click(w, ui::kIdOk);
        });
        dialog.DoModal();
        doneAtReturn = dialog.Done();
    }
    note("returned");
    job.reset();
    EXPECT_FALSE(held.expired()) << "the job went while its worker ran";
    ASSERT_GE(socket.load(), 0);
    ::shutdown(socket, SHUT_RDWR);
    EXPECT_TRUE(testsupport::WaitUntil([&] { return held.expired(); })) << "the worker kept its job";
    ::close(socket);
    EXPECT_TRUE(ended);
    EXPECT_EQ(doneAtReturn, 0);
    EXPECT_EQ(events, (std::vector<std::string>{"cancel", "returned", "worker ended"}));
}

}  // namespace result_dialog_test
