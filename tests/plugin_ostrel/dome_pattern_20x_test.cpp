// "Pattern" of the 20x dome ("M1" with "D_D"): the list as made and loaded,
// recording with the remote beside the page, deleting, the title edit of six
// letters, digits or blanks sent with Enter, the list's focus closing it
// unsent, the empty save, and the remote's connection over TLS and through
// tinyproxy.

#include "plugin/framework/cell_list.h"
#include "plugin/ostrel/restricted_edits.h"
#include "plugin/ostrel/setup_dome_pattern_20x.h"
#include "plugin/ptz_remote/setup_ptz_remocon.h"
#include "ptz/ptz_types.h"
#include "tests/doubles/live_calls_double.h"
#include "tests/plugin_ostrel/ostrel_dome_fixture.h"
#include "tests/plugin_pages/dome_remote_check.h"
#include "tests/plugin_pages/window_focus.h"

#include <QHeaderView>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace dome_pattern_20x_test {

using ostrel::CSetupDomePattern20x;
using setup::CSetupDomePattern;
using setuptest::Values;

constexpr const char* kPatternPath = "/ptz/pattern.php";

Values PatternValues() {
    return {{"pattern_1_title", "HOME"}, {"pattern_1_sec", "8"},    {"pattern_1_percent", "20"},
            {"pattern_3_title", "ABC"},  {"pattern_3_sec", "12.5"}, {"pattern_3_percent", "40"}};
}

class OstrelDomePattern20x : public setuptest::OstrelDomeTest {
public:
    using OstrelDomeTest::Device;
    using OstrelDomeTest::Shown;
    void ClickRecord() { ClickCell(0, CSetupDomePattern::kColumnRecord); }

protected:
    CSetupDomePattern20x* OpenPattern(const setuptest::DeviceSpec& spec) {
        CSetupDomePattern20x* page = OpenDomeTab<CSetupDomePattern20x>(spec, "Pattern");
        // The window is larger than the test screen and opens centred, its page's top above the
        // screen; the window system would push a remote placed there down onto the screen.
        if (page) MoveWindowTo({Dialog().x(), Dialog().y() - page->mapToGlobal(QPoint()).y() + 20});
        return page;
    }
    CSetupDomePattern20x* OpenPattern() {
        return OpenPattern(DomeSpec("D_D", kPatternPath, PatternValues()));
    }
    CSetupDomePattern20x* Page() const { return Shown<CSetupDomePattern20x>(); }
    setup::CGridList* List() const { return Page()->List(); }
    QString Cell(int row, int column) const { return List()->GetItemText(row, column); }
    QStringList Row(int row) const {
        QStringList texts;
        for (int column = 0; column < 6; ++column)
            texts << Cell(row, column);
        return texts;
    }
    ostrel::CAllowEdit* Editor() const {
        return Page()->Item<ostrel::CAllowEdit>(CSetupDomePattern::kOstrelIdTitleBox);
    }
    QWidget* FocusButton() const { return Page()->GetDlgItem(CSetupDomePattern::kOstrelIdFocusPark); }
    QPoint CellCentre(int row, int column) const {
        const QRect rowRect = List()->visualItemRect(List()->topLevelItem(row));
        return {List()->columnViewportPosition(column) + List()->columnWidth(column) / 2,
                rowRect.center().y()};
    }
    void ClickCell(int row, int column) {
        QTest::mouseClick(List()->viewport(), Qt::LeftButton, Qt::NoModifier, CellCentre(row, column));
    }
    std::vector<std::string> Actions() { return Device().Bodies(kPatternPath, "app=set&method"); }
    // The widget its window gives the keys to once active: which window the
    // platform activates, and when, is the machine's business, not the page's.
    static bool HasWindowFocus(QWidget* widget) { return widget->window()->focusWidget() == widget; }
    // The focus went to button 3535, 30 pixels beyond the page's right and bottom edges.
    ::testing::AssertionResult FocusParked() const {
        const QPoint at = Page()->mapToGlobal(QPoint(Page()->width() + 30, Page()->height() + 30));
        if (FocusButton()->pos() != at)
            return ::testing::AssertionFailure()
                   << "the button is at " << FocusButton()->x() << "," << FocusButton()->y();
        if (!HasWindowFocus(FocusButton())) return ::testing::AssertionFailure() << "the focus is elsewhere";
        return ::testing::AssertionSuccess();
    }
    doubles::LiveCallsRecorder live_;
};

TEST_F(OstrelDomePattern20x, TheListIsMadeAndLoadedAsTheDeviceSays) {
    // A load the device refuses keeps the rows as they were made.
    auto refused = DomeSpec("D_D", kPatternPath, PatternValues());
    refused.pages.back().getRes = 500;
    CSetupDomePattern20x* page = OpenPattern(refused);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Template().id, 3025);
    EXPECT_EQ(page->PageId(), 78);
    EXPECT_NE(page->GetDlgItem(CSetupDomePattern20x::kIdFrame), nullptr);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].mainInstruction, "Can not load setup information.");
    const QStringList headers = {"      No.", "Title", "Pattern", "Sec", "%", "Del"};
    const int widths[] = {85, 115, 85, 85, 85, 85};
    for (int column = 0; column < 6; ++column) {
        EXPECT_EQ(List()->headerItem()->text(column), headers[column]);
        EXPECT_EQ(List()->columnWidth(column), widths[column]);
        EXPECT_EQ(List()->headerItem()->textAlignment(column) & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    }
    ASSERT_EQ(List()->GetItemCount(), 8);
    EXPECT_EQ(Row(0), (QStringList{"      1", "P01", "Set", "0", "0.0", "X"}));
    EXPECT_EQ(Row(7), (QStringList{"      8", "P08", "Set", "0", "0.0", "X"}));
    EXPECT_TRUE(List()->HasGridLines());
    EXPECT_EQ(List()->font().pixelSize(), 16);
    EXPECT_EQ(List()->font().family(), "Tahoma");
    ASSERT_NE(Editor(), nullptr);
    EXPECT_TRUE(Editor()->isHidden());
    EXPECT_EQ(Editor()->TypingLimit(), 6);
    EXPECT_TRUE(HasWindowFocus(List())) << "the list has the focus from the start";

    // The device's patterns fill title, seconds and percent; a missing key leaves the cell empty.
    prompts.clear();
    ASSERT_NE(OpenPattern(), nullptr);
    EXPECT_EQ(Row(0), (QStringList{"      1", "HOME", "Set", "8", "20", "X"}));
    EXPECT_EQ(Row(1), (QStringList{"      2", "", "Set", "", "", "X"}));
    EXPECT_EQ(Row(2), (QStringList{"      3", "ABC", "Set", "12.5", "40", "X"}));
    EXPECT_TRUE(prompts.empty());
    // Save posts an empty query; Cancel reads the device again.
    auto emptyBodies = [&] {
        const std::vector<std::string> bodies = Device().Bodies(kPatternPath, "");
        return std::count(bodies.begin(), bodies.end(), "");
    };
    const auto empty = emptyBodies();
    Save();
    EXPECT_EQ(emptyBodies(), empty + 1);
    EXPECT_TRUE(Actions().empty());
    const size_t loads = Count(kPatternPath, "app=get");
    Cancel();
    EXPECT_EQ(Count(kPatternPath, "app=get"), loads + 1);
    EXPECT_TRUE(prompts.empty());
}

TEST_F(OstrelDomePattern20x, SetRecordsWithTheRemoteBesideThePageAndDoneEndsIt) {
    auto spec = DomeSpec("D_D", kPatternPath, PatternValues());
    spec.pages.back().Method("end_pattern", "res=200&sec=20.5&percent=62.0");
    CSetupDomePattern20x* page = OpenPattern(spec);
    ASSERT_NE(page, nullptr);
    ClickCell(1, 2);
    EXPECT_EQ(Actions(), std::vector<std::string>{"app=set&method=start_pattern&pattern_number=2"});
    setup::CSetupPTZRemocon* remote = page->Remote();
    ASSERT_TRUE(setuptest::RemoteShownBeside(remote, *page));
    EXPECT_EQ(remote->Template().id, 3018);
    EXPECT_EQ(remote->windowTitle(), "PTZ Control");
    EXPECT_FALSE(remote->windowFlags() & Qt::WindowCloseButtonHint) << "a fixed window";
    EXPECT_EQ(Cell(1, 2), "Done");
    EXPECT_TRUE(FocusParked());

    // One recording at a time: another "Set" sends nothing while the remote is up.
    ClickCell(4, 2);
    EXPECT_EQ(Actions().size(), 1u);
    EXPECT_EQ(Cell(4, 2), "Set");

    ClickCell(1, 2);
    EXPECT_EQ(Actions().back(), "app=set&method=end_pattern&pattern_number=2");
    EXPECT_FALSE(remote->isVisible());
    EXPECT_EQ(Row(1), (QStringList{"      2", "", "Set", "20.5", "62.0", "X"}));
    EXPECT_TRUE(FocusParked());
    EXPECT_TRUE(prompts.empty());
}

TEST_F(OstrelDomePattern20x, HidingThePageDropsTheRemoteAndADoneWithoutItSendsNothing) {
    CSetupDomePattern20x* page = OpenPattern();
    ASSERT_NE(page, nullptr);
    ClickCell(0, 2);
    ASSERT_NE(page->Remote(), nullptr);
    EXPECT_EQ(Cell(0, 2), "Done");
    SelectTab("Home");
    EXPECT_EQ(page->Remote(), nullptr);
    SelectTab("Pattern");
    // The load leaves the record column alone; with no remote up, "Done" does nothing.
    EXPECT_EQ(Cell(0, 2), "Done");
    const size_t actions = Actions().size();
    ClickCell(0, 2);
    EXPECT_EQ(Actions().size(), actions);
    EXPECT_EQ(page->Remote(), nullptr);
    // Another row's "Set" makes a new remote.
    ClickCell(5, 2);
    EXPECT_EQ(Actions().back(), "app=set&method=start_pattern&pattern_number=6");
    EXPECT_TRUE(setuptest::RemoteShownBeside(page->Remote(), *page));
    EXPECT_TRUE(prompts.empty());
}

TEST_F(OstrelDomePattern20x, RefusedActionsChangeNothingAndSayNothing) {
    auto spec = DomeSpec("D_D", kPatternPath, PatternValues());
    spec.pages.back().MethodRes("start_pattern", 500).MethodRes("delete", 500);
    CSetupDomePattern20x* page = OpenPattern(spec);
    ASSERT_NE(page, nullptr);
    ClickCell(2, 2);
    EXPECT_EQ(Actions().back(), "app=set&method=start_pattern&pattern_number=3");
    EXPECT_EQ(Cell(2, 2), "Set");
    // No recording runs, so the remote does not stay up to refuse the next "Set".
    ASSERT_NE(page->Remote(), nullptr);
    EXPECT_FALSE(page->Remote()->isVisible());
    ClickCell(2, 2);
    EXPECT_EQ(Actions().size(), 2u);
    ClickCell(2, 5);
    EXPECT_EQ(Actions().back(), "app=set&method=delete&pattern_number=3");
    EXPECT_EQ(Row(2), (QStringList{"      3", "ABC", "Set", "12.5", "40", "X"}));
    EXPECT_TRUE(prompts.empty());
}

TEST_F(OstrelDomePattern20x, DeleteResetsSecondsAndPercentAndKeepsTheTitle) {
    Values values = PatternValues();
    values.insert(values.end(),
                  {{"pattern_5_title", "LOOP"}, {"pattern_5_sec", "30"}, {"pattern_5_percent", "90"}});
    ASSERT_NE(OpenPattern(DomeSpec("D_D", kPatternPath, values)), nullptr);
    for (int column : {0, 3, 4})
        ClickCell(4, column);
    EXPECT_TRUE(Actions().empty());
    ClickCell(4, 5);
    EXPECT_EQ(Actions(), std::vector<std::string>{"app=set&method=delete&pattern_number=5"});
    EXPECT_EQ(Row(4), (QStringList{"      5", "LOOP", "Set", "0", "0.0", "X"}));
}

TEST_F(OstrelDomePattern20x, ATitleOfSixLettersDigitsOrBlanksGoesWithEnter) {
    auto spec = DomeSpec("D_D", kPatternPath, PatternValues());
    spec.pages.back().Reply("app=set&method=set_title&pattern_number=3&title=NO", "res=500");
    CSetupDomePattern20x* page = OpenPattern(spec);
    ASSERT_NE(page, nullptr);
    ClickCell(0, 1);
    ASSERT_TRUE(Editor()->isVisible());
    EXPECT_EQ(Editor()->text(), "HOME");
    EXPECT_EQ(Editor()->selectedText(), "HOME");
    EXPECT_TRUE(HasWindowFocus(Editor()));
    // Over the cell: the list's place + the cell + 1 pixel, the cell's size.
    const QRect row = List()->visualItemRect(List()->topLevelItem(0));
    const QPoint cell = List()->viewport()->mapTo(page, QPoint(List()->columnViewportPosition(1), row.top()));
    EXPECT_EQ(Editor()->geometry(), QRect(cell + QPoint(1, 1), QSize(List()->columnWidth(1), row.height())));
    // A seventh character and anything but letters, digits and blanks are refused; case stays.
    TypeInto(Editor(), "a-b 1%c2X");
    EXPECT_EQ(Editor()->text(), "ab 1c2");
    QTest::keyClick(Editor(), Qt::Key_Return);
    EXPECT_EQ(Actions().back(), "app=set&method=set_title&pattern_number=1&title=ab 1c2");
    EXPECT_TRUE(Editor()->isHidden());
    EXPECT_EQ(Cell(0, 1), "ab 1c2");

    // Refused: the editor stays open and the cell shows what was typed.
    ClickCell(2, 1);
    TypeInto(Editor(), "NO");
    QTest::keyClick(Editor(), Qt::Key_Return);
    EXPECT_EQ(Actions().back(), "app=set&method=set_title&pattern_number=3&title=NO");
    EXPECT_TRUE(Editor()->isVisible());
    EXPECT_EQ(Cell(2, 1), "NO");
    // A second Enter sends it again (the device takes it now).
    QTest::keyClick(Editor(), Qt::Key_Return);
    EXPECT_EQ(Actions().size(), 3u);
    EXPECT_TRUE(Editor()->isHidden());

    // A click into the list closes the editor without sending and parks the focus.
    ClickCell(1, 1);
    ASSERT_TRUE(Editor()->isVisible());
    TypeInto(Editor(), "XYZ");
    // A user's click lands in an active window whose editor has the keys, so the
    // list it hits takes the focus; a loaded machine may not have activated the
    // window yet, or the page's popup message may have taken the activation.
    ASSERT_TRUE(setuptest::FocusInActiveWindow(Dialog(), Editor()));
    ClickCell(3, 0);
    EXPECT_TRUE(Editor()->isHidden());
    EXPECT_EQ(Actions().size(), 3u);
    EXPECT_EQ(Cell(1, 1), "");
    EXPECT_TRUE(FocusParked());
    EXPECT_TRUE(prompts.empty());
}

// "Set" on the first row, then "up" on its remote: the request the device got for it.
std::optional<setuptest::Request> UpThroughTheRemote(OstrelDomePattern20x& test) {
    test.ClickRecord();
    setup::CSetupPTZRemocon* remote = test.Shown<CSetupDomePattern20x>()->Remote();
    if (!remote || remote->Client()->IsConnected() != 1) return std::nullopt;
    if (remote->DoPtzControl(PTZ_UP, 0, 4, 4) != 0) return std::nullopt;
    std::optional<setuptest::Request> up;
    for (const setuptest::Request& request : test.Device().Requests())
        if (request.path == "/ptz/control.php") up = request;
    return up;
}

TEST_F(OstrelDomePattern20x, TheRemoteTalksTlsOnTheHttpsPortAndGoesThroughTheProxy) {
    {
        SCOPED_TRACE("TLS");
        setuptest::Certificate certificate(Dir());
        auto spec = DomeSpec("D_D", kPatternPath, PatternValues());
        spec.tls = &certificate;
        // Nobody listens on the HTTP port.
        spec.Set("https_port", "{port}").Set("http_port", std::to_string(testsupport::FreeTcpPort()));
        ASSERT_NE(OpenPattern(spec), nullptr);
        ASSERT_EQ(Dialog().Connection().https, 1);
        const std::optional<setuptest::Request> up = UpThroughTheRemote(*this);
        ASSERT_TRUE(up);
        EXPECT_EQ(up->target, "/ptz/control.php?ch=1&pspd=4&tspd=4&move=up");
        Dialog().DestroySetupWindow();
    }
    {
        SCOPED_TRACE("tinyproxy");
        ASSERT_NE(OpenPattern(), nullptr);
        protocol_test::Tinyproxy proxy(Dir(), {Device().Port()}, "puser ppass");
        Dialog().SetProxy(QStringLiteral("127.0.0.1"), proxy.Port(), QStringLiteral("puser"),
                          QStringLiteral("ppass"));
        const std::optional<setuptest::Request> up = UpThroughTheRemote(*this);
        ASSERT_TRUE(up);
        EXPECT_NE(up->head.find("Authorization: Basic YWRtaW46MTIzNA=="), std::string::npos);
        EXPECT_EQ(Actions().back(), "app=set&method=start_pattern&pattern_number=1");
        EXPECT_NE(proxy.Log().find("CONNECT"), std::string::npos) << proxy.Log();
        Dialog().DestroySetupWindow();
    }
}

}  // namespace dome_pattern_20x_test
