#pragma once
// What the user can change on a page, control by control: what the leave
// question compares with the values a load showed, and what a conflict puts
// back once the page shows the device's values again.

#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <vector>

namespace setup {

// A control's value: its text as compared (a text, a tick, a pick, a number, a date, a list's rows)
// and, where a text alone cannot set it again, its state (a spin box's value, a picker's date).
struct ControlValue {
    QPointer<QWidget> control;
    QString value;
    QVariant state;
    bool operator==(const ControlValue& other) const {
        return control == other.control && value == other.value;
    }
};
using ControlValues = std::vector<ControlValue>;

// Texts, ticks, picks, numbers, dates and list rows of page; a picker that follows a clock, what
// the user cannot type into and what a page marks as no edit are left out.
ControlValues PageControlValues(const QWidget& page);

// The controls of now whose values differ from was (by control), each widened to the whole control
// it is a part of (an address's four fields).
ControlValues EditedControls(const ControlValues& was, const ControlValues& now);

// Puts a value of PageControlValues back as the user would set it (a pick and a click tell the page,
// as the user's would); false for a control it cannot set (a list's rows).
bool PutBackValue(const ControlValue& value);

// The control a part belongs to that the page knows by id (an address for its field), or null.
QWidget* IdentifiedControl(QWidget* part, const QWidget& page);

// A control's value as the page shows it, named by its caption: "Subnet mask: now 255.255.0.0",
// a box by its caption ("DHCP: off"), a radio button by its own; empty for a radio not chosen.
QString ControlNowText(QWidget* control);

}  // namespace setup
