// PageScrollHelper on a test window: the bars' ranges, the content moved by
// line, page, thumb and wheel, and what a resize does to a scrolled window.

#include "plugin/framework/page_scroll_helper.h"

#include "tests/ui/gui_test.h"

#include <QApplication>
#include <QWheelEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace page_scroll_helper_test {

using setup::PageScrollHelper;

// A window that hands its wheel and size events to the helper, as a panel does.
class ScrolledWindow : public QWidget {
public:
    explicit ScrolledWindow(QWidget* parent) : QWidget(parent) {
        scroller.Attach(this);
        content = new QWidget(this);
        // Added after Attach and moved all the same, so the helper does not need the content to
        // exist when it is attached. The position (10, 20) is the origin that the position checks
        // subtract the scroll from.
        content->setGeometry(10, 20, 30, 30);
    }
    PageScrollHelper scroller;
    QWidget* content;
    bool wheelUsed = false;

protected:
    void wheelEvent(QWheelEvent* event) override {
        // The result is kept because sendEvent gives the caller no direct view of it; Wheel reads
        // it back.
        wheelUsed = scroller.HandleMouseWheel(event->angleDelta().y());
        // Qt passes a wheel event that is not accepted on to the parent, so a window with nothing
        // to scroll lets its parent have it.
        event->setAccepted(wheelUsed);
    }
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        scroller.HandleSize();
    }
};

class ScrollHelper : public ::testing::Test {
protected:
    void SetUp() override {
        guitest::App();
        // The setting belongs to the whole application and the wheel test changes it, so it is
        // saved here and put back in TearDown.
        lines_ = QApplication::wheelScrollLines();
        // A child window, so that a resize reaches it at once.
        host_ = std::make_unique<QWidget>();
        host_->resize(400, 400);
        window = new ScrolledWindow(host_.get());
        // Most expected numbers rest on this size: a page is 100 down, and 1000 of content leaves
        // 900 to scroll. host_ owns the window as its Qt parent.
        window->resize(200, 100);
        host_->show();
    }
    void TearDown() override { QApplication::setWheelScrollLines(lines_); }

    // The event is delivered before sendEvent returns, so wheelUsed is already set when it is
    // read. A notch is 120, negative for down.
    bool Wheel(int delta) {
        QWheelEvent event(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(window, &event);
        return window->wheelUsed;
    }
    int Y() const { return window->scroller.ScrollPosition().y(); }
    // The content has moved by exactly the scroll position.
    void ExpectContentAt(QPoint scrolled) const {
        // Scrolled by (60, 150), the content stands at (-50, -130).
        EXPECT_EQ(window->content->pos(), QPoint(10, 20) - scrolled);
        EXPECT_EQ(window->scroller.ScrollPosition(), scrolled);
    }

    ScrolledWindow* window = nullptr;

private:
    std::unique_ptr<QWidget> host_;
    int lines_ = 3;
};

TEST_F(ScrollHelper, ContentThatFitsTakesTheBarsAwayAndScrollsBack) {
    PageScrollHelper& s = window->scroller;
    QScrollBar* h = s.Bar(Qt::Horizontal);
    QScrollBar* v = s.Bar(Qt::Vertical);
    EXPECT_FALSE(h->isVisibleTo(window));
    s.SetContentSize(500, 1000);
    // The page is the full window; the thickness of the bars is not taken off.
    EXPECT_EQ(s.PageSize(), QSize(200, 100));
    EXPECT_TRUE(h->isVisibleTo(window));
    EXPECT_TRUE(v->isVisibleTo(window));
    EXPECT_EQ(v->maximum(), 1000 - 100);
    s.HandleVScroll(PageScrollHelper::kThumbTrack, 150);
    // One line is 60 pixels, which gives the 60 across in the check that follows.
    s.HandleHScroll(PageScrollHelper::kLineDown);
    ExpectContentAt({60, 150});
    EXPECT_EQ(v->value(), 150);

    // Content of exactly the window's size counts as fitting. The page size drops to zero and the
    // earlier scroll of (60, 150) is undone.
    s.SetContentSize(200, 100);
    EXPECT_EQ(s.PageSize(), QSize(0, 0));
    EXPECT_FALSE(h->isVisibleTo(window));
    EXPECT_FALSE(v->isVisibleTo(window));
    ExpectContentAt({0, 0});
    EXPECT_FALSE(Wheel(-120));  // nothing to scroll
    ExpectContentAt({0, 0});
}

TEST_F(ScrollHelper, StepsStopAtBothEndsOfTheContent) {
    PageScrollHelper& s = window->scroller;
    s.SetContentSize(200, 1000);
    struct Case {
        int code, position, expected;
    } cases[] = {
        {PageScrollHelper::kLineUp, 0, 0},          {PageScrollHelper::kLineDown, 0, 60},
        {PageScrollHelper::kPageDown, 0, 160},      {PageScrollHelper::kThumbTrack, 5000, 900},
        {PageScrollHelper::kLineDown, 0, 900},      {PageScrollHelper::kPageUp, 0, 800},
        {PageScrollHelper::kThumbPosition, 30, 30}, {PageScrollHelper::kPageUp, 0, 0},
        {PageScrollHelper::kThumbTrack, -40, 0},    {7, 500, 0},  // not a scroll code
    };
    // The cases run on one helper, each starting where the last ended, so their order matters: 60,
    // then a page of 100 to 160, 5000 held at 900, a page up to 800, the thumb at 30, then a page
    // up stopping at 0 and not -70.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " position " << c.position);
        s.HandleVScroll(c.code, c.position);
        ExpectContentAt({0, c.expected});
    }
    // The bar's own arrow goes through the same steps.
    s.Bar(Qt::Vertical)->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    ExpectContentAt({0, 60});
    EXPECT_EQ(s.Bar(Qt::Vertical)->value(), 60);
}

TEST_F(ScrollHelper, ShrinkingAScrolledWindowKeepsTheContentsRelativePlace) {
    PageScrollHelper& s = window->scroller;
    // Made 200 high before the content is set, so the resize below halves the page.
    window->resize(200, 200);
    s.SetContentSize(200, 1000);
    s.HandleVScroll(PageScrollHelper::kThumbTrack, 400);
    window->resize(200, 100);
    EXPECT_EQ(s.PageSize().height(), 100);
    ExpectContentAt({0, 200});  // 400 * 100 / 200

    s.HandleVScroll(PageScrollHelper::kThumbTrack, 900);
    window->resize(200, 125);
    // The result is 874, one less than the 875 a drag could reach at this height.
    ExpectContentAt({0, 1000 - 125 - 1});  // 900 * 125 / 100 = 1125, held to c - v - 1
}

TEST_F(ScrollHelper, TheWheelScrollsByNotchesAndTheLinesSetting) {
    PageScrollHelper& s = window->scroller;
    s.SetContentSize(200, 2000);
    struct Case {
        int lines, delta, moved;  // moved: down positive
    } cases[] = {
        {3, -120, 60},  {3, 120, -60}, {3, -360, 180},
        {6, -240, 240}, {5, -120, 60}, {3, -60, 60},  // below one notch: still one line
        {3, 0, 60},                                   // no delta counts as down
    };
    // The steps follow whole notches and whole threes of lines, 60 pixels each: 6 lines and 2
    // notches give 6 / 3 * 2 * 60 = 240, while 5 lines still give 60.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "lines " << c.lines << " delta " << c.delta);
        // Starts each case in the middle of the range 0 to 1900, so neither end cuts a move short.
        s.HandleVScroll(PageScrollHelper::kThumbTrack, 1000);
        // Must come before Wheel, because the window passes only the delta on and the helper uses
        // the setting in force at that time.
        QApplication::setWheelScrollLines(c.lines);
        EXPECT_TRUE(Wheel(c.delta));
        EXPECT_EQ(Y(), 1000 + c.moved);
        EXPECT_EQ(window->content->pos().y(), 20 - Y());
    }
    // Settings a platform may report that Qt's own setter does not take.
    const Case reported[] = {{0, -480, 60}, {-1, -120, 100}, {-1, 120, -100}, {-1, 0, 100}};
    for (const Case& c : reported) {
        SCOPED_TRACE(testing::Message() << "reported lines " << c.lines << " delta " << c.delta);
        s.HandleVScroll(PageScrollHelper::kThumbTrack, 1000);
        EXPECT_TRUE(s.HandleMouseWheel(c.delta, c.lines));
        // With 0 lines the move is one line of 60 even for the four notches of -480. With -1 it is
        // a page, 100 here, and a delta of 0 again goes down.
        EXPECT_EQ(Y(), 1000 + c.moved);
        EXPECT_EQ(window->content->pos().y(), 20 - Y());
    }
}

TEST_F(ScrollHelper, ADetachedHelperDoesNothing) {
    // Never attached to a window: every call has to return without one, and the position stays at
    // zero.
    PageScrollHelper s;
    s.SetContentSize(500, 500);
    s.HandleVScroll(PageScrollHelper::kLineDown);
    EXPECT_FALSE(s.HandleMouseWheel(-120));
    EXPECT_EQ(s.ScrollPosition(), QPoint(0, 0));
    EXPECT_EQ(s.Bar(Qt::Vertical), nullptr);
    window->scroller.Detach();
    // The bars are children of the window and are gone as soon as Detach returns, not at some
    // later turn of the event loop.
    EXPECT_TRUE(window->findChildren<QScrollBar*>().isEmpty());
    EXPECT_FALSE(window->scroller.HandleMouseWheel(-120));
}

}  // namespace page_scroll_helper_test
