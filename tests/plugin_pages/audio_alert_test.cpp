// "Audio Alert": the slot rows, the model note, the save, Test and Remove on
// the selected row, and the upload of a local file into each slot, as the
// simulated device received them.

#include "platform/ui/controls.h"
#include "platform/ui/prompts.h"
#include "plugin/pages/setup_eout_audio_alert.h"
#include "tests/plugin_pages/pages_fixture.h"

#include <QCheckBox>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <string>

namespace audio_alert_test {

using setuptest::DeviceSpec;
using setuptest::Values;
using Page = setup::CSetupEOutAudioAlert;

const std::string kPath = "/event/audio_alert.php";

class AudioAlertPage : public setuptest::PardeenPageTest {
protected:
    // Returns null when the simulated device can't be opened, before a click is tried, so a test
    // must assert the result before it touches a control.
    Page* OpenPage(const Values& values, const std::string& modelType = "T2B") {
        DeviceSpec spec;
        spec.Set("options", "AUD_ALERT").Set("model_type", modelType);
        spec.Page(kPath, values);
        if (!Open(spec)) return nullptr;
        Click("Event Out");
        SelectTab("Audio Alert");
        return Shown<Page>();
    }
    ui::ReportList* List() { return Control<ui::ReportList>(Page::kIdList); }
    QStringList Row(int row) {
        QStringList texts;
        for (int column = 0; column < 5; ++column)
            texts << List()->GetItemText(row, column);
        return texts;
    }
    // Selects the row as a click on it would (the one selected before is let go).
    void PickRow(int row) { List()->setCurrentItem(List()->topLevelItem(row)); }
    // Counts the page's load requests so far. Taken before and after a click, the difference tells
    // whether the page reloaded, and how often.
    size_t Loads() const { return Count(kPath, "app=get"); }
};

// The sizes sit on the edges of the size text: 1024 still reads as bytes and 1025 turns into "1
// KB". The 2047 of slot 3 would also read "1 KB", yet its row shows "-" because the slot is free.
const Values kSlots = {
    {"audio_alert_enable", "1"},    {"audio_alert_file1", "door.wav"}, {"audio_alert_size1", "1024"},
    {"audio_alert_time1", "00:02"}, {"audio_alert_bitrate1", "64"},    {"audio_alert_file2", "bell.wav"},
    {"audio_alert_size2", "1025"},  {"audio_alert_time2", "00:05"},    {"audio_alert_bitrate2", "128"},
    {"audio_alert_file3", ""},      {"audio_alert_size3", "2047"},     {"audio_alert_time3", "00:09"},
    {"audio_alert_bitrate3", ""},
};

TEST(AudioClipSize, BytesUpTo1024ThenWholeKilobytes) {
    // Kilobytes are cut, not rounded: 2047 / 1024 is just under 2 and reads "1 KB", and 2048 is
    // the first size to read "2 KB". Exactly 1024 stays in bytes.
    const std::pair<int, const char*> cases[] = {{0, "0 Bytes"}, {1024, "1024 Bytes"}, {1025, "1 KB"},
                                                 {2047, "1 KB"}, {2048, "2 KB"},       {524288, "512 KB"}};
    for (const auto& [size, text] : cases)
        EXPECT_EQ(setup::AudioClipSizeText(size), text) << size;
}

TEST_F(AudioAlertPage, ListsTheSlotsAndSavesTheSwitch) {
    ASSERT_NE(OpenPage(kSlots), nullptr);
    EXPECT_TRUE(Control<QCheckBox>(Page::kIdEnable)->isChecked());
    ASSERT_EQ(List()->GetItemCount(), 3);
    EXPECT_EQ(Row(0), (QStringList{"1", "door.wav", "1024 Bytes", "00:02", "64 Kbps"}));
    EXPECT_EQ(Row(1), (QStringList{"2", "bell.wav", "1 KB", "00:05", "128 Kbps"}));
    EXPECT_EQ(Row(2), (QStringList{"3", "-", "-", "-", " Kbps"}));  // a free slot

    Control<QCheckBox>(Page::kIdEnable)->click();
    Save();
    EXPECT_EQ(LastSet(kPath), "app=set&method=save&audio_alert_enable=0");
}

TEST_F(AudioAlertPage, TheSizeNoteBelongsToModelTypeT1A) {
    const std::pair<const char*, bool> cases[] = {{"T1A", true}, {"T1B", false}, {"T2A", false}};
    for (const auto& [type, shown] : cases) {
        ASSERT_NE(OpenPage(kSlots, type), nullptr) << type;
        EXPECT_EQ(!Control(Page::kIdNote)->isHidden(), shown) << type;
    }
}

TEST_F(AudioAlertPage, TestAndRemoveNameTheSelectedRowAndNothingWithoutOne) {
    ASSERT_NE(OpenPage(kSlots), nullptr);
    // Counts the device's requests whatever their path, so the two clicks without a selection must
    // cause no traffic at all, not even a reload.
    const size_t requests = Device().Requests().size();
    ClickControl(Page::kIdTest);
    ClickControl(Page::kIdRemove);
    EXPECT_EQ(Device().Requests().size(), requests);

    // Rows count from 0 and the device's index from 1, so row 1 goes out as index 2 and row 2
    // below as 3.
    PickRow(1);
    ClickControl(Page::kIdTest);
    EXPECT_EQ(Device().Requests().back().body, "app=set&method=test&audio_alert_index=2");
    EXPECT_EQ(Device().Requests().size(), requests + 1);  // no reload after a test

    PickRow(2);
    const size_t loads = Loads();
    ClickControl(Page::kIdRemove);
    EXPECT_EQ(Count(kPath, "app=set&method=remove"), 1u);
    // The reload follows the remove, so the last request is no longer the remove; it is looked up
    // by its body text instead.
    EXPECT_EQ(Device().Bodies(kPath, "app=set&method=remove").front(),
              "app=set&method=remove&audio_alert_index=3");
    EXPECT_EQ(Loads(), loads + 1);
    EXPECT_TRUE(prompts.empty());
}

TEST_F(AudioAlertPage, FindAndUploadSendEachSizeIntoItsSlot) {
    ASSERT_NE(OpenPage(kSlots), nullptr);
    const size_t sizes[] = {0, 1, 10239, 10240, 3 * 1024 * 1024};
    // Runs on across the slots because the device keeps its earlier uploads: 3 slots with 5 sizes
    // end at 15.
    size_t uploads = 0;
    for (int slot = 1; slot <= 3; ++slot) {
        for (size_t size : sizes) {
            SCOPED_TRACE(testing::Message() << "slot " << slot << ", " << size << " bytes");
            const std::string name = "clip" + std::to_string(slot) + "-" + std::to_string(size) + ".wav";
            const std::string bytes = protocol_test::Pattern(size, static_cast<unsigned>(size + slot));
            testsupport::WriteFile(Dir().File(name), bytes);
            filePaths.push_back(QString::fromStdString(Dir().File(name)));
            // Finding a control by slot - 1 relies on the Find, Upload and file ids each running
            // in slot order without gaps: slot 3 uses kIdFind1 + 2.
            ClickControl(Page::kIdFind1 + slot - 1);
            ASSERT_FALSE(fileDialogs.empty());
            EXPECT_FALSE(fileDialogs.back().save);
            EXPECT_EQ(fileDialogs.back().flags, ui::kOfnHideReadOnly);
            EXPECT_TRUE(fileDialogs.back().filter.isEmpty());
            EXPECT_EQ(Control<QLineEdit>(Page::kIdFile1 + slot - 1)->text(),
                      QString::fromStdString(Dir().File(name)));

            const size_t loads = Loads();
            ClickControl(Page::kIdUpload1 + slot - 1);
            const auto recorded = Device().Uploads();
            // The count goes up by one inside the check, so a click that sends two uploads, or
            // none, fails here, and recorded.back() is this click's upload.
            ASSERT_EQ(recorded.size(), ++uploads);
            const setuptest::Upload& upload = recorded.back();
            EXPECT_TRUE(upload.ok) << upload.error;
            EXPECT_EQ(upload.path, "/event/audio_upload.php");
            ASSERT_EQ(upload.parts.size(), 1u);
            EXPECT_EQ(upload.parts[0].name, "audio_" + std::to_string(slot));
            EXPECT_EQ(upload.parts[0].filename, name);
            EXPECT_EQ(upload.parts[0].sha256, protocol_test::Sha256(bytes));
            EXPECT_EQ(Device().Requests().back().target.rfind(kPath, 0), 0u);  // the reload came after
            EXPECT_EQ(Loads(), loads + 1);
            // A finished upload empties its path box; a path that could not be sent stays, as the
            // last test shows.
            EXPECT_TRUE(Control<QLineEdit>(Page::kIdFile1 + slot - 1)->text().isEmpty());
        }
    }
    // The slot also travels in the target. This check accepts an index from 1 to 3 for any upload;
    // the tie between a slot and its own index comes from the next test, for slot 2.
    bool targetsFit = true;
    for (const setuptest::Request& r : Device().Requests())
        if (r.path == "/event/audio_upload.php")
            targetsFit = targetsFit && (r.target == "/event/audio_upload.php?app=set&audio_alert_index=1" ||
                                        r.target == "/event/audio_upload.php?app=set&audio_alert_index=2" ||
                                        r.target == "/event/audio_upload.php?app=set&audio_alert_index=3");
    EXPECT_TRUE(targetsFit);
    EXPECT_TRUE(prompts.empty());
}

TEST_F(AudioAlertPage, AnUploadTargetsItsSlotAndTrimsThePath) {
    ASSERT_NE(OpenPage(kSlots), nullptr);
    const std::string file = Dir().File("chime.wav");
    testsupport::WriteFile(file, protocol_test::Pattern(4000, 9));
    // The path is typed rather than found, with two spaces on either side. The file exists without
    // them, so an upload arriving proves the trimming.
    Type(Page::kIdFile1 + 1, QStringLiteral("  %1  ").arg(QString::fromStdString(file)));
    ClickControl(Page::kIdUpload1 + 1);
    ASSERT_EQ(Device().Uploads().size(), 1u);
    EXPECT_EQ(Device().Uploads()[0].parts[0].name, "audio_2");
    bool sent = false;
    for (const setuptest::Request& r : Device().Requests())
        sent = sent || r.target == "/event/audio_upload.php?app=set&audio_alert_index=2";
    EXPECT_TRUE(sent);
}

TEST_F(AudioAlertPage, ABlankOrMissingPathSendsNothing) {
    ASSERT_NE(OpenPage(kSlots), nullptr);
    // Spaces alone, a null text, and a path to a file that was not written. QString() equals an
    // empty text in Qt, so the comparison with the box holds for it too.
    const QString cases[] = {QStringLiteral("   "), QString(),
                             QString::fromStdString(Dir().File("gone.wav"))};
    for (const QString& typed : cases) {
        const size_t requests = Device().Requests().size();
        Type(Page::kIdFile1, typed);
        ClickControl(Page::kIdUpload1);
        EXPECT_EQ(Device().Requests().size(), requests) << typed.toStdString();
        // The text stays exactly as typed, spaces included, so trimming applies to the path used
        // and not to the box.
        EXPECT_EQ(Control<QLineEdit>(Page::kIdFile1)->text(), typed);
    }
    EXPECT_TRUE(Device().Uploads().empty());
}

}  // namespace audio_alert_test
