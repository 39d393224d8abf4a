// The two caption strips: the close button's place and command, dragging the
// window by the strip, and what the strip shows.

#include <memory>

#include "nvr/controls/dlg_title_bar.h"
#include "nvr/controls/image_button.h"
#include "nvr/controls/popup_title_bar.h"
#include "tests/nvr/controls_fixture.h"

namespace title_bars_test {

using namespace nvr;
using nvrtest::Posted;

class TitleBarsTest : public nvrtest::ControlsTest {
protected:
    // The strip is a child of parent but is handed to the caller, who keeps it in a unique_ptr. It
    // must be deleted before parent is, or Qt would delete it a second time.
    CDlgTitleBar* MakeDialogStrip() {
        auto* strip = new CDlgTitleBar(parent);
        EXPECT_EQ(strip->Create(1004, CDlgTitleBar::kTemplateId, parent), 1);
        strip->setGeometry(0, 0, parent->width(), 23);
        strip->show();
        strip->SetTitle(L"Setup");
        strip->SetTitleColor(kTitleColor);
        return strip;
    }
    // Unlike the dialog strip, this one is built without a parent and gets both parent and title
    // from Create. It is not shown here either, so the later visibility check depends on Create
    // showing it.
    CTitleBarPopup* MakePopupStrip() {
        auto* strip = new CTitleBarPopup;
        EXPECT_EQ(strip->Create(1004, L"Log in", parent), 1);
        strip->setGeometry(0, 0, parent->width(), 23);
        return strip;
    }
    // The move comes first so that the button sees the pointer arrive before it is pressed, as
    // with a real mouse.
    void Click(QWidget* widget) {
        const QPoint centre = widget->rect().center();
        Move(widget, centre);
        Press(widget, centre);
        Release(widget, centre);
    }
};

TEST_F(TitleBarsTest, TheCloseButtonStays22PixelsFromTheRightEdge) {
    std::unique_ptr<CDlgTitleBar> dialogStrip(MakeDialogStrip());
    std::unique_ptr<CTitleBarPopup> popupStrip(MakePopupStrip());
    // The two strip classes go through the same checks as plain widgets, so the button is looked
    // up by its control id instead of through CloseButton().
    for (QWidget* strip :
         {static_cast<QWidget*>(dialogStrip.get()), static_cast<QWidget*>(popupStrip.get())}) {
        auto* close = ui::FindControlAs<CIButton>(strip, kCloseButtonId);
        ASSERT_NE(close, nullptr);
        // The widths go up and down to show that each resize places the button anew. At 480 it
        // starts at x 458 and, being 19 wide, ends 3 pixels short of the right edge.
        for (int width : {480, 640, 311, 1000}) {
            strip->resize(width, 23);
            EXPECT_EQ(close->geometry(), QRect(width - 22, 3, 19, 17)) << width;
        }
        EXPECT_TRUE(close->isVisible());
        EXPECT_EQ(close->ImageOf(kStateNormal), 1009);
        EXPECT_EQ(close->ImageOf(kStateHover), 1074);
        EXPECT_EQ(close->ImageOf(kStatePressed), 1010);
        EXPECT_EQ(close->ImageOf(kState16), kNoImage);
    }
    // The disabled state is where the two strips differ: the dialog strip reuses its normal image,
    // the popup strip sets none.
    EXPECT_EQ(dialogStrip->CloseButton()->ImageOf(kStateDisabled), 1009);
    EXPECT_EQ(popupStrip->CloseButton()->ImageOf(kStateDisabled), kNoImage);
    EXPECT_EQ(ui::ControlId(popupStrip.get()), CBaseTitleBar::kStripId);
    EXPECT_TRUE(popupStrip->isVisible());
}

TEST_F(TitleBarsTest, TheCloseButtonTellsTheParent) {
    {
        std::unique_ptr<CDlgTitleBar> strip(MakeDialogStrip());
        Click(strip->CloseButton());
        // The message is posted, not sent, so it reaches the parent only when events run.
        // Comparing the whole vector also proves that a click posts nothing else.
        EXPECT_TRUE(PumpUntil([&] { return !parent->posted.empty(); }));
        EXPECT_EQ(parent->posted, (std::vector<Posted>{{kWmTitleBarClose, 0, 0}}));
    }
    // Without this the popup strip's command would be compared together with the dialog strip's
    // message. The blocks around the two halves also destroy the first strip before the second is
    // placed at the same spot.
    parent->posted.clear();
    {
        std::unique_ptr<CTitleBarPopup> strip(MakePopupStrip());
        Click(strip->CloseButton());
        EXPECT_TRUE(PumpUntil([&] { return !parent->posted.empty(); }));
        EXPECT_EQ(parent->posted, (std::vector<Posted>{{kWmCommand, 0x20004, 0}}));
    }
}

TEST_F(TitleBarsTest, DraggingTheStripMovesTheWindowButTheButtonDoesNot) {
    for (bool popup : {false, true}) {
        SCOPED_TRACE(popup ? "popup strip" : "dialog strip");
        std::unique_ptr<QWidget> strip(popup ? static_cast<QWidget*>(MakePopupStrip())
                                             : static_cast<QWidget*>(MakeDialogStrip()));
        const QPoint start = parent->pos();
        // The pointer goes from (100, 10) to (130, 30), so the window has to move by (30, 20). The
        // new position may arrive later from the window system, hence the wait instead of a direct
        // comparison.
        Press(strip.get(), {100, 10});
        Move(strip.get(), {130, 30});
        EXPECT_TRUE(PumpUntil([&] { return parent->pos() == start + QPoint(30, 20); }))
            << parent->pos().x() << "," << parent->pos().y();
        // The window has followed the pointer, so the same spot on the screen is again (100, 10)
        // within the strip.
        Release(strip.get(), {100, 10});  // the strip has moved under the pointer
        const QPoint moved = parent->pos();
        Move(strip.get(), {10, 10});
        EXPECT_EQ(parent->pos(), moved) << "released: the window stays";

        auto* close = ui::FindControl(strip.get(), kCloseButtonId);
        // The pointer leaves the button to the left while pressed and passes over the strip, which
        // must not take this for a drag of its own.
        Press(close, {5, 5});
        Move(close, {-100, 15});
        Release(close, {-100, 15});
        EXPECT_EQ(parent->pos(), moved) << "a press on the close button drags nothing";
        // Lets messages from the button arrive now, so that clearing afterwards leaves nothing for
        // the next strip's pass.
        Pump();
        parent->posted.clear();
    }
}

TEST_F(TitleBarsTest, TheStripShowsBackgroundLogoAndTitle) {
    std::unique_ptr<CDlgTitleBar> strip(MakeDialogStrip());
    strip->SetTitle(L"Setup of the recorder");
    // In this format each pixel is 0xFFRRGGBB, which is why the comparisons below mask off the top
    // byte.
    const QImage shown = strip->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), QSize(480, 23));
    // 1003 ends in a blue line, stretched over the whole width.
    for (int x : {0, 200, 440})
        EXPECT_EQ(shown.pixel(x, 22) & 0xFFFFFF, 0x0090FFu) << x;
    // The logo (48 x 16) at x 5, centred: its blue eye at (5 + 8, 3 + 8).
    EXPECT_EQ(shown.pixel(13, 11) & 0xFFFFFF, 0x0090FFu);
    // The title begins 15 pixels after the logo, in its colour.
    const QRect title = nvrtest::PixelBox(shown.copy(5 + 48, 0, 400, 22), [](QRgb p) {
        // Picks bright pixels with nearly equal red and blue, which leaves out the pure blue of
        // the logo and the line. The crop starts at x 53, right of the logo, and its 22 rows stop
        // above the blue line at y 22.
        return qRed(p) > 150 && std::abs(qRed(p) - qBlue(p)) < 20;
    });
    ASSERT_FALSE(title.isEmpty());
    // Adding 53 turns the crop's x back into the strip's. The title has to start between 63 and
    // 66; the 3 pixels of play allow for the blank space in front of the first letter.
    EXPECT_GE(title.left() + 5 + 48, 48 + 15);
    EXPECT_LE(title.left() + 5 + 48, 48 + 15 + 3);
    EXPECT_GT(title.width(), 100);

    // A later title is shown without anything else.
    strip->SetTitle(L"X");
    const QImage again = strip->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The long title was over 100 pixels wide, so a width below 20 shows that the new title was
    // painted and the old one wiped, with no repaint requested here.
    EXPECT_LT(nvrtest::PixelBox(again.copy(53, 0, 400, 22),
                                [](QRgb p) { return qRed(p) > 150 && std::abs(qRed(p) - qBlue(p)) < 20; })
                  .width(),
              20);
}

}  // namespace title_bars_test
