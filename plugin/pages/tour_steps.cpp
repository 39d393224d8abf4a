/*
 * Translates dome tour steps between the device's "kind|number" tokens and the texts of the tour
 * grid, one function for each direction.
 */
#include "plugin/pages/tour_steps.h"

#include "plugin/framework/setup_interface.h"
#include "plugin/pages/dome_step_kinds.h"

namespace setup {

namespace {

constexpr QChar kSeparator = QLatin1Char('|');
// The letter that starts a grid text of kinds 2 to 4 (a preset's text is its number).
constexpr char kKindLetters[] = {'P', 'T', 'A'};

QString StepText(const QString& token) {
    // Needs a token that is not empty, which StepTexts ensures by skipping empty parts. The number
    // starts at index 2, behind the kind and the separator.
    const QChar kind = token.at(0);
    const int number = TextToInt(token.mid(2));
    if (kind == QLatin1Char('0')) return kEmptyStepText;
    if (kind >= QLatin1Char('1') && kind <= QLatin1Char('4'))
        return QString::asprintf(kDomeStepKinds[kind.digitValue() - 1].format, number);
    return token;
}

}  // namespace

QStringList StepTexts(const QString& list) {
    QStringList texts;
    for (const QString& token : list.split(QLatin1Char(','), Qt::SkipEmptyParts))
        texts << StepText(token);
    return texts;
}

QString StepToken(const QString& text) {
    // A separator marks a token that StepText passed through untouched.
    if (text.contains(kSeparator)) return text;
    if (text.startsWith(QLatin1Char('-'))) return QStringLiteral("0|%1").arg(kEmptyStepNumber);
    // The letter's index plus 2 is the kind: "T04" matches index 1 and gives "3|4".
    for (int i = 0; i < static_cast<int>(std::size(kKindLetters)); ++i)
        if (text.startsWith(QLatin1Char(kKindLetters[i])))
            return QStringLiteral("%1|%2").arg(i + 2).arg(TextToInt(text.mid(1)));
    return QStringLiteral("1|%1").arg(TextToInt(text));
}

}  // namespace setup
