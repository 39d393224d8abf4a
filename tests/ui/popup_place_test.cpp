// Where a pop-up goes for its window: beside it where the screen has room,
// else over none of its title bar and the least of the rest, always whole on
// the screen; and a shown pop-up moved there.

#include "platform/ui/popup_place.h"

#include "tests/ui/fit_checks.h"
#include "tests/ui/gui_test.h"

#include <QDialog>
#include <QGroupBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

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

size_t CoveredControls(const QRect& place, const std::vector<QRect>& controls) {
    return static_cast<size_t>(
        std::count_if(controls.begin(), controls.end(), [&](const QRect& c) { return place.intersects(c); }));
}

// Where neither side of the window has room: over the fewest of its controls, whatever area that takes.
TEST(PopupPlace, WithoutRoomBesideItCoversTheFewestControls) {
    const struct {
        const char* what;
        QRect screen;
        QRect frame;
        std::vector<QRect> controls;
        size_t covered;   // the fewest any place covers
        int freeControl;  // the control it must leave free (-1: none named)
    } cases[] = {
        // A 957-pixel window on a 1600-pixel screen: its right side has the picture, the page's
        // Delete and the window's Cancel one above the other; the left side only the tree.
        {"narrow sides: the tree rather than Cancel",
         {0, 0, 1600, 1000},
         {320, 60, 958, 860},
         {{322, 92, 200, 820},
          {540, 92, 732, 510},
          {1180, 620, 92, 26},
          {1100, 880, 80, 26},
          {1190, 880, 82, 26}},
         1,
         4},
        // Filling the screen: the one gap tall enough lies below the picture, right of the list.
        {"a gap between the controls",
         {0, 0, 1280, 800},
         {0, 0, 1280, 800},
         {{4, 40, 600, 740}, {700, 40, 570, 110}, {1100, 770, 80, 24}, {1190, 770, 82, 24}},
         0,
         -1},
        // Nowhere free of controls: still off the title bar and whole on the screen.
        {"controls everywhere",
         {0, 0, 1280, 800},
         {0, 0, 1280, 800},
         {{0, 30, 640, 385}, {640, 30, 640, 385}, {0, 415, 640, 385}, {640, 415, 640, 385}},
         2,
         -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QRect client = c.frame.adjusted(1, 30, -1, -1);
        const QRect title = ui::TitleBarBand(c.frame, client);
        const QRect place = ui::PopupPlace(c.frame, client, kRemote, c.screen, c.controls);
        EXPECT_EQ(place.size(), kRemote);
        EXPECT_TRUE(c.screen.contains(place));
        EXPECT_FALSE(place.intersects(title));
        EXPECT_EQ(CoveredControls(place, c.controls), c.covered);
        if (c.freeControl >= 0) {
            EXPECT_FALSE(place.intersects(c.controls[c.freeControl]));
        }
        // No place off the title bar covers fewer.
        for (int x = c.screen.left(); x + kRemote.width() <= c.screen.right() + 1; x += 2)
            for (int y = c.screen.top(); y + kRemote.height() <= c.screen.bottom() + 1; y += 2) {
                const QRect other(QPoint(x, y), kRemote);
                if (!other.intersects(title)) {
                    ASSERT_GE(CoveredControls(other, c.controls), c.covered) << x << "," << y;
                }
            }
    }
}

// Where no place beside the window is free: over no control but the page tree's blank part below its rows
// where the screen allows; else, as before, over the fewest.
TEST(PopupPlace, WithoutRoomBesideItLiesOverTheTreesBlankPartOnly) {
    // A window low on the screen, too wide for the pop-up on either side: the nearest place covers the top
    // of its tree, where the rows are.
    const QRect screen(0, 0, 1600, 1000);
    const QRect frame(320, 140, 958, 860);
    const QRect client = frame.adjusted(1, 30, -1, -1);
    const std::vector<QRect> controls = {{322, 172, 200, 820},
                                         {540, 172, 732, 510},
                                         {1180, 700, 92, 26},
                                         {1100, 960, 80, 26},
                                         {1190, 960, 82, 26}};
    const struct {
        const char* what;
        std::vector<QRect> blank;
        bool onlyBlank;  // a place over the blank part alone exists
    } cases[] = {
        {"rows in the tree's top quarter", {{322, 380, 200, 612}}, true},
        {"rows down to where the pop-up no longer fits below them", {{322, 420, 200, 572}}, false},
        {"no blank part", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QRect place = ui::PopupPlace(frame, client, kRemote, screen, controls, c.blank);
        EXPECT_EQ(place.size(), kRemote);
        EXPECT_TRUE(screen.contains(place));
        EXPECT_FALSE(place.intersects(ui::TitleBarBand(frame, client)));
        if (c.onlyBlank) {
            for (const QRect& control : controls) {
                const QRect both = place.intersected(control);
                EXPECT_TRUE(both.isEmpty() || c.blank.front().contains(both))
                    << "over the control at " << control.x() << "," << control.y();
            }
        } else {
            EXPECT_EQ(CoveredControls(place, controls), 1u);
            EXPECT_FALSE(place.intersects(controls[4])) << "over Cancel";
        }
    }
}

size_t RowsCovered(const QRect& place, const std::vector<QRect>& rows) {
    return CoveredControls(place, rows);
}

// The Ostrel setup window (959 x 886) and its dome remote (420 x 576) on a 1600 x 1000 screen, the page
// tree counted by its rows: beside the window where a side has room; else over the tree's blank part
// only; with rows down to where the remote no longer fits below them, over the tree alone and the fewest
// of its last rows, never a page control.
TEST(PopupPlace, TheRemoteGoesBesideItsWindowElseBelowTheTreesRowsElseOverTheFewestRows) {
    const QRect screen(0, 0, 1600, 1000);
    const QSize remote(420, 576);
    const struct {
        const char* what;
        int windowX;
        int windowY;      // the frame's top; it is 890 high, or down to the screen's bottom from 0
        int rowCount;     // 21-pixel rows from the tree's top
        bool free;        // over nothing of the window but the tree's blank part
        size_t rowsLeft;  // the fewest rows any place covers (checked on every place)
    } cases[] = {
        {"room on the left", 520, 81, 16, true, 0},
        {"room on the right", 100, 81, 16, true, 0},
        {"no room beside it, few rows", 322, 81, 5, true, 0},
        {"no room beside it, a full tree (the walk)", 322, 81, 16, false, 2},
        {"as tall as the screen, a full tree: its last rows, not its first", 322, 0, 20, false, 2},
        {"no room beside it, rows to the tree's end", 322, 81, 38, false, 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QRect frame(c.windowX, c.windowY, 959, c.windowY == 0 ? screen.height() : 890);
        const QRect client = frame.adjusted(1, 30, -1, -1);
        const QPoint origin = client.topLeft();
        const QRect tree = QRect(0, 0, 207, 810).translated(origin);
        std::vector<QRect> rows;
        for (int i = 0; i < c.rowCount && 21 * (i + 1) <= tree.height(); ++i)
            rows.push_back(QRect(tree.left(), tree.top() + 21 * i, tree.width(), 21));
        const int rowsEnd = rows.empty() ? tree.top() : rows.back().bottom() + 1;
        std::vector<QRect> blank;
        if (rowsEnd <= tree.bottom())
            blank.push_back(QRect(QPoint(tree.left(), rowsEnd), tree.bottomRight()));
        // The preview, the preset controls, Save and Cancel.
        std::vector<QRect> controls;
        for (const QRect& r : {QRect(234, 45, 695, 331), QRect(376, 447, 175, 21), QRect(348, 481, 101, 21),
                               QRect(750, 446, 158, 26), QRect(750, 484, 158, 26), QRect(765, 824, 88, 26),
                               QRect(859, 824, 88, 26)})
            controls.push_back(r.translated(origin));
        const QRect place = ui::PopupPlace(frame, client, remote, screen, controls, blank, rows);
        EXPECT_TRUE(screen.contains(place));
        EXPECT_FALSE(place.intersects(ui::TitleBarBand(frame, client)));
        EXPECT_EQ(CoveredControls(place, controls), 0u);
        if (c.free) {
            EXPECT_EQ(RowsCovered(place, rows), 0u);
            const QRect over = place.intersected(tree);
            EXPECT_TRUE(over.isEmpty() || (!blank.empty() && blank.front().contains(over)))
                << "over the window at " << over.x() << "," << over.y() << " " << over.width() << "x"
                << over.height();
            continue;
        }
        // No place off the title bar and whole on the screen covers no page control and fewer rows.
        EXPECT_EQ(RowsCovered(place, rows), c.rowsLeft) << place.x() << "," << place.y();
        EXPECT_FALSE(place.intersects(frame.adjusted(208, 0, 0, 0))) << "past the tree";
        for (int x = screen.left(); x + remote.width() <= screen.right() + 1; x += 2)
            for (int y = screen.top(); y + remote.height() <= screen.bottom() + 1; y += 2) {
                const QRect other(QPoint(x, y), remote);
                if (!other.intersects(ui::TitleBarBand(frame, client)) &&
                    CoveredControls(other, controls) == 0) {
                    ASSERT_GE(RowsCovered(other, rows), c.rowsLeft) << x << "," << y;
                }
            }
    }
}

// The same with a window's real widgets: the pop-up leaves its controls and the tree's rows free.
TEST(PopupPlace, APopupWithoutRoomBesideItsWindowLeavesItsControlsAndTreeRowsFree) {
    guitest::App();
    QWidget window;
    const QRect free = window.screen()->availableGeometry();
    // Strips too narrow for the pop-up on every side of the window, which stands low on the screen.
    constexpr int kStrip = 120;
    window.resize(free.width() - 2 * kStrip, free.height() - 80);
    auto* tree = new QTreeWidget(&window);
    tree->setHeaderHidden(true);
    tree->setGeometry(4, 4, 180, window.height() - 8);
    for (const char* label : {"System", "Network", "Event", "Dome Configuration"})
        new QTreeWidgetItem(tree, {QString::fromLatin1(label)});
    auto* list = new QTreeWidget(&window);
    list->setGeometry(190, 4, window.width() - 194, window.height() / 2);
    auto* save = new QPushButton(QStringLiteral("Save"), &window);
    save->setGeometry(window.width() - 170, window.height() - 30, 80, 26);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &window);
    cancel->setGeometry(window.width() - 86, window.height() - 30, 82, 26);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.move(free.left() + kStrip, free.bottom() + 1 - window.frameGeometry().height());
    QCoreApplication::processEvents();
    QDialog popup(&window);
    popup.resize(kStrip + 80, free.height() / 2);
    ui::PlacePopupBeside(popup, window, tree);
    popup.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
    const QRect place = popup.frameGeometry();
    ASSERT_TRUE(place.intersects(window.frameGeometry())) << "the screen had room beside the window";
    for (const QWidget* control :
         {static_cast<QWidget*>(list), static_cast<QWidget*>(save), static_cast<QWidget*>(cancel)}) {
        EXPECT_FALSE(place.intersects(QRect(control->mapToGlobal(QPoint(0, 0)), control->size())))
            << control->metaObject()->className() << " " << control->x() << "," << control->y();
    }
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QRect row = tree->visualItemRect(tree->topLevelItem(i));
        EXPECT_FALSE(place.intersects(QRect(tree->viewport()->mapToGlobal(row.topLeft()), row.size())))
            << tree->topLevelItem(i)->text(0).toStdString();
    }
    std::vector<std::string> faults;
    guitest::CheckPopupPlace(&popup, &window, faults);
    EXPECT_TRUE(faults.empty()) << guitest::FaultLines(faults);
}

// The controls a pop-up counts: what shows of each, a list with its parts as one, no group frame.
TEST(PopupPlace, TheControlsOfAWindowAreItsShownWidgetsAsFarAsTheyShow) {
    guitest::App();
    QWidget window;
    window.resize(400, 300);
    auto* group = new QGroupBox(QStringLiteral("Group"), &window);
    group->setGeometry(0, 0, 400, 300);
    auto* page = new QWidget(&window);
    page->setGeometry(10, 20, 300, 200);
    auto* button = new QPushButton(QStringLiteral("Set"), page);
    button->setGeometry(5, 6, 50, 20);
    auto* list = new QTreeWidget(page);
    list->setGeometry(60, 6, 100, 80);
    auto* hidden = new QPushButton(QStringLiteral("Hidden"), page);
    hidden->setGeometry(170, 6, 50, 20);
    hidden->hide();
    auto* cut = new QPushButton(QStringLiteral("Cut"), page);
    cut->setGeometry(280, 190, 50, 20);  // half outside the page
    auto* away = new QPushButton(QStringLiteral("Away"), page);
    away->setGeometry(400, 300, 50, 20);  // parked out of sight
    window.move(100, 50);
    window.show();
    const QPoint origin = window.mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(ui::ControlPlaces(window), (std::vector<QRect>{QRect(15, 26, 50, 20).translated(origin),
                                                             QRect(70, 26, 100, 80).translated(origin),
                                                             QRect(290, 210, 20, 10).translated(origin)}));
}

TEST(PopupPlace, TheTitleBarIsTheFrameAboveTheClientAreaAndAtLeastTheAssumedHeight) {
    EXPECT_EQ(ui::TitleBarBand({10, 20, 300, 200}, {11, 50, 298, 169}), QRect(10, 20, 300, 30));
    EXPECT_EQ(ui::TitleBarBand({10, 20, 300, 200}, {11, 60, 298, 159}), QRect(10, 20, 300, 40));
    EXPECT_EQ(ui::TitleBarBand({10, 20, 300, 200}, {10, 20, 300, 200}),
              QRect(10, 20, 300, ui::kAssumedTitleBarHeight));
}

// A pop-up is placed with the same frame before a window manager framed it and after (a thin frame and
// a short title bar), whatever its window's frame: the same place each time, and room for the title bar.
TEST(PopupPlace, APopupIsFramedByOneRuleBeforeAndAfterTheWindowManager) {
    const QMargins assumed(ui::kAssumedFrameEdge, ui::kAssumedTitleBarHeight, ui::kAssumedFrameEdge,
                           ui::kAssumedFrameEdge);
    const struct {
        const char* what;
        QMargins own, window, framed;
    } cases[] = {
        {"never framed, its window frameless", {}, {}, assumed},
        {"framed with a 19-pixel title bar, its window frameless", {1, 19, 1, 1}, {}, assumed},
        {"never framed, its window thinly framed", {}, {1, 22, 1, 1}, assumed},
        {"a thick frame of its own", {8, 40, 8, 8}, {}, {8, 40, 8, 8}},
        {"never framed, its window thickly framed", {}, {6, 36, 6, 6}, {6, 36, 6, 6}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ui::PopupFrameMargins(c.own, c.window), c.framed) << c.what;

    // Placed low on the screen beside a frameless window, the pop-up leaves room below it for the frame a
    // window manager adds, and is placed the same at each showing.
    guitest::App();
    QWidget window(nullptr, Qt::FramelessWindowHint);
    window.resize(300, 200);
    const QRect free = window.screen()->availableGeometry();
    window.move(free.left(), free.bottom() + 1 - 200);
    window.show();
    QDialog popup(&window);
    popup.resize(200, 260);
    std::vector<QPoint> places;
    for (int showing = 0; showing < 2; ++showing) {
        ui::PlacePopupBeside(popup, window);
        popup.show();
        places.push_back(popup.pos());
        const QRect framed(popup.pos(), popup.size().grownBy(assumed));
        EXPECT_TRUE(free.contains(framed))
            << framed.x() << "," << framed.y() << " " << framed.width() << "x" << framed.height();
        popup.hide();
    }
    EXPECT_EQ(places.front(), places.back());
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
