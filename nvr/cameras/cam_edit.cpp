/*
 * Builds the camera edit window and drives its four tabs, which share the index current_ with
 * their buttons. A click on a tab button arrives as a command in OnMessage and goes to SelectTab,
 * which asks about unsaved edits, has the chosen tab read the camera and then shows it. Apply
 * moves the controls' values into the shown tab and hands that tab to the main dialog for saving.
 * The title bar's close goes through the same leave check before the dialog ends.
 */
#include "nvr/cameras/cam_edit.h"

#include <QPainter>
#include <QPointer>

#include <algorithm>

#include "nvr/cameras/cam_edit_audio.h"
#include "nvr/cameras/cam_edit_network.h"
#include "nvr/cameras/cam_edit_profile.h"
#include "nvr/cameras/cam_edit_video.h"
#include "nvr/controls/dlg_title_bar.h"
#include "nvr/controls/messages.h"
#include "nvr/controls/text_button.h"
#include "nvr/controls/text_list.h"
#include "nvr/core/base_main_dlg.h"
#include "nvr/core/dialog_units.h"
#include "nvr/core/painting.h"
#include "nvr/core/setup_protocol.h"
#include "platform/ui/prompts.h"

namespace nvr {

namespace {

constexpr int kCamEditUnitsWide = 484;
constexpr int kCamEditUnitsHigh = 359;
constexpr int kCamEditTitleString = 146;
constexpr int kCamEditApplyString = 31;
constexpr int kCamEditLeaveString = 93;
constexpr int kCamEditSaveFailedString = 94;
constexpr int kCamEditStripHeight = 23;
// Caption and y of each tab button, in display order.
constexpr std::array<int, 4> kCamEditTabCaptions{144, 395, 65, 273};
constexpr std::array<int, 4> kCamEditTabButtonY{50, 100, 150, 200};
constexpr int kCamEditTabButtonX = 35;
constexpr std::array<int, 3> kCamEditButtonImages{1028, 1028, 1029};
const QColor kCamEditBackground(0x32, 0x32, 0x32);
const QColor kCamEditPanelColor(0x64, 0x64, 0x64);

}  // namespace

CCamEdit::CCamEdit(CBaseMainDlg& main, CameraAccount camera, QWidget* parent)
    : ui::Dialog(ui::DialogTemplate{kTemplateId, QString(), 0, 0, {}, 0}, parent != nullptr ? parent : &main),
      main_(main),
      camera_(std::move(camera)) {
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(TemplateX(kCamEditUnitsWide), TemplateY(kCamEditUnitsHigh));
}

CCamEdit::~CCamEdit() = default;

CCamEditTab* CCamEdit::CurrentPage() const {
    return current_ >= 0 ? tabs_[current_] : nullptr;
}

// Tabs and buttons must exist before SelectTab, which uses both arrays. This first call asks
// nothing, as current_ is still -1.
bool CCamEdit::OnInitDialog() {
    MakeTitleStrip();
    MakeTabs();
    MakeButtons();
    tabButtons_[0]->SetSelected(true);
    SelectTab(0);
    return false;
}

void CCamEdit::MakeTitleStrip() {
    auto* strip = new CDlgTitleBar(this);
    strip->Create(main_.logoBitmapId, CDlgTitleBar::kTemplateId, this);
    strip->setGeometry(0, 0, width(), kCamEditStripHeight);
    strip->SetTitle(main_.GetString(kCamEditTitleString));
    strip->SetTitleColor(kTitleColor);
    strip->show();
}

// The order matches kTabButtonIds and the captions: one index picks the tab, its button and its
// caption.
void CCamEdit::MakeTabs() {
    tabs_ = {new CCamEditProfile(*this), new CCamEditVideo(*this), new CCamEditAudio(*this),
             new CCamEditNetwork(*this)};
    for (CCamEditTab* tab : tabs_) {
        tab->MakeIn(*this);
        // Keeps the tab within the right-hand panel of paintEvent: the panel begins at x 160 and
        // the tab at 170, and the tab ends 10 pixels before the panel does.
        tab->setGeometry(170, 40, width() - 190, height() - 90);
        // The tabs make their lists for their template's width; they end 30 pixels inside the placed tab.
        for (CTextLV* list : tab->findChildren<CTextLV*>())
            list->resize(std::min(list->width(), tab->width() - 30 - list->x()), list->height());
    }
}

void CCamEdit::MakeButtons() {
    MakeTextButton(this, kApplyId, QPoint(598, 540), kCamEditButtonImages,
                   main_.GetString(kCamEditApplyString));
    const std::uint32_t group = CGButton::RandomGroupKey();
    for (size_t i = 0; i < tabButtons_.size(); ++i) {
        auto* button = new CTextGButton(this);
        button->SetStateImages({kCamEditButtonImages[0], kCamEditButtonImages[1], kCamEditButtonImages[2],
                                kNoImage, kNoImage, kNoImage});
        button->Create(this, kTabButtonIds[i], QPoint(kCamEditTabButtonX, kCamEditTabButtonY[i]));
        button->FitToBitmap();
        button->SetText(main_.GetString(kCamEditTabCaptions[i]), kButtonTextColor, kButtonHoverColor,
                        kButtonTextColor, QColor(0, 0, 0), QColor(0, 0, 0), QColor(0, 0, 0));
        button->SetFont(&RegularFont());
        button->SetHandCursor();
        CGButton::AddToGroup(group, button);
        tabButtons_[i] = button;
    }
}

// ApplyControls comes before IsModified, since a tab may compare its stored data and not its
// controls; an edit still only in a field would be missed. A tab whose ApplyControls returns 0 is
// left without a question.
bool CCamEdit::MayLeaveShownTab() {
    CCamEditTab* shown = CurrentPage();
    if (shown == nullptr || !shown->ApplyControls() || !shown->IsModified()) return true;
    return ui::MessageBox(this, QString::fromStdWString(main_.GetString(kCamEditLeaveString)), QString(),
                          ui::kMbYesNo) == ui::kIdYes;
}

void CCamEdit::SelectTab(int tab) {
    if (!MayLeaveShownTab()) {
        // The shown tab stays, its button selected again, its edits kept.
        for (size_t i = 0; i < tabButtons_.size(); ++i)
            tabButtons_[i]->SetSelected(static_cast<int>(i) == current_);
        return;
    }
    // Runs for the tab already shown too: a click on its button asks about changes and, after a
    // Yes, reads the camera again over them.
    tabs_[tab]->LoadSetup();
    for (CCamEditTab* page : tabs_)
        page->hide();
    tabs_[tab]->show();
    current_ = tab;
}

void CCamEdit::Apply() {
    CCamEditTab* page = CurrentPage();
    if (page == nullptr) return;
    // The flag is taken before the save, because a successful save can leave the tab unmodified.
    // It stays set even if the save then fails.
    page->ApplyControls();
    // Kept once set: the opener refreshes what it knows of the camera after
    // any Apply that changed it, not only when the last one did.
    if (page->IsModified()) changed_ = 1;
    main_.SaveTelling(*page, kCamEditSaveFailedString, this);
}

void CCamEdit::OnTitleClose() {
    // What became of a save given up by this close is said, and answered, before anything is asked.
    QPointer<CCamEdit> self(this);
    // When this returns false the close stops here, and the callback takes it up again from the
    // start. The QPointer is null by then if the window has been destroyed.
    if (!main_.SaveToldFirst([self] {
            if (self) self->OnTitleClose();
        }))
        return;
    if (MayLeaveShownTab()) EndDialog(ui::kIdCancel);
}

bool CCamEdit::PreTranslateKey(QKeyEvent* event) {
    return IsEnterOrEscape(event);
}

std::intptr_t CCamEdit::OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
    if (msg == kWmTitleBarClose) {
        OnTitleClose();
        return 0;
    }
    if (msg == kWmCommand) {
        // The place of an id in kTabButtonIds is the tab's index: id 3 stands at 0 and selects
        // Profile, id 1 stands at 1 and selects Video.
        const int id = LoWord(wParam);
        if (id == kApplyId) Apply();
        for (size_t i = 0; i < kTabButtonIds.size(); ++i)
            if (id == kTabButtonIds[i]) SelectTab(static_cast<int>(i));
        return 0;
    }
    return ui::Dialog::OnMessage(msg, wParam, lParam);
}

void CCamEdit::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kCamEditBackground);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(kCamEditPanelColor);
    painter.setBrush(kCamEditPanelColor);
    // A QRect made from two points includes both, so height() - 11 leaves 10 pixels free at the
    // edge.
    painter.drawRoundedRect(QRect(QPoint(10, 30), QPoint(149, height() - 11)), 10, 10);
    painter.drawRoundedRect(QRect(QPoint(160, 30), QPoint(width() - 11, height() - 11)), 10, 10);
}

}  // namespace nvr
