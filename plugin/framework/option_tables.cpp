#include "plugin/framework/option_tables.h"

#include "platform/ui/controls.h"

namespace setup {

namespace {

constexpr OptionRow kDdnsServers[] = {
    {u"ddns.zelvo.net", u"ddns.zelvo.net"},
    {u"dyn.zelvo.com", u"dyn.zelvo.com"},
};

constexpr OptionRow kOemDdnsServers[] = {
    {u"ddns.tolek.net", u"ddns.tolek.net"},
};

const OptionRow* RowOf(const QComboBox* list, int index) {
    if (index < 0) return nullptr;
    return reinterpret_cast<const OptionRow*>(static_cast<std::intptr_t>(ui::GetItemData(list, index)));
}

}  // namespace

OptionTable DdnsServerOptions() {
    return kDdnsServers;
}

OptionTable OemDdnsServerOptions() {
    return kOemDdnsServers;
}

void FillOptionList(QComboBox* list, OptionTable table) {
    if (!list) return;
    int index = 0;
    for (const OptionRow& row : table)
        ui::InsertString(list, index++, row.label.toString(), reinterpret_cast<std::intptr_t>(&row));
}

bool SelectOptionValue(QComboBox* list, const QString& value) {
    if (!list) return false;
    for (int i = 0; i < list->count(); ++i) {
        const OptionRow* row = RowOf(list, i);
        if (row && row->value == value) {
            ui::SetCurSel(list, i);
            return true;
        }
    }
    return false;
}

QString SelectedOptionValue(const QComboBox* list) {
    if (!list) return QString();
    const OptionRow* row = RowOf(list, ui::GetCurSel(list));
    return row ? row->value.toString() : QString();
}

}  // namespace setup
