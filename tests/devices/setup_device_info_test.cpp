// Device records turned into the multiple-device operations' records.

#include "app/devices/setup_device_info.h"

#include <gtest/gtest.h>

namespace setup_device_info_test {

using devices::DeviceCommonInfo;
using devices::SetupDeviceInfo;

DeviceCommonInfo Device(const std::wstring& type, int flags, int http, int https, int stream = 0) {
    DeviceCommonInfo d;
    d.modelName = L"VX-1200";
    d.displayModelName = L"Customer 1200";
    d.name = L"Lobby door";
    d.modelType = type;
    d.addresses = {L"192.168.0.10", L"10.1.1.10", L"169.254.3.4"};
    d.activeAddressIndex = 0;
    d.protocolFlags = flags;
    d.httpPort = http;
    d.httpsPort = https;
    d.streamPort = stream;
    d.SetUserName("admin");
    d.SetPassword("s3cret");
    return d;
}

TEST(SetupDeviceInfo, PortAndSchemeFollowTheProtocolFlags) {
    struct Case {
        const wchar_t* type;
        int flags;
        int32_t port;
        uint8_t https;
        int32_t second;
    } cases[] = {
        {L"Pardeen", 3, 80, 0, 0},     // both: HTTP wins
        {L"Pardeen", 1, 80, 0, 0},     // HTTP only
        {L"Pardeen", 2, 8443, 1, 0},   // HTTPS only
        {L"Quorrin2", 2, 80, 0, 554},  // this family: always HTTP, plus the stream port
        {L"Quorrin2", 0, 80, 0, 554},
        {L"Pardeen", 0, 0, 0, 0},  // nothing offered: defined zero values
        {L"", 4, 0, 0, 0},         // unknown bits only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags);
        SetupDeviceInfo info;
        // Stale values must not survive.
        info.port = 1234;
        info.https = 1;
        MakeSetupDeviceInfo(Device(c.type, c.flags, 80, 8443, 554), info);
        EXPECT_EQ(info.port, c.port);
        EXPECT_EQ(info.https, c.https);
        EXPECT_EQ(info.secondPort, c.second);
    }
}

TEST(SetupDeviceInfo, CopiesIdentityAddressAndAccount) {
    DeviceCommonInfo d = Device(L"Pardeen", 1, 80, 443);
    SetupDeviceInfo info;
    MakeSetupDeviceInfo(d, info);
    EXPECT_EQ(info.modelName, L"VX-1200");  // not the customer name shown in the views
    EXPECT_EQ(info.modelType, L"Pardeen");
    EXPECT_EQ(info.name, L"Lobby door");
    EXPECT_EQ(info.address, L"192.168.0.10");
    EXPECT_EQ(info.user, L"admin");
    EXPECT_EQ(info.password, L"s3cret");
    EXPECT_EQ(info.runState, 0);

    for (int index : {1, 2}) {
        d.activeAddressIndex = index;
        MakeSetupDeviceInfo(d, info);
        EXPECT_EQ(info.address, d.addresses[index]);
    }
}

// A device found but not yet checked has no address chosen: its jobs go to, and its result rows show,
// the wired address, as the status check reaches it; so does a chosen address the record lacks.
TEST(SetupDeviceInfo, ADeviceWithoutAChosenAddressIsReachedAtItsWiredOne) {
    const struct {
        int index;
        const wchar_t* wireless;
        const wchar_t* address;
    } cases[] = {
        {3, L"10.1.1.10", L"192.168.0.10"}, {1, L"", L"192.168.0.10"}, {1, L"10.1.1.10", L"10.1.1.10"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        DeviceCommonInfo d = Device(L"", 0, 80, 443);
        d.addresses[1] = c.wireless;
        d.activeAddressIndex = c.index;
        SetupDeviceInfo info;
        MakeSetupDeviceInfo(d, info);
        EXPECT_EQ(info.address, c.address);
        EXPECT_EQ(d.GetActiveAddress(), c.index == 3 ? L"" : c.wireless);
    }
}

TEST(SetupDeviceInfo, FreshRecordHasDefinedValues) {
    SetupDeviceInfo info;
    EXPECT_TRUE(info.modelName.empty() && info.modelType.empty() && info.address.empty() &&
                info.user.empty() && info.password.empty());
    EXPECT_EQ(info.port, 0);
    EXPECT_EQ(info.https, 0);
    EXPECT_EQ(info.runState, 0);
    EXPECT_EQ(info.secondPort, 0);
}

TEST(SetupDeviceInfo, ListReplacesTheVectorInListOrder) {
    std::vector<SetupDeviceInfo> out(5);
    for (auto& info : out)
        info.address = L"stale";
    devices::DeviceList list;
    for (int i = 0; i < 3; ++i) {
        DeviceCommonInfo d = Device(L"Pardeen", 1, 8000 + i, 443);
        d.addresses[0] = L"10.0.0." + std::to_wstring(i + 1);
        list.push_back(d);
    }
    MakeSetupDeviceInfoList(list, out);
    ASSERT_EQ(out.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(out[i].address, L"10.0.0." + std::to_wstring(i + 1));
        EXPECT_EQ(out[i].port, 8000 + i);
    }
    MakeSetupDeviceInfoList({}, out);
    EXPECT_TRUE(out.empty());
}

}  // namespace setup_device_info_test
