// The device list's menus and their hand-over commands against the recording
// doubles of the plug-ins, the quick viewer and the multiple-device library.

#include "app/shell/commands/device_menu.h"
#include "app/shell/commands/device_menu_libraries.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QMenu>
#include <QPointer>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <set>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/language/lang_ini.h"
#include "app/shell/dialogs/login_dlg.h"
#include "app/shell/dialogs/web_browser_dlg.h"
#include "app/shell/pluginhost/plugin_host.h"
#include "platform/ui/controls.h"
#include "tests/app/menu_test_support.h"
#include "tests/support/process.h"
#include "tests/ui/gui_test.h"

namespace device_menu_test {

using namespace corvexa;
using devices::DeviceCommonInfo;
using devices::DeviceList;
using menutest::Call;
using menutest::Maker;

// Aliases for the command ids, so that an expected menu fits on one row. The rows are compared as
// vectors, which makes the order of the ids part of what is checked.
constexpr int RS = kIdRemoteSetup, QV = kIdQuickView, AIP = kIdAssignIp, R = kIdRestart, RT = kIdReset,
              FD = kIdFactoryDefault, UF = kIdUpgradeFirmware, VCA = kIdVcaUpgradeFirmware,
              CAM = kIdUpgradeCameraModule, PTZ = kIdUpgradePtzModule, LI = kIdLogIn, WEB = kIdOpenWebPage,
              RST = kIdRestore, CS = kIdCheckStatus;

// Works on its own copy, so the caller's device keeps its flags. The three flags stand behind CAM,
// PTZ and VCA, and a row that wants one of these gone clears its flag again.
DeviceCommonInfo WithAllModules(DeviceCommonInfo d) {
    d.cameraModuleUpgrade = d.ptzModuleUpgrade = d.analyticsUpgrade = true;
    return d;
}

// Each row changes one copy of the same full device, so its difference from the first row shows
// what that property costs. With checkState 2, for instance, the fourteen commands shrink to AIP,
// CAM, PTZ, LI and CS, while checkState 1 keeps WEB as well.
TEST(DeviceMenuEntries, OneDeviceByCheckStateModelKeyAndFlags) {
    const DeviceCommonInfo full = WithAllModules(Maker(1));
    // Copies the full device before the change is applied, so no row sees another row's edits. The
    // auto parameter lets each row pass a lambda of its own.
    auto with = [&](auto change) {
        DeviceCommonInfo d = full;
        change(d);
        return d;
    };
    struct Case {
        const char* what;
        DeviceCommonInfo device;
        std::vector<int> expected;
    } cases[] = {
        {"connected, every module", full, {RS, QV, AIP, R, RT, FD, UF, VCA, CAM, PTZ, LI, WEB, RST, CS}},
        {"check failed", with([](auto& d) { d.checkState = 2; }), {AIP, CAM, PTZ, LI, CS}},
        {"log-in needed", with([](auto& d) { d.checkState = 1; }), {AIP, CAM, PTZ, LI, WEB, CS}},
        {"not checked yet",
         with([](auto& d) { d.checkState = -1; }),
         {RS, QV, AIP, UF, VCA, CAM, PTZ, LI, WEB, RST, CS}},
        {"unnamed model",
         with([](auto& d) { d.modelName = L"Unknown Device"; }),
         {AIP, R, RT, FD, CAM, PTZ, LI, CS}},
        {"another maker's ONVIF device",
         with([](auto& d) {
             // UF and RST are missing from this row because of the empty key and the ONVIF mark,
             // not because of the cleared flags: the "no modules" row clears the same flags and
             // still has both.
             d.modelType.clear();
             d.onvif = 1;
             d.cameraModuleUpgrade = d.ptzModuleUpgrade = d.analyticsUpgrade = false;
         }),
         {RS, QV, AIP, R, RT, FD, LI, WEB, CS}},
        {"web-set-up NVR",
         with([](auto& d) { d.modelType = L"Quorrin2"; }),
         {RS, AIP, R, RT, FD, UF, VCA, CAM, PTZ, LI, WEB, CS}},
        {"no modules",
         with([](auto& d) { d.cameraModuleUpgrade = d.ptzModuleUpgrade = d.analyticsUpgrade = false; }),
         {RS, QV, AIP, R, RT, FD, UF, LI, WEB, RST, CS}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DeviceMenuCommands(c.device), c.expected) << c.what;
}

// QV and WEB appear in none of these rows, as they act on a single device. The remaining commands
// follow different rules: CAM goes as soon as one device lacks its flag, R, RT and FD go as soon
// as one is not connected, while RS, UF and RST stay as long as one of the two is connected.
TEST(DeviceMenuEntries, SeveralDevicesByCommonKeyModelAndFlags) {
    const DeviceCommonInfo a = WithAllModules(Maker(1)), b = WithAllModules(Maker(2));
    // Takes both devices by value and hands the copies to the change, so a and b stay intact for
    // the rows that follow.
    auto pair = [](DeviceCommonInfo x, DeviceCommonInfo y, auto change) {
        change(x, y);
        return DeviceList{x, y};
    };
    struct Case {
        const char* what;
        DeviceList devices;
        std::vector<int> expected;
    } cases[] = {
        {"same model, connected", {a, b}, {RS, AIP, R, RT, FD, UF, VCA, CAM, PTZ, LI, RST, CS}},
        {"different models",
         pair(a, b, [](auto&, auto& y) { y.modelName = L"QN-2201"; }),
         {AIP, R, RT, FD, VCA, CAM, PTZ, LI, CS}},
        {"NVRs of different models",
         pair(a, b,
              [](auto& x, auto& y) {
                  // Both devices share this key but not the model. Compared with the row above, UF
                  // and RST come back while RS stays away, so for this key a common model is
                  // needed for the set-up only.
                  x.modelType = y.modelType = L"Quorrin";
                  y.modelName = L"QV-7102";
              }),
         {AIP, R, RT, FD, UF, VCA, CAM, PTZ, LI, RST, CS}},
        {"different keys",
         pair(a, b, [](auto&, auto& y) { y.modelType = L"Pardeen2"; }),
         {AIP, R, RT, FD, VCA, CAM, PTZ, LI, CS}},
        {"one without camera module",
         pair(a, b, [](auto&, auto& y) { y.cameraModuleUpgrade = false; }),
         {RS, AIP, R, RT, FD, UF, VCA, PTZ, LI, RST, CS}},
        {"one not connected",
         pair(a, b, [](auto&, auto& y) { y.checkState = 2; }),
         {RS, AIP, UF, VCA, CAM, PTZ, LI, RST, CS}},
        {"none usable",
         pair(a, b,
              [](auto& x, auto& y) {
                  // Neither device is connected here. The row above still offers RS, UF and RST
                  // thanks to its one connected device; without it these three go too.
                  x.checkState = 1;
                  y.checkState = 2;
              }),
         {AIP, VCA, CAM, PTZ, LI, CS}},
        {"web-set-up NVRs",
         pair(a, b, [](auto& x, auto& y) { x.modelType = y.modelType = L"Quorrin2"; }),
         {RS, AIP, R, RT, FD, UF, VCA, CAM, PTZ, LI, CS}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MultiDeviceMenuCommands(c.devices), c.expected) << c.what;
}

// Gives each test a fresh folder, language table, device table and command context. The doubles
// write what they are called with to a record file in that folder, and the tests run a command and
// then read the file back.
class DeviceMenu : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to come before guitest::App(), since Qt WebEngine wants its set-up done before the
        // application object exists.
        menutest::PrepareWebEngine();
        guitest::App();
        record_ = dir_.File("calls.txt");
        // Tells the doubles where to write their record. It is set before a command can reach one
        // of them and removed again in TearDown, as the environment belongs to the whole process.
        setenv("CORVEXA_DOUBLE_RECORD", record_.c_str(), 1);
        // The default for these tests is the folder of doubles. A test that needs the built
        // library or none at all points this elsewhere, and TearDown resets it.
        SetHandOverLibraryFolder(ProgramFolder() + "/doubles");
        // Only these six keys get a text. The entry for assigning an address has none, which the
        // menu test relies on when it expects an empty string in third place.
        for (auto [key, text] : {std::pair{u"RemoteSetup", u"Setup..."},
                                 {u"QuickView", u"View..."},
                                 {u"Maintenance", u"Maint"},
                                 {u"Restart", u"Restart!"},
                                 {u"UpgradeFirmware", u"Upgrade..."},
                                 {u"Restore", u"Restore it"}})
            lang_.SetValue(u"DeviceMenu", key, text, true);
        context_.command.lang = &lang_;
        context_.command.ctrler = &ctrler_;
    }
    // Undoes the process-wide settings of SetUp and of the test body, so the next test does not
    // inherit loaders, a library folder or a record path.
    void TearDown() override {
        DestroySetupLoaders();
        SetHandOverLibraryFolder({});
        unsetenv("CORVEXA_DOUBLE_RECORD");
        // Browser windows outlive the command that opened them. One left open would be counted by
        // a later test that collects the top-level browser windows.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<CDlgWebBrowser*>(w)) w->close();
        // Lets the event loop run briefly, so that events posted by the closing are handled before
        // the fixture's members go away.
        QTest::qWait(1);
    }
    std::vector<Call> Calls() const { return menutest::ReadCalls(record_); }
    // Deleting the file starts a new record. When there is no file yet, remove() just fails, and
    // the result is ignored for that reason.
    void ClearCalls() { std::remove(record_.c_str()); }

    testsupport::TempDir dir_;
    std::string record_;
    CLangIni lang_;
    devices::DeviceInfoDB table_;
    // Declared after table_, so it is destroyed first and its pointer to the table stays valid for
    // its whole life.
    devices::DeviceCtrler ctrler_{&table_};
    DeviceMenuContext context_;
};

TEST_F(DeviceMenu, MenuTakesTheLanguageTextsAndPutsMaintenanceInItsPopUp) {
    const DeviceList one{WithAllModules(Maker(1))};
    std::unique_ptr<QMenu> menu = BuildDeviceMenu(DeviceMenuCommands(one[0]), one, &lang_, nullptr);
    QStringList texts;
    std::vector<int> ids;
    QMenu* popup = nullptr;
    for (QAction* a : menu->actions()) {
        texts << a->text();
        ids.push_back(a->data().toInt());
        if (a->menu()) popup = a->menu();
    }
    // The 0 is the entry that holds the pop-up: it carries no command id. The fourteen commands
    // become twelve entries, because R, RT and FD move into the pop-up and one entry takes their
    // place.
    EXPECT_EQ(ids, (std::vector<int>{RS, QV, AIP, 0, UF, VCA, CAM, PTZ, LI, WEB, RST, CS}));
    EXPECT_EQ(texts.mid(0, 5), (QStringList{"Setup...", "View...", "", "Maint", "Upgrade..."}));
    // Has to be an ASSERT, as the lines below go through the pointer.
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->actions().size(), 3);
    EXPECT_EQ(popup->actions()[0]->data().toInt(), R);
    EXPECT_EQ(popup->actions()[0]->text(), "Restart!");
    for (QAction* a : menu->actions())
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();

    // The chosen entry comes back from the tracker.
    MenuTracker previous = SetDeviceMenuTracker([](QMenu& m, const QPoint&) -> int {
        // Stands in for showing the menu, which would wait for a user. It returns the id only if
        // the built menu really has that entry, so the result also proves that the commands
        // reached the menu.
        for (QAction* a : m.actions())
            if (a->data().toInt() == kIdQuickView) return kIdQuickView;
        return 0;
    });
    EXPECT_EQ(TrackDeviceMenu(DeviceMenuCommands(one[0]), one, &lang_, nullptr, {}), kIdQuickView);
    EXPECT_EQ(TrackDeviceMenu({}, one, &lang_, nullptr, {}), 0);
    // The tracker is shared by the whole program, so the earlier one is put back for the tests
    // that follow.
    SetDeviceMenuTracker(previous);
}

TEST_F(DeviceMenu, MissingLibrariesLeaveTheirEntriesDisabledAndTheirCommandsInert) {
    SetHandOverLibraryFolder(dir_.Path());  // neither libLumari.so nor libGrennet.so here
    const DeviceList two{WithAllModules(Maker(1)), WithAllModules(Maker(2))};
    for (const DeviceList& selected : {DeviceList{two[0]}, two}) {
        const std::vector<int> ids =
            selected.size() == 1 ? DeviceMenuCommands(selected[0]) : MultiDeviceMenuCommands(selected);
        std::unique_ptr<QMenu> menu = BuildDeviceMenu(ids, selected, &lang_, nullptr);
        for (QAction* a : menu->actions()) {
            const int id = a->data().toInt();
            // RS needs the library only when several devices are selected; a single device is set
            // up through its own plug-in. The pop-up's entry has id 0 and so is expected to stay
            // enabled.
            const bool needsLibrary = id == QV || id == UF || id == VCA || id == CAM || id == PTZ ||
                                      id == RST || (id == RS && selected.size() > 1);
            EXPECT_EQ(a->isEnabled(), !needsLibrary) << id << " of " << selected.size();
        }
    }
    // The commands still report true although nothing can be called. QV gets one device because
    // with two it does nothing even when the viewer is there, which would prove nothing here.
    for (int id : {RS, QV, UF, VCA, CAM, PTZ, RST})
        EXPECT_TRUE(RunDeviceMenuCommand(id, id == QV ? DeviceList{two[0]} : two, context_));
    EXPECT_TRUE(Calls().empty());
}

// The library as built: each entry goes by its own entry point, and every
// one of them is exported.
TEST_F(DeviceMenu, TheBuiltLibraryTurnsOnEveryMultipleDeviceEntry) {
    // Points at the program's own folder instead of the doubles. The test only looks up entry
    // points and builds a menu; it runs no command, so the built library is not set to work on a
    // device.
    SetHandOverLibraryFolder(ProgramFolder());
    ASSERT_NE(Grennet().doQuickSetup, nullptr) << "libGrennet.so beside the program";
    EXPECT_NE(Grennet().doFirmwareUpdate, nullptr);
    EXPECT_NE(Grennet().doRestore, nullptr);
    const DeviceList two{WithAllModules(Maker(1)), WithAllModules(Maker(2))};
    std::unique_ptr<QMenu> menu = BuildDeviceMenu(MultiDeviceMenuCommands(two), two, &lang_, nullptr);
    // The loop above checks only entries that exist, so a missing one would go unnoticed.
    // Collecting the ids lets the last loop demand that each of the six is there.
    std::set<int> shown;
    for (QAction* a : menu->actions()) {
        shown.insert(a->data().toInt());
        EXPECT_TRUE(a->isEnabled()) << a->data().toInt();
    }
    for (int id : {RS, UF, VCA, CAM, PTZ, RST})
        EXPECT_EQ(shown.count(id), 1u) << id;
}

TEST_F(DeviceMenu, QuickViewAimsAtTheConfigOrTheReAimedServiceAddress) {
    DeviceCommonInfo onvif = Maker(3);
    onvif.modelType.clear();
    onvif.onvif = 1;
    onvif.onvifServiceUrl = L"http://10.1.1.1:8000/onvif/device_service?x=1";
    DeviceCommonInfo v6 = onvif;
    v6.addresses[0] = L"fe80::1";
    v6.onvifServiceUrl = L"https://[fe80::9]/onvif/device_service";
    DeviceCommonInfo same = onvif;
    // Already at the device's own address, so the text must come through unchanged, including the
    // port 80 that a URL could leave out.
    same.onvifServiceUrl = L"http://192.0.2.3:80/onvif/device_service";
    DeviceCommonInfo https = Maker(4);
    https.protocolFlags = 2;
    DeviceCommonInfo noWeb = Maker(5);
    // Without a web port the address is empty, yet the mode stays 1: the mode follows from the
    // kind of device, not from whether it can be reached.
    noWeb.protocolFlags = 0;
    DeviceCommonInfo plain = Maker(6);
    plain.modelType.clear();
    // Has both a maker's key and an ONVIF address, so the view decides. With onvifView set, the
    // service address and the ONVIF mode win over config.txt.
    DeviceCommonInfo pardeenOnvif = Maker(7);
    pardeenOnvif.onvif = 1;
    pardeenOnvif.onvifServiceUrl = L"http://192.0.2.7/onvif/device_service";

    struct Case {
        const char* what;
        DeviceCommonInfo device;
        bool onvifView;
        std::string address;
        int mode;
    } cases[] = {
        {"maker's device", Maker(1), false, "http://192.0.2.1:8080/config.txt", 1},
        {"maker's device over HTTPS", https, false, "https://192.0.2.4:8443/config.txt", 1},
        {"maker's device without web port", noWeb, false, "", 1},
        {"ONVIF found elsewhere", onvif, false, "http://192.0.2.3:8000/onvif/device_service?x=1", 0x10000000},
        {"ONVIF over IPv6", v6, false, "https://[fe80::1]/onvif/device_service", 0x10000000},
        {"ONVIF at its own address", same, false, "http://192.0.2.3:80/onvif/device_service", 0x10000000},
        {"maker's device in the ONVIF view", pardeenOnvif, true, "http://192.0.2.7/onvif/device_service",
         0x10000000},
        {"neither", plain, false, "", 0},
    };
    for (const Case& c : cases) {
        const QuickViewTarget t = QuickViewTargetFor(c.device, c.onvifView);
        EXPECT_EQ(t.address, c.address) << c.what;
        EXPECT_EQ(t.mode, c.mode) << c.what;
    }

    // The viewer gets the address, the device's own account and the model list's name.
    DeviceCommonInfo d = onvif;
    d.SetUserName("viewer");
    d.SetPassword("p|w");
    ASSERT_TRUE(RunDeviceMenuCommand(QV, {d}, context_));
    ASSERT_TRUE(RunDeviceMenuCommand(QV, {d, Maker(1)}, context_));  // only with exactly one
    const std::vector<Call> calls = Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].function, "Open_QuickView");
    EXPECT_EQ(calls[0]["address"], "http://192.0.2.3:8000/onvif/device_service?x=1");
    EXPECT_EQ(calls[0]["user"], "viewer");
    // The record writes the bar as the escape \x7c, so the expected text holds a backslash,
    // doubled here for the C++ literal.
    EXPECT_EQ(calls[0]["password"], "p\\x7cw");
    // Decimal form of 0x10000000, the ONVIF mode from the table above.
    EXPECT_EQ(calls[0]["mode"], "268435456");
    EXPECT_EQ(calls[0]["models"], "ModelList.xml");
}

TEST_F(DeviceMenu, UpgradesRestoreAndMultipleSetupHandTheBuiltVectorToGrennet) {
    // The two devices differ in protocol and password, so a mix-up between the records or a value
    // taken from the first device for both would show.
    DeviceCommonInfo a = Maker(1), b = Maker(2, L"QN-2200", L"Pardeen");
    b.protocolFlags = 2;
    b.SetPassword("sec&ret");
    const DeviceList selected{a, b};
    struct Case {
        int id;
        const char* function;
        // The restore and the set-up take no upgrade kind. The record then lacks the field, and
        // reading it gives "<missing>".
        const char* upgrade;
    } cases[] = {
        {UF, "DoFirmwareUpdate", "0"},  {CAM, "DoFirmwareUpdate", "1"},  {PTZ, "DoFirmwareUpdate", "2"},
        {VCA, "DoFirmwareUpdate", "3"}, {RST, "DoRestore", "<missing>"}, {RS, "DoQuickSetup", "<missing>"},
    };
    for (const Case& c : cases) {
        ClearCalls();
        ASSERT_TRUE(RunDeviceMenuCommand(c.id, selected, context_));
        const std::vector<Call> calls = Calls();
        // One record for the call itself with the device count, then one per device in the order
        // of the selection: 1 + 2 = 3.
        ASSERT_EQ(calls.size(), 3u) << c.function;
        EXPECT_EQ(calls[0].function, c.function);
        EXPECT_EQ(calls[0]["count"], "2");
        EXPECT_EQ(calls[0]["upgrade"], c.upgrade);
        EXPECT_EQ(calls[1]["address"], "192.0.2.1");
        EXPECT_EQ(calls[1]["port"], "8080");
        EXPECT_EQ(calls[1]["https"], "0");
        EXPECT_EQ(calls[1]["type"], "Pardeen");
        EXPECT_EQ(calls[1]["model"], "QN-2200");
        EXPECT_EQ(calls[2]["address"], "192.0.2.2");
        EXPECT_EQ(calls[2]["port"], "8443");
        EXPECT_EQ(calls[2]["https"], "1");
        EXPECT_EQ(calls[2]["password"], "sec&ret");
    }
    // Nothing selected: nothing handed over.
    ClearCalls();
    for (int id : {UF, RST, RS})
        RunDeviceMenuCommand(id, {}, context_);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(DeviceMenu, RemoteSetupOfOneDeviceGoesToItsPluginWithItsWebPort) {
    const std::string plugins = dir_.Path() + "/plugins";
    ASSERT_EQ(mkdir(plugins.c_str(), 0700), 0);
    // Links the doubles into a plug-in folder of the test's own, so the loaders find just these
    // four. The loaders are released by TearDown.
    for (const char* name : {"Pardeen", "Ostrel", "Wistra", "Dravent"})
        ASSERT_EQ(symlink((ProgramFolder() + "/doubles/" + name + ".so").c_str(),
                          (plugins + "/" + name + ".so").c_str()),
                  0);
    CreateSetupLoaders(plugins);
    DeviceCommonInfo http = Maker(1);
    http.SetPassword("p\xc3\xa4ss");  // UTF-8 legacy text widened
    DeviceCommonInfo https = Maker(2, L"QN-2200", L"Ostrel");
    https.protocolFlags = 2;
    DeviceCommonInfo none = Maker(3);
    // No web port means no set-up: three commands are run, but only two opens are expected.
    none.protocolFlags = 0;
    ClearCalls();
    for (const DeviceCommonInfo& d : {http, https, none})
        ASSERT_TRUE(RunDeviceMenuCommand(RS, {d}, context_));
    // Only the opening calls are kept, so other calls the plug-ins may record do not disturb the
    // count.
    std::vector<Call> opens;
    for (const Call& c : Calls())
        if (c.function == "OpenDeviceSetupW") opens.push_back(c);
    ASSERT_EQ(opens.size(), 2u);
    EXPECT_EQ(opens[0].library, "Pardeen");
    EXPECT_EQ(opens[0]["host"], "192.0.2.1");
    EXPECT_EQ(opens[0]["port"], "8080");
    EXPECT_EQ(opens[0]["https"], "0");
    EXPECT_EQ(opens[0]["user"], "admin");
    EXPECT_EQ(opens[0]["password"], "p\xc3\xa4ss");
    EXPECT_EQ(opens[1].library, "Ostrel");
    EXPECT_EQ(opens[1]["port"], "8443");
    EXPECT_EQ(opens[1]["https"], "1");

    // In the ONVIF view the same device goes to the ONVIF plug-in.
    http.onvif = 1;
    // The key is still the maker's, so the switch from Pardeen to Dravent comes from the ONVIF
    // view and not from a changed device type.
    http.onvifServiceUrl = L"http://192.0.2.1/onvif/device_service";
    context_.onvifView = true;
    ClearCalls();
    RunDeviceMenuCommand(RS, {http}, context_);
    opens.clear();
    for (const Call& c : Calls())
        if (c.function == "OpenDeviceSetupW") opens.push_back(c);
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0].library, "Dravent");
}

TEST_F(DeviceMenu, LogInStoresTheAccountForEveryDeviceAndAsksForACheck) {
    DeviceCommonInfo a = Maker(1), b = Maker(2);
    // Cleared first, so that a pending check seen later can only come from the command under test.
    a.checkPending = b.checkPending = false;
    ASSERT_TRUE(table_.Add(a));
    ASSERT_TRUE(table_.Add(b));
    // Reads the device back from the table, using the argument just to find it. The local a and b
    // keep their old values throughout, so comparing them would not show what a command stored.
    auto stored = [&](const DeviceCommonInfo& d) {
        DeviceCommonInfo out;
        EXPECT_TRUE(table_.Find(d, out));
        return out;
    };

    // One device: the dialog starts with its account. Cancel changes nothing.
    QString shownUser, shownPassword;
    // Set up before the command runs, because the modal dialog holds up RunDeviceMenuCommand until
    // something closes it.
    guitest::WhenModal([&](QWidget* w) {
        auto* dlg = qobject_cast<LoginDialog*>(w);
        ASSERT_NE(dlg, nullptr);
        shownUser = dlg->GetDlgItemText(LoginDialog::kIdUserName);
        shownPassword = dlg->GetDlgItemText(LoginDialog::kIdPassword);
        dlg->EndDialog(ui::kIdCancel);
    });
    RunDeviceMenuCommand(LI, {a}, context_);
    EXPECT_EQ(shownUser, "admin");
    EXPECT_EQ(shownPassword, "1234");
    EXPECT_FALSE(stored(a).checkPending);

    // Several: empty fields; OK stores the account for each and asks for a check.
    guitest::WhenModal([&](QWidget* w) {
        auto* dlg = qobject_cast<LoginDialog*>(w);
        ASSERT_NE(dlg, nullptr);
        shownUser = dlg->GetDlgItemText(LoginDialog::kIdUserName);
        dlg->SetDlgItemText(LoginDialog::kIdUserName, "operator");
        dlg->SetDlgItemText(LoginDialog::kIdPassword, "n3w&pw");
        dlg->SendCommand(ui::kIdOk);
    });
    RunDeviceMenuCommand(LI, {a, b}, context_);
    // Both devices have the account admin, and the field is empty all the same: with several
    // devices no account is offered, not even a common one.
    EXPECT_EQ(shownUser, "");
    for (const DeviceCommonInfo& d : {a, b}) {
        EXPECT_EQ(stored(d).GetUserName(), "operator");
        EXPECT_EQ(stored(d).GetPassword(), "n3w&pw");
        EXPECT_TRUE(stored(d).checkPending);
    }

    // Check Status asks again for every selected device only.
    DeviceCommonInfo c = Maker(3);
    c.checkPending = false;
    // Starts from the stored record and not from the local copy, so the update clears the pending
    // check without writing the old account back.
    for (DeviceCommonInfo d : {a, b}) {
        d = stored(d);
        d.checkPending = false;
        ASSERT_TRUE(table_.Update(d));
    }
    ASSERT_TRUE(table_.Add(c));
    // b is left out on purpose: it is in the table with no check pending and shows that the
    // command does not touch unselected devices.
    RunDeviceMenuCommand(CS, {a, c}, context_);
    EXPECT_TRUE(stored(a).checkPending);
    EXPECT_FALSE(stored(b).checkPending);
    EXPECT_TRUE(stored(c).checkPending);
}

TEST(DeviceMenuAddresses, BuiltFromAValidatedAddressWithTheAccountEncoded) {
    // Reserved characters in the account are percent-encoded, so "p&w=1#x %+" becomes
    // p%26w%3D1%23x%20%25%2B. Otherwise the & would start a new field and the # would cut off the
    // query. The doubled && between the fields is part of the expected form, and port 80 is
    // written out.
    EXPECT_EQ(
        WebLoginUrl(false, L"192.0.2.1", 80, L"ad&min", L"p&w=1#x %+").toString(QUrl::FullyEncoded),
        "http://192.0.2.1:80/cgi-bin/login_setup.cgi?username=ad%26min&&password=p%26w%3D1%23x%20%25%2B");
    const QUrl v6 = WebLoginUrl(true, L"fe80::2", 8443, L"a", L"");
    EXPECT_EQ(v6.toString(QUrl::FullyEncoded),
              "https://[fe80::2]:8443/cgi-bin/login_setup.cgi?username=a&&password=");
    // Only a bare IP address is accepted. A path, a blank, a host name or a port inside the
    // address gives an empty URL; the port has its own argument, valid from 1 to 65535.
    for (const wchar_t* host : {L"", L"192.0.2.1/evil?", L"a b", L"host.example", L"192.0.2.1:81"})
        EXPECT_TRUE(WebLoginUrl(false, host, 80, L"u", L"p").isEmpty())
            << QString::fromWCharArray(host).toStdString();
    EXPECT_TRUE(WebLoginUrl(false, L"192.0.2.1", 0, L"u", L"p").isEmpty());
    EXPECT_TRUE(WebLoginUrl(false, L"192.0.2.1", 65536, L"u", L"p").isEmpty());

    DeviceCommonInfo d = Maker(1);
    EXPECT_EQ(DeviceWebPageUrl(d).toString(), "http://192.0.2.1:8080");
    d.protocolFlags = 2;
    EXPECT_EQ(DeviceWebPageUrl(d).toString(), "https://192.0.2.1:8443");
    d.protocolFlags = 0;
    EXPECT_TRUE(DeviceWebPageUrl(d).isEmpty());
    d.protocolFlags = 1;
    // In a URL the part before the @ would be read as a user name and the rest as the host, so the
    // page would open somewhere else. The result has to be empty.
    d.addresses[0] = L"192.0.2.1@evil.example";
    EXPECT_TRUE(DeviceWebPageUrl(d).isEmpty());
}

TEST_F(DeviceMenu, WebSetUpNvrsOpenOneLogInWindowEachUntilOneHasNoWebPort) {
    // b has another key than its neighbours and still gets a log-in window, over HTTPS because of
    // its protocol flag.
    DeviceCommonInfo a = Maker(1, L"QV-9000", L"Quorrin2"), b = Maker(2, L"QV-9001", L"Pardeen");
    DeviceCommonInfo c = Maker(3, L"QV-9000", L"Quorrin2"), d = Maker(4, L"QV-9000", L"Quorrin2");
    b.protocolFlags = 2;
    b.SetPassword("a&b");
    c.protocolFlags = 0;  // ends the walk: d gets no window
    QWidget parent;
    RunDeviceMenuCommand(RS, {a, b, c, d}, context_);
    std::vector<QUrl> opened;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* browser = qobject_cast<CDlgWebBrowser*>(w)) opened.push_back(browser->Address());
    // Qt promises no order for the top-level widgets, so the addresses are sorted. The ':' after
    // http sorts before the 's' of https, which puts a's window first.
    std::sort(opened.begin(), opened.end(),
              [](const QUrl& x, const QUrl& y) { return x.toString() < y.toString(); });
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].toString(QUrl::FullyEncoded),
              "http://192.0.2.1:8080/cgi-bin/login_setup.cgi?username=admin&&password=1234");
    EXPECT_EQ(opened[1].toString(QUrl::FullyEncoded),
              "https://192.0.2.2:8443/cgi-bin/login_setup.cgi?username=admin&&password=a%26b");
    EXPECT_TRUE(Calls().empty());  // neither a plug-in nor the multiple-device setup
}

// Stands in for the desktop's URL opener.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    std::vector<QUrl> urls;
public slots:
    // QDesktopServices calls this by its name, so it must stay a slot called Open that takes a
    // QUrl. That is also why the class needs Q_OBJECT and the moc include at the end.
    void Open(const QUrl& url) { urls.push_back(url); }
};

TEST_F(DeviceMenu, OpenWebPageStartsTheUsersBrowserWithTheDevicesAddressOnly) {
    UrlCatcher catcher;
    for (const char* scheme : {"http", "https"})
        QDesktopServices::setUrlHandler(scheme, &catcher, "Open");

    DeviceCommonInfo d = Maker(1);
    d.SetPassword("secret");
    DeviceCommonInfo bad = Maker(2);
    // Not a plain IP address, so no URL is built and the browser is not started for this device.
    bad.addresses[0] = L"192.0.2.2/x\"; touch /tmp/x";
    DeviceCommonInfo secure = Maker(3);
    secure.protocolFlags = 2;
    RunDeviceMenuCommand(WEB, {bad}, context_);
    RunDeviceMenuCommand(WEB, {d, bad}, context_);                // the first device only
    ASSERT_NO_FATAL_FAILURE(OpenDeviceWebPage(secure, nullptr));  // a double click
    // Done before the assertions, since a failing ASSERT leaves the test at once and the handlers
    // would then point at a destroyed catcher.
    for (const char* scheme : {"http", "https"})
        QDesktopServices::unsetUrlHandler(scheme);
    // Three calls, two addresses: the one for bad alone adds none. The password set on d must not
    // show up in the first.
    ASSERT_EQ(catcher.urls.size(), 2u);
    EXPECT_EQ(catcher.urls[0].toString(QUrl::FullyEncoded), "http://192.0.2.1:8080");
    EXPECT_EQ(catcher.urls[1].toString(QUrl::FullyEncoded), "https://192.0.2.3:8443");
}

}  // namespace device_menu_test

#include "device_menu_test.moc"
