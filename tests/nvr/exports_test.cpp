// The plug-in's eight exports as a host binds them (dlopen, dlsym by name),
// on the shipped modules and on the test build.

#include <dlfcn.h>

#include <gtest/gtest.h>

#include "tests/nvr/nvr_page_fixture.h"

namespace exports_test {

using nvrtest::NvrPageTest;

constexpr const char* kExportNames[] = {"KWM_Create",    "KWM_Delete",    "KWM_Open",    "KWM_Close",
                                        "KWM_WizCreate", "KWM_WizDelete", "KWM_WizOpen", "KWM_WizClose"};

TEST(NvrExports, TheShippedModulesExportTheEightNamesAndRefuseWhatCannotOpen) {
    for (const char* name : {"Tolvane.so", "Tolvane32CH.so"}) {
        SCOPED_TRACE(name);
        void* module = dlopen((nvrtest::ProgramFolderUtf8() + "/" + name).c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(module, nullptr) << dlerror();
        for (const char* symbol : kExportNames)
            EXPECT_NE(dlsym(module, symbol), nullptr) << symbol;
        EXPECT_EQ(dlsym(module, "NvrTest_SetPromptHook"), nullptr);
        EXPECT_EQ(dlsym(module, "_ZN3nvr13CreateSessionEii"), nullptr);
        auto create = reinterpret_cast<KwmCreateProc>(dlsym(module, "KWM_Create"));
        auto wizCreate = reinterpret_cast<KwmCreateProc>(dlsym(module, "KWM_WizCreate"));
        auto destroy = reinterpret_cast<KwmDeleteProc>(dlsym(module, "KWM_Delete"));
        auto wizDestroy = reinterpret_cast<KwmDeleteProc>(dlsym(module, "KWM_WizDelete"));
        auto open = reinterpret_cast<KwmOpenProc>(dlsym(module, "KWM_Open"));
        auto wizOpen = reinterpret_cast<KwmOpenProc>(dlsym(module, "KWM_WizOpen"));
        auto close = reinterpret_cast<KwmCloseProc>(dlsym(module, "KWM_Close"));
        auto wizClose = reinterpret_cast<KwmCloseProc>(dlsym(module, "KWM_WizClose"));

        EXPECT_EQ(destroy(nullptr), 1);
        EXPECT_EQ(wizDestroy(nullptr), 1);
        EXPECT_EQ(close(nullptr), 0);
        EXPECT_EQ(wizClose(nullptr), 0);
        EXPECT_EQ(open(nullptr, "127.0.0.1", 80, "a", "b", nullptr, 0), 0);
        EXPECT_EQ(wizOpen(nullptr, "127.0.0.1", 80, "a", "b", nullptr, 0), 0);
        // Only a recorder (kind 3) opens; nothing is contacted otherwise
        // (port 9 is refused on loopback anyway).
        void* camera = create(1);
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(open(camera, "127.0.0.1", 9, "a", "b", nullptr, 0), 0);
        EXPECT_EQ(close(camera), 1);
        EXPECT_EQ(destroy(camera), 1);
        // Nor a wizard of another kind, through either name.
        void* wizard = wizCreate(1);
        ASSERT_NE(wizard, nullptr);
        EXPECT_EQ(open(wizard, "127.0.0.1", 9, "a", "b", nullptr, 0), 0);
        EXPECT_EQ(wizOpen(wizard, "127.0.0.1", 9, "a", "b", nullptr, 0), 0);
        EXPECT_EQ(wizDestroy(wizard), 1);
        dlclose(module);
    }
}

class NvrExportsOpen : public NvrPageTest {};

TEST_F(NvrExportsOpen, AClosedHandleOpensAgainAndTheCurrentHandleGivesTheAlarmOutputs) {
    recorder.state["config"] = "alarm_out=4\r\n";
    recorder.Start();
    void* handle = create(3);
    void* wizard = wizCreate(3);  // does not become the current handle
    ASSERT_TRUE(handle && wizard);
    EXPECT_EQ(alarmOutputs(), 2);
    const std::string host = recorder.Host();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        int seen = 0;
        nvrtest::WhenModalOtherThan(nullptr, [&seen, this](QWidget* window) {
            seen = alarmOutputs();
            PressDialogButton(window, 2);
        });
        EXPECT_EQ(open(handle, host.c_str(), recorder.Port(), "admin", "1234", nullptr, 0), 1);
        EXPECT_EQ(seen, 4);
        // The dialog stays with the handle until it is closed.
        EXPECT_EQ(alarmOutputs(), 4);
        EXPECT_EQ(close(handle), 1);
        EXPECT_EQ(alarmOutputs(), 2);
    }
    EXPECT_EQ(wizDelete(wizard), 1);
    EXPECT_EQ(destroy(handle), 1);
    EXPECT_EQ(alarmOutputs(), 2);
    int configReads = 0;
    for (const auto& request : recorder.Requests())
        configReads += request.path == "/config.txt";
    EXPECT_EQ(configReads, 2);
}

// A test host opens a wizard handle of the shipped module with KWM_Open (the
// program itself only makes and deletes one): the wizard shows with its
// first step read, and its Cancel ends the run.
TEST_F(NvrExportsOpen, AWizardHandleOfTheShippedModuleRunsTheWizard) {
    recorder.Start();
    void* module = dlopen((nvrtest::ProgramFolderUtf8() + "/Tolvane.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    auto shippedWizCreate = reinterpret_cast<KwmCreateProc>(dlsym(module, "KWM_WizCreate"));
    auto shippedOpen = reinterpret_cast<KwmOpenProc>(dlsym(module, "KWM_Open"));
    auto shippedWizDelete = reinterpret_cast<KwmDeleteProc>(dlsym(module, "KWM_WizDelete"));
    void* wizard = shippedWizCreate(3);
    ASSERT_NE(wizard, nullptr);
    QString title;
    nvrtest::WhenModalOtherThan(nullptr, [&title](QWidget* window) {
        title = window->windowTitle();
        PressDialogButton(window, 4);
    });
    const std::string host = recorder.Host();
    EXPECT_EQ(shippedOpen(wizard, host.c_str(), recorder.Port(), "admin", "1234", nullptr, 0), 1);
    EXPECT_EQ(title, Text(363));
    EXPECT_EQ(shippedWizDelete(wizard), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    dlclose(module);
    std::vector<std::string> lines;
    for (const auto& request : recorder.Requests())
        lines.push_back(request.requestLine);
    EXPECT_EQ(lines, (std::vector<std::string>{"GET /config.txt HTTP/1.0",
                                               "GET /setup.php?setup_code=1050300 HTTP/1.0"}));
}

}  // namespace exports_test
