/*
 * Shows eight privacy zone rows and sends a row's title, on/off state and method to the device as
 * soon as one of them changes. LoadSetup fills the controls from one reply and opens a DialogWrite
 * per row with the device's fields, the shown fields and a way to read the row again. A change or
 * a press of X asks that DialogWrite for an outcome, and a request goes out on Write alone. After
 * a write or a conflict the controls are updated first and the DialogWrite second, because its new
 * base is read from the controls. The remote is opened on demand by the Set buttons and shared by
 * the rows.
 */
#include "plugin/pages/setup_dome_privacy_zone.h"

#include "plugin/framework/cell_list.h"
#include "plugin/framework/dialog_write.h"
#include "plugin/framework/edit_controls.h"
#include "plugin/framework/main_dialog.h"
#include "plugin/framework/number_lists.h"
#include "plugin/pages/dome_remote.h"
#include "plugin/pages/keyed_lists.h"
#include "plugin/ptz_remote/setup_ptz_remocon.h"

#include <QFont>
#include <QHeaderView>
#include <QKeyEvent>

namespace setup {

namespace {

using ZonePage = CSetupDomePrivacyZone;

const QString kZonePath = QStringLiteral("/ptz/privacy_zone.php");
constexpr int kStripFontPixels = 16;
// A method of this or above marks a zone that is not set.
constexpr int kZoneNotSetMethod = 2;

struct StripColumn {
    const char* title;
    int width;
};
// The strip is a list without rows that serves as headings for the controls below it, so the
// columns follow the left to right order of a row: number, title, zone, method, Set and X.
constexpr StripColumn kStripColumns[] = {{"   No.", 45},  {"Title", 120}, {"Zone", 100},
                                         {"Method", 110}, {"Set", 70},    {"X", 65}};

ui::DialogTemplate PrivacyZoneTemplate() {
    using ui::Ctl;
    std::vector<ui::ControlSpec> controls = {
        {-1, Ctl::Group, QStringLiteral("Pre-Viewer"), {4, 2, 410, 186}},
        {LivePreview::kIdPreviewArea, Ctl::Picture, QString(), {10, 12, 398, 170}},
        {2630, Ctl::Group, QStringLiteral("Privacy Zone Setting"), {4, 192, 410, 202}},
        Placed(GridListSpec(ZonePage::kIdHeaderStrip), {12, 204, 340, 14}),
        {ZonePage::kIdFocusPark, Ctl::Button, QString(), {404, 384, 6, 6}},
    };
    for (int row = 0; row < ZonePage::kZones; ++row) {
        // Rows stand 21 units apart: row 0 at 222 and row 7 at 222 + 7 * 21 = 369. Its buttons end
        // at 382, inside the group box, which ends at 192 + 202 = 394. A ninth row would end at
        // 403, below the box.
        const int y = 222 + row * 21;
        controls.push_back({-1, Ctl::Static, QStringLiteral("%1.").arg(row + 1), {18, y + 2, 16, 10}});
        controls.push_back(Placed(FilterEditSpec(ZonePage::kIdTitle + row), {40, y, 66, 12}));
        controls.push_back({ZonePage::kIdZone + row, Ctl::Combo, QString(), {112, y, 54, 60}});
        controls.push_back({ZonePage::kIdMethod + row, Ctl::Combo, QString(), {172, y, 60, 60}});
        controls.push_back({ZonePage::kIdSet + row, Ctl::Button, QStringLiteral("Set"), {240, y, 40, 13}});
        controls.push_back({ZonePage::kIdDelete + row, Ctl::Button, QStringLiteral("X"), {286, y, 34, 13}});
    }
    return {ZonePage::kTemplateId, QString(), 420, 398, std::move(controls)};
}

// "privacy_<n>_<suffix>" of row n - 1.
QByteArray ZoneKey(int row, const char* suffix) {
    return "privacy_" + QByteArray::number(row + 1) + '_' + suffix;
}

// Zone row's fields the device named in reply, keyed as set_data sends them; none when the zone is not
// set (deleted).
std::optional<QString> ZoneRowFields(const SetupReply& reply, int row) {
    // Methods 0 and 1 are the two entries of the Method list. From 2 on there is no field worth
    // comparing, and nullopt tells the caller that the zone is gone rather than changed.
    if (TextToInt(reply.Text(ZoneKey(row, "method").constData())) >= kZoneNotSetMethod) return std::nullopt;
    QString fields;
    // The device answers with the method under "method" but takes it as "method_value", so a pair
    // holds the reply's suffix first and the sent key second.
    const std::pair<const char*, const char*> keys[] = {
        {"title", "title"}, {"zone", "zone"}, {"method", "method_value"}};
    for (const auto& [held, sent] : keys)
        if (reply.Has(ZoneKey(row, held).constData()))
            fields += QueryPair(sent, reply.Text(ZoneKey(row, held).constData()));
    // Drops the separator in front of the first pair. When the reply names none of the keys the
    // result is empty, which is still a value and not the nullopt of a zone that is not set.
    return fields.mid(1);
}

}  // namespace

CSetupDomePrivacyZone::CSetupDomePrivacyZone(int pageId, CMainDialog* owner)
    : CSetupInterface(pageId, PrivacyZoneTemplate(), owner), preview_(*this, PreviewStyle{}) {
    // The title and zone ids start 10 apart, so kZones may not pass 10 without the two ranges
    // running into each other. The lambdas hold row by value because they run long after this
    // loop.
    for (int row = 0; row < kZones; ++row) {
        // A title is sent when its edit loses the focus, so typing a name does not make a request
        // per letter.
        Bind(kIdTitle + row, ui::kKillFocus, [this, row] { SendZone(row); });
        Bind(kIdZone + row, ui::kSelChange, [this, row] { SendZone(row); });
        Bind(kIdMethod + row, ui::kSelChange, [this, row] { SendZone(row); });
        Bind(kIdSet + row, ui::kClicked, [this, row] { OnSetButton(row); });
        Bind(kIdDelete + row, ui::kClicked, [this, row] { OnDeleteButton(row); });
    }
}

CSetupDomePrivacyZone::~CSetupDomePrivacyZone() {
    CloseDomeRemote(remote_);
}

bool CSetupDomePrivacyZone::OnInitDialog() {
    CSetupInterface::OnInitDialog();
    preview_.Create();
    auto* strip = Item<CGridList>(kIdHeaderStrip);
    strip->DeleteAllItems();
    strip->SetGridLines(true);
    for (int column = 0; column < static_cast<int>(std::size(kStripColumns)); ++column)
        strip->InsertColumn(column, QString::fromLatin1(kStripColumns[column].title),
                            kStripColumns[column].width, Qt::AlignHCenter);
    // A disabled header takes no mouse input, so the columns cannot be dragged out of line with
    // the controls below, whose places are fixed.
    strip->header()->setEnabled(false);
    QFont font(QStringLiteral("Tahoma"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(kStripFontPixels);
    strip->setFont(font);
    for (int row = 0; row < kZones; ++row) {
        SetDlgItemText(kIdTitle + row, QStringLiteral("Zone%1").arg(row + 1));
        Item<CFilterEdit>(kIdTitle + row)->SetTypingLimit(kTitleLimit);
        auto* zone = Item<QComboBox>(kIdZone + row);
        ui::AddString(zone, QStringLiteral("Off"));
        ui::AddString(zone, QStringLiteral("On"));
        ui::SetCurSel(zone, 0);
        auto* method = Item<QComboBox>(kIdMethod + row);
        ui::AddString(method, QStringLiteral("Block"));
        ui::AddString(method, QStringLiteral("V.Off"));
        ui::SetCurSel(method, 0);
        // Title, zone and method stay locked until LoadSetup knows whether the zone is set.
        EnableZoneRow(row, false);
    }
    return true;
}

int CSetupDomePrivacyZone::ShowSetup(const QRect& rect) {
    return preview_.Show(CSetupInterface::ShowSetup(rect));
}

int CSetupDomePrivacyZone::HideSetup() {
    const int result = CSetupInterface::HideSetup();
    preview_.Hide();
    // The buttons keep their captions: a "Done" row opens a new remote.
    CloseDomeRemote(remote_);
    return result;
}

int CSetupDomePrivacyZone::LoadSetup() {
    preview_.ResetAtLoad();
    SetCgiPath(kZonePath);
    SetupReply reply;
    // Without a reply the rows and their DialogWrite bases stay as they were.
    if (!LoadReply(reply)) return 0;
    for (int row = 0; row < kZones; ++row) {
        SetDlgItemText(kIdTitle + row, reply.Text(ZoneKey(row, "title").constData()));
        ShowDevicePosition(Item<QComboBox>(kIdZone + row),
                           DeviceText(reply, ZoneKey(row, "zone").constData()));
        const QString method = DeviceText(reply, ZoneKey(row, "method").constData());
        ShowDevicePosition(Item<QComboBox>(kIdMethod + row), method);
        // Method "1" unlocks the row and "2" locks it. The Set button is not touched, so a zone
        // that is not set can still be aimed.
        EnableZoneRow(row, TextToInt(method) < kZoneNotSetMethod);
        // Has to follow the lines above, because RowFields reads the controls they fill. A zone
        // that is not set opens with empty device fields.
        writes_[row].Open(ZoneRowFields(reply, row).value_or(QString()), RowFields(row), RowRead(row));
    }
    return 1;
}

void CSetupDomePrivacyZone::EnableZoneRow(int row, bool enable) {
    EnableDlgItem(kIdTitle + row, enable);
    EnableDlgItem(kIdZone + row, enable);
    EnableDlgItem(kIdMethod + row, enable);
}

// Kept apart from EnableZoneRow: the buttons follow the remote being open, the other three
// controls follow the zone being set.
void CSetupDomePrivacyZone::EnableZoneButtons(int row, bool enable) {
    EnableDlgItem(kIdSet + row, enable);
    EnableDlgItem(kIdDelete + row, enable);
}

QString CSetupDomePrivacyZone::RowFields(int row) {
    // The three-argument arg() fills the places in one pass, so a title such as "%2" stays as
    // typed. Chained calls would put the zone value into it.
    return QStringLiteral("title=%1&zone=%2&method_value=%3")
        .arg(GetDlgItemText(kIdTitle + row), DevicePositionValue(Item<QComboBox>(kIdZone + row)),
             DevicePositionValue(Item<QComboBox>(kIdMethod + row)));
}

DialogReadAgain CSetupDomePrivacyZone::RowRead(int row) {
    // The read asks for the whole page again and picks this row out of the reply. The lambda holds
    // the row number alone, so it does not depend on what the controls show by then.
    return OwnerRowRead(*Owner(), kZonePath, QStringLiteral("app=get"), [row](const QString& reply) {
        return ZoneRowFields(SetupReply(reply.toStdWString().c_str()), row);
    });
}

void CSetupDomePrivacyZone::SendZone(int row) {
    // Example: the title was changed here to "Gate" while another client switched the zone on. The
    // fields differ, so both changes end up in result.query. Had the other client changed the
    // title too, the outcome would be Conflict and nothing would be sent.
    const DialogWrite::Result result = writes_[row].Edit(RowFields(row));
    if (result.outcome == DialogWrite::Outcome::Write) {
        const QString query = QStringLiteral("app=set&method=set_data&privacy_number=%1&").arg(row + 1);
        // When the device does not confirm, the typed values and the old base both stay, so the
        // next change of the row carries this one along.
        if (!ConfirmedReply(*Owner(), kZonePath, query + result.query)) {
            Owner()->ShowPopupMessage(Owner()->SaveFailedText(), 1);
            return;
        }
        // What was written is shown and is the base of the next change.
        ShowFields(row, SplitQuery(result.query), {});
        writes_[row].Open(result.query, RowFields(row), RowRead(row));
        return;
    }
    TellOutcome(row, result, false);
    if (result.outcome != DialogWrite::Outcome::Conflict) return;
    // Fields the user edited keep the user's values, the others take the device's. Rebase comes
    // after this because it needs the row as it is shown now.
    ShowFields(row, result.held, result.edited);
    writes_[row].Rebase(result, RowFields(row));
}

void CSetupDomePrivacyZone::OnDeleteButton(int row) {
    // The zone goes only as the page showed it; one already deleted needs nothing sent.
    const DialogWrite::Result result = writes_[row].Delete();
    if (result.outcome == DialogWrite::Outcome::Write) {
        // The DialogWrite is not reopened after a delete. Another press of X reads the row again
        // and ends as Gone once the device reports the zone as not set.
        if (ConfirmedReply(*Owner(), kZonePath,
                           QStringLiteral("app=set&method=delete&privacy_number=%1").arg(row + 1)))
            EnableZoneRow(row, false);
        return;
    }
    if (result.outcome == DialogWrite::Outcome::Gone) {
        EnableZoneRow(row, false);
        return;
    }
    TellOutcome(row, result, true);
    if (result.outcome != DialogWrite::Outcome::Conflict) return;
    ShowFields(row, result.held, result.edited);
    writes_[row].Rebase(result, RowFields(row));
}

void CSetupDomePrivacyZone::TellOutcome(int row, const DialogWrite::Result& result, bool deleting) {
    // The keys must be those RowFields uses, since result speaks of the fields by these keys.
    const std::vector<DialogField> fields = {
        {QStringLiteral("title"), QStringLiteral("Title"), {GetDlgItem(kIdTitle + row)}, {}},
        {QStringLiteral("zone"), QStringLiteral("Zone"), {GetDlgItem(kIdZone + row)}, {}},
        {QStringLiteral("method_value"), QStringLiteral("Method"), {GetDlgItem(kIdMethod + row)}, {}},
    };
    TellDialogOutcome(this, *Owner(), QStringLiteral("privacy zone %1").arg(row + 1), QStringLiteral("Enter"),
                      fields, result, deleting);
}

void CSetupDomePrivacyZone::ShowFields(int row, const QueryPairs& pairs, const QStringList& kept) {
    const auto shows = [&](const char* key) {
        return !kept.contains(QLatin1String(key)) && DialogValue(pairs, QString::fromLatin1(key));
    };
    // Dereferences without a check, so it may be called only after shows() has found the same key.
    const auto value = [&](const char* key) { return *DialogValue(pairs, QString::fromLatin1(key)); };
    if (shows("title")) SetDlgItemText(kIdTitle + row, value("title"));
    if (shows("zone")) ShowDevicePosition(Item<QComboBox>(kIdZone + row), value("zone"));
    if (shows("method_value")) ShowDevicePosition(Item<QComboBox>(kIdMethod + row), value("method_value"));
}

void CSetupDomePrivacyZone::OnSetButton(int row) {
    if (!remote_) remote_ = OpenDomeRemote(nullptr, *this, 1);
    // One row owns the open remote. With row 2 pressed, Set and X of the other seven rows are
    // locked, and row 2's own button is the way to finish.
    for (int other = 0; other < kZones; ++other)
        EnableZoneButtons(other, other == row);
    // Whether the press means "Set" or "Done" is taken from the remote being visible, not from the
    // caption.
    if (remote_->isVisible()) {
        remote_->hide();
        SetDlgItemText(kIdSet + row, QStringLiteral("Set"));
        // Aiming counts as setting the zone, so a row that was locked as not set can be edited
        // from here on.
        EnableZoneRow(row, true);
        for (int other = 0; other < kZones; ++other)
            EnableZoneButtons(other, true);
    } else {
        ShowRemoteBeside(*remote_, *this);
        SetDlgItemText(kIdSet + row, QStringLiteral("Done"));
    }
}

// Key_Return is the main key and Key_Enter the one on the keypad. The event still goes on to the
// base class, as parking the focus does not consume it.
bool CSetupDomePrivacyZone::PreTranslateKey(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter in a title: the edit loses the focus, which sends its row.
    if (enter && qobject_cast<QLineEdit*>(focusWidget())) ParkFocus(*this, kIdFocusPark);
    return CSetupInterface::PreTranslateKey(event);
}

}  // namespace setup
