#pragma once
// Shared by the application tests: a prompt hook that records what it is
// asked, private XDG folders, and the display number Xvfb hands back.

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QString>

#include <chrono>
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

// The display Xvfb names on its -displayfd descriptor within 10 s, as ":N";
// empty when it names none. Closes fd.
inline std::string ReadXvfbDisplay(int fd) {
    std::string number;
    pollfd p{fd, POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        if (poll(&p, 1, 100) <= 0) continue;
        char buf[16];
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        number.append(buf, static_cast<size_t>(n));
    }
    close(fd);
    if (number.find('\n') == std::string::npos) return {};
    return ":" + number.substr(0, number.find('\n'));
}

}  // namespace apptest
