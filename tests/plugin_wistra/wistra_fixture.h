#pragma once
// The Wistra page test pattern: the simulated device in its Wistra dialect
// (tests/fakes/cgi_device.py --dialect wistra) and the Wistra setup window
// opened on it in this process.
//
//   TEST_F(FooPage, Saves) {
//       WistraSpec spec;
//       spec.Page("/admin/foo.html", {{"foo", "1"}});
//       ASSERT_TRUE(Open(spec));
//       Click("Foo");
//       Save();
//       EXPECT_EQ(LastSet("/admin/foo.html"), "app=set&user=admin&pwd=1234&foo=1");
//   }

#include "plugin/wistra/wistra_main_dialog.h"
#include "tests/plugin_framework/setup_fixture.h"

namespace setuptest {

// A device of the Wistra dialect with an encoder's configuration.
struct WistraSpec : DeviceSpec {
    WistraSpec() {
        config = {
            {"name", "Gate"},      {"model", "VE-1100"},  {"net_ip", "127.0.0.1"},
            {"firmware", "3.1.0"}, {"customer", "ZELVO"}, {"model_customer", "VE-1100Z"},
            {"options", "ALRM"},   {"input", "ntsc"},     {"https_mode", "0"},
        };
        dialect = "wistra";
        loadmac = "MAC: 00:1A:2B:3C:4D:5E";
    }
};

class WistraPageTest : public SetupDialogTest {
protected:
    std::unique_ptr<setup::CMainDialog> MakeDialog() const override {
        return std::make_unique<wistra::CMainDialog>();
    }
    wistra::CMainDialog& Wistra() { return static_cast<wistra::CMainDialog&>(Dialog()); }

    // The account every body of the default device carries.
    static constexpr const char* kAccount = "user=admin&pwd=1234";
    static std::string GetBody() { return std::string("app=get&") + kAccount; }
    static std::string SetBody(const std::string& pairs) {
        return std::string("app=set&") + kAccount + pairs;
    }
};

}  // namespace setuptest
