// Which selections an operation runs on, and what each entry point asks
// before its job: the pages, the prompts and the file.

#include "multisetup/selection.h"
#include "multisetup/multi_setup_dlg.h"
#include "multisetup/operations.h"
#include "tests/multisetup/multisetup_fixture.h"

#include <QLabel>

namespace selection_test {

using multisetup::FindCommonValues;
using multisetup::MultiSetupDlg;
using multisetup::MultiSetupJob;
using namespace multisetuptest;

// Checks how a set of selected devices is reduced to one family and name, and what the quick
// setup, firmware and restore entry points then show. The first test calls the reduction directly.
// The next two drive the real entry points through a helper that stands in for the user and the
// job's worker, and compare what was recorded: window titles, message boxes, file dialogs and the
// file handed to the job. The last reads the wording and flags of the prompts themselves.
class Selection : public ::testing::Test {
protected:
    // Qt needs its application object before a widget is built, and the entry points open dialogs.
    void SetUp() override { guitest::App(); }
};

// A value the devices do not share comes back empty, and the other is still reported: PD-1 and
// PD-2 of one family give "Pardeen" and "". Names are compared with case, so os-1 and OS-1 differ.
TEST_F(Selection, CommonValuesAreTheFirstDevicesWhenAllAgree) {
    const struct {
        const char* what;
        std::vector<SetupDeviceInfo> devices;
        // Lifts the name comparison for Quorrin alone: QV-1 with QV-2 then yields the first
        // device's QV-1, while OS-1 with OS-2 still yields an empty name.
        bool anyNameForQuorrin;
        std::wstring family, name;
    } cases[] = {
        {"one device", {Device(L"Pardeen", L"PD-1")}, false, L"Pardeen", L"PD-1"},
        {"two names", {Device(L"Pardeen", L"PD-1"), Device(L"Pardeen", L"PD-2")}, false, L"Pardeen", L""},
        {"two families", {Device(L"Pardeen", L"PD-1"), Device(L"Pardeen2", L"PD-1")}, false, L"", L"PD-1"},
        {"names differ only in case",
         {Device(L"Ostrel", L"os-1"), Device(L"Ostrel", L"OS-1")},
         false,
         L"Ostrel",
         L""},
        {"Quorrin, any name",
         {Device(L"Quorrin", L"QV-1"), Device(L"Quorrin", L"QV-2")},
         true,
         L"Quorrin",
         L"QV-1"},
        {"Quorrin, names compared",
         {Device(L"Quorrin", L"QV-1"), Device(L"Quorrin", L"QV-2")},
         false,
         L"Quorrin",
         L""},
        {"Ostrel, any name asked",
         {Device(L"Ostrel", L"OS-1"), Device(L"Ostrel", L"OS-2")},
         true,
         L"Ostrel",
         L""},
        {"empty model type", {Device(L"", L"X")}, false, L"", L"X"},
        {"no device", {}, false, L"", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto common = FindCommonValues(c.devices, c.anyNameForQuorrin);
        EXPECT_EQ(common.family, c.family);
        EXPECT_EQ(common.name, c.name);
        // Both values are required, so a device with an empty model type and the name X is not
        // runnable.
        EXPECT_EQ(common.Runnable(), !c.family.empty() && !c.name.empty());
    }
}

// What one call showed: the windows, the boxes and file dialogs, whether the job ran.
struct Shown {
    std::vector<QString> windows;
    size_t boxes = 0, files = 0;
    bool worked = false;
    std::wstring file;
};

enum class Op { kQuickSetup, kFirmware, kRestore };

// Runs one entry point with a worker that only records, and returns what appeared. With no
// chosenFile the file dialog is answered as if nothing was picked, so the job is not reached.
Shown RunOperation(Op op, const std::vector<SetupDeviceInfo>& devices,
                   const QString& chosenFile = QString()) {
    AnsweringPrompts prompts;
    prompts.path = chosenFile;
    Shown shown;
    const multisetup::JobWorker worker = [&](MultiSetupJob& job) {
        shown.worked = true;
        // Joining the two paths lets one field serve both operations; it equals the chosen path
        // only when the other one is empty.
        shown.file = job.firmwareFile + job.restoreFile;
        // Every device needs a result before the result window counts as finished and can be
        // closed.
        for (size_t i = 0; i < job.devices.size(); ++i)
            job.SendResult(i, multisetup::kSuccess);
    };
    // The windows are modal and hold up the entry point, so the steps that close them must be
    // queued before it is called. Steps left over are harmless: several cases expect no window at
    // all.
    ModalScript script;
    // Any window that shows is closed the way its user could: Cancel, or Close when done.
    for (int i = 0; i < 3; ++i)
        script.Add([](QWidget* w) {
            // The result window is left by its OK button; a setup page gets Cancel, so it is never
            // confirmed.
            if (qobject_cast<MultiSetupDlg*>(w)) return Click(w, ui::kIdOk);
            return Click(w, ui::kIdCancel);
        });
    if (op == Op::kQuickSetup) multisetup::RunQuickSetup(devices, worker);
    if (op == Op::kFirmware) multisetup::RunFirmwareUpdate(devices, UpgradeDomeModule, worker);
    if (op == Op::kRestore) multisetup::RunRestore(devices, worker);
    shown.windows = script.Seen();
    shown.boxes = prompts.boxes.size();
    shown.files = prompts.files.size();
    return shown;
}

// Two Quorrin names pass for firmware and reach the box, but two Ostrel names do not. Quick setup
// shows nothing for Quorrin, and restore turns Quorrin2 away before prompting.
TEST_F(Selection, AnOperationRunsOnlyOnACommonFamilyAndName) {
    const struct {
        const char* what;
        Op op;
        std::vector<SetupDeviceInfo> devices;
        std::vector<QString> windows;
        // Also the expected number of file dialogs.
        size_t boxes;
    } cases[] = {
        {"one device: its page", Op::kQuickSetup, {Device(L"Ostrel", L"OS-1")}, {"Video Setup"}, 0},
        {"two names: nothing",
         Op::kQuickSetup,
         {Device(L"Pardeen", L"PD-1"), Device(L"Pardeen", L"PD-2")},
         {},
         0},
        {"two families: nothing",
         Op::kQuickSetup,
         {Device(L"Pardeen", L"PD-1"), Device(L"Pardeen2", L"PD-1")},
         {},
         0},
        {"Quorrin: no page", Op::kQuickSetup, {Device(L"Quorrin", L"QV-1")}, {}, 0},
        {"Quorrin2: no page", Op::kQuickSetup, {Device(L"Quorrin2", L"PNVR")}, {}, 0},
        {"no device", Op::kQuickSetup, {}, {}, 0},
        {"firmware, Quorrin of two names",
         Op::kFirmware,
         {Device(L"Quorrin", L"QV-1"), Device(L"Quorrin", L"QV-2")},
         {},
         1},
        {"firmware, Ostrel of two names",
         Op::kFirmware,
         {Device(L"Ostrel", L"OS-1"), Device(L"Ostrel", L"OS-2")},
         {},
         0},
        {"restore, Quorrin2: before any prompt", Op::kRestore, {Device(L"Quorrin2", L"PNVR")}, {}, 0},
        {"restore, Pardeen", Op::kRestore, {Device(L"Pardeen", L"PD-1")}, {}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Shown shown = RunOperation(c.op, c.devices);
        EXPECT_EQ(shown.windows, c.windows);
        EXPECT_EQ(shown.boxes, c.boxes);
        EXPECT_EQ(shown.files, c.boxes) << "a file is asked right after the box";
        EXPECT_FALSE(shown.worked) << "no file chosen, no page confirmed";
    }
}

// Two differently named Quorrins reach the worker together, and the result window is the only one
// shown.
TEST_F(Selection, TheFileOperationsAskThenRunTheirJobWithTheFile) {
    const Shown firmware = RunOperation(
        Op::kFirmware, {Device(L"Quorrin", L"QV-1"), Device(L"Quorrin", L"QV-2")}, "/tmp/new.img");
    EXPECT_TRUE(firmware.worked);
    EXPECT_EQ(firmware.file, L"/tmp/new.img");
    EXPECT_EQ(firmware.windows, std::vector<QString>{"Setup Result"});
    const Shown restore = RunOperation(Op::kRestore, {Device(L"Pardeen", L"PD-1")}, "/tmp/backup.tar");
    EXPECT_TRUE(restore.worked);
    EXPECT_EQ(restore.file, L"/tmp/backup.tar");
}

// No path is set, so each operation ends at its file dialog and the empty worker is not needed.
TEST_F(Selection, ThePromptsOfTheFileOperations) {
    for (bool firmware : {true, false}) {
        AnsweringPrompts prompts;
        const auto devices = {Device(L"Pardeen", L"PD-1")};
        if (firmware)
            multisetup::RunFirmwareUpdate(devices, UpgradeSystem, {});
        else
            multisetup::RunRestore(devices, {});
        // Asserted, not just expected, because the checks below index the first entry.
        ASSERT_EQ(prompts.boxes.size(), 1u);
        ASSERT_EQ(prompts.files.size(), 1u);
        EXPECT_EQ(prompts.boxes[0].caption, firmware ? "Firmware Update" : "Restore");
        EXPECT_EQ(prompts.boxes[0].text,
                  firmware ? "Select a firmware file and wait for updating of all devices."
                           : "Select a backup file and wait for restoration of all devices.");
        // The low four bits hold the button set; the mask drops the icon and other style bits.
        EXPECT_EQ(prompts.boxes[0].type & 0x0F, ui::kMbOk);
        // Labels and patterns alternate between bars, with a closing bar; semicolons join the
        // patterns of one entry.
        EXPECT_EQ(prompts.files[0].filter,
                  firmware ? "Firmware files (*.bin;*.cab;*.img)|*.bin;*.cab;*.img|All files (*.*)|*.*|"
                           : "Restore files (*.tar)|*.tar|All files (*.*)|*.*|");
        EXPECT_TRUE(prompts.files[0].flags & ui::kOfnFileMustExist);
        EXPECT_FALSE(prompts.files[0].save);
    }
}

}  // namespace selection_test
