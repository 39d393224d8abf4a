// The request layout of the Wistra pages and their save cycle: the account
// and channel in every body, "res" that must be exactly "s", what a failed or
// refused save does, the host's report, and the same cycle over TLS and
// through a proxy.

#include "plugin/framework/popup_message.h"
#include "tests/plugin_wistra/probe_page.h"

#include <gtest/gtest.h>

namespace page_protocol_test {

using setuptest::DeviceReply;
using setuptest::WistraProbePage;
using setuptest::WistraSpec;

// Runs a probe page with a single value through load, save and cancel, and checks the request
// bodies, the popup text, the page's counters and what the host is told. A test describes the
// device in a WistraSpec, opens the dialog on it, types into the probe and saves. OpenWithCallback
// registers RecordHostCall, which appends each report to the global hostCalls, so that list has to
// be emptied before a test counts its entries.
struct HostCall {
    int code;
    std::wstring path, query;
    int userWord;
};
// A global, because the callback is a plain function that reaches no fixture member.
std::vector<HostCall> hostCalls;

int RecordHostCall(HostCallbackRecord* r) {
    // The texts are stored as strings of the entry's own, so it can be read after the callback has
    // returned.
    hostCalls.push_back({r->code, r->path, r->query, r->userWord});
    return 0;
}

class WistraPageProtocol : public setuptest::WistraProbeTest {
protected:
    void SetUp() override {
        WistraProbeTest::SetUp();
        // The list outlives each test, so reports of an earlier one are dropped here.
        hostCalls.clear();
    }
    // Opens on spec with the host callback set (user word 7).
    bool OpenWithCallback(const WistraSpec& spec) {
        return Open(spec, [](setup::CMainDialog& d) { d.SetHostCallback(RecordHostCall, 7); }) != nullptr;
    }
    QString Value() { return Probe().GetDlgItemText(WistraProbePage::kIdValue); }
    QString PopupText() { return Dialog().Popup()->Text(); }
};

TEST_F(WistraPageProtocol, LoadAndSaveCarryTheAccountAndTheChannel) {
    WistraSpec spec;
    spec.Page("/admin/probe.html", {{"value", "own"}});
    // Channel 3 has a page and a value of its own, so the text shown tells which one was read.
    spec.Page("/admin/probe.html?ch=3", {{"value", "third"}});
    ASSERT_TRUE(OpenWithCallback(spec));
    EXPECT_EQ(Value(), "own");
    EXPECT_EQ(Device().Bodies("/admin/probe.html", "app=get").back(), GetBody());

    // Set before the dialog is opened again, so that the new load already asks for the channel.
    channel = 3;
    ASSERT_TRUE(OpenWithCallback(spec));
    EXPECT_EQ(Value(), "third");
    EXPECT_EQ(Device().Bodies("/admin/probe.html", "app=get").back(), GetBody() + "&ch=3");

    // A text with '&' goes as it stands; the device then reads two pairs.
    Probe().SetDlgItemText(WistraProbePage::kIdValue, "a&b=c");
    Save();
    EXPECT_EQ(LastSet("/admin/probe.html"), SetBody("&value=a&b=c"));
    // The dialog was opened twice and saved once: loads are not reported to the host.
    ASSERT_EQ(hostCalls.size(), 1u);
    EXPECT_EQ(hostCalls[0].code, 0);
    EXPECT_EQ(hostCalls[0].path, L"/admin/probe.html");
    // The host gets the whole query, account included and as wide text, with the '&' in the value
    // left unescaped.
    EXPECT_EQ(hostCalls[0].query, L"app=set&user=admin&pwd=1234&value=a&b=c");
    EXPECT_EQ(hostCalls[0].userWord, 7);
    // An accepted save does not read the page again.
    EXPECT_EQ(Probe().loads, 1);
    EXPECT_EQ(PopupText(), "Saving...");
    EXPECT_TRUE(Probe().failed.empty());
}

TEST_F(WistraPageProtocol, OnlyResOfExactlySIsSuccess) {
    struct Case {
        const char* name;
        const char* body;
        bool accepted;
    };
    // Each body answers a load first and a save afterwards. Only the exact "s" passes: another
    // case, an added blank, a number or a missing key all count as failure.
    const Case cases[] = {
        {"s", "res=s&value=v", true},      {"upper case", "res=S&value=v", false},
        {"200", "res=200&value=v", false}, {"trailing blank", "res=s &value=v", false},
        {"no res", "value=v", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The load.
        WistraSpec spec;
        spec.Page("/admin/probe.html", {{"value", "v"}}).Reply("app=get", c.body);
        prompts.clear();
        ASSERT_TRUE(OpenWithCallback(spec));
        // A rejected load leaves the field empty even though the reply did carry value=v.
        EXPECT_EQ(Value(), c.accepted ? "v" : "");
        ASSERT_EQ(prompts.size(), c.accepted ? 0u : 1u);
        if (!c.accepted) {
            EXPECT_EQ(prompts[0].title, "Message");
            EXPECT_EQ(prompts[0].mainInstruction, "");
            EXPECT_EQ(prompts[0].content, "Can not load setup information.\nTry again please.");
            EXPECT_EQ(prompts[0].type, 48u);
        }

        // The save.
        WistraSpec saving;
        // Only the set request gets the special reply. The load before it succeeds, so a failure
        // can come from the save alone.
        saving.Page("/admin/probe.html", {{"value", "v"}}).Reply("app=set", c.body);
        // The load half of this round and earlier rounds share the list, so it is emptied before
        // the save is judged.
        hostCalls.clear();
        ASSERT_TRUE(OpenWithCallback(saving));
        Probe().SetDlgItemText(WistraProbePage::kIdValue, "typed");
        Save();
        EXPECT_EQ(LastSet("/admin/probe.html"), SetBody("&value=typed"));
        if (c.accepted) {
            EXPECT_EQ(PopupText(), "Saving...");
            EXPECT_EQ(Probe().loads, 1);
            EXPECT_TRUE(Probe().failed.empty());
            EXPECT_EQ(hostCalls.size(), 1u);
        } else {
            // The device's values again, the page told 0, the host nothing.
            EXPECT_EQ(PopupText(), "Saving failed. Try again please.");
            // The second load is the one that follows the refusal; it replaces "typed" with the
            // device's "v".
            EXPECT_EQ(Probe().loads, 2);
            EXPECT_EQ(Value(), "v");
            EXPECT_EQ(Probe().failed, std::vector<int>{0});
            EXPECT_TRUE(hostCalls.empty());
        }
    }
}

TEST_F(WistraPageProtocol, ASaveThatNeverReachesTheDeviceSaysSoAndKeepsTheInput) {
    WistraSpec spec;
    spec.Page("/admin/probe.html", {{"value", "v"}});
    ASSERT_TRUE(OpenWithCallback(spec));
    Probe().SetDlgItemText(WistraProbePage::kIdValue, "typed");
    // Stopped only after the page has loaded, so the save is the first request to fail.
    Device().Stop();
    Save();
    EXPECT_EQ(PopupText(), "Saving failed. Try again please.");
    // Unlike a refused save, this one brings no reload and no failure call to the page, so the
    // typed text is still there for another try.
    EXPECT_EQ(Value(), "typed");
    EXPECT_EQ(Probe().loads, 1);
    EXPECT_TRUE(Probe().failed.empty());
    EXPECT_TRUE(hostCalls.empty());
}

TEST_F(WistraPageProtocol, AnEmptyQuerySendsAndShowsNothing) {
    ASSERT_TRUE(OpenWithCallback(WistraSpec{}));
    Probe().query = QString();
    // Opening has already sent requests, so only the difference made by Save counts.
    const size_t before = Device().Requests().size();
    Save();
    EXPECT_EQ(Device().Requests().size(), before);
    // The popup still shows the text from loading, so the save did not even announce itself.
    EXPECT_EQ(PopupText(), "Loading...");
    EXPECT_TRUE(hostCalls.empty());
}

TEST_F(WistraPageProtocol, CancelReadsThePageAgain) {
    WistraSpec spec;
    spec.Page("/admin/probe.html", {{"value", "v"}});
    ASSERT_TRUE(Open(spec));
    Probe().SetDlgItemText(WistraProbePage::kIdValue, "typed");
    Cancel();
    EXPECT_EQ(Value(), "v");
    // The second get shows that Cancel asks the device again and does not restore a remembered
    // value.
    EXPECT_EQ(Count("/admin/probe.html", "app=get"), 2u);
}

TEST_F(WistraPageProtocol, APageCycleOverTls) {
    setuptest::Certificate certificate(Dir());
    WistraSpec spec;
    // The spec keeps only a pointer, so the certificate is declared first and outlives it.
    spec.tls = &certificate;
    spec.Page("/admin/probe.html", {{"value", "secure"}});
    ASSERT_TRUE(Open(spec));
    EXPECT_EQ(Dialog().Connection().https, 1);
    EXPECT_EQ(Value(), "secure");
    Probe().SetDlgItemText(WistraProbePage::kIdValue, "new");
    Save();
    EXPECT_EQ(LastSet("/admin/probe.html"), SetBody("&value=new"));
    Cancel();
    // Cancel reads the page again, so "new" shows that the device kept what was saved over TLS.
    EXPECT_EQ(Value(), "new");
}

TEST_F(WistraPageProtocol, APageCycleThroughAProxy) {
    WistraSpec spec;
    spec.Page("/admin/probe.html", {{"value", "far"}});
    // The device is made here because the proxy needs its port before the dialog opens.
    setuptest::SimulatedDevice device(Dir(), spec);
    protocol_test::Tinyproxy proxy(Dir(), {device.Port()});
    ASSERT_TRUE(OpenOn(device.Port(), spec,
                       [&](setup::CMainDialog& d) { d.SetProxy("127.0.0.1", proxy.Port(), "", ""); }));
    EXPECT_EQ(Value(), "far");
    Probe().SetDlgItemText(WistraProbePage::kIdValue, "near");
    Save();
    // Asks the local device, since the dialog was opened on that one.
    const auto sets = device.Bodies("/admin/probe.html", "app=set");
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0], SetBody("&value=near"));
    // Configuration, MAC address, load and save: each through the proxy.
    const std::string log = proxy.Log();
    const std::string tunnel = "CONNECT 127.0.0.1:" + std::to_string(device.Port());
    size_t tunnels = 0;
    // Starting the next search one character further on keeps the loop from finding the same entry
    // for ever.
    for (size_t at = log.find(tunnel); at != std::string::npos; at = log.find(tunnel, at + 1))
        ++tunnels;
    // A lower bound, so additional connections through the proxy do no harm.
    EXPECT_GE(tunnels, 4u) << log;
}

}  // namespace page_protocol_test
