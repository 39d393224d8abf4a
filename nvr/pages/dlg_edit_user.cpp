/*
 * Runs the dialog that adds a user or edits one. A non-null existing_ means adding, and its slots
 * are searched for a clash; null means editing the account already in user, whose id is then
 * read-only. The caller's data goes in and out through user, which OnOK changes only after its
 * checks have passed. OnMessage routes the title strip and the two text buttons to OnOK and
 * OnCancel.
 */
#include "nvr/pages/dlg_edit_user.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>

#include "nvr/controls/color_button.h"
#include "nvr/controls/dlg_title_bar.h"
#include "nvr/controls/messages.h"
#include "nvr/controls/text_button.h"
#include "nvr/core/multi_lang.h"
#include "nvr/core/painting.h"
#include "nvr/core/text.h"
#include "platform/ui/prompts.h"

namespace nvr {

namespace {

constexpr QSize kEditUserSize(342, 263);
constexpr int kEditUserStripHeight = 23;
constexpr int kEditUserTextLimit = 31;
// Listed in the order of the fields from top to bottom; paintEvent places them by index.
constexpr int kEditUserLabels[] = {56, 57, 176, 177};
constexpr int kEditUserLabelLeft = 20;
constexpr int kEditUserFieldRight = 315;
constexpr int kEditUserNarrowestField = 120;
const QColor kEditUserBackground{90, 90, 90};
const QColor kEditUserText{220, 220, 220};
constexpr std::array<int, 3> kEditUserButtonImages = {1076, 1076, 1077};
// Guest, Operator, Administrator.
constexpr int kUserLevelFirstString = 530;

struct RightsBox {
    int id;
    int caption;
    int y;
};
constexpr RightsBox kRightsBoxes[] = {{1077, 370, 160}, {1072, 371, 180}, {1073, 465, 200}};

}  // namespace

// Levels 0 to 2 map to strings 530 to 532; another level gives an empty name.
std::wstring UserLevelName(const CMultiLang& lang, int level) {
    return level >= 0 && level <= 2 ? lang.GetString(kUserLevelFirstString + level) : std::wstring();
}

// Keeps the pointer to the slots, not a copy, so they have to outlive the dialog. The window is
// frameless, which is why OnInitDialog adds its own title strip.
CDlgEditUser::CDlgEditUser(const CMultiLang& lang, int logoId, const UserSlots* existing, QWidget* parent)
    : ui::Dialog(ui::DialogTemplate{kTemplateId, QString(), 0, 0, {}, 0}, parent),
      lang_(lang),
      logoId_(logoId),
      existing_(existing) {
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(kEditUserSize);
}

bool CDlgEditUser::OnInitDialog() {
    auto* strip = new CDlgTitleBar(this);
    strip->Create(logoId_, CDlgTitleBar::kTemplateId, this);
    strip->setGeometry(0, 0, width(), kEditUserStripHeight);
    strip->SetTitle(lang_.GetString(178));
    strip->SetTitleColor(kTitleColor);
    strip->show();
    // The labels keep their size: a longer translation moves the fields right, which stay wide enough
    // for a name.
    for (const int label : kEditUserLabels) {
        const int need =
            kEditUserLabelLeft + MeasureText(RegularFont(), lang_.GetString(label) + L" :").width();
        // The lower bound is the current edge, so the widest label wins and the edge never moves
        // back left. The upper bound is 315 - 120 - 9 = 186: a label needing 200 is held at 186,
        // the fields start at 195 and keep their 120.
        labelRight_ = std::clamp(need, labelRight_, kEditUserFieldRight - kEditUserNarrowestField - 9);
    }
    fieldLeft_ = labelRight_ + 9;
    // Uses fieldLeft_, so the label widths have to be settled before the first call.
    const auto makeEdit = [this](int id, int y, bool password) {
        auto* edit = new QLineEdit(this);
        edit->setGeometry(fieldLeft_, y, kEditUserFieldRight - fieldLeft_, 20);
        edit->setMaxLength(kEditUserTextLimit);
        if (password) edit->setEchoMode(QLineEdit::Password);
        AttachControl(edit, id);
        return edit;
    };
    idEdit_ = makeEdit(kIdEditId, 47, false);
    passwordEdit_ = makeEdit(kPasswordEditId, 74, true);
    confirmEdit_ = makeEdit(kConfirmEditId, 101, true);
    levelList_ = new QComboBox(this);
    levelList_->setGeometry(fieldLeft_, 128, kEditUserFieldRight - fieldLeft_, 20);
    for (int level = 0; level < 3; ++level)
        levelList_->addItem(QString::fromStdWString(UserLevelName(lang_, level)));
    AttachControl(levelList_, kLevelListId);
    MakeRightsBoxes();
    MakeTextButton(this, 1, QPoint(30, 220), kEditUserButtonImages, lang_.GetString(55));
    MakeTextButton(this, 2, QPoint(180, 220), kEditUserButtonImages, lang_.GetString(32));
    const bool adding = existing_ != nullptr;
    // When editing, the password fields stay empty, so OnOK asks for a password again. The level
    // of "admin" is locked.
    if (!adding) {
        idEdit_->setText(QString::fromStdWString(ToWide(user.id)));
        idEdit_->setReadOnly(true);
        levelList_->setEnabled(user.id != "admin");
    }
    levelList_->setCurrentIndex(adding ? 0 : user.level);
    CheckDlgButton(kPlaybackId, !adding && user.playback != 0);
    CheckDlgButton(kPtzId, !adding && user.ptz != 0);
    CheckDlgButton(kBackupId, !adding && user.backup != 0);
    // The level is set before the signal is connected, so the boxes need this explicit call to
    // match it.
    EnableRights();
    connect(levelList_, &QComboBox::currentIndexChanged, this, [this] { EnableRights(); });
    (adding ? idEdit_ : passwordEdit_)->setFocus();
    return false;
}

void CDlgEditUser::MakeRightsBoxes() {
    for (const RightsBox& box : kRightsBoxes) {
        auto* check = new QCheckBox(this);
        check->setGeometry(30, box.y, 100, 18);
        check->setText(QString::fromStdWString(lang_.GetString(box.caption)));
        AttachControl(check, box.id);
        CColorButton look;
        look.Attach(check);
        look.SetBkColor(kEditUserBackground);
        look.SetTextColor(kEditUserText);
        look.FitToText();
    }
}

// Disables the boxes for a guest but leaves their ticks, so going back to a higher level brings
// the earlier choice back. OnOK stores 0 for a guest regardless.
void CDlgEditUser::EnableRights() {
    const bool guest = levelList_->currentIndex() == 0;
    for (const RightsBox& box : kRightsBoxes)
        EnableDlgItem(box.id, !guest);
}

// Leaves the dialog open for another try. With a null focus the message is shown and no field is
// selected.
void CDlgEditUser::Refuse(int stringId, QLineEdit* focus) {
    ui::MessageBox(this, QString::fromStdWString(lang_.GetString(stringId)), QString(), ui::kMbOk);
    if (focus == nullptr) return;
    focus->setFocus();
    focus->selectAll();
}

// Requires a non-null existing_. Unused slots have an empty id and are skipped; case is ignored,
// so "Bob" clashes with "bob".
bool CDlgEditUser::IsTaken(const std::string& id) const {
    const QString wanted = QString::fromStdString(id);
    for (const CUser& slot : *existing_)
        if (!slot.id.empty() && QString::fromStdString(slot.id).compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void CDlgEditUser::OnOK() {
    // One letter or digit, then up to 30 more characters that may include underscores: 31 in
    // total, the same as the edit's limit. "bob_1" passes and "_bob" does not.
    static const QRegularExpression idPattern(QStringLiteral("\\A[a-zA-Z0-9][_a-zA-Z0-9]{0,30}\\z"));
    const QString id = idEdit_->text().trimmed();
    // An empty or blank id is ignored without a message, and the dialog stays open.
    if (id.isEmpty()) return;
    if (!idPattern.match(id).hasMatch()) return Refuse(106, nullptr);
    if (passwordEdit_->text().isEmpty()) return Refuse(103, passwordEdit_);
    if (passwordEdit_->text() != confirmEdit_->text()) return Refuse(104, passwordEdit_);
    const std::string narrowId = ToNarrow(id.toStdWString());
    // Checked only when adding; an edited user keeps its own id, which would otherwise count as
    // taken.
    if (existing_ != nullptr && IsTaken(narrowId)) return Refuse(105, idEdit_);
    // No check follows this point, so a refused entry leaves user as it was.
    user.id = narrowId;
    user.password = ToNarrow(passwordEdit_->text().toStdWString());
    // A level no row shows goes back as it came.
    if (levelList_->currentIndex() >= 0) user.level = levelList_->currentIndex();
    // Read from user.level after the update, so a level kept because no row was selected decides
    // the rights too.
    const bool guest = user.level == 0;
    user.playback = !guest && IsDlgButtonChecked(kPlaybackId) ? 1 : 0;
    user.ptz = !guest && IsDlgButtonChecked(kPtzId) ? 1 : 0;
    user.backup = !guest && IsDlgButtonChecked(kBackupId) ? 1 : 0;
    EndDialog(ui::kIdOk);
}

std::intptr_t CDlgEditUser::OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
    if (msg == kWmTitleBarClose) {
        OnCancel();
        return 0;
    }
    // The text buttons were made with ids 1 and 2. Other commands are also answered with 0 and do
    // not reach the base class.
    if (msg == kWmCommand) {
        if (LoWord(wParam) == 1) OnOK();
        if (LoWord(wParam) == 2) OnCancel();
        return 0;
    }
    return ui::Dialog::OnMessage(msg, wParam, lParam);
}

void CDlgEditUser::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    FillDC(painter, kEditUserBackground);
    DrawBorder(painter);
    for (int i = 0; i < 4; ++i) {
        // Row tops fall at 47, 74, 101 and 128, the same y values OnInitDialog gives the fields,
        // so the two have to change together.
        const Rect place{kEditUserLabelLeft, 47 + 27 * i, labelRight_, 66 + 27 * i};
        DrawLabel(lang_.GetString(kEditUserLabels[i]) + L" :", painter, place, nullptr,
                  Qt::AlignLeft | Qt::AlignVCenter);
    }
}

}  // namespace nvr
