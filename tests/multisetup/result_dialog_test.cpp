// The progress and result window driven by scripted workers: what each
// message shows and counts, Cancel and Close while a worker still runs.

#include "multisetup/multi_setup_dlg.h"
#include "tests/multisetup/multisetup_fixture.h"

#include <QLabel>
#include <QProgressBar>

#include <atomic>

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
    bool whole;  // every cell's text fits its column
};

class ResultDialog : public ::testing::Test {
protected:
    void SetUp() override { guitest::App(); }

    static std::vector<Row> Rows(QWidget* window) {
        auto* list = Control<ui::ReportList>(window, MultiSetupDlg::kIdList);
        std::vector<Row> rows;
        for (int r = 0; r < list->GetItemCount(); ++r) {
            bool whole = true;
            for (int c = 0; c < list->columnCount(); ++c)
                whole &=
                    list->fontMetrics().horizontalAdvance(list->GetItemText(r, c)) <= list->columnWidth(c);
            rows.push_back({list->GetItemText(r, MultiSetupDlg::kColumnAddress),
                            list->GetItemText(r, MultiSetupDlg::kColumnName),
                            list->GetItemText(r, MultiSetupDlg::kColumnResult),
                            list->topLevelItem(r)->foreground(MultiSetupDlg::kColumnResult).color(), whole});
        }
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
            // One name longer than the list is wide.
            devices.back().name = i == 1 ? std::wstring(80, L'N') : L"Lobby " + std::to_wstring(i);
        }
        MultiSetupJob job;
        job.devices = devices;
        std::atomic<bool> ended{false};
        MultiSetupDlg dialog(devices, job, [&](MultiSetupJob& j) {
            for (const Message& m : c.messages)
                Send(j, m);
            ended = true;
        });
        std::vector<Row> rows;
        bool closeOn = false, cancelOn = false;
        int bar = -1;
        ModalScript script;
        script.Add([&](QWidget* w) {
            if (!ended) return false;
            rows = Rows(w);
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
            EXPECT_TRUE(rows[r].whole) << r;
            if (c.colors[r].isValid()) {
                EXPECT_EQ(rows[r].color, c.colors[r]) << r;
            }
        }
        EXPECT_EQ(dialog.Done(), c.done);
        EXPECT_EQ(bar, c.done);
        EXPECT_EQ(closeOn, c.done == c.devices);
        EXPECT_EQ(cancelOn, c.done != c.devices);
    }
}

TEST_F(ResultDialog, AFinalProgressMarksTheJobsDeviceAsFinished) {
    std::vector<SetupDeviceInfo> devices{Device(L"Quorrin2", L"PNVR"), Device(L"Quorrin2", L"PNVR")};
    MultiSetupJob job;
    job.devices = devices;
    MultiSetupDlg dialog(devices, job, [](MultiSetupJob& j) {
        j.SendProgress({0, 0, 50});
        j.SendProgress({1, 1, 0});
    });
    ModalScript script;
    script.Add([&](QWidget* w) {
        if (Rows(w)[1].text != "Do not support upgrade") return false;
        Click(w, ui::kIdCancel);  // the upload never ends: Close comes with Cancel
        return Click(w, ui::kIdOk);
    });
    dialog.DoModal();
    EXPECT_EQ(job.devices[0].runState, 0) << "still uploading";
    EXPECT_EQ(job.devices[1].runState, 2);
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
        MultiSetupJob job;
        job.firmwareFile = c.firmware;
        job.restoreFile = c.restore;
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

TEST_F(ResultDialog, CancelStopsTheWorkerAndKeepsTheWindowOpen) {
    std::vector<SetupDeviceInfo> devices{Device(L"Pardeen", L"PD-1", 80, L"10.1.1.1"),
                                         Device(L"Pardeen", L"PD-1", 80, L"10.1.1.2"),
                                         Device(L"Pardeen", L"PD-1", 80, L"10.1.1.3")};
    MultiSetupJob job;
    job.devices = devices;
    // Works on the first device, then waits for the cancel before the next.
    MultiSetupDlg dialog(devices, job, [](MultiSetupJob& j) {
        j.SendResult(0, multisetup::kSuccess);
        while (!j.cancel)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    std::vector<Row> rows;
    bool visible = false, closeOn = false, cancelOn = false;
    ModalScript script;
    script.Add([&](QWidget* w) {
        if (Rows(w)[0].text != "Success") return false;
        EXPECT_FALSE(Control<QPushButton>(w, ui::kIdOk)->isEnabled());
        Click(w, ui::kIdCancel);  // returns once the worker ended
        rows = Rows(w);
        visible = w->isVisible();
        closeOn = Control<QPushButton>(w, ui::kIdOk)->isEnabled();
        cancelOn = Control<QPushButton>(w, ui::kIdCancel)->isEnabled();
        return Click(w, ui::kIdOk);
    });
    dialog.DoModal();
    EXPECT_TRUE(job.cancel);
    EXPECT_TRUE(visible);
    EXPECT_TRUE(closeOn);
    EXPECT_TRUE(cancelOn);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].text, "Wait");
    EXPECT_EQ(rows[2].text, "Wait");
}

TEST_F(ResultDialog, CloseReturnsOnlyAfterTheWorkerEnded) {
    std::vector<SetupDeviceInfo> devices{Device(L"Pardeen", L"PD-1")};
    MultiSetupJob job;
    job.devices = devices;
    std::atomic<bool> closing{false}, ended{false};
    // Reports the device, then keeps working until Close was pressed, and
    // reports once more: that needs the window to keep handling messages.
    MultiSetupDlg dialog(devices, job, [&](MultiSetupJob& j) {
        j.SendResult(0, multisetup::kSuccess);
        while (!closing)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        j.SendResult(0, multisetup::kDeviceRebooting);
        ended = true;
    });
    ModalScript script;
    script.Add([&](QWidget* w) {
        if (!Control<QPushButton>(w, ui::kIdOk)->isEnabled()) return false;
        closing = true;
        return Click(w, ui::kIdOk);
    });
    dialog.DoModal();
    EXPECT_TRUE(ended) << "the window ended while its worker ran";
}

}  // namespace result_dialog_test
