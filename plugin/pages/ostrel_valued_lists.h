#pragma once
// Filling the Ostrel drop-down lists that a page builds anew while it runs:
// texts standing for values of their own (WDR/BLC, day and night, ...) or for
// their positions. They live with the shared pages because the exposure panel
// that the shared preset page embeds fills its lists so too.

#include <QStringList>

#include <span>
#include <utility>
#include <vector>

class QComboBox;

namespace ostrel {

// Texts with the values they stand for, in list order.
using ValuedTexts = std::vector<std::pair<const char*, int>>;

// Replaces list's entries with entries, never sorted.
void FillValuedEntries(QComboBox* list, const ValuedTexts& entries);
// The same for texts standing for values, or for their positions when values is empty.
void ReplaceEntries(QComboBox* list, const QStringList& entries, std::span<const int> values = {});
// Refills list with entries, keeping the selected entry's value when it is 1
// or more and offered again; else the first entry. So a setting that a new
// mode still offers survives the mode change.
void RefillKeepingValue(QComboBox* list, const ValuedTexts& entries);

// The values first, first - 1, ...: count of them, for lists whose entries count down.
std::vector<int> CountdownValues(int first, int count);

}  // namespace ostrel
