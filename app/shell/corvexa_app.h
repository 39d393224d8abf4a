#pragma once
// The application object: single-instance guard, start-up and shut-down, the
// language table every window reads its texts from, and the about box.

#include "app/language/lang_ini.h"

#include <QString>

#include <memory>
#include <string_view>

namespace corvexa {

class CMainFrame;
class SingleInstance;

class CCorvexaV2App {
public:
    // Command ids of the framework's own commands.
    static constexpr int kIdAppAbout = 57664;
    static constexpr int kIdAppExit = 57665;

    // Made once, after the QApplication and before any window.
    CCorvexaV2App();
    ~CCorvexaV2App();
    CCorvexaV2App(const CCorvexaV2App&) = delete;
    CCorvexaV2App& operator=(const CCorvexaV2App&) = delete;

    static CCorvexaV2App* Instance() { return instance_; }

    // The start-up sequence; false ends the process without a window (a second
    // instance, having handed over to the first, also gets false).
    bool InitInstance();
    // Releases the instance lock; the result is the process exit code.
    int ExitInstance();

    CLangIni& Lang() { return lang_; }
    // A language text; empty when the table lacks it.
    QString Text(std::u16string_view section, std::u16string_view key) const;

    CMainFrame* MainFrame() const { return frame_.get(); }
    // Runs the about box.
    void OnAppAbout();
    // For a later start: brings the main window to the front when its title is
    // exactly "Corvexa"; false when there is no such window.
    bool BringToFront();

private:
    static CCorvexaV2App* instance_;
    CLangIni lang_;
    std::unique_ptr<SingleInstance> single_;
    std::unique_ptr<CMainFrame> frame_;
};

// The whole program: QApplication, start-up, message loop, shut-down.
int RunCorvexa(int argc, char** argv);

}  // namespace corvexa
