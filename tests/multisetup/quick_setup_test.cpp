// Quick setup end to end inside the process: each page driven by its
// controls, the worker's requests as the simulated devices received them, and
// the row each device's answer gives.

#include "multisetup/multi_setup_dlg.h"
#include "multisetup/operations.h"
#include "multisetup/quick_setup_worker.h"
#include "tests/multisetup/multisetup_fixture.h"

#include <QCheckBox>

namespace quick_setup_test {

using multisetup::MultiSetupDlg;
using namespace multisetuptest;

// Holds what the tests share: the simulated devices, and the captions of the windows that Run saw.
// GoogleTest builds a new fixture object for each test, so neither carries over from one test to
// the next.
class QuickSetup : public ::testing::Test {
protected:
    void SetUp() override { guitest::App(); }

    // Runs a quick setup on the devices: page is the step for the settings
    // page (none for families without one); the result window is closed once
    // every device is counted and its row texts are returned.
    std::vector<QString> Run(const std::vector<SetupDeviceInfo>& devices, ModalScript::Step page) {
        std::vector<QString> results;
        ModalScript script;
        // An empty step must not be queued: calling an empty std::function throws. Without it, the
        // script's first step goes to the result window.
        if (page) script.Add(page);
        // Called again on each poll until OK is enabled, so the rows are read once, with their
        // final texts. The row loop comes after the check because an earlier read would append
        // waiting rows and then append them again on the next poll.
        script.Add([&](QWidget* w) {
            if (!Control<QPushButton>(w, ui::kIdOk)->isEnabled()) return false;
            auto* list = Control<ui::ReportList>(w, MultiSetupDlg::kIdList);
            for (int r = 0; r < list->GetItemCount(); ++r)
                results.push_back(list->GetItemText(r, MultiSetupDlg::kColumnResult));
            return Click(w, ui::kIdOk);
        });
        // Blocks while the modal windows are open. The script's timer fires inside their event
        // loop, so the script has to exist, with its steps added, before this call, and the locals
        // that the steps capture by reference stay alive until it returns.
        multisetup::RunQuickSetup(devices, multisetup::QuickSetupWorker);
        // The script dies with this call, so its captions are copied out for tests that check
        // which windows came up.
        seen_ = script.Seen();
        return results;
    }
    // Keeps the order of the ports, which is the order of the JSON list given to Start, so
    // devices[i] is the i-th simulated device. The account is the one Device() fills in, admin
    // with qwilt.
    std::vector<SetupDeviceInfo> OnPorts(const wchar_t* type, const wchar_t* name,
                                         const std::vector<int>& ports) {
        std::vector<SetupDeviceInfo> devices;
        for (int port : ports)
            devices.push_back(Device(type, name, port));
        return devices;
    }

    FakeDevices fake_;
    std::vector<QString> seen_;
};

// No fixed port is named here: the tests reach the devices on the ports that Start returns.
constexpr char kTwoDevices[] = R"([{"port": 0}, {"port": 0}])";

TEST_F(QuickSetup, EachPageSendsTheQueryItsControlsMake) {
    // In each case, choose works the page's controls before OK, and method, path and body are the
    // exact request that both devices must then have received.
    const struct {
        const char* what;
        const wchar_t* family;
        const wchar_t* name;
        std::function<void(QWidget*)> choose;
        std::string method, path, body;
    } cases[] = {
        {"generic page, nothing chosen", L"Wistra", L"WS-1", [](QWidget*) {}, "POST", "/admin/mpeg4.html",
         "app=set&user=admin&pass=qwilt"},
        {"generic page, every list", L"Wistra", L"WS-1",
         [](QWidget* w) {
             // Picking index 0 counts as a choice: size=720x480 is in the query, while the case
             // that touches no list sends no size at all. The rate goes out in bits per second, so
             // 3500 kbit/s becomes mpeg4_br=3500000.
             Choose(w, 2000, 0);  // D1
             Choose(w, 2001, 0);  // 3500 kbit/s
             Choose(w, 2002, 3);  // 15
             Choose(w, 2003, 1);  // cbr
             Choose(w, 2004, 1);  // sp
         },
         "POST", "/admin/mpeg4.html",
         "app=set&size=720x480&mpeg4_fps=15&mpeg4_br=3500000&mpeg4_rc=cbr&mpeg4_pf=sp&user=admin&pass=qwilt"},
        {"generic page, the smallest rate", L"Wistra", L"WS-1", [](QWidget* w) { Choose(w, 2001, 52); },
         "POST", "/admin/mpeg4.html", "app=set&mpeg4_br=10000&user=admin&pass=qwilt"},
        {"4-channel server, quad stream", L"Wistra", L"eSorn4CH",
         [](QWidget* w) {
             // Index 4 of this list gives live=0, so the value sent is not the index. The choice
             // made in list 2000 afterwards leaves no trace in the query, which carries just the
             // stream and the account.
             Choose(w, 2005, 4);
             Choose(w, 2000, 1);
         },
         "GET", "/admin/live_source.html?app=set&live=0&user=admin&pwd=qwilt", ""},
        {"Ostrel defaults", L"Ostrel", L"OS-1", [](QWidget*) {}, "POST", "/video/video.php",
         "app=set&ch=1&strm=1&ch1_strm1_pf=H264BP&ch1_strm1_res=720x576&ch1_strm1_bitrate=6000"
         "&ch1_strm1_ratecontrol=vbr&ch1_strm1_fps=30&ch1_strm1_quality=30"},
        {"Ostrel stream 2", L"Ostrel", L"OS-1",
         [](QWidget* w) {
             // Stream 2 has fewer settings: three controls go off, and the profile, rate control
             // and quality parts are missing from the body, while resolution, bitrate and frame
             // rate stay.
             Choose(w, 2006, 1);
             for (int id : {2008, 2009, 2011})
                 EXPECT_FALSE(Control<QWidget>(w, id)->isEnabled()) << id;
             EXPECT_TRUE(Control<QWidget>(w, 2010)->isEnabled());
         },
         "POST", "/video/video.php",
         "app=set&ch=1&strm=2&ch1_strm2_res=720x576&ch1_strm2_bitrate=6000&ch1_strm2_fps=30"},
        {"Ostrel stream 3, constant rate", L"Ostrel", L"OS-1",
         [](QWidget* w) {
             // Constant rate swaps which of 2010 and 2011 is enabled. The bitrate is still sent as
             // 6000 although 2010 is off, and index 4 in 2011 turns the default quality of 30 into
             // 45.
             Choose(w, 2006, 2);
             Choose(w, 2009, 1);
             Choose(w, 2011, 4);
             EXPECT_FALSE(Control<QWidget>(w, 2010)->isEnabled());
             EXPECT_TRUE(Control<QWidget>(w, 2011)->isEnabled());
         },
         "POST", "/video/video.php",
         "app=set&ch=1&strm=3&ch1_strm3_pf=H264BP&ch1_strm3_res=720x576&ch1_strm3_bitrate=6000"
         "&ch1_strm3_ratecontrol=cbr&ch1_strm3_fps=30&ch1_strm3_quality=45"},
        {"Pardeen defaults", L"Pardeen2", L"PD-2", [](QWidget*) {}, "POST", "/video/video.php",
         "app=set&ch=1&ch1_strm1_codec=H264MP&ch1_strm1_res=1080P&ch1_strm1_bitrate=6000&ch1_strm1_"
         "ratecontrol=vbr"
         "&ch1_strm1_fps=30&ch1_strm2_res=1080P&ch1_strm2_fps=30&ch1_strm2_quality=50"},
        {"Pardeen, JPEG only", L"Pardeen", L"PD-1",
         [](QWidget* w) {
             // The box starts ticked, as the defaults case shows by sending stream 1. This click
             // unticks it, so every ch1_strm1 part drops out and stream 2 remains, with index 0
             // giving quality 1 instead of 50.
             Control<QCheckBox>(w, 2014)->click();
             EXPECT_FALSE(Control<QWidget>(w, 2015)->isEnabled());
             Choose(w, 2019, 0);
         },
         "POST", "/video/video.php", "app=set&ch=1&ch1_strm2_res=1080P&ch1_strm2_fps=30&ch1_strm2_quality=1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new set of devices per case gives a new record, so requests[0] and requests[1] belong
        // to this case alone.
        FakeDevices fake;
        const auto devices = OnPorts(c.family, c.name, fake.Start(kTwoDevices));
        const auto results = Run(devices, [&](QWidget* w) {
            c.choose(w);
            return Click(w, ui::kIdOk);
        });
        EXPECT_EQ(results, (std::vector<QString>{"Success", "Success"}));
        const auto requests = fake.Requests();
        // Stops the test here when the count is wrong, because the loop below indexes both
        // requests.
        ASSERT_EQ(requests.size(), 2u);
        for (size_t i = 0; i < 2; ++i) {
            // The record is in order of arrival, so matching it to the device list by index shows
            // that the devices were contacted in list order.
            EXPECT_EQ(requests[i].address, "127.0.0.1:" + std::to_string(devices[i].port))
                << "one after another";
            EXPECT_EQ(requests[i].method, c.method);
            EXPECT_EQ(requests[i].path, c.path);
            EXPECT_EQ(requests[i].body, c.body);
            // The Ostrel and Pardeen queries hold no account, so for them this header is where it
            // travels. Wistra sends it in the query as well.
            EXPECT_EQ(requests[i].user, "admin") << "Basic with the device's account";
        }
    }
}

TEST_F(QuickSetup, PardeenWithOnlyTheTimeSendsBothRequests) {
    const auto devices = OnPorts(L"Pardeen", L"PD-1", fake_.Start(R"([{"port": 0}])"));
    const auto results = Run(devices, [](QWidget* w) {
        // The first two clicks untick the video streams and the third ticks the time. Clicks
        // toggle, so this step has to finish on its first call: a second run would undo them.
        Control<QCheckBox>(w, 2014)->click();
        Control<QCheckBox>(w, 2016)->click();
        Control<QCheckBox>(w, 2025)->click();
        Choose(w, 2026, 74);
        return Click(w, ui::kIdOk);
    });
    EXPECT_EQ(results, std::vector<QString>{"Success"});
    const auto requests = fake_.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, "/video/video.php");
    // With both streams off the video request still goes out, holding just the channel, and the
    // time request follows it.
    EXPECT_EQ(requests[0].body, "app=set&ch=1");
    EXPECT_EQ(requests[1].method, "GET");
    // The PC's local date and time, and the time zone's index.
    EXPECT_EQ(requests[1].path.rfind("/system/time.php?app=set&tsyncmode=1&dt=", 0), 0u) << requests[1].path;
    EXPECT_NE(requests[1].path.find("&tm="), std::string::npos);
    // The last nine characters are exactly "&tzone=74", so the index chosen above is sent
    // unchanged and as the final part. The date and time vary with the run, so just their names
    // are checked.
    EXPECT_EQ(requests[1].path.substr(requests[1].path.size() - 9), "&tzone=74");
    EXPECT_EQ(requests[1].user, "admin");
}

TEST_F(QuickSetup, NothingTickedOnThePardeenPageEndsAsCancel) {
    const auto devices = OnPorts(L"Pardeen3", L"PD-3", fake_.Start(R"([{"port": 0}])"));
    ModalScript script;
    // There is no step for a second window, so nothing here would close a result window if one
    // appeared.
    script.Add([](QWidget* w) {
        Control<QCheckBox>(w, 2014)->click();
        Control<QCheckBox>(w, 2016)->click();
        return Click(w, ui::kIdOk);
    });
    multisetup::RunQuickSetup(devices, multisetup::QuickSetupWorker);
    EXPECT_EQ(script.Seen(), std::vector<QString>{"Setup"}) << "no result window";
    EXPECT_TRUE(fake_.Requests().empty());
}

TEST_F(QuickSetup, ACancelledPageContactsNoDevice) {
    const auto devices = OnPorts(L"Ostrel", L"OS-1", fake_.Start(R"([{"port": 0}])"));
    ModalScript script;
    script.Add([](QWidget* w) { return Click(w, ui::kIdCancel); });
    multisetup::RunQuickSetup(devices, multisetup::QuickSetupWorker);
    EXPECT_EQ(script.Seen(), std::vector<QString>{"Video Setup"});
    EXPECT_TRUE(fake_.Requests().empty());
}

TEST_F(QuickSetup, AnUnknownFamilyShowsNoPageAndFailsEveryDevice) {
    const auto devices = OnPorts(L"Zelvo", L"ZV-1", fake_.Start(kTwoDevices));
    const auto results = Run(devices, nullptr);
    // The script notes the caption of every window it meets, so a single entry proves that no
    // settings page came before the result.
    EXPECT_EQ(seen_, std::vector<QString>{"Setup Result"});
    EXPECT_EQ(results, (std::vector<QString>{"Fail", "Fail"}));
    EXPECT_TRUE(fake_.Requests().empty());
}

TEST_F(QuickSetup, EachAnswerGivesItsRow) {
    const struct {
        const char* what;
        const wchar_t* family;
        const wchar_t* name;
        // A status entry maps a path to the device's answer: a bare code such as 401, or a code
        // and reply text such as "200:res=e".
        const char* device;  // JSON of the one device
        QString result;
    } cases[] = {
        {"live source redirected", L"Wistra", L"eSorn4CH", R"({"port": 0})", "Success"},
        {"live source refused in the reply", L"Wistra", L"eSorn4CH",
         R"({"port": 0, "status": {"/admin/live_source.html": "200:res=e"}})", "Wrong User/Password"},
        {"live source, other reply", L"Wistra", L"eSorn4CH",
         R"({"port": 0, "status": {"/admin/live_source.html": "200:res=0"}})", "Fail"},
        {"live source, 401", L"Wistra", L"eSorn4CH",
         R"({"port": 0, "status": {"/admin/live_source.html": 401}})", "Wrong User/Password"},
        {"live source, 500", L"Wistra", L"eSorn4CH",
         R"({"port": 0, "status": {"/admin/live_source.html": 500}})", "Fail"},
        {"live source, no answer", L"Wistra", L"eSorn4CH", R"({"port": 0, "mode": "silent"})", "Fail"},
        {"Wistra, wrong account", L"Wistra", L"WS-1", R"({"port": 0, "password": "other"})", "Fail"},
        {"Ostrel, wrong account", L"Ostrel", L"OS-1", R"({"port": 0, "password": "other"})", "Fail"},
        {"Ostrel, refused", L"Ostrel", L"OS-1", R"({"port": 0, "mode": "refuse"})", "Fail"},
        {"Pardeen, video failed but time taken", L"Pardeen", L"PD-1",
         R"({"port": 0, "status": {"/video/video.php": 500}})", "Fail"},
        {"Pardeen, time failed", L"Pardeen", L"PD-1", R"({"port": 0, "status": {"/system/time.php": 500}})",
         "Fail"},
        {"Pardeen, both taken", L"Pardeen", L"PD-1", R"({"port": 0})", "Success"},
        // What the family's upload reply calls a refusal is one here too.
        {"Pardeen, video refused in the reply", L"Pardeen", L"PD-1",
         R"({"port": 0, "status": {"/video/video.php": "200:res=400"}})", "Fail"},
        {"Pardeen, time refused in the reply", L"Pardeen", L"PD-1",
         R"({"port": 0, "status": {"/system/time.php": "200:res=400"}})", "Fail"},
        {"Ostrel, video not completed", L"Ostrel", L"OS-1",
         R"({"port": 0, "status": {"/video/video.php": "200:Update is not completed."}})", "Fail"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDevices fake;
        const auto devices = OnPorts(c.family, c.name, fake.Start(std::string("[") + c.device + "]"));
        const auto results = Run(devices, [&](QWidget* w) {
            // Compared as std::wstring because comparing the bare pointers would compare
            // addresses, not text. Ticking the time makes Pardeen send both requests, so the cases
            // can fail one and let the other through.
            if (c.family == std::wstring(L"Pardeen")) Control<QCheckBox>(w, 2025)->click();
            // Choosing a stream makes the page send the live source request, whose path the status
            // entries above name.
            if (c.name == std::wstring(L"eSorn4CH")) Choose(w, 2005, 1);
            return Click(w, ui::kIdOk);
        });
        EXPECT_EQ(results, std::vector<QString>{c.result});
    }
}

// A device named as long as a name gets: the result window keeps every
// device's result in view, the name giving way (whole in its tooltip).
TEST_F(QuickSetup, ALongDeviceNameLeavesTheResultsInView) {
    std::vector<SetupDeviceInfo> devices = OnPorts(L"Pardeen", L"PD-1", fake_.Start(kTwoDevices));
    // The window shows name, not the modelName that OnPorts fills in, so it is set here. Sixty
    // wide letters strain the columns, with a short name in the next row.
    devices[0].name = std::wstring(60, L'W');
    devices[1].name = L"Lobby";
    std::vector<std::string> faults;
    std::vector<QString> results;
    ModalScript script;
    script.Add([](QWidget* w) {
        Control<QCheckBox>(w, 2025)->click();
        return Click(w, ui::kIdOk);
    });
    // Not done through Run, since the column faults are measured on the live window and must be
    // taken before the click that closes it.
    script.Add([&](QWidget* w) {
        if (!Control<QPushButton>(w, ui::kIdOk)->isEnabled()) return false;
        results = ResultTexts(w);
        faults = ResultColumnFaults(w);
        return Click(w, ui::kIdOk);
    });
    multisetup::RunQuickSetup(devices, multisetup::QuickSetupWorker);
    EXPECT_EQ(results, (std::vector<QString>{"Success", "Success"}));
    EXPECT_TRUE(faults.empty()) << testing::PrintToString(faults);
}

TEST_F(QuickSetup, AccountsTravelEncoded) {
    const auto ports =
        fake_.Start(R"([{"port": 0, "password": "a&b=c d"}, {"port": 0, "password": "a&b=c d"}])");
    std::vector<SetupDeviceInfo> devices{Device(L"Wistra", L"eSorn4CH", ports[0]),
                                         Device(L"Wistra", L"eSorn4CH", ports[1])};
    // Device() filled in the usual password, so it is replaced to match what the simulated devices
    // expect.
    for (auto& d : devices)
        d.password = L"a&b=c d";
    const auto results = Run(devices, [](QWidget* w) {
        Choose(w, 2005, 2);
        return Click(w, ui::kIdOk);
    });
    EXPECT_EQ(results, (std::vector<QString>{"Success", "Success"})) << "the device read the whole password";
    const auto requests = fake_.Requests();
    ASSERT_EQ(requests.size(), 2u);
    // The path is recorded as sent: & is %26, = is %3D and the space is %20. A bare & would end
    // pwd after "a" and turn the rest into another parameter. Index 2 of the stream list gives
    // live=3.
    EXPECT_EQ(requests[0].path, "/admin/live_source.html?app=set&live=3&user=admin&pwd=a%26b%3Dc%20d");
}

}  // namespace quick_setup_test
