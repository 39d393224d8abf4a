// The setup plug-in host against the test doubles (bin/doubles) and, once,
// against the real Pardeen.so and a simulated device.

#include "app/shell/pluginhost/plugin_host.h"
#include "multisetup/grennet_api.h"
#include "tests/app/menu_test_support.h"
#include "tests/doubles/quick_view_api.h"
#include "tests/onvif/onvif_lab.h"
#include "tests/plugin_framework/setup_fixture.h"
#include "tests/plugin_ostrel/ostrel_spec.h"
#include "tests/support/process.h"
#include "tests/ui/gui_test.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace plugin_host_test {

using corvexa::CVardexNvrLoader;
using corvexa::CVardexSetupLoader;
using devices::DeviceCommonInfo;
using menutest::Call;

// Tests of the set-up host, driven through its free functions: create the set of loaders from a
// folder, open a device's set-up, destroy the set. A typical test fills a temporary plug-in folder
// with links to libraries, creates the loaders, opens a device record and then reads back what the
// doubles wrote to a record file. The set of loaders and the variable naming that file belong to
// the whole process, so the fixture sets the variable up and resets both around each test. Tests
// with real libraries check the window itself, through a handler that must be in place before the
// open.
std::string Hex(const void* pointer) {
    if (!pointer) return "0";
    std::ostringstream out;
    out << pointer;
    return out.str();
}

class PluginHost : public ::testing::Test {
protected:
    // The application object comes first because the tests make widgets, and the record variable
    // is set before a test loads a library. A failed ASSERT here keeps the test body from running.
    void SetUp() override {
        guitest::App();
        record_ = dir_.File("calls.txt");
        setenv("CORVEXA_DOUBLE_RECORD", record_.c_str(), 1);
        plugins_ = dir_.Path() + "/plugins";
        ASSERT_EQ(mkdir(plugins_.c_str(), 0700), 0);
    }
    // Runs after a failed ASSERT too, and again after tests that destroyed the set themselves, so
    // destroying twice must do no harm. The loaders go while the variable still names this test's
    // file. A test's local objects are already gone by now.
    void TearDown() override {
        corvexa::DestroySetupLoaders();
        unsetenv("CORVEXA_DOUBLE_RECORD");
    }

    // Puts the doubles of these libraries into the plug-in folder.
    void Install(const std::vector<std::string>& names) {
        // An ASSERT in this helper returns from the helper only; the calling test goes on with a
        // partly filled folder.
        for (const std::string& name : names) {
            const std::string from = corvexa::ProgramFolder() + "/doubles/" + name + ".so";
            // symlink succeeds even when its target is missing, so the double is checked first and
            // a missing one is named in the failure.
            ASSERT_EQ(access(from.c_str(), R_OK), 0) << from;
            ASSERT_EQ(symlink(from.c_str(), (plugins_ + "/" + name + ".so").c_str()), 0);
        }
    }
    // The first four are loaded when the set is created; the two Tolvane libraries only when a
    // recorder's set-up is opened.
    void InstallAll() { Install({"Pardeen", "Ostrel", "Wistra", "Dravent", "Tolvane", "Tolvane32CH"}); }

    // Reads the file again at each call, so the result is a snapshot: calls made later need a new
    // read.
    std::vector<Call> Calls() const { return menutest::ReadCalls(record_); }
    // Keeps the order of the record, which lets tests compare the n-th creation with the n-th
    // destruction.
    std::vector<Call> Calls(const std::string& function) const {
        std::vector<Call> out;
        for (const Call& c : Calls())
            if (c.function == function) out.push_back(c);
        return out;
    }
    // A missing file counts as no calls, so this can run before anything was recorded. Tests use
    // it to drop the creations before they count opens.
    void ClearCalls() { std::remove(record_.c_str()); }

    testsupport::TempDir dir_;
    std::string record_;
    std::string plugins_;
};

DeviceCommonInfo Device(const std::wstring& modelType, int onvif = 0) {
    DeviceCommonInfo d;
    d.modelName = L"QN-2200";
    d.modelType = modelType;
    d.addresses = {L"192.0.2.10", L"", L"169.254.3.4"};
    d.activeAddressIndex = 0;
    d.httpPort = 8080;
    d.httpsPort = 8443;
    d.videoPort = 4520;
    // Bit 1 stands for HTTP and bit 2 for HTTPS, as the recorder cases show: 1 and 3 lead to port
    // 8080, 2 alone to port 8443.
    d.protocolFlags = 1;
    d.onvif = onvif;
    // Found at another address: the host re-aims it at the active one.
    d.onvifServiceUrl = L"http://10.1.1.1:8000/onvif/device_service";
    d.SetUserName("admin");
    // The bar is there to be escaped: the record file shows it as \x7c.
    d.SetPassword("p|w");
    return d;
}

TEST_F(PluginHost, LoadsTheFourPluginsOnceAndFreesThemInTheSameOrder) {
    InstallAll();
    corvexa::CreateSetupLoaders(plugins_);

    const std::vector<Call> created = Calls("CreateDeviceSetup");
    ASSERT_EQ(created.size(), 4u);
    // Both arrays run in load order and share an index: created[1] must come from Pardeen, code 2.
    // The order is not that of the codes.
    const char* order[] = {"Ostrel", "Pardeen", "Wistra", "Dravent"};
    const int codes[] = {3, 2, 1, 100};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(created[i].library, order[i]);
        CVardexSetupLoader* loader = corvexa::SetupLoader(codes[i]);
        ASSERT_NE(loader, nullptr);
        EXPECT_EQ(loader->TypeCode(), codes[i]);
        EXPECT_EQ(loader->Path(), plugins_ + "/" + order[i] + ".so");
        // The double wrote the pointer it returned as text, so the loader's handle is turned into
        // the same text to compare them.
        EXPECT_EQ(Hex(loader->Handle()), created[i]["result"]);
        EXPECT_TRUE(loader->createDeviceSetup && loader->destroyDeviceSetup && loader->openDeviceSetupW &&
                    loader->openDeviceSetupA && loader->setProxyA && loader->setProxyW);
        // The one entry point that stays null with these doubles; a caller has to test it before
        // use.
        EXPECT_EQ(loader->openDeviceSetupTPX16, nullptr);
        EXPECT_TRUE(menutest::ModuleLoaded(loader->Path()));
    }
    // An unknown code gives no loader at all, unlike a known code whose library failed to load,
    // which gives an empty one.
    EXPECT_EQ(corvexa::SetupLoader(4), nullptr);
    EXPECT_EQ(corvexa::PluginFolder(), plugins_);
    // Nothing but the creations happens at start-up.
    EXPECT_EQ(Calls().size(), 4u);

    corvexa::DestroySetupLoaders();
    const std::vector<Call> destroyed = Calls("DestroyDeviceSetup");
    ASSERT_EQ(destroyed.size(), 4u);
    // The record was not cleared, so entry i of the creations still pairs with entry i here: each
    // handle goes back to the library that made it, in load order.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(destroyed[i].library, order[i]);
        EXPECT_EQ(destroyed[i]["handle"], created[i]["result"]);
        // Released, yet still mapped: Qt's type registry keeps pointers into it.
        EXPECT_TRUE(menutest::ModuleLoaded(plugins_ + "/" + order[i] + ".so")) << order[i];
        EXPECT_EQ(corvexa::SetupLoader(codes[i]), nullptr);
    }
}

// Only the path is checked for the default folder, as nothing was installed there by the test.
// Code 7 belongs to no plug-in, so its loader stays empty even with a folder given.
TEST_F(PluginHost, TheProgramFolderIsTheDefault) {
    CVardexSetupLoader loader(CVardexSetupLoader::kPardeen);
    EXPECT_EQ(loader.Path(), corvexa::ProgramFolder() + "/Pardeen.so");
    CVardexSetupLoader unknown(7, plugins_);
    EXPECT_EQ(unknown.Module(), nullptr);
    EXPECT_EQ(unknown.Handle(), nullptr);
}

// One open and what the plug-in must receive. The fields after library are compared only when a
// library is expected.
struct DispatchCase {
    const char* name;
    std::wstring modelType;
    int onvif;
    bool onvifView;
    const char* library;  // nullptr: nothing opens
    // Used twice: as the code that finds the loader and as the kind the plug-in is told.
    int kind;
    std::string host;
    // Both are -1 for Dravent, whose host is a whole URL that already holds the port.
    int port, second;
};

// The model type decides first: Pardeen types and Ostrel go to their own plug-in, or to Dravent in
// the ONVIF view, while Wistra keeps its own in both. Other types reach Dravent only if the
// record's onvif is set; the view alone is not enough.
TEST_F(PluginHost, DispatchesEachFamilyToItsPluginWithItsAddressAndPorts) {
    InstallAll();
    corvexa::CreateSetupLoaders(plugins_);
    const std::string onvifUrl = "http://192.0.2.10:8000/onvif/device_service";
    const std::vector<DispatchCase> cases = {
        {"Pardeen2 in a list view", L"Pardeen2", 0, false, "Pardeen", 2, "192.0.2.10", 8080, 8080},
        {"Pardeen3 in the ONVIF view", L"Pardeen3", 1, true, "Dravent", 100, onvifUrl, -1, -1},
        {"Pardeen in the ONVIF view", L"Pardeen", 0, true, "Dravent", 100, onvifUrl, -1, -1},
        {"Ostrel", L"Ostrel", 1, false, "Ostrel", 3, "192.0.2.10", 8080, 8080},
        {"Ostrel in the ONVIF view", L"Ostrel", 0, true, "Dravent", 100, onvifUrl, -1, -1},
        {"Wistra even in the ONVIF view", L"Wistra", 1, true, "Wistra", 1, "192.0.2.10", 8080, 4520},
        {"unknown model seen over ONVIF", L"UnknownModel", 1, false, "Dravent", 100, onvifUrl, -1, -1},
        {"ONVIF-only device", L"", 1, false, "Dravent", 100, onvifUrl, -1, -1},
        {"unknown model without ONVIF", L"UnknownModel", 0, true, nullptr, 0, "", 0, 0},
        {"keys compare exactly", L"pardeen", 0, false, nullptr, 0, "", 0, 0},
    };
    QWidget parent;
    for (const DispatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        ClearCalls();
        // The second port, 4520, reaches Wistra only; Pardeen and Ostrel get 8080 twice. The
        // accented password shows that wide text arrives intact, and that the caller's credentials
        // are used here rather than the record's p|w.
        corvexa::OpenDeviceSetupForDevice(Device(c.modelType, c.onvif), &parent, L"admin", L"s\u00e9cret",
                                          8080, 4520, 0, c.onvifView);
        const std::vector<Call> opens = Calls("OpenDeviceSetupW");
        if (!c.library) {
            // Looks at calls of all kinds, so an open that began and was given up would fail too.
            EXPECT_TRUE(Calls().empty());
            continue;
        }
        ASSERT_EQ(opens.size(), 1u);
        const Call& open = opens[0];
        EXPECT_EQ(open.library, c.library);
        EXPECT_EQ(open["handle"], Hex(corvexa::SetupLoader(c.kind)->Handle()));
        EXPECT_EQ(open["kind"], std::to_string(c.kind));
        EXPECT_EQ(open["parent"], Hex(&parent));
        EXPECT_EQ(open["host"], c.host);
        EXPECT_EQ(open["port"], std::to_string(c.port));
        EXPECT_EQ(open["second"], std::to_string(c.second));
        EXPECT_EQ(open["user"], "admin");
        EXPECT_EQ(open["password"], "s\u00e9cret");
        EXPECT_EQ(open["https"], "0");
        EXPECT_EQ(open["callback"], "0");
        EXPECT_EQ(open["word"], "0");
        // The open is the only call: no handle is created or destroyed for a single use.
        EXPECT_EQ(Calls().size(), 1u);
    }

    // The HTTPS flag is passed as given; the same handle serves every open.
    ClearCalls();
    corvexa::OpenDeviceSetupForDevice(Device(L"Pardeen"), nullptr, L"u", L"", 8443, 4520, 1, false);
    corvexa::OpenDeviceSetupForDevice(Device(L"Pardeen"), nullptr, L"u", L"", 8443, 4520, 1, false);
    const std::vector<Call> opens = Calls("OpenDeviceSetupW");
    ASSERT_EQ(opens.size(), 2u);
    EXPECT_EQ(opens[0]["https"], "1");
    EXPECT_EQ(opens[0]["port"], "8443");
    EXPECT_EQ(opens[0]["parent"], "0");
    EXPECT_EQ(opens[0]["handle"], opens[1]["handle"]);
}

TEST_F(PluginHost, AMissingOrBrokenPluginLeavesOnlyItsFamilyWithoutSetup) {
    // Two ways to fail: Ostrel has no file and Wistra has one that cannot be loaded. Both must end
    // in the same empty loader and must not stop Dravent, which loads after them.
    Install({"Pardeen", "Dravent"});
    // Not a library at all.
    testsupport::WriteFile(plugins_ + "/Wistra.so", "not a shared object");
    corvexa::CreateSetupLoaders(plugins_);

    for (int code : {CVardexSetupLoader::kOstrel, CVardexSetupLoader::kWistra}) {
        CVardexSetupLoader* empty = corvexa::SetupLoader(code);
        ASSERT_NE(empty, nullptr);  // the loader exists, empty
        EXPECT_EQ(empty->Module(), nullptr);
        EXPECT_EQ(empty->Handle(), nullptr);
        EXPECT_EQ(empty->openDeviceSetupW, nullptr);
    }
    // Drops the creations of Pardeen and Dravent, so that an empty record below means that nothing
    // was opened.
    ClearCalls();
    corvexa::OpenDeviceSetupForDevice(Device(L"Ostrel"), nullptr, L"a", L"b", 80, 80, 0, false);
    corvexa::OpenDeviceSetupForDevice(Device(L"Wistra"), nullptr, L"a", L"b", 80, 80, 0, false);
    EXPECT_TRUE(Calls().empty());
    corvexa::OpenDeviceSetupForDevice(Device(L"Pardeen"), nullptr, L"a", L"b", 80, 80, 0, false);
    // The ONVIF view sends an Ostrel device to Dravent, so it works without the Ostrel library;
    // the same device in the list view above opened nothing.
    corvexa::OpenDeviceSetupForDevice(Device(L"Ostrel"), nullptr, L"a", L"b", 80, 80, 0, true);
    const std::vector<Call> opens = Calls("OpenDeviceSetupW");
    ASSERT_EQ(opens.size(), 2u);
    EXPECT_EQ(opens[0].library, "Pardeen");
    EXPECT_EQ(opens[1].library, "Dravent");

    // Without any set (before start-up or after shut-down) nothing opens either.
    corvexa::DestroySetupLoaders();
    ClearCalls();
    corvexa::OpenDeviceSetupForDevice(Device(L"Pardeen"), nullptr, L"a", L"b", 80, 80, 0, false);
    EXPECT_TRUE(Calls().empty());
}

// The model name picks the library and the protocol flags pick the port; the two choices are
// independent.
struct NvrCase {
    const char* name;
    std::wstring model;
    int protocolFlags;
    const char* library;
    int port;
};

TEST_F(PluginHost, TheNvrPluginIsLoadedForOneUseOnly) {
    InstallAll();
    corvexa::CreateSetupLoaders(plugins_);
    const std::vector<NvrCase> cases = {
        {"16-channel model, both protocols", L"QV-7202", 3, "Tolvane", 8080},
        {"16-channel model, HTTPS only", L"QV-7101", 2, "Tolvane", 8443},
        {"other model", L"QV-7204", 1, "Tolvane32CH", 8080},
        {"other model, HTTPS only", L"QV-8016", 2, "Tolvane32CH", 8443},
    };
    for (const NvrCase& c : cases) {
        SCOPED_TRACE(c.name);
        ClearCalls();
        // The type Quorrin leads to the recorder path, even with the ONVIF view set as below.
        DeviceCommonInfo nvr = Device(L"Quorrin");
        nvr.modelName = c.model;
        nvr.protocolFlags = c.protocolFlags;
        // The caller's credentials and ports do not matter: the record's are used.
        corvexa::OpenDeviceSetupForDevice(nvr, nullptr, L"other", L"other", 1, 2, 1, true);
        // Still mapped although its handles were already deleted by the time the open returned.
        EXPECT_TRUE(menutest::ModuleLoaded(plugins_ + "/" + c.library + ".so"));

        const std::vector<Call> calls = Calls();
        // The whole life of the plug-in falls within one open: two creations, the dialog, then
        // both deletions in the order of creation. The count is asserted because the lines below
        // index up to 4.
        ASSERT_EQ(calls.size(), 5u);
        for (const Call& call : calls)
            EXPECT_EQ(call.library, c.library);
        EXPECT_EQ(calls[0].function, "KWM_Create");
        EXPECT_EQ(calls[0]["kind"], "3");
        EXPECT_EQ(calls[1].function, "KWM_WizCreate");
        EXPECT_EQ(calls[1]["kind"], "3");
        EXPECT_EQ(calls[2].function, "KWM_Open");
        EXPECT_EQ(calls[2]["handle"], calls[0]["result"]);
        EXPECT_EQ(calls[2]["host"], "192.0.2.10");
        EXPECT_EQ(calls[2]["port"], std::to_string(c.port));
        EXPECT_EQ(calls[2]["user"], "admin");
        // The record's p|w, with the bar escaped in the file, not the caller's "other".
        EXPECT_EQ(calls[2]["password"], "p\\x7cw");
        EXPECT_EQ(calls[2]["context"], "0");
        EXPECT_EQ(calls[2]["callback_answer"], "1");
        EXPECT_EQ(calls[3].function, "KWM_Delete");
        EXPECT_EQ(calls[3]["handle"], calls[0]["result"]);
        EXPECT_EQ(calls[4].function, "KWM_WizDelete");
        EXPECT_EQ(calls[4]["handle"], calls[1]["result"]);
    }
    EXPECT_EQ(corvexa::NvrDialogHostCallback(1, 0, 0, 0, 0, 9), 1);
}

// QV-7203 needs Tolvane, which is not installed. The installed Tolvane32CH must not take its
// place.
TEST_F(PluginHost, AMissingNvrPluginOpensNothing) {
    Install({"Pardeen", "Tolvane32CH"});
    corvexa::CreateSetupLoaders(plugins_);
    DeviceCommonInfo nvr = Device(L"Quorrin");
    nvr.modelName = L"QV-7203";
    corvexa::OpenDeviceSetupForDevice(nvr, nullptr, L"", L"", 80, 80, 0, false);
    // Asks by function name because the record still holds Pardeen's creation from the start.
    EXPECT_TRUE(Calls("KWM_Open").empty());
    EXPECT_TRUE(Calls("KWM_Create").empty());

    // The path is set even when loading fails, so it tells which file was wanted, not that it was
    // loaded.
    CVardexNvrLoader missing(CVardexNvrLoader::kNvrKind, plugins_);
    EXPECT_EQ(missing.Module(), nullptr);
    EXPECT_EQ(missing.NvrHandle(), nullptr);
    EXPECT_EQ(missing.Path(), plugins_ + "/Tolvane.so");
    CVardexNvrLoader wide(CVardexNvrLoader::kNvr32Kind, plugins_);
    EXPECT_NE(wide.NvrHandle(), nullptr);
    EXPECT_NE(wide.WizardHandle(), nullptr);
    EXPECT_EQ(wide.Path(), plugins_ + "/Tolvane32CH.so");
}

TEST_F(PluginHost, APardeenDeviceInTheOnvifViewOpensTheRealDraventWindow) {
    ASSERT_TRUE(menutest::LinkRealDravent(corvexa::ProgramFolder(), plugins_));
    onvifla::FakeDevice device;
    ASSERT_TRUE(device.Ok()) << device.Error();
    corvexa::CreateSetupLoaders(plugins_);
    ASSERT_NE(corvexa::SetupLoader(CVardexSetupLoader::kDravent)->Handle(), nullptr);

    DeviceCommonInfo d = Device(L"Pardeen");
    d.addresses[0] = L"127.0.0.1";
    d.onvifServiceUrl = QString::fromStdString(device.Url()).toStdWString();
    bool opened = false;
    // Must be set before the open, which returns only once the modal window has closed. The
    // handler looks at the window and closes it; opened stays false if none appears.
    guitest::WhenModal([&](QWidget* window) {
        opened = window->findChild<QTreeWidget*>() != nullptr;
        window->close();
    });
    corvexa::OpenDeviceSetupForDevice(d, nullptr, L"admin", L"secret", 80, 80, 0, true);
    EXPECT_TRUE(opened);
    EXPECT_EQ(device.Last("GetDeviceInformation").tokenUser, "admin");
    // Done here rather than left to TearDown, so that the plug-in is released while the fake
    // device still exists.
    corvexa::DestroySetupLoaders();
}

TEST_F(PluginHost, TheRealPardeenPluginOpensItsSetupWindowFromTheHost) {
    ASSERT_TRUE(menutest::LinkRealPardeen(corvexa::ProgramFolder(), plugins_));
    setuptest::DeviceSpec spec;
    setuptest::SimulatedDevice device(dir_, spec);
    corvexa::CreateSetupLoaders(plugins_);
    ASSERT_NE(corvexa::SetupLoader(CVardexSetupLoader::kPardeen)->Handle(), nullptr);

    DeviceCommonInfo d = Device(L"Pardeen2");
    d.addresses[0] = L"127.0.0.1";
    QString title;
    int treeItems = 0;
    guitest::WhenModal([&](QWidget* window) {
        title = window->windowTitle();
        if (auto* tree = window->findChild<QTreeWidget*>()) treeItems = tree->topLevelItemCount();
        window->close();
    });
    // Outside the ONVIF view a Pardeen type gets the caller's address and port, so the simulated
    // device's port is passed here; the record's 8080 plays no part.
    corvexa::OpenDeviceSetupForDevice(d, nullptr, L"admin", L"1234", device.Port(), device.Port(), 0, false);
    EXPECT_EQ(title, QStringLiteral("[QN-2200Z] - Lobby"));
    EXPECT_GT(treeItems, 0);
    // Counts reads over the whole life of the window: the configuration must be fetched exactly
    // once, not again for each page or on closing.
    int configReads = 0;
    for (const auto& r : device.Requests())
        configReads += r.method == "GET" && r.path == "/config.txt";
    EXPECT_EQ(configReads, 1);

    corvexa::DestroySetupLoaders();
}

TEST_F(PluginHost, AnOstrelDeviceOpensTheRealOstrelWindowAndInTheOnvifViewDravent) {
    // The real plug-ins are linked together with the libraries listed beside them, since one test
    // opens both windows.
    ASSERT_TRUE(menutest::LinkRealLibraries(
        corvexa::ProgramFolder(), plugins_,
        {"Ostrel.so", "Dravent.so", "libMarlock.so", "libKestrow.so", "libOnvifClient.so", "libSwivant.so"}));
    setuptest::SimulatedDevice device(dir_, setuptest::OstrelSpec());
    onvifla::FakeDevice onvif;
    ASSERT_TRUE(onvif.Ok()) << onvif.Error();
    corvexa::CreateSetupLoaders(plugins_);
    ASSERT_NE(corvexa::SetupLoader(CVardexSetupLoader::kOstrel)->Handle(), nullptr);

    DeviceCommonInfo d = Device(L"Ostrel");
    d.addresses[0] = L"127.0.0.1";
    d.onvifServiceUrl = QString::fromStdString(onvif.Url()).toStdWString();
    QStringList roots;
    QString title;
    guitest::WhenModal([&](QWidget* window) {
        title = window->windowTitle();
        if (auto* tree = window->findChild<QTreeWidget*>())
            for (int i = 0; i < tree->topLevelItemCount(); ++i)
                roots << tree->topLevelItem(i)->text(0);
        window->close();
    });
    corvexa::OpenDeviceSetupForDevice(d, nullptr, L"admin", L"1234", device.Port(), device.Port(), 0, false);
    // The record calls the model QN-2200, so this title can only come from the device's own
    // answers.
    EXPECT_EQ(title, QStringLiteral("[VD-2000Z] - Dock"));
    EXPECT_EQ(roots, QStringList({"Live View", "Video / Image", "Audio", "Event", "System"}));

    // Both handlers fill the same list. Without this, the first window's entries would still be
    // there if the second window never appeared.
    roots.clear();
    guitest::WhenModal([&](QWidget* window) {
        if (auto* tree = window->findChild<QTreeWidget*>())
            for (int i = 0; i < tree->topLevelItemCount(); ++i)
                roots << tree->topLevelItem(i)->text(0);
        window->close();
    });
    corvexa::OpenDeviceSetupForDevice(d, nullptr, L"admin", L"secret", 80, 80, 0, true);
    // value(0) gives an empty string for an empty list, so a window without a tree fails the check
    // instead of reading out of range.
    EXPECT_EQ(roots.value(0), QStringLiteral("Profile"));
    EXPECT_EQ(onvif.Last("GetDeviceInformation").tokenUser, "admin");
    corvexa::DestroySetupLoaders();
}

// The doubles that later stand in for the viewer and the multiple-device
// library export the names and signatures the program links against.
TEST_F(PluginHost, ViewerAndMultipleDeviceDoublesRecordWhatTheyAreGiven) {
    const std::string doubles = corvexa::ProgramFolder() + "/doubles/";
    // RTLD_NOW makes a missing symbol fail here rather than at the first call, and RTLD_LOCAL
    // keeps the double's names from serving other libraries; they are reached through dlsym alone.
    void* viewer = dlopen((doubles + "libLumari.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    void* grennet = dlopen((doubles + "libGrennet.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(viewer && grennet) << dlerror();
    auto open = reinterpret_cast<OpenQuickViewProc>(dlsym(viewer, "Open_QuickView"));
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open("http://192.0.2.10:8080/config.txt", "admin", "1234", 1, L"ModelList.xml"), 0);
    // An empty address gives 50 instead of 0, but the call is still recorded, as calls[1] shows.
    EXPECT_EQ(open("", "", "", 0, L"ModelList.xml"), 50);

    using Upgrade = void (*)(const std::vector<devices::SetupDeviceInfo>&, UpgradeTYPE);
    // The mangled name spells out the scope and the parameter types, so a change to any of them
    // makes dlsym return null. The return type is not part of it, and the cast has to match by
    // hand.
    auto upgrade = reinterpret_cast<Upgrade>(dlsym(
        grennet,
        "_ZN10GrennetAPI16DoFirmwareUpdateERKSt6vectorIN7devices15SetupDeviceInfoESaIS2_EE11UpgradeTYPE"));
    ASSERT_NE(upgrade, nullptr);
    devices::SetupDeviceInfo info;
    info.modelName = L"QN-2200";
    info.modelType = L"Pardeen2";
    info.address = L"192.0.2.10";
    info.port = 443;
    info.user = L"admin";
    info.password = L"1234";
    info.https = 1;
    info.secondPort = 4520;
    upgrade({info}, UpgradeCameraModule);

    const std::vector<Call> calls = Calls();
    // Two viewer opens, one DoFirmwareUpdate and one device line for the single entry in the
    // vector make four.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0]["address"], "http://192.0.2.10:8080/config.txt");
    EXPECT_EQ(calls[0]["mode"], "1");
    EXPECT_EQ(calls[0]["models"], "ModelList.xml");
    EXPECT_EQ(calls[1]["mode"], "0");
    EXPECT_EQ(calls[2].function, "DoFirmwareUpdate");
    EXPECT_EQ(calls[2]["count"], "1");
    EXPECT_EQ(calls[2]["upgrade"], "1");
    EXPECT_EQ(calls[3].function, "device");
    EXPECT_EQ(calls[3]["type"], "Pardeen2");
    EXPECT_EQ(calls[3]["port"], "443");
    EXPECT_EQ(calls[3]["https"], "1");
    EXPECT_EQ(calls[3]["second"], "4520");
    dlclose(viewer);
    dlclose(grennet);
}

}  // namespace plugin_host_test
