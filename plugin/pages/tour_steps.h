#pragma once
// The steps of a dome tour: "kind|number" tokens on the wire (kind 0 is an
// empty step, 1 to 4 the kinds of dome_step_kinds.h) and the texts the tour
// grid shows for them.

#include <QString>
#include <QStringList>

namespace setup {

inline constexpr int kEmptyStepNumber = 255;
inline const QString kEmptyStepText = QStringLiteral("---");

// The grid texts of a "k|n,k|n,..." list, in order (empty tokens skipped). A
// token whose kind is not 0 to 4 is shown as it came, so it goes back unchanged.
QStringList StepTexts(const QString& list);
// The token of a grid text ("P03" gives "2|3", "---" "0|255", "005" "1|5").
QString StepToken(const QString& text);

}  // namespace setup
