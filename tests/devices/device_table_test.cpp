// The device record's identity rules, the table with its observers and
// remembered credentials, the filters, and the configuration-text cache.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/devices/device_db.h"
#include "app/devices/device_filter.h"
#include "app/devices/device_spec.h"

namespace device_table_test {

using namespace devices;

// Names the address slots by position: 0 is wired, 1 wireless, 2 link-local. An empty MAC stands
// for a device whose MAC is not known.
DeviceCommonInfo TableDevice(const std::wstring& mac, const std::wstring& wired = L"",
                             const std::wstring& wireless = L"", const std::wstring& linkLocal = L"") {
    DeviceCommonInfo d;
    d.SetMacAddress(mac);
    d.addresses = {wired, wireless, linkLocal};
    return d;
}

// Copies the list on each event, so the records can be examined after the call has returned. The
// pointer is dereferenced without a test and must not be null.
struct Recorder : IObserver {
    struct Call {
        int event;
        DeviceList records;
    };
    std::vector<Call> calls;
    void Update(int event, const DeviceList* data) override { calls.push_back({event, *data}); }
};

// Equals with true asks whether two records are the same device. If both MACs are known they alone
// decide. Otherwise the service address comes first, then link-local, then wired. Empty fields do
// not match each other, so two records about which nothing is known are different devices.
TEST(DeviceRecord, SameDeviceRulesInOrder) {
    struct Case {
        const char* what;
        DeviceCommonInfo a, b;
        bool same;
    };
    DeviceCommonInfo onvifA, onvifB;
    onvifA.onvifServiceUrl = L"http://10.0.0.1/onvif/device_service";
    onvifB.onvifServiceUrl = onvifA.onvifServiceUrl;
    onvifB.addresses[0] = L"10.0.0.9";
    const Case cases[] = {
        {"MAC ignoring case", TableDevice(L"00:c7:f2:0a:0b:0c", L"1.1.1.1"),
         TableDevice(L"00:C7:F2:0A:0B:0C", L"2.2.2.2"), true},
        {"different MACs, same wired address", TableDevice(L"00:C7:F2:00:00:01", L"192.168.0.20"),
         TableDevice(L"00:C7:F2:00:00:02", L"192.168.0.20"), false},
        {"one MAC missing, same wired address", TableDevice(L"00:C7:F2:00:00:01", L"192.168.0.20"),
         TableDevice(L"", L"192.168.0.20"), true},
        {"wireless only vs wired only", TableDevice(L"", L"", L"10.1.1.1"), TableDevice(L"", L"10.1.1.1"),
         false},
        {"service address decides before addresses", onvifA, onvifB, true},
        {"link-local decides before wired", TableDevice(L"", L"1.1.1.1", L"", L"169.254.0.1"),
         TableDevice(L"", L"1.1.1.1", L"", L"169.254.0.2"), false},
        {"nothing known", TableDevice(L""), TableDevice(L""), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.a.Equals(c.b, true), c.same) << c.what;
}

TEST(DeviceRecord, DefaultsAndMacCase) {
    DeviceCommonInfo d;
    // There are three address slots, 0 to 2, so 3 means that none is active yet and the active
    // address is empty.
    EXPECT_EQ(d.activeAddressIndex, 3);
    EXPECT_EQ(d.GetActiveAddress(), L"");
    // A new record starts with no result and a check due, so the checker picks it up without being
    // asked.
    EXPECT_EQ(d.checkState, -1);
    EXPECT_TRUE(d.checkPending);
    // No built-in account in a record.
    EXPECT_EQ(d.GetUserName(), "");
    EXPECT_EQ(d.GetPassword(), "");
    d.SetMacAddress(L"00:c7:f2:ab:cd:ef");
    EXPECT_EQ(d.GetMacAddress(), L"00:C7:F2:AB:CD:EF");
    // A null pointer is accepted and counts as an empty name.
    d.SetUserName(nullptr);
    EXPECT_EQ(d.GetUserName(), "");
}

// Equals with false compares the data instead of the identity. Since the table refuses an update
// that changes no data, a change in these three fields alone would not be stored or reported.
TEST(DeviceRecord, SameDataIgnoresMacActiveIndexAndCustomer) {
    DeviceCommonInfo a = TableDevice(L"00:C7:F2:00:00:01", L"1.1.1.1");
    DeviceCommonInfo b = a;
    b.activeAddressIndex = 1;
    b.customer = L"TOLEK";
    b.SetMacAddress(L"00:C7:F2:00:00:99");
    EXPECT_TRUE(a.Equals(b, false));
    b.checkState = 0;
    EXPECT_FALSE(a.Equals(b, false));
    // Starts again from an equal record, so that the password is the only difference.
    b = a;
    b.SetPassword("x");
    EXPECT_FALSE(a.Equals(b, false));
}

// The host in the stored address is replaced by the active address, while scheme, path and query
// stay. A port such as 8080 is kept, but :443 is dropped from the https address. If the host is
// already the active one, the text comes back unchanged, even with :80. An IPv6 address is put in
// brackets.
TEST(DeviceRecord, OnvifServiceUrlFollowsActiveAddress) {
    struct Case {
        std::wstring stored, active, expected;
    };
    const Case cases[] = {
        {L"http://192.168.0.30/onvif/device_service", L"10.0.0.7", L"http://10.0.0.7/onvif/device_service"},
        {L"http://192.168.0.30:8080/onvif/device_service", L"10.0.0.7",
         L"http://10.0.0.7:8080/onvif/device_service"},
        {L"https://192.168.0.30:443/onvif/device_service?x=1", L"10.0.0.7",
         L"https://10.0.0.7/onvif/device_service?x=1"},
        {L"http://192.168.0.30:80/onvif/device_service", L"192.168.0.30",
         L"http://192.168.0.30:80/onvif/device_service"},
        {L"http://[fe80::1]:8000/onvif/device_service", L"fe80::2",
         L"http://[fe80::2]:8000/onvif/device_service"},
    };
    for (const Case& c : cases) {
        DeviceCommonInfo d;
        d.onvifServiceUrl = c.stored;
        d.addresses[0] = c.active;
        // Needed for the replacement to happen at all, since the default index points to no
        // address.
        d.activeAddressIndex = 0;
        EXPECT_EQ(d.GetOnvifServiceUrl(), c.expected);
    }
}

TEST(DeviceRecord, VendorKeysAreExact) {
    DeviceCommonInfo d;
    // UnknownModel belongs to the list too: a maker's device whose model is not recognized is
    // still the maker's.
    for (const wchar_t* key : {L"Wistra", L"Pardeen", L"Pardeen2", L"Pardeen3", L"Ostrel", L"Quorrin",
                               L"Quorrin2", L"UnknownModel"}) {
        d.modelType = key;
        EXPECT_TRUE(d.IsVendorDevice());
    }
    // Keys are compared exactly, so another case or a trailing blank is enough to fail.
    for (const wchar_t* key : {L"", L"pardeen", L"Pardeen "}) {
        d.modelType = key;
        EXPECT_FALSE(d.IsVendorDevice());
    }
}

class Table : public ::testing::Test {
protected:
    // Attached before each test body, so the recorder sees every event from the first Add on.
    void SetUp() override { db.Attach(&recorder); }
    DeviceInfoDB db;
    Recorder recorder;
};

TEST_F(Table, AddNotifiesOnceAndRefusesTheSameDevice) {
    EXPECT_TRUE(db.Add(TableDevice(L"00:C7:F2:00:00:01", L"1.1.1.1")));
    EXPECT_FALSE(db.Add(TableDevice(L"00:c7:f2:00:00:01", L"9.9.9.9")));
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].event, kDeviceAdded);
    EXPECT_EQ(recorder.calls[0].records[0].GetAddress(0), L"1.1.1.1");
}

TEST_F(Table, UpdateOnlyWhenDataChanged) {
    DeviceCommonInfo d = TableDevice(L"00:C7:F2:00:00:01", L"1.1.1.1");
    db.Add(d);
    EXPECT_FALSE(db.Update(d));
    // Shares the wired address with the stored device, but both MACs are known and differ, so it
    // counts as a device that is not in the table.
    EXPECT_FALSE(db.Update(TableDevice(L"00:C7:F2:00:00:02", L"1.1.1.1")));
    d.checkState = 0;
    EXPECT_TRUE(db.Update(d));
    // The two refused updates left no trace: the calls are the Add and the one real update.
    ASSERT_EQ(recorder.calls.size(), 2u);
    EXPECT_EQ(recorder.calls[1].event, kDeviceUpdated);
    EXPECT_EQ(recorder.calls[1].records[0].checkState, 0);
    DeviceCommonInfo stored;
    ASSERT_TRUE(db.Find(d, stored));
    EXPECT_EQ(stored.checkState, 0);
}

// The argument names the devices to keep. Those removed are reported together in one event, in the
// order of the table.
TEST_F(Table, RemoveAllKeepsGroupedDevicesAndReportsTheRestInOrder) {
    for (int i = 1; i <= 3; ++i)
        db.Add(TableDevice(L"00:C7:F2:00:00:0" + std::to_wstring(i)));
    recorder.calls.clear();
    // With every device on the list nothing is removed, and then no event may be sent.
    db.RemoveAll({TableDevice(L"00:C7:F2:00:00:01"), TableDevice(L"00:C7:F2:00:00:02"),
                  TableDevice(L"00:C7:F2:00:00:03")});
    EXPECT_TRUE(recorder.calls.empty());
    db.RemoveAll({TableDevice(L"00:C7:F2:00:00:02")});
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].event, kDevicesRemoved);
    ASSERT_EQ(recorder.calls[0].records.size(), 2u);
    EXPECT_EQ(recorder.calls[0].records[0].GetMacAddress(), L"00:C7:F2:00:00:01");
    EXPECT_EQ(recorder.calls[0].records[1].GetMacAddress(), L"00:C7:F2:00:00:03");
    // An empty list keeps nothing.
    db.RemoveAll({});
    EXPECT_EQ(db.Count(), 0u);
}

// An observer belongs to at most one table, and attaching it twice must not double its events.
// Each step is judged by the number of calls recorded.
TEST_F(Table, ObserversAttachOnceAndDisabledOnesHearNothing) {
    Recorder second;
    db.Attach(&recorder);  // again: still one entry
    DeviceInfoDB other;
    other.Attach(&second);
    db.Attach(&second);  // attached elsewhere: ignored
    db.Add(TableDevice(L"00:C7:F2:00:00:01"));
    EXPECT_EQ(recorder.calls.size(), 1u);
    EXPECT_TRUE(second.calls.empty());
    // The second Add still changes the table; only the notification is held back, so the count
    // stays at 1.
    recorder.SetEnabled(false);
    db.Add(TableDevice(L"00:C7:F2:00:00:02"));
    EXPECT_EQ(recorder.calls.size(), 1u);
    db.Detach(&recorder);
    EXPECT_FALSE(recorder.IsAttached());
}

// The account is remembered outside the record and found by identity. The device returns with the
// same MAC at a new address and still gets its account.
TEST_F(Table, EnteredCredentialsComeBackAfterRemoval) {
    DeviceCommonInfo d = TableDevice(L"00:C7:F2:00:00:01", L"1.1.1.1");
    db.Add(d);
    DeviceCtrler ctrler(&db);
    ctrler.SetCredentials(d, L"operator", L"p@ss");
    db.RemoveAll({});
    DeviceCommonInfo again = TableDevice(L"00:C7:F2:00:00:01", L"1.1.1.2");
    ASSERT_TRUE(db.ApplyRememberedCredentials(again));
    EXPECT_EQ(again.GetUserName(), "operator");
    EXPECT_EQ(again.GetPassword(), "p@ss");
    EXPECT_EQ(again.GetAddress(0), L"1.1.1.2");  // only the account is taken
}

TEST_F(Table, CtrlerRequestsAndResetsChecks) {
    DeviceCommonInfo d = TableDevice(L"00:C7:F2:00:00:01");
    d.checkPending = false;
    d.checkState = 0;
    db.Add(d);
    DeviceCtrler ctrler(&db);
    ctrler.RequestCheck(d);
    // d is an old copy that still says no check is pending. The controller may use it only to find
    // the record; writing it back would undo the request made one line earlier.
    ctrler.ResetCheckState(d);
    DeviceCommonInfo stored;
    db.Find(d, stored);
    EXPECT_TRUE(stored.checkPending);
    EXPECT_EQ(stored.checkState, -1);
    ctrler.RequestCheck(TableDevice(L"00:C7:F2:00:00:77"));  // not in the table: nothing
    EXPECT_EQ(db.Count(), 1u);
}

// The table finds devices through an index of their identifying fields; a
// plain scan of a list with the same rules must agree after every step, also
// when an update moves a device to other addresses or gives it a MAC.
TEST(TableIndex, AgreesWithAScanWhenUpdatesChangeIdentifyingFields) {
    DeviceInfoDB db;
    DeviceList scan;
    // Returns the first match in order of insertion. Several records can match one query, for
    // instance by address when the query has no MAC, so the index has to choose the earliest as
    // well.
    auto scanFirst = [&](const DeviceCommonInfo& r) -> DeviceCommonInfo* {
        for (DeviceCommonInfo& d : scan)
            if (d.Equals(r, true)) return &d;
        return nullptr;
    };
    // A fixed seed makes a failure repeatable, and the step number in the message tells where it
    // happened.
    unsigned seed = 12345;
    auto next = [&seed](unsigned n) {
        // Unsigned arithmetic wraps around by definition. The upper bits are used because the low
        // bits of such a generator repeat after short periods. n must not be 0.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    // Few distinct values, so records often share one field and differ in another.
    auto pick = [&](const wchar_t* prefix, unsigned n) {
        // Draws from n + 1 outcomes, the last of which is an empty field. With n = 12 the suffixes
        // run from 0 to 11, and 12 gives no value.
        const unsigned v = next(n + 1);
        return v == n ? std::wstring() : prefix + std::to_wstring(v);
    };
    for (int step = 0; step < 4000; ++step) {
        // About a third of the records get no MAC from the outset, which forces the lookup to fall
        // back on addresses.
        DeviceCommonInfo r = TableDevice(next(3) ? pick(L"00:C7:F2:00:00:", 12) : L"", pick(L"10.0.0.", 9),
                                         pick(L"10.1.0.", 5), pick(L"169.254.0.", 7));
        if (next(4) == 0) r.onvifServiceUrl = pick(L"http://10.0.0.1/onvif/", 4);
        r.checkState = static_cast<int>(next(3));
        // Of ten values, 0 to 3 add, 4 to 8 update and 9 looks up, so half of the steps may change
        // the fields the index is built on.
        const unsigned op = next(10);
        if (op < 4) {
            const bool expected = scanFirst(r) == nullptr;
            if (expected) scan.push_back(r);
            ASSERT_EQ(db.Add(r), expected) << "add at step " << step;
        } else if (op < 9) {
            bool expected = false;
            for (DeviceCommonInfo& d : scan) {
                // A matching record with equal data is passed over and the search goes on, so an
                // update can reach a later record that matches too.
                if (d.Equals(r, true) && !d.Equals(r, false)) {
                    // Replaces the record in place, MAC and addresses included. Its position
                    // stays, but the index entries of the old fields have to go and new ones take
                    // their place.
                    d = r;
                    expected = true;
                    break;
                }
            }
            ASSERT_EQ(db.Update(r), expected) << "update at step " << step;
        } else {
            DeviceCommonInfo found;
            const DeviceCommonInfo* expected = scanFirst(r);
            ASSERT_EQ(db.Find(r, found), expected != nullptr) << "find at step " << step;
            if (expected) {
                // Several records may match, so comparing the fields shows that the table found
                // the same one as the scan.
                EXPECT_EQ(found.GetMacAddress(), expected->GetMacAddress());
                EXPECT_EQ(found.addresses, expected->addresses);
                EXPECT_EQ(found.checkState, expected->checkState);
            }
        }
    }
    DeviceList stored;
    db.GetDeviceList(stored);
    ASSERT_EQ(stored.size(), scan.size());
    // Compares position by position, so the order must agree too. The MAC is compared separately
    // because Equals with false ignores it.
    for (size_t i = 0; i < scan.size(); ++i)
        EXPECT_TRUE(stored[i].Equals(scan[i], false) && stored[i].GetMacAddress() == scan[i].GetMacAddress())
            << i;
    // Removing keeps what the index of the kept list finds, and lookups still agree afterwards.
    const DeviceList keep(scan.begin(), scan.begin() + static_cast<long>(scan.size() / 2));
    db.RemoveAll(keep);
    DeviceList kept;
    // Decides by identity, as the table does, so records from the second half stay as well if they
    // match one in keep. A record without any identifying field matches nothing, not even itself,
    // and goes although keep may hold it.
    for (const DeviceCommonInfo& d : scan)
        for (const DeviceCommonInfo& k : keep)
            if (d.Equals(k, true)) {
                kept.push_back(d);
                // One match is enough; without the break a record matching several entries would
                // be counted more than once.
                break;
            }
    scan = kept;
    EXPECT_EQ(db.Count(), scan.size());
    for (const DeviceCommonInfo& d : scan) {
        DeviceCommonInfo found;
        EXPECT_TRUE(db.Find(d, found));
    }
}

TEST(TableLimit, StopsGrowingAtTheCap) {
    // The argument is the largest number of records. The addresses are bare numbers, which is
    // enough here because they only need to differ.
    DeviceInfoDB db(100);
    for (size_t i = 0; i < 100; ++i) {
        DeviceCommonInfo d;
        d.addresses[0] = std::to_wstring(i);
        ASSERT_TRUE(db.Add(d));
    }
    DeviceCommonInfo extra;
    // Differs from all stored records, so the refusal can only come from the limit and not from a
    // duplicate.
    extra.addresses[0] = L"one more";
    EXPECT_FALSE(db.Add(extra));
    EXPECT_EQ(db.Count(), 100u);
}

TEST(Filters, IpRangeIsUnsigned) {
    struct Case {
        std::wstring from, to, address;
        bool passes;
    };
    const Case cases[] = {
        {L"192.168.0.10", L"192.168.0.20", L"192.168.0.10", true},
        {L"192.168.0.10", L"192.168.0.20", L"192.168.0.20", true},
        {L"192.168.0.10", L"192.168.0.20", L"192.168.0.21", false},
        {L"10.0.0.1", L"192.168.255.255", L"172.16.0.5", true},
        {L"", L"", L"", true},
        {L"192.168.0.10", L"", L"250.0.0.1", true},
        {L"", L"192.168.0.10", L"1.1.1.1", false},
        {L"1.1.1.1", L"192.168.0.10", L"", false},
    };
    for (const Case& c : cases) {
        DeviceCommonInfo d;
        // The active index stays at its default, so the filter has to read the address slot
        // itself.
        d.addresses[0] = c.address;
        EXPECT_EQ(DeviceIPFilter(c.from, c.to).Match(d), c.passes)
            << std::string(c.address.begin(), c.address.end());
    }
}

TEST(Filters, ModelOnvifAndGroup) {
    DeviceCommonInfo a = TableDevice(L"00:C7:F2:00:00:01"), b = TableDevice(L"00:C7:F2:00:00:02"),
                     c = TableDevice(L"00:C7:F2:00:00:03");
    a.displayModelName = L"XY-100";
    b.displayModelName = L"xy-100";
    b.onvif = 1;
    // The name is compared with its case, and an empty filter text lets every model pass.
    EXPECT_TRUE(CustomerModelNameFilter(L"XY-100").Match(a));
    EXPECT_FALSE(CustomerModelNameFilter(L"XY-100").Match(b));
    EXPECT_TRUE(CustomerModelNameFilter(L"").Match(b));

    // The list starts with one record to show that Apply appends: of the three devices only b has
    // ONVIF, and it lands at index 1.
    DeviceList out{c};
    EXPECT_TRUE(OnvifDeviceFilter().Apply({a, b, c}, out));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].GetMacAddress(), b.GetMacAddress());

    DeviceMatchFilter group({a, b});
    EXPECT_TRUE(group.Match(b));
    EXPECT_FALSE(group.Match(c));
    // Equality of two group filters depends on the order of their devices, while Match does not.
    EXPECT_FALSE(group.IsEqual(DeviceMatchFilter({b, a})));
    EXPECT_TRUE(group.IsEqual(*group.Clone()));
    EXPECT_TRUE(OnvifDeviceFilter().IsEqual(OnvifDeviceFilter()));
    // Filters of different kinds are unequal, even if each has nothing to compare.
    EXPECT_FALSE(OnvifDeviceFilter().IsEqual(CustomerModelNameFilter(L"")));
    DeviceIPFilter range(L"1.0.0.0", L"2.0.0.0");
    EXPECT_TRUE(range.IsEqual(*range.Clone()));
    EXPECT_FALSE(range.IsEqual(DeviceIPFilter(L"1.0.0.0", L"2.0.0.1")));
}

TEST(KeyValueText, ParsingRules) {
    struct Case {
        std::wstring text;
        wchar_t separator;
        std::vector<std::pair<std::wstring, std::wstring>> pairs;
        size_t size;
    };
    // A pair is split at its first equals sign, so a value may contain more of them. Empty pieces
    // are skipped, but a piece without an equals sign ends the parsing: after "junk" the pair b=2
    // is lost. The first of two equal keys wins, a carriage return before the line end is removed,
    // and keys keep their case. Get returns an empty text for a missing key.
    const Case cases[] = {
        {L"model=X1&options=a=b", L'&', {{L"model", L"X1"}, {L"options", L"a=b"}}, 2},
        {L"a=1&&b=2", L'&', {{L"a", L"1"}, {L"b", L"2"}}, 2},
        {L"a=1&junk&b=2", L'&', {{L"a", L"1"}, {L"b", L""}}, 1},
        {L"a=1&a=2", L'&', {{L"a", L"1"}}, 1},
        {L"a=1\r\nb=2\n", L'\n', {{L"a", L"1"}, {L"b", L"2"}}, 2},
        {L"Model=1", L'&', {{L"model", L""}}, 1},
    };
    for (const Case& c : cases) {
        KeyValueMap map;
        map.Parse(c.text, c.separator);
        EXPECT_EQ(map.Size(), c.size);
        for (const auto& [k, v] : c.pairs)
            EXPECT_EQ(map.Get(k), v);
    }
    KeyValueMap longPair;
    longPair.Parse(L"k=" + std::wstring(5000, L'v') + L"&z=1", L'&');
    // A pair is cut at 4095 characters: two for "k=" leave 4093 of the value. Parsing ends there,
    // so z is not found.
    EXPECT_EQ(longPair.Get(L"k").size(), 4093u);
    EXPECT_EQ(longPair.Get(L"z"), L"");
}

TEST(SpecCache, FollowsTheTable) {
    DeviceInfoDB db;
    VXDeviceSpec spec;
    // The cache learns which devices exist from the table's events, so it is attached before the
    // Add; otherwise the text set below would be dropped.
    db.Attach(&spec);
    DeviceCommonInfo d = TableDevice(L"00:C7:F2:00:00:01");
    db.Add(d);
    spec.SetConfigText(d.GetMacAddress(), L"model=X\nvca_option=VCA_UPDATE\n");
    KeyValueMap map;
    ASSERT_TRUE(spec.Find(d.GetMacAddress(), map));
    std::wstring vca;
    EXPECT_TRUE(map.GetVcaOption(vca));
    EXPECT_EQ(vca, L"VCA_UPDATE");
    // The removal event is what clears the cached text; the cache itself is not called.
    db.RemoveAll({});
    EXPECT_FALSE(spec.Find(d.GetMacAddress(), map));
    spec.SetConfigText(d.GetMacAddress(), L"model=late\n");  // removed meanwhile: dropped
    EXPECT_FALSE(spec.Find(d.GetMacAddress(), map));
}

}  // namespace device_table_test
