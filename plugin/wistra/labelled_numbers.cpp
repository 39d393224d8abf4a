/*
 * Adds each row at the list's current end, so earlier rows stay in front; a null list is ignored.
 */
#include "plugin/wistra/labelled_numbers.h"

#include "platform/ui/controls.h"

#include <QComboBox>

namespace wistra {

void AppendLabelledNumbers(QComboBox* list, std::span<const LabelledNumber> rows) {
    if (!list) return;
    for (const LabelledNumber& row : rows)
        ui::InsertString(list, list->count(), QString::fromLatin1(row.label), row.number);
}

}  // namespace wistra
