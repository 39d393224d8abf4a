/*
 * Runs a small bar in which the user switches an address range on or off and edits its two ends.
 * Ticking the box enables the fields and tries the range at once; a range that passes the check is
 * stored as text and announced through Notify. The message carries no arguments, so the receiver
 * has to read the switch and the texts back through the getters. Unticking sends the same message
 * and leaves the stored texts in place.
 */
#include "app/shell/views/ip_filter_bar.h"

#include "app/language/lang_ini.h"
#include "platform/ui/controls.h"

#include <QLineEdit>

#include <cstdint>

namespace corvexa {

namespace {

// The label and button texts hold only until Relabel replaces them; the "~" has id -1 and keeps
// its text.
ui::DialogTemplate IpFilterTemplate() {
    using ui::Ctl;
    return {CToolIPFilterWnd::kTemplateId,
            QString(),
            312,
            19,
            {
                {CToolIPFilterWnd::kIdEnable, Ctl::Check, QString(), {4, 4, 10, 11}},
                {CToolIPFilterWnd::kIdLabel, Ctl::Static, QStringLiteral("IP Filter: "), {16, 5, 50, 10}},
                {CToolIPFilterWnd::kIdFrom, Ctl::IpAddress, QString(), {68, 3, 96, 13}},
                {-1, Ctl::Static, QStringLiteral("~"), {167, 5, 8, 10}, ui::kCenter},
                {CToolIPFilterWnd::kIdTo, Ctl::IpAddress, QString(), {177, 3, 96, 13}},
                {CToolIPFilterWnd::kIdApply, Ctl::Button, QStringLiteral("Apply"), {276, 3, 34, 13}},
            },
            ui::kChildDialog};
}

QString Text(const CLangIni& lang, std::u16string_view section, std::u16string_view key) {
    return QString::fromStdU16String(lang.GetValue(section, key));
}

}  // namespace

CToolIPFilterWnd::CToolIPFilterWnd(QWidget* parent) : ToolBarDialog(IpFilterTemplate(), parent) {
    Bind(kIdEnable, ui::kClicked, [this] { OnEnableFilter(); });
    Bind(kIdApply, ui::kClicked, [this] { OnApply(); });
}

bool CToolIPFilterWnd::OnInitDialog() {
    EnableDlgItem(kIdFrom, false);
    EnableDlgItem(kIdTo, false);
    EnableDlgItem(kIdApply, false);
    CheckDlgButton(kIdEnable, 0);
    if (auto* from = Item<ui::IpAddressCtrl>(kIdFrom)) {
        for (int i = 0; i < 4; ++i) {
            QLineEdit* field = from->Field(i);
            // textEdited is emitted for typing but not for setText, so only user input is mirrored
            // into the end address.
            connect(field, &QLineEdit::textEdited, this,
                    [this, i, field] { OnFromFieldChanged(i, field->text()); });
        }
    }
    return true;
}

void CToolIPFilterWnd::OnEnableFilter() {
    const bool on = IsDlgButtonChecked(kIdEnable) == 1;
    EnableDlgItem(kIdFrom, on);
    EnableDlgItem(kIdTo, on);
    EnableDlgItem(kIdApply, on);
    // Set before anything is sent, because the receiver may read IsFilterOn while the message is
    // still being handled.
    filterOn_ = on;
    if (on)
        OnApply();
    else
        Notify();
}

void CToolIPFilterWnd::OnApply() {
    auto* from = Item<ui::IpAddressCtrl>(kIdFrom);
    auto* to = Item<ui::IpAddressCtrl>(kIdTo);
    if (!from || !to) return;
    std::uint32_t start = 0, end = 0;
    const int fromFields = from->GetAddress(&start);
    const int toFields = to->GetAddress(&end);
    if (fromFields == 4 && toFields == 4 && end >= start) {
        fromText_ = lastFrom_ = from->Text();
        toText_ = lastTo_ = to->Text();
        Notify();
        return;
    }
    // An incomplete or reversed range is never applied: the last valid one comes back.
    auto restore = [](ui::IpAddressCtrl* control, const QString& text) {
        // Empty means no range has been applied yet.
        if (text.isEmpty())
            control->ClearAddress();
        else
            control->SetText(text);
    };
    restore(from, lastFrom_);
    restore(to, lastTo_);
}

void CToolIPFilterWnd::OnFromFieldChanged(int field, const QString& text) {
    if (text.isEmpty() || field < 0 || field > 3) return;
    const int value = text.toInt();
    if (value < 0 || value > 255) return;
    auto* to = Item<ui::IpAddressCtrl>(kIdTo);
    if (!to) return;
    std::uint32_t end = 0;
    to->GetAddress(&end);
    const int shift = 24 - 8 * field;
    // The last field always becomes 255, so typing 192, 168, 1 and 10 turns the end address into
    // 192.168.1.255.
    const std::uint32_t fieldValue = field == 3 ? 255u : static_cast<std::uint32_t>(value);
    // Replaces one byte and keeps the other three: field 1 gives shift 16, so 168 lands in bits 16
    // to 23.
    end = (end & ~(0xFFu << shift)) | (fieldValue << shift);
    to->SetAddress(end);
}

void CToolIPFilterWnd::Notify() {
    // Sent, so the views are rebuilt before this returns.
    if (target_.IsWindow()) target_.Send(kFilterIpRange);
}

void CToolIPFilterWnd::Relabel(const CLangIni& lang) {
    if (QWidget* label = GetDlgItem(kIdLabel)) update(label->geometry());
    SetDlgItemText(kIdLabel, Text(lang, u"ToolBar", u"IPFilter"));
    SetDlgItemText(kIdApply, Text(lang, u"ToolBar", u"Apply"));
}

}  // namespace corvexa
