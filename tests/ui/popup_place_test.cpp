// Where a pop-up goes for its window: beside it where the screen has room,
// else over none of its title bar and the least of the rest, always whole on
// the screen; and a shown pop-up moved there.

#include "platform/ui/popup_place.h"

#include "tests/ui/fit_checks.h"
#include "tests/ui/gui_test.h"

#include <QDialog>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace popup_place_test {

const QRect kScreen(0, 0, 1280, 800);
const QSize kRemote(378, 602);  // the Ostrel remote with a thin frame

long long Covered(const QRect& a, const QRect& b) {
    const QRect both = a.intersected(b);
    return both.isEmpty() ? 0 : static_cast<long long>(both.width()) * both.height();
}

TEST(PopupPlace, BesideWhereThereIsRoomElseOverTheLeastAndNeverTheTitleBar) {
    const struct {
        const char* what;
        QRect frame;
        QPoint expected;  // (-1, -1): no free place, only the rules below
    } cases[] = {
        {"room on the right", {100, 50, 700, 500}, {800, 50}},
        {"at the right edge: the left", {600, 100, 680, 500}, {222, 100}},
        {"low on the right: lifted to stay whole", {200, 400, 500, 300}, {700, 198}},
        {"wide, room below", {0, 0, 1280, 190}, {902, 190}},
        {"the whole screen", {0, 0, 1280, 800}, {-1, -1}},
        {"wide and tall, in the middle", {40, 60, 1200, 700}, {-1, -1}},
    };
    for (const auto& c : cases) {
        const QRect client = c.frame.adjusted(1, 25, -1, -1);
        const QRect place = ui::PopupPlace(c.frame, client, kRemote, kScreen);
        EXPECT_EQ(place.size(), kRemote) << c.what;
        EXPECT_TRUE(kScreen.contains(place)) << c.what;
        EXPECT_FALSE(place.intersects(ui::TitleBarBand(c.frame, client))) << c.what;
        if (c.expected != QPoint(-1, -1)) {
            EXPECT_EQ(place.topLeft(), c.expected) << c.what;
            EXPECT_FALSE(place.intersects(c.frame)) << c.what;
            continue;
        }
        // No place covers less of the window's client area below its title bar.
        for (int x = 0; x + kRemote.width() <= kScreen.width(); x += 8)
            for (int y = ui::TitleBarBand(c.frame, client).bottom() + 1;
                 y + kRemote.height() <= kScreen.height(); y += 8)
                ASSERT_LE(Covered(place, c.frame), Covered(QRect(QPoint(x, y), kRemote), c.frame))
                    << c.what << " at " << x << "," << y;
    }
    // Larger than the screen: its top-left corner, where its title bar can be reached.
    EXPECT_EQ(ui::PopupPlace({0, 0, 300, 200}, {1, 25, 298, 174}, QSize(2000, 1000), kScreen).topLeft(),
              QPoint(0, 0));
}

TEST(PopupPlace, TheTitleBarIsTheFrameAboveTheClientAreaAndAtLeastTheAssumedHeight) {
    EXPECT_EQ(ui::TitleBarBand({10, 20, 300, 200}, {11, 50, 298, 169}), QRect(10, 20, 300, 30));
    EXPECT_EQ(ui::TitleBarBand({10, 20, 300, 200}, {11, 60, 298, 159}), QRect(10, 20, 300, 40));
    EXPECT_EQ(ui::TitleBarBand({10, 20, 300, 200}, {10, 20, 300, 200}),
              QRect(10, 20, 300, ui::kAssumedTitleBarHeight));
}

TEST(PopupPlace, APopupOfAWindowIsMovedBesideIt) {
    guitest::App();
    QWidget window;
    window.resize(400, 300);
    const QRect free = window.screen()->availableGeometry();
    QDialog popup(&window);
    popup.resize(200, 250);
    for (const QPoint at : {free.topLeft(), QPoint(free.right() - 400, free.top() + 40)}) {
        window.move(at);
        window.show();
        ui::PlacePopupBeside(popup, window);
        popup.show();
        std::vector<std::string> faults;
        guitest::CheckPopupBeside(&popup, &window, faults);
        EXPECT_TRUE(faults.empty()) << guitest::FaultLines(faults);
        EXPECT_EQ(guitest::ShownPopups(&window), std::vector<const QWidget*>{&popup});
        popup.hide();
    }
}

}  // namespace popup_place_test
