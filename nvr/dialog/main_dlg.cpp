#include "nvr/dialog/main_dlg.h"

#include <QKeyEvent>
#include <QPainter>

#include "nvr/controls/dlg_title_bar.h"
#include "nvr/controls/messages.h"
#include "nvr/controls/text_button.h"
#include "nvr/controls/tree_view.h"
#include "nvr/core/dialog_units.h"
#include "nvr/core/setup_protocol.h"
#include "nvr/core/sub_setup.h"
#include "nvr/dialog/dialog_frame.h"
#include "nvr/dialog/setup_pages.h"
#include "nvr/pages/cam_status.h"
#include "nvr/pages/rec_format.h"
#include "nvr/popups/login_popup.h"
#include "platform/ui/live_wait.h"
#include "platform/ui/prompts.h"

namespace nvr {

namespace {

constexpr int kTitleString = 284;
constexpr int kLeaveChangedString = 93;
constexpr int kSaveFailedString = 94;
constexpr int kLoadFailedString = 116;
constexpr int kLoginTitleString = 84;
constexpr int kTopLevelRows = 6;
const QColor kTreePanelColor(83, 83, 83);

struct DialogButton {
    int id;
    int x;
    std::array<int, 3> images;
    int text;  // language string
};
constexpr DialogButton kDialogButtons[] = {
    {ui::kIdOk, 605, {1017, 1062, 1018}, 55},
    {ui::kIdCancel, 745, {1019, 1063, 1020}, kFrameCancelString},
    {CPCNVR::kApplyId, 885, {1021, 1064, 1022}, 31},
};

TreeFontSpec TreeFont(int width, int weight) {
    return TreeFontSpec{true, width, 15, weight, QStringLiteral("Arial"), 0};
}

}  // namespace

CPCNVR::CPCNVR() : CBaseMainDlg(FrameTemplate()) {
    SetUpFrameWindow(*this);
}

CPCNVR::~CPCNVR() {
    running_ = false;
}

int CPCNVR::Open(const std::string& host, int port, const std::string& user, const std::string& password,
                 SetupHostCallback callback, int context) {
    SetRecorder(host, port, user, password);
    facts_ = ReadConfigFacts();
    running_ = true;
    const int result = CBaseMainDlg::Open(host, port, user, password, callback, context);
    running_ = false;
    // However the window ended (a host answering 0 included), no polling outlives it.
    StopPagePolling();
    return result;
}

bool CPCNVR::OnInitDialog() {
    setWindowTitle(QString::fromStdWString(GetString(kTitleString)));
    rows_ = MakePageTreeRows();
    TranslateRows(rows_, Lang());
    titleStrip_ = MakeFrameTitleStrip(*this, kTitleString);
    MakePages();
    ApplyRecorderFacts(rows_, facts_, Lang());
    MakeTree();
    MakeButtons();
    // The window opens on its first page, loaded and selected as a pick of the user's.
    tree_->setCurrentItem(tree_->topLevelItem(0));
    return false;
}

void CPCNVR::MakePages() {
    for (int kind : kPageCreationOrder) {
        CSubSetup* page = MakeSetupPage(kind, facts_).release();
        page->Create(this);
        page->setGeometry(kFramePageArea);
        pages_[kind] = page;
    }
    pages_[kPageCreationOrder.front()]->show();
    for (PageTreeRow& row : rows_) {
        const auto page = pages_.find(row.kind);
        row.page = page != pages_.end() ? page->second : nullptr;
    }
}

void CPCNVR::MakeTree() {
    tree_ = new CTreeView(this);
    ui::SetControlId(tree_, kFrameTreeId);
    tree_->setGeometry(FrameTreeRect());
    tree_->setHeaderHidden(true);
    const QColor text(220, 220, 220);
    tree_->SetSelectedTextColor(text);
    tree_->SetSelectedBkColor(QColor(71, 88, 108));
    tree_->SetSelectionFrameColor(QColor(129, 139, 151));
    tree_->SetNormalTextColor(text);
    tree_->SetNormalBkColor(kTreePanelColor);
    tree_->SetTopLevelFont(TreeFont(6, 600));
    tree_->SetChildFont(TreeFont(5, 400));
    tree_->SetTextColor(text);
    tree_->SetBkColor(kTreePanelColor);
    tree_->SetCustomDraw(true);
    InsertTreeRows(tree_, rows_, 0, kTopLevelRows, nullptr);
    connect(tree_, &QTreeWidget::itemSelectionChanged, this, &CPCNVR::OnPageSelected);
    tree_->show();
}

void CPCNVR::MakeButtons() {
    for (const DialogButton& spec : kDialogButtons)
        MakeFrameButton(*this, spec.id, spec.x, spec.images, GetString(spec.text));
}

void CPCNVR::OnPageSelected() {
    if (guard_) return;
    const QList<QTreeWidgetItem*> selected = tree_->selectedItems();
    if (selected.isEmpty()) return;
    QTreeWidgetItem* item = selected.front();
    int row = RowOfItem(item);
    // A section stands for its first page.
    if (rows_[row].page == nullptr && item->childCount() > 0) {
        item = item->child(0);
        row = RowOfItem(item);
        guard_ = true;
        tree_->setCurrentItem(item);
        guard_ = false;
    }
    if (rows_[row].page == nullptr) return;
    CSubSetup* current = CurrentPage();
    if (current != nullptr && !current->ApplyControls()) return SelectCurrentRow();
    // The same page under another row neither reloads nor asks.
    if (rows_[row].page == current) return;
    if (current != nullptr && current->IsModified() && !ConfirmLeave()) return SelectCurrentRow();
    StopStatusRefresh();
    LoadPage(rows_[row].page);
    ShowRow(row);
}

void CPCNVR::LoadPage(CSubSetup* page) {
    if (page->Load()) return;
    // A refused credential: the page is read again under the account the
    // user gives, as a refused save is written again.
    if (page->ReadRefused() && Relogin()) {
        CallHost(1, user_, &password_, &credential_);
        if (page->Load()) return;
    }
    ShowMessage(kLoadFailedString, ui::kMbOk);
}

void CPCNVR::ShowRow(int row) {
    for (const auto& [kind, page] : pages_)
        if (page != rows_[row].page) page->hide();
    rows_[row].page->show();
    currentRow_ = row;
}

void CPCNVR::SelectCurrentRow() {
    if (currentRow_ < 0) return;
    guard_ = true;
    tree_->setCurrentItem(rows_[currentRow_].item);
    guard_ = false;
}

CSubSetup* CPCNVR::CurrentPage() const {
    return currentRow_ >= 0 ? rows_[currentRow_].page : nullptr;
}

bool CPCNVR::ConfirmLeave() {
    return ui::MessageBox(this, QString::fromStdWString(GetString(kLeaveChangedString)), QString(),
                          ui::kMbYesNo) == ui::kIdYes;
}

void CPCNVR::Apply() {
    CSubSetup* page = CurrentPage();
    if (page == nullptr) return;
    // Its controls hold no values of the recorder's: nothing is written, and
    // the user hears again why.
    if (page->ReadFailed()) return ShowMessage(kLoadFailedString, ui::kMbOk);
    if (!page->ApplyControls()) return;
    // A page without a write code has nothing the recorder stores: nothing
    // is sent, so there is nothing to tell the host.
    if (page->WriteCode() == 0) return;
    const int result = SaveTelling(*page, kSaveFailedString);
    if (result == kSaveConflict) return page->update();
    if (result != kReplyOk) return;
    if (HasHostCallback()) {
        std::string query;
        page->BuildQuery(query);
        if (CallHost(2, std::string(kSetupPath) + "?" + query) == 0) return EndDialog(ui::kIdOk);
    }
    // The save kept what the recorder changed since the load: the page shows
    // what it holds now.
    if (page->TookNewerValues()) {
        LoadPage(page);
        page->update();
    }
}

void CPCNVR::OnOK() {
    Apply();
    // Its save was given up (Escape): the window stays with the page as modified; a close given meanwhile
    // comes after this.
    if (ui::WaitGivenUp(this)) return;
    StopPagePolling();
    EndDialog(ui::kIdOk);
}

void CPCNVR::OnCancel() {
    if (!SaveToldFirst([this] { OnCancel(); })) return;
    StopPagePolling();
    EndDialog(ui::kIdCancel);
}

// The window manager's close (its title bar's, Alt+F4) is the strip's: it asks about a modified page.
void CPCNVR::OnClose() {
    OnTitleClose();
}

void CPCNVR::OnTitleClose() {
    // What became of a given-up save is said, and answered, before anything is asked.
    if (!SaveToldFirst([this] { OnTitleClose(); })) return;
    CSubSetup* page = CurrentPage();
    if (page != nullptr && page->ApplyControls() && page->IsModified() && !ConfirmLeave()) return;
    StopPagePolling();
    EndDialog(ui::kIdCancel);
}

void CPCNVR::StopPagePolling() {
    StopStatusRefresh();
    const auto page = pages_.find(kPageStorage);
    if (page == pages_.end()) return;
    if (auto* storage = dynamic_cast<CRecFormat*>(page->second)) storage->ClearStorageList();
}

void CPCNVR::StopStatusRefresh() {
    const auto page = pages_.find(kPageCameraStatus);
    if (page == pages_.end()) return;
    if (auto* status = dynamic_cast<CCamStatus*>(page->second)) status->StopRefresh();
}

int CPCNVR::QueryLeave() {
    // After the modal run the window and its tree are gone for the user.
    if (!running_ || tree_ == nullptr) return 1;
    const QList<QTreeWidgetItem*> selected = tree_->selectedItems();
    if (selected.isEmpty()) return 1;
    CSubSetup* current = CurrentPage();
    if (current != nullptr && !current->ApplyControls()) return 0;
    if (rows_[RowOfItem(selected.front())].page == nullptr) return 1;
    if (current != nullptr && current->IsModified() && !ConfirmLeave()) return 0;
    return 1;
}

bool CPCNVR::PreTranslateKey(QKeyEvent* event) {
    return IsEnterOrEscape(event);
}

std::intptr_t CPCNVR::OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
    if (msg == kWmTitleBarClose) {
        OnTitleClose();
        return 0;
    }
    if (msg == kWmCommand && LoWord(wParam) == kApplyId) {
        Apply();
        return 0;
    }
    if (RouteCommand(*this, msg, wParam, lParam)) return 0;
    return CBaseMainDlg::OnMessage(msg, wParam, lParam);
}

int CPCNVR::AskLogin(std::wstring& user, std::wstring& password) {
    CLogin popup(Lang());
    return popup.RunModal(logoBitmapId, GetString(kLoginTitleString), user, password, this);
}

void CPCNVR::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintFrame(painter, *this, tree_ != nullptr ? tree_->geometry() : FrameTreeRect());
}

}  // namespace nvr
