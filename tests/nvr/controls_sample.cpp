// A window with the NVR controls in their states, for a picture taken under
// an X server: the caption strips, image, text, toggle and group buttons, a
// coloured check box, the page tree drawn both ways, and the popup menu open
// over it all. Writes the file named by its argument once everything has
// reached the screen, then stays until it is ended.

#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <string>

#include "nvr/controls/color_button.h"
#include "nvr/controls/dlg_title_bar.h"
#include "nvr/controls/fpm_menu.h"
#include "nvr/controls/popup_title_bar.h"
#include "nvr/controls/text_button.h"
#include "nvr/controls/toggle_button.h"
#include "nvr/controls/tree_view.h"
#include "nvr/core/painting.h"
#include "platform/ui/window.h"
#include "tests/ui/sample_window.h"

namespace {

using namespace nvr;

// Lays out one 760 by 520 window at fixed positions and keeps it on screen. main builds the
// window, passes it to the Add functions, which create child widgets and put them straight into
// the state to be shown, and waits until it is exposed. It then queues a callback and opens the
// menu, so that the callback, run from an event loop, can find the menu's window and light an item
// before the file is written. The colouring of the check box and the menu itself are locals of
// main, as they must last while events run.
const QColor kPage(83, 83, 83);
const QColor kText(220, 220, 220);
// The screenshot test counts pixels of exactly (0, 144, 255), so text drawn in this colour adds to
// that count.
const QColor kHoverText(0, 144, 255);

class SampleWindow : public ui::Wnd {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        FillDC(painter, QColor(20, 20, 20));
        // The top inset of 33 is the 23 pixel caption strip plus a 10 pixel margin. At 760 by 520
        // the page covers 740 by 477.
        painter.fillRect(rect().adjusted(10, 33, -10, -10), kPage);
    }
};

template <class Button>
Button* AddButton(QWidget* parent, QPoint at, std::array<int, 6> images, int state) {
    auto* button = new Button(parent);
    button->SetStateImages(images);
    button->SetHandCursor();
    button->Create(parent, 0, at);
    button->FitToBitmap();
    // Disabled is reached through EnableButton; the other states are set directly, so no pointer
    // has to hover or press.
    if (state == kStateDisabled)
        button->EnableButton(false);
    else
        button->SetState(state);
    return button;
}

// The caller supplies the colouring object because it has to outlive this function: the check box
// it is attached to is still painted after the return.
void AddButtons(QWidget* window, CColorButton& colours) {
    const int states[] = {kStateNormal, kStateHover, kStatePressed, kStateDisabled};
    // One column per state, 130 pixels apart: x is 20, 150, 280 and 410.
    for (int i = 0; i < 4; ++i) {
        // OK, Cancel and Apply of the main dialog.
        AddButton<CIButton>(window, {20 + 130 * i, 45}, {1017, 1062, 1018, 1017, kNoImage, kNoImage},
                            states[i]);
        auto* text = AddButton<CTextButton>(window, {20 + 130 * i, 85},
                                            {1028, 1028, 1029, 1028, kNoImage, kNoImage}, states[i]);
        text->SetText(L"Add", kText, kHoverText, kText, QColor(120, 120, 120), Qt::black, Qt::black);
        text->SetFont(&RegularFont());
    }
    for (int i = 0; i < 2; ++i) {
        auto* toggle = AddButton<CTButton>(window, {20 + 40 * i, 125},
                                           {1101, 1101, 1102, kNoImage, kNoImage, kNoImage}, kStateNormal);
        toggle->SetToggled(i == 1);
    }
    // The three tabs share this one key, which is what makes them a group. Each joins before its
    // selection is set, and only the first ends up selected.
    const std::uint32_t group = CGButton::RandomGroupKey();
    for (int i = 0; i < 3; ++i) {
        auto* tab = AddButton<CTextGButton>(window, {120 + 100 * i, 120},
                                            {1028, 1028, 1029, kNoImage, kNoImage, kNoImage}, kStateNormal);
        tab->SetText(L"Tab " + std::to_wstring(i + 1), kText, kHoverText, kText, Qt::black, Qt::black,
                     Qt::black);
        tab->SetFont(&RegularFont());
        CGButton::AddToGroup(group, tab);
        tab->SetSelected(i == 0);
    }
    auto* box = new QCheckBox(QStringLiteral("Use DHCP"), window);
    box->move(450, 125);
    box->setChecked(true);
    colours.Attach(box);
    colours.SetBkColor(QColor(100, 100, 100));
    colours.SetTextColor(kText);
    colours.FitToText();
}

// Both trees get the same items, colours and fonts, so the pictures differ only by the custom
// drawing flag.
void AddTree(QWidget* window, QRect at, bool custom) {
    auto* tree = new CTreeView(window);
    tree->setGeometry(at);
    const char* groups[] = {"Network", "Event", "System"};
    const char* pages[] = {"Internet", "DDNS", "E-mail"};
    QTreeWidgetItem* chosen = nullptr;
    for (const char* name : groups) {
        auto* group = new QTreeWidgetItem(tree, QStringList{QString::fromLatin1(name)});
        for (const char* page : pages)
            new QTreeWidgetItem(group, QStringList{QString::fromLatin1(page)});
        // Only the first group passes the null check, so the page chosen is its second child, DDNS
        // under Network.
        if (chosen == nullptr) chosen = group->child(1);
    }
    tree->expandAll();
    tree->SetSelectedTextColor(kText);
    // The screenshot test looks for more than 100 pixels of this exact colour; change both
    // together.
    tree->SetSelectedBkColor(QColor(71, 88, 108));
    tree->SetSelectionFrameColor(QColor(129, 139, 151));
    tree->SetNormalTextColor(kText);
    tree->SetNormalBkColor(kPage);
    tree->SetTopLevelFont(TreeFontSpec{true, 6, 15, 600, QStringLiteral("Arial"), 0});
    tree->SetChildFont(TreeFontSpec{true, 5, 15, 400, QStringLiteral("Arial"), 0});
    tree->SetTextColor(kText);
    tree->SetBkColor(kPage);
    tree->SetCustomDraw(custom);
    tree->setCurrentItem(chosen);
}

void AddPopupStrip(QWidget* window) {
    auto* panel = new QWidget(window);
    panel->setGeometry(450, 170, 290, 120);
    // A plain child widget lets its parent show through, so without this the palette colour below
    // would not be painted.
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, QColor(100, 100, 100));
    panel->setPalette(palette);
    auto* strip = new CTitleBarPopup;
    strip->Create(1113, L"Log in", panel);
    strip->setGeometry(0, 0, panel->width(), 23);
    AddButton<CTextButton>(panel, {22, 70}, {1098, 1098, 1097, kNoImage, kNoImage, kNoImage}, kStateHover)
        ->SetText(L"OK", kText, kHoverText, kText, Qt::black, Qt::black, Qt::black);
    AddButton<CTextButton>(panel, {145, 70}, {1098, 1098, 1097, kNoImage, kNoImage, kNoImage}, kStateNormal)
        ->SetText(L"Cancel", kText, kHoverText, kText, Qt::black, Qt::black, Qt::black);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Checked after QApplication is built, because Qt removes the options it recognises from argc
    // and argv. What is left at index 1 is the file name.
    if (argc < 2) return 2;
    const std::string shownFile = argv[1];
    SampleWindow window;
    window.setWindowTitle(QStringLiteral("NVR controls"));
    window.resize(760, 520);
    auto* strip = new CDlgTitleBar(&window);
    strip->Create(1004, CDlgTitleBar::kTemplateId, &window);
    strip->setGeometry(0, 0, window.width(), 23);
    strip->SetTitle(L"Recorder setup");
    strip->SetTitleColor(kTitleColor);
    strip->show();
    // Declared after the window, so it is destroyed before the window and the check box that it is
    // attached to.
    CColorButton colours;
    AddButtons(&window, colours);
    AddTree(&window, {20, 170, 200, 330}, true);
    AddTree(&window, {230, 170, 200, 330}, false);
    AddPopupStrip(&window);
    window.show();
    guitest::WaitUntilExposed(window);

    CFpmMenu menu;
    menu.Prepare();
    menu.AppendItem(kMenuBold, QStringLiteral("&Continuous"), 1);
    menu.AppendItem(kMenuSeparator, QString(), 0);
    menu.AppendItem(0, QStringLiteral("&Motion"), 2);
    menu.AppendItem(0, QStringLiteral("&Alarm"), 3);
    menu.AppendItem(kMenuDisabled, QStringLiteral("&Text-in"), 4);
    // Queued before Track is called, since the menu's window is looked up only when the callback
    // runs.
    QTimer::singleShot(0, [&] {
        // Without an exposed menu window only the highlight is skipped; the file is still written
        // below.
        if (QWidget* shown = menu.Window(); shown != nullptr && guitest::WaitUntilExposed(*shown)) {
            // The pointer over the second item lights it.
            QMouseEvent move(QEvent::MouseMove, QPointF(40, 40), shown->mapToGlobal(QPointF(40, 40)),
                             Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            // sendEvent delivers at once, so the event can live on the stack and the real pointer
            // stays where it is.
            QApplication::sendEvent(shown, &move);
            // Paints now instead of queueing an update, so the lit item is drawn before the file
            // is marked.
            shown->repaint();
        }
        guitest::MarkShown(window, shownFile);
    });
    // Below the login panel, which ends at y 290, and to the right of the second tree, which ends
    // at x 430.
    const QPoint at = window.mapToGlobal(QPoint(560, 320));
    menu.Track(at.x(), at.y());
    return app.exec();
}
