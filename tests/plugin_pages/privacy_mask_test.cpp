// The "Privacy Masking" page against the simulated device, its preview on a
// recording double of the Live_ calls: masks loaded into the list and the
// picture (704 x 480 mask coordinates over a 352 x 240 view), drawn, moved,
// resized and deleted on the picture with the device's exact bodies, refused
// changes, the rename dialog and the save query.

#include <QCheckBox>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/ui/live_wait.h"
#include "plugin/pages/setup_video_privacy_mask.h"
#include "tests/doubles/live_calls_double.h"
#include "tests/plugin_framework/leave_page_check.h"
#include "tests/plugin_framework/silent_request.h"
#include "tests/plugin_pages/pages_fixture.h"
#include "tests/plugin_video/editor_fixture.h"
#include "tests/support/silent_host.h"

namespace privacy_mask_test {

using Page = setup::CSetupVideoPrivacyMask;
using Info = setup::CSetupVideoPrivacyMaskInfo;
using preview::Rect;
using setuptest::DeviceSpec;

const std::string kPath = "/video/masking.php";

class PrivacyMaskPage : public setuptest::PardeenPageTest {
protected:
    void SetUp() override {
        PardeenPageTest::SetUp();
        spec.Set("options", "MASK");
        spec.Page(kPath, {{"masking_enable", "1"},
                          {"masking_max_width", "704"},
                          {"masking_max_height", "480"},
                          {"masking_count", "2"},
                          {"masking1_id", "3"},
                          {"masking1_name", "Desk"},
                          {"masking1_left", "100"},
                          {"masking1_top", "60"},
                          {"masking1_right", "300"},
                          {"masking1_bottom", "200"},
                          {"masking2_id", "7"},
                          {"masking2_name", "Door"},
                          {"masking2_left", "400"},
                          {"masking2_top", "240"},
                          {"masking2_right", "600"},
                          {"masking2_bottom", "400"}});
    }
    Page* Show() {
        if (!Open(spec)) return nullptr;
        Click("Privacy Masking");
        page_ = Shown<Page>();
        return page_;
    }
    ui::ReportList* List() { return Control<ui::ReportList>(Page::kIdList); }
    std::vector<std::pair<QString, QString>> Rows() {
        std::vector<std::pair<QString, QString>> rows;
        for (int r = 0; r < List()->GetItemCount(); ++r)
            rows.emplace_back(List()->GetItemText(r, 0), List()->GetItemText(r, 1));
        return rows;
    }
    std::string LastBody() { return Device().Bodies(kPath, "app=").back(); }
    Rect ViewOf(int region) {
        Rect r;
        page_->Preview()->Dispatcher().Renderer().GetRegionViewRect(0, region, &r);
        return r;
    }
    int Overlays() {
        std::vector<const preview::RegionOverlay*> regions;
        page_->Preview()->Dispatcher().Renderer().CollectRegions(0, &regions);
        return static_cast<int>(regions.size());
    }
    // Opens the rename dialog of row with a double click; act runs inside it and must end it.
    bool Rename(int row, const std::function<void(Info&)>& act) {
        return WithModal<Info>(
            [&] {
                SelectReportRow(Page::kIdList, row);
                emit List()->itemDoubleClicked(List()->topLevelItem(row), 0);
            },
            act);
    }

    DeviceSpec spec;
    doubles::LiveCallsRecorder live_;
    Page* page_ = nullptr;
    previewtest::PreviewMouse mouse_{[this] { return page_->Preview()->Window(); }};
};

TEST_F(PrivacyMaskPage, LoadsTheMasksIntoTheListAndThePicture) {
    ASSERT_NE(Show(), nullptr);
    EXPECT_EQ(Rows(), (std::vector<std::pair<QString, QString>>{{"3", "Desk"}, {"7", "Door"}}));
    EXPECT_EQ(List()->headerItem()->text(0), "ID");
    EXPECT_EQ(List()->columnWidth(0), 50);
    EXPECT_EQ(List()->columnWidth(1), 300);
    EXPECT_EQ(Control<QCheckBox>(Page::kIdEnable)->text(), "Enable privacy masking");
    EXPECT_TRUE(Control<QCheckBox>(Page::kIdEnable)->isChecked());
    EXPECT_EQ(Device().Bodies(kPath, "app=get"), std::vector<std::string>{"app=get&ch=1"});
    ASSERT_EQ(page_->Preview()->Window()->size(), QSize(352, 240));
    EXPECT_EQ(ViewOf(0), (Rect{50, 30, 150, 100}));
    EXPECT_EQ(ViewOf(1), (Rect{200, 120, 300, 200}));
    ASSERT_EQ(live_.connects.size(), 1u);
    EXPECT_EQ(live_.connects[0].function, "Live_ConnectEx2");
    EXPECT_EQ(page_->Preview()->MenuMode(), 5);

    // A row picked in the list is selected in the picture.
    List()->clearSelection();
    List()->SelectRow(0);
    EXPECT_EQ(page_->Preview()->Editor().Regions().Selected(), 0);
}

TEST_F(PrivacyMaskPage, MasksAreCreatedMovedResizedAndDeletedWithTheDevicesBodies) {
    spec.pages.back().Reply("app=set&ch=1&method=delete&masking_id=3", "res=500");
    ASSERT_NE(Show(), nullptr);
    EXPECT_EQ(mouse_.RightClick({300, 220}, {"New Privacy Mask"}),
              (QStringList{"2280 New Privacy Mask", "Select {2282 Desk; 2283 Door [x]}", "2281 Delete", "-",
                           "2223 Freeze"}));
    // Under 10 x 10 pixels: nothing is sent and nothing stays.
    mouse_.Drag({10, 10}, {{15, 15}});
    EXPECT_EQ(Device().Bodies(kPath, "app=set").size(), 0u);
    EXPECT_EQ(Overlays(), 2);

    mouse_.RightClick({300, 220}, {"New Privacy Mask"});
    mouse_.Drag({200, 20}, {{230, 50}, {260, 80}});
    EXPECT_EQ(LastBody(),
              "app=set&ch=1&method=create&masking_name=New&masking_left=400&masking_top=40&masking_right=520&"
              "masking_bottom=160");
    EXPECT_EQ(Rows().back(), (std::pair<QString, QString>{"8", "New"}));
    ASSERT_EQ(page_->Masks().size(), 3u);
    EXPECT_EQ(page_->Masks()[2].kind, 3);
    EXPECT_EQ(page_->Masks()[2].left, 400);

    mouse_.Drag({230, 50}, {{250, 60}});
    EXPECT_EQ(ViewOf(2), (Rect{220, 30, 280, 90}));
    EXPECT_EQ(LastBody(),
              "app=set&ch=1&method=modify&masking_id=8&masking_name=New&masking_left=440&masking_top=60&"
              "masking_right=560&masking_bottom=180");
    mouse_.Drag({278, 88}, {{300, 100}});
    EXPECT_EQ(ViewOf(2), (Rect{220, 30, 302, 102}));
    EXPECT_EQ(LastBody(),
              "app=set&ch=1&method=modify&masking_id=8&masking_name=New&masking_left=440&masking_top=60&"
              "masking_right=604&masking_bottom=204");
    EXPECT_EQ(page_->Masks()[2].right, 604);
    EXPECT_EQ(Rows().back(), (std::pair<QString, QString>{"8", "New"}));

    mouse_.RightClick({300, 220}, {"Delete"});
    EXPECT_EQ(LastBody(), "app=set&ch=1&method=delete&masking_id=8");
    EXPECT_EQ(Rows().size(), 2u);
    EXPECT_EQ(Overlays(), 2);

    // The device refuses: the row and the mask stay.
    mouse_.RightClick({300, 220}, {"Select", "Desk"});
    EXPECT_EQ(List()->GetSelectedRows(), std::vector<int>{0});
    mouse_.RightClick({300, 220}, {"Delete"});
    EXPECT_EQ(LastBody(), "app=set&ch=1&method=delete&masking_id=3");
    EXPECT_EQ(Rows().size(), 2u);
    EXPECT_EQ(Overlays(), 2);
    EXPECT_TRUE(prompts.empty());
}

TEST_F(PrivacyMaskPage, RenamingAndSavingSendTheListByteForByte) {
    ASSERT_NE(Show(), nullptr);
    int tries = 0;
    EXPECT_TRUE(Rename(1, [&](Info& info) {
        EXPECT_EQ(info.GetDlgItemText(Info::kIdName), "Door");
        EXPECT_EQ(info.windowTitle(), "Privacy Masking");
        auto* edit = info.Item<QLineEdit>(Info::kIdName);
        TypeInto(edit, "   ");
        info.Item<QAbstractButton>(ui::kIdOk)->click();
        tries += info.isVisible() ? 1 : 0;  // blanks only: still open
        TypeInto(edit, "  Back&door=1  ");  // what would split the query is refused
        info.Item<QAbstractButton>(ui::kIdOk)->click();
    }));
    EXPECT_EQ(tries, 1);
    EXPECT_EQ(Rows()[1], (std::pair<QString, QString>{"7", "Backdoor1"}));
    EXPECT_EQ(page_->Preview()->Dispatcher().Renderer().Slot(0)->regions[1].label, "Backdoor1");
    Control<QCheckBox>(Page::kIdEnable)->click();
    Save();
    EXPECT_EQ(
        LastSet(kPath),
        "app=set&method=save&ch=1&masking_enable=0&masking_count=2&masking1_id=3&masking1_name=Desk&"
        "masking1_left=100&masking1_top=60&masking1_right=300&masking1_bottom=200&masking2_id=7&"
        "masking2_name=Backdoor1&masking2_left=400&masking2_top=240&masking2_right=600&masking2_bottom=400");
}

TEST_F(PrivacyMaskPage, WithoutMasksTheSaveQueryIsItsFirstPartAlone) {
    spec.pages.back().values = {{"masking_enable", "1"},
                                {"masking_max_width", "704"},
                                {"masking_max_height", "480"},
                                {"masking_count", "0"}};
    ASSERT_NE(Show(), nullptr);
    EXPECT_TRUE(Rows().empty());
    Save();
    EXPECT_EQ(LastSet(kPath), "app=set&method=save&ch=1&masking_enable=1&masking_count=0");
}

// While the picture connects to a stream port that takes the connection and stays silent (the focus on the
// tree): Escape gives the connect up and ends just that wait, the window staying; the close gives it up and
// ends the window. Either way nothing reloads the page and the picture does not try again.
class PrivacyMaskSilentStream : public setuptest::PardeenPageTest {};

TEST_F(PrivacyMaskSilentStream, EscapeWhileThePictureConnectsEndsJustTheWaitAndTheCloseTheWindow) {
    struct Case {
        const char* name;
        std::function<void(setup::CMainDialog&)> leave;
        bool ends;
    };
    const Case cases[] = {
        {"Escape on the tree",
         [](setup::CMainDialog& d) {
             d.Tree()->setFocus();
             QTest::keyClick(d.windowHandle(), Qt::Key_Escape);
         },
         false},
        {"close", [](setup::CMainDialog& d) { d.close(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::SilentPeer port;
        ASSERT_NE(port.Port(), 0);
        secondPort = port.Port();
        DeviceSpec spec;
        spec.Set("options", "MASK");
        spec.Page(kPath, {{"masking_enable", "1"}, {"masking_count", "0"}});
        ASSERT_NE(Open(spec), nullptr);
        prompts.clear();
        bool left = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (port.Accepted() == 0) return;
            watch.stop();
            left = true;
            c.leave(Dialog());
        });
        watch.start(10);
        Click("Privacy Masking");
        watch.stop();
        ASSERT_TRUE(left) << "the picture's connect ended before the user left";
        if (c.ends) {
            EXPECT_TRUE(guitest::PumpUntil([&] { return !Dialog().isVisible(); }))
                << "the window stayed open";
        } else {
            EXPECT_TRUE(guitest::PumpUntil([&] { return !ui::WaitGivenUp(&Dialog()); }));
            QCoreApplication::processEvents();
            EXPECT_TRUE(Dialog().isVisible()) << "Escape ended the window";
        }
        EXPECT_EQ(Count(kPath, "app=get"), 1u) << "the page was loaded again";
        EXPECT_EQ(port.Accepted(), 1) << "the picture tried again";
        EXPECT_TRUE(prompts.empty());
    }
}

// With an edit on the page, Escape on the tree while the page waits on the device (its mask create) ends
// that wait alone: nothing is asked, the window stays with the edit, and nothing reloads the page.
TEST_F(PrivacyMaskPage, EscapeDuringARequestWithAnEditEndsJustTheWaitAndKeepsTheEdit) {
    spec.pages.back().replies.push_back(setuptest::NeverAnswered(Dir(), "app=set&ch=1&method=create"));
    ASSERT_NE(Show(), nullptr);
    // The window notes the page's values once its load has filled them.
    QCoreApplication::processEvents();
    ClickControl(Page::kIdEnable);
    prompts.clear();
    const auto created = ReceivedFromNow(kPath, "app=set&ch=1&method=create");
    bool pressed = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!created()) return;
        watch.stop();
        pressed = true;
        Dialog().Tree()->setFocus();
        QTest::keyClick(Dialog().windowHandle(), Qt::Key_Escape);
    });
    watch.start(10);
    mouse_.RightClick({300, 220}, {"New Privacy Mask"});
    mouse_.Drag({200, 20}, {{230, 50}, {260, 80}});
    watch.stop();
    ASSERT_TRUE(pressed) << "the create ended before Escape";
    EXPECT_TRUE(guitest::PumpUntil([&] { return !ui::WaitGivenUp(&Dialog()); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(Dialog().isVisible()) << "Escape ended the window";
    for (const setuptest::Prompt& p : prompts)
        ADD_FAILURE() << "asked: " << p.content.toStdString();
    // The load and the read just before the create.
    EXPECT_EQ(Count(kPath, "app=get"), 2u) << "the page was loaded again";
    EXPECT_FALSE(Control<QCheckBox>(Page::kIdEnable)->isChecked()) << "the edit was dropped";
}

}  // namespace privacy_mask_test
