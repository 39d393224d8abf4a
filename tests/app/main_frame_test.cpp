// The main window with its workers, in process: discovery started by itself
// and by the tool bar, refresh, the filter requests of the tree and the IP
// bar, the language switch, the command bars and the two ways to close.
// The finder is never really started here (no probe may leave a network
// namespace); a recorder takes its place. Devices use loopback addresses so
// that the status checker's requests stay on this machine.

#include "app/shell/main_frame.h"
#include "app/shell/corvexa_app.h"
#include "app/shell/views/child_view.h"
#include "app/shell/views/device_list_model.h"
#include "app/shell/views/device_record.h"
#include "app/shell/views/device_tree_view.h"
#include "app/shell/views/ip_filter_bar.h"
#include "app/shell/views/report_ctrl.h"
#include "app/shell/views/search_filter_bar.h"
#include "platform/ui/controls.h"
#include "platform/ui/prompts.h"
#include "tests/app/app_test_support.h"
#include "tests/support/process.h"
#include "tests/support/workbook_cells.h"
#include "tests/ui/gui_test.h"

#include <sys/stat.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

namespace main_frame_test {

using namespace std::chrono_literals;
using corvexa::CCorvexaV2App;
using corvexa::CMainFrame;
using corvexa::CToolIPFilterWnd;
using corvexa::CToolSearchFilterWnd;
using devices::DeviceCommonInfo;
using Clock = std::chrono::steady_clock;

// Builds a record whose address is already chosen: slot 0 holds it and the active index is 0. The
// MAC is what the tests compare, and the name is made from it, so kA gives "cam
// 00:C7:F2:00:00:0A". An onvif of 1 makes a record that passes the ONVIF filter; the default 0
// does not.
DeviceCommonInfo Device(const wchar_t* mac, const wchar_t* ip, const wchar_t* model, int onvif = 0) {
    DeviceCommonInfo d;
    d.SetMacAddress(mac);
    d.addresses[0] = ip;
    d.activeAddressIndex = 0;
    d.modelName = d.displayModelName = model;
    d.modelType = L"Pardeen";
    d.name = std::wstring(L"cam ") + mac;
    d.onvif = onvif;
    d.httpPort = 80;
    return d;
}

// Runs the real application object with its outside contacts replaced. The discovery starter, the
// refresh clock and the prompt hook are process-wide, so SetUp installs them before the program
// starts and TearDown clears them after it is gone.
class MainFrameTest : public ::testing::Test {
protected:
    // The hooks go in before Start(), because the program begins a discovery by itself soon after
    // InitInstance and that start must land in the recorder.
    void SetUp() override {
        guitest::App();
        apptest::UsePrivateXdgFolders(dir_);
        ui::SetPromptHook(&prompts_);
        // Returning true reports a successful start, so the frame counts as discovering although
        // no finder runs. Each call leaves its mode and real time in starts_.
        CMainFrame::SetDiscoveryStarter([this](devices::DeviceFinder&, unsigned mode) {
            starts_.push_back({mode, Clock::now()});
            return true;
        });
        // The refresh guard reads a clock the test moves, so a slow machine cannot pass the guard early.
        refreshNow_ = Clock::now();
        // The clock reads the member on every call, so moving refreshNow_ takes effect at once. It
        // governs the refresh guard alone; the two-second wait before the second protocol still
        // runs in real time.
        CMainFrame::SetRefreshClock([this] { return refreshNow_; });
    }
    // The program goes first, while the hooks it may still call are valid. They capture this
    // fixture or point into it, so leaving them set would let the next test call into a destroyed
    // object.
    void TearDown() override {
        app_.reset();
        CMainFrame::SetDiscoveryStarter(nullptr);
        CMainFrame::SetRefreshClock(nullptr);
        ui::SetPromptHook(nullptr);
    }

    // Returns null when InitInstance fails, so callers assert before using the frame. The frame
    // belongs to app_ and is gone after app_.reset(). A second run needs that reset first, because
    // the assignment here constructs the new application before it destroys the old one.
    CMainFrame* Start() {
        app_ = std::make_unique<CCorvexaV2App>();
        if (!app_->InitInstance()) return nullptr;
        QTest::qWait(50);  // the posted start
        return app_->MainFrame();
    }
    // Past the refresh guard of the last refresh (or of the start).
    void WaitPastRefreshGuard() { refreshNow_ += CMainFrame::kRefreshInterval; }
    // Sends the same command as the tool bar button, so the once-per-interval guard applies.
    // Without WaitPastRefreshGuard() beforehand the call has no effect.
    static void Refresh(CMainFrame* frame) { frame->SendCommand(corvexa::ID_REFRESH); }
    // Puts the records straight into the device table, in the place of a discovery, and settles
    // the window so that the list has caught up on return.
    void Add(CMainFrame* frame, const std::vector<DeviceCommonInfo>& list) {
        for (const DeviceCommonInfo& d : list)
            frame->Table().Add(d);
        Settle(frame);
    }
    // The order matters: the queued window messages are delivered first, then the list takes up
    // whatever they left pending. Flushing first would miss changes still waiting in the queue.
    static void Settle(CMainFrame* frame) {
        ui::PumpWindowMessages();
        frame->ListView()->FlushPending();
    }
    // Settles before reading, so callers need not. The result is a set of MAC addresses: row order
    // does not count, and two rows with one MAC would show as a single entry.
    static std::set<std::wstring> Listed(CMainFrame* frame) {
        Settle(frame);
        std::set<std::wstring> out;
        for (const DeviceCommonInfo& d : frame->ListView()->ListedDevices())
            out.insert(d.GetMacAddress());
        return out;
    }
    // Finds the action by the command id stored in its data and gives null when there is none.
    // Callers dereference the result directly, so they must pass an id that is on the tool bar.
    static QAction* ToolAction(CMainFrame* frame, int id) {
        for (QAction* a : frame->ToolBar()->actions())
            if (a->data().toInt() == id) return a;
        return nullptr;
    }
    // Path of a file the program saves, inside the temporary folder. Since dir_ lives as long as
    // the fixture, several runs of the program within one test see the same saved state.
    std::string State(const char* name) const { return dir_.File(std::string("cfg/corvexa/") + name); }

    // The time comes from the real steady clock and not from refreshNow_, so the distance between
    // two starts can be measured.
    struct StartCall {
        unsigned mode;
        Clock::time_point at;
    };
    // Declared first and therefore destroyed last, after every member that may still use files in
    // it.
    testsupport::TempDir dir_;
    apptest::RecordingPrompts prompts_;
    std::vector<StartCall> starts_;
    std::unique_ptr<CCorvexaV2App> app_;
    // Stands still unless a test moves it. However long a test really takes, a second refresh
    // stays within the guard until WaitPastRefreshGuard() is called.
    Clock::time_point refreshNow_;
};

const wchar_t kA[] = L"00:C7:F2:00:00:0A";
const wchar_t kB[] = L"00:C7:F2:00:00:0B";
const wchar_t kC[] = L"00:C7:F2:00:00:0C";
const wchar_t kD[] = L"00:C7:F2:00:00:0D";

// Generation counts the table's discoveries: 1 after the automatic start, unchanged by a stop, 2
// after the next start. The refresh clock never moves here, so the start command is shown not to
// depend on the refresh guard.
TEST_F(MainFrameTest, BuildsItsBarsAndStartsTheMakersDiscoveryByItself) {
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    // Asserted and not merely expected, because the next line indexes the vector.
    ASSERT_EQ(starts_.size(), 1u);
    EXPECT_EQ(starts_[0].mode, CMainFrame::kModeVendor);
    EXPECT_TRUE(frame->IsDiscovering());
    EXPECT_TRUE(frame->Checker().Running());
    EXPECT_EQ(frame->Table().Generation(), 1);
    // The start and stop buttons mirror the discovery state: one is enabled exactly while the
    // other is not.
    EXPECT_FALSE(ToolAction(frame, corvexa::ID_START_DISCOVERY)->isEnabled());
    EXPECT_TRUE(ToolAction(frame, corvexa::ID_STOP_DISCOVERY)->isEnabled());

    // Tool bar: three captioned buttons and the two filter bars.
    EXPECT_EQ(ToolAction(frame, corvexa::ID_START_DISCOVERY)->text(), "Start discovery");
    EXPECT_EQ(ToolAction(frame, corvexa::ID_STOP_DISCOVERY)->text(), "Stop discovery");
    EXPECT_EQ(ToolAction(frame, corvexa::ID_REFRESH)->text(), "Refresh");
    EXPECT_EQ(frame->IpFilterBar()->parentWidget(), frame->ToolBar());
    EXPECT_EQ(frame->SearchFilterBar()->parentWidget(), frame->ToolBar());
    EXPECT_TRUE(frame->IpFilterBar()->isVisible());
    EXPECT_TRUE(frame->SearchFilterBar()->isVisible());
    EXPECT_EQ(frame->SearchFilterBar()->GetCurSel(), CToolSearchFilterWnd::kIpDeviceOnly);
    // Status bar: message pane and three indicators.
    EXPECT_EQ(frame->statusBar()->findChild<QLabel*>("idleText")->text(), "Ready");
    for (int id : {59137, 59138, 59139})
        EXPECT_NE(ui::FindControl(frame->statusBar(), id), nullptr) << id;
    // The tree pane is docked left and holds the tree.
    ASSERT_NE(frame->TreePane(), nullptr);
    EXPECT_EQ(frame->dockWidgetArea(frame->TreePane()), Qt::LeftDockWidgetArea);
    EXPECT_EQ(frame->TreePane()->widget(), frame->TreeView());
    EXPECT_EQ(frame->centralWidget(), frame->ListView());
    EXPECT_EQ(frame->minimumSize(), QSize(600, 300));
    // Menus from the "MenuBar" texts.
    QStringList menus;
    for (QAction* a : frame->menuBar()->actions())
        menus << a->text();
    // Compares the whole list, so an added, missing or reordered menu fails too. The ampersands
    // are the keyboard mnemonics and part of the text.
    EXPECT_EQ(menus, QStringList({"&File", "&View", "&Help"}));
    EXPECT_EQ(frame->CommandAction(corvexa::ID_EXPORT_CSV)->text(), "&Export CSV...");
    EXPECT_EQ(frame->CommandAction(corvexa::ID_MODEL_NAME_GROUPING)->text(), "Group by &Model Name");
    EXPECT_TRUE(frame->CommandAction(corvexa::ID_VIEW_STATUS_BAR)->isChecked());

    // Stop and start again: a new generation, the same mode.
    frame->SendCommand(corvexa::ID_STOP_DISCOVERY);
    EXPECT_FALSE(frame->IsDiscovering());
    EXPECT_TRUE(ToolAction(frame, corvexa::ID_START_DISCOVERY)->isEnabled());
    EXPECT_TRUE(frame->Checker().Running()) << "the checker keeps running";
    frame->SendCommand(corvexa::ID_START_DISCOVERY);
    frame->SendCommand(corvexa::ID_START_DISCOVERY);  // already running: nothing
    // One start from the program itself and one from the first of the two commands. The second
    // command finds discovery running and adds none.
    ASSERT_EQ(starts_.size(), 2u);
    EXPECT_EQ(starts_[1].mode, CMainFrame::kModeVendor);
    EXPECT_EQ(frame->Table().Generation(), 2);
}

TEST_F(MainFrameTest, AllDevicesStartsWsDiscoveryTwoSecondsLaterWithoutBlocking) {
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    auto* kinds = frame->SearchFilterBar()->Item<QComboBox>(CToolSearchFilterWnd::kIdKind);
    // Choosing another kind starts nothing by itself; the choice takes effect at the next refresh.
    // That is why the count below is 2 and not 3.
    ui::SetCurSel(kinds, CToolSearchFilterWnd::kAllDevice);

    // Stopped within the two seconds: the second protocol never starts.
    WaitPastRefreshGuard();
    Refresh(frame);
    frame->SendCommand(corvexa::ID_STOP_DISCOVERY);
    // Really waits, with the event loop running, longer than the two seconds. A second start left
    // pending by the stop would fire in this time and raise the count to 3.
    QTest::qWait(2300);
    ASSERT_EQ(starts_.size(), 2u);
    EXPECT_EQ(starts_[1].mode, CMainFrame::kModeVendor);

    WaitPastRefreshGuard();
    Refresh(frame);
    // Checked straight after the command returns: the vendor start is already recorded and the
    // ONVIF start is still to come, so the delay does not block the window.
    ASSERT_EQ(starts_.size(), 3u) << "the window does not wait for the second protocol";
    EXPECT_TRUE(QTest::qWaitFor([&] { return starts_.size() == 4; }, testsupport::kWorkEndsMs));
    ASSERT_EQ(starts_.size(), 4u);
    EXPECT_EQ(starts_[2].mode, CMainFrame::kModeVendor);
    EXPECT_EQ(starts_[3].mode, CMainFrame::kModeOnvif);
    // The nominal gap is 2000 ms. The 50 ms of slack allows for a timer that fires slightly early
    // and for the moments at which the recorder reads its clock.
    EXPECT_GE(starts_[3].at - starts_[2].at, 1950ms);

    ui::SetCurSel(kinds, CToolSearchFilterWnd::kOnvifDeviceOnly);
    WaitPastRefreshGuard();
    Refresh(frame);
    ASSERT_EQ(starts_.size(), 5u);
    // With ONVIF alone selected, the first start of the refresh is already the ONVIF one, with no
    // vendor start before it.
    EXPECT_EQ(starts_[4].mode, CMainFrame::kModeOnvif);
}

// A refresh empties the table except for devices that belong to a group of the tree. Three devices
// go in, kB alone is grouped, and so one remains.
TEST_F(MainFrameTest, RefreshRunsOncePerSecondAndKeepsGroupMembers) {
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    Add(frame, {Device(kA, L"127.0.1.1", L"VX-100"), Device(kB, L"127.0.1.2", L"VX-100"),
                Device(kC, L"127.0.1.3", L"VX-200")});
    ASSERT_EQ(Listed(frame).size(), 3u);
    corvexa::DeviceTreeView* tree = frame->TreeView();
    ASSERT_NE(tree, nullptr);
    QTreeWidgetItem* group = tree->OnAddGroup();
    tree->AddDeviceToGroup(Device(kB, L"127.0.1.2", L"VX-100"), group);

    // Within a second of the start nothing happens.
    Refresh(frame);
    // The clock has not moved since the start, so the refresh is dropped whole: neither the
    // generation nor the contents of the table change.
    EXPECT_EQ(frame->Table().Generation(), 1);
    EXPECT_EQ(frame->Table().Count(), 3u);

    WaitPastRefreshGuard();
    Refresh(frame);
    // The clock moved by exactly kRefreshInterval since the start, so the guard must open at the
    // interval itself and not only beyond it.
    EXPECT_EQ(frame->Table().Generation(), 2);
    EXPECT_TRUE(frame->IsDiscovering());
    EXPECT_EQ(starts_.size(), 2u);
    EXPECT_EQ(frame->Table().Count(), 1u);
    EXPECT_EQ(Listed(frame), std::set<std::wstring>({kB}));

    Refresh(frame);  // at once again: ignored
    EXPECT_EQ(frame->Table().Generation(), 2);
    EXPECT_EQ(starts_.size(), 2u);

    // F5 released anywhere in the window refreshes too.
    WaitPastRefreshGuard();
    // The key goes to the list, not to the frame, and only its release is sent. The frame has to
    // pick it up from a child window, and the same guard applies, hence the clock step before it.
    QTest::keyRelease(frame->ListView(), Qt::Key_F5);
    EXPECT_EQ(frame->Table().Generation(), 3);
    EXPECT_EQ(starts_.size(), 3u);
}

// The tree's requests carry pointers packed into the message's integer arguments. They answer 0
// when carried out and -1 when a needed pointer is null. The requests replace one another and do
// not add up.
TEST_F(MainFrameTest, TreeRequestsBecomeListFilters) {
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    const auto a = Device(kA, L"127.0.1.1", L"VX-100");
    const auto b = Device(kB, L"127.0.1.2", L"VX-200");
    const auto c = Device(kC, L"127.0.2.1", L"FC-2000", 1);
    const auto d = Device(kD, L"127.0.3.1", L"VX-100");
    Add(frame, {a, b, c, d});
    using Set = std::set<std::wstring>;
    ASSERT_EQ(Listed(frame), Set({kA, kB, kC, kD}));

    const std::wstring model = L"VX-100";
    EXPECT_EQ(frame->SendMessage(corvexa::WM_FILTER_BY_MODEL, reinterpret_cast<std::uintptr_t>(&model)), 0);
    EXPECT_EQ(Listed(frame), Set({kA, kD}));
    // A null model name is refused. The pointer has to be tested before it is read as a string.
    EXPECT_EQ(frame->SendMessage(corvexa::WM_FILTER_BY_MODEL, 0), -1);

    EXPECT_EQ(frame->SendMessage(corvexa::WM_FILTER_ONVIF), 0);
    // kC has the model FC-2000, so it could not appear if the VX-100 filter of the previous
    // request were still in force.
    EXPECT_EQ(Listed(frame), Set({kC}));

    const std::wstring name = L"Group 1";
    // The members are pointers to the test's own records, not to the table's entries, which were
    // added from copies. The two have different models, so no model filter could give the same
    // list.
    corvexa::GroupRecordRefs members = {&b, &d};
    EXPECT_EQ(frame->SendMessage(corvexa::WM_FILTER_BY_GROUP, reinterpret_cast<std::uintptr_t>(&name),
                                 reinterpret_cast<std::intptr_t>(&members)),
              0);
    EXPECT_TRUE(frame->GroupShown());
    EXPECT_EQ(Listed(frame), Set({kB, kD}));
    // A valid name does not make up for a missing member list; the request is refused as well.
    EXPECT_EQ(frame->SendMessage(corvexa::WM_FILTER_BY_GROUP, reinterpret_cast<std::uintptr_t>(&name), 0),
              -1);

    EXPECT_EQ(frame->SendMessage(corvexa::WM_FILTER_ALL), 0);
    EXPECT_FALSE(frame->GroupShown());
    EXPECT_EQ(Listed(frame), Set({kA, kB, kC, kD}));

    // A device found later is listed only when it passes the filters in force.
    frame->SendMessage(corvexa::WM_FILTER_BY_MODEL, reinterpret_cast<std::uintptr_t>(&model));
    Add(frame, {Device(L"00:C7:F2:00:00:0E", L"127.0.4.1", L"VX-300")});
    // The table now holds five devices. The new one is a VX-300, so the model filter keeps it out
    // and the list stays at two.
    EXPECT_EQ(Listed(frame), Set({kA, kD}));
}

TEST_F(MainFrameTest, IpRangeBarFiltersTheTreeAndTheListUnlessAGroupIsShown) {
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    const auto a = Device(kA, L"127.0.1.1", L"VX-100");
    const auto b = Device(kB, L"127.0.1.2", L"VX-200");
    const auto c = Device(kC, L"127.0.2.1", L"VX-300");
    Add(frame, {a, b, c});
    using Set = std::set<std::wstring>;
    corvexa::DeviceTreeView* tree = frame->TreeView();
    CToolIPFilterWnd* bar = frame->IpFilterBar();
    auto* from = bar->Item<ui::IpAddressCtrl>(CToolIPFilterWnd::kIdFrom);
    auto* to = bar->Item<ui::IpAddressCtrl>(CToolIPFilterWnd::kIdTo);
    // Fills both ends of the range and then presses the button. Start and end belong to the range,
    // and the filter must already be switched on with the check box.
    auto apply = [&](const char* f, const char* t) {
        from->SetText(f);
        to->SetText(t);
        QTest::mouseClick(bar->Item<QPushButton>(CToolIPFilterWnd::kIdApply), Qt::LeftButton);
    };

    // Switched on with empty fields: nothing narrows yet.
    QTest::mouseClick(bar->Item<QCheckBox>(CToolIPFilterWnd::kIdEnable), Qt::LeftButton);
    ASSERT_TRUE(bar->IsFilterOn());
    EXPECT_EQ(Listed(frame), Set({kA, kB, kC}));

    apply("127.0.1.0", "127.0.1.255");
    EXPECT_EQ(Listed(frame), Set({kA, kB}));
    EXPECT_EQ(tree->ModelNode(L"VX-300"), nullptr);
    EXPECT_NE(tree->ModelNode(L"VX-100"), nullptr);
    // The filter's address is kept for comparison: applying an equal range must leave the filter
    // object in place, not build another.
    const devices::DeviceIPFilter* applied = frame->ToolBarIpFilter();
    ASSERT_NE(applied, nullptr);
    apply("127.0.1.0", "127.0.1.255");  // the same range again changes nothing
    EXPECT_EQ(frame->ToolBarIpFilter(), applied);

    // The tree's model request keeps the range.
    const std::wstring model = L"VX-200";
    frame->SendMessage(corvexa::WM_FILTER_BY_MODEL, reinterpret_cast<std::uintptr_t>(&model));
    EXPECT_EQ(Listed(frame), Set({kB}));

    // A shown group ignores the range; a new range then reaches the tree only.
    const std::wstring name = L"Group 1";
    // One member inside the range and one outside it. Both being listed shows that the range does
    // not apply to a group.
    corvexa::GroupRecordRefs members = {&a, &c};
    frame->SendMessage(corvexa::WM_FILTER_BY_GROUP, reinterpret_cast<std::uintptr_t>(&name),
                       reinterpret_cast<std::intptr_t>(&members));
    EXPECT_EQ(Listed(frame), Set({kA, kC}));
    apply("127.0.2.0", "127.0.2.255");
    // The new range excludes kA, yet the list still shows the group. The tree has followed the
    // range: VX-100 is gone and VX-300 is back.
    EXPECT_EQ(Listed(frame), Set({kA, kC}));
    EXPECT_EQ(tree->ModelNode(L"VX-100"), nullptr);
    EXPECT_NE(tree->ModelNode(L"VX-300"), nullptr);
    // "All Devices" afterwards applies it to the list too.
    frame->SendMessage(corvexa::WM_FILTER_ALL);
    EXPECT_EQ(Listed(frame), Set({kC}));

    // Switched off: everything again, in the list and in the tree.
    QTest::mouseClick(bar->Item<QCheckBox>(CToolIPFilterWnd::kIdEnable), Qt::LeftButton);
    // Null stands for no range at all, so with the check box cleared the list and the tree are
    // filled again.
    EXPECT_EQ(frame->ToolBarIpFilter(), nullptr);
    EXPECT_EQ(Listed(frame), Set({kA, kB, kC}));
    EXPECT_NE(tree->ModelNode(L"VX-100"), nullptr);
    EXPECT_NE(tree->ModelNode(L"VX-200"), nullptr);
}

TEST_F(MainFrameTest, LanguageSwitchRelabelsEveryTextAndRefreshesAtMostOncePerSecond) {
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    auto* kinds = frame->SearchFilterBar()->Item<QComboBox>(CToolSearchFilterWnd::kIdKind);
    // The selection ends on the IP kind. Relabelling changes the entries of this box, and the
    // check further down makes sure the selection survives it.
    ui::SetCurSel(kinds, CToolSearchFilterWnd::kOnvifDeviceOnly);
    ui::SetCurSel(kinds, CToolSearchFilterWnd::kIpDeviceOnly);
    WaitPastRefreshGuard();
    // The refresh caused by a language change passes through the same guard as the refresh
    // command, so the clock had to be moved first for the generation to reach 2.
    frame->SendCommand(CMainFrame::kIdLanguageRussian);
    EXPECT_EQ(frame->LanguageIndex(), corvexa::kRussian);
    EXPECT_EQ(frame->Table().Generation(), 2) << "a language change refreshes";

    // Looks up the text in the language in force at the moment of the call, so expected values
    // must be read after the switch.
    auto text = [&](const char16_t* section, const char16_t* key) { return app_->Text(section, key); };
    const QString russianStart = text(u"ToolBar", u"StartDiscovery");
    // Without this check and the next, the comparisons below could succeed on two empty or two
    // untranslated texts.
    ASSERT_FALSE(russianStart.isEmpty());
    EXPECT_NE(russianStart, "Start discovery");
    EXPECT_EQ(ToolAction(frame, corvexa::ID_START_DISCOVERY)->text(), russianStart);
    EXPECT_EQ(ToolAction(frame, corvexa::ID_REFRESH)->text(), text(u"ToolBar", u"Refresh"));
    // Compared with a literal and not with a lookup, so a wrong table behind both sides would be
    // noticed.
    EXPECT_EQ(frame->menuBar()->actions().value(0)->text(), QString::fromUtf8("&Файл"));
    EXPECT_EQ(frame->CommandAction(corvexa::ID_EXPORT_CSV)->text(), text(u"MenuBar", u"ExportCSV"));
    EXPECT_TRUE(frame->CommandAction(CMainFrame::kIdLanguageRussian)->isChecked());
    EXPECT_FALSE(frame->CommandAction(CMainFrame::kIdLanguageEnglish)->isChecked());
    EXPECT_EQ(frame->ToolBar()->windowTitle(), text(u"MenuBar", u"Standard"));
    EXPECT_EQ(kinds->itemText(1), text(u"ToolBar", u"IPDeviceOnly"));
    EXPECT_EQ(frame->SearchFilterBar()->GetCurSel(), CToolSearchFilterWnd::kIpDeviceOnly);
    EXPECT_EQ(frame->IpFilterBar()->GetDlgItemText(CToolIPFilterWnd::kIdLabel),
              text(u"ToolBar", u"IPFilter"));
    EXPECT_EQ(frame->ListView()->ColumnCaption(corvexa::CChildView::kColModelName),
              text(u"DeviceView", u"ModelName"));
    EXPECT_EQ(frame->windowTitle(), text(u"Client", u"CorvexaName"));

    // Straight back to English: texts change, the refresh waits its second.
    frame->SendCommand(CMainFrame::kIdLanguageEnglish);
    EXPECT_EQ(ToolAction(frame, corvexa::ID_START_DISCOVERY)->text(), "Start discovery");
    // The clock has not moved since the switch to Russian, so no refresh happens, while the texts
    // change regardless of the guard.
    EXPECT_EQ(frame->Table().Generation(), 2);
    EXPECT_EQ(frame->LanguageIndex(), corvexa::kEnglish);
}

TEST_F(MainFrameTest, WindowCommandsSaveTheLanguageChoice) {
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    frame->SendCommand(CMainFrame::kIdLanguageJapanese);
    // Any file written so far is removed, so the one found below must come from minimizing the
    // window.
    std::filesystem::remove(State("language.txt"));
    frame->setWindowState(Qt::WindowMinimized);
    // The state change reaches the window through events, so the file may appear only after the
    // event loop has run.
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(State("language.txt")); },
                                testsupport::kWorkEndsMs));
    // The file holds the bare language index, without a line end.
    EXPECT_EQ(testsupport::ReadFile(State("language.txt")), "3");
}

// Three runs of the program share one folder. The first hides the bars and leaves by the exit
// command, the second shows the tool bar again and is closed by its button, and the third shows
// which layout was kept.
TEST_F(MainFrameTest, ExitSavesTheBarLayoutAndTheRectangleTheCloseButtonNeither) {
    {
        CMainFrame* frame = Start();
        ASSERT_NE(frame, nullptr);
        frame->SendCommand(corvexa::ID_VIEW_TOOLBAR);
        frame->SendCommand(corvexa::ID_VIEW_STATUS_BAR);
        EXPECT_TRUE(frame->ToolBar()->isHidden());
        EXPECT_FALSE(frame->CommandAction(corvexa::ID_VIEW_TOOLBAR)->isChecked());
        frame->SendCommand(CCorvexaV2App::kIdAppExit);
        // The exit command shuts everything down but does not destroy the frame, so it can still
        // be inspected until app_ is reset.
        EXPECT_FALSE(frame->isVisible());
        EXPECT_FALSE(frame->IsDiscovering());
        EXPECT_FALSE(frame->Checker().Running());
        EXPECT_FALSE(frame->ListView()->IsAttached());
        EXPECT_TRUE(std::filesystem::exists(State("config")));
        EXPECT_TRUE(std::filesystem::exists(State("profile.ini")));
        app_.reset();
    }
    // The tool bar is still hidden in the next run, so the layout does not depend on this file.
    // With it removed, the second run can show that the close button does not write it.
    std::filesystem::remove(State("config"));
    {
        CMainFrame* frame = Start();
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(frame->ToolBar()->isHidden()) << "the saved layout comes back";
        EXPECT_FALSE(frame->CommandAction(corvexa::ID_VIEW_TOOLBAR)->isChecked());
        frame->SendCommand(corvexa::ID_VIEW_TOOLBAR);
        frame->SendCommand(CMainFrame::kIdLanguageKorean);
        // Removed so that the file read after the close was written by the close and not by the
        // language command.
        std::filesystem::remove(State("language.txt"));
        frame->close();  // the title-bar button
        EXPECT_FALSE(frame->isVisible());
        EXPECT_FALSE(frame->Checker().Running());
        EXPECT_FALSE(std::filesystem::exists(State("config")));
        EXPECT_EQ(testsupport::ReadFile(State("language.txt")), "1");
        app_.reset();
    }
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    // The second run had made the tool bar visible. That change is lost, and the layout from the
    // first run's exit applies again.
    EXPECT_TRUE(frame->ToolBar()->isHidden()) << "only File > Exit saves the layout";
}

TEST_F(MainFrameTest, ExportCsvWritesTheChosenFile) {
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    Add(frame, {Device(kA, L"127.0.1.1", L"VX-100")});
    frame->SendCommand(corvexa::ID_EXPORT_CSV);  // cancelled: nothing written
    // The cancelled prompt is recorded all the same, so its options can be checked without a file
    // being written.
    ASSERT_EQ(prompts_.files.size(), 1u);
    EXPECT_TRUE(prompts_.files[0].save);
    EXPECT_EQ(prompts_.files[0].defaultExt, "csv");
    EXPECT_EQ(prompts_.files[0].filter, "CSV Files (*.csv)|*.csv||");
    EXPECT_EQ(prompts_.files[0].flags, unsigned(ui::kOfnHideReadOnly | ui::kOfnOverwritePrompt));
    prompts_.path = QString::fromStdString(dir_.File("devices.csv"));
    frame->SendCommand(corvexa::ID_EXPORT_CSV);
    const std::string csv = testsupport::ReadFile(dir_.File("devices.csv"));
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the file begins with the UTF-8 byte order mark.
    EXPECT_EQ(csv.rfind("\xEF\xBB\xBF", 0), 0u);
    EXPECT_NE(csv.find("00:C7:F2:00:00:0A"), std::string::npos);
}

// A CSV file that cannot be written is told, and leaves no file that looks
// whole: none in a folder that is not there, the earlier one on a full disk.
TEST_F(MainFrameTest, ACsvExportThatCannotBeWrittenSaysSo) {
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    Add(frame, {Device(kA, L"127.0.1.1", L"VX-100")});
    // The export is passed as a callable, so the helper decides when it runs and can look at the
    // prompts afterwards.
    apptest::ExpectFailedExportsTold(prompts_, "devices.csv", "The CSV file could not be saved.",
                                     [frame] { frame->SendCommand(corvexa::ID_EXPORT_CSV); });
}

// The device list's rows dragged with the mouse onto a group of the tree: the
// hand over the group, the no-entry cursor over another node; the group then
// holds them, exports them and keeps them in the table through a refresh.
TEST_F(MainFrameTest, RowsDraggedOntoAGroupFillItForItsExportAndTheRefresh) {
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    // Row and item rectangles are turned into mouse positions below, so the window must be on
    // screen and laid out first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    Add(frame, {Device(kA, L"127.0.1.1", L"VX-100"), Device(kB, L"127.0.1.2", L"VX-100"),
                Device(kC, L"127.0.1.3", L"VX-200")});
    corvexa::DeviceTreeView* tree = frame->TreeView();
    QTreeWidgetItem* group = tree->OnAddGroup();
    QTreeWidget* treeCtrl = tree->TreeCtrl();
    corvexa::ReportCtrl* report = frame->ListView()->Report();
    corvexa::DeviceListModel* model = frame->ListView()->Model();
    QWindow* window = frame->windowHandle();
    ASSERT_NE(window, nullptr);
    // Points of the main window, where the mouse events go as the platform's would.
    auto rowPoint = [&](const wchar_t* mac) {
        // Looks the row up anew on each call, since its position may change. When there is none it
        // records a failure and returns an empty point, because a fatal assertion cannot be used
        // in a lambda that returns a value.
        for (corvexa::ReportDeviceRecord* r : model->ShownRecords())
            if (r->Device().GetMacAddress() == mac)
                return report->viewport()->mapTo(
                    frame, report->visualRect(model->IndexOf(r, corvexa::CChildView::kColName)).center());
        ADD_FAILURE() << "no row";
        return QPoint();
    };
    auto itemPoint = [&](QTreeWidgetItem* item) {
        // Scrolling comes before the rectangle is read. The other way round, the point could lie
        // outside the visible part of the tree.
        treeCtrl->scrollToItem(item);
        return treeCtrl->viewport()->mapTo(frame, treeCtrl->visualItemRect(item).center());
    };
    auto cursor = [] {
        const QCursor* shown = QApplication::overrideCursor();
        // No override cursor means the normal arrow, so the result can be compared without a null
        // check.
        return shown ? shown->shape() : Qt::ArrowCursor;
    };

    // A and C selected with the mouse, dragged from C.
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, rowPoint(kA));
    // Control adds C to the selection instead of replacing A. The press that follows lands on a
    // row already selected, so both rows take part in the drag.
    QTest::mouseClick(window, Qt::LeftButton, Qt::ControlModifier, rowPoint(kC));
    const QPoint from = rowPoint(kC);
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
    // The drag begins with a movement while the button is held. Twelve pixels are enough, as the
    // cursor checked next shows.
    QTest::mouseMove(window, from + QPoint(0, 12));
    EXPECT_EQ(cursor(), Qt::PointingHandCursor) << "over the list";
    QTest::mouseMove(window, itemPoint(tree->ModelNode(L"VX-100")));
    EXPECT_EQ(cursor(), Qt::ForbiddenCursor) << "over a model node";
    QTest::mouseMove(window, itemPoint(group));
    EXPECT_EQ(cursor(), Qt::PointingHandCursor) << "over a group";
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, itemPoint(group));
    // The drop must take back the cursor the drag had set; otherwise it would stay over the whole
    // program.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ASSERT_EQ(group->childCount(), 2);
    std::set<std::wstring> members;
    for (int i = 0; i < group->childCount(); ++i)
        members.insert(corvexa::DeviceTreeView::ItemRecord(group->child(i))->GetMacAddress());
    EXPECT_EQ(members, std::set<std::wstring>({kA, kC}));
    EXPECT_EQ(Listed(frame).size(), 3u) << "the list keeps its rows";

    // The group's export holds both.
    treeCtrl->setCurrentItem(group);
    prompts_.path = QString::fromStdString(dir_.File("group.xlsx"));
    EXPECT_TRUE(tree->SendCommand(corvexa::DeviceTreeView::kIdExport));
    // The file is ready when the success message appears, which can be after the command has
    // returned. Reading the workbook earlier could find it incomplete.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !prompts_.boxes.empty(); }, testsupport::kWorkEndsMs));
    EXPECT_EQ(prompts_.boxes.back().text, "Excel file is successfully created.");
    std::map<std::string, std::string> cells = testsupport::WorkbookCells(dir_.File("group.xlsx"), dir_);
    // Column D holds the MAC addresses. A set is used because the order of the two rows is not
    // fixed, and a missing cell would enter it as an empty text and fail the comparison.
    std::set<std::string> exported = {cells["D2"], cells["D3"]};
    EXPECT_EQ(exported, std::set<std::string>({"00:C7:F2:00:00:0A", "00:C7:F2:00:00:0C"}));
    // Uses count and not the index operator, which would create the cell it is asked about.
    EXPECT_EQ(cells.count("D4"), 0u);

    // A refresh keeps them in the table.
    WaitPastRefreshGuard();
    Refresh(frame);
    // Three devices were in the table; kB is in no group and goes, while the two dropped rows
    // stay.
    EXPECT_EQ(frame->Table().Count(), 2u);
    EXPECT_EQ(Listed(frame), std::set<std::wstring>({kA, kC}));
}

}  // namespace main_frame_test
