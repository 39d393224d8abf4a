// The flat popup menu: its layout, where it shows, and how presses, releases
// and typed characters end it (or do not).

#include <QFontMetrics>
#include <QScreen>
#include <QTimer>

#include <functional>

#include "nvr/controls/fpm_menu.h"
#include "tests/nvr/controls_fixture.h"

namespace fpm_menu_test {

using namespace nvr;

// Opens a real popup menu and feeds it synthetic mouse and key events to check its geometry, its
// highlight and the id it reports. SetUp builds a menu of five items; a test hands its events to
// TrackWith as a callback, which runs while Track blocks, and then looks at the id that Track
// returned. The ids are nonzero because 0 is the result when the menu ends without a choice. The
// click points in the fixture depend on the positions that SetUp's items take, so the two must
// change together.
constexpr int kRed = 11;
constexpr int kGreen = 12;
constexpr int kGrey = 13;
constexpr int kBlue = 14;

class FpmMenuTest : public nvrtest::ControlsTest {
protected:
    void SetUp() override {
        nvrtest::ControlsTest::SetUp();
        ASSERT_TRUE(menu.Prepare());
        menu.AppendItem(0, QStringLiteral("&Red"), kRed);                         // top 5
        menu.AppendItem(kMenuSeparator, QString(), 0);                            // top 25
        menu.AppendItem(kMenuBold, QStringLiteral("&Green and longer"), kGreen);  // top 32
        menu.AppendItem(kMenuDisabled, QStringLiteral("Gr&ey"), kGrey);           // top 52
        menu.AppendItem(kMenuNoHighlight, QStringLiteral("&Blue"), kBlue);        // top 72
    }

    // Shows the menu at the point and runs drive inside its loop; the id it
    // returned. drive must end the menu.
    int TrackWith(QPoint at, const std::function<void(QWidget*)>& drive) {
        // The timer is queued before Track starts its loop, so the callback runs inside that loop.
        // drive is copied into the lambda, and whatever it captured by reference is still alive
        // because Track has not returned yet.
        QTimer::singleShot(0, [this, drive] {
            QWidget* window = menu.Window();
            ASSERT_NE(window, nullptr);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
            drive(window);
            // The window is asked for again because it may be gone once the menu has ended. A
            // drive that left the menu open counts as a failure, and the click outside lets Track
            // return instead of blocking the run.
            if (menu.Window() != nullptr && menu.Window()->isVisible()) {
                ADD_FAILURE() << "the menu is still open";
                Click(window, {-20, -20});
            }
        });
        return menu.Track(at.x(), at.y());
    }
    void Click(QWidget* window, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        // The pointer moves first, so press and release happen over the item under test. Points
        // are relative to the menu's window: {-20, -20} lies outside it.
        QTest::mouseMove(window->windowHandle(), at);
        QTest::mousePress(window->windowHandle(), button, {}, at);
        QTest::mouseRelease(window->windowHandle(), button, {}, at);
    }
    static bool Open(QWidget* window) { return window->isVisible(); }

    CFpmMenu menu;
    // The y values fall within the items' rows: 12 in 5 to 24, 27 in 25 to 31, 40 in 32 to 51, 60
    // in 52 to 71 and 80 in 72 to 91.
    const QPoint red{40, 12};
    const QPoint separator{40, 27};
    const QPoint green{40, 40};
    const QPoint grey{40, 60};
    const QPoint blue{40, 80};
};

TEST_F(FpmMenuTest, LaysOutAndShowsAtThePointGiven) {
    const QFontMetrics bold(menu.BoldFont());
    const int widest = bold.size(Qt::TextShowMnemonic, QStringLiteral("&Green and longer")).width();
    EXPECT_EQ(menu.NormalFont().family(), QString::fromLatin1(CFpmMenu::kDefaultFace));
    EXPECT_TRUE(menu.BoldFont().bold());

    // Near the screen's corner: placed there all the same, not pulled in.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // On a 1920 by 1080 screen at the origin the second point is (1899, 1059), so the menu must
    // run past both edges.
    for (QPoint at : {QPoint(300, 200), screen.bottomRight() - QPoint(20, 20)}) {
        const int chosen = TrackWith(at, [&](QWidget* window) {
            // The last item ends at 72 + 20 = 92.
            EXPECT_EQ(window->geometry(), QRect(at, QSize(widest + 49, 92 + 2)));
            Click(window, {-5, -5});
        });
        EXPECT_EQ(chosen, 0);
    }
    const std::vector<FpmMenuItem>& items = menu.Items();
    // A top is the previous top plus the previous height: 5 + 20 = 25, then 25 + 7 = 32 after the
    // separator. Both arrays need an entry for each item that SetUp appends.
    const int tops[] = {5, 25, 32, 52, 72};
    const int heights[] = {20, 7, 20, 20, 20};
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].top, tops[i]) << i;
        EXPECT_EQ(items[i].height, heights[i]) << i;
    }
}

TEST_F(FpmMenuTest, ReleasesChooseOnlyEnabledItemsWithAnId) {
    struct Case {
        const char* name;
        QPoint at;
        Qt::MouseButton button;
        bool closes;
        int id;
    };
    const Case cases[] = {
        {"item", red, Qt::LeftButton, true, kRed},
        {"bold item, right button", green, Qt::RightButton, true, kGreen},
        {"separator", separator, Qt::LeftButton, false, 0},
        {"disabled item", grey, Qt::LeftButton, false, 0},
        {"item never highlighted", blue, Qt::LeftButton, false, 0},
        {"inside the 2-pixel margin", {1, 12}, Qt::LeftButton, true, 0},
        {"outside", {-30, 12}, Qt::LeftButton, true, 0},
        {"outside, right button", {400, 12}, Qt::RightButton, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool stayed = false;
        const int chosen = TrackWith({300, 200}, [&](QWidget* window) {
            Click(window, c.at, c.button);
            stayed = Open(window);
            // The click on red ends a menu that ignored the first click, and kRed as the result
            // shows that it still takes a choice afterwards.
            if (stayed) Click(window, red);
        });
        EXPECT_EQ(stayed, !c.closes);
        EXPECT_EQ(chosen, c.closes ? c.id : kRed);
    }
}

TEST_F(FpmMenuTest, TheReleaseOfAButtonAlreadyDownIsIgnoredOnce) {
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
        // The press that opened the menu, still held when it shows.
        QTest::mousePress(parent->windowHandle(), button, {}, {50, 50});
        bool stayed = false;
        const int chosen = TrackWith({300, 200}, [&](QWidget* window) {
            // Green is enabled, so an ordinary release here would choose it. The menu staying open
            // shows that the release was skipped, and the full click with the same button shows
            // that the next one counts.
            QTest::mouseMove(window->windowHandle(), green);
            QTest::mouseRelease(window->windowHandle(), button, {}, green);
            stayed = Open(window);
            Click(window, red, button);
        });
        EXPECT_TRUE(stayed) << button;
        EXPECT_EQ(chosen, kRed) << button;
    }
}

TEST_F(FpmMenuTest, ATypedCharacterChoosesTheItemWithThatMnemonic) {
    menu.Prepare();
    // The cases count positions in this list, not in SetUp's: r, e and x are its mnemonics.
    menu.AppendItem(0, QStringLiteral("&red"), kRed);
    menu.AppendItem(0, QStringLiteral("&eat"), kGreen);
    menu.AppendItem(kMenuDisabled, QStringLiteral("&x-ray"), kGrey);
    struct Case {
        const char* name;
        std::vector<char> typed;
        int id;
    };
    // Letter case does not matter: E finds "&eat" and R finds "&red". A character that chooses
    // nothing must leave the menu open, or the second one typed would never arrive.
    const Case cases[] = {
        {"E chooses the second", {'E'}, kGreen},
        {"r chooses the first", {'r'}, kRed},
        {"no such mnemonic, then e", {'q', 'e'}, kGreen},
        {"a disabled item's mnemonic, then R", {'x', 'R'}, kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int chosen = TrackWith({300, 200}, [&](QWidget* window) {
            for (char key : c.typed)
                QTest::keyClick(window->windowHandle(), key);
        });
        EXPECT_EQ(chosen, c.id);
    }
}

TEST_F(FpmMenuTest, NeitherArrowsNorEscapeDoAnything) {
    bool stayed = false;
    const int chosen = TrackWith({300, 200}, [&](QWidget* window) {
        // Down and then Return would pick an item in a menu with keyboard navigation.
        for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Down, Qt::Key_Up, Qt::Key_Return, Qt::Key_Space})
            QTest::keyClick(window->windowHandle(), key);
        stayed = Open(window);
        Click(window, green);
    });
    EXPECT_TRUE(stayed);
    EXPECT_EQ(chosen, kGreen);
}

TEST_F(FpmMenuTest, HoverLightsTheItemUnderThePointer) {
    TrackWith({300, 200}, [&](QWidget* window) {
        const QColor highlight = QApplication::palette().color(QPalette::Highlight);
        // grab() paints the widget afresh, so the count shows the hover state without waiting for
        // a paint event.
        auto lit = [&] {
            return nvrtest::CountColor(window->grab().toImage().convertToFormat(QImage::Format_RGB32),
                                       highlight);
        };
        EXPECT_EQ(lit(), 0);
        QTest::mouseMove(window->windowHandle(), red);
        EXPECT_GT(lit(), 20 * 10) << "the hot item";
        // Going from red straight to grey also checks that the old highlight is taken away.
        QTest::mouseMove(window->windowHandle(), grey);
        EXPECT_EQ(lit(), 0) << "a disabled item is hot but not lit";
        QTest::mouseMove(window->windowHandle(), blue);
        EXPECT_EQ(lit(), 0) << "an item never highlighted";
        Click(window, {-5, -5});
    });
}

}  // namespace fpm_menu_test
