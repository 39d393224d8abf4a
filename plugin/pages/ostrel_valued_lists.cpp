/*
 * Rebuilds drop-down lists in place, clearing before filling and, where the choice should outlive
 * the refill, finding it again by value rather than by row.
 */
#include "plugin/pages/ostrel_valued_lists.h"

#include "platform/ui/controls.h"
#include "plugin/framework/number_lists.h"
#include "plugin/pages/keyed_lists.h"

#include <QComboBox>

namespace ostrel {

void FillValuedEntries(QComboBox* list, const ValuedTexts& entries) {
    list->clear();
    for (const auto& [text, value] : entries)
        ui::InsertString(list, list->count(), QString::fromLatin1(text), value);
}

void ReplaceEntries(QComboBox* list, const QStringList& entries, std::span<const int> values) {
    list->clear();
    setup::FillNumberedEntries(list, entries, values);
}

void RefillKeepingValue(QComboBox* list, const ValuedTexts& entries) {
    const int row = ui::GetCurSel(list);
    const int kept = row < 0 ? -1 : static_cast<int>(ui::GetItemData(list, row));
    FillValuedEntries(list, entries);
    // No selection, a value below 1 and a value the new entries lack all end on row 0.
    const int keptRow = kept >= 1 ? setup::FindNumber(list, kept) : -1;
    ui::SetCurSel(list, keptRow >= 0 ? keptRow : 0);
}

// CountdownValues(5, 3) gives 5, 4, 3; a count of 0 gives none.
std::vector<int> CountdownValues(int first, int count) {
    std::vector<int> values;
    for (int i = 0; i < count; ++i)
        values.push_back(first - i);
    return values;
}

}  // namespace ostrel
