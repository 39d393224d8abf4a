// The exposure panel on its own: its lists, the mode rule (which lists a mode
// enables, what day and night and WDR/BLC offer and keep) and the level rule.

#include "platform/ui/controls.h"
#include "plugin/pages/ostrel_preset_ae.h"
#include "tests/ui/gui_test.h"

#include <QComboBox>

#include <gtest/gtest.h>

#include <vector>

namespace exposure_panel_test {

using AePanel = ostrel::CSetupDomePresetAE;

// The lists the mode switches on and off. EnabledModeLists reports them in this order and the
// tests compare whole vectors, so expected ids must be listed in the same order, DSS limit before
// the iris lists.
constexpr int kModeBoundLists[] = {AePanel::kIdDssLimit, AePanel::kIdIrisOffset, AePanel::kIdIrisPeak,
                                   AePanel::kIdGain,     AePanel::kIdShutter,    AePanel::kIdExposure};

class ExposurePanel : public ::testing::Test {
protected:
    // The application object comes first, since Qt cannot create widgets without one. The panel is
    // then built with no page around it, and new for each test, so no selection carries over.
    void SetUp() override {
        guitest::App();
        panel = std::make_unique<AePanel>();
        panel->Create();
    }
    QComboBox* List(int id) const { return panel->Item<QComboBox>(id); }
    QStringList Rows(int id) const {
        QStringList rows;
        for (int i = 0; i < List(id)->count(); ++i)
            rows << List(id)->itemText(i);
        return rows;
    }
    // The user picks row of list id.
    void Pick(int id, int row) {
        // Qt emits activated only when a user chooses, not on setCurrentIndex, so the signal is
        // sent by hand. Without it the row would change but a handler connected to activated would
        // not run.
        List(id)->setCurrentIndex(row);
        emit List(id)->activated(row);
    }
    std::vector<int> EnabledModeLists() const {
        std::vector<int> enabled;
        for (int id : kModeBoundLists)
            if (List(id)->isEnabled()) enabled.push_back(id);
        return enabled;
    }
    std::unique_ptr<AePanel> panel;
};

// The last number is included: Numbers(254) gives 255 rows, "0" to "254".
QStringList Numbers(int last) {
    QStringList texts;
    for (int n = 0; n <= last; ++n)
        texts << QString::number(n);
    return texts;
}

TEST_F(ExposurePanel, HoldsItsListsInOrderWithAutoChosen) {
    // Everything down to the empty lists is checked on a panel that has only been created. No mode
    // has been picked, although row 0, "Auto", is already selected.
    EXPECT_EQ(panel->Template().id, 3006);
    EXPECT_EQ(panel->Template().cx, 405);
    EXPECT_EQ(panel->Template().cy, 180);
    EXPECT_TRUE(panel->Template().caption.isEmpty());
    ASSERT_NE(panel->GetDlgItem(AePanel::kIdFrame), nullptr);
    EXPECT_EQ(panel->GetDlgItemText(AePanel::kIdCaption), "");
    EXPECT_EQ(Rows(AePanel::kIdMode),
              (QStringList{"Auto", "Auto with DAWN", "Auto with DARK", "Auto with DSS", "Manual Gain",
                           "Manual Shutter", "Manual Exposure"}));
    EXPECT_EQ(List(AePanel::kIdMode)->currentIndex(), 0);
    EXPECT_EQ(Rows(AePanel::kIdDssLimit), (QStringList{"1/30", "1/15", "1/8", "1/4"}));
    EXPECT_EQ(Rows(AePanel::kIdIrisOffset), Numbers(254));
    EXPECT_EQ(Rows(AePanel::kIdIrisPeak), Numbers(126));
    EXPECT_EQ(Rows(AePanel::kIdGain), (QStringList{"0", "6", "12", "18", "24"}));
    EXPECT_EQ(Rows(AePanel::kIdShutter),
              (QStringList{"1/10000", "1/4000", "1/2000", "1/1000", "1/500", "1/250", "1/180", "1/120",
                           "1/100", "1/60", "1/50", "1/30", "1/15", "1/8", "1/4"}));
    EXPECT_EQ(Rows(AePanel::kIdExposure),
              (QStringList{"F1.6", "F2.2", "F3.2", "F4.4", "F6.4", "F8.8", "F12", "F17", "F24", "F34"}));
    EXPECT_EQ(Rows(AePanel::kIdWdrLevel), Numbers(254));
    EXPECT_EQ(Rows(AePanel::kIdBlcLevel), (QStringList{"Very High", "High", "Middle", "Low", "Very Low"}));
    // Built by the mode rule only.
    EXPECT_TRUE(Rows(AePanel::kIdDayNight).isEmpty());
    EXPECT_TRUE(Rows(AePanel::kIdWdrBlc).isEmpty());
    // New limits replace the rows and are not added to them: the four default entries become
    // exactly these two.
    panel->SetDssLimits({"1/60", "1/30"});
    EXPECT_EQ(Rows(AePanel::kIdDssLimit), (QStringList{"1/60", "1/30"}));
}

TEST_F(ExposurePanel, EachModeEnablesItsListsAndOffersItsDayAndNight) {
    const QStringList dayNightGlobal = {"Day", "Night", "Global"};
    // One entry for each of the seven mode rows. Modes 1 and 2 offer just "Auto" with value 0; the
    // others offer three entries valued 1 to 3. The manual modes, 4 to 6, enable one list each and
    // drop "WDR".
    const struct {
        int mode;
        std::vector<int> enabled;
        QStringList dayNight;
        std::vector<int> dayNightValues;
        QStringList wdrBlc;
    } cases[] = {
        {0, {AePanel::kIdIrisOffset, AePanel::kIdIrisPeak}, dayNightGlobal, {1, 2, 3}, {"Off", "WDR", "BLC"}},
        {1,
         {AePanel::kIdDssLimit, AePanel::kIdIrisOffset, AePanel::kIdIrisPeak},
         {"Auto"},
         {0},
         {"Off", "WDR", "BLC"}},
        {2,
         {AePanel::kIdDssLimit, AePanel::kIdIrisOffset, AePanel::kIdIrisPeak},
         {"Auto"},
         {0},
         {"Off", "WDR", "BLC"}},
        {3,
         {AePanel::kIdDssLimit, AePanel::kIdIrisOffset, AePanel::kIdIrisPeak},
         dayNightGlobal,
         {1, 2, 3},
         {"Off", "WDR", "BLC"}},
        {4, {AePanel::kIdGain}, dayNightGlobal, {1, 2, 3}, {"Off", "BLC"}},
        {5, {AePanel::kIdShutter}, dayNightGlobal, {1, 2, 3}, {"Off", "BLC"}},
        {6, {AePanel::kIdExposure}, dayNightGlobal, {1, 2, 3}, {"Off", "BLC"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // Another day-and-night entry first: the rule starts the list over.
        Pick(AePanel::kIdMode, c.mode == 4 ? 5 : 4);
        // Row 2 is "Global", which both detour modes offer. The detour is mode 4, or 5 when 4
        // itself is tested, so the pick that follows is always a real change of mode.
        Pick(AePanel::kIdDayNight, 2);
        Pick(AePanel::kIdMode, c.mode);
        EXPECT_EQ(EnabledModeLists(), c.enabled);
        EXPECT_EQ(Rows(AePanel::kIdDayNight), c.dayNight);
        // Row and value differ: "Day" is row 0 but has value 1, while "Auto" is row 0 with value
        // 0. Checking the texts alone would miss a wrong value.
        for (int row = 0; row < List(AePanel::kIdDayNight)->count(); ++row)
            EXPECT_EQ(ui::GetItemData(List(AePanel::kIdDayNight), row), c.dayNightValues[row]);
        // "Global" was selected a moment ago, even in modes that offer it again. The first row
        // must be chosen all the same, so mode 0 ends on "Day" with value 1.
        EXPECT_EQ(List(AePanel::kIdDayNight)->currentIndex(), 0);
        EXPECT_EQ(panel->Value(AePanel::kIdDayNight), QString::number(c.dayNightValues[0]));
        EXPECT_EQ(Rows(AePanel::kIdWdrBlc), c.wdrBlc);
    }
}

TEST_F(ExposurePanel, WdrAndBlcAreKeptWhileTheModeOffersThemAndTheLevelsFollowOnlyTheirOwnRule) {
    // On a new panel the WDR/BLC list is empty until the mode rule has run, so without this call
    // there would be no row 1 to pick.
    panel->OnSelchangeMode();
    Pick(AePanel::kIdWdrBlc, 1);  // "WDR"
    EXPECT_TRUE(List(AePanel::kIdWdrLevel)->isEnabled());
    EXPECT_FALSE(List(AePanel::kIdBlcLevel)->isEnabled());
    EXPECT_EQ(panel->Value(AePanel::kIdWdrBlc), "1");

    // "Manual Gain" has no WDR: "Off" of two entries, the levels as they were.
    Pick(AePanel::kIdMode, 4);
    EXPECT_EQ(Rows(AePanel::kIdWdrBlc), (QStringList{"Off", "BLC"}));
    EXPECT_EQ(List(AePanel::kIdWdrBlc)->currentText(), "Off");
    EXPECT_EQ(panel->Value(AePanel::kIdWdrBlc), "0");
    // A mode change resets the choice to "Off" but leaves the level lists alone. They change only
    // when the WDR/BLC rule itself runs, as the next call shows by disabling both.
    EXPECT_TRUE(List(AePanel::kIdWdrLevel)->isEnabled());
    panel->OnSelchangeBlcMode();
    EXPECT_FALSE(List(AePanel::kIdWdrLevel)->isEnabled());
    EXPECT_FALSE(List(AePanel::kIdBlcLevel)->isEnabled());

    // "BLC" stays through every mode.
    Pick(AePanel::kIdWdrBlc, 1);
    EXPECT_TRUE(List(AePanel::kIdBlcLevel)->isEnabled());
    // The kept choice is "BLC" and not its row: it is row 1 in mode 6, where the list has two
    // entries, and row 2 in modes 0 and 2, where it has three. Its value is 2 throughout.
    for (int mode : {0, 6, 2}) {
        Pick(AePanel::kIdMode, mode);
        EXPECT_EQ(List(AePanel::kIdWdrBlc)->currentText(), "BLC") << mode;
        EXPECT_EQ(panel->Value(AePanel::kIdWdrBlc), "2") << mode;
    }
}

TEST_F(ExposurePanel, WithNoModeChosenOnlyTheDisablingAndTheThreeEntryWdrBlcList) {
    Pick(AePanel::kIdMode, 1);  // day and night: "Auto"
    // Clears the selection in code and calls the rule directly, as Pick stands for a user choosing
    // a row. Mode 1 had three lists enabled, so the empty result below is a real change, while
    // "Auto" in day and night is left over from that mode.
    ui::SetCurSel(List(AePanel::kIdMode), -1);
    panel->OnSelchangeMode();
    EXPECT_TRUE(EnabledModeLists().empty());
    EXPECT_EQ(Rows(AePanel::kIdDayNight), QStringList{"Auto"});
    EXPECT_EQ(Rows(AePanel::kIdWdrBlc), (QStringList{"Off", "WDR", "BLC"}));
    EXPECT_EQ(List(AePanel::kIdWdrBlc)->currentIndex(), 0);
    // Nothing chosen in WDR/BLC: the levels stay.
    const bool wdrLevel = List(AePanel::kIdWdrLevel)->isEnabled();
    ui::SetCurSel(List(AePanel::kIdWdrBlc), -1);
    panel->OnSelchangeBlcMode();
    EXPECT_EQ(List(AePanel::kIdWdrLevel)->isEnabled(), wdrLevel);
}

}  // namespace exposure_panel_test
