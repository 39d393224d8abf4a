/*
 * Translates between analytics rule kinds and the texts that describe them. A fixed table answers
 * lookups by kind, EmptyRuleText composes a starting rule whose geometry depends on the kind, and
 * ReadExclusionCells turns a row-by-row cell list into a column-by-column map.
 */
#include "plugin/pages/analytic_rules.h"

#include <QStringList>

#include "plugin/framework/setup_interface.h"

namespace setup {

namespace {

constexpr AnalyticKind kAnalyticKinds[] = {
    {kRuleNone, "none", nullptr},
    {kRuleMotion, "motion", "* Motion setting"},
    {kRuleTracking, "tracking", "* Tracking setting"},
    {kRuleCross, "cross", "* Cross setting"},
    {kRuleEnter, "enter", "* Enter setting"},
    {kRuleAbandon, "abandon", "* Abandon setting"},
    {kRuleRemoval, "removal", "* Removal setting"},
};

constexpr int kExclusionTextLimit = 1023;

}  // namespace

const AnalyticKind* FindAnalyticKind(int kind) {
    for (const AnalyticKind& k : kAnalyticKinds)
        if (k.kind == kind) return &k;
    return nullptr;
}

QString EmptyRuleText(int kind) {
    // Kind 3001 gives "event=1&" followed by the zero cells, while 3000 gives just "event=0&" with
    // no geometry.
    QString text = QStringLiteral("event=%1&").arg(kind - kRuleNone);
    if (IsCellRule(kind)) {
        QStringList zeros;
        for (int i = 0; i < kRuleCells; ++i)
            zeros << QStringLiteral("0");
        text += QStringLiteral("exclusion_area=") + zeros.join(QLatin1Char(','));
    } else if (IsRectRule(kind)) {
        text += QStringLiteral("sx=0&sy=0&ex=0&ey=0");
    }
    return text;
}

void ReadExclusionCells(const QString& list, uint8_t (&cells)[kRuleCells]) {
    // The text is cut before it is split; 384 single-digit values with their commas take 767
    // characters and fit.
    const QStringList values = list.left(kExclusionTextLimit).split(QLatin1Char(','));
    for (int k = 0; k < values.size() && k < kRuleCells; ++k)
        if (!values[k].trimmed().isEmpty())
            cells[(k % kRuleColumns) * kRuleRows + k / kRuleColumns] =
                static_cast<uint8_t>(TextToInt(values[k]));
}

}  // namespace setup
