#pragma once
// The analytics rule kinds of the "Analytic" tab and the texts a rule travels
// in: the preset item's suffix, the settings label, the empty rule a menu
// command starts with, and the exclusion cell list read into the editor's map.

#include <QString>

#include <cstdint>

namespace setup {

inline constexpr int kRuleNone = 3000;
inline constexpr int kRuleMotion = 3001;
inline constexpr int kRuleTracking = 3002;
inline constexpr int kRuleCross = 3003;
inline constexpr int kRuleEnter = 3004;
inline constexpr int kRuleAbandon = 3005;
inline constexpr int kRuleRemoval = 3006;
inline constexpr int kRuleColumns = 24;
inline constexpr int kRuleRows = 16;
inline constexpr int kRuleCells = kRuleColumns * kRuleRows;

struct AnalyticKind {
    int kind;
    const char* suffix;  // the preset item "<n>-<suffix>"
    const char* label;   // the settings label; none for None
};

// The kind's row, or null outside 3000-3006.
const AnalyticKind* FindAnalyticKind(int kind);
inline bool IsCellRule(int kind) {
    return kind == kRuleMotion || kind == kRuleTracking;
}
inline bool IsRectRule(int kind) {
    return kind >= kRuleCross && kind <= kRuleRemoval;
}

// "event=<kind - 3000>&" and the kind's empty geometry: 384 zero cells or a zero rectangle.
QString EmptyRuleText(int kind);

// Reads an exclusion list ("1,0,...", row by row, 24 cells a row) into the
// editor's map, indexed column * 16 + row: the text up to 1023 characters, at
// most 384 values; cells without a value keep what they held.
void ReadExclusionCells(const QString& list, uint8_t (&cells)[kRuleCells]);

}  // namespace setup
