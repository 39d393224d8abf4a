#pragma once
// Crash reports. A fatal signal (segmentation fault, bus error, illegal
// instruction, arithmetic fault, abort, bad system call) writes a text report
// with the signal, the fault address, the registers and a backtrace to
// "<dump folder>/<program>-YYYYMMDD-HHMMSS.dmp", then raises the signal again,
// so the process still ends by it and never with exit code 0.

#include <ctime>
#include <string>

namespace corvexa {

class MiniDumper {
public:
    // programPath: the program's full path; its file name names the reports.
    // The first writer of the process installs the handler; later ones only
    // hold a folder.
    explicit MiniDumper(const std::string& programPath);
    // The handler stays installed, with the folder it was given.
    ~MiniDumper();
    MiniDumper(const MiniDumper&) = delete;
    MiniDumper& operator=(const MiniDumper&) = delete;

    // Reports go to folder from now on when it is a folder of this user and not
    // a link; its mode becomes 0700. False keeps the previous folder (at first
    // none: the report then goes to the standard error output).
    bool SetDumpFolder(const std::string& folder);
    const std::string& DumpFolder() const { return folder_; }
    // The report's name for the local time now.
    std::string BuildDumpFileName() const;
    static std::string DumpFileName(const std::string& folder, const std::string& program,
                                    const std::tm& local);

    bool Registered() const { return registered_; }

private:
    std::string program_;
    std::string folder_;
    bool registered_ = false;
};

}  // namespace corvexa
