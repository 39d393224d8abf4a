#pragma once
// Shared by the application tests: a prompt hook that records what it is
// asked, and private XDG folders.

#include <sys/stat.h>

#include <QString>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ui/prompts.h"
#include "platform/ui/window.h"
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
