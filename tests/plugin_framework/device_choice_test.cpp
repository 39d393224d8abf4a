// Lists, combos and radio groups showing a device value: a value that matches
// no row shows no selection and goes back unchanged until the user picks a row.

#include "plugin/framework/device_choice.h"
#include "plugin/framework/option_tables.h"

#include "platform/ui/dialog.h"
#include "tests/ui/gui_test.h"

#include <QRadioButton>

#include <gtest/gtest.h>

namespace device_choice_test {

using setup::DeviceChoiceValue;
using setup::ShowDeviceChoice;

class DeviceChoice : public ::testing::Test {
protected:
    void SetUp() override { guitest::App(); }
};

// Row r stands for the level r + 1, as the device counts.
QString Level(int row) {
    return QString::number(row + 1);
}

TEST_F(DeviceChoice, ComboShowsTheMatchingRowOrNoneAndSendsTheKeptValueUntilAPick) {
    const struct {
        int row;         // what the page found for the device's value
        QString device;  // the device's value
        int picked;      // the user's pick after the load; -1: none
        int shown;       // the selection after the load
        QString sent;
    } cases[] = {
        {1, "2", -1, 1, "2"},   {-1, "0", -1, -1, "0"},  // no row: the device's own value goes back
        {-1, "4", -1, -1, "4"}, {-1, "", -1, -1, ""},    // also an empty one
        {7, "8", -1, -1, "8"},                           // a row the list does not have counts as none
        {-1, "4", 2, -1, "3"},                           // a pick replaces it
        {1, "2", 0, 1, "1"},
    };
    for (const auto& c : cases) {
        QComboBox combo;
        combo.addItems({"Low", "Middle", "High"});
        combo.setCurrentIndex(2);  // a selection from before the load is not kept
        ASSERT_NO_FATAL_FAILURE(ShowDeviceChoice(&combo, c.row, c.device));
        EXPECT_EQ(combo.currentIndex(), c.shown) << c.device.toStdString();
        if (c.picked >= 0) combo.setCurrentIndex(c.picked);
        EXPECT_EQ(DeviceChoiceValue(&combo, Level), c.sent) << c.device.toStdString();
    }
}

TEST_F(DeviceChoice, ReloadReplacesTheKeptValueAndClearsAnEarlierPick) {
    QComboBox combo;
    combo.addItems({"Low", "Middle", "High"});
    ASSERT_NO_FATAL_FAILURE(ShowDeviceChoice(&combo, -1, "9"));
    combo.setCurrentIndex(0);
    ASSERT_NO_FATAL_FAILURE(ShowDeviceChoice(&combo, -1, "7"));
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(DeviceChoiceValue(&combo, Level), "7");
    // A control never shown from the device has nothing to send.
    QComboBox fresh;
    fresh.addItems({"Low"});
    fresh.setCurrentIndex(-1);
    EXPECT_EQ(DeviceChoiceValue(&fresh, Level), "");
}

TEST_F(DeviceChoice, ListsAndReportsKeepTheValueUntilARowIsPicked) {
    QListWidget list;
    list.addItems({"a", "b", "c"});
    list.setCurrentRow(1);
    ASSERT_NO_FATAL_FAILURE(ShowDeviceChoice(&list, -1, "x"));
    EXPECT_TRUE(list.selectedItems().isEmpty());
    EXPECT_EQ(DeviceChoiceValue(&list, Level), "x");
    list.setCurrentRow(2);
    EXPECT_EQ(DeviceChoiceValue(&list, Level), "3");
    ASSERT_NO_FATAL_FAILURE(ShowDeviceChoice(&list, 0, "1"));
    EXPECT_EQ(list.currentRow(), 0);
    EXPECT_EQ(DeviceChoiceValue(&list, Level), "1");

    ui::ReportList report;
    report.InsertColumn(0, "Name", 100);
    for (int r = 0; r < 3; ++r)
        report.InsertItem(r, QStringLiteral("row %1").arg(r));
    report.SelectRow(2);
    ASSERT_NO_FATAL_FAILURE(ShowDeviceChoice(&report, -1, "x"));
    EXPECT_TRUE(report.GetSelectedRows().empty());
    EXPECT_EQ(DeviceChoiceValue(&report, Level), "x");
    report.SelectRow(1);
    EXPECT_EQ(DeviceChoiceValue(&report, Level), "2");
    ASSERT_NO_FATAL_FAILURE(ShowDeviceChoice(&report, 0, "1"));
    EXPECT_EQ(report.GetSelectedRows(), std::vector<int>{0});
}

TEST_F(DeviceChoice, RadioGroupChecksNoneForAMissAndSendsTheKeptValueUntilOneIsChecked) {
    ui::Dialog page(ui::DialogTemplate{1,
                                       QString(),
                                       0,
                                       0,
                                       {{10, ui::Ctl::Radio, "One", {}, ui::kGroup},
                                        {11, ui::Ctl::Radio, "Two"},
                                        {12, ui::Ctl::Radio, "Three"}},
                                       ui::kChildDialog});
    page.Create();
    const auto number = [](int id) { return QString::number(id - 9); };

    setup::ShowDeviceRadio(page, 10, 12, 12, "3");
    EXPECT_EQ(page.GetCheckedRadioButton(10, 12), 12);
    EXPECT_EQ(setup::DeviceRadioValue(page, 10, 12, number), "3");

    setup::ShowDeviceRadio(page, 10, 12, 0, "5");  // a value of no button
    EXPECT_EQ(page.GetCheckedRadioButton(10, 12), 0) << "the earlier check is gone";
    EXPECT_EQ(setup::DeviceRadioValue(page, 10, 12, number), "5");

    page.Item<QRadioButton>(11)->click();
    EXPECT_EQ(setup::DeviceRadioValue(page, 10, 12, number), "2");
}

TEST_F(DeviceChoice, OptionListsSelectTheRowOfTheValueOrNoneAndKeepAnUnknownValue) {
    QComboBox list;
    setup::FillOptionList(&list, setup::DdnsServerOptions());
    ui::SetCurSel(&list, 1);
    setup::ShowDeviceOption(&list, "members.unknown.org");
    EXPECT_EQ(list.currentIndex(), -1);
    EXPECT_EQ(setup::DeviceOptionValue(&list), "members.unknown.org");
    ui::SetCurSel(&list, 0);
    EXPECT_EQ(setup::DeviceOptionValue(&list), "ddns.zelvo.net");

    setup::ShowDeviceOption(&list, "dyn.zelvo.com");
    EXPECT_EQ(list.currentIndex(), 1);
    EXPECT_EQ(setup::DeviceOptionValue(&list), "dyn.zelvo.com");
}

}  // namespace device_choice_test
