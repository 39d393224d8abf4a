// The sweeps' click check on small windows: a caption laid over a drop-down
// takes its click, a tab row's body under its pages does not count while its
// tabs are free, a control scrolled out of view is not asked, and a pop-up
// window of the window is checked as a window.

#include "tests/ui/click_reach.h"

#include "tests/ui/gui_test.h"

#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QTabBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace click_reach_test {

TEST(ClickReach, FindsWhatLiesOverAControl) {
    guitest::App();
    QWidget window;
    window.resize(300, 200);
    auto* combo = new QComboBox(&window);
    combo->setGeometry(100, 20, 120, 24);
    // An empty caption made after the list lies over it.
    auto* caption = new QLabel(&window);
    caption->setGeometry(0, 24, 300, 14);
    window.show();
    std::vector<std::string> faults = guitest::ControlsOutOfReach(&window);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find("QComboBox"), std::string::npos) << faults[0];
    EXPECT_NE(faults[0].find("QLabel"), std::string::npos) << faults[0];

    // Under the list, or passing the mouse through, it takes nothing.
    caption->lower();
    EXPECT_TRUE(guitest::ControlsOutOfReach(&window).empty());
    caption->raise();
    caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    EXPECT_TRUE(guitest::ControlsOutOfReach(&window).empty());
    // A disabled or hidden list is not asked.
    caption->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    combo->setEnabled(false);
    EXPECT_TRUE(guitest::ControlsOutOfReach(&window).empty());
}

TEST(ClickReach, ATabRowIsClickedOnItsTabs) {
    guitest::App();
    QWidget window;
    window.resize(300, 200);
    auto* tabs = new QTabBar(&window);
    tabs->addTab("One");
    tabs->addTab("Two");
    // As tall as the window, its pages laid over its body.
    tabs->setGeometry(0, 0, 300, 200);
    auto* page = new QWidget(&window);
    page->setGeometry(0, tabs->tabRect(0).bottom() + 1, 300, 150);
    window.show();
    EXPECT_TRUE(guitest::ControlsOutOfReach(&window).empty());
    // A page that covers the second tab takes its click.
    page->setGeometry(tabs->tabRect(1).left(), 0, 200, 200);
    const std::vector<std::string> faults = guitest::ControlsOutOfReach(&window);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find("QTabBar"), std::string::npos) << faults[0];
}

TEST(ClickReach, ScrolledOutOfViewIsNotAskedAndPopupsAreWindows) {
    guitest::App();
    QWidget window;
    window.resize(300, 200);
    auto* area = new QScrollArea(&window);
    area->setGeometry(0, 0, 300, 100);
    auto* inner = new QWidget;
    inner->resize(280, 400);
    auto* below = new QComboBox(inner);
    below->setGeometry(10, 300, 100, 24);
    new QLabel(QStringLiteral("over the list"), inner);
    inner->findChild<QLabel*>()->setGeometry(0, 300, 280, 30);
    area->setWidget(inner);
    window.show();
    EXPECT_TRUE(guitest::ControlsOutOfReach(&window).empty()) << "scrolled out of view";
    area->ensureWidgetVisible(below);
    EXPECT_EQ(guitest::ControlsOutOfReach(&window).size(), 1u) << "scrolled into view, under the label";

    // A window of its own the window holds: its controls are found in it, not under the window.
    area->hide();
    auto popup = std::make_unique<QWidget>(&window, Qt::Tool);
    popup->setGeometry(window.geometry().right() + 10, window.geometry().top(), 200, 100);
    auto* inPopup = new QComboBox(popup.get());
    inPopup->setGeometry(10, 10, 100, 24);
    popup->show();
    EXPECT_TRUE(guitest::ControlsOutOfReach(&window).empty());
    auto* overIt = new QLabel(popup.get());
    overIt->setGeometry(0, 0, 200, 50);
    overIt->show();
    EXPECT_EQ(guitest::ControlsOutOfReach(&window).size(), 1u);

    // A window the pop-up holds in turn: its covered control is told once, under the pop-up.
    overIt->hide();
    auto* nested = new QWidget(popup.get(), Qt::Tool);
    nested->setGeometry(popup->geometry().right() + 10, popup->geometry().top(), 200, 100);
    auto* innerCombo = new QComboBox(nested);
    innerCombo->setGeometry(10, 10, 100, 24);
    auto* overInner = new QLabel(nested);
    overInner->setGeometry(0, 0, 200, 50);
    nested->show();
    const std::vector<std::string> faults = guitest::ControlsOutOfReach(&window);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].rfind("QWidget: QWidget: QComboBox", 0), 0u) << faults[0];
}

}  // namespace click_reach_test
