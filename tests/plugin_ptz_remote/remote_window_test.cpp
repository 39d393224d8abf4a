// The "PTZ Control" window: its two tabs, the image buttons' artwork and
// places, and every press, hold and click turned into the exact query the
// simulated device receives.

#include "tests/plugin_ptz_remote/remote_fixture.h"

#include "platform/ui/resources.h"
#include "plugin/framework/image_button.h"
#include "tests/ui/fit_checks.h"

#include <functional>

namespace remote_window_test {

using namespace remote_test;
using setup::CXButton;
using Control = CSetupPTZControl;
using Menu = CSetupPTZMenu;

// Drives the remote's window with mouse, keys and direct DoPtzControl calls, and judges the result
// by the queries the simulated device recorded and by the state of the window. A test opens a
// connected remote, acts on it, then calls NewQueries, which returns what arrived since its
// previous call; that lets one device serve a whole table of cases without their queries mixing.
// The queries are compared as whole strings, so the order of the parameters matters as much as
// their values. Tables of cases hold the expectations, and a new button or action is covered by
// adding a row.
class RemoteWindow : public RemoteFixture {};

// Tabs are changed by real clicks on the tab bar, there and back, so both directions of showing
// one page and hiding the other are exercised.
TEST_F(RemoteWindow, TwoTabsEachShowTheirPageInsideTheTabControl) {
    auto remote = Open();
    EXPECT_EQ(remote->windowTitle(), "PTZ Control");
    EXPECT_TRUE(remote->isWindow());
    ui::TabCtrl* tabs = remote->Tabs();
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), "Control");
    EXPECT_EQ(tabs->tabData(0).toInt(), 2062);
    EXPECT_EQ(tabs->tabText(1), "Menu");
    EXPECT_EQ(tabs->tabData(1).toInt(), 2063);
    EXPECT_EQ(tabs->currentIndex(), 0);

    // The two pages are of different classes, so both are cast to their common base; a braced list
    // in a range for needs a single element type.
    for (ui::Dialog* page :
         {static_cast<ui::Dialog*>(remote->ControlPage()), static_cast<ui::Dialog*>(remote->MenuPage())}) {
        EXPECT_EQ(page->parentWidget(), tabs);
        EXPECT_EQ(page->x(), 3);
        // With x at 3, a width 6 less than the tab control's leaves a margin of 3 on the right as
        // well.
        EXPECT_EQ(page->width(), tabs->width() - 6);
        EXPECT_GT(page->y(), tabs->tabRect(0).bottom()) << "below the tabs";
        EXPECT_LE(page->geometry().bottom(), tabs->rect().bottom());
    }
    EXPECT_TRUE(remote->ControlPage()->isVisible());
    EXPECT_FALSE(remote->MenuPage()->isVisible());
    SelectTab(*remote, 1);
    EXPECT_FALSE(remote->ControlPage()->isVisible());
    EXPECT_TRUE(remote->MenuPage()->isVisible());
    SelectTab(*remote, 0);
    EXPECT_TRUE(remote->ControlPage()->isVisible());
    EXPECT_FALSE(remote->MenuPage()->isVisible());
    // Nothing was read from the device since the remote opened, so this also shows that connecting
    // sends no request of its own.
    EXPECT_TRUE(NewQueries().empty()) << "changing tabs sends nothing";

    // Every button of both pages can be seen and reached.
    for (int tab : {0, 1}) {
        // One page is visible at a time, so its tab has to be selected before the window is
        // examined and its picture saved.
        SelectTab(*remote, tab);
        const std::vector<std::string> faults = guitest::UnreadableParts(remote.get());
        EXPECT_TRUE(faults.empty()) << "tab " << tab << guitest::FaultLines(faults);
        guitest::SaveWindowPicture(remote.get(), "ptz-control-" + std::to_string(tab));
    }
}

// Checks geometry, image strip and transparency for the pad and lens buttons, then compares real
// pixels of the drawn page.
TEST_F(RemoteWindow, ImageButtonsShowOurArtworkInPlaceOverThePagesBackground) {
    auto remote = Open();
    SelectTab(*remote, 1);  // both pages shown once
    SelectTab(*remote, 0);
    const struct {
        QWidget* page;
        int id;
        int bitmap;
        QPoint place;
    } cases[] = {
        {remote->ControlPage(), Control::kIdUp, 3800, {30, 4}},
        {remote->ControlPage(), Control::kIdLeft, 3801, {4, 30}},
        {remote->ControlPage(), Control::kIdRight, 3802, {56, 30}},
        {remote->ControlPage(), Control::kIdDown, 3803, {30, 56}},
        {remote->ControlPage(), Control::kIdLeftUp, 3804, {4, 4}},
        {remote->ControlPage(), Control::kIdLeftDown, 3805, {4, 56}},
        {remote->ControlPage(), Control::kIdRightUp, 3806, {56, 4}},
        {remote->ControlPage(), Control::kIdRightDown, 3807, {56, 56}},
        {remote->ControlPage(), Control::kIdEnter, 3808, {30, 30}},
        {remote->ControlPage(), Control::kIdZoomIn, 3809, {116, 56}},
        {remote->ControlPage(), Control::kIdZoomOut, 3810, {90, 56}},
        {remote->ControlPage(), Control::kIdIrisOpen, 3811, {116, 30}},
        {remote->ControlPage(), Control::kIdIrisClose, 3812, {90, 30}},
        {remote->ControlPage(), Control::kIdFocusFar, 3813, {116, 4}},
        {remote->ControlPage(), Control::kIdFocusNear, 3814, {90, 4}},
        {remote->MenuPage(), Menu::kIdUp, 3800, {30, 4}},
        {remote->MenuPage(), Menu::kIdZoomIn, 3809, {116, 56}},
        {remote->MenuPage(), Menu::kIdIrisOpen, 3811, {116, 30}},
        {remote->MenuPage(), Menu::kIdIrisClose, 3812, {90, 30}},
        {remote->MenuPage(), Menu::kIdFocusFar, 3813, {116, 4}},
        {remote->MenuPage(), Menu::kIdFocusNear, 3814, {90, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Called like a function, Control is the fixture's look-up of a widget by id. Before ::
        // the same word means the alias of CSetupPTZControl, since C++ ignores functions when it
        // looks up a name followed by ::. Renaming either one affects both uses in these tests.
        auto* button = qobject_cast<CXButton*>(Control(c.page, c.id));
        ASSERT_NE(button, nullptr);
        // Buttons are 26 pixels square and touch without overlapping: the pad's columns start at
        // 4, 4 + 26 = 30 and 30 + 26 = 56, and the lens columns at 90 and 90 + 26 = 116.
        EXPECT_EQ(button->geometry(), QRect(c.place, QSize(26, 26)));
        EXPECT_TRUE(button->text().isEmpty());
        EXPECT_EQ(button->Mode(), 1);
        EXPECT_EQ(button->ImageCount(0), 4) << "normal, pressed, hovered, disabled";

        // The strip: four different images, each with transparent corners.
        const QImage strip = ui::LoadPixmap(QStringLiteral("pardeen"), c.bitmap).toImage();
        // Four states of 26 pixels side by side make 104. A wrong size ends the test here, because
        // the pixel reads below would fall outside the strip.
        ASSERT_EQ(strip.size(), QSize(104, 26));
        for (int state = 0; state < 4; ++state) {
            // Samples the top left pixel of each state, at x = 0, 26, 52 and 78.
            EXPECT_EQ(qAlpha(strip.pixel(state * 26, 0)), 0) << state;
            // Starting at state + 1 compares each pair once, 3 + 2 + 1 = 6 comparisons, and never
            // an image with itself.
            for (int other = state + 1; other < 4; ++other)
                EXPECT_NE(strip.copy(state * 26, 0, 26, 26), strip.copy(other * 26, 0, 26, 26)) << state;
        }
    }
    // Drawn on the page's own background: a button's corner looks like bare page.
    QWidget* page = remote->ControlPage();
    // The grab paints the page together with its child buttons, in the page's coordinates, so a
    // button's geometry can be used directly as a position in the picture.
    const QImage shot = page->grab().toImage();
    const QPoint corner = Control(page, Control::kIdLeftUp)->geometry().topLeft();
    // The button starts at (4, 4), so the second pixel is (2, 2), which is bare page because no
    // button begins left of or above 4.
    EXPECT_EQ(shot.pixel(corner), shot.pixel(corner - QPoint(2, 2)));
    // Two equal pixels could both be this mid grey, so the comparison above is not enough without
    // ruling that colour out.
    EXPECT_NE(QColor(shot.pixel(corner)), QColor(0x80, 0x80, 0x80));
}

// What a case does on the remote.
using Act = std::function<void(CSetupPTZRemocon&)>;

TEST_F(RemoteWindow, EveryPressAndClickSendsItsExactQuery) {
    // The table is built before any remote exists, so a case can't hold a page pointer. It holds
    // one of these two functions instead, which fetch the page from the remote handed to the case
    // when it runs.
    QWidget* (*const control)(CSetupPTZRemocon&) = [](CSetupPTZRemocon& r) -> QWidget* {
        return r.ControlPage();
    };
    QWidget* (*const menu)(CSetupPTZRemocon&) = [](CSetupPTZRemocon& r) -> QWidget* { return r.MenuPage(); };
    // Press and release are separate events on the same button: the press sends the movement and
    // the release sends the stop, hence two queries per hold. The page function and id are
    // captured by value because the returned action outlives this call.
    auto hold = [](auto page, int id) {
        return Act([page, id](CSetupPTZRemocon& r) {
            Press(page(r), id);
            Release(page(r), id);
        });
    };
    auto click = [](auto page, int id) {
        return Act([page, id](CSetupPTZRemocon& r) { Click(page(r), id); });
    };
    // Picks an entry on the Control tab, then runs the next action, so calls can be nested and the
    // outer pick happens first. The first case sets pan speed 2, then tilt speed 6, then holds UP,
    // giving pspd=2&tspd=6. The text must be an entry of the list, or findText yields -1 and the
    // selection is cleared.
    auto pickThen = [](int list, const char* text, Act then) {
        return Act([list, text, then](CSetupPTZRemocon& r) {
            Pick(r.ControlPage(), list, QString::fromLatin1(text));
            then(r);
        });
    };
    // A key on a list of the Control tab, or on the Menu tab's HOME button.
    auto key = [](auto page, Qt::Key k) {
        return Act([page, k](CSetupPTZRemocon& r) {
            QWidget* list = r.ControlPage()->GetDlgItem(Control::kIdPreset);
            QWidget* target = page(r) == r.ControlPage() ? list : Control(page(r), Menu::kIdHome);
            // Enter on a button depends on which widget has the focus, so the target gets it
            // before the key is sent.
            target->setFocus();
            QTest::keyClick(target, k);
        });
    };
    // Rows that change no list leave out the last argument; selected is then empty and its check
    // loop does nothing.
    struct Case {
        Case(const char* n, int t, Act a, std::vector<std::string> q,
             std::vector<std::pair<int, QString>> s = {})
            : name(n), tab(t), act(std::move(a)), queries(std::move(q)), selected(std::move(s)) {}
        const char* name;
        int tab;
        Act act;
        std::vector<std::string> queries;
        std::vector<std::pair<int, QString>> selected;  // a list's entry afterwards
    };
    // Straight moves put the speeds before the move, diagonal ones after it. Z+ sends tele on the
    // Control tab but wide on the Menu tab, so the two pages can't share one expectation. The
    // arrows beside a list wrap round: back from 1 selects and sends 255, forward from 255 selects
    // and sends 1.
    const Case cases[] = {
        {"UP held at PAN 2, TILT 6",
         0,
         pickThen(Control::kIdPanSpeed, "2",
                  pickThen(Control::kIdTiltSpeed, "6", hold(control, Control::kIdUp))),
         {"ch=1&pspd=2&tspd=6&move=up", "ch=1&move=stop"}},
        {"DOWN held at the first speeds",
         0,
         hold(control, Control::kIdDown),
         {"ch=1&pspd=4&tspd=4&move=down", "ch=1&move=stop"}},
        {"LEFT UP held",
         0,
         hold(control, Control::kIdLeftUp),
         {"ch=1&move=upleft&pspd=4&tspd=4", "ch=1&move=stop"}},
        {"RIGHT DOWN held",
         0,
         hold(control, Control::kIdRightDown),
         {"ch=1&move=downright&pspd=4&tspd=4", "ch=1&move=stop"}},
        {"Z+ on Control", 0, hold(control, Control::kIdZoomIn), {"ch=1&zoom=tele", "ch=1&move=stop"}},
        {"Z+ on Menu", 1, hold(menu, Menu::kIdZoomIn), {"ch=1&zoom=wide", "ch=1&move=stop"}},
        {"Z- on Menu", 1, hold(menu, Menu::kIdZoomOut), {"ch=1&zoom=tele", "ch=1&move=stop"}},
        {"F- on Control", 0, hold(control, Control::kIdFocusNear), {"ch=1&focus=near", "ch=1&move=stop"}},
        {"I+ on Menu", 1, hold(menu, Menu::kIdIrisOpen), {"ch=1&iris=open", "ch=1&move=stop"}},
        {"menu pad UP", 1, hold(menu, Menu::kIdUp), {"ch=1&menu=up", "ch=1&move=stop"}},
        {"menu pad LEFT", 1, hold(menu, Menu::kIdLeft), {"ch=1&menu=left", "ch=1&move=stop"}},
        {"a press elsewhere while held repeats the move",
         0,
         [](CSetupPTZRemocon& r) {
             Press(r.ControlPage(), Control::kIdRight);
             // This press goes straight to the page, near its top right corner, while RIGHT is
             // still held. The page sends the held move again, so the device sees two moves and
             // then one stop from the release.
             QTest::mousePress(r.ControlPage(), Qt::LeftButton, {}, QPoint(r.ControlPage()->width() - 2, 2));
             Release(r.ControlPage(), Control::kIdRight);
         },
         {"ch=1&pspd=4&tspd=4&move=right", "ch=1&pspd=4&tspd=4&move=right", "ch=1&move=stop"}},
        {"ENTER", 0, click(control, Control::kIdEnter), {"ch=1&move=enter"}},
        {"preset Go",
         0,
         pickThen(Control::kIdPreset, "9", click(control, Control::kIdPresetGo)),
         {"ch=1&preset=9"}},
        {"tour Go",
         0,
         pickThen(Control::kIdTour, "200", click(control, Control::kIdTourGo)),
         {"ch=1&tour=200"}},
        {"pattern < on 1",
         0,
         click(control, Control::kIdPatternPrevious),
         {"ch=1&pattern=255"},
         {{Control::kIdPattern, "255"}}},
        {"pattern > on 255",
         0,
         pickThen(Control::kIdPattern, "255", click(control, Control::kIdPatternNext)),
         {"ch=1&pattern=1"},
         {{Control::kIdPattern, "1"}}},
        {"auto scan > on 3",
         0,
         pickThen(Control::kIdAutoScan, "3", click(control, Control::kIdAutoScanNext)),
         {"ch=1&ascan=4"},
         {{Control::kIdAutoScan, "4"}}},
        {"tour < on 7",
         0,
         pickThen(Control::kIdTour, "7", click(control, Control::kIdTourPrevious)),
         {"ch=1&tour=6"},
         {{Control::kIdTour, "6"}}},
        {"MENU", 1, click(menu, Menu::kIdMenu), {"ch=1&menu=camera"}},
        {"ESC", 1, click(menu, Menu::kIdEsc), {"ch=1&menu=esc"}},
        {"HOME", 1, click(menu, Menu::kIdHome), {"ch=1&move=home"}},
        {"CTRL On", 1, click(menu, Menu::kIdCtrlOn), {"ch=1&ctrl=1"}},
        {"CTRL Off", 1, click(menu, Menu::kIdCtrlOff), {"ch=1&ctrl=0"}},
        {"PRESET", 1, click(menu, Menu::kIdPreset), {"ch=1&menu=preset"}},
        {"SCAN", 1, click(menu, Menu::kIdScan), {"ch=1&menu=ascan"}},
        {"TOUR", 1, click(menu, Menu::kIdTour), {"ch=1&menu=tour"}},
        {"PATTERN", 1, click(menu, Menu::kIdPattern), {"ch=1&menu=pattern"}},
        {"ALARM", 1, click(menu, Menu::kIdAlarm), {"ch=1&menu=alarm"}},
        {"Escape on Control", 0, key(control, Qt::Key_Escape), {}},
        {"Escape on Menu", 1, key(menu, Qt::Key_Escape), {}},
        {"Enter on a list", 0, key(control, Qt::Key_Return), {}},
        {"Enter on a focused button presses it", 1, key(menu, Qt::Key_Return), {"ch=1&move=home"}},
    };
    Device();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh remote per case starts with its first list entries and the Control tab, so a
        // pick made by one case can't change the next one's query.
        auto remote = Open();
        if (c.tab == 1) SelectTab(*remote, 1);
        c.act(*remote);
        EXPECT_EQ(NewQueries(), c.queries);
        QWidget* page = c.tab == 0 ? static_cast<QWidget*>(remote->ControlPage()) : remote->MenuPage();
        for (const auto& [list, text] : c.selected)
            EXPECT_EQ(Selected(remote->ControlPage(), list), text);
        // Matters most for the Escape and Enter cases, which must neither close the window nor
        // hide its page.
        EXPECT_TRUE(remote->isVisible());
        EXPECT_TRUE(page->isVisible());
        EXPECT_FALSE(c.tab == 0 ? remote->ControlPage()->IsHeld() : remote->MenuPage()->IsHeld());
        EXPECT_TRUE(owner_.messages.empty());
    }
}

// A preset is saved twice per case, once by a direct call and once through the list and button, so
// both routes must obey the same rule about telling the owner.
TEST_F(RemoteWindow, PresetSaveTellsTheOwnerOnlyWhatTheDeviceTook) {
    const struct {
        const char* mode;
        bool withOwner;
        int result;
        bool told;
    } cases[] = {
        {"ok", true, 0, true},
        {"not-found", true, -1, false},  // refused: no preset joins the owner's list
        {"ok", false, 0, false},         // nobody to tell
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + (c.withOwner ? " with owner" : " without owner"));
        // Replaces the device and also resets the fixture's count of requests already read;
        // otherwise the new device's first queries would be skipped.
        Restart(c.mode);
        Owner owner;
        // The owner is local so that messages from one case don't count in the next, and is
        // declared before the remote so that it outlives it.
        auto remote = Open(DeviceInfo(), c.withOwner ? &owner : nullptr);
        EXPECT_EQ(remote->DoPtzControl(PTZ_PRESET_SAVE, 7, 4, 4), c.result);
        Pick(remote->ControlPage(), Control::kIdPreset, QStringLiteral("12"));
        Click(remote->ControlPage(), Control::kIdPresetSave);
        // The device records both commands even when it refuses them, so a missing message comes
        // from the refusal and not from a command that was never sent.
        EXPECT_EQ(NewQueries(), (std::vector<std::string>{"ch=1&presetsave=7", "ch=1&presetsave=12"}));
        using Told = std::vector<std::pair<unsigned, std::intptr_t>>;
        // Message 1324 carries the preset number as its last parameter, here 7 from the call and
        // 12 from the list.
        EXPECT_EQ(owner.messages, (c.told ? Told{{1324, 7}, {1324, 12}} : Told{}));
    }
}

// A value of 0 leaves both speeds as passed. With value 6, pan 3 and tilt 5, UP sends
// pspd=6&tspd=5, LEFT sends pspd=3&tspd=6, and the diagonal DOWN_LEFT ignores the value and sends
// pspd=3&tspd=5.
TEST_F(RemoteWindow, DoPtzControlKeepsTheSpeedsAndSendsOnlyWhatHasAQuery) {
    const struct {
        int action, value, pan, tilt;
        const char* query;  // null: nothing sent
    } cases[] = {
        {PTZ_UP, 0, 3, 5, "ch=1&pspd=3&tspd=5&move=up"},
        {PTZ_UP, 6, 3, 5, "ch=1&pspd=6&tspd=5&move=up"},  // the value replaces the pan speed
        {PTZ_DOWN, 2, 3, 5, "ch=1&pspd=2&tspd=5&move=down"},
        {PTZ_LEFT, 6, 3, 5, "ch=1&pspd=3&tspd=6&move=left"},  // ... and the tilt speed across
        {PTZ_RIGHT, 0, 7, 1, "ch=1&pspd=7&tspd=1&move=right"},
        {PTZ_DOWN_LEFT, 6, 3, 5, "ch=1&move=downleft&pspd=3&tspd=5"},
        {PTZ_UP_RIGHT, 0, 2, 2, "ch=1&move=upright&pspd=2&tspd=2"},
        {PTZ_AUTOSCAN, 17, 4, 4, "ch=1&ascan=17"},
        {PTZ_FOCUS_STOP, 0, 4, 4, "ch=1&focus=stop"},
        {PTZ_ZOOM_STOP, 0, 4, 4, "ch=1&zoom=stop"},
        {PTZ_IRIS_STOP, 0, 4, 4, "ch=1&iris=stop"},
        {PTZ_MENU_ALARM, 0, 4, 4, "ch=1&menu=alarm"},
        {PTZ_MENU_STOP, 0, 4, 4, "ch=1&menu=stop"},
        {PTZ_MENU_ENTER, 0, 4, 4, "ch=1&menu=enter"},
        {PTZ_RAP, 0, 4, 4, nullptr},
        {PTZ_SHORTCUT_ON, 0, 4, 4, nullptr},
        {PTZ_SMART_FOCUS, 0, 4, 4, nullptr},
        {43, 0, 4, 4, nullptr},
        {-1, 0, 4, 4, nullptr},
    };
    // One remote serves all rows, so a speed replaced by one call must not linger: DOWN with value
    // 2 sends pspd=2, and the following LEFT sends its own pan speed of 3.
    auto remote = Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        // Actions without a query, including the unknown numbers 43 and -1, also return 0, so
        // success alone doesn't show that something was sent; the next check does.
        EXPECT_EQ(remote->DoPtzControl(c.action, c.value, c.pan, c.tilt), 0);
        EXPECT_EQ(NewQueries(), c.query ? std::vector<std::string>{c.query} : std::vector<std::string>{});
    }
}

}  // namespace remote_window_test
