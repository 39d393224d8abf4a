/*
 * Turns setting values held as query text into the words a page's controls would show for them.
 * UnitShownText matches a unit's keys to its controls by position, finds each key's value in the
 * held pairs and joins the results; ShownValueText words one value by the kind of control.
 * Captions, rows and row data are read from the controls, not their current state. A value that a
 * radio group, list or address box cannot place comes back unchanged.
 */
#include "plugin/framework/unit_text.h"

#include "platform/ui/controls.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>

#include <cstdint>

namespace setup {

namespace {

QString Caption(const QAbstractButton* button) {
    return button->text().remove(u'&');
}

// The first pair with the key wins. The pointer aims into held, so held must outlive it; null
// tells an absent key from an empty value.
const QString* HeldValue(const QueryPairs& held, const QString& key) {
    for (const auto& [k, v] : held)
        if (k == key) return &v;
    return nullptr;
}

}  // namespace

QString ShownValueText(const std::vector<QWidget*>& radios, QWidget* control, const QString& value) {
    bool number = false;
    // A failed conversion also gives 0, so number is tested before n picks an entry.
    const int n = value.trimmed().toInt(&number);
    if (!radios.empty()) {
        if (number && n >= 0 && static_cast<size_t>(n) < radios.size())
            if (const auto* radio = qobject_cast<const QAbstractButton*>(radios[static_cast<size_t>(n)]))
                return Caption(radio);
        return value;
    }
    if (const auto* box = qobject_cast<const QCheckBox*>(control)) {
        // A 3 counts as ticked just like a 1; text that is no number counts as off.
        const bool ticked = number && n != 0;
        const QString caption = Caption(box);
        if (caption.isEmpty()) return ticked ? QStringLiteral("Enable") : QStringLiteral("Disable");
        return ticked ? caption : caption + QStringLiteral(": off");
    }
    if (const auto* list = qobject_cast<const QComboBox*>(control)) {
        // Rows that carry values: the row of the device's value; else the row at that place.
        bool valued = false;
        // Missing row data converts to 0, so a list without nonzero numbers in its rows goes by
        // position.
        for (int row = 0; row < list->count(); ++row)
            valued = valued || list->itemData(row).toLongLong() != 0;
        if (valued) {
            for (int row = 0; row < list->count(); ++row)
                if (list->itemData(row).toString() == value.trimmed()) return list->itemText(row);
        } else if (number && n >= 0 && n < list->count()) {
            return list->itemText(n);
        }
        return value;
    }
    if (qobject_cast<const ui::IpAddressCtrl*>(control)) {
        std::uint32_t address = 0;
        if (!ui::IpAddressCtrl::ParseDotted(value, &address)) return value;
        return QStringLiteral("%1.%2.%3.%4")
            .arg(address >> 24)
            .arg((address >> 16) & 0xff)
            .arg((address >> 8) & 0xff)
            .arg(address & 0xff);
    }
    return value;
}

QString UnitShownText(const std::vector<QWidget*>& controls, const QStringList& keys,
                      const QueryPairs& held) {
    // The radio buttons side by side make one control, a choice among them.
    std::vector<std::vector<QWidget*>> inputs;
    for (QWidget* control : controls) {
        const bool radio = qobject_cast<const QRadioButton*>(control) != nullptr;
        // Radios followed by an edit make two inputs, so the second key belongs to the edit.
        if (radio && !inputs.empty() && qobject_cast<const QRadioButton*>(inputs.back().front()))
            inputs.back().push_back(control);
        else
            inputs.push_back({control});
    }
    QString text;
    bool lastAddress = false;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const QString* value = HeldValue(held, keys[i]);
        // The index still advances, so later keys keep their own controls.
        if (!value) continue;
        QWidget* control =
            i < static_cast<qsizetype>(inputs.size()) ? inputs[static_cast<size_t>(i)].front() : nullptr;
        const bool radios = control && qobject_cast<const QRadioButton*>(control);
        const QString shown = ShownValueText(
            radios ? inputs[static_cast<size_t>(i)] : std::vector<QWidget*>{}, control, *value);
        const bool address = qobject_cast<const ui::IpAddressCtrl*>(control) != nullptr;
        // Four addresses in a row read "A - B, C - D".
        if (!text.isEmpty()) text += lastAddress && address ? QStringLiteral(" - ") : QStringLiteral(", ");
        text += shown;
        // A range is two addresses: a third starts anew.
        lastAddress = address && !lastAddress;
    }
    return text;
}

}  // namespace setup
