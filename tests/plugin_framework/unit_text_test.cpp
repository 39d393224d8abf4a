// A unit the device changed reads as its controls would show the device's
// texts: boxes, rows, a radio choice, addresses and ranges, not keys and codes.

#include "plugin/framework/unit_text.h"

#include "platform/ui/controls.h"
#include "tests/ui/gui_test.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QRadioButton>
#include <QWidget>

#include <gtest/gtest.h>

namespace unit_text_test {

using setup::QueryPairs;

// Each case hands UnitShownText a list of controls, the unit's keys and the values held for them,
// and compares the one line of text that comes back. Two control sets, a rule and a clock, serve
// all the cases. Nothing puts the held values into the controls first: they only tell how a value
// is to be read.
TEST(UnitText, AUnitReadsAsItsControlsShowTheDevicesTexts) {
    // Qt needs its application object before the first widget is made.
    guitest::App();
    QWidget page;
    auto* rule = new QCheckBox(&page);
    // The ampersand marks the shortcut key and is left out of the shown text. A box with a caption
    // reads as that caption, with ": off" when cleared; one without reads Enable or Disable.
    auto* named = new QCheckBox(QStringLiteral("&Daylight saving"), &page);
    auto* policy = new QComboBox(&page);
    // These rows carry no value of their own, so the device's text is taken as the row's place: 1
    // reads Deny, and 7, which has no row, stays 7.
    ui::InsertString(policy, 0, QStringLiteral("Allow"));
    ui::InsertString(policy, 1, QStringLiteral("Deny"));
    auto* hours = new QComboBox(&page);
    // Rows here carry minutes under a label in hours, so 720 finds the row of 12 * 60 and reads
    // 12.
    for (int h : {1, 2, 12})
        ui::AddString(hours, QString::number(h), h * 60);
    auto* start = new ui::IpAddressCtrl(&page);
    auto* end = new ui::IpAddressCtrl(&page);
    auto* manual = new QRadioButton(QStringLiteral("Set manually"), &page);
    auto* ntp = new QRadioButton(QStringLiteral("Synchronize with NTP server"), &page);
    auto* date = new QDateEdit(&page);
    // Order matters: controls pair with keys in turn, and the two address boxes side by side read
    // as one range.
    const std::vector<QWidget*> ruleControls = {rule, policy, start, end};
    const QStringList ruleKeys = {"r_enable", "r_policy", "r_start", "r_end"};
    // Both radios share the key mode, where 1 picks the second. That leaves dt, interval and dst
    // for the other three controls, and server without one.
    const std::vector<QWidget*> clockControls = {manual, ntp, date, hours, named};
    const QStringList clockKeys = {"mode", "dt", "interval", "dst", "server"};
    const struct {
        const char* what;
        const std::vector<QWidget*>* controls;
        const QStringList* keys;
        QueryPairs held;
        QString shown;
    } cases[] = {
        {"a rule: box, row by place, a range",
         &ruleControls,
         &ruleKeys,
         {{"r_enable", "1"}, {"r_policy", "0"}, {"r_start", "10.9.9.1"}, {"r_end", "10.9.9.9"}},
         "Enable, Allow, 10.9.9.1 - 10.9.9.9"},
        {"cleared, the other row, addresses as the box shows them",
         &ruleControls,
         &ruleKeys,
         {{"r_enable", "0"}, {"r_policy", "1"}, {"r_start", "010.0.0.1"}, {"r_end", "10.0.0.10"}},
         "Disable, Deny, 10.0.0.1 - 10.0.0.10"},
        {"values no control can show stay as the device wrote them",
         &ruleControls,
         &ruleKeys,
         {{"r_enable", "1"}, {"r_policy", "7"}, {"r_start", "300.1.1.1"}, {"r_end", ""}},
         "Enable, 7, 300.1.1.1 - "},
        {"a key the device left out shows nothing",
         &ruleControls,
         &ruleKeys,
         {{"r_enable", "1"}, {"r_start", "10.0.0.1"}, {"r_end", "10.0.0.2"}},
         "Enable, 10.0.0.1 - 10.0.0.2"},
        {"a clock: the radio choice, the date, a row by its value, a named box, a key without a control",
         &clockControls,
         &clockKeys,
         {{"mode", "1"}, {"dt", "2030-06-07"}, {"interval", "720"}, {"dst", "0"}, {"server", "ntp.example"}},
         "Synchronize with NTP server, 2030-06-07, 12, Daylight saving: off, ntp.example"},
        {"a choice outside the radios, a ticked named box",
         &clockControls,
         &clockKeys,
         {{"mode", "5"}, {"dt", "2030-06-07"}, {"interval", "60"}, {"dst", "1"}},
         "5, 2030-06-07, 1, Daylight saving"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(setup::UnitShownText(*c.controls, *c.keys, c.held), c.shown) << c.what;
}

}  // namespace unit_text_test
