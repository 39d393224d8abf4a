// "Privacy Mask" of the 20x camera module ("M1D_D"): the twelve masks as
// loaded, the move, modify, create and delete requests with their exact
// bodies for the first and the last mask, refused changes put back with the
// window's pop-up, the empty save, and the PTZ remote beside the window:
// toggled by each showing, gone with the page, over TLS and through tinyproxy.

#include "platform/ui/popup_place.h"
#include "plugin/framework/popup_message.h"
#include "plugin/ostrel/setup_video_20x_privacy_mask.h"
#include "plugin/ptz_remote/setup_ptz_remocon.h"
#include "ptz/ptz_types.h"
#include "tests/plugin_ostrel/camera_block_fixture.h"
#include "tests/plugin_pages/dome_remote_check.h"

#include <QScreen>

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <optional>

namespace camera_20x_privacy_mask_test {

using Mask = ostrel::CSetupVideo20xPrivacyMask;
using setuptest::Values;

constexpr const char* kMaskPath = "/video/masking.php";
const QString kRefused = QStringLiteral("Server busy or Saving failed.");

// Mask 1 made, on and gray; mask 3 made with values no entry carries; mask 12 not made, off and gray.
const Values kMaskValues = {
    {"masking1_enable", "1"},  {"masking1_color", "1"},  {"masking1_set", "1"},
    {"masking3_enable", "2"},  {"masking3_color", "7"},  {"masking3_set", "1"},
    {"masking12_enable", "0"}, {"masking12_color", "1"}, {"masking12_set", "0"},
};

class Camera20xPrivacyMask : public setuptest::CameraBlockTest {
protected:
    // The device's page, keeping its masks and taking every move unless a test says otherwise.
    static setuptest::DeviceSpec MaskSpec() {
        setuptest::DeviceSpec spec = CameraSpec("M1D_D");
        spec.Page(kMaskPath, kMaskValues);
        return spec;
    }
    static setuptest::PageState& MaskPage(setuptest::DeviceSpec& spec) { return spec.pages.back(); }
    static void AcceptAll(setuptest::PageState& page) {
        for (const char* method : {"move"})
            if (std::none_of(page.methods.begin(), page.methods.end(),
                             [&](const setuptest::MethodAnswer& m) { return m.method == method; }))
                page.Method(method, "res=200");
    }
    Mask* ShowMasks(setuptest::DeviceSpec spec) {
        AcceptAll(MaskPage(spec));
        ShowImageTab(spec, QStringLiteral("Privacy Mask"));
        return HasFatalFailure() ? nullptr : Shown<Mask>();
    }
    Mask* ShowMasks() { return ShowMasks(MaskSpec()); }
    std::vector<std::string> Actions() { return Device().Bodies(kMaskPath, "app=set&method"); }
    // What the mask controls show: mask, enable, colour, button, whether enable and colour are usable.
    std::string Shows() const {
        return (QStringList{Selected(Mask::kIdMask), Selected(Mask::kIdEnable), Selected(Mask::kIdColor),
                            Control<QPushButton>(Mask::kIdSet)->text(),
                            Enabled(Mask::kIdEnable) && Enabled(Mask::kIdColor) ? "usable" : "greyed"})
            .join(u' ')
            .toStdString();
    }
    bool RefusalShown() { return Dialog().Popup()->IsShown() && Dialog().Popup()->Text() == kRefused; }
    // "up" on the shown page's remote: the request the device got for it.
    std::optional<setuptest::Request> UpThroughTheRemote() {
        const Mask* page = Shown<Mask>();
        setup::CSetupPTZRemocon* remote = page ? page->Remote() : nullptr;
        if (!remote || remote->Client()->IsConnected() != 1) return std::nullopt;
        if (remote->DoPtzControl(PTZ_UP, 0, 4, 4) != 0) return std::nullopt;
        std::optional<setuptest::Request> up;
        for (const setuptest::Request& request : Device().Requests())
            if (request.path == "/ptz/control.php") up = request;
        return up;
    }
};

TEST_F(Camera20xPrivacyMask, TheLoadShowsMaskOneWithoutMovingAndTheSaveIsEmpty) {
    setuptest::DeviceSpec refused = MaskSpec();
    MaskPage(refused).getRes = 500;
    Mask* page = ShowMasks(refused);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->PageId(), 27);
    EXPECT_EQ(page->Template().id, 3030);
    EXPECT_EQ(PromptsSaying("Can not load setup information."), 1u);
    QStringList numbers;
    for (int n = 1; n <= 12; ++n)
        numbers << QString::number(n);
    EXPECT_EQ(Rows(Mask::kIdMask), numbers);
    EXPECT_EQ(Rows(Mask::kIdEnable), (QStringList{"Off", "On"}));
    EXPECT_EQ(Rows(Mask::kIdColor), (QStringList{"Black", "Gray"}));
    for (int id : Mask::kIdSeparators)
        EXPECT_NE(page->GetDlgItem(id), nullptr) << id;
    EXPECT_EQ(Page()->Preview().Manager()->MenuMode(), 0);
    // Nothing chosen yet: the controls send nothing.
    EXPECT_EQ(Selected(Mask::kIdMask), "");
    ClickControl(Mask::kIdSet);
    EXPECT_TRUE(Actions().empty());

    prompts.clear();
    ASSERT_NE(ShowMasks(), nullptr);
    EXPECT_TRUE(prompts.empty()) << PromptTexts();
    EXPECT_EQ(Shows(), "1 On Gray Delete usable");
    EXPECT_TRUE(Actions().empty()) << "no move for the mask the load shows";
    // A mask whose set key is 0 can only be created.
    Pick(Mask::kIdMask, "12");
    EXPECT_EQ(Shows(), "12 Off Gray Create greyed");
    // Values no entry carries show none.
    Pick(Mask::kIdMask, "3");
    EXPECT_EQ(Shows(), "3   Delete usable");
    EXPECT_EQ(Actions(), (std::vector<std::string>{"app=set&method=move&masking_number=12",
                                                   "app=set&method=move&masking_number=3"}));
    // The save posts an empty query: the changes went out already.
    const auto emptyBodies = [&] {
        const std::vector<std::string> bodies = Device().Bodies(kMaskPath, "");
        return std::count(bodies.begin(), bodies.end(), "");
    };
    const auto empty = emptyBodies();
    Save();
    EXPECT_EQ(emptyBodies(), empty + 1);
    EXPECT_EQ(Count(kMaskPath, "app=set&masking"), 0u);
}

TEST_F(Camera20xPrivacyMask, EveryRequestCarriesTheMaskNumberAndBothValues) {
    ASSERT_NE(ShowMasks(), nullptr);
    const struct {
        const char* mask;
        std::vector<std::string> bodies;
        std::string shows;
    } cases[] = {
        // Made: delete, create again, then switch off and turn black.
        {"1",
         {"app=set&method=move&masking_number=1",
          "app=set&method=delete&masking_number=1&masking_enable=1&masking_color=1&",
          "app=set&method=create&masking_number=1&masking_enable=1&masking_color=1&",
          "app=set&method=modify&masking_number=1&masking_enable=0&masking_color=1&",
          "app=set&method=modify&masking_number=1&masking_enable=0&masking_color=0&"},
         "1 Off Black Delete usable"},
        // Not made: create, switch on and turn black, then delete.
        {"12",
         {"app=set&method=move&masking_number=12",
          "app=set&method=create&masking_number=12&masking_enable=0&masking_color=1&",
          "app=set&method=modify&masking_number=12&masking_enable=1&masking_color=1&",
          "app=set&method=modify&masking_number=12&masking_enable=1&masking_color=0&",
          "app=set&method=delete&masking_number=12&masking_enable=1&masking_color=0&"},
         "12 On Black Create greyed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        const size_t before = Actions().size();
        Pick(Mask::kIdMask, c.mask);
        const bool made = Control<QPushButton>(Mask::kIdSet)->text() == u"Delete";
        if (made) {
            ClickControl(Mask::kIdSet);
            EXPECT_EQ(Shows(), std::string(c.mask) + " On Gray Create greyed");
        }
        ClickControl(Mask::kIdSet);
        EXPECT_EQ(Control<QPushButton>(Mask::kIdSet)->text(), "Delete");
        EXPECT_TRUE(Enabled(Mask::kIdEnable) && Enabled(Mask::kIdColor));
        Pick(Mask::kIdEnable, made ? "Off" : "On");
        Pick(Mask::kIdColor, "Black");
        if (!made) ClickControl(Mask::kIdSet);
        const std::vector<std::string> actions = Actions();
        EXPECT_EQ(
            std::vector<std::string>(actions.begin() + static_cast<std::ptrdiff_t>(before), actions.end()),
            c.bodies);
        // Another mask and back: the stored values, as the device took them.
        Pick(Mask::kIdMask, "2");
        Pick(Mask::kIdMask, c.mask);
        EXPECT_EQ(Shows(), c.shows);
    }
    // A device value no entry carries goes back as it came beside the user's choice.
    Pick(Mask::kIdMask, "3");
    Pick(Mask::kIdColor, "Gray");
    EXPECT_EQ(Actions().back(), "app=set&method=modify&masking_number=3&masking_enable=2&masking_color=1&");
    EXPECT_TRUE(prompts.empty()) << PromptTexts();
}

struct MergeCase {
    const char* name;
    Values theirs;                               // the device after another client's change
    std::optional<setuptest::DeviceReply> read;  // the read before the change answered so
    const char* mask;                            // the mask picked before the change
    int control;                                 // the change: a list and its pick, or the button
    const char* pick;
    const char* sent;     // the change sent; empty: none
    const char* told;     // the message's instruction; empty: none
    const char* content;  // the start of its text
    const char* shows;    // what the mask controls show after
    const char* key;      // a key the device holds after, and its value
    const char* value;
};

TEST_F(Camera20xPrivacyMask, EveryChangeGoesThroughARead) {
    const auto with = [](const Values& changes) { return setuptest::With(kMaskValues, changes); };
    const MergeCase cases[] = {
        {"their colour kept",
         with({{"masking1_color", "0"}}),
         {},
         "1",
         Mask::kIdEnable,
         "Off",
         "app=set&method=modify&masking_number=1&masking_enable=0&masking_color=0&",
         "",
         "",
         "1 Off Black Delete usable",
         "masking1_color",
         "0"},
        {"both changed the colour",
         with({{"masking1_color", "7"}}),
         {},
         "1",
         Mask::kIdColor,
         "Black",
         "",
         "Another client changed privacy mask 1 on the device meanwhile. Nothing was saved.",
         "Color: now 7\n\nThe page shows the device's values now; choose yours again",
         "1 On  Delete usable",
         "masking1_color",
         "7"},
        {"changed a mask unmade meanwhile",
         with({{"masking1_set", "0"}}),
         {},
         "1",
         Mask::kIdEnable,
         "Off",
         "",
         "Another client deleted privacy mask 1 on the device meanwhile. Nothing was saved.",
         "The page shows it as not made now",
         "1 On Gray Create greyed",
         "masking1_enable",
         "1"},
        {"created a mask made meanwhile",
         with({{"masking12_set", "1"}, {"masking12_enable", "1"}, {"masking12_color", "0"}}),
         {},
         "12",
         Mask::kIdSet,
         nullptr,
         "",
         "Another client created privacy mask 12 on the device meanwhile. Nothing was created.",
         "Enable: now On\nColor: now Black\n\n",
         "12 On Black Delete usable",
         "masking12_color",
         "0"},
        {"deleted a mask changed meanwhile",
         with({{"masking1_enable", "0"}}),
         {},
         "1",
         Mask::kIdSet,
         nullptr,
         "",
         "Another client changed privacy mask 1 on the device meanwhile. Nothing was deleted.",
         "Enable: now Off\n\nDelete it again",
         "1 Off Gray Delete usable",
         "masking1_set",
         "1"},
        {"deleted a mask unmade meanwhile",
         with({{"masking1_set", "0"}}),
         {},
         "1",
         Mask::kIdSet,
         nullptr,
         "",
         "",
         "",
         "1 On Gray Create greyed",
         "masking1_set",
         "0"},
        {"read refused", kMaskValues, setuptest::DeviceReply{"app=get", 200, "res=500"}, "1", Mask::kIdEnable,
         "Off", "", "Server busy or Saving failed.", "", "1 On Gray Delete usable", "masking1_enable", "1"},
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(ShowMasks(), nullptr);
        if (std::string(c.mask) != "1") Pick(Mask::kIdMask, c.mask);
        prompts.clear();
        Device().HoldPage(kMaskPath, c.theirs);
        if (c.read) Device().SetReplies(kMaskPath, {*c.read});
        const size_t before = Device().Bodies(kMaskPath, "app=set&method").size();
        if (c.pick)
            Pick(c.control, c.pick);
        else
            ClickControl(c.control);
        const std::vector<std::string> actions = Actions();
        EXPECT_EQ(
            std::vector<std::string>(actions.begin() + static_cast<std::ptrdiff_t>(before), actions.end()),
            *c.sent ? std::vector<std::string>{c.sent} : std::vector<std::string>());
        EXPECT_EQ(setuptest::ValueOf(Device().Held(kMaskPath), c.key), c.value);
        EXPECT_EQ(Shows(), c.shows);
        if (*c.told) {
            ASSERT_EQ(prompts.size(), 1u) << PromptTexts();
            EXPECT_EQ(prompts[0].mainInstruction.toStdString(), c.told);
            EXPECT_TRUE(prompts[0].content.startsWith(QString::fromUtf8(c.content)))
                << prompts[0].content.toStdString();
        } else {
            EXPECT_TRUE(prompts.empty()) << PromptTexts();
        }
    }
}

TEST_F(Camera20xPrivacyMask, APickShowsTheMaskAsTheDeviceHoldsItBeforeTheCameraMoves) {
    ASSERT_NE(ShowMasks(), nullptr);
    Device().HoldPage(kMaskPath, setuptest::With(kMaskValues, {{"masking12_set", "1"},
                                                               {"masking12_enable", "1"},
                                                               {"masking12_color", "0"}}));
    Pick(Mask::kIdMask, "12");
    EXPECT_EQ(Shows(), "12 On Black Delete usable");
    EXPECT_EQ(Actions().back(), "app=set&method=move&masking_number=12");
    // Its delete is judged against what the pick showed: it goes.
    ClickControl(Mask::kIdSet);
    EXPECT_EQ(Actions().back(), "app=set&method=delete&masking_number=12&masking_enable=1&masking_color=0&");
    EXPECT_EQ(setuptest::ValueOf(Device().Held(kMaskPath), "masking12_set"), "0");
    EXPECT_TRUE(prompts.empty()) << PromptTexts();
}

TEST_F(Camera20xPrivacyMask, ARefusedChangePutsTheStoredValuesBackAndSaysSoForASecond) {
    setuptest::DeviceSpec spec = MaskSpec();
    MaskPage(spec)
        .MethodRes("move", 500)
        .MethodRes("modify", 500)
        .MethodRes("create", 500)
        .MethodCloses("delete");
    ASSERT_NE(ShowMasks(spec), nullptr);
    // The move's answer is not used.
    Pick(Mask::kIdMask, "12");
    EXPECT_EQ(Shows(), "12 Off Gray Create greyed");
    EXPECT_FALSE(RefusalShown());
    const struct {
        const char* mask;
        int control;
        const char* pick;  // none: the button
        const char* shows;
    } cases[] = {
        {"1", Mask::kIdEnable, "Off", "1 On Gray Delete usable"},
        {"1", Mask::kIdColor, "Black", "1 On Gray Delete usable"},
        {"1", Mask::kIdSet, nullptr, "1 On Gray Delete usable"},  // a delete left without an answer
        {"12", Mask::kIdSet, nullptr, "12 Off Gray Create greyed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mask) + " " + std::to_string(c.control));
        Pick(Mask::kIdMask, c.mask);
        Dialog().HidePopupMessage();
        const size_t before = Actions().size();
        const std::time_t start = std::time(nullptr);
        if (c.pick)
            Pick(c.control, c.pick);
        else
            ClickControl(c.control);
        const std::time_t end = std::time(nullptr);
        EXPECT_EQ(Actions().size(), before + 1);
        EXPECT_EQ(Shows(), c.shows);
        setup::CPopupMessage* popup = Dialog().Popup();
        EXPECT_TRUE(RefusalShown());
        EXPECT_GE(popup->HideTime(), start + 1);
        EXPECT_LE(popup->HideTime(), end + 1);
    }
    // Nothing was stored: another mask and back shows the device's values.
    Pick(Mask::kIdMask, "1");
    EXPECT_EQ(Shows(), "1 On Gray Delete usable");
    EXPECT_TRUE(prompts.empty()) << PromptTexts();
}

TEST_F(Camera20xPrivacyMask, EachShowingTogglesTheRemoteBesideTheWindowAndHidingDropsIt) {
    Mask* page = ShowMasks();
    ASSERT_NE(page, nullptr);
    setup::CSetupPTZRemocon* remote = page->Remote();
    ASSERT_TRUE(setuptest::RemoteShownBeside(remote, *page));
    EXPECT_EQ(remote->Template().id, 3018);
    EXPECT_EQ(remote->windowTitle(), "PTZ Control");
    EXPECT_EQ(remote->parentWidget(), page);
    // The group shows the page again without hiding it: the same remote goes away, then comes back.
    Group()->ShowSetup(Dialog().PageRect());
    EXPECT_EQ(page->Remote(), remote);
    EXPECT_FALSE(remote->isVisible());
    Group()->ShowSetup(Dialog().PageRect());
    EXPECT_TRUE(setuptest::RemoteShownBeside(page->Remote(), *page));
    // Hidden, the page has none; shown again, a new one is connected.
    SelectTab(QStringLiteral("Basic"));
    EXPECT_EQ(page->Remote(), nullptr);
    SelectTab(QStringLiteral("Privacy Mask"));
    EXPECT_TRUE(setuptest::RemoteShownBeside(page->Remote(), *page));
    EXPECT_EQ(Count(kMaskPath, "app=get"), 4u);
}

// The window leaves the screen no room beside it (it is larger than the offscreen screen): the remote
// goes where it covers the fewest of the window's controls, and never its buttons or the mask's.
TEST_F(Camera20xPrivacyMask, WithoutRoomBesideTheWindowTheRemoteCoversTheFewestOfItsControls) {
    Mask* page = ShowMasks();
    ASSERT_NE(page, nullptr);
    const QRect free = Dialog().screen()->availableGeometry();
    MoveWindowTo(free.topLeft());
    // Hidden and shown again: placed for the window where it now stands.
    Group()->ShowSetup(Dialog().PageRect());
    Group()->ShowSetup(Dialog().PageRect());
    setup::CSetupPTZRemocon* remote = page->Remote();
    ASSERT_TRUE(setuptest::RemoteShownBeside(remote, *page));
    const QRect frame = Dialog().frameGeometry();
    // The remote with the frame it is placed with (the window manager's to come, offscreen none).
    const QSize size = remote->size().grownBy(ui::PopupFrameMargins({}, {}));
    ASSERT_TRUE(free.right() - frame.right() < size.width() && frame.left() - free.left() < size.width())
        << "the screen has room beside the window";
    const std::vector<QRect> controls = ui::ControlPlaces(Dialog());
    const auto covered = [&](const QRect& place) {
        return std::count_if(controls.begin(), controls.end(),
                             [&](const QRect& c) { return c.intersects(place); });
    };
    const QRect place(remote->frameGeometry().topLeft(), size);
    const QRect title = ui::TitleBarBand(frame, Dialog().geometry());
    for (int x = free.left(); x + size.width() <= free.right() + 1; x += 4)
        for (int y = free.top(); y + size.height() <= free.bottom() + 1; y += 4) {
            const QRect other(QPoint(x, y), size);
            if (!other.intersects(title)) {
                ASSERT_LE(covered(place), covered(other)) << x << "," << y;
            }
        }
    for (int id : {setup::CMainDialog::kIdSave, setup::CMainDialog::kIdCancel}) {
        const QWidget* button = Dialog().GetDlgItem(id);
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(place.intersects(QRect(button->mapToGlobal(QPoint(0, 0)), button->size()))) << id;
    }
    const QWidget* set = page->GetDlgItem(Mask::kIdSet);
    EXPECT_FALSE(place.intersects(QRect(set->mapToGlobal(QPoint(0, 0)), set->size())));
}

TEST_F(Camera20xPrivacyMask, TheRemoteTalksTlsOnTheHttpsPortAndGoesThroughTheProxy) {
    {
        SCOPED_TRACE("TLS");
        setuptest::Certificate certificate(Dir());
        setuptest::DeviceSpec spec = MaskSpec();
        spec.tls = &certificate;
        // Nobody listens on the HTTP port.
        spec.Set("https_port", "{port}").Set("http_port", std::to_string(testsupport::FreeTcpPort()));
        ASSERT_NE(ShowMasks(spec), nullptr);
        ASSERT_EQ(Dialog().Connection().https, 1);
        const std::optional<setuptest::Request> up = UpThroughTheRemote();
        ASSERT_TRUE(up);
        EXPECT_EQ(up->target, "/ptz/control.php?ch=1&pspd=4&tspd=4&move=up");
        Dialog().DestroySetupWindow();
    }
    {
        SCOPED_TRACE("tinyproxy");
        setuptest::DeviceSpec spec = MaskSpec();
        AcceptAll(MaskPage(spec));
        ASSERT_TRUE(Open(spec));
        protocol_test::Tinyproxy proxy(Dir(), {Device().Port()}, "puser ppass");
        Dialog().SetProxy(QStringLiteral("127.0.0.1"), proxy.Port(), QStringLiteral("puser"),
                          QStringLiteral("ppass"));
        Click("Image");
        SelectTab(QStringLiteral("Privacy Mask"));
        ASSERT_NE(Shown<Mask>(), nullptr);
        EXPECT_EQ(Shows(), "1 On Gray Delete usable");
        const std::optional<setuptest::Request> up = UpThroughTheRemote();
        ASSERT_TRUE(up);
        EXPECT_NE(up->head.find("Authorization: Basic YWRtaW46MTIzNA=="), std::string::npos);
        EXPECT_NE(proxy.Log().find("CONNECT"), std::string::npos) << proxy.Log();
        Dialog().DestroySetupWindow();
    }
}

}  // namespace camera_20x_privacy_mask_test
