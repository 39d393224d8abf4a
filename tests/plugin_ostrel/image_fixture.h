#pragma once
// The Ostrel image pages on the simulated device: a first- or
// second-generation "/config.txt", the image group shown from the tree, the
// previews' Live_ calls recorded (or real), and the window's PTZ pop-up at hand.

#include "plugin/ostrel/image_page.h"
#include "plugin/ostrel/ptz_control_dlg.h"
#include "tests/doubles/live_calls_double.h"
#include "tests/plugin_ostrel/ostrel_fixture.h"

#include <QApplication>
#include <QFocusEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

namespace setuptest {

// "res=200" and the pairs, as the device answers "app=get".
inline std::string GetReply(const Values& values) {
    std::string body = "res=200";
    for (const auto& [key, value] : values)
        body += "&" + key + "=" + value;
    return body;
}

enum class OstrelGeneration { kFirst, kSecond };

// With the library's own Live_ calls: the previews really connect.
class OstrelImagePages : public OstrelPageTest {
protected:
    using Generation = OstrelGeneration;

    static DeviceSpec ImageSpec(Generation generation) {
        DeviceSpec spec = OstrelSpec();
        spec.Set("options", "AEAWB DAY_NIGHT");
        if (generation == Generation::kSecond) spec.Set("model_type", "M1B");
        return spec;
    }
    // Opens the window on spec and shows the image group's tab.
    // Prompts are those of the tab's showing (and of "Basic" before it).
    void ShowImageTab(const DeviceSpec& spec, const QString& tab) {
        ASSERT_TRUE(Open(spec));
        prompts.clear();
        Click("Image");
        ASSERT_NE(Group(), nullptr);
        if (tab != u"Basic") SelectTab(tab);
    }
    // How many prompts said text.
    size_t PromptsSaying(const QString& text) const {
        return static_cast<size_t>(std::count_if(prompts.begin(), prompts.end(),
                                                 [&](const Prompt& p) { return p.mainInstruction == text; }));
    }
    // Opens a device holding values at path and shows the tab.
    void ShowImageTab(Generation generation, const std::string& path, const Values& values,
                      const QString& tab) {
        DeviceSpec spec = ImageSpec(generation);
        spec.Page(path, values);
        ShowImageTab(spec, tab);
    }

    ostrel::COstrelImagePage* Page() const { return Shown<ostrel::COstrelImagePage>(); }
    bool Enabled(int id) const { return Control(id)->isEnabled(); }
    QString Text(int id) const { return Control<QLineEdit>(id)->text(); }
    void SetText(int id, const QString& text) { Control<QLineEdit>(id)->setText(text); }
    void Leave(int id) {
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(Control(id), &out);
    }
    // Saves with the window's button; the body the device got at path (empty: none was sent).
    std::string SaveBody(const std::string& path) {
        const size_t before = Count(path, "app=set");
        Save();
        return Count(path, "app=set") > before ? LastSet(path) : std::string();
    }
    // The record of an image page's picture: "Ex2" on stream 0 of channel 1 with the
    // option word, through the proxy the window was given ("127.0.0.1", "pu", "pp").
    void ExpectStreamZeroRecord(const doubles::ConnectRecord& r, int option, uint16_t proxyPort) {
        EXPECT_EQ(r.function, "Live_ConnectEx2");
        EXPECT_EQ(r.url, "127.0.0.1/1/stream0");
        EXPECT_EQ(r.channel, 0);
        EXPECT_EQ(r.port, Dialog().Connection().secondPort);
        EXPECT_EQ(r.streamType, 3);
        EXPECT_EQ(r.overlappedConnect, option);
        EXPECT_TRUE(r.hasWindow);
        EXPECT_EQ(r.streamKey, (std::array<uint8_t, 8>{0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 1, 0}));
        EXPECT_TRUE(r.hasProxy);
        EXPECT_EQ(r.proxyHost, "127.0.0.1");
        EXPECT_EQ(r.proxyPort, proxyPort);
        EXPECT_EQ(r.proxyUser, "pu");
        EXPECT_EQ(r.proxyPassword, "pp");
    }
    // The window's PTZ pop-up: "hidden", "none", or "shown <action>".
    std::string PopupState() {
        const ostrel::CPTZControlDlg* popup = Ostrel().PtzControl();
        if (!popup) return "none";
        if (!popup->isVisible()) return "hidden";
        return "shown " + std::to_string(popup->ActionCommand());
    }
};

// With the previews' Live_ calls recorded.
class OstrelImageTest : public OstrelImagePages {
protected:
    doubles::LiveCallsRecorder live_;
};

}  // namespace setuptest
