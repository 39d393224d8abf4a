// The NVR buttons driven by a pointer through the window system: the state
// each shows, the command words they post to the parent, and what they draw.

#include <QCheckBox>
#include <QPainter>

#include <memory>
#include <string>
#include <vector>

#include "nvr/controls/color_button.h"
#include "nvr/controls/group_button.h"
#include "nvr/controls/image_button.h"
#include "nvr/controls/messages.h"
#include "nvr/controls/surfaces.h"
#include "nvr/controls/text_button.h"
#include "nvr/controls/toggle_button.h"
#include "nvr/core/painting.h"
#include "platform/ui/dialog.h"
#include "tests/nvr/controls_fixture.h"

namespace buttons_test {

using namespace nvr;
using nvrtest::Command;
using nvrtest::Posted;

// The id the buttons are created with. The group test replaces it with 110 to 112 so that its
// commands can be told apart.
constexpr int kId = 3000;
const QPoint kAt(40, 30);
const QPoint kOutside(200, 200);  // over the parent, off the button

// One pointer action, on the button or off it.
enum class Act { MoveIn, MoveOut, PressIn, ReleaseIn, ReleaseOut, RightPressIn, RightReleaseIn, Disable };

// state is the look expected after the last act, and posted lists the commands expected at the
// parent, in order; an empty list means that none may arrive.
struct Sequence {
    std::string name;
    bool pressNotify;
    std::vector<Act> acts;
    int state;
    std::vector<Posted> posted;
};

// Make builds a button on the fixture's parent and Run plays pointer acts on it. The parent
// records the commands it receives, and the tests compare that record with the look of the button.
class ButtonsTest : public nvrtest::ControlsTest {
protected:
    // An image button of the login popup's kind: 1098 normal and hover, 1097 pressed.
    template <class Button>
    Button* Make(std::array<int, 6> images = {1098, 1098, 1097, kNoImage, kNoImage, kNoImage}) {
        // The button is a child of the parent, but a test may also own it through a unique_ptr: a
        // Qt child that is deleted first leaves its parent's list, so it is not deleted twice.
        auto* button = new Button(parent);
        button->SetStateImages(images);
        button->SetHandCursor();
        button->Create(parent, kId, kAt);
        // Comes after the images are set, because the size is taken from them: image 1098 gives a
        // button of 110 by 26.
        button->FitToBitmap();
        return button;
    }

    void Run(QWidget* button, const std::vector<Act>& acts) {
        for (Act act : acts) {
            // Moves go to two points inside in turn (a move to where the pointer
            // already is is no move); presses and releases stay where the pointer is.
            QPoint inside = button->rect().center() + QPoint(moves_ % 2, 0);
            switch (act) {
                case Act::MoveIn:
                    // Uses the old count and then raises it. With moves_ at 0 the point goes from
                    // the centre to centre + 1; with moves_ at 1 it starts at centre + 1 and steps
                    // back to the centre. The following press computes its point from the raised
                    // count and so lands where the move ended.
                    inside += QPoint(1 - 2 * (moves_++ % 2), 0);
                    Move(button, inside);
                    break;
                case Act::MoveOut:
                    Move(button, kOutside);
                    break;
                case Act::PressIn:
                    Press(button, inside);
                    break;
                case Act::ReleaseIn:
                    Release(button, inside);
                    break;
                case Act::ReleaseOut:
                    Release(button, kOutside);
                    break;
                case Act::RightPressIn:
                    Press(button, inside, Qt::RightButton);
                    break;
                case Act::RightReleaseIn:
                    Release(button, inside, Qt::RightButton);
                    break;
                case Act::Disable:
                    // Run takes a plain QWidget and this cast is not checked, so Disable may be
                    // used just with buttons derived from CIButton.
                    static_cast<CIButton*>(button)->EnableButton(false);
                    break;
            }
        }
        // Commands are posted rather than sent, so they reach the parent while events are
        // processed; without this the checks could run before they arrive.
        Pump();
    }

private:
    // Kept across calls of Run and across buttons, so a MoveIn that opens a new Run still differs
    // from the last point inside.
    int moves_ = 0;
};

TEST_F(ButtonsTest, ImageButtonStatesAndCommands) {
    using A = Act;
    // Command value 2 stands for a completed click and value 1 for the extra notice at the press.
    // A click ends in the normal look although the pointer is still over the button, and leaving
    // while pressed cancels the click even if the pointer returns before the release.
    const std::vector<Sequence> cases = {
        {"hover", false, {A::MoveIn}, kStateHover, {}},
        {"hover then leave", false, {A::MoveIn, A::MoveOut}, kStateNormal, {}},
        {"click", false, {A::MoveIn, A::PressIn, A::ReleaseIn}, kStateNormal, {Command(kId, 2)}},
        {"click with press notification",
         true,
         {A::MoveIn, A::PressIn, A::ReleaseIn},
         kStateNormal,
         {Command(kId, 1), Command(kId, 2)}},
        {"pressed and held", true, {A::MoveIn, A::PressIn}, kStatePressed, {Command(kId, 1)}},
        {"press, leave, release outside",
         false,
         {A::MoveIn, A::PressIn, A::MoveOut, A::ReleaseOut},
         kStateNormal,
         {}},
        {"press, leave, come back, release",
         false,
         {A::MoveIn, A::PressIn, A::MoveOut, A::MoveIn, A::ReleaseIn},
         kStateNormal,
         {}},
        {"right button", true, {A::MoveIn, A::RightPressIn, A::RightReleaseIn}, kStateHover, {}},
        {"disabled", true, {A::Disable, A::MoveIn, A::PressIn, A::ReleaseIn}, kStateDisabled, {}},
        {"disabled while hovered, then left", false, {A::MoveIn, A::Disable, A::MoveOut}, kStateDisabled, {}},
    };
    for (const Sequence& c : cases) {
        SCOPED_TRACE(c.name);
        // The parent outlives the cases, so its record is emptied before each new button.
        parent->posted.clear();
        std::unique_ptr<CIButton> button(Make<CIButton>());
        button->SetPressNotify(c.pressNotify);
        Run(button.get(), c.acts);
        EXPECT_EQ(button->State(), c.state);
        EXPECT_EQ(parent->posted, c.posted);
        Release(parent, kOutside);  // nothing stays held for the next case
        // The next button is created at the same place. Taking the pointer away first lets that
        // button start without hover.
        Move(parent, kOutside);
    }
}

// The value flips at the press, not at the release, and the posted command carries the new value:
// 1 when switched on, 0 when switched off.
TEST_F(ButtonsTest, ToggleButtonPostsTheNewValueAndShowsPressedWhileOn) {
    std::unique_ptr<CTButton> button(Make<CTButton>({1101, 1101, 1102, kNoImage, kNoImage, kNoImage}));
    Run(button.get(), {Act::MoveIn, Act::PressIn});
    EXPECT_TRUE(button->IsToggled());
    EXPECT_EQ(button->State(), kStatePressed);
    // The release must neither flip the value again nor post a second command.
    Run(button.get(), {Act::ReleaseIn, Act::MoveIn});
    EXPECT_EQ(button->State(), kStatePressed) << "on: the release and moves keep the pressed look";
    Run(button.get(), {Act::MoveOut});
    EXPECT_EQ(button->State(), kStatePressed) << "on: leaving keeps it too";
    Run(button.get(), {Act::MoveIn, Act::PressIn, Act::ReleaseIn});
    EXPECT_FALSE(button->IsToggled());
    // Once off, the button behaves like a plain one again: normal after the release and hover at
    // the next move.
    EXPECT_EQ(button->State(), kStateNormal);
    Run(button.get(), {Act::MoveIn});
    EXPECT_EQ(button->State(), kStateHover);
    EXPECT_EQ(parent->posted, (std::vector<Posted>{Command(kId, 1), Command(kId, 0)}));

    // Leaving a disabled one shows the disabled state whatever its value.
    button->EnableButton(false);
    // Setting the value from code posts nothing, which the final count of two commands confirms.
    button->SetToggled(true);
    Run(button.get(), {Act::MoveOut});
    EXPECT_EQ(button->State(), kStateDisabled);
    EXPECT_EQ(parent->posted.size(), 2u);
}

// A press selects a button, deselects the other enabled members and posts value 1 under the
// button's own id. The group is known by its key, and membership ends when a button is destroyed.
TEST_F(ButtonsTest, GroupButtonsSelectOneAndTheSelectedOneSendsNothing) {
    const std::uint32_t key = CGButton::RandomGroupKey();
    std::vector<CGButton*> buttons;
    for (int i = 0; i < 3; ++i) {
        auto* button = Make<CTextGButton>({1028, 1028, 1029, kNoImage, kNoImage, kNoImage});
        // Make gives the three buttons the same id and place, so both are changed here: ids 110 to
        // 112, at x 10, 110 and 210.
        ui::SetControlId(button, 110 + i);
        button->move(10 + 100 * i, 40);
        CGButton::AddToGroup(key, button);
        buttons.push_back(button);
    }
    EXPECT_EQ(CGButton::GroupSize(key), 3);

    // Leaving at the end matters too: a plain button would fall back to normal, while the selected
    // one keeps the pressed look.
    Run(buttons[0], {Act::MoveIn, Act::PressIn, Act::ReleaseIn, Act::MoveOut});
    EXPECT_TRUE(buttons[0]->IsSelected());
    EXPECT_EQ(buttons[0]->State(), kStatePressed) << "the selected one keeps its look after the release";
    Run(buttons[1], {Act::MoveIn, Act::PressIn, Act::ReleaseIn});
    EXPECT_FALSE(buttons[0]->IsSelected());
    EXPECT_EQ(buttons[0]->State(), kStateNormal);
    EXPECT_TRUE(buttons[1]->IsSelected());
    // Pressing the selected one again: nothing at all.
    Run(buttons[1], {Act::PressIn, Act::ReleaseIn});
    // Two commands for three clicks: the second click on 111 adds none, and being deselected makes
    // 110 post nothing either.
    EXPECT_EQ(parent->posted, (std::vector<Posted>{Command(110, 1), Command(111, 1)}));

    // A disabled member keeps its selection when another is chosen.
    buttons[2]->SetSelected(true);
    buttons[2]->EnableButton(false);
    buttons[2]->SetState(kStatePressed);
    Run(buttons[0], {Act::MoveIn, Act::PressIn, Act::ReleaseIn});
    EXPECT_TRUE(buttons[0]->IsSelected());
    EXPECT_FALSE(buttons[1]->IsSelected());
    EXPECT_TRUE(buttons[2]->IsSelected());

    // Destroyed buttons leave the group; the last one takes the group with it.
    delete buttons[0];
    EXPECT_EQ(CGButton::GroupSize(key), 2);
    // Selecting after a deletion makes the group go through its members again, so a pointer to the
    // destroyed button left in it would be used here.
    Run(buttons[1], {Act::MoveIn, Act::PressIn});
    EXPECT_TRUE(buttons[1]->IsSelected());
    delete buttons[1];
    delete buttons[2];
    // A key without members counts as 0, so asking after the last button has gone is allowed.
    EXPECT_EQ(CGButton::GroupSize(key), 0);
}

TEST_F(ButtonsTest, AStateWithoutImageDrawsNothing) {
    // The hover slot, the second one, is left without an image while normal and pressed keep
    // theirs.
    std::unique_ptr<CIButton> button(Make<CIButton>({1098, kNoImage, 1097, kNoImage, kNoImage, kNoImage}));
    const QRect area = button->geometry();
    ASSERT_EQ(area.size(), QSize(110, 26));
    const QImage normal = Picture(area);
    // The picture has 110 × 26 = 2860 pixels, and fewer than 286 may be backdrop, so the normal
    // image really covers the button.
    EXPECT_LT(nvrtest::CountColor(normal, nvrtest::kBackdrop), area.width() * area.height() / 10);
    Run(button.get(), {Act::MoveIn});
    ASSERT_EQ(button->State(), kStateHover);
    // In hover all 2860 pixels must be backdrop: the normal image may neither remain from before
    // nor be used as a substitute.
    EXPECT_EQ(nvrtest::CountColor(Picture(area), nvrtest::kBackdrop), area.width() * area.height());
    Run(button.get(), {Act::PressIn, Act::MoveIn});
    EXPECT_LT(nvrtest::CountColor(Picture(area), nvrtest::kBackdrop), area.width() * area.height() / 10);
}

TEST_F(ButtonsTest, AStripShowsOneFramePerState) {
    // 1017 is 120 pixels wide: as a strip of two frames each is 60 wide.
    std::unique_ptr<CIButton> button(new CIButton(parent));
    button->SetStrip(1017, 2);
    // With a strip set, the slots hold frame numbers and no longer image ids: frame 0 for normal,
    // frame 1 for hover and pressed.
    button->SetStateImages({0, 1, 1, kNoImage, kNoImage, kNoImage});
    button->Create(parent, kId, kAt);
    button->FitToBitmap();
    ASSERT_EQ(button->geometry(), QRect(kAt, QSize(60, 30)));

    // Loaded apart from the button and cut by hand at x = 60, so the expected frames do not depend
    // on the button's own arithmetic.
    QPixmap strip = CMyBitmap(1017).Pixmap();
    const QImage left = strip.copy(0, 0, 60, 30).toImage();
    const QImage right = strip.copy(60, 0, 60, 30).toImage();
    auto shows = [&](const QImage& frame) {
        QImage expected(60, 30, QImage::Format_RGB32);
        expected.fill(nvrtest::kBackdrop);
        // The frame is laid over the backdrop first, so transparent parts compare equal to the
        // screen. The temporary painter ends with this statement, before the image is compared.
        QPainter(&expected).drawImage(0, 0, frame);
        return Picture(button->geometry()) == expected;
    };
    EXPECT_TRUE(shows(left));
    Run(button.get(), {Act::MoveIn});
    EXPECT_TRUE(shows(right));
}

TEST_F(ButtonsTest, TextFollowsTheStateAndIsCentred) {
    std::unique_ptr<CTextButton> button(Make<CTextButton>());
    button->SetText(L"OK", QColor(220, 220, 220), QColor(0, 144, 255), QColor(220, 220, 220), Qt::black,
                    Qt::black, Qt::black);
    button->SetFont(&RegularFont());
    struct Row {
        int state;
        std::wstring text;
        QColor colour;
    };
    // Just three texts are given; the disabled state and kState16 fall back to the normal one, as
    // the last two rows expect, though each state has its own colour.
    button->SetTexts(L"Normal", L"Hover", L"Pressed");
    for (const Row& row : {Row{kStateNormal, L"Normal", QColor(220, 220, 220)},
                           Row{kStateHover, L"Hover", QColor(0, 144, 255)},
                           Row{kStatePressed, L"Pressed", QColor(220, 220, 220)},
                           Row{kStateDisabled, L"Normal", Qt::black}, Row{kState16, L"Normal", Qt::black}}) {
        button->SetState(row.state);
        EXPECT_EQ(button->GetText(), row.text) << row.state;
        EXPECT_EQ(button->GetTextColor(), row.colour) << row.state;
    }

    // Hovered: the text in its blue, centred in the button.
    button->SetTexts(L"OK", L"OK", L"OK");
    // The loop left the button in kState16, so it is put back to normal before the pointer brings
    // it to hover.
    button->SetState(kStateNormal);
    Run(button.get(), {Act::MoveIn});
    const QImage shown = Picture(button->geometry());
    // Finds the text by its colour: in 0, 144, 255 blue exceeds red by 255, well over the limit of
    // 80, while grey text with equal parts does not count.
    const QRect text = nvrtest::PixelBox(shown, [](QRgb p) { return qBlue(p) > qRed(p) + 80; });
    ASSERT_FALSE(text.isEmpty());
    const QPoint offset = text.center() - QRect(QPoint(0, 0), button->size()).center();
    EXPECT_LE(std::abs(offset.x()), 2) << "text box " << text.x() << "," << text.width();
    EXPECT_LE(std::abs(offset.y()), 3) << "text box " << text.y() << "," << text.height();
}

TEST_F(ButtonsTest, ATextWiderThanTheImageIsDrawnSmallerAndWhole) {
    std::unique_ptr<CTextButton> button(Make<CTextButton>());
    button->SetFont(&RegularFont());
    const std::wstring longText = L"Форматировать";  // "Format" in Russian
    // The test proves nothing unless the text is too wide at the regular size, so this is checked
    // first.
    ASSERT_GT(MeasureText(RegularFont(), longText).width(), button->width());
    button->SetText(longText, QColor(0, 144, 255), QColor(0, 144, 255), QColor(0, 144, 255), Qt::black,
                    Qt::black, Qt::black);
    // The text has to fit between a margin on the left and one on the right, so the margin is
    // taken off twice.
    const int room = button->width() - 2 * kButtonTextMargin;
    EXPECT_LE(MeasureText(button->FittedTextFont(room), longText).width(), room);
    // Drawn: the blue text keeps a margin from both side edges.
    const QImage shown = Picture(button->geometry());
    const QRect text = nvrtest::PixelBox(shown, [](QRgb p) { return qBlue(p) > qRed(p) + 80; });
    ASSERT_FALSE(text.isEmpty());
    // The inner columns run from the margin to width - margin - 1, so this check and the next each
    // allow one pixel of slack.
    EXPECT_GE(text.left(), kButtonTextMargin - 1);
    EXPECT_LE(text.right(), button->width() - kButtonTextMargin);
    // A text that fits keeps the font as it is.
    EXPECT_EQ(button->FittedTextFont(1000), button->TextFont());
}

TEST_F(ButtonsTest, AnEmptyNormalTextDrawsNoTextEvenWhenHovered) {
    // A button that was never given a text serves as the reference picture for hover.
    std::unique_ptr<CTextButton> plain(Make<CTextButton>());
    std::unique_ptr<CTextButton> texted(Make<CTextButton>());
    texted->SetText(L"", QColor(220, 220, 220), QColor(0, 144, 255), QColor(220, 220, 220), Qt::black,
                    Qt::black, Qt::black);
    texted->SetTexts(L"", L"Hover", L"Pressed");
    Run(plain.get(), {Act::MoveIn});
    const QImage plainShown = Picture(plain->geometry());
    Run(texted.get(), {Act::MoveIn});
    ASSERT_EQ(texted->State(), kStateHover);
    EXPECT_EQ(Picture(texted->geometry()), plainShown);

    // With a normal text the hover text shows.
    texted->SetTexts(L"Normal", L"Hover", L"Pressed");
    // The counterpart: it shows that the equality above came from the empty normal text and not
    // from a hover text that never draws.
    EXPECT_NE(Picture(texted->geometry()), plainShown);
}

TEST_F(ButtonsTest, ColorButtonTakesItsColoursAndFitsItsText) {
    auto* box = new QCheckBox(QStringLiteral("Use DHCP"), parent);
    box->setGeometry(20, 200, 300, 20);
    box->show();
    CColorButton colours;
    colours.Attach(box);
    colours.SetBkColor(QColor(100, 100, 100));
    colours.SetTextColor(QColor(220, 220, 220));
    const QImage shown = Picture(box->geometry());
    // More than half of the 300 × 20 box, that is over 3000 pixels, must have the new background,
    // which leaves room for the mark and the text.
    EXPECT_GT(nvrtest::CountColor(shown, QColor(100, 100, 100)), 300 * 20 / 2);
    EXPECT_GT(nvrtest::CountPixels(shown, [](QRgb p) { return qRed(p) > 180 && qGreen(p) > 180; }), 10)
        << "light text";

    colours.FitToText();
    // Fitting changes the width alone, to the measured text plus 22 pixels; position and height
    // stay as set.
    EXPECT_EQ(box->geometry(), QRect(20, 200, MeasureText(RegularFont(), L"Use DHCP").width() + 22, 20));
    EXPECT_EQ(box->font(), RegularFont());

    // Only check boxes and radio buttons of a window are taken by id.
    ui::SetControlId(box, 1102);
    CColorButton byId;
    // A second wrapper finds the same check box through its id, and an id that no control has is
    // reported as false.
    EXPECT_TRUE(byId.SubclassDlgItem(1102, *parent));
    EXPECT_EQ(byId.Button(), box);
    EXPECT_FALSE(byId.SubclassDlgItem(4242, *parent));
}

// A page that hands its controls' commands to OnCommand.
class RoutingPage : public ui::Dialog {
public:
    explicit RoutingPage(QWidget* parent)
        : ui::Dialog(ui::DialogTemplate{1, QString(), 0, 0, {}, ui::kChildDialog}, parent) {}

protected:
    // A message that RouteCommand takes is finished here with 0; the rest goes on to the dialog's
    // own handling, so ordinary messages still work.
    std::intptr_t OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override {
        return RouteCommand(*this, msg, wParam, lParam) ? 0 : ui::Dialog::OnMessage(msg, wParam, lParam);
    }
};

TEST_F(ButtonsTest, APageSeesThePlainCommandIdWhateverTheHighWord) {
    for (bool pressNotify : {false, true}) {
        SCOPED_TRACE(pressNotify ? "with press notification" : "release only");
        RoutingPage page(parent);
        page.Create();
        page.setGeometry(0, 0, 300, 200);
        page.show();
        int clicks = 0;
        // Bound to the bare id and kClicked. The handler can run for values 1 and 2 just because
        // routing drops the value the button adds to its command.
        page.Bind(kId, ui::kClicked, [&] { ++clicks; });
        auto* button = new CTextButton(&page);
        button->SetStateImages({1028, 1028, 1029, kNoImage, kNoImage, kNoImage});
        button->Create(&page, kId, kAt);
        button->FitToBitmap();
        button->SetPressNotify(pressNotify);
        Run(button, {Act::MoveIn, Act::PressIn, Act::ReleaseIn});
        // With press notification one click counts twice, once for the press and once for the
        // release; without it, once. The commands are posted, so the check waits for them.
        EXPECT_TRUE(PumpUntil([&] { return clicks == (pressNotify ? 2 : 1); }));
        EXPECT_TRUE(parent->posted.empty()) << "nothing beyond the page";
        // Takes the pointer off before the page goes out of scope with its button, so the next
        // round's button starts without hover.
        Move(parent, kOutside);
    }
}

}  // namespace buttons_test
