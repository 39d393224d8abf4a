// The tool bar's filter bars on their own: the address range with its
// validation, field sync and restore, and the device-kind list.

#include "app/language/lang_ini.h"
#include "app/shell/main_frame.h"
#include "app/shell/views/ip_filter_bar.h"
#include "app/shell/views/search_filter_bar.h"
#include "platform/ui/controls.h"
#include "tests/ui/gui_test.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace filter_bars_test {

using corvexa::CToolIPFilterWnd;
using corvexa::CToolSearchFilterWnd;

// The main window's side: what the bar's range was each time it sent 3028.
class RangeTarget : public ui::Wnd {
public:
    // A snapshot of the bar at the moment of one message; later changes to the bar do not alter
    // it.
    struct Seen {
        bool on;
        QString from, to;
    };
    // Must be set before the first range message arrives, since OnMessage reads through it without
    // a check.
    CToolIPFilterWnd* bar = nullptr;
    std::vector<Seen> seen;

protected:
    // Records the bar's state instead of the message parameters: the receiver asks the bar for its
    // range, so the bar must have stored it before sending. Other messages go on to the base
    // class.
    std::intptr_t OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override {
        if (msg != corvexa::WM_FILTER_IP_RANGE) return ui::Wnd::OnMessage(msg, wParam, lParam);
        seen.push_back({bar->IsFilterOn(), bar->GetFromText(), bar->GetToText()});
        return 0;
    }
};

class IpFilterBarTest : public ::testing::Test {
protected:
    // The target comes first because the bar is given its handle before its own window is created,
    // and the target needs the bar pointer before any message can reach it.
    void SetUp() override {
        guitest::App();
        target_ = std::make_unique<RangeTarget>();
        owned_ = std::make_unique<CToolIPFilterWnd>();
        target_->bar = owned_.get();
        owned_->SetTarget(target_->Handle());
        owned_->Create();
        owned_->show();
    }
    ui::IpAddressCtrl* From() { return owned_->Item<ui::IpAddressCtrl>(CToolIPFilterWnd::kIdFrom); }
    ui::IpAddressCtrl* To() { return owned_->Item<ui::IpAddressCtrl>(CToolIPFilterWnd::kIdTo); }
    // The click toggles the box, so a second call switches the filter off again.
    void SwitchOn() {
        QTest::mouseClick(owned_->Item<QCheckBox>(CToolIPFilterWnd::kIdEnable), Qt::LeftButton);
    }
    void ClickApply() {
        QTest::mouseClick(owned_->Item<QPushButton>(CToolIPFilterWnd::kIdApply), Qt::LeftButton);
    }
    // An empty string leaves that field untouched instead of clearing it; callers that need a
    // blank field clear it beforehand.
    void Enter(const char* from, const char* to) {
        if (*from) From()->SetText(from);
        if (*to) To()->SetText(to);
    }

    // Declared before the bar and therefore destroyed after it, so the bar's target outlives the
    // bar.
    std::unique_ptr<RangeTarget> target_;
    std::unique_ptr<CToolIPFilterWnd> owned_;
};

TEST_F(IpFilterBarTest, StartsOffWithTheFieldsDisabled) {
    EXPECT_FALSE(owned_->IsFilterOn());
    EXPECT_EQ(owned_->IsDlgButtonChecked(CToolIPFilterWnd::kIdEnable), 0);
    for (int id : {CToolIPFilterWnd::kIdFrom, CToolIPFilterWnd::kIdTo, CToolIPFilterWnd::kIdApply})
        EXPECT_FALSE(owned_->GetDlgItem(id)->isEnabled()) << id;
    EXPECT_EQ(owned_->GetDlgItemText(CToolIPFilterWnd::kIdLabel), "IP Filter: ");
    EXPECT_TRUE(owned_->GetFromText().isEmpty());
}

// Switching on enables the controls but sends no message, because there is no complete range yet.
TEST_F(IpFilterBarTest, SwitchingOnWithEmptyFieldsAppliesNothing) {
    SwitchOn();
    EXPECT_TRUE(owned_->IsFilterOn());
    for (int id : {CToolIPFilterWnd::kIdFrom, CToolIPFilterWnd::kIdTo, CToolIPFilterWnd::kIdApply})
        EXPECT_TRUE(owned_->GetDlgItem(id)->isEnabled()) << id;
    EXPECT_TRUE(target_->seen.empty());
    EXPECT_TRUE(From()->IsBlank());
    EXPECT_TRUE(To()->IsBlank());
}

TEST_F(IpFilterBarTest, OnlyCompleteRangesInOrderAreApplied) {
    SwitchOn();
    const struct {
        const char* from;
        const char* to;
        bool applied;
    } cases[] = {
        {"192.168.0.10", "192.168.0.5", false},  // reversed
        {"192.168.0.5", "192.168.0.5", true},    // one address
        {"10.0.0.1", "", false},                 // end left blank
        {"10.0.0.200", "10.0.1.3", true},
        {"255.255.255.255", "0.0.0.0", false},  // unsigned comparison
    };
    QString lastFrom, lastTo;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " ~ " + c.to);
        // Enter skips empty strings, so without clearing, the third case would keep the end
        // address of the case before it.
        From()->ClearAddress();
        To()->ClearAddress();
        Enter(c.from, c.to);
        // Comparing with the count before the click shows that an accepted range is sent exactly
        // once and a refused one not at all.
        const size_t before = target_->seen.size();
        ClickApply();
        if (c.applied) {
            lastFrom = c.from;
            lastTo = c.to;
            ASSERT_EQ(target_->seen.size(), before + 1);
            EXPECT_TRUE(target_->seen.back().on);
            EXPECT_EQ(target_->seen.back().from, lastFrom);
            EXPECT_EQ(target_->seen.back().to, lastTo);
        } else {
            EXPECT_EQ(target_->seen.size(), before);
        }
        // The fields always show the range in force (empty before the first).
        EXPECT_EQ(owned_->GetFromText(), lastFrom);
        EXPECT_EQ(owned_->GetToText(), lastTo);
        // A blank control is treated as an empty string, so it can be compared with lastFrom while
        // no range has been accepted.
        EXPECT_EQ(From()->IsBlank() ? QString() : From()->Text(), lastFrom);
        EXPECT_EQ(To()->IsBlank() ? QString() : To()->Text(), lastTo);
    }
}

TEST_F(IpFilterBarTest, AnInvalidRangeBeforeAnyValidOneEmptiesTheFields) {
    SwitchOn();
    Enter("192.168.0.10", "192.168.0.5");
    ClickApply();
    EXPECT_TRUE(From()->IsBlank());
    EXPECT_TRUE(To()->IsBlank());
    EXPECT_TRUE(target_->seen.empty());
}

// Two messages are expected: one for applying the range and one for switching off. The second
// finds the filter off, which is how the target learns that the range no longer holds.
TEST_F(IpFilterBarTest, SwitchingOffDropsTheRange) {
    SwitchOn();
    Enter("10.1.1.1", "10.1.1.9");
    ClickApply();
    SwitchOn();  // the click clears the box
    EXPECT_FALSE(owned_->IsFilterOn());
    ASSERT_EQ(target_->seen.size(), 2u);
    EXPECT_FALSE(target_->seen.back().on);
    EXPECT_FALSE(From()->isEnabled());
    EXPECT_FALSE(owned_->GetDlgItem(CToolIPFilterWnd::kIdApply)->isEnabled());
}

TEST_F(IpFilterBarTest, TypingTheStartFillsTheEnd) {
    SwitchOn();
    // Gives the end its own value first, so each step shows that only the field just typed is
    // copied and the ones after it stay.
    To()->SetText("10.20.30.40");
    // Uses real key presses in a single field, as the end is meant to follow typing.
    QTest::keyClicks(From()->Field(0), "172");
    EXPECT_EQ(To()->Text(), "172.20.30.40");
    QTest::keyClicks(From()->Field(1), "16");
    EXPECT_EQ(To()->Text(), "172.16.30.40");
    QTest::keyClicks(From()->Field(2), "5");
    EXPECT_EQ(To()->Text(), "172.16.5.40");
    // The last field opens the range to the end of that block.
    QTest::keyClicks(From()->Field(3), "20");
    EXPECT_EQ(To()->Text(), "172.16.5.255");
    // Emptying a field changes nothing.
    QTest::keyClick(From()->Field(3), Qt::Key_Backspace);
    // The two presses shorten "20" to "2" and then to nothing; the end keeps 255 in its last field
    // throughout.
    QTest::keyClick(From()->Field(3), Qt::Key_Backspace);
    EXPECT_EQ(To()->Text(), "172.16.5.255");
    EXPECT_TRUE(target_->seen.empty()) << "typing applies nothing";
}

// Both keys go to a field and to the bar itself, because a dialog would normally close on Escape
// and press its default button on Enter. The fields hold a valid range, so an unwanted apply would
// show up as a message.
TEST_F(IpFilterBarTest, EscapeAndEnterNeitherCloseNorApply) {
    SwitchOn();
    Enter("10.1.1.1", "10.1.1.2");
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        QTest::keyClick(From()->Field(0), key);
        QTest::keyClick(owned_.get(), key);
    }
    EXPECT_TRUE(owned_->isVisible());
    EXPECT_TRUE(target_->seen.empty());
    EXPECT_TRUE(owned_->GetFromText().isEmpty());
}

TEST_F(IpFilterBarTest, RelabelTakesTheLanguageTexts) {
    corvexa::CLangIni lang;
    lang.SetValue(u"ToolBar", u"IPFilter", u"IP-фильтр:", true);
    lang.SetValue(u"ToolBar", u"Apply", u"Применить", true);
    owned_->Relabel(lang);
    EXPECT_EQ(owned_->GetDlgItemText(CToolIPFilterWnd::kIdLabel), QString::fromUtf8("IP-фильтр:"));
    EXPECT_EQ(owned_->GetDlgItemText(CToolIPFilterWnd::kIdApply), QString::fromUtf8("Применить"));
    // A missing text gives an empty label, never the built-in one.
    owned_->Relabel(corvexa::CLangIni());
    EXPECT_TRUE(owned_->GetDlgItemText(CToolIPFilterWnd::kIdLabel).isEmpty());
}

// Checks the built-in texts and the default, then relabels with another entry chosen. The choice
// has to survive by position, as every text changes.
TEST(SearchFilterBar, ListsTheKindsAndKeepsTheChoiceOverARelabel) {
    guitest::App();
    CToolSearchFilterWnd bar;
    bar.Create();
    bar.show();
    auto* list = bar.Item<QComboBox>(CToolSearchFilterWnd::kIdKind);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->itemText(0), "All Device");
    EXPECT_EQ(list->itemText(1), "IP Device Only");
    EXPECT_EQ(list->itemText(2), "Onvif Device Only");
    EXPECT_TRUE(bar.SelectDefault());
    EXPECT_EQ(bar.GetCurSel(), CToolSearchFilterWnd::kIpDeviceOnly);

    // Deliberately not the default entry; otherwise a relabel that fell back to the default would
    // go unnoticed.
    ui::SetCurSel(list, CToolSearchFilterWnd::kOnvifDeviceOnly);
    corvexa::CLangIni lang;
    lang.SetValue(u"ToolBar", u"AllDevice", u"Все устройства", true);
    lang.SetValue(u"ToolBar", u"IPDeviceOnly", u"Только IP", true);
    lang.SetValue(u"ToolBar", u"OnvifDeviceOnly", u"Только Onvif", true);
    bar.Relabel(lang);
    // Still three entries: the new texts replace the old ones and are not added after them.
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->itemText(0), QString::fromUtf8("Все устройства"));
    EXPECT_EQ(list->itemText(2), QString::fromUtf8("Только Onvif"));
    EXPECT_EQ(bar.GetCurSel(), CToolSearchFilterWnd::kOnvifDeviceOnly);

    // Escape goes to the list as well as to the bar, and neither may hide the bar or change the
    // selection.
    QTest::keyClick(list, Qt::Key_Escape);
    QTest::keyClick(&bar, Qt::Key_Escape);
    QTest::keyClick(&bar, Qt::Key_Return);
    EXPECT_TRUE(bar.isVisible());
    EXPECT_EQ(bar.GetCurSel(), CToolSearchFilterWnd::kOnvifDeviceOnly);
}

TEST(SearchFilterBar, NoDefaultWithoutItems) {
    guitest::App();
    CToolSearchFilterWnd bar;  // its window is never made: the list does not exist
    // Without a list both calls must still return: SelectDefault reports failure and GetCurSel
    // gives -1, the value for no selection.
    EXPECT_FALSE(bar.SelectDefault());
    EXPECT_EQ(bar.GetCurSel(), -1);
}

}  // namespace filter_bars_test
