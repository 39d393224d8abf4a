/*
 * Loads drop-down lists from one device reply and builds the query that saves them. LoadSetup
 * passes an accepted reply to ShowReply and then marks the page loaded; MakeSetupQuery refuses
 * until then and afterwards asks KeyValue for each query key. Both hooks are virtual, so a derived
 * page can add fields without touching the request. The free functions convert between device
 * texts and list rows.
 */
#include "plugin/pages/keyed_lists.h"

#include "platform/ui/controls.h"
#include "plugin/framework/device_choice.h"
#include "plugin/framework/main_dialog.h"

#include <algorithm>

namespace setup {

void AppendListRows(std::vector<ui::ControlSpec>& controls, std::span<const KeyedList> lists) {
    for (const KeyedList& list : lists) {
        controls.push_back({-1, ui::Ctl::Static, list.label});
        controls.push_back({list.id, ui::Ctl::Combo});
    }
}

// Lists and query keys are kept as spans, so the arrays behind them must outlive the page.
CKeyedListPage::CKeyedListPage(int pageId, ui::DialogTemplate tpl, CMainDialog* owner, QString path,
                               std::span<const KeyedList> lists, std::span<const char* const> queryKeys)
    : CSetupInterface(pageId, std::move(tpl), owner),
      path_(std::move(path)),
      lists_(lists),
      queryKeys_(queryKeys) {}

// A list whose key a group already holds gets no second unit; its changes count with that group.
void CKeyedListPage::KeepListsApart(const std::vector<UnitRow>& groups) {
    std::vector<UnitRow> units = groups;
    for (const KeyedList& list : lists_) {
        const QString key = QString::fromLatin1(list.key);
        if (std::none_of(groups.begin(), groups.end(),
                         [&](const UnitRow& g) { return g.keys.contains(key); }))
            units.push_back({{key}, list.label, {list.id}});
    }
    KeepGroups(units);
}

bool CKeyedListPage::OnInitDialog() {
    CSetupInterface::OnInitDialog();
    for (const KeyedList& list : lists_) {
        auto* combo = Item<QComboBox>(list.id);
        FillNumberedEntries(combo, list.entries, list.values);
        ui::SetCurSel(combo, list.startPosition);
    }
    return true;
}

// ShowReply runs only on an accepted reply, so a failed load leaves the fields alone and does not
// reach MarkLoaded.
int CKeyedListPage::LoadSetup() {
    SetCgiPath(path_);
    SetupReply reply;
    if (!LoadReply(reply)) return 0;
    ShowReply(reply);
    MarkLoaded();
    return 1;
}

void CKeyedListPage::ShowReply(const SetupReply& reply) {
    for (const KeyedList& list : lists_)
        ShowDeviceNumber(Item<QComboBox>(list.id), DeviceText(reply, list.key));
}

// A key that no list carries yields a null text, yet MakeSetupQuery still adds a pair for it. A
// page with other fields in queryKeys_ has to override this.
QString CKeyedListPage::KeyValue(const char* key) const {
    for (const KeyedList& list : lists_)
        if (qstrcmp(list.key, key) == 0) return DeviceNumberValue(Item<QComboBox>(list.id));
    return QString();
}

bool CKeyedListPage::MakeSetupQuery(QString& query) {
    if (RefusedBeforeLoad()) return false;
    QueryPairs pairs;
    for (const char* key : queryKeys_)
        pairs.emplace_back(QString::fromLatin1(key), KeyValue(key));
    query = SetQuery(pairs);
    return true;
}

bool OstrelWindow(const CMainDialog* owner) {
    return owner && owner->Build() == PluginBuild::Ostrel;
}

// In a list of 8 rows "3" selects row 2, while "9" selects none; the device's text is handed on in
// both cases.
void ShowOneBased(QComboBox* list, const QString& deviceText) {
    // Only a plain number shows its row, which sends the same text back ("05" shows none).
    const int n = TextToInt(deviceText);
    const bool plain = QString::number(n) == deviceText;
    ShowDeviceChoice(list, plain && n >= 1 && n <= list->count() ? n - 1 : -1, deviceText);
}

QString OneBasedValue(const QComboBox* list) {
    return DeviceChoiceValue(list, [](int row) { return QString::number(row + 1); });
}

QString DeviceText(const SetupReply& reply, const char* key) {
    return reply.Has(key) ? reply.Text(key) : QStringLiteral("0");
}

// Ranges follow one another in the order given: {0, 10, 5} and {20, 40, 10} give 0, 5, 10, 20, 30,
// 40. Each step must be positive.
QStringList NumberTexts(std::initializer_list<std::array<int, 3>> ranges) {
    QStringList texts;
    for (const auto& [first, last, step] : ranges)
        for (int n = first; n <= last; n += step)
            texts << QString::number(n);
    return texts;
}

// When values is not empty it needs at least as many numbers as there are entries, since both are
// read by the same index.
void FillNumberedEntries(QComboBox* list, const QStringList& entries, std::span<const int> values) {
    for (int i = 0; i < entries.size(); ++i)
        ui::InsertString(list, i, entries[i], values.empty() ? i : values[i]);
}

}  // namespace setup
