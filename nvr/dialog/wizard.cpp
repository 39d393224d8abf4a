#include "nvr/dialog/wizard.h"

#include <QKeyEvent>
#include <QPainter>
#include <QTreeWidget>

#include "nvr/controls/dlg_title_bar.h"
#include "nvr/controls/messages.h"
#include "nvr/controls/text_button.h"
#include "nvr/core/painting.h"
#include "nvr/core/setup_protocol.h"
#include "nvr/core/sub_setup.h"
#include "nvr/dialog/dialog_frame.h"
#include "nvr/dialog/page_tree.h"
#include "nvr/dialog/setup_pages.h"
#include "nvr/pages/rec_format.h"
#include "platform/ui/live_wait.h"
#include "platform/ui/prompts.h"

namespace nvr {

namespace {

constexpr int kWizardTitleString = 363;
constexpr int kWizardSaveFailedString = 94;
constexpr int kWizardLoadFailedString = 116;
// The buttons' words come from the language file, as the main dialog's do.
constexpr int kWizardBackString = 191;
constexpr int kWizardNextString = 192;
constexpr int kWizardFinishString = 486;
constexpr int kWizardLastStep = CWizard::kSteps - 1;

struct WizardStep {
    int label;  // language string
    int kind;   // page kind
    QPoint at;  // the label's place
};
constexpr WizardStep kWizardSteps[CWizard::kSteps] = {
    {33, kPageDateTime, {20, 50}},
    {172, kPageEasyInstall, {20, 90}},
    {264, kPageCameraRegistration, {20, 130}},
    {265, kPageStorage, {20, 170}},
};

const QColor kWizardLabelText(220, 220, 220);
const QColor kWizardCurrentFill(71, 88, 108);
const QColor kWizardCurrentFrame(129, 139, 151);

}  // namespace

CWizard::CWizard() : CBaseMainDlg(FrameTemplate()) {
    SetUpFrameWindow(*this);
    // Its Cancel, like any window's, gives a wait on the recorder up (and then ends the wizard).
    ui::SetWaitCancelControl(this, kCancelId);
}

CWizard::~CWizard() = default;

int CWizard::Open(const std::string& host, int port, const std::string& user, const std::string& password,
                  SetupHostCallback callback, int context) {
    // The facts are read with the account, as the main dialog reads them.
    SetRecorder(host, port, user, password);
    ReadConfigFacts();
    const int result = CBaseMainDlg::Open(host, port, user, password, callback, context);
    ClearStoragePage();
    return result;
}

bool CWizard::OnInitDialog() {
    setWindowTitle(QString::fromStdWString(GetString(kWizardTitleString)));
    for (int step = 0; step < kSteps; ++step)
        labels_[step] = GetString(kWizardSteps[step].label);
    titleStrip_ = MakeFrameTitleStrip(*this, kWizardTitleString);
    MakePages();
    // The tree is never shown: its rectangle places the left panel.
    auto* tree = new QTreeWidget(this);
    ui::SetControlId(tree, kFrameTreeId);
    tree->setGeometry(FrameTreeRect());
    tree->hide();
    treeRect_ = tree->geometry();
    pages_[0]->show();
    MakeButtons();
    return false;
}

void CWizard::MakePages() {
    const RecorderFacts facts;
    for (int step = 0; step < kSteps; ++step) {
        CSubSetup* page = MakeSetupPage(kWizardSteps[step].kind, facts).release();
        page->Create(this);
        page->setGeometry(kFramePageArea);
        pages_[step] = page;
        if (step == 0) page->Load();
    }
}

void CWizard::MakeButtons() {
    MakeFrameButton(*this, kBackId, 605, {1065, 1066, 1067}, GetString(kWizardBackString));
    next_ = MakeFrameButton(*this, kNextId, 725, {1068, 1069, 1070}, GetString(kWizardNextString));
    finish_ = MakeFrameButton(*this, kFinishId, 725, {1071, 1072, 1073}, GetString(kWizardFinishString));
    finish_->hide();
    MakeFrameButton(*this, kCancelId, 885, {1019, 1063, 1020}, GetString(kFrameCancelString));
    Bind(kBackId, ui::kClicked, [this] { OnBack(); });
    Bind(kNextId, ui::kClicked, [this] { OnNext(); });
    Bind(kFinishId, ui::kClicked, [this] { OnFinish(); });
    Bind(kCancelId, ui::kClicked, [this] { Close(ui::kIdCancel); });
}

bool CWizard::SaveStep(bool tellHost) {
    CSubSetup* page = pages_[step_];
    // A step the recorder did not let the wizard read holds none of its
    // values, not even those of an earlier read: nothing is written.
    if (page->ReadFailed()) {
        ShowMessage(kWizardLoadFailedString, ui::kMbOk);
        return true;
    }
    // The page's own check may say something; the step moves on regardless.
    page->ApplyControls();
    if (!page->IsModified()) return true;
    BeginSave();
    const int result = page->SaveSetup();
    // The step stays, with the user's edits over what the recorder holds now.
    if (result == kSaveConflict) {
        TellConflict(*page);
        page->update();
        return false;
    }
    if (result == kReplyOk) {
        if (!tellHost || !HasHostCallback()) return true;
        std::string query;
        page->BuildQuery(query);
        // The wizard goes on whatever the host answers.
        CallHost(2, std::string(kSetupPath) + "?" + query);
    } else {
        // Given up by the user, it may still reach the recorder: the step stays, and the user hears that
        // it was not confirmed.
        if (NoteSaveGivenUp()) return false;
        // No log-in is asked here: the host hears the account it gave, and
        // the user that the step was not saved.
        if (result == kReplyRefused && HasHostCallback()) CallHost(1, user_, &password_, &credential_);
        ShowMessage(kWizardSaveFailedString, ui::kMbOk);
    }
    return true;
}

void CWizard::OnNext() {
    if (step_ >= kWizardLastStep) return;
    if (!SaveStep(true)) return;
    ShowStep(step_ + 1, step_);
    ++step_;
    LoadStep();
    ShowNextOrFinish();
}

void CWizard::OnBack() {
    if (step_ <= 0) return;
    ShowStep(step_ - 1, step_);
    --step_;
    LoadStep();
    ShowNextOrFinish();
}

void CWizard::LoadStep() {
    if (!pages_[step_]->Load()) ShowMessage(kWizardLoadFailedString, ui::kMbOk);
}

void CWizard::OnFinish() {
    if (!SaveStep(false)) return;
    Close(ui::kIdOk);
}

void CWizard::ShowNextOrFinish() {
    const bool last = step_ == kWizardLastStep;
    next_->setVisible(!last);
    finish_->setVisible(last);
}

void CWizard::ShowStep(int newStep, int oldStep) {
    // The whole left panel: a box around a long label reaches past the
    // label's usual area.
    update(treeRect_.adjusted(-10, -10, 10, 10));
    pages_[oldStep]->hide();
    pages_[newStep]->show();
}

void CWizard::Close(int result) {
    TellUnconfirmedSave();
    ClearStoragePage();
    EndDialog(result);
}

void CWizard::ClearStoragePage() {
    if (auto* storage = dynamic_cast<CRecFormat*>(pages_[kWizardLastStep])) storage->ClearStorageList();
}

bool CWizard::PreTranslateKey(QKeyEvent* event) {
    return IsEnterOrEscape(event);
}

std::intptr_t CWizard::OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
    if (msg == kWmTitleBarClose) {
        Close(ui::kIdCancel);
        return 0;
    }
    if (RouteCommand(*this, msg, wParam, lParam)) return 0;
    return CBaseMainDlg::OnMessage(msg, wParam, lParam);
}

void CWizard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintFrame(painter, *this, treeRect_.isValid() ? treeRect_ : FrameTreeRect());
    for (int step = 0; step < kSteps; ++step)
        DrawStepLabel(painter, step);
}

void CWizard::DrawStepLabel(QPainter& painter, int step) const {
    const QPoint at = kWizardSteps[step].at;
    // Each label is boxed in its turn, so it must fit its list boxed: a long
    // translation is drawn smaller (never below a readable size) or narrower.
    const QRect list = treeRect_.isValid() ? treeRect_ : FrameTreeRect();
    const int room = list.right() - at.x() - 17;
    const QFont font = FitFontToWidth(CaptionFont(), labels_[step], room);
    const QSize text = MeasureText(font, labels_[step]);
    painter.save();
    QRect textRect(at, text);
    if (step == step_) {
        const QRect box(at, QSize(text.width() + 17, text.height() + 10));
        painter.fillRect(box, kWizardCurrentFill);
        painter.setPen(kWizardCurrentFrame);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(box.adjusted(0, 0, -1, -1));
        textRect = box.adjusted(8, 0, 0, 0);
    }
    painter.setFont(font);
    painter.setPen(kWizardLabelText);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QString::fromStdWString(labels_[step]));
    NoteUnfitText(painter, font, room, labels_[step]);
    painter.restore();
}

}  // namespace nvr
