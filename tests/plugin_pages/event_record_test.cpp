// The "Record" tab: what a load shows and where the storage controls go, the
// exact save, and the storage actions (check, format with its poll, remove)
// as the simulated device received them.

#include "plugin/framework/edit_controls.h"
#include "plugin/framework/popup_message.h"
#include "plugin/pages/setup_eout_record.h"
#include "tests/plugin_pages/event_out_fixture.h"
#include "tests/support/wall_clock.h"

#include <QLabel>
#include <QLineEdit>

#include <ctime>
#include <deque>

#include <gtest/gtest.h>

namespace event_record_test {

using setuptest::DeviceReply;
using setuptest::DeviceSpec;
using setuptest::Values;
using setuptest::With;
using Page = setup::CSetupEOutRecord;

// The baseline that the cases overlay with With(). Each storage kind has its own status and its
// own format and remove flags, so a page reading the wrong kind's keys shows up: SD (type 0) has
// status 3 and flags 1/1, CIFS (type 1) status 1 and flags 0/1, NFS (type 2) status 6 and flags
// 1/0. The tests expect those statuses to read "Available", "Unformatted" and "Bad".
const Values kRecord = {{"record_enable", "1"},
                        {"record_overwrite", "1"},
                        {"record_continuous", "0"},
                        {"record_stream", "2"},
                        {"record_audio", "1"},
                        {"record_pre_time", "5"},
                        {"record_post_time", "30"},
                        {"record_device_total", "29.7GB"},
                        {"record_device_used", "1.2GB"},
                        {"record_device_available", "28.5GB"},
                        {"record_device_percent", "4"},
                        {"record_device_bad_percent", "0"},
                        {"record_device_status", "3"},
                        {"record_device_format", "1"},
                        {"record_device_remove", "1"},
                        {"record_device_status_cifs", "1"},
                        {"record_device_format_cifs", "0"},
                        {"record_device_remove_cifs", "1"},
                        {"record_device_status_nfs", "6"},
                        {"record_device_format_nfs", "1"},
                        {"record_device_remove_nfs", "0"},
                        {"record_device_type", "0"},
                        {"record_id", "cam"},
                        {"record_passwd", "pw"},
                        {"record_path", "/rec"},
                        {"record_size", "64"},
                        {"record_address", "nas.example.net"}};

// The save's keys in their order.
const std::vector<std::string> kSaveKeys = {
    "record_enable",   "record_overwrite", "record_continuous",  "record_stream", "record_audio",
    "record_pre_time", "record_post_time", "record_device_type", "record_id",     "record_passwd",
    "record_path",     "record_size",      "record_address"};

// "app=set" and the save's keys with their values in values.
std::string SaveBody(const Values& values) {
    // The keys drive the outer loop, so the body follows kSaveKeys and not the order of values,
    // where the record_device_* entries sit in between. A key that values lacks is left out, and
    // keys outside the save, such as record_device_status, are never sent. Values go in raw,
    // without percent-encoding.
    std::string body = "app=set";
    for (const std::string& key : kSaveKeys)
        for (const auto& [k, v] : values)
            if (k == key) body += "&" + key + "=" + v;
    return body;
}

// Fixture for the tab. OpenRecord builds the simulated device and opens the page, the small
// readers fetch a control's state, and StorageRequests gives back what the device received. The
// prompts and answers that the tests use come from the base fixture.
class RecordPage : public setuptest::EventOutTest {
protected:
    // Opens the tab on a device holding values on "/event/record.php" (and
    // options), with scripted answers on other paths.
    Page* OpenRecord(const Values& values, const std::string& options = "RECORD AUD",
                     const std::vector<std::pair<std::string, DeviceReply>>& scripted = {}) {
        // The spec is complete before OpenTabOf runs, so the first load already sees the values,
        // the options and the scripted replies.
        DeviceSpec spec;
        spec.Set("options", options);
        spec.Page("/event/record.php", values);
        for (const auto& [path, reply] : scripted) {
            // Replies for one path gather on a single PageState in the order listed, so three
            // entries for formatting.php become three successive answers. The page is looked up
            // afresh for each reply, so no pointer is kept across a spec.Page() call that may add
            // to spec.pages.
            setuptest::PageState* page = nullptr;
            for (setuptest::PageState& p : spec.pages)
                if (p.path == path) page = &p;
            if (!page) page = &spec.Page(path);
            page->replies.push_back(reply);
        }
        // A missing tab or one of another class gives nullptr. It is handed back and not asserted
        // here, because ASSERT_ macros need a function returning void; callers check it with
        // ASSERT_NE.
        auto* page = dynamic_cast<Page*>(OpenTabOf("Record", spec));
        if (page) HoldRealTicks(*page);
        return page;
    }
    // The page's 1000 ms timer runs for real and would tick whenever a click
    // lets events through; an hour-long period leaves every tick to FireTimer.
    static void HoldRealTicks(Page& page) { page.SetTimer(Page::kFormatTimer, 3600 * 1000); }

    // geometry() is relative to the parent widget, so the sums in ExpectStacked make sense for
    // controls that share a parent.
    QRect Frame(int id) { return Control(id)->geometry(); }
    // isVisible() is also false while an ancestor is hidden, so the tab has to be the one on show
    // when this is asked.
    bool Visible(int id) { return Control(id)->isVisible(); }
    QString Status() { return Control<QLabel>(Page::kIdStatus)->text(); }

    // The storage boxes stack 4 pixels apart, their first rows 16, 22 inside.
    void ExpectStacked(bool full, int fullHeight) {
        const QRect setting = Frame(Page::kIdDeviceSetting);
        // The compact height uses integer division: a full height of 200 gives 66 + 5 = 71.
        EXPECT_EQ(setting.height(), full ? fullHeight : fullHeight / 3 + 5);
        const QRect format = Frame(Page::kIdFormatGroup);
        // Adds the height to y because QRect::bottom() is one pixel less than that. With the
        // setting box at y 10 and 71 high, the format box starts at 10 + 71 + 4 = 85. Each later
        // box is measured from the real frame of the one above, so a change of the setting box's
        // height has to move the whole stack.
        EXPECT_EQ(format.topLeft(), QPoint(setting.x(), setting.y() + setting.height() + 4));
        EXPECT_EQ(Frame(Page::kIdStatusLabel).topLeft(), QPoint(format.x() + 16, format.y() + 22));
        // The status text and the Format button take their x from the device type list and the
        // Check button, which keeps them in those columns; just their y follows the format box.
        EXPECT_EQ(Frame(Page::kIdStatus).topLeft(), QPoint(Frame(Page::kIdDeviceType).x(), format.y() + 22));
        EXPECT_EQ(Frame(Page::kIdFormat).topLeft(), QPoint(Frame(Page::kIdCheck).x(), format.y() + 22));
        const QRect remove = Frame(Page::kIdRemoveGroup);
        EXPECT_EQ(remove.topLeft(), QPoint(format.x(), format.y() + format.height() + 4));
        EXPECT_EQ(Frame(Page::kIdRemove).topLeft(), QPoint(remove.x() + 16, remove.y() + 22));
        const QRect info = Frame(Page::kIdInfoGroup);
        EXPECT_EQ(info.topLeft(), QPoint(remove.x(), remove.y() + remove.height() + 4));
        EXPECT_EQ(Frame(Page::kIdInfo).topLeft(), QPoint(info.x() + 16, info.y() + 22));
    }

    // The requests to the tab's paths since the first count of them.
    std::vector<std::string> StorageRequests(size_t from) {
        // Each entry is the path, a space and the body, the form in which the expected lists are
        // written. The requests for the configuration and for the SMTP tab, which the hide step
        // selects, are dropped, so from counts positions in the filtered list.
        std::vector<std::string> seen;
        for (const setuptest::Request& r : Device().Requests())
            if (r.path != "/config.txt" && r.path != "/event/smtp.php") seen.push_back(r.path + " " + r.body);
        // The clamp keeps the start iterator within range: with from at 5 and three entries it
        // becomes end(), and the result is empty.
        return {seen.begin() + static_cast<std::ptrdiff_t>(std::min(from, seen.size())), seen.end()};
    }
};

// Each row opens a page of its own, checks what it shows, then saves and compares the whole body,
// so a value the page cannot show must still come back unchanged.
TEST_F(RecordPage, LoadShowsTheStorageKindsStateAndArrangesItsControls) {
    // The expected button states follow the flags of the kind on show: CIFS has format 0 and
    // remove 1, so Format is off and Remove on, while NFS has them the other way round. Kind 0 is
    // the compact layout with continuous recording greyed; kinds 1 and 2 show the share fields and
    // leave it enabled, even with record_enable at 0.
    const struct {
        const char* name;
        Values changes;
        std::string options;
        // Picking after the load is what makes "leaves the text" testable: the SD load has put
        // "Available" in the label, and statuses 11 and -1 must not replace it. An empty pick
        // keeps the loaded kind.
        QString pick;  // a storage kind picked after the load
        QString status;
        bool audioShown, full, formatOn, removeOn, continuousOn;
        // Rows count from 0: record_stream 2 is row 1, whereas the kind's row equals its
        // record_device_type.
        int stream, kind;  // selected rows
        std::string audioSent;
    } cases[] = {
        {"SD is compact", {}, "RECORD AUD", "", "Available", true, false, true, true, false, 1, 0, "1"},
        {"CIFS is full, even without recording",
         {{"record_device_type", "1"}, {"record_enable", "0"}},
         "RECORD AUD",
         "",
         "Unformatted",
         true,
         true,
         false,
         true,
         true,
         1,
         1,
         "1"},
        {"status 8 blanks the text",
         {{"record_device_type", "2"}, {"record_device_status_nfs", "8"}},
         "RECORD AUD",
         "",
         "",
         true,
         true,
         true,
         false,
         true,
         1,
         2,
         "1"},
        {"status 11 leaves the text",
         {{"record_device_status_nfs", "11"}},
         "RECORD AUD",
         "NFS",
         "Available",
         true,
         true,
         true,
         false,
         true,
         1,
         2,
         "1"},
        {"status -1 leaves the text",
         {{"record_device_status_cifs", "-1"}},
         "RECORD AUD",
         "CIFS",
         "Available",
         true,
         true,
         false,
         true,
         true,
         1,
         1,
         "1"},
        {"audio -1 hides the box (and goes back) though the device has audio",
         {{"record_audio", "-1"}},
         "RECORD AUD",
         "",
         "Available",
         false,
         false,
         true,
         true,
         false,
         1,
         0,
         "-1"},
        {"no audio option hides the box; its value goes back",
         {},
         "RECORD",
         "",
         "Available",
         false,
         false,
         true,
         true,
         false,
         1,
         0,
         "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Values values = With(kRecord, c.changes);
        Page* page = OpenRecord(values, c.options);
        // A failed ASSERT leaves the whole test, so the rows after it do not run; the EXPECT
        // checks let the loop go on.
        ASSERT_NE(page, nullptr);
        if (!c.pick.isEmpty()) Pick(Page::kIdDeviceType, c.pick);
        EXPECT_EQ(Status(), c.status);
        EXPECT_EQ(Visible(Page::kIdAudio), c.audioShown);
        // The share fields, the Check button and the controls listed by number are shown or hidden
        // together, and the id in the message tells which one broke.
        for (int id : {Page::kIdAddress, Page::kIdPath, Page::kIdUser, Page::kIdPassword, Page::kIdCapacity,
                       Page::kIdCheck, 2327, 2328, 2329, 2330, 2331, 2332})
            EXPECT_EQ(Visible(id), c.full) << id;
        ExpectStacked(c.full, page->FullSettingHeight());
        EXPECT_EQ(Enabled(Page::kIdFormat), c.formatOn);
        EXPECT_EQ(Enabled(Page::kIdRemove), c.removeOn);
        EXPECT_EQ(Enabled(Page::kIdContinuous), c.continuousOn);
        EXPECT_EQ(SelectedRow(Page::kIdStream), c.stream);
        EXPECT_EQ(SelectedRow(Page::kIdDeviceType), c.kind);
        auto* info = Control<ui::ReportList>(Page::kIdInfo);
        // The count has to hold before the columns of row 0 are read. The columns are total, used,
        // available, percent and bad percent, as the device sent them.
        ASSERT_EQ(info->GetItemCount(), 1);
        for (int column = 0; column < 5; ++column)
            EXPECT_EQ(info->GetItemText(0, column).toStdString(),
                      std::vector<std::string>({"29.7GB", "1.2GB", "28.5GB", "4", "0"})[column]);
        Save();
        // The expectation starts from the loaded values. A hidden audio box must not turn its
        // value into 0: -1 goes back as -1, and 1 goes back as 1 when the device lacks the audio
        // option.
        Values sent = With(values, {{"record_audio", c.audioSent}});
        // The picked name is saved as its number, replacing the loaded 0. The rows pick NFS or
        // CIFS, so anything other than NFS means 1 here.
        if (!c.pick.isEmpty()) setuptest::SetValue(sent, "record_device_type", c.pick == "NFS" ? "2" : "1");
        EXPECT_EQ(LastSet("/event/record.php"), SaveBody(sent));
    }
}

TEST_F(RecordPage, AnUnlistedStreamOrKindShowsNoneAndGoesBackUntilPicked) {
    // The value 3 matches no entry in either list, unlike the streams 1 and 2 and the kinds 0 to 2
    // used elsewhere.
    Page* page = OpenRecord(With(kRecord, {{"record_stream", "3"}, {"record_device_type", "3"}}));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(SelectedRow(Page::kIdStream), -1);
    EXPECT_EQ(SelectedRow(Page::kIdDeviceType), -1);
    // No kind: the controls stay as the template made them.
    EXPECT_EQ(Frame(Page::kIdDeviceSetting).height(), page->FullSettingHeight());
    EXPECT_TRUE(Visible(Page::kIdAddress));
    // With no kind selected, the SD status 3 in the baseline must not be shown as "Available".
    EXPECT_EQ(Status(), "No Storage");
    // Saving before any pick shows that an empty selection does not overwrite the loaded values:
    // both go back as 3.
    Save();
    EXPECT_EQ(LastSet("/event/record.php"),
              SaveBody(With(kRecord, {{"record_stream", "3"}, {"record_device_type", "3"}})));
    Pick(Page::kIdStream, "Video");
    Pick(Page::kIdDeviceType, "NFS");
    Save();
    // Once picked, the lists decide what is sent: "Video" is 1 and "NFS" is 2.
    EXPECT_EQ(LastSet("/event/record.php"),
              SaveBody(With(kRecord, {{"record_stream", "1"}, {"record_device_type", "2"}})));
    // The text now comes from the status of the picked kind, 6 for NFS.
    EXPECT_EQ(Status(), "Bad");
}

TEST_F(RecordPage, SaveSendsTheFieldsAsTypedAndTheShareFieldsRefuseTheQuerysCharacters) {
    // Kind 1 brings up the share fields and leaves continuous recording enabled, which the typing
    // and the clicks below depend on.
    ASSERT_NE(OpenRecord(With(kRecord, {{"record_device_type", "1"}})), nullptr);
    EXPECT_EQ(Control<QLineEdit>(Page::kIdPassword)->echoMode(), QLineEdit::Password);
    // The body joins fields with "&" and "=" and does not encode them, so an address such as
    // "n&a=s" would be read as a further parameter a. The fields drop those characters while
    // typing, and the capacity loses its letter too: "1x2&8" becomes 128. The password keeps "<",
    // ">" and "|", which do not split a query. Typing replaces the loaded text, so the 5 seconds
    // become 10 and not 510.
    const struct {
        int id;
        QString typed, kept;
    } typed[] = {
        {Page::kIdAddress, "n&a=s%1+", "nas1"}, {Page::kIdPath, "/v&o=l", "/vol"},
        {Page::kIdUser, "u+s%e=r&", "user"},    {Page::kIdPassword, "p<w>|=", "p<w>|"},
        {Page::kIdCapacity, "1x2&8", "128"},    {Page::kIdPreTime, "1=0", "10"},
        {Page::kIdPostTime, "6&0", "60"},
    };
    for (const auto& t : typed) {
        Type(t.id, t.typed);
        EXPECT_EQ(Control<QLineEdit>(t.id)->text(), t.kept) << t.id;
    }
    // Each click flips the loaded state: audio goes from 1 to 0 and continuous recording from 0 to
    // 1.
    ClickControl(Page::kIdAudio);
    ClickControl(Page::kIdContinuous);
    Pick(Page::kIdStream, "Video");
    Save();
    // The body is spelled out here and not built by SaveBody, so this also checks the key order
    // independently of kSaveKeys.
    EXPECT_EQ(
        LastSet("/event/record.php"),
        "app=set&record_enable=1&record_overwrite=1&record_continuous=1&record_stream=1&record_audio=0"
        "&record_pre_time=10&record_post_time=60&record_device_type=1&record_id=user&record_passwd=p<w>|"
        "&record_path=/vol&record_size=128&record_address=nas1");
}

TEST_F(RecordPage, EnableRecordGreysTheRecordingControls) {
    // NFS is used because SD would grey continuous recording by itself and hide the effect of the
    // enable box.
    ASSERT_NE(OpenRecord(With(kRecord, {{"record_device_type", "2"}})), nullptr);
    const int recording[] = {Page::kIdOverwrite, Page::kIdContinuous, Page::kIdStream,
                             Page::kIdPreTime,   Page::kIdPostTime,   Page::kIdAudio};
    // Recording is loaded as on, so the first click turns it off and the second turns it on again,
    // which is the order of the two values.
    for (bool on : {false, true}) {
        ClickControl(Page::kIdEnable);
        for (int id : recording)
            EXPECT_EQ(Enabled(id), on) << id;
    }
    // The storage kind's own rule comes after: SD greys continuous recording again.
    Pick(Page::kIdDeviceType, "SD");
    // Recording is on again after the loop, so the greying here is due to SD alone; Overwrite
    // staying enabled shows that the kind's rule does not reach the other controls.
    EXPECT_FALSE(Enabled(Page::kIdContinuous));
    EXPECT_TRUE(Enabled(Page::kIdOverwrite));
}

// What a case does in turn; StopDevice makes every later request fail.
enum class Step { Check, Format, Tick, TickHidden, Hide, Show, Remove, StopDevice };

// Each row runs its steps on a new page, then compares the requests, the prompts and the final
// state. The lists are compared whole and in order, so an extra poll or a missing question fails
// as well.
TEST_F(RecordPage, StorageActionsSendTheirRequestsInTurn) {
    // The check sends the kind and the share fields as they stand on the page, not the full save;
    // the SD row expects the same shape with its empty values kept as "record_size=".
    const std::string check =
        "/event/cifs_method.php app=set&method=check&record_device_type=1&record_id=cam&record_passwd=pw"
        "&record_path=/rec&record_size=64&record_address=nas.example.net";
    const std::string format = "/event/format.php app=set";
    const std::string poll = "/event/formatting.php app=get";
    const std::string reload = "/event/record.php app=get";
    const std::string remove = "/event/remove.php app=set&record_device_remove=1";
    const QString question = "All data will be deleted. Are you sure to continue?";
    const Values cifs = With(kRecord, {{"record_device_type", "1"}});
    // With close set the device drops the connection without an answer. The request has still
    // arrived and is recorded, unlike after StopDevice, where nothing reaches the device.
    const auto reply = [](const std::string& path, const std::string& body, bool close = false) {
        return std::pair{path, DeviceReply{"", 200, body, {}, close}};
    };
    // In the polling row the first tick sends nothing, as no format is running, and the first
    // Format click is answered No. The second click sends the format, two ticks get format=1, the
    // third gets format=0 and reloads, and the fourth is silent again: one format, three polls,
    // one reload.
    const struct {
        const char* name;
        Values values;
        std::vector<std::pair<std::string, DeviceReply>> scripted;
        // One entry for each question, in order. Rows whose prompts are plain notices leave this
        // empty.
        std::deque<int> answers;
        std::vector<Step> steps;
        std::vector<std::string> requests;
        std::vector<QString> prompts;
        // The state after the last step. A format in progress keeps the button off, a passed check
        // turns it on even where the loaded flag was 0, and a failed check leaves it as loaded.
        bool formatOn;
        QString status;
    } cases[] = {
        {"SD checks without looking at the share fields",
         With(kRecord, {{"record_address", ""}, {"record_size", ""}, {"record_device_format", "0"}}),
         {reply("/event/cifs_method.php", "res=200")},
         {},
         {Step::Check},
         {"/event/cifs_method.php app=set&method=check&record_device_type=0&record_id=cam&record_passwd=pw"
          "&record_path=/rec&record_size=&record_address="},
         {},
         true,
         "Available"},
        {"a share without an address is refused by check and format",
         With(cifs, {{"record_address", ""}, {"record_device_format_cifs", "1"}}),
         {},
         {},
         {Step::Check, Step::Format},
         {},
         {"Please enter a valid address.", "Please enter a valid address."},
         true,
         "Unformatted"},
        {"a share without a capacity is refused",
         With(cifs, {{"record_size", ""}}),
         {},
         {},
         {Step::Check},
         {},
         {"Please enter a capacity value."},
         false,
         "Unformatted"},
        {"a check nobody answers",
         cifs,
         {},
         {},
         {Step::StopDevice, Step::Check},
         {},
         {"Failed. check the network"},
         false,
         "Unformatted"},
        {"a check the device drops unanswered",
         cifs,
         {reply("/event/cifs_method.php", "", true)},
         {},
         {Step::Check},
         {check},
         {"Failed. check the network."},
         false,
         "Unformatted"},
        {"a check the device refuses",
         cifs,
         {reply("/event/cifs_method.php", "res=500")},
         {},
         {Step::Check},
         {check},
         {"Failed. check the network."},
         false,
         "Unformatted"},
        {"a passed check allows formatting",
         cifs,
         {reply("/event/cifs_method.php", "res=200")},
         {},
         {Step::Check},
         {check},
         {},
         true,
         "Unformatted"},
        {"format asks, then polls until the device is done and reloads",
         kRecord,
         {reply("/event/formatting.php", "res=200&format=1"),
          reply("/event/formatting.php", "res=200&format=1"),
          reply("/event/formatting.php", "res=200&format=0")},
         {ui::kIdNo, ui::kIdYes},
         {Step::Tick, Step::Format, Step::Format, Step::Tick, Step::Tick, Step::Tick, Step::Tick},
         {format, poll, poll, poll, reload},
         {question, question},
         true,
         "Available"},
        {"while formatting the status says so and Format stays off",
         kRecord,
         {reply("/event/formatting.php", "res=200&format=1")},
         {ui::kIdYes},
         {Step::Format, Step::Tick},
         {format, poll},
         {question},
         false,
         "Formatting"},
        {"polls answered without format, or not at all, change nothing",
         kRecord,
         {reply("/event/formatting.php", "", true), reply("/event/formatting.php", "res=200")},
         {ui::kIdYes},
         {Step::Format, Step::Tick, Step::Tick, Step::StopDevice, Step::Tick},
         {format, poll, poll},
         {question},
         false,
         "Available"},
        {"a format nobody answers starts no poll",
         kRecord,
         {},
         {ui::kIdYes},
         {Step::StopDevice, Step::Format, Step::Tick},
         {},
         {question},
         true,
         "Available"},
        {"the poll stops while hidden and resumes when shown",
         kRecord,
         {reply("/event/formatting.php", "res=200&format=1")},
         {ui::kIdYes},
         {Step::Format, Step::Hide, Step::TickHidden, Step::Show, Step::Tick},
         {format, reload, poll},
         {question},
         true,
         "Formatting"},
        {"remove asks, then reloads after the device's wait",
         kRecord,
         {},
         {ui::kIdNo, ui::kIdYes},
         {Step::Remove, Step::Remove},
         {remove, reload},
         {"Do you want to remove the device?", "Do you want to remove the device?"},
         true,
         "Available"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Page* page = OpenRecord(c.values, "RECORD AUD", c.scripted);
        ASSERT_NE(page, nullptr);
        // Marks where the load's own requests end, so that the comparison sees just those caused
        // by the steps.
        const size_t loaded = StorageRequests(0).size();
        // Both are reset after the load, so neither prompts from opening the page nor answers left
        // by the previous row can leak into this one.
        prompts.clear();
        answers = c.answers;
        for (Step step : c.steps) {
            switch (step) {
                case Step::Check:
                    ClickControl(Page::kIdCheck);
                    break;
                case Step::Format:
                    ClickControl(Page::kIdFormat);
                    break;
                case Step::Remove:
                    ClickControl(Page::kIdRemove);
                    break;
                case Step::StopDevice:
                    Device().Stop();
                    break;
                case Step::Tick:
                    // FireTimer must find the timer even when no format is running; whether a tick
                    // leads to a request is judged from the request list.
                    EXPECT_TRUE(page->FireTimer(Page::kFormatTimer));
                    break;
                case Step::TickHidden:
                    // False means the hidden page has no such timer to fire, so polling cannot go
                    // on behind another tab.
                    EXPECT_FALSE(page->FireTimer(Page::kFormatTimer));
                    break;
                case Step::Hide:
                    SelectTab("SMTP");
                    break;
                case Step::Show:
                    SelectTab("Record");
                    // Sets the hour-long period again for the page now shown, or a real tick could
                    // add a poll to the scripted ones.
                    HoldRealTicks(*page);
                    break;
            }
        }
        EXPECT_EQ(StorageRequests(loaded), c.requests);
        std::vector<QString> asked;
        for (const setuptest::Prompt& p : prompts) {
            asked.push_back(p.mainInstruction);
            EXPECT_EQ(p.title, "Message");
            // Notices, which begin with "Please" or "Failed", must have type 32, and the questions
            // that take a Yes or No must have type 36.
            EXPECT_EQ(p.type, p.mainInstruction.startsWith("Please") || p.mainInstruction.startsWith("Failed")
                                  ? 32u
                                  : 36u);
        }
        EXPECT_EQ(asked, c.prompts);
        EXPECT_EQ(Enabled(Page::kIdFormat), c.formatOn);
        EXPECT_EQ(Status(), c.status);
    }
}

TEST_F(RecordPage, RemoveShowsItsPopupAndWaitsForTheDeviceBeforeReloading) {
    Page* page = OpenRecord(kRecord);
    ASSERT_NE(page, nullptr);
    // The answer is queued before the click, since the question is raised while the click is being
    // handled.
    answers = {ui::kIdYes};
    prompts.clear();
    // The click has to run the question, the request, the wait and the reload before it returns:
    // the checks below read the results at once, without waiting.
    ClickControl(Page::kIdRemove);
    // Guards the prompts[0] reads below and shows that removing asks a single question.
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].mainInstruction, "Do you want to remove the device?");
    EXPECT_EQ(prompts[0].content, "");
    EXPECT_EQ(prompts[0].owner, page);
    setup::CPopupMessage* popup = Dialog().Popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->Text(), "Remove Device");
    // The popup stays up for its five seconds through the request, the wait and
    // the reload, and hides itself at a later tick of its own timer. On a busy
    // machine the three can outlast it: only a quicker run can see it up.
    if (testsupport::SecondAfter() <= popup->HideTime()) {
        EXPECT_TRUE(popup->IsShown());
    }
    const auto requests = Device().Requests();
    // Without two entries the index size() - 2 would wrap around. The checks look from the end of
    // the list, so the requests of the initial load do not matter, and nothing may come between
    // the removal and the reload.
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests[requests.size() - 2].path, "/event/remove.php");
    EXPECT_EQ(requests.back().path, "/event/record.php");
    EXPECT_EQ(requests.back().body, "app=get");
}

}  // namespace event_record_test
