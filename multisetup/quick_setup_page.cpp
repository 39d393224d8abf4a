/*
 * Provides what the setup pages share: building a template from labelled lists, filling the lists,
 * and reading the choices back as query text. FillChoices stores the value to send beside each
 * shown text, and Sent fetches it for the selected entry, so a page never has to translate what
 * the user sees.
 */
#include "multisetup/quick_setup_pages.h"

#include "platform/ui/controls.h"

#include <QComboBox>

namespace multisetup {

namespace {
// FillChoices writes and Sent reads under this role; it is kept apart from Qt::UserRole, the
// default role of a combo box's item data.
constexpr int kSentRole = Qt::UserRole + 1;
}

void AddListRow(std::vector<ui::ControlSpec>& controls, const ListRow& row) {
    controls.push_back({-1, ui::Ctl::Static, QString::fromLatin1(row.label)});
    controls.push_back({row.id, ui::Ctl::Combo});
}

void AddPageButtons(std::vector<ui::ControlSpec>& controls) {
    controls.push_back({ui::kIdOk, ui::Ctl::Button, QStringLiteral("Ok"), {}, ui::kDefault});
    controls.push_back({ui::kIdCancel, ui::Ctl::Button, QStringLiteral("Cancel")});
}

ui::DialogTemplate PageTemplate(int id, const QString& caption, const QString& group,
                                const std::vector<ListRow>& rows) {
    std::vector<ui::ControlSpec> controls{{-1, ui::Ctl::Group, group}};
    for (const ListRow& row : rows)
        AddListRow(controls, row);
    AddPageButtons(controls);
    return {id, caption, 0, 0, controls};
}

void QuickSetupPage::FillChoices(int id, const std::vector<Choice>& choices, int selected) {
    auto* combo = Item<QComboBox>(id);
    for (const Choice& choice : choices) {
        const int index = ui::AddString(combo, choice.shown);
        // The value is resolved while filling, so Sent needs no fallback of its own.
        combo->setItemData(index, choice.sent.isEmpty() ? choice.shown : choice.sent, kSentRole);
    }
    ui::SetCurSel(combo, selected);
}

QString QuickSetupPage::Sent(int id) const {
    const auto* combo = Item<QComboBox>(id);
    const int index = ui::GetCurSel(combo);
    return index < 0 ? QString() : combo->itemData(index, kSentRole).toString();
}

std::vector<Choice> QuickSetupPage::Numbers(int first, int last, int step) {
    std::vector<Choice> numbers;
    // The direction comes from the two ends, so step is given as a positive number even when
    // counting down. Numbers(1, 10, 4) gives 1, 5, 9: last is left out when no step lands on it.
    const int direction = first <= last ? step : -step;
    for (int n = first; first <= last ? n <= last : n >= last; n += direction)
        numbers.push_back({QString::number(n), QString()});
    return numbers;
}

void QuickSetupPage::AddKey(const QString& prefix, const char* key, const QString& value) {
    // Prefix "ch1_strm1", key "_fps" and value "30" append "&ch1_strm1_fps=30".
    query_ += QStringLiteral("&") + prefix + QString::fromLatin1(key) + QStringLiteral("=") + value;
}

bool QuickSetupPage::HasSelection(int id) const {
    return ui::GetCurSel(Item<QComboBox>(id)) >= 0;
}

}  // namespace multisetup
