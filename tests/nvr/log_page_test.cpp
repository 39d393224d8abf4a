// The Log page: the query its toggles and pickers make, the records read
// from the reply page by page, the filter, and the export with its heading.

#include <gtest/gtest.h>

#include <QDateTimeEdit>
#include <QDir>

#include <chrono>
#include <optional>

#include "nvr/pages/log_records.h"
#include "tests/nvr/nvr_page_fixture.h"
#include "tests/support/allocation_watch.h"
#include "tests/support/file_size_limit.h"

namespace log_page_test {

using nvrtest::NvrPageTest;
using nvrtest::NvrRecorder;

// Drives the Log page through its widgets while a simulated recorder answers, and checks the
// request sent, the rows shown, the messages told and the file exported. A test gives the recorder
// its log, starts it and passes RunSetup or RunSetupOn a callback that opens the page and presses
// controls by number. Button 200 fetches the log, 202 and 203 turn pages, 204 applies the filter
// and 205 exports. Toggles 100 and 101 switch the start and end pickers on, 102 shows the filter,
// and 110 to 114 pick the kinds of record.
constexpr int kStartPicker = 1081;
constexpr int kEndPicker = 1082;

// Record n: a line of the recorder's log, the user "zed" in records 5 and 40.
std::string LogLine(int n) {
    char line[160];
    std::snprintf(line, sizeof line, "<%d>2026-12-%02d 10:00:%02d [SETUP] 10.0.0.%d %s changed item %d\n", n,
                  1 + n % 28, n % 60, n, n == 5 || n == 40 ? "zed" : "admin", n);
    return line;
}

// Records are numbered from 1 and the last one also ends with a line feed, so count lines give
// count records.
std::string LogText(int count) {
    std::string text;
    for (int n = 1; n <= count; ++n)
        text += LogLine(n);
    return text;
}

QTreeWidget* LogList(QWidget* page) {
    return nvrtest::FindCtrl<QTreeWidget>(page, 1083);
}

// The six columns are number, time, address, user, kind and message. The kind comes fifth here
// although it stands before the address in the log line.
QStringList LogRow(QWidget* page, int row) {
    return nvrtest::TreeRowTexts(LogList(page), row, 6);
}

// The first column of every row shown.
QStringList Numbers(QWidget* page) {
    QStringList numbers;
    for (int r = 0; r < LogList(page)->topLevelItemCount(); ++r)
        numbers << LogList(page)->topLevelItem(r)->text(0);
    return numbers;
}

QString PageBox(QWidget* page) {
    return nvrtest::FindCtrl<QLineEdit>(page, 1012)->text();
}

void SetPicker(QWidget* page, int id, const QDateTime& time) {
    auto* picker = nvrtest::FindCtrl<QDateTimeEdit>(page, id);
    // ASSERT returns from this helper alone. The calling test goes on, with the failure recorded.
    ASSERT_NE(picker, nullptr);
    picker->setDateTime(time);
}

// Puts the number straight into the box and confirms it with Return, as a user would after typing.
void EnterPage(QWidget* page, const QString& number) {
    auto* box = nvrtest::FindCtrl<QLineEdit>(page, 1012);
    box->setText(number);
    QTest::keyClick(box, Qt::Key_Return);
}

// ShowLogPeriod is static so that callbacks which capture a case but not the test object can call
// it. It sets the pickers' times without touching their toggles, so whether the times are used
// depends on the clicks that follow.
class NvrLogPage : public NvrPageTest {
protected:
    // The Log page shown, its pickers at 2026-01-02 03:04:05 and 2026-02-03 04:05:06.
    static QWidget* ShowLogPeriod(QWidget* window) {
        Choose(window, "Log");
        QWidget* page = ShownPage(window);
        SetPicker(page, kStartPicker, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
        SetPicker(page, kEndPicker, QDateTime(QDate(2026, 2, 3), QTime(4, 5, 6)));
        return page;
    }
    // Keeps the request lines for the log alone, since opening the window may make other requests.
    // The path is compared without its query, so any combination of parameters is found.
    std::vector<std::string> LogTargets(const NvrRecorder& device) const {
        std::vector<std::string> targets;
        for (const nvrtest::RecordedRequest& r : device.Requests())
            if (r.path == "/system/log.txt") targets.push_back(r.requestLine);
        return targets;
    }
};

// One combination of toggles with the request line it must produce and the state it must leave the
// pickers in. The clicks start from the page's first state: every kind on, both ends open.
struct QueryCase {
    const char* name;
    std::vector<int> clicks;  // toggles clicked in order
    const char* target;
    bool startEnabled;
    bool endEnabled;
};

TEST_F(NvrLogPage, TheTogglesAndPickersMakeTheQuery) {
    // Toggle 110 stands for all kinds: clicking it first clears them, and 112 and 114 then add
    // event and control. Clicking 113 alone takes one kind away, so the query names the other
    // three. Once all four are on again, the query goes back to the single all=1.
    const QueryCase cases[] = {
        {"every kind, both ends open", {}, "/system/log.txt?all=1", false, false},
        {"two kinds and both ends",
         {110, 112, 114, 100, 101},
         "/system/log.txt?event=1&control=1&sdate=2026-01-02&stime=03:04:05&edate=2026-02-03&etime=04:05:06",
         true,
         true},
        {"no kind, the start only",
         {110, 100},
         "/system/log.txt?sdate=2026-01-02&stime=03:04:05",
         true,
         false},
        {"every kind, the end only",
         {101},
         "/system/log.txt?all=1&edate=2026-02-03&etime=04:05:06",
         false,
         true},
        {"the four kinds make all again", {110, 111, 112, 113, 114}, "/system/log.txt?all=1", false, false},
        {"one kind off leaves the others", {113}, "/system/log.txt?access=1&event=1&control=1", false, false},
    };
    for (const QueryCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new recorder for each case, so that the list of log requests holds this case's search
        // and no other.
        NvrRecorder device;
        device.SetAccount(nvrtest::kNvrUser, nvrtest::kNvrPassword);
        device.Start();
        RunSetupOn(device, [&c](QWidget* window) {
            QWidget* page = ShowLogPeriod(window);
            for (int id : c.clicks)
                Press(page, id);
            // The pickers hold dates in every case, yet a date enters the query only when its
            // toggle is on.
            Press(page, 200);
            EXPECT_EQ(nvrtest::FindCtrl(page, kStartPicker)->isEnabled(), c.startEnabled);
            EXPECT_EQ(nvrtest::FindCtrl(page, kEndPicker)->isEnabled(), c.endEnabled);
        });
        // Comparing with a list of one also checks that the search fetched the log once.
        EXPECT_EQ(LogTargets(device), std::vector<std::string>{std::string("GET ") + c.target + " HTTP/1.0"});
    }
}

// The pickers show the date in the order of the user's locale, then the time after one space, with no
// blank before the date: the pickers are as wide as what they show.
TEST_F(NvrLogPage, ThePickersShowTheDateInTheUsersOrderAndThenTheTime) {
    const struct {
        const char* locale;
        QStringList shown;  // the start's picker, the end's
    } cases[] = {
        {"sv_SE", {"2026-01-02 03:04:05", "2026-02-03 04:05:06"}},
        {"en_US", {"01-02-2026 03:04:05", "02-03-2026 04:05:06"}},
        {"de_DE", {"02-01-2026 03:04:05", "03-02-2026 04:05:06"}},
    };
    // A default-constructed QLocale takes the current default, which is put back after each case,
    // before the comparison.
    const QLocale before;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        // The locale is set before the window is built, so the pickers are created under it. 2
        // January reads 01-02-2026 in the American order and 02-01-2026 in the German one; the
        // dashes stay the same.
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        NvrRecorder device;
        device.SetAccount(nvrtest::kNvrUser, nvrtest::kNvrPassword);
        device.Start();
        QStringList shown;
        RunSetupOn(device, [&shown](QWidget* window) {
            QWidget* page = ShowLogPeriod(window);
            // A picker that is not found adds nothing, so the list comes out too short and the
            // comparison fails.
            for (const int id : {kStartPicker, kEndPicker})
                if (auto* picker = nvrtest::FindCtrl<QDateTimeEdit>(page, id)) shown << picker->text();
        });
        QLocale::setDefault(before);
        EXPECT_EQ(shown, c.shown);
    }
}

// One log text and the rows it must give, in the order of the list's columns.
struct ParseCase {
    const char* name;
    const char* log;
    std::vector<QStringList> rows;
};

TEST_F(NvrLogPage, EachLineEndedByALineFeedIsARecord) {
    // The first column is the record's place in the log, not the number in its angle brackets: the
    // line "x" has none and still becomes record 1. The time is the text between ">" and "[",
    // which is why it keeps its trailing blank.
    const ParseCase cases[] = {
        {"a whole line",
         "<1>2026-12-14 10:00:01 [SETUP] 10.0.0.5 admin Changed the time\n",
         {{"1", "2026-12-14 10:00:01 ", "10.0.0.5", "admin", "[SETUP]", "Changed the time"}}},
        {"a carriage return stays in the message; the unended rest is no line",
         "<1>2026-12-14 10:00:01 [EVENT] 10.0.0.6 op1 Motion\r\n<2>2026-12-14 10:00:02 [EVENT]",
         {{"1", "2026-12-14 10:00:01 ", "10.0.0.6", "op1", "[EVENT]", "Motion\r"}}},
        {"short lines give empty fields",
         "x\n>2026\n[A]\n",
         {{"1", "", "", "", "", ""}, {"2", "2026", "", "", "", ""}, {"3", "", "", "", "[A]", ""}}},
        {"no line feed: no records", "<1>2026-12-14 10:00:01 [SETUP] 10.0.0.5 admin x", {}},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        NvrRecorder device;
        device.SetAccount(nvrtest::kNvrUser, nvrtest::kNvrPassword);
        device.state["log"] = c.log;
        device.Start();
        RunSetupOn(device, [&c](QWidget* window) {
            Choose(window, "Log");
            QWidget* page = ShownPage(window);
            Press(page, 200);
            // The count is asserted before the rows are compared, so a missing row ends the
            // callback instead of being indexed.
            ASSERT_EQ(LogList(page)->topLevelItemCount(), int(c.rows.size()));
            for (size_t r = 0; r < c.rows.size(); ++r)
                EXPECT_EQ(LogRow(page, int(r)), c.rows[r]);
        });
    }
}

// Every cell of a record is read whole: the columns take the width of their texts (the list scrolls).
TEST_F(NvrLogPage, EachColumnHoldsItsWholeTexts) {
    const std::string longest = "Recording schedule changed for channels 1 to 16 from the remote client";
    // The second record has a long address, user and message, so several columns must grow beyond
    // what the first record needs.
    recorder.state["log"] = QString::fromStdString(
        LogLine(1) + "<2>2026-12-14 10:00:01 [NETWORK] 192.168.100.200 administrator " + longest + "\n");
    recorder.Start();
    RunSetup([&](QWidget* window) {
        Choose(window, "Log");
        QWidget* page = ShownPage(window);
        Press(page, 200);
        ASSERT_EQ(LogList(page)->topLevelItemCount(), 2);
        EXPECT_EQ(LogRow(page, 1).last().toStdString(), longest);
        // The message is compared in full first, because a cell whose text was already shortened
        // would fit its column and not be reported as cut.
        const std::vector<std::string> cut = nvrtest::CutListCells(LogList(page));
        EXPECT_TRUE(cut.empty()) << guitest::FaultLines(cut);
    });
}

TEST_F(NvrLogPage, RecordsArePagedByTwentyFour) {
    // 49 records are two full pages of 24 and one more, so page 2 starts at record 25 and page 3
    // holds record 49 alone.
    recorder.state["log"] = QString::fromStdString(LogText(49));
    recorder.Start();
    RunSetup([](QWidget* window) {
        Choose(window, "Log");
        QWidget* page = ShownPage(window);
        Press(page, 200);
        EXPECT_EQ(PageBox(page), "1");
        EXPECT_EQ(LogList(page)->topLevelItemCount(), 24);
        EXPECT_EQ(LogRow(page, 0), (QStringList{"1", "2026-12-02 10:00:01 ", "10.0.0.1", "admin", "[SETUP]",
                                                "changed item 1"}));
        Press(page, 203);
        Press(page, 203);
        EXPECT_EQ(PageBox(page), "3");
        EXPECT_EQ(Numbers(page), QStringList{"49"});
        // Next on the last page does nothing.
        Press(page, 203);
        EXPECT_EQ(PageBox(page), "3");
        Press(page, 202);
        EXPECT_EQ(PageBox(page), "2");
        EXPECT_EQ(Numbers(page).front(), "25");
        // Both numbers lie just outside the valid range of 1 to 3, and the list stays on page 2.
        for (const char* ignored : {"0", "4"}) {
            EnterPage(page, ignored);
            EXPECT_EQ(Numbers(page).front(), "25") << ignored;
        }
        EnterPage(page, "3");
        EXPECT_EQ(Numbers(page), QStringList{"49"});
        // A search keeps the page it is on.
        Press(page, 200);
        EXPECT_EQ(PageBox(page), "3");
        // Three steps back from page 3 go to 2, to 1, and then stay at 1.
        Press(page, 202);
        Press(page, 202);
        Press(page, 202);
        EXPECT_EQ(PageBox(page), "1");
    });
    // Neither the ignored page numbers nor the presses at the ends may raise a message.
    EXPECT_TRUE(PromptTexts().isEmpty());
}

// 16 million line feeds, under the recorder's 16 MiB cap: the page reads the
// first kMaxLogRecords records and says so, in bounded heap and time; the
// export still keeps the reply as received.
TEST_F(NvrLogPage, ALogOfCountlessLinesIsCutAtTheLimitAndSaysSo) {
    // At one byte a line this is just below 16 MiB, which is 16777216 bytes, and leaves room for
    // the two real records in front.
    constexpr int kLines = 16000000;
    // Far above the 117 s the transfer and the kept records took under the sanitizers beside busy loops.
    constexpr auto kCutWithin = std::chrono::minutes(5);
    // The reply, its wide text and the records kept, against the 3.3 GB the whole reply took.
    constexpr size_t kMostHeapGrowth = 512u << 20;
    // The body is sent once, followed by the line feed kLines times. The two full records show
    // that parsing still works beside the empty lines.
    recorder.SetAnswer("/system/log.txt", QJsonObject{{"body", QString::fromStdString(LogText(2))},
                                                      {"repeat", QJsonArray{"\n", kLines}}});
    recorder.Start();
    RunSetup([&](QWidget* window) {
        Choose(window, "Log");
        QWidget* page = ShownPage(window);
        // The watch starts after the page is open, so the growth it measures belongs to the
        // search.
        const testsupport::AllocationWatch watch;
        const auto started = std::chrono::steady_clock::now();
        Press(page, 200);
        EXPECT_LT(std::chrono::steady_clock::now() - started, kCutWithin);
        // The heap bound is checked only where the watch is able to measure.
        if (watch.MeasuresHeap()) {
            EXPECT_LT(watch.PeakGrowth(), kMostHeapGrowth);
        }
        EXPECT_EQ(LogRow(page, 1), (QStringList{"2", "2026-12-03 10:00:02 ", "10.0.0.2", "admin", "[SETUP]",
                                                "changed item 2"}));
        // Adding 23 before dividing by 24 rounds up to the last page: 48 records give 2, 49 give
        // 3. The last row there must carry the limit as its number, so the cut is neither early
        // nor late.
        EnterPage(page, QString::number((nvr::kMaxLogRecords + 23) / 24));
        EXPECT_EQ(Numbers(page).back(), QString::number(nvr::kMaxLogRecords));
    });
    EXPECT_EQ(PromptTexts(),
              QStringList{"The log holds more records than the page shows: it lists the first " +
                          QString::number(nvr::kMaxLogRecords) + "."});
}

TEST_F(NvrLogPage, TheFilterKeepsTheMatchingRecordsWithTheirNumbers) {
    recorder.state["log"] = QString::fromStdString(LogText(49));
    recorder.Start();
    RunSetup([](QWidget* window) {
        Choose(window, "Log");
        QWidget* page = ShownPage(window);
        // The filter's box and button stay hidden until toggle 102 is pressed.
        EXPECT_FALSE(nvrtest::FindCtrl(page, 1014)->isVisible());
        EXPECT_FALSE(nvrtest::FindCtrl(page, 204)->isVisible());
        Press(page, 102);
        EXPECT_TRUE(nvrtest::FindCtrl(page, 1014)->isVisible());
        Press(page, 200);
        // The filter is applied from page 3, so a filter that finds nothing must leave that page
        // as it was.
        Press(page, 203);
        Press(page, 203);
        Type(page, 1014, "nobody");
        Press(page, 204);
        EXPECT_EQ(Numbers(page), QStringList{"49"});
        // Letter case counts.
        Type(page, 1014, "ZED");
        Press(page, 204);
        EXPECT_EQ(Numbers(page), QStringList{"49"});
        // The two matches keep their numbers from the whole log, 5 and 40, instead of being
        // counted anew.
        Type(page, 1014, "zed");
        Press(page, 204);
        // One page is left, so it is the one shown.
        EXPECT_EQ(PageBox(page), "1");
        EXPECT_EQ(Numbers(page), (QStringList{"5", "40"}));
        // An empty filter text changes nothing: the earlier matches stay, and no message is added
        // to the two below.
        Type(page, 1014, "");
        Press(page, 204);
        EXPECT_EQ(Numbers(page), (QStringList{"5", "40"}));
    });
    // The messages come from "nobody" and "ZED", the two filters without a match.
    EXPECT_EQ(PromptTexts(), (QStringList{Text(2), Text(2)}));
}

// The state of the export's target: an existing file that can be replaced, a path in a folder that
// does not exist, or a file that cannot grow.
enum class Disk { Writable, NoFolder, Full };

// One export with the user's choices, the recorder's behaviour and the outcome. An empty
// headerAnswer leaves the normal table to answer the heading's request, and save false means that
// the file dialog is cancelled.
struct ExportCase {
    const char* name;
    std::vector<int> clicks;
    QJsonObject headerAnswer;
    bool save;
    Disk disk;
    const char* range;  // nullptr: nothing written (an earlier file stays as it was)
    QStringList told;   // string ids, "537 500" with the status
};

TEST_F(NvrLogPage, TheExportWritesTheHeadingAndTheReplyAsReceived) {
    // The last line has no line feed, so it never becomes a row, but the exported file must still
    // end with it.
    const std::string log = LogText(3) + "unended";
    const ExportCase cases[] = {
        {"both ends open", {}, {}, true, Disk::Writable, "Start ~ End", {"22"}},
        {"from the start picker", {100}, {}, true, Disk::Writable, "2026-01-02 03:04:05 ~ End", {"22"}},
        {"up to the end picker", {101}, {}, true, Disk::Writable, "Start ~ 2026-02-03 04:05:06", {"22"}},
        {"both pickers",
         {100, 101},
         {},
         true,
         Disk::Writable,
         "2026-01-02 03:04:05 ~ 2026-02-03 04:05:06",
         {"22"}},
        {"no heading", {}, QJsonObject{{"drop", true}}, true, Disk::Writable, nullptr, {"2"}},
        {"heading answered 500",
         {},
         QJsonObject{{"status", 500}, {"body", "res=200"}},
         true,
         Disk::Writable,
         nullptr,
         {"537 500"}},
        {"cancelled", {}, {}, false, Disk::Writable, nullptr, {}},
        {"no such folder", {}, {}, true, Disk::NoFolder, nullptr, {"536"}},
        {"a full disk", {}, {}, true, Disk::Full, nullptr, {"536"}},
    };
    const std::string earlier = "an earlier export\r\n";
    for (const ExportCase& c : cases) {
        SCOPED_TRACE(c.name);
        // These lists belong to the fixture and would otherwise carry one case's messages and
        // dialogs into the next.
        prompts.clear();
        fileRequests.clear();
        testsupport::TempDir dir;
        const std::string file = c.disk == Disk::NoFolder ? dir.File("missing/log.txt") : dir.File("log.txt");
        // The earlier file lets a failed or cancelled export prove that it left the user's old
        // data alone.
        if (c.disk != Disk::NoFolder) testsupport::WriteFile(file, earlier);
        fileAnswers.clear();
        // With no answer queued, the file dialog counts as cancelled.
        if (c.save) fileAnswers.push_back(QString::fromStdString(file));
        NvrRecorder device;
        device.SetAccount(nvrtest::kNvrUser, nvrtest::kNvrPassword);
        device.state["log"] = QString::fromStdString(log);
        // The values sit where the heading's reader counts its "=" signs.
        device.SetTable(1000400, {{"a", "1"},
                                  {"b", "2"},
                                  {"c", "3"},
                                  {"d", "4"},
                                  {"e", "5"},
                                  {"fwver", "2.1.0"},
                                  {"model", "QV-7101"},
                                  {"serial_num", "S1"},
                                  {"f", "6"},
                                  {"g", "7"},
                                  {"mac_address", "001122AABBCC"},
                                  {"network_mode", "1"}});
        // An answer set for the code takes the place of the table: here a dropped connection or a
        // status of 500.
        if (!c.headerAnswer.isEmpty()) device.SetAnswer(1000400, c.headerAnswer);
        device.Start();
        RunSetupOn(device, [&c, &earlier](QWidget* window) {
            QWidget* page = ShowLogPeriod(window);
            Press(page, 200);
            // The filter changes the list, not what is exported.
            Press(page, 102);
            Type(page, 1014, "item 2");
            Press(page, 204);
            // The toggles are clicked after the search, so the range in the heading must follow
            // their state at the time of the export.
            for (int id : c.clicks)
                Press(page, id);
            // The limit is created just before the export and ends with the callback, so other
            // writing is not affected. It equals the earlier file's 19 bytes: that file still
            // fits, but the heading alone is already longer.
            std::optional<testsupport::FileSizeLimit> full;
            if (c.disk == Disk::Full) full.emplace(earlier.size());
            Press(page, 205);
        });
        QStringList want;
        for (const QString& told : c.told) {
            // "537 500" becomes the text of string 537 followed by " (HTTP 500)", while a lone id
            // gives its text unchanged.
            const QStringList parts = told.split(' ');
            want << Text(parts[0].toInt()) + (parts.size() > 1 ? " (HTTP " + parts[1] + ")" : QString());
        }
        EXPECT_EQ(PromptTexts(), want);
        // The heading is read exactly once, even when the user then cancels the dialog.
        EXPECT_EQ(device.Reads(1000400).size(), 1u);
        if (c.headerAnswer.isEmpty()) {
            ASSERT_EQ(fileRequests.size(), 1u);
            EXPECT_TRUE(fileRequests[0].save);
            EXPECT_EQ(fileRequests[0].filter, "Text Files (*.txt)|*.txt");
            EXPECT_EQ(fileRequests[0].defaultExt, "txt");
        }
        // Beside the file the user chose, nothing is left.
        EXPECT_EQ(QDir(QString::fromStdString(dir.Path())).entryList(QDir::Files | QDir::Hidden).size(),
                  c.disk == Disk::NoFolder ? 0 : 1);
        if (c.range == nullptr) {
            // Without an export the old contents must still be there. In the missing folder there
            // is no file, and reading it gives an empty string.
            EXPECT_EQ(testsupport::ReadFile(file), c.disk == Disk::NoFolder ? "" : earlier);
            continue;
        }
        // The heading's lines end in CR LF while the log keeps its own line feeds, so the export
        // must not convert line ends. The MAC address 001122AABBCC is written with a colon after
        // every two digits.
        EXPECT_EQ(testsupport::ReadFile(file),
                  "[NVR Information]\r\n"
                  " Model name        : QV-7101\r\n"
                  " Firmware version  : 2.1.0\r\n"
                  " MAC address       : 00:11:22:AA:BB:CC\r\n"
                  " Time range        : " +
                      std::string(c.range) + "\r\n\r\n" + log);
    }
}

TEST_F(NvrLogPage, AHeadingWithoutItsMarkersGivesEmptyFields) {
    // The model is in this reply, but too few "=" signs come before it for the heading's reader to
    // find it, so its field stays empty too.
    recorder.SetTable(1000400, {{"model", "QV-7101"}});
    recorder.Start();
    testsupport::TempDir dir;
    fileAnswers.push_back(QString::fromStdString(dir.File("log.txt")));
    RunSetup([](QWidget* window) {
        Choose(window, "Log");
        // The export is pressed without a search, so there is no log to write and the file ends
        // after the heading's blank line. An empty MAC address must not leave stray colons behind.
        Press(ShownPage(window), 205);
    });
    EXPECT_EQ(testsupport::ReadFile(dir.File("log.txt")),
              "[NVR Information]\r\n"
              " Model name        : \r\n"
              " Firmware version  : \r\n"
              " MAC address       : \r\n"
              " Time range        : Start ~ End\r\n\r\n");
    EXPECT_EQ(PromptTexts(), QStringList{Text(22)});
    EXPECT_TRUE(hostCalls().empty());
}

}  // namespace log_page_test
