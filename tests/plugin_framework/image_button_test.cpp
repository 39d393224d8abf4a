// CXButton drawn offscreen: the image of each state, the caption colour, the
// hover rules and the image lists of its two slots. The test strips 9901 and
// 9902 (strips/) hold four 26 x 26 squares in flat colours on a magenta key.

#include "plugin/framework/image_button.h"

#include "tests/ui/gui_test.h"

#include <QImage>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace image_button_test {

using setup::CXButton;

constexpr int kStrip = 9901;
constexpr int kOtherStrip = 9902;
constexpr std::uint32_t kMagenta = 0xFF00FF;
// The index is the image number the button picks: 0 normal, 1 pressed, 2 hover, 3 disabled. A
// pixel read inside the square therefore tells which state was drawn.
const QRgb kStripColors[4] = {qRgb(0x20, 0x60, 0xC0), qRgb(0x20, 0xA0, 0x40), qRgb(0xE0, 0xA0, 0x00),
                              qRgb(0xC0, 0x30, 0x30)};
// No colour here occurs in kStripColors, so one pixel tells both the slot and the image within it.
const QRgb kOtherColors[4] = {qRgb(0x00, 0xC0, 0xC0), qRgb(0x60, 0x00, 0xA0), qRgb(0xA0, 0x60, 0x20),
                              qRgb(0x00, 0x40, 0x00)};
// Expected wherever no image, caption or frame covers the button while it fills its own
// background.
const QRgb kFillGrey = qRgb(0x80, 0x80, 0x80);
const QRgb kDisabledText = qRgb(0x99, 0x99, 0x99);
// Inside every image's square, clear of the caption in the middle.
const QPoint kInSquare(6, 6);
// On the magenta key, where the background shows.
const QPoint kOnKey(1, 1);
// A full block: its inside is drawn in exactly the caption's colour.
const QString kBlockCaption = QString(QChar(0x2588));

// Holds one visible host window on which each test places its buttons. Events are sent straight to
// a button and the result is read from its rendered pixels, so the real mouse takes no part.
class ImageButton : public ::testing::Test {
protected:
    // A fatal failure here makes googletest skip the test body, so no test runs against a host
    // that never got exposed.
    void SetUp() override {
        host_.resize(200, 100);
        host_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host_));
    }
    // The button is a child of host_, which deletes it at the end unless the test did so earlier.
    // It is 60 wide and the image 26, so a point such as (40, 2) lies right of the image. With
    // images false no strip is set and the button stays in text mode.
    CXButton* MakeButton(bool images = true) {
        auto* button = new CXButton(&host_);
        button->setGeometry(10, 10, 60, 26);
        button->setText(kBlockCaption);
        if (images) button->SetBitmap(kStrip, 26, 26, 26, kMagenta, 0);
        // A child added to a parent that is already visible stays hidden until it is shown itself.
        button->show();
        return button;
    }
    // A move of the mouse to pos (button coordinates) with the buttons held.
    static void MoveOver(CXButton* button, QPoint pos, Qt::MouseButtons held = Qt::NoButton) {
        // A move event names no button as its cause; the ones held down travel in the separate
        // buttons argument, which the hover rules look at.
        QMouseEvent move(QEvent::MouseMove, pos, button->mapToGlobal(pos), Qt::NoButton, held,
                         Qt::NoModifier);
        QApplication::sendEvent(button, &move);
    }
    // Inside the text-mode frame, two pixels from every edge.
    static int CountPixels(const QImage& image, QRgb color) {
        int count = 0;
        for (int y = 2; y < image.height() - 2; ++y)
            for (int x = 2; x < image.width() - 2; ++x)
                count += image.pixel(x, y) == qRgb(qRed(color), qGreen(color), qBlue(color));
        return count;
    }
    static QImage Render(QWidget* widget) {
        // RGB32 has no transparency, so pixels compare equal to the opaque qRgb constants.
        return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // Members are constructed in the order they are declared, so this must stay above host_: a
    // QWidget made without an application aborts the program.
    QApplication* app_ = guitest::App();  // before any widget
    QWidget host_;
};

// Applies each case's acts in order to a new button. The combined cases fix the precedence:
// pressed and disabled both win over hover, so {kHover, kPress} shows image 1 and not 2.
TEST_F(ImageButton, EachStateShowsItsImageAndCaptionColour) {
    enum Act { kNone, kHover, kPress, kDisable };
    const struct {
        const char* state;
        std::vector<Act> acts;
        bool images;
        int image;  // -1: no image, the text-mode frame
        bool greyCaption;
    } cases[] = {
        {"normal", {}, true, 0, false},
        {"hover after a move", {kHover}, true, 2, false},
        {"pressed", {kPress}, true, 1, false},
        {"pressed while hovering", {kHover, kPress}, true, 1, false},
        {"disabled", {kDisable}, true, 3, true},
        {"disabled while hovering", {kHover, kDisable}, true, 3, true},
        {"text mode", {}, false, -1, false},
        {"text mode disabled", {kDisable}, false, -1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        CXButton* button = MakeButton(c.images);
        for (Act act : c.acts) {
            if (act == kHover) MoveOver(button, {30, 13});
            if (act == kPress) button->setDown(true);
            if (act == kDisable) button->setEnabled(false);
        }
        if (c.image >= 0) {
            EXPECT_EQ(button->ShownImage(), c.image);
        }
        const QImage image = Render(button);
        const QRgb enabledText = button->palette().color(QPalette::Active, QPalette::ButtonText).rgb();
        const QRgb caption = c.greyCaption ? kDisabledText : enabledText;
        const QRgb otherCaption = c.greyCaption ? enabledText : kDisabledText;
        // Only a lower bound, because the size of the block glyph depends on the font; the other
        // caption colour must be missing altogether.
        EXPECT_GT(CountPixels(image, caption), 4);
        EXPECT_EQ(CountPixels(image, otherCaption), 0);
        if (c.image >= 0) {
            EXPECT_EQ(image.pixel(kInSquare), kStripColors[c.image]);
            EXPECT_EQ(image.pixel(kOnKey), kFillGrey) << "the magenta key is transparent";
        } else {
            for (QRgb strip : kStripColors)
                EXPECT_EQ(CountPixels(image, strip), 0);
            EXPECT_NE(image.pixel(0, 0), kFillGrey) << "a 3-D frame around the caption";
            EXPECT_EQ(image.pixel(kInSquare), kFillGrey);
        }
        EXPECT_EQ(image.pixel(40, 2), kFillGrey) << "right of the image: the fill colour";
        // Every case puts its button at the same place on the host, so the old one goes before the
        // next is made.
        delete button;
    }
}

TEST_F(ImageButton, HoverFollowsTheMouseUnlessHeldOffOrInTextMode) {
    QWidget* neighbour = new QWidget(&host_);
    neighbour->setGeometry(100, 10, 40, 40);
    neighbour->show();
    const struct {
        const char* move;
        bool images;
        bool hoverBefore;
        Qt::MouseButtons held;
        bool overNeighbour;
        bool hoverAfter;
    } cases[] = {
        {"a plain move", true, false, Qt::NoButton, false, true},
        {"left held, hover clear", true, false, Qt::LeftButton, false, false},
        {"left held, hover already set", true, true, Qt::LeftButton, false, true},
        {"right held", true, false, Qt::RightButton, false, true},
        {"text mode", false, false, Qt::NoButton, false, false},
        {"cursor over another widget", true, false, Qt::NoButton, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.move);
        CXButton* button = MakeButton(c.images);
        // The earlier hover comes from a move with no button held, since a move with the left
        // button held does not set it.
        if (c.hoverBefore) MoveOver(button, {5, 5});
        ASSERT_EQ(button->IsHovering(), c.hoverBefore);
        // The button keeps getting moves of a held drag that left it.
        const QPoint pos = c.overNeighbour ? button->mapFrom(&host_, QPoint(120, 30)) : QPoint(20, 13);
        MoveOver(button, pos, c.held);
        EXPECT_EQ(button->IsHovering(), c.hoverAfter);
        if (c.images) {
            EXPECT_EQ(Render(button).pixel(kInSquare), kStripColors[c.hoverAfter ? 2 : 0]) << "redrawn";
        }
        delete button;
    }
}

TEST_F(ImageButton, LeavingClearsTheHover) {
    CXButton* button = MakeButton();
    MoveOver(button, {20, 13});
    ASSERT_TRUE(button->IsHovering());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button, &leave);
    EXPECT_FALSE(button->IsHovering());
    EXPECT_EQ(Render(button).pixel(kInSquare), kStripColors[0]);
}

TEST_F(ImageButton, ASlotKeepsItsFirstStrip) {
    CXButton* button = MakeButton();
    EXPECT_EQ(button->Mode(), 1);
    EXPECT_EQ(button->ImageCount(0), 4);
    button->SetBitmap(kOtherStrip, 26, 26, 26, kMagenta, 0);
    EXPECT_EQ(Render(button).pixel(kInSquare), kStripColors[0])
        << "a second id on the same slot changes nothing";

    button->SetBitmap(kOtherStrip, 26, 26, 26, kMagenta, 1);
    EXPECT_EQ(button->CurrentSlot(), 1);
    EXPECT_EQ(Render(button).pixel(kInSquare), kOtherColors[0]);
    button->setDown(true);
    EXPECT_EQ(Render(button).pixel(kInSquare), kOtherColors[1]);

    // Back to slot 0, naming any id: its own strip again.
    button->SetBitmap(kOtherStrip, 26, 26, 26, kMagenta, 0);
    EXPECT_EQ(button->CurrentSlot(), 0);
    // The button is still down from the step before, so slot 0 shows its pressed image, index 1.
    EXPECT_EQ(Render(button).pixel(kInSquare), kStripColors[1]);
}

TEST_F(ImageButton, AnImageThatCannotBeLoadedChangesNothing) {
    CXButton* fresh = MakeButton(false);
    fresh->SetBitmap(424242, 26, 26, 26, kMagenta, 0);
    EXPECT_EQ(fresh->Mode(), 0);
    EXPECT_EQ(fresh->ImageCount(0), 0);
    fresh->SetBitmap(kStrip, 26, 26, 26, kMagenta, 0);
    EXPECT_EQ(fresh->ImageCount(0), 4) << "the failed call made no list that would block a later one";

    CXButton* used = MakeButton();
    // Slot 0 already has its strip, so the failed load for slot 1 must leave slot 0 both current
    // and drawn.
    used->SetBitmap(424242, 26, 26, 26, kMagenta, 1);
    EXPECT_EQ(used->CurrentSlot(), 0);
    EXPECT_EQ(used->ImageCount(1), 0);
    EXPECT_EQ(Render(used).pixel(kInSquare), kStripColors[0]);
}

TEST_F(ImageButton, WithoutTheFillTheParentShowsThroughTheKey) {
    const QColor dialogColour(0x33, 0x66, 0x99);
    QPalette palette = host_.palette();
    palette.setColor(QPalette::Window, dialogColour);
    host_.setPalette(palette);
    host_.setAutoFillBackground(true);
    CXButton* button = MakeButton();
    button->SetFillBackground(false);
    // The host is rendered, not the button alone, so each point is shifted by the button's corner:
    // kOnKey (1, 1) is read at (11, 11).
    const QImage page = Render(&host_);
    const QPoint origin = button->geometry().topLeft();
    EXPECT_EQ(page.pixel(origin + kOnKey), dialogColour.rgb());
    EXPECT_EQ(page.pixel(origin + QPoint(40, 2)), dialogColour.rgb());
    EXPECT_EQ(page.pixel(origin + kInSquare), kStripColors[0]);
}

TEST_F(ImageButton, AButtonOfATemplateReportsItsClicks) {
    // The lambda is called on the spot because the spec's rectangle has to be set before the spec
    // goes into the template's list.
    ui::Dialog dialog({1, QString(), 60, 40, {[] {
                           auto spec = setup::XButtonSpec(3001, "UP");
                           spec.rect = {4, 4, 20, 14};
                           return spec;
                       }()}});
    dialog.Create();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* button = dialog.Item<CXButton>(3001);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "UP");
    // The template entry names no strip, so the button starts in text mode.
    EXPECT_EQ(button->Mode(), 0);
    int clicks = 0;
    dialog.Bind(3001, ui::kClicked, [&] { ++clicks; });
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

}  // namespace image_button_test
