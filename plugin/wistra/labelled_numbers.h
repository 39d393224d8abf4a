#pragma once
// Fixed rows of the Wistra lists that send a number: each row's label shown,
// its number kept as the row's data.

#include <span>

class QComboBox;

namespace wistra {

struct LabelledNumber {
    const char* label;
    int number;
};

// Appends the rows in order.
void AppendLabelledNumbers(QComboBox* list, std::span<const LabelledNumber> rows);

}  // namespace wistra
