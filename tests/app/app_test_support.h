#pragma once
// Shared by the application tests: a prompt hook that records what it is
// asked, and private XDG folders.

#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QString>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/prompts.h"
#include "platform/ui/window.h"
#include "tests/support/deadlines.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/process.h"

namespace apptest {

// Records every box and dialog; boxes answer OK, task dialogs taskAnswer, file
// dialogs path (cancel while it is empty).
class RecordingPrompts : public ui::PromptHook {
public:
    std::vector<ui::MessageBoxRequest> boxes;
    std::vector<ui::TaskDialogRequest> tasks;
    std::vector<ui::FileDialogRequest> files;
    int taskAnswer = ui::kIdCancel;
    QString path;
    int MessageBox(const ui::MessageBoxRequest& r) override {
        boxes.push_back(r);
        return ui::kIdOk;
    }
    int TaskDialog(const ui::TaskDialogRequest& r) override {
        tasks.push_back(r);
        return taskAnswer;
    }
    int FileDialog(const ui::FileDialogRequest& r, QString* out) override {
        files.push_back(r);
        if (path.isEmpty()) return ui::kIdCancel;
        *out = path;
        return ui::kIdOk;
    }
};

// An export that cannot be written, into a folder that is not there and over an earlier file on a
// full disk: run starts it with prompts answering the file dialog; each says told and leaves no file
// that looks whole (none, or the earlier one byte for byte).
inline void ExpectFailedExportsTold(RecordingPrompts& prompts, const char* fileName, const QString& told,
                                    const std::function<void()>& run) {
    const std::string earlier = "an earlier export\r\n";
    for (const bool full : {false, true}) {
        SCOPED_TRACE(full ? "a full disk" : "no such folder");
        testsupport::TempDir dir;
        const std::string file = dir.File(full ? std::string(fileName) : "missing/" + std::string(fileName));
        prompts.boxes.clear();
        prompts.path = QString::fromStdString(file);
        if (full) testsupport::WriteFile(file, earlier);
        {
            std::optional<testsupport::FileSizeLimit> disk;
            if (full) disk.emplace(earlier.size());
            run();
            // A worker's box comes through the event loop.
            const auto deadline = std::chrono::steady_clock::now() + testsupport::kWorkEnds;
            while (prompts.boxes.empty() && std::chrono::steady_clock::now() < deadline) {
                QApplication::processEvents();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        ASSERT_EQ(prompts.boxes.size(), 1u);
        EXPECT_EQ(prompts.boxes[0].text, told);
        const QStringList left =
            QDir(QString::fromStdString(dir.Path())).entryList(QDir::Files | QDir::Hidden);
        EXPECT_EQ(left, full ? QStringList{fileName} : QStringList{});
        if (full) {
            EXPECT_EQ(testsupport::ReadFile(file), earlier);
        }
    }
}

// Settings, state and the single-instance socket go to cfg, state and run below dir.
inline void UsePrivateXdgFolders(const testsupport::TempDir& dir) {
    for (const char* sub : {"cfg", "state", "run"})
        mkdir(dir.File(sub).c_str(), 0700);
    setenv("XDG_CONFIG_HOME", dir.File("cfg").c_str(), 1);
    setenv("XDG_STATE_HOME", dir.File("state").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", dir.File("run").c_str(), 1);
}

// The program's profile in configHome switches discovery off: outside a
// network namespace the program must never probe.
inline void SwitchDiscoveryOff(const std::string& configHome) {
    const std::string folder = configHome + "/corvexa";
    mkdir(folder.c_str(), 0700);
    std::ofstream(folder + "/profile.ini") << "[Discovery]\nEnabled=false\n";
}

}  // namespace apptest
