// Every item of the Dravent tree: one edited save whose writes the simulated
// ONVIF device fails, in turn, each way a device can fail them (an HTTP status,
// a SOAP fault, a cut answer, a closed connection, no answer until the session
// gives up). Each is told in the page's own words, reported to nobody as saved,
// and followed by what the device holds: the value from before the edit, which
// a reload ("Reset") shows too. Every selector that reads the device for the
// entry it picks is picked while each of its reads fails each of those ways.

#include "tests/plugin_framework/failure_sweep.h"
#include "plugin/dravent/dravent_main_dialog.h"
#include "tests/plugin_dravent/dravent_fixture.h"

#include <QComboBox>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace failure_sweep_test {

// The tree's items, in its order.
const std::vector<std::string> kItems = {"Profile", "Video",   "Image", "Audio",
                                         "Device",  "Network", "User",  "PTZ"};

// The fake's ways to fail a write; "silent" last, since it waits for the session's time-out.
const std::vector<std::string> kKinds = {"401",       "403",   "404", "500",   "500-success",
                                         "fault-200", "fault", "cut", "close", "silent"};

class DraventFailureSweep : public draventtest::DraventDialogTest,
                            public ::testing::WithParamInterface<std::string> {
protected:
    // The writes (any action but a Get...) received after mark, each with the device's answer.
    std::vector<onvifla::Seen> WritesSince(size_t mark) {
        std::vector<onvifla::Seen> writes;
        const std::vector<onvifla::Seen> seen = Device().Requests();
        for (size_t i = mark; i < seen.size(); ++i)
            if (!seen[i].action.empty() && seen[i].action.rfind("Get", 0) != 0) writes.push_back(seen[i]);
        return writes;
    }

    // Presses Save while the device fails every write with kind; whether a write went out. An
    // untouched save may write nothing: it then has nothing to fail, and is judged by the caller.
    bool SaveAgainst(const std::string& kind, bool untouched = false) {
        SCOPED_TRACE(kind);
        EXPECT_TRUE(Device().FailWrites(kind)) << "the device did not take the failure";
        setup::CSetupInterface* page = Shown();
        const size_t mark = Mark();
        prompts.clear();
        draventtest::reports.clear();
        Save();
        EXPECT_TRUE(Device().FailWrites("none"));
        const std::vector<onvifla::Seen> writes = WritesSince(mark);
        if (untouched && writes.empty()) return false;
        for (const auto& report : draventtest::reports)
            EXPECT_NE(report.code, 0) << "reported to the host as saved";
        for (const auto& p : prompts)
            EXPECT_TRUE(p.mainInstruction != u"Update Success" && p.content != u"Update Success")
                << "a failed save shown as done";
        EXPECT_TRUE(Dialog().isVisible()) << "the window closed";
        EXPECT_EQ(Shown(), page) << "the window left the page";
        if (writes.empty()) return false;
        EXPECT_FALSE(prompts.empty()) << "the failure is not told";
        return true;
    }

    // After a failed save the page shows what the device holds, which is what it
    // held before the edit; a reload shows the same.
    void ExpectShowsWhatTheDeviceHolds(setuptest::failures::Edit& edit, const QString& before) {
        const QString shown = edit.shows();
        EXPECT_EQ(shown.toStdString(), before.toStdString())
            << "the page keeps the unsaved value as if saved";
        Cancel();
        EXPECT_EQ(edit.shows().toStdString(), before.toStdString()) << "the device took the failed save";
    }
};

TEST_P(DraventFailureSweep, EveryFailedSaveIsToldAndShowsWhatTheDeviceHolds) {
    ASSERT_NE(Open(), nullptr);
    QTreeWidget* tree = Dialog().Tree();
    std::vector<std::string> labels;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        labels.push_back((*it)->text(0).toStdString());
    ASSERT_EQ(labels, kItems) << "the sweep does not name every item of the tree";
    Click(QString::fromStdString(GetParam()));
    ASSERT_NE(Shown(), nullptr);
    ASSERT_TRUE(prompts.empty()) << "the page did not load";

    // An unedited save: what every save sends, or nothing at all (nothing changed, or a page that
    // writes through its own buttons).
    const bool untouchedWrites = SaveAgainst(kKinds.front(), true);
    const bool claimedDone = !prompts.empty() && prompts.front().mainInstruction == u"Update Success";
    Cancel();
    // The first control whose edit the device holds (a reload takes it back) and a save carries.
    size_t next = untouchedWrites ? 1 : 0;
    std::optional<setuptest::failures::Edit> edit;
    for (setuptest::failures::Edit& candidate : setuptest::failures::PageEdits(*Shown(), &TypeInto)) {
        const QString before = candidate.shows();
        candidate.change();
        Cancel();
        if (candidate.shows() != before) continue;  // kept over a reload: not a value of the device
        candidate.change();
        if (candidate.shows() == before) continue;  // the control refused the change
        SCOPED_TRACE(kKinds[next] + ", trying " + candidate.name);
        if (!SaveAgainst(kKinds[next])) {  // refused before anything went out (a mask, a range)
            Cancel();
            continue;
        }
        ExpectShowsWhatTheDeviceHolds(candidate, before);
        edit = candidate;
        ++next;
        break;
    }
    if (!edit && !untouchedWrites) {
        // A page that writes through its own buttons: Save sends, reports and claims nothing.
        EXPECT_FALSE(claimedDone);
        EXPECT_TRUE(draventtest::reports.empty());
        return;
    }
    ASSERT_TRUE(edit) << "no edit of the page is saved";
    for (; next < kKinds.size(); ++next) {
        SCOPED_TRACE(kKinds[next] + ", " + edit->name);
        const QString before = edit->shows();
        edit->change();
        ASSERT_NE(edit->shows(), before) << "the control no longer takes the change";
        ASSERT_TRUE(SaveAgainst(kKinds[next])) << "the edited save sent nothing";
        ExpectShowsWhatTheDeviceHolds(*edit, before);
    }
}

// A profile besides "Main" with an audio encoder, so that every profile list has another entry to pick.
const char* const kTwoOfEachPart =
    R"({"profiles.prof2": {"Name": "Newer codec", "VideoSource": "vsc0", "VideoEncoder": "vec2",
        "AudioEncoder": "aec1"}})";

// Every selector of the item's page that reads the device for the entry it picks (the page's
// ReadingSelectors()): each read a pick makes fails, in turn, each way. The list names again the
// entry whose values are shown, the user is told, and an untouched Save writes what it wrote
// before the pick and changes nothing on the device, or writes nothing.
TEST_P(DraventFailureSweep, EveryFailedReadTakesItsPickBack) {
    ASSERT_NE(Open(kTwoOfEachPart), nullptr);
    Click(QString::fromStdString(GetParam()));
    setup::CSetupInterface* page = Shown();
    ASSERT_NE(page, nullptr);
    const std::vector<QComboBox*> selectors = page->ReadingSelectors();
    if (selectors.empty()) GTEST_SKIP() << "no selector of the page reads the device";
    const auto pickRow = [](QComboBox* list, int row) {
        list->setCurrentIndex(row);
        Q_EMIT list->activated(row);
    };
    const auto writes = [this](size_t mark) {
        std::vector<std::string> actions;
        for (const onvifla::Seen& seen : WritesSince(mark))
            actions.push_back(seen.action);
        return actions;
    };
    for (QComboBox* list : selectors) {
        SCOPED_TRACE("selector " + list->property("corvexaCtrlId").toString().toStdString());
        ASSERT_GE(list->count(), 2) << "the sweep's device gives the selector one entry: nothing to pick";
        const int shown = list->currentIndex();
        const int pick = shown == 0 ? 1 : 0;
        // The reads of a pick, counted on one the device answers, and back.
        size_t mark = Mark();
        pickRow(list, pick);
        size_t reads = 0;
        for (const std::string& action : ActionsSince(mark))
            reads += action.rfind("Get", 0) == 0 ? 1 : 0;
        ASSERT_GT(reads, 0u) << "the pick read nothing";
        pickRow(list, shown);
        prompts.clear();
        mark = Mark();
        Save();
        const std::vector<std::string> before = writes(mark);
        const std::string held = Device().Dump();
        for (size_t read = 1; read <= reads; ++read) {
            for (const std::string& kind : kKinds) {
                SCOPED_TRACE(kind + ", read " + std::to_string(read));
                const std::string shownText = list->itemText(shown).toStdString();
                ASSERT_TRUE(Device().FailRead(kind, static_cast<int>(read)));
                prompts.clear();
                pickRow(list, pick);
                EXPECT_EQ(list->currentIndex(), shown)
                    << "the list names an entry whose values are not shown";
                EXPECT_EQ(list->currentText().toStdString(), shownText);
                EXPECT_FALSE(prompts.empty()) << "the failed read is not told";
                mark = Mark();
                Save();
                const std::vector<std::string> after = writes(mark);
                if (!after.empty()) {
                    EXPECT_EQ(after, before) << "the save after the failed pick";
                }
                EXPECT_EQ(Device().Dump(), held) << "an untouched save changed the device";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Items, DraventFailureSweep, ::testing::ValuesIn(kItems),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace failure_sweep_test
