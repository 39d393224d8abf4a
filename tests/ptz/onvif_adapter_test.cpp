// COnvifSwivant: onvif.so loaded from a folder by its absolute path, driving
// the simulated ONVIF device, and the results without the module or a handle.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "ptz/onvif/onvif_swivant.h"
#include "tests/onvif/onvif_lab.h"
#include "tests/support/process.h"

namespace onvif_adapter_test {

// Checks the adapter's result codes against the PTZ operations the fake device recorded. Calls
// that move or stop give -1 while the adapter is not open. Open reports whether the module could
// be used, not what the device thinks of the login or profile; such faults first show in a later
// Move or Stop. The constructor takes the folder searched for the module, which lets one test
// point it at places without one, and FolderOf supplies the program's own folder.
const char kMovesAndStop[] =
    "[{\"Operation\": \"ContinuousMove\", \"PanTilt\": [-1.0, 1.0], \"ProfileToken\": \"prof0\", \"Zoom\": "
    "[0.0]}, {\"Operation\": \"ContinuousMove\", \"PanTilt\": [0.0, 0.0], \"ProfileToken\": \"prof0\", "
    "\"Zoom\": [-1.0]}, {\"Operation\": \"Stop\", \"PanTilt\": \"true\", \"ProfileToken\": \"prof0\", "
    "\"Zoom\": "
    "\"true\"}]";

TEST(OnvifAdapter, MovesZoomsAndStopsTheDeviceThroughTheModuleBesideTheProgram) {
    onvifla::FakeDevice device;
    ASSERT_TRUE(device.Ok()) << device.Error();
    COnvifSwivant adapter;  // the program's folder, where onvif.so is built
    EXPECT_EQ(adapter.DoKeepAlive(), 0);
    EXPECT_EQ(adapter.Move(1, 0), -1);  // no handle yet
    ASSERT_EQ(adapter.Open(device.Url().c_str(), "prof0", "admin", "secret", nullptr, 8080, nullptr, nullptr),
              1);
    // Pan comes first, then tilt: Move(-1, 1) is recorded as PanTilt [-1.0, 1.0] with zoom 0, and
    // Zoom(-1) leaves pan and tilt at 0.
    EXPECT_EQ(adapter.Move(-1, 1), 0);
    EXPECT_EQ(adapter.Zoom(-1), 0);
    EXPECT_EQ(adapter.Stop(), 0);
    EXPECT_EQ(device.Last("Stop").tokenUser, "admin");
    EXPECT_EQ(device.Dump("ptz_moves"), kMovesAndStop);

    adapter.Close();
    EXPECT_EQ(adapter.Move(1, 0), -1);
    EXPECT_EQ(adapter.Zoom(1), -1);
    EXPECT_EQ(adapter.Stop(), -1);
    adapter.Close();  // a second close does nothing
    // The list is the same as before Close, so the three calls that gave -1 sent the device no
    // operation.
    EXPECT_EQ(device.Dump("ptz_moves"), kMovesAndStop);
}

TEST(OnvifAdapter, OpenSucceedsWhateverTheDeviceAnswersAndAMoveTellsTheFault) {
    onvifla::FakeDevice device;
    ASSERT_TRUE(device.Ok()) << device.Error();
    COnvifSwivant adapter(COnvifSwivant::FolderOf(nullptr));
    ASSERT_EQ(adapter.Open(device.Url().c_str(), "prof0", "admin", "wrong", nullptr, 0, nullptr, nullptr), 1);
    EXPECT_EQ(adapter.Move(0, 1), kOnvifNotAuthorized);
    // The token is kept to 63 characters.
    ASSERT_EQ(adapter.Open(device.Url().c_str(), std::string(70, 'p').c_str(), "admin", "secret", nullptr, 0,
                           nullptr, nullptr),
              1);
    EXPECT_EQ(adapter.Stop(), kOnvifFault);
    // The "<" right after the 63 letters proves that the token was cut there: a 64th "p" would
    // break the match.
    EXPECT_TRUE(
        onvifla::Contains(device.Last("Stop").body, "<tptz:ProfileToken>" + std::string(63, 'p') + "<"));
    EXPECT_EQ(device.Dump("ptz_moves"), "[]");
}

// Open gives 1 even when the device refuses the login, so the 0 here speaks for the missing module
// and not for the unused address.
TEST(OnvifAdapter, WithoutTheModuleOpenFailsAndNothingMoves) {
    testsupport::TempDir empty;
    for (const std::string& folder : {empty.Path(), std::string("relative/folder"), std::string()}) {
        COnvifSwivant adapter(folder);
        EXPECT_EQ(adapter.Open("http://127.0.0.1:9/onvif/device_service", "prof0", "admin", "secret", nullptr,
                               0, nullptr, nullptr),
                  0)
            << folder;
        EXPECT_EQ(adapter.Move(1, 1), -1);
        EXPECT_EQ(adapter.Zoom(1), -1);
        EXPECT_EQ(adapter.Stop(), -1);
    }
}

TEST(OnvifAdapter, TheFolderOfAnAddressIsItsModulesFolder) {
    std::string program = COnvifSwivant::FolderOf(nullptr);
    ASSERT_FALSE(program.empty());
    // The module is loaded by its absolute path, so the folder has to start at the root.
    EXPECT_EQ(program[0], '/');
    // An address inside the C library gives the C library's folder.
    void* inLibc = dlsym(RTLD_DEFAULT, "getpid");
    ASSERT_NE(inLibc, nullptr);
    std::string libc = COnvifSwivant::FolderOf(inLibc);
    EXPECT_NE(libc, program);
    EXPECT_EQ(access((libc + "/libc.so.6").c_str(), F_OK), 0) << libc;
}

}  // namespace onvif_adapter_test
