/*
 * Builds a tab group from a two-item template, keeps each page's pointer in its tab's data, and
 * passes load, save, check, apply, show and hide on to the page of the selected tab. The hidden
 * placeholder picture marks the area a page gets: its geometry is copied into placeholder_ at
 * init, when a tab is added and on a resize, and pages are placed by that copy. Without a selected
 * page, load, save, check and apply give 0.
 */
#include "plugin/framework/base_tab_dialog.h"

#include "platform/ui/controls.h"
#include "plugin/framework/main_dialog.h"

#include <QResizeEvent>

namespace setup {

namespace {

ui::DialogTemplate GroupTemplate(int templateId) {
    using ui::Ctl;
    return ui::DialogTemplate{
        templateId,
        QString(),
        185,
        90,
        {
            {CBaseTabDialog::kIdTab, Ctl::Tab, {}, {0, 0, 185, 89}},
            {CBaseTabDialog::kIdPlaceholder, Ctl::Picture, {}, {2, 14, 180, 73}, ui::kHidden},
        },
        ui::kChildDialog,
    };
}

}  // namespace

CBaseTabDialog::CBaseTabDialog(int pageId, CMainDialog* owner) : CBaseTabDialog(pageId, 2006, owner) {}

CBaseTabDialog::CBaseTabDialog(int pageId, int templateId, CMainDialog* owner)
    : CSetupInterface(pageId, GroupTemplate(templateId), owner) {
    Bind(kIdTab, ui::kSelChange, [this] { OnTabChanged(); });
}

// Pages go from the last tab back while the tab control still exists, since TabPage reads their
// pointers from it; the group's child widgets are destroyed only later, by the base.
CBaseTabDialog::~CBaseTabDialog() {
    for (int i = TabCount() - 1; i >= 0; --i)
        delete TabPage(i);
}

ui::TabCtrl* CBaseTabDialog::Tabs() const {
    return Item<ui::TabCtrl>(kIdTab);
}

bool CBaseTabDialog::OnInitDialog() {
    CSetupInterface::OnInitDialog();
    RefreshPlaceholder();
    // Edits on the tab being left are saved or dropped as the window asks, or the tab stays.
    if (ui::TabCtrl* tabs = Tabs()) tabs->SetLeaveCheck([this] { return Owner()->MayLeaveShownPage(); });
    return true;
}

void CBaseTabDialog::RefreshPlaceholder() {
    if (QWidget* placeholder = GetDlgItem(kIdPlaceholder)) placeholder_ = placeholder->geometry();
}

// Gives -1, and leaves page without a new parent, when there is no tab control. The tab has to
// exist before its data can be set. The pointer travels as void*, so TabPage must cast it back to
// the same CSetupInterface*.
int CBaseTabDialog::AddTabPage(const QString& title, CSetupInterface* page) {
    ui::TabCtrl* tabs = Tabs();
    if (!tabs) return -1;
    const int index = tabs->count();
    RefreshPlaceholder();
    tabs->insertTab(index, title);
    tabs->setTabData(index, QVariant::fromValue<void*>(page));
    if (page) page->setParent(this);
    return index;
}

int CBaseTabDialog::TabCount() const {
    ui::TabCtrl* tabs = Tabs();
    return tabs ? tabs->count() : 0;
}

// Null for an index outside the tabs, which covers the -1 of a control with no current tab, and
// for a tab added without a page.
CSetupInterface* CBaseTabDialog::TabPage(int index) const {
    ui::TabCtrl* tabs = Tabs();
    if (!tabs || index < 0 || index >= tabs->count()) return nullptr;
    return static_cast<CSetupInterface*>(tabs->tabData(index).value<void*>());
}

QString CBaseTabDialog::TabTitle(int index) const {
    ui::TabCtrl* tabs = Tabs();
    return tabs ? tabs->tabText(index) : QString();
}

CSetupInterface* CBaseTabDialog::SelectedPage() const {
    ui::TabCtrl* tabs = Tabs();
    return tabs ? TabPage(tabs->currentIndex()) : nullptr;
}

int CBaseTabDialog::LoadSetup() {
    CSetupInterface* page = SelectedPage();
    return page ? page->Load() : 0;
}

int CBaseTabDialog::SaveSetup() {
    CSetupInterface* page = SelectedPage();
    if (!page) return 0;
    const int result = page->Save();
    // The page's outcome is repeated on the group once its Save has run: a taken save through
    // TakeSave, one that sent no write through NoteStoppedBeforeWrite.
    if (page->SaveTaken()) TakeSave();
    if (!page->SaveWriteSent()) NoteStoppedBeforeWrite();
    return result;
}

int CBaseTabDialog::CheckSetup(int n) {
    CSetupInterface* page = SelectedPage();
    return page ? page->CheckSetup(n) : 0;
}

int CBaseTabDialog::ApplyAllSetup() {
    CSetupInterface* page = SelectedPage();
    return page ? page->ApplyAllSetup() : 0;
}

int CBaseTabDialog::ShowSetup(const QRect& rect) {
    // The selected page's own show loads it: loading the group as well would
    // ask the device twice.
    const int placed = Place(rect);
    if (!placed) return 0;
    if (CSetupInterface* page = SelectedPage()) page->ShowSetup(placeholder_);
    return placed;
}

int CBaseTabDialog::HideSetup() {
    const int hidden = CSetupInterface::HideSetup();
    if (CSetupInterface* page = SelectedPage()) page->HideSetup();
    return hidden;
}

// All pages share one rectangle, so the others are hidden before the selected one is shown. The
// message goes up first because ShowSetup loads the page.
void CBaseTabDialog::OnTabChanged() {
    Owner()->ShowPopupMessage(QStringLiteral("Loading..."), 0);
    CSetupInterface* selected = SelectedPage();
    for (int i = 0; i < TabCount(); ++i) {
        CSetupInterface* page = TabPage(i);
        if (page && page != selected) page->HideSetup();
    }
    if (selected) selected->ShowSetup(placeholder_);
}

void CBaseTabDialog::resizeEvent(QResizeEvent* event) {
    CSetupInterface::resizeEvent(event);
    const int cx = event->size().width();
    const int cy = event->size().height();
    if (QWidget* tabs = GetDlgItem(kIdTab)) tabs->setGeometry(0, 0, cx, cy);
    // A group of 400 x 300 gives a page area of 394 x 273 at (3, 23): 3 pixels stay free left and
    // right, 23 above for the tabs and 4 below. placeholder_ is only a copy, so it must be
    // refreshed after this and before the page is placed.
    if (QWidget* placeholder = GetDlgItem(kIdPlaceholder)) placeholder->setGeometry(3, 23, cx - 6, cy - 27);
    RefreshPlaceholder();
    // The selected page follows the placeholder; a size change is no reason to read the device again.
    if (CSetupInterface* selected = SelectedPage()) selected->setGeometry(placeholder_);
}

}  // namespace setup
