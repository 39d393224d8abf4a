/*
 * Stores the device's text as a property of the control that shows it, so that a save can tell an
 * untouched control from an edited one without help from the page. The Show functions set the
 * selection or address and store the text, and the Value functions give the user's choice or fall
 * back on that text, so a load has to show before a save asks. Address fields also store the four
 * texts they showed and are compared with them. A missing control is skipped on showing and gives
 * an empty text on saving.
 */
#include "plugin/framework/device_choice.h"

#include "platform/ui/prompts.h"
#include "platform/ui/window.h"
#include "plugin/framework/setup_interface.h"

#include <QAbstractButton>
#include <QVariant>

namespace setup {

namespace {

// The device's value lives on the control it was shown in.
constexpr const char* kKeptValue = "corvexaDeviceValue";

void Keep(QWidget* control, const QString& deviceValue) {
    control->setProperty(kKeptValue, deviceValue);
}

QString Kept(const QWidget* control) {
    return control->property(kKeptValue).toString();
}

// A stored empty text is still a valid property, so this tells "the device sent nothing" from "no
// device text was ever shown here".
bool HasKept(const QWidget* control) {
    return control->property(kKeptValue).isValid();
}

// The four texts an address field showed the device's text in: while it shows them again, whatever
// was typed and taken back in between, the field is untouched.
constexpr const char* kShownFields = "corvexaShownFields";

QStringList FieldTexts(const ui::IpAddressCtrl* field) {
    QStringList texts;
    for (int i = 0; i < 4; ++i)
        texts << field->Field(i)->text();
    return texts;
}

// valueOf is asked only about a real selection, so callers need not handle -1.
QString ValueOf(const QWidget* control, int selected, const ChoiceValueOf& valueOf) {
    return selected >= 0 ? valueOf(selected) : Kept(control);
}

}  // namespace

void ShowDeviceChoice(QComboBox* combo, int row, const QString& deviceValue) {
    if (!combo) return;
    ui::SetCurSel(combo, row);
    Keep(combo, deviceValue);
}

void ShowDeviceChoice(QListWidget* list, int row, const QString& deviceValue) {
    if (!list) return;
    ui::SetCurSel(list, row);
    Keep(list, deviceValue);
}

void ShowDeviceChoice(ui::ReportList* list, int row, const QString& deviceValue) {
    if (!list) return;
    // The list's signals are held back until the end, so a page's selection handler does not take
    // the load for a pick by the user.
    const QSignalBlocker quiet(list);
    list->clearSelection();
    if (row >= 0 && row < list->GetItemCount()) {
        list->SelectRow(row);
        list->setCurrentItem(list->topLevelItem(row));
    }
    Keep(list, deviceValue);
}

QString DeviceChoiceValue(const QComboBox* combo, const ChoiceValueOf& valueOf) {
    return combo ? ValueOf(combo, ui::GetCurSel(combo), valueOf) : QString();
}

void ShowDeviceTextRow(QComboBox* combo, const QString& rowText, const QString& deviceValue) {
    if (!combo) return;
    // An empty text skips the search, as it would otherwise select a row whose text is empty.
    ShowDeviceChoice(combo, rowText.isEmpty() ? -1 : combo->findText(rowText, Qt::MatchExactly), deviceValue);
}

QString DeviceTextRowValue(const QComboBox* combo) {
    return DeviceChoiceValue(combo, [combo](int row) { return combo->itemText(row); });
}

QString DeviceChoiceValue(const QListWidget* list, const ChoiceValueOf& valueOf) {
    if (!list) return QString();
    // A list can have a current item that is not selected; that counts as no choice, so currentRow
    // alone would not do.
    const int row = list->currentItem() && list->currentItem()->isSelected() ? list->currentRow() : -1;
    return ValueOf(list, row, valueOf);
}

QString DeviceChoiceValue(const ui::ReportList* list, const ChoiceValueOf& valueOf) {
    if (!list) return QString();
    const std::vector<int> rows = list->GetSelectedRows();
    return ValueOf(list, rows.empty() ? -1 : rows.front(), valueOf);
}

void ShowDeviceRadio(ui::WndBase& page, int first, int last, int checkedId, const QString& deviceValue) {
    page.CheckRadioButton(first, last, checkedId);
    // The first button holds the text for the whole group, so DeviceRadioValue must be given the
    // same first id.
    if (QWidget* button = page.GetDlgItem(first)) Keep(button, deviceValue);
}

QString DeviceRadioValue(const ui::WndBase& page, int first, int last, const ChoiceValueOf& valueOf) {
    const QWidget* button = page.GetDlgItem(first);
    if (!button) return QString();
    const int checked = page.GetCheckedRadioButton(first, last);
    return checked ? valueOf(checked) : Kept(button);
}

void ShowDeviceAddress(ui::IpAddressCtrl* field, const QString& deviceText) {
    if (!field) return;
    if (!field->SetText(deviceText)) field->ClearAddress();
    Keep(field, deviceText);
    field->setProperty(kShownFields, FieldTexts(field));
}

std::optional<QString> DeviceAddressValue(const ui::IpAddressCtrl* field) {
    if (!field) return QString();
    if (HasKept(field) && field->property(kShownFields).toStringList() == FieldTexts(field))
        return Kept(field);
    const int filled = field->GetAddress(nullptr);
    if (filled == 0) return QString();
    if (filled < 4) return std::nullopt;
    return field->Text();
}

void TakeSavedAddresses(QWidget& page) {
    for (ui::IpAddressCtrl* field : page.findChildren<ui::IpAddressCtrl*>()) {
        if (!HasKept(field)) continue;
        if (const std::optional<QString> sent = DeviceAddressValue(field)) {
            Keep(field, *sent);
            field->setProperty(kShownFields, FieldTexts(field));
        }
    }
}

std::optional<QStringList> DeviceAddressValues(CSetupInterface& page, std::span<const int> ids) {
    QStringList values;
    for (int id : ids) {
        auto* field = page.Item<ui::IpAddressCtrl>(id);
        const std::optional<QString> value = DeviceAddressValue(field);
        // The first partly filled field ends the loop and drops the values gathered so far. A
        // missing control gives an empty text instead, so the values stay in step with ids and
        // field is not null in here.
        if (!value) {
            ShowMessageBox(&page, QStringLiteral("Message"), QString(),
                           QStringLiteral("Enter the whole IP address, or leave the field empty."),
                           ui::kMbOk | ui::kMbIconWarning);
            field->setFocus();
            return std::nullopt;
        }
        values << *value;
    }
    return values;
}

}  // namespace setup
