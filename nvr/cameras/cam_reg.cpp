/*
 * Searches for cameras through the recorder, collects them in a result list and registers the
 * selected ones in free slots of the registration page. A search runs on the GUI thread, while a
 * registration run has its own worker thread, which does the slow requests and hands each step
 * that touches the window, the results or the page back to the GUI thread. A joinable worker_
 * means that a run is on: it blocks a second run and closing until EndRun has joined it. Stopping
 * is a request through stop_, which the worker looks at between its steps.
 */
#include "nvr/cameras/cam_reg.h"

#include <QKeyEvent>
#include <QPainter>

#include "nvr/cameras/cam_man_reg.h"
#include "nvr/controls/combo_box2.h"
#include "nvr/controls/dlg_title_bar.h"
#include "nvr/controls/edit2.h"
#include "nvr/controls/messages.h"
#include "nvr/controls/text_button.h"
#include "nvr/controls/text_list.h"
#include "nvr/core/base_main_dlg.h"
#include "nvr/core/dialog_units.h"
#include "nvr/core/painting.h"
#include "nvr/core/text.h"
#include "nvr/core/tokens.h"
#include "nvr/core/wait_cursor.h"
#include "nvr/pages/page_controls.h"
#include "nvr/popups/dlg_auth.h"
#include "platform/ui/controls.h"
#include "platform/ui/prompts.h"

namespace nvr {

namespace {

constexpr int kCamRegTitleString = 381;
constexpr int kCamRegNoSelectionString = 95;
constexpr int kCamRegNoChannelString = 96;
constexpr int kCamRegManyCamerasString = 394;
constexpr int kCamRegListFullString = 523;
// The position in this array becomes the index in the mode list, which is compared with the
// kSearch constants, so the order must follow their values.
constexpr int kCamRegModeStrings[] = {382, 468, 383, 384};
constexpr int kCamRegDefaultPort = 80;
constexpr int kCamRegProgressMs = 500;

const QColor kCamRegBackground{0x32, 0x32, 0x32};
const QColor kCamRegGroupColor{0x50, 0x50, 0x50};
const QColor kCamRegLabelColor{0xDC, 0xDC, 0xDC};

struct CamRegButtonSpec {
    int id;
    QPoint at;
    int caption;
};
constexpr CamRegButtonSpec kCamRegButtonSpecs[] = {
    {CCamReg::kSearchId, {532, 70}, 387},
    {CCamReg::kClearId, {45, 530}, 388},
    {CCamReg::kRegisterId, {546, 530}, 389},
    {CCamReg::kStopId, {400, 530}, 390},
};

const char* CamRegMark(bool yes) {
    return yes ? "O" : "X";
}

}  // namespace

CCamReg::CCamReg(CBaseMainDlg& main, CBasicCamManReg& page, QWidget* parent)
    : ui::Dialog(ui::DialogTemplate{kTemplateId, QString(), 484, 359, {}, 0}, parent),
      main_(main),
      page_(page) {
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(TemplateX(484), TemplateY(359));
}

CCamReg::~CCamReg() {
    // The worker hands its steps to this thread: keep delivering them until it is gone.
    stop_ = true;
    // Without a run there is nothing to wait for. A plain join at this point could hang, because
    // the worker may be blocked in OnGuiThread until this very thread handles its step.
    if (!worker_.joinable()) return;
    while (!finished_)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // The events delivered in the loop may have included EndRun, which joins the worker itself, so
    // joinable is asked again.
    if (worker_.joinable()) worker_.join();
}

bool CCamReg::OnInitDialog() {
    strip_ = new CDlgTitleBar(this);
    strip_->Create(main_.logoBitmapId, CDlgTitleBar::kTemplateId, this);
    strip_->setGeometry(0, 0, width(), 23);
    strip_->SetTitle(main_.GetString(kCamRegTitleString));
    strip_->SetTitleColor(kTitleColor);
    strip_->show();
    MakeControls();
    MakeButtons();
    return false;
}

// The fields that belong to a search mode start hidden and OnModeChange shows those of the picked
// mode. Address and domain share one place in the window, so they must not be visible together.
void CCamReg::MakeControls() {
    std::vector<std::wstring> modes;
    for (int id : kCamRegModeStrings)
        modes.push_back(main_.GetString(id));
    ui::SetCurSel(MakePageList(*this, kModeListId, QRect(190, 70, 150, 100), modes), 0);
    MakePageEdit(*this, kLocationId, QRect(300, 105, 150, 20), 40)->hide();
    MakePageAddress(*this, kAddressId, QRect(150, 105, 150, 20))->hide();
    MakePageEdit(*this, kDomainId, QRect(150, 105, 150, 20), 0)->hide();
    CEdit2* port = MakePageEdit(*this, kPortId, QRect(370, 105, 40, 20), 5);
    port->setText(QString::number(kCamRegDefaultPort));
    port->hide();
    MakePageAddress(*this, kUnusedAddressId, QRect(230, 105, 150, 20))->hide();
    list_ = new CTextLV(this);
    list_->setGeometry(30, 190, width() - 60, 320);
    AttachControl(list_, kResultListId);
    ListInsertColumns(list_, {{main_.GetString(37), 50},
                              {main_.GetString(87), 160},
                              {main_.GetString(142), 150},
                              {main_.GetString(385), 120},
                              {main_.GetString(386), 130}});
    // Once sorted, a row number no longer equals an index in results_. The index therefore travels
    // as item data, and RowOfResult finds the row again.
    list_->SetSortEnabled(true);
    Bind(kModeListId, ui::kSelChange, [this] { OnModeChange(); });
}

void CCamReg::MakeButtons() {
    for (const CamRegButtonSpec& spec : kCamRegButtonSpecs)
        MakeTextButton(this, spec.id, spec.at, {1076, 1076, 1077}, main_.GetString(spec.caption));
    Bind(kSearchId, ui::kClicked, [this] { Search(); });
    Bind(kClearId, ui::kClicked, [this] { ClearResults(); });
    Bind(kRegisterId, ui::kClicked, [this] { Register(); });
    Bind(kStopId, ui::kClicked, [this] { Stop(); });
}

// Hides every mode field first and then shows those the mode uses. The port goes back to 80 on
// each change, so a typed port does not carry over to another mode.
void CCamReg::OnModeChange() {
    for (int id : {kAddressId, kUnusedAddressId, kDomainId, kPortId, kLocationId})
        GetDlgItem(id)->hide();
    SetDlgItemText(kPortId, QString::number(kCamRegDefaultPort));
    const int mode = ui::GetCurSel(Item<QComboBox>(kModeListId));
    if (mode == kSearchLocation) GetDlgItem(kLocationId)->show();
    if (mode == kSearchSingle) GetDlgItem(kAddressId)->show();
    if (mode == kSearchDomain) GetDlgItem(kDomainId)->show();
    if (mode == kSearchSingle || mode == kSearchDomain) GetDlgItem(kPortId)->show();
    // The labels of these fields are painted by paintEvent and are not controls, so their strip
    // has to be redrawn when the mode changes.
    update(QRect(QPoint(50, 100), QPoint(500, 130)));
}

// Modes without a field of their own search with an empty place. The results are added to those of
// earlier searches, and the list stays as it was when nothing is found.
void CCamReg::Search() {
    const int mode = ui::GetCurSel(Item<QComboBox>(kModeListId));
    const std::string port = ToNarrow(GetDlgItemText(kPortId).toStdWString().c_str());
    std::string where;
    if (mode == kSearchLocation) where = ToNarrow(GetDlgItemText(kLocationId).toStdWString().c_str());
    if (mode == kSearchSingle) where = Item<CIPAddressCtrl2>(kAddressId)->RecorderText();
    if (mode == kSearchDomain) where = ToNarrow(GetDlgItemText(kDomainId).toStdWString().c_str());
    CDiscovery discovery(main_);
    int found = 0;
    {
        WaitCursorScope wait;
        found = discovery.Search(BuildSearchPath(mode, where, port));
    }
    if (!found) return;
    const size_t taken = MergeResults(discovery.cameras);
    RefillResults();
    // taken is smaller than the number found when the list had no room for all; the message names
    // how many were taken.
    if (discovery.cut || taken < discovery.cameras.size())
        ui::MessageBox(this,
                       QString::fromStdWString(
                           FillPlaceholder(main_.GetString(kCamRegListFullString), std::to_wstring(taken))),
                       QString(), ui::kMbOk);
}

// Adds the cameras not held yet and returns how many of those found are in the list, known ones
// included. With three found, one of them known and room for one more, the known and the first new
// one count, the third ends the loop, and 2 is returned.
size_t CCamReg::MergeResults(const std::vector<CDiscCamera>& found) {
    const size_t held = results_.size();
    size_t taken = 0;
    for (const CDiscCamera& camera : found) {
        bool known = false;
        // Only entries from before this call are compared, by address without case and by port. A
        // known camera keeps its old entry.
        for (size_t i = 0; i < held && !known; ++i)
            known = EqualsNoCase(results_[i].address, camera.address) && results_[i].port == camera.port;
        if (!known && results_.size() >= static_cast<size_t>(kMaxSearchCameras)) break;
        if (!known) results_.push_back(camera);
        ++taken;
    }
    return taken;
}

void CCamReg::RefillResults() {
    list_->DeleteAllItems();
    for (size_t i = 0; i < results_.size(); ++i) {
        CDiscCamera& camera = results_[i];
        // The page is asked anew on each refill, since a camera may have been registered or
        // removed since it was found.
        camera.registered = page_.IsCameraRegistered(camera);
        std::string number;
        FormatStringA(number, "%04d", static_cast<int>(i) + 1);
        const int row = static_cast<int>(i);
        ListInsertRow(
            list_, row,
            {ToWide(number), ToWide(camera.name), ToWide(camera.address),
             ToWide(CamRegMark(camera.registered != 0)), ToWide(CamRegMark(camera.accessible != 0))});
        list_->SetItemData(row, static_cast<std::int64_t>(i));
    }
}

void CCamReg::ClearResults() {
    results_.clear();
    list_->DeleteAllItems();
}

int CCamReg::RowOfResult(int index) const {
    for (int row = 0; row < list_->GetItemCount(); ++row)
        if (list_->GetItemData(row) == index) return row;
    return -1;
}

// Writes into column 3, the registered column, of the row where the result now stands. A result
// that is not in the list is passed over.
void CCamReg::MarkResult(int index, const char* mark) {
    const int row = RowOfResult(index);
    if (row >= 0) ListSetTextA(mark, list_, row, 3);
}

void CCamReg::DeselectAll() {
    list_->clearSelection();
}

// The stop button is left out so that a run can be ended. Search and clear must stay disabled
// during a run, because the worker keeps indexes into results_ that a change of the list would
// make wrong.
void CCamReg::EnableRunControls(bool enable) {
    for (int id : {kSearchId, kClearId, kRegisterId})
        EnableDlgItem(id, enable);
    strip_->CloseButton()->setEnabled(enable);
}

void CCamReg::Register() {
    const std::vector<int> rows = list_->GetSelectedRows();
    if (rows.empty()) return TellCamReg(kCamRegNoSelectionString);
    if (page_.FreeSlot() < 0) return TellCamReg(kCamRegNoChannelString);
    // A run is still on or has not been joined yet; assigning a new thread over a joinable one
    // would end the program.
    if (worker_.joinable()) return;
    std::vector<int> chosen;
    // Indexes into results_ are passed instead of rows, so sorting the list during the run does
    // not change which cameras are registered.
    for (int row : rows)
        chosen.push_back(static_cast<int>(list_->GetItemData(row)));
    EnableRunControls(false);
    // Both flags must be reset before the thread starts, or the worker could see the stop of the
    // previous run and the destructor could take the new run for finished.
    stop_ = false;
    finished_ = false;
    worker_ = std::thread([this, chosen] { RunRegistration(chosen); });
}

void CCamReg::TellCamReg(int stringId) {
    ui::MessageBox(this, QString::fromStdWString(main_.GetString(stringId)), QString(), ui::kMbOk);
}

// Blocks the worker until the work is done, so the lambdas may capture its local variables by
// reference. Calling it from the GUI thread itself would deadlock.
void CCamReg::OnGuiThread(const std::function<void()>& work) {
    QMetaObject::invokeMethod(this, work, Qt::BlockingQueuedConnection);
}

// One account serves the whole run, so with several cameras selected the dialog shows a general
// text in both lines in place of a name and address. It returns false when the login is cancelled,
// which ends the run.
bool CCamReg::AskCameraAccount(const CDiscCamera& camera, bool oneSelected, std::string& user,
                               std::string& password) {
    CDlgAuth login(main_.Lang(), main_.logoBitmapId, this);
    const std::string many = ToNarrow(main_.GetString(kCamRegManyCamerasString).c_str());
    login.firstLine = oneSelected ? camera.name : many;
    login.secondLine = oneSelected ? camera.address : many;
    if (login.DoModal() != ui::kIdOk) return false;
    user = login.user;
    password = login.password;
    return true;
}

// Runs on the worker thread. Each camera takes a step on the GUI thread to prepare it, the
// requests here, and another step on the GUI thread to place and mark it. The account is asked for
// at the first camera that is not skipped and reused for the rest.
void CCamReg::RunRegistration(std::vector<int> chosen) {
    bool asked = false;
    std::string user;
    std::string password;
    for (int index : chosen) {
        CDiscCamera camera;
        bool skip = false;
        bool goOn = true;
        RecorderLink recorder;
        OnGuiThread([&] {
            // The camera and, below, the recorder link are copied in this step, so the requests
            // work on the worker's own copies and not on data the GUI thread may change.
            camera = results_[index];
            // A camera without an address has nothing to register: no request goes out for it.
            if (camera.address.empty()) MarkResult(index, "X");
            skip = camera.address.empty() || camera.registered != 0 || page_.IsCameraRegistered(camera) != 0;
            if (!skip && !asked) goOn = AskCameraAccount(camera, chosen.size() == 1, user, password);
            if (!skip && goOn && !stop_) {
                MarkResult(index, "...");
                registeringRow_ = index;
                ticks_ = 0;
                SetTimer(kProgressTimerId, kCamRegProgressMs);
            }
            recorder = page_.Recorder();
        });
        if (skip) continue;
        if (!goOn || stop_) break;
        asked = true;
        const CameraAccount account{camera.address, IntOfValue(camera.port), user, password};
        // Only the recorder's requests run here; the slot is filled on the GUI thread.
        bool freeSlot = false;
        OnGuiThread([&] { freeSlot = page_.FreeSlot() >= 0; });
        // Without a free slot no request is made and PlaceCamera gets null; its result still
        // decides the mark.
        std::unique_ptr<CameraRegistration> read =
            freeSlot ? ReadCameraRegistration(recorder, account) : nullptr;
        OnGuiThread([&] {
            const int placed = page_.PlaceCamera(camera, account, std::move(read));
            // The timer and registeringRow_ are reset before the final mark, otherwise the next
            // tick would write dots over it.
            KillTimer(kProgressTimerId);
            registeringRow_ = -1;
            // After a stop the row already shows "X" from Stop. It is changed only if the camera
            // was placed all the same, so the mark tells the true state.
            if (!stop_ || placed) {
                results_[index].registered = placed;
                MarkResult(index, CamRegMark(placed != 0));
            }
        });
        if (stop_) break;
    }
    finished_ = true;
    // Queued and not blocking, because EndRun joins this thread and each would otherwise wait for
    // the other. If the destructor sees finished_ before this call is made, its join still waits
    // for the thread to get through it.
    QMetaObject::invokeMethod(
        this, [this] { EndRun(); }, Qt::QueuedConnection);
}

void CCamReg::EndRun() {
    if (worker_.joinable()) worker_.join();
    list_->viewport()->update();
    EnableRunControls(true);
    DeselectAll();
}

// Marks the current camera as not registered at once and asks the worker to end. A request already
// under way is not broken off; the worker notices stop_ after it. Without a run only the selection
// is cleared.
void CCamReg::Stop() {
    if (stop_) return;
    if (registeringRow_ >= 0) MarkResult(registeringRow_, "X");
    registeringRow_ = -1;
    KillTimer(kProgressTimerId);
    if (worker_.joinable()) stop_ = true;
    DeselectAll();
}

void CCamReg::OnTimer(int id) {
    if (id != kProgressTimerId || registeringRow_ < 0 || RowOfResult(registeringRow_) < 0) return;
    static const char* const kMarks[] = {". ", ".. ", "..."};
    // Ticks 1 to 3 write one, two and three dots, and tick 4 only resets the counter, so three
    // dots stay for two ticks. At 500 ms a tick the cycle takes two seconds.
    ++ticks_;
    if (ticks_ <= 3)
        MarkResult(registeringRow_, kMarks[ticks_ - 1]);
    else
        ticks_ = 0;
}

bool CCamReg::PreTranslateKey(QKeyEvent* event) {
    // Enter never ends the search; Esc closes it only between runs.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return true;
    return event->key() == Qt::Key_Escape && worker_.joinable();
}

// The title bar's close message ends up here as well, so no way out of the dialog opens while a
// worker is running.
void CCamReg::OnCancel() {
    if (!worker_.joinable()) EndDialog(ui::kIdCancel);
}

std::intptr_t CCamReg::OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
    if (msg == kWmTitleBarClose) {
        OnCancel();
        return 0;
    }
    if (RouteCommand(*this, msg, wParam, lParam)) return 0;
    return ui::Dialog::OnMessage(msg, wParam, lParam);
}

void CCamReg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    FillDC(painter, kCamRegBackground);
    Rect search{10, 35, width() - 10, 140};
    DrawGroupCaption(painter, kCamRegGroupColor, main_.GetString(391), search);
    const std::wstring modeLabel = main_.GetString(392);
    DrawTextRows(nullptr, 0, painter, &modeLabel, 1, 75, 130, 20, kCamRegLabelColor, Qt::AlignRight);
    // The field labels depend on the mode just as the fields do in OnModeChange. Both places must
    // name the same modes, or a label would stand without its field.
    const int mode = ui::GetCurSel(Item<QComboBox>(kModeListId));
    if (mode == kSearchLocation)
        DrawLabel(main_.GetString(467), painter, Rect{200, 107, 290, 120}, nullptr, Qt::AlignLeft);
    if (mode == kSearchSingle || mode == kSearchDomain)
        DrawLabel(main_.GetString(143), painter, Rect{310, 107, 360, 120}, nullptr, Qt::AlignLeft);
    Rect results{10, 160, width() - 10, 565};
    DrawGroupCaption(painter, kCamRegGroupColor, main_.GetString(393), results);
}

}  // namespace nvr
