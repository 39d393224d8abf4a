// The device list driven by a real device table: rows following the table's
// notifications from other threads, filters, focus and selection, sorting,
// tooltips, grouping, the column chooser, drag reorder and the CSV export.

#include "app/shell/views/child_view.h"

#include "app/devices/device_filter.h"
#include "app/language/lang_ini.h"
#include "app/shell/views/device_csv.h"
#include "app/shell/views/device_list_model.h"
#include "app/shell/views/device_record.h"
#include "app/shell/views/report_ctrl.h"
#include "tests/support/process.h"
#include "tests/ui/gui_test.h"

#include <QAction>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

namespace device_list_view_test {

using corvexa::CChildView;
using devices::DeviceCommonInfo;
using devices::DeviceList;

// Builds a device whose fields all follow from n, so a test can name its expected texts. The last
// two MAC bytes carry n, which keeps devices distinct up to 65535: 600 is 0x258 and gives 02:58.
// The model repeats every three, so 1 and 4 are both VX-101 and 3 is VX-100. An empty ip means the
// default 10.0.0.n, so a device without any address has to be cleared afterwards.
DeviceCommonInfo ListDevice(int n, const std::wstring& ip = {}) {
    DeviceCommonInfo d;
    wchar_t mac[32];
    swprintf(mac, 32, L"00:1A:2B:00:%02X:%02X", (n >> 8) & 0xFF, n & 0xFF);
    d.SetMacAddress(mac);
    d.modelName = L"VX-" + std::to_wstring(100 + n % 3);
    d.name = L"cam" + std::to_wstring(n);
    d.addresses[0] = ip.empty() ? L"10.0.0." + std::to_wstring(n) : ip;
    d.activeAddressIndex = 0;
    d.firmwareVersion = L"1.0." + std::to_wstring(n);
    return d;
}

// Records the menus the list would open.
class TestView : public CChildView {
public:
    // The counters only grow during a test, so later checks compare running totals.
    int singleMenus = 0;
    int multiMenus = 0;
    size_t lastMenuCount = 0;
    QWidget* dropTarget = nullptr;
    DeviceList dropped;

protected:
    // The base method is not called, so a test can count the menu without one opening and waiting
    // for input.
    void ShowDeviceMenu(const DeviceCommonInfo&, const QPoint&) override {
        ++singleMenus;
        lastMenuCount = 1;
    }
    void ShowMultiDeviceMenu(const DeviceList& list, const QPoint&) override {
        ++multiMenus;
        lastMenuCount = list.size();
    }
    bool DropOnWindow(QWidget* target, const DeviceList& list, const QPoint&) override {
        dropTarget = target;
        // Copied, because the list is only lent for the length of the call and the test reads it
        // afterwards.
        dropped = list;
        return true;
    }
};

// Holds a shown list view with its language texts, spec and device table. The view is not attached
// to the table here: a test either attaches it and calls Settle after changes, or calls the
// OnDevices methods directly.
class DeviceListView : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt needs its application object before the first widget is made.
        guitest::App();
        // These texts differ from their keys, so a test can tell that a text came from the table.
        // The comma in "Wi-Fi, IP" also makes the CSV header need quotes.
        for (auto [key, text] : {std::pair{u"Status", u"State"},
                                 {u"ModelName", u"Model"},
                                 {u"Name", u"Device"},
                                 {u"MACAddress", u"MAC"},
                                 {u"IPAddress", u"IP"},
                                 {u"Wireless", u"Wi-Fi, IP"},
                                 {u"Zeroconf", u"Auto IP"},
                                 {u"Version", u"Firmware"},
                                 {u"CheckingStatus", u"Checking.."}})
            lang_.SetValue(u"DeviceView", key, text, true);
        for (auto [key, text] : {std::pair{u"Channel", u"Ch"},
                                 {u"Stream", u"St"},
                                 {u"Codec", u"Codec"},
                                 {u"Resolution", u"Res"},
                                 {u"PortInfo", u"Ports"},
                                 {u"Functions", u"Func"},
                                 {u"NoData", u"No information"}})
            lang_.SetValue(u"DeviceSpec", key, text, true);
        view_ = std::make_unique<TestView>();
        // This does not relabel the columns by itself; they keep their built-in captions until
        // ApplyLanguage runs.
        view_->SetLanguageTable(&lang_);
        ASSERT_TRUE(view_->Create(nullptr, nullptr, &spec_, nullptr));
        // A fixed size and a visible window give the rows real rectangles, which the mouse tests
        // aim at.
        view_->resize(900, 500);
        view_->show();
    }
    void TearDown() override {
        // Detaching comes first, so that the table cannot notify a view that is being destroyed.
        // It also runs after tests that never attached the view.
        table_.Detach(view_.get());
        view_.reset();
    }

    // Lets posted notifications through until the list has shown all of them,
    // for up to a minute: on a loaded machine a burst of hundreds of records
    // took over ten seconds to show.
    void Settle() {
        ui::PumpWindowMessages();
        // A failed ASSERT leaves only this helper. The test is marked as failed but its next line
        // still runs.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !view_->HasPending(); }, 60000));
    }
    corvexa::DeviceListModel* Model() const { return view_->Model(); }
    // Column texts of the shown rows, top to bottom.
    std::vector<QString> Column(int column) const {
        std::vector<QString> out;
        // Reads the records' own texts. What the list displays or shows as a tooltip can differ,
        // and tests that need it ask the model's data() for that role.
        for (auto* r : Model()->ShownRecords())
            out.push_back(r->Text(column));
        return out;
    }
    // Row counts top-level rows, so in a grouped list it would name a group row and not a device.
    QModelIndex RowIndex(int row) const { return Model()->index(row, 0); }
    void SelectRows(std::initializer_list<int> rows) {
        auto* selection = view_->Report()->selectionModel();
        // Replaces the selection but leaves the current index alone. A test that needs a focused
        // row sets it separately, with NoUpdate so that the selection stays.
        selection->clearSelection();
        for (int row : rows)
            selection->select(RowIndex(row), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    std::vector<std::wstring> Names(const DeviceList& list) const {
        std::vector<std::wstring> out;
        for (const auto& d : list)
            out.push_back(d.name);
        return out;
    }

    // The view is given pointers to lang_ and spec_. It is declared last, so it would be destroyed
    // before them even without TearDown.
    corvexa::CLangIni lang_;
    devices::DeviceInfoDB table_;
    devices::VXDeviceSpec spec_;
    std::unique_ptr<TestView> view_;
};

TEST_F(DeviceListView, RowsFollowTheTableFromOtherThreads) {
    table_.Attach(view_.get());
    std::thread writer([&] {
        for (int i = 1; i <= 3; ++i)
            table_.Add(ListDevice(i));
    });
    // Joined before Settle, so every change has been made in the table before the test waits for
    // the view to catch up.
    writer.join();
    Settle();
    ASSERT_EQ(Model()->rowCount(), 3);
    EXPECT_EQ(Column(CChildView::kColName), (std::vector<QString>{"cam1", "cam2", "cam3"}));
    EXPECT_EQ(Column(CChildView::kColIp), (std::vector<QString>{"10.0.0.1", "10.0.0.2", "10.0.0.3"}));
    // A check under way shows the language's text.
    EXPECT_EQ(Model()->data(Model()->index(0, CChildView::kColCheckStatus), Qt::DisplayRole).toString(),
              "Checking..");
    EXPECT_EQ(Column(CChildView::kColStatus)[0], " Not Checked");

    DeviceCommonInfo changed = ListDevice(2);
    // State 0 with no check pending gives " Connected" and empties the check column, which showed
    // "Checking.." before.
    changed.checkState = 0;
    changed.checkPending = false;
    // A display name takes the place of the model name in the column. cam1 has none and keeps
    // VX-101.
    changed.displayModelName = L"Shown 2";
    std::thread updater([&] { table_.Update(changed); });
    updater.join();
    Settle();
    ASSERT_EQ(Model()->rowCount(), 3);
    EXPECT_EQ(Column(CChildView::kColStatus)[1], " Connected");
    EXPECT_EQ(Model()->data(Model()->index(1, CChildView::kColCheckStatus), Qt::DisplayRole).toString(), "");
    EXPECT_EQ(Column(CChildView::kColModelName)[1], "Shown 2");
    EXPECT_EQ(Column(CChildView::kColModelName)[0], "VX-101");  // no display name: the model name

    // RemoveAll takes the devices to keep, not those to remove, which is why cam3 is the one left.
    std::thread remover([&] { table_.RemoveAll({ListDevice(3)}); });
    remover.join();
    Settle();
    EXPECT_EQ(Column(CChildView::kColName), (std::vector<QString>{"cam3"}));
}

TEST_F(DeviceListView, StatusFollowsCheckStateAndUnknownStatesKeepIt) {
    struct Case {
        int state;
        uint32_t type;
        // The order of the cases matters, because they all update one row and the last one relies
        // on the state set just before it.
        const char* text;
    } cases[] = {{-1, 0, " Not Checked"},
                 {0, 1, " Connected"},
                 {2, 2, " Connection Failed"},
                 {1, 3, " Need Login"},
                 {7, 3, " Need Login"}};  // 7: unchanged from the row before
    DeviceCommonInfo d = ListDevice(1);
    DeviceList first{d};
    // The row has to exist first, since an update does not add one.
    view_->OnDevicesAdded(false, &first);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        d.checkState = c.state;
        DeviceList list{d};
        // 0 reports that the list was handled; a null list gives -1, as the next test checks.
        EXPECT_EQ(view_->OnDevicesUpdated(false, &list), 0);
        auto* row = Model()->ShownRecords().at(0);
        EXPECT_EQ(row->Status(), c.type);
        EXPECT_EQ(row->Text(1), c.text);
        // The status text doubles as the cell's tooltip, and an icon must be there for every
        // state, the unknown one included.
        EXPECT_EQ(Model()->data(Model()->index(0, 1), Qt::ToolTipRole).toString(), c.text);
        EXPECT_FALSE(Model()->data(Model()->index(0, 1), Qt::DecorationRole).value<QIcon>().isNull());
    }
}

TEST_F(DeviceListView, AddsAreUpdatesAndRemovalGoesByIdentity) {
    // A null list is refused with -1, whether it comes by a direct call or, below, as a message
    // whose second parameter is 0.
    EXPECT_EQ(view_->OnDevicesAdded(false, nullptr), -1);
    EXPECT_EQ(view_->OnDevicesUpdated(false, nullptr), -1);
    EXPECT_EQ(view_->OnDevicesRemoved(false, nullptr), -1);
    EXPECT_EQ(view_->SendMessage(devices::kDeviceAdded, 1, 0), -1);

    // Posted with wParam 0 the poster keeps its list: the view copies it.
    DeviceList kept{ListDevice(9)};
    // The message carries only the address of kept, so kept must live until Settle has seen the
    // message handled.
    ASSERT_TRUE(view_->PostMessage(devices::kDeviceAdded, 0, reinterpret_cast<std::intptr_t>(&kept)));
    Settle();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].name, L"cam9");
    EXPECT_EQ(Column(CChildView::kColName), (std::vector<QString>{"cam9"}));
    // Takes cam9 out again, so that the counts below start from an empty list.
    view_->OnDevicesRemoved(false, &kept);

    DeviceCommonInfo d = ListDevice(1);
    DeviceList first{d};
    view_->OnDevicesAdded(false, &first);
    d.name = L"renamed";
    // The same device by another spelling of its MAC address.
    d.SetMacAddress(L"00:1a:2b:00:00:01");
    // The true hands the heap list over to the view, so the test does not delete it. With false
    // the caller keeps its list.
    view_->OnDevicesAdded(true, new DeviceList{d});
    // Adding a known device refreshes its row: the name changes and the count stays at 1.
    ASSERT_EQ(view_->RecordCount(), 1u);
    EXPECT_EQ(Column(CChildView::kColName), (std::vector<QString>{"renamed"}));

    // A device without a MAC address is found by its address.
    DeviceCommonInfo onvif;
    onvif.onvifServiceUrl = L"http://10.0.0.50/onvif/device_service";
    onvif.addresses[0] = L"10.0.0.50";
    onvif.name = L"onvif";
    // The same device twice in one list must give one row, so the count goes from 1 to 2 and not
    // to 3.
    DeviceList two{onvif, onvif};
    view_->OnDevicesAdded(false, &two);
    EXPECT_EQ(view_->RecordCount(), 2u);

    // Removal ignores the filters: a row never outlives its device.
    devices::DeviceIPFilter none(L"1.1.1.1", L"1.1.1.2");
    view_->AddFilter(&none);
    // This copy still has the name cam1 while the row says "renamed". The MAC address alone is
    // enough to find it.
    DeviceList gone{ListDevice(1), onvif};
    view_->OnDevicesRemoved(false, &gone);
    EXPECT_EQ(view_->RecordCount(), 0u);
    EXPECT_EQ(Model()->rowCount(), 0);
}

TEST_F(DeviceListView, FiltersDecideWhatIsAddedAndUpdated) {
    // Both ends belong to the range, so cam1 and cam2 pass while cam3 and cam4 do not.
    devices::DeviceIPFilter range(L"10.0.0.1", L"10.0.0.2");
    view_->AddFilter(&range);
    view_->AddFilter(&range);  // equal: ignored
    view_->AddFilter(nullptr);
    EXPECT_EQ(view_->FilterCount(), 1u);
    EXPECT_FALSE(view_->HasOnvifFilter());
    devices::OnvifDeviceFilter onvif;
    view_->AddFilter(&onvif);
    EXPECT_TRUE(view_->HasOnvifFilter());
    // Taking out the ONVIF filter leaves the address range in force, and the checks below depend
    // on it.
    view_->RemoveFilter(&onvif);
    EXPECT_FALSE(view_->HasOnvifFilter());

    table_.Attach(view_.get());
    for (int i = 1; i <= 4; ++i)
        table_.Add(ListDevice(i));
    Settle();
    EXPECT_EQ(Column(CChildView::kColName), (std::vector<QString>{"cam1", "cam2"}));

    // Moved into the range: an update never adds a row.
    DeviceCommonInfo moved = ListDevice(3, L"10.0.0.2");
    // cam3 now passes the range but has no row to update, so the count stays at 2 until the
    // refill.
    table_.Update(moved);
    Settle();
    EXPECT_EQ(view_->RecordCount(), 2u);

    // A refill applies the filters to a snapshot.
    DeviceList all;
    table_.GetDeviceList(all);
    view_->Refill(all);
    EXPECT_EQ(Column(CChildView::kColName), (std::vector<QString>{"cam1", "cam2", "cam3"}));
    view_->ClearFilters();
    EXPECT_EQ(view_->FilterCount(), 0u);
    // With no filters left every device passes, even one far outside the old range.
    EXPECT_TRUE(view_->PassesFilters(ListDevice(200)));
    view_->Refill(all);
    EXPECT_EQ(view_->RecordCount(), 4u);
}

TEST_F(DeviceListView, BurstsKeepTheirOrderAndAllArrive) {
    table_.Attach(view_.get());
    // Atomic, because the writer thread sets it while the GUI thread keeps reading it.
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 1; i <= 600; ++i)
            table_.Add(ListDevice(i));
        for (int i = 1; i <= 600; ++i) {
            DeviceCommonInfo d = ListDevice(i);
            d.checkState = 0;
            d.checkPending = false;
            table_.Update(d);
        }
        // Added and removed within the burst: no row may remain.
        DeviceList keep;
        for (int i = 1; i <= 300; ++i)
            keep.push_back(ListDevice(i));
        // Keeps 1 to 300, so 301 to 600 go after being added and updated in the same burst. If a
        // removal overtook its add, a stale row would be left.
        table_.RemoveAll(keep);
        done = true;
    });
    // The GUI thread keeps handling while the writer runs (for seconds on a loaded machine).
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 60000));
    writer.join();
    Settle();
    ASSERT_EQ(view_->RecordCount(), 300u);
    // A device is added as not checked, so a row that is not connected would mean that its update
    // was lost or came before its add.
    for (auto* r : Model()->ShownRecords())
        ASSERT_EQ(r->Status(), corvexa::kStatusConnected);
}

TEST_F(DeviceListView, FocusAndSelectionSurviveNewRowsAndResorting) {
    DeviceList list{ListDevice(5), ListDevice(6), ListDevice(7)};
    view_->OnDevicesAdded(false, &list);
    view_->SortByColumn(CChildView::kColName, false);  // cam7, cam6, cam5
    // Rows 0 and 2 are cam7 and cam5. The focus goes to cam5 with NoUpdate, so that the selection
    // is not touched.
    SelectRows({0, 2});
    view_->Report()->selectionModel()->setCurrentIndex(RowIndex(2), QItemSelectionModel::NoUpdate);

    DeviceList more{ListDevice(8), ListDevice(9)};  // both sort in front
    // cam9 and cam8 land on top and push cam5 from row 2 to row 4. Selection and focus have to
    // follow the device, not the row number.
    view_->OnDevicesAdded(false, &more);
    EXPECT_EQ(Column(CChildView::kColName)[0], "cam9");
    DeviceList selected;
    view_->GetSelectedDevices(selected);
    std::vector<std::wstring> names = Names(selected);
    // Sorted so that the check does not depend on the order in which the selected devices are
    // returned.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"cam5", L"cam7"}));
    DeviceCommonInfo focused;
    ASSERT_TRUE(view_->GetFocusedDevice(focused));
    EXPECT_EQ(focused.name, L"cam5");

    // A removed row leaves the selection; the others stay.
    DeviceList gone{ListDevice(7)};
    view_->OnDevicesRemoved(false, &gone);
    selected.clear();
    view_->GetSelectedDevices(selected);
    EXPECT_EQ(Names(selected), (std::vector<std::wstring>{L"cam5"}));
}

// A sorted list edited row by row (adds that land between rows, updates that
// move rows or not, removals) ends in the order a rebuild gives, with every
// row's cells its device's, and keeps the selection and focus on their devices.
TEST_F(DeviceListView, RowEditsKeepTheSortSelectionAndCells) {
    struct Case {
        // Column -1 stands for no sorting, so the last round checks the list's own order.
        int column;
        bool increasing;
    } cases[] = {{CChildView::kColName, true}, {CChildView::kColIp, false}, {-1, true}};
    table_.Attach(view_.get());
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        // Rounds use the numbers from 101, 201 and 301 on, so no MAC address comes back in a later
        // round.
        const int base = 100 * ++round;  // each round's own devices
        auto device = [&](int n) {
            // The multiplications scatter the values, so arrival order matches neither sort: n =
            // 1, 2, 3 give the last address parts 38, 75 and 22. For the numbers used here no two
            // devices share an address or a name.
            DeviceCommonInfo d = ListDevice(
                base + n, L"10.0." + std::to_wstring(round) + L"." + std::to_wstring((n * 37) % 90 + 1));
            d.name = L"cam" + std::to_wstring((n * 53) % 97);
            return d;
        };
        // Starts each round without sorting or rows, so that the sort below is applied to rows
        // already present.
        view_->ClearSortAndGroups();
        view_->Refill({});
        std::thread first([&] {
            for (int n = 1; n <= 30; ++n)
                table_.Add(device(n));
        });
        first.join();
        Settle();
        ASSERT_EQ(Model()->rowCount(), 30);
        view_->SortByColumn(c.column, c.increasing);
        // Finds a row by MAC address, because the edits below change names, addresses and
        // positions. Gives -1 when the device is not shown.
        auto rowOf = [&](int n) {
            const std::wstring mac = device(n).GetMacAddress();
            const auto shown = Model()->ShownRecords();
            for (size_t i = 0; i < shown.size(); ++i)
                if (shown[i]->Device().GetMacAddress() == mac) return static_cast<int>(i);
            return -1;
        };
        // One device for each fate: 4 is left alone, 9 is moved by an update and also has the
        // focus, and 20 is removed.
        SelectRows({rowOf(4), rowOf(9), rowOf(20)});
        view_->Report()->selectionModel()->setCurrentIndex(RowIndex(rowOf(9)), QItemSelectionModel::NoUpdate);

        std::thread edits([&] {
            for (int n = 31; n <= 40; ++n)
                table_.Add(device(n));
            // Both sorted columns change, so these rows move whichever one is in use. For device 9
            // the address part becomes 191, above the 1 to 90 that device() hands out.
            for (int n : {9, 12, 13, 25}) {
                DeviceCommonInfo d = device(n);
                d.name = L"moved " + std::to_wstring(n);
                d.addresses[0] = L"10.0." + std::to_wstring(round) + L"." + std::to_wstring(200 - n);
                table_.Update(d);
            }
            for (int n : {2, 3}) {  // new texts, same places
                DeviceCommonInfo d = device(n);
                d.firmwareVersion = L"9.9." + std::to_wstring(n);
                table_.Update(d);
            }
            DeviceList keep;  // the table removes all others
            for (int n = 1; n <= 40; ++n)
                if (n != 20 && n != 21 && n != 35) keep.push_back(device(n));
            table_.RemoveAll(keep);
        });
        edits.join();
        Settle();

        // 30 first devices and 10 added ones, less the three left out of keep: 37. Device 35 was
        // added and removed within the same burst.
        ASSERT_EQ(Model()->rowCount(), 37);
        const auto shown = Model()->ShownRecords();
        for (size_t i = 0; i < shown.size(); ++i) {
            // The lookup from a record to its row must agree with the shown order. A row edit that
            // updated only one of the two would fail here.
            ASSERT_EQ(Model()->IndexOf(shown[i]).row(), static_cast<int>(i));
            EXPECT_EQ(
                Model()->data(Model()->index(static_cast<int>(i), CChildView::kColName), Qt::DisplayRole),
                QString::fromStdWString(shown[i]->Device().name));
            EXPECT_EQ(
                Model()->data(Model()->index(static_cast<int>(i), CChildView::kColVersion), Qt::DisplayRole),
                QString::fromStdWString(shown[i]->Device().firmwareVersion));
        }
        // Device 3 got a new version without moving, so its row has to show the new text in its
        // old place.
        EXPECT_EQ(Column(CChildView::kColVersion)[static_cast<size_t>(rowOf(3))], "9.9.3");
        DeviceList selected;
        view_->GetSelectedDevices(selected);
        std::vector<std::wstring> names = Names(selected);
        std::sort(names.begin(), names.end());
        // Device 20 is gone and drops out of the selection. Device 9 stays in it under its new
        // name.
        EXPECT_EQ(names, (std::vector<std::wstring>{device(4).name, L"moved 9"}));
        DeviceCommonInfo focused;
        ASSERT_TRUE(view_->GetFocusedDevice(focused));
        EXPECT_EQ(focused.name, L"moved 9");

        // A rebuild of the rows gives the same order.
        const std::vector<QString> edited = Column(CChildView::kColMac);
        // Sorting again rebuilds the rows. Comparing MAC addresses shows that every single edit
        // had put its row where the rebuild puts it.
        view_->SortByColumn(c.column, c.increasing);
        EXPECT_EQ(Column(CChildView::kColMac), edited);
        // An empty keep list empties the table for the next round.
        table_.RemoveAll({});
        Settle();
        ASSERT_EQ(Model()->rowCount(), 0);
    }
}

TEST_F(DeviceListView, AddressColumnsSortAsNumbers) {
    DeviceList list{ListDevice(1, L"10.0.0.10"), ListDevice(2, L"10.0.0.9"), ListDevice(3),
                    ListDevice(4, L"9.255.0.1"), ListDevice(5, L"bogus")};
    // Cleared by hand, because ListDevice turns an empty ip into its default address.
    list[2].addresses[0].clear();
    view_->OnDevicesAdded(false, &list);
    view_->OnColumnClick(CChildView::kColIp);
    EXPECT_EQ(Column(CChildView::kColIp), (std::vector<QString>{"9.255.0.1", "10.0.0.9", "10.0.0.10", "",
                                                                "bogus"}));  // unreadable ones last, stable
    // A second click on the same column reverses the sort. The unreadable addresses move to the
    // front but keep their order, the empty one before "bogus".
    view_->OnColumnClick(CChildView::kColIp);
    EXPECT_FALSE(view_->SortIncreasing());
    EXPECT_EQ(Column(CChildView::kColIp)[0], "");
    EXPECT_EQ(Column(CChildView::kColIp)[2], "10.0.0.10");
    EXPECT_EQ(Column(CChildView::kColIp)[4], "9.255.0.1");

    // Text columns: case-insensitive text order.
    view_->OnColumnClick(CChildView::kColVersion);
    EXPECT_EQ(Column(CChildView::kColVersion)[0], "1.0.1");
    EXPECT_EQ(Column(CChildView::kColVersion)[4], "1.0.5");

    view_->ClearSortAndGroups();
    EXPECT_EQ(view_->SortColumn(), -1);
    // Back in the list's own order: rows that arrived together go by address (unreadable ones last),
    // then MAC address, whatever order their replies came in.
    EXPECT_EQ(Column(CChildView::kColName), (std::vector<QString>{"cam4", "cam2", "cam1", "cam3", "cam5"}));
}

TEST_F(DeviceListView, TooltipsAreEscapedAndNoDataWithoutStreamsOrPorts) {
    // Channel and stream counts and options alone are not enough. Without any stream values or
    // ports the tooltip falls back to the NoData text.
    devices::KeyValueMap nodata("total_ch=2\ntotal_strm=1\noptions=PTZ\n");
    EXPECT_EQ(view_->BuildSpecTooltip(nodata), "No information");
    EXPECT_EQ(view_->BuildSpecTooltip(devices::KeyValueMap()), "No information");

    devices::KeyValueMap full(
        "total_ch=1\ntotal_strm=2\nch1_strm2_codec=H.264<script>\nch1_strm2_res=1920x1080\n"
        "http_port=80\nrtsp_port=554\noptions=ONVIF,ALARM_IN\n");
    const QString html = view_->BuildSpecTooltip(full);
    EXPECT_TRUE(html.startsWith("<table cellpadding=4 cellspacing=0 border=1 bordercolor=#808080>"));
    EXPECT_TRUE(html.endsWith("</table>"));
    EXPECT_TRUE(html.contains("<b>Ch1 St2</b>"));
    EXPECT_FALSE(html.contains("St1"));
    // The codec text comes from the device, so its angle brackets must appear as text and not
    // become markup in the tooltip.
    EXPECT_TRUE(html.contains("<td width='80'>H.264&lt;script&gt;</td>"));
    EXPECT_FALSE(html.contains("<script>"));
    EXPECT_TRUE(html.contains("<td bgColor=#e0e0e0>HTTPS</td><td></td>"));
    EXPECT_TRUE(html.contains("<td bgColor=#e0e0e0>ONVIF</td><td>Support</td>"));
    EXPECT_TRUE(html.contains("<td bgColor=#e0e0e0>PTZ</td><td>Not Support</td>"));
    EXPECT_TRUE(html.contains("<td bgColor=#e0e0e0>Sensor Alarm</td><td>Support</td>"));

    // Absurd counts from a device do not hang the list.
    devices::KeyValueMap huge("total_ch=2147483647\ntotal_strm=2147483647\nhttp_port=80\n");
    // Both counts are the largest 32-bit signed value. Going through every channel and stream
    // would not end in any useful time, yet the ports must still be shown.
    EXPECT_TRUE(view_->BuildSpecTooltip(huge).contains("Ports"));

    // The cells of a row carry the tooltip of the device's configuration values.
    DeviceCommonInfo d = ListDevice(1);
    DeviceList list{d};
    // The device is entered in the spec before its configuration text is set, and that text is
    // filed under its MAC address.
    spec_.Update(devices::kDeviceAdded, &list);
    spec_.SetConfigText(d.GetMacAddress(), L"http_port=8080\nhttps_port=443\n");
    view_->OnDevicesAdded(false, &list);
    const QString cell = Model()->data(Model()->index(0, CChildView::kColName), Qt::ToolTipRole).toString();
    EXPECT_TRUE(cell.contains("<td>8080</td>")) << cell.toStdString();
    // The spacer column gives no tooltip at all, which is an invalid value and not an empty
    // string.
    EXPECT_FALSE(Model()->data(Model()->index(0, CChildView::kColSpacer), Qt::ToolTipRole).isValid());
}

TEST_F(DeviceListView, ColumnsRelabelAndTheChooserTogglesThem) {
    // Before ApplyLanguage the built-in caption shows, although the language table already has a
    // text for it.
    EXPECT_EQ(view_->ColumnCaption(CChildView::kColWirelessIp), "Wireless IP Address");
    // An empty text in the table is taken as it is: the caption turns empty and does not fall back
    // to the built-in one.
    lang_.SetValue(u"DeviceView", u"Version", u"", false);
    view_->ApplyLanguage();
    EXPECT_EQ(view_->ColumnCaption(CChildView::kColSpacer), "");
    EXPECT_EQ(view_->ColumnCaption(CChildView::kColStatus), "State");
    EXPECT_EQ(view_->ColumnCaption(CChildView::kColWirelessIp), "Wi-Fi, IP");
    EXPECT_EQ(view_->ColumnCaption(CChildView::kColVersion), "");
    EXPECT_EQ(view_->ColumnCaption(CChildView::kColCheckStatus), "");  // missing text

    QHeaderView* header = view_->Report()->header();
    EXPECT_EQ(header->sectionResizeMode(CChildView::kColStatus), QHeaderView::Fixed);
    EXPECT_EQ(header->sectionSize(CChildView::kColName), 160);
    // Opens the column menu and picks item, or cancels when item is negative. The text check
    // inside expects "Model", so the only column it can pick is kColModelName.
    auto choose = [&](int item) {
        // Started before the menu opens, because OnHeaderRightClick waits until the menu is
        // closed. The timer fires while it waits.
        QTimer::singleShot(50, view_.get(), [this, item, header] {
            QMenu* menu = nullptr;
            for (QMenu* m : view_->findChildren<QMenu*>())
                if (m->isVisible()) menu = m;
            ASSERT_NE(menu, nullptr);
            const auto actions = menu->actions();
            // A menu of the wrong length is closed as well, so the test fails on the count and
            // does not hang on an open menu.
            if (item < 0 || actions.size() != CChildView::kColumnCount) {
                EXPECT_EQ(actions.size(), CChildView::kColumnCount);
                menu->close();
                return;
            }
            EXPECT_EQ(actions[item]->text(), "Model");
            // A check mark stands for a visible column, so checked and hidden must always differ.
            EXPECT_TRUE(actions[item]->isChecked() != header->isSectionHidden(item));
            menu->setActiveAction(actions[item]);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        view_->OnHeaderRightClick(header->mapToGlobal(QPoint(10, 5)));
    };
    choose(CChildView::kColModelName);
    EXPECT_TRUE(header->isSectionHidden(CChildView::kColModelName));
    choose(-1);  // cancelled: no change
    EXPECT_TRUE(header->isSectionHidden(CChildView::kColModelName));
    // Choosing the same entry again brings the column back.
    choose(CChildView::kColModelName);
    EXPECT_FALSE(header->isSectionHidden(CChildView::kColModelName));
}

TEST_F(DeviceListView, GroupRowsAreNeverSelectedDevices) {
    DeviceList list{ListDevice(1), ListDevice(2), ListDevice(3),
                    ListDevice(4)};  // models VX-101, VX-102, VX-100, VX-101
    view_->OnDevicesAdded(false, &list);
    view_->SetModelNameGrouping(true);
    // Four devices of three models give three group rows in model order. Row 1 is VX-101 and holds
    // cam1 and cam4.
    ASSERT_EQ(Model()->rowCount(), 3);
    EXPECT_TRUE(Model()->IsGroupRow(Model()->index(0, 0)));
    EXPECT_EQ(Model()->data(Model()->index(0, 0), Qt::DisplayRole).toString(), "Model Name: VX-100");
    EXPECT_EQ(Model()->rowCount(Model()->index(1, 0)), 2);

    auto* selection = view_->Report()->selectionModel();
    // This index is good only while the rows stay as they are, so it is not used after
    // ClearSortAndGroups.
    const QModelIndex group = Model()->index(1, 0);
    selection->select(group, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_FALSE(selection->isRowSelected(1, QModelIndex()));  // the view drops it
    selection->select(Model()->index(0, 0, group), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    DeviceList selected;
    view_->GetSelectedDevices(selected);
    EXPECT_EQ(Names(selected), (std::vector<std::wstring>{L"cam1"}));

    // Right click: one device, several, or (only group rows) none.
    auto* report = view_->Report();
    const QPoint onRow = report->visualRect(Model()->index(0, 2, group)).center();
    // The signal is sent directly, without a mouse press, so the selection stays exactly as the
    // test made it.
    emit report->customContextMenuRequested(onRow);
    EXPECT_EQ(view_->singleMenus, 1);
    selection->select(Model()->index(1, 0, group), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    emit report->customContextMenuRequested(onRow);
    EXPECT_EQ(view_->multiMenus, 1);
    EXPECT_EQ(view_->lastMenuCount, 2u);
    // The same point is still over cam1, but with nothing selected no menu opens. The menu goes by
    // the selection, not by the row under the mouse.
    selection->clearSelection();
    emit report->customContextMenuRequested(onRow);
    // One single and one multiple menu so far, so a sum still at 2 means that the last click
    // opened none.
    EXPECT_EQ(view_->singleMenus + view_->multiMenus, 2);

    view_->ClearSortAndGroups();
    EXPECT_EQ(Model()->rowCount(), 4);
    EXPECT_FALSE(view_->ModelNameGrouping());
}

TEST_F(DeviceListView, DraggingRowsReordersTheList) {
    DeviceList list;
    for (int i = 1; i <= 6; ++i)
        list.push_back(ListDevice(i));
    view_->OnDevicesAdded(false, &list);
    QWidget* viewport = view_->Report()->viewport();
    // Worked out at each call, so it gives the place of whatever row is there after earlier moves.
    auto center = [&](int row) { return view_->Report()->visualRect(Model()->index(row, 3)).center(); };

    // Rows above the target move behind it, with the mouse.
    SelectRows({0, 1});
    // The press lands on a selected row and starts dragging both. cam1 and cam2 are let go on cam4
    // in row 3, so they end up right behind it.
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, center(0));
    QTest::mouseMove(viewport, center(2));
    QTest::mouseMove(viewport, center(3));
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, center(3));
    EXPECT_EQ(Names(view_->ListedDevices()),
              (std::vector<std::wstring>{L"cam3", L"cam4", L"cam1", L"cam2", L"cam5", L"cam6"}));
    DeviceList selected;
    view_->GetSelectedDevices(selected);
    EXPECT_EQ(selected.size(), 2u);  // the drag kept the selection

    // Rows below the target move in front of it.
    SelectRows({5});
    // cam6 comes from below and takes the place in front of cam4 in row 1. The direction of the
    // move decides the side of the target on which it lands.
    ASSERT_TRUE(view_->DropSelectionAt(center(1)));
    EXPECT_EQ(Names(view_->ListedDevices()),
              (std::vector<std::wstring>{L"cam3", L"cam6", L"cam4", L"cam1", L"cam2", L"cam5"}));
    EXPECT_FALSE(view_->DropSelectionAt(QPoint(5, viewport->height() - 2)));  // below the last row

    // Released over another window: handed over there, the list keeps its order.
    SelectRows({0, 2});
    // The header serves as the other window. The point is converted because mouse events go to the
    // viewport, where the header lies above the top edge.
    const QPoint overHeader = viewport->mapFrom(view_->Report(), QPoint(30, 5));
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, center(2));
    QTest::mouseMove(viewport, center(4));
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, overHeader);
    // The drop goes to the widget under the mouse, here the header's own viewport, along with both
    // dragged devices.
    EXPECT_EQ(view_->dropTarget, view_->Report()->header()->viewport());
    EXPECT_EQ(Names(view_->dropped).size(), 2u);
    EXPECT_EQ(Names(view_->ListedDevices()),
              (std::vector<std::wstring>{L"cam3", L"cam6", L"cam4", L"cam1", L"cam2", L"cam5"}));

    // A plain click on one row of a selection narrows it to that row.
    SelectRows({0, 1, 2});
    // A press on a selected row has to keep the selection for a possible drag, as shown above. A
    // click without a move must therefore narrow it, here to cam6.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, center(1));
    selected.clear();
    view_->GetSelectedDevices(selected);
    EXPECT_EQ(Names(selected), (std::vector<std::wstring>{L"cam6"}));
}

// Discovery replies arrive in any order; the same devices show in the same
// order after every refresh, sorted (ties on the sorted column) or not.
TEST_F(DeviceListView, TheSameDevicesShowInTheSameOrderWhateverOrderTheyArrive) {
    table_.Attach(view_.get());
    const std::vector<std::vector<int>> arrivals = {
        {1, 2, 3, 4, 5, 6}, {6, 5, 4, 3, 2, 1}, {3, 6, 1, 5, 2, 4}};
    // -1 is the list's own order. By model the six devices tie in pairs, and by status they all
    // tie, so only a fixed second order can give the same result each time.
    for (int column : {-1, int(CChildView::kColModelName), int(CChildView::kColStatus)}) {
        std::vector<QString> first;
        for (const std::vector<int>& arrival : arrivals) {
            table_.RemoveAll({});
            Settle();
            // The sort is set while the list is empty, so each device has to be put in its place
            // as it arrives.
            view_->SortByColumn(column, true);
            for (int n : arrival)
                table_.Add(ListDevice(n));
            Settle();
            const std::vector<QString> names = Column(CChildView::kColName);
            ASSERT_EQ(names.size(), 6u);
            // The first arrival order gives the reference that the other two are compared with.
            if (first.empty()) first = names;
            EXPECT_EQ(names, first) << "column " << column << ", arrival from cam" << arrival.front();
        }
    }
}

TEST_F(DeviceListView, CsvExportQuotesAndDefusesCells) {
    testsupport::TempDir dir;
    const std::string path = dir.File("list.csv");
    // An empty list still exports, giving only the header line. It starts with the UTF-8 byte
    // order mark, and the caption with the comma is quoted.
    ASSERT_TRUE(view_->ExportCsv(QString::fromStdString(path)));
    EXPECT_EQ(testsupport::ReadFile(path),
              "\xEF\xBB\xBFModel,Device,MAC,IP,\"Wi-Fi, IP\",Auto IP,Firmware\r\n");

    DeviceCommonInfo a = ListDevice(2);
    a.name = L"lobby, east \"A\"";
    // The file has the plain model name, VX-102, and not this display name.
    a.displayModelName = L"Shown";
    DeviceCommonInfo b = ListDevice(1);
    // This name, the version and the second address start with characters that spreadsheets read
    // as a formula. Each gets an apostrophe in front in the file.
    b.name = L"=HYPERLINK(\"x\")";
    b.firmwareVersion = L"-1+2";
    b.addresses[1] = L"@home";
    b.modelName = L"Ünïcode";
    DeviceList list{a, b};
    // a goes in first although b has the lower address, so the file's line order shows that it
    // follows insertion.
    view_->OnDevicesAdded(false, &list);
    view_->SortByColumn(CChildView::kColName, true);  // the file keeps insertion order
    ASSERT_TRUE(view_->ExportCsv(QString::fromStdString(path)));
    std::string expected = "\xEF\xBB\xBFModel,Device,MAC,IP,\"Wi-Fi, IP\",Auto IP,Firmware\r\n";
    expected += "VX-102,\"lobby, east \"\"A\"\"\",00:1A:2B:00:00:02,10.0.0.2,,,1.0.2\r\n";
    // The literal is split after the last escape, because a hex escape takes in every hex digit
    // that follows and would swallow the "c" of "code".
    expected +=
        "\xC3\x9Cn\xC3\xAF"
        "code,\"'=HYPERLINK(\"\"x\"\")\",00:1A:2B:00:00:01,10.0.0.1,'@home,,'-1+2\r\n";
    EXPECT_EQ(testsupport::ReadFile(path), expected);

    // The directory does not exist, so the export must report failure and must not create the
    // path.
    EXPECT_FALSE(view_->ExportCsv(QString::fromStdString(dir.File("missing/list.csv"))));
    struct stat st {};
    EXPECT_NE(stat(dir.File("missing/list.csv").c_str(), &st), 0);
}

// The apostrophe goes in first and the quotes go around the result: =a,b becomes '=a,b and then
// "'=a,b". Only the first character decides about the apostrophe, so a=b is unchanged. Commas,
// quotes and line breaks call for quoting, and inner quotes are doubled.
TEST(DeviceCsv, FieldRules) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"plain", "plain"},
                 {"", ""},
                 {"a,b", "\"a,b\""},
                 {"say \"hi\"", "\"say \"\"hi\"\"\""},
                 {"two\nlines", "\"two\nlines\""},
                 {"=1+1", "'=1+1"},
                 {"+1", "'+1"},
                 {"-1", "'-1"},
                 {"@x", "'@x"},
                 {"\tx", "'\tx"},
                 {"=a,b", "\"'=a,b\""},
                 {"a=b", "a=b"}};
    for (const Case& c : cases)
        EXPECT_EQ(corvexa::CsvField(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(ReportCtrlWatermark, ShownOnlyWhenTheClientAreaIsLargeEnough) {
    guitest::App();
    CChildView view;
    // The view can be created with no language table, spec or owner set, which is enough to ask
    // for the rectangle.
    ASSERT_TRUE(view.Create(nullptr, nullptr, nullptr, nullptr));
    corvexa::ReportCtrl* report = view.Report();
    EXPECT_EQ(ui::ControlId(report), CChildView::kReportId);
    // The picture is 122 by 108 and keeps 50 from the right and lower edges. A width of 172 would
    // put its left edge at 0, and that already counts as too small.
    EXPECT_TRUE(report->WatermarkRect(QSize(172, 159)).isEmpty());
    EXPECT_TRUE(report->WatermarkRect(QSize(173, 158)).isEmpty());
    EXPECT_EQ(report->WatermarkRect(QSize(173, 159)), QRect(1, 1, 122, 108));
    // In a larger area it stays in the lower right corner: 400 - 122 - 50 = 228 and 300 - 108 - 50
    // = 142.
    EXPECT_EQ(report->WatermarkRect(QSize(400, 300)), QRect(228, 142, 122, 108));
}

}  // namespace device_list_view_test
