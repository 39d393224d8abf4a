// Camera Status: the totals and per-channel rows read from the recorder,
// the bit rates as texts, the refresh that reloads the page while it is
// shown and stops when the window leaves it; nothing is ever written.

#include <gtest/gtest.h>

#include <QTreeWidget>

#include "nvr/pages/cam_status.h"
#include "tests/nvr/nvr_page_fixture.h"

namespace camera_status_page_test {

using nvrtest::FindCtrl;
using nvrtest::NvrPageTest;
using nvrtest::Pairs;

// The code serves both as the key under which the recorder stores the status reply and as the
// setup_code in the request line that ExpectStatusReads compares.
constexpr int kStatusReadCode = 1010300;
constexpr int kStatusTimer = 100;
// Read when the Information row is chosen. Tests that leave the status page for that row give it a
// table, so that any prompt they see comes from the status page.
constexpr int kInfoReadCode = 1050100;
const QString kStatusRow = QStringLiteral("Camera Status");

// Every row's texts of a list, column by column.
std::vector<QStringList> ListRows(QWidget* page, int id) {
    // A missing list gives no rows, so a comparison with expected rows fails as an ordinary test
    // failure.
    auto* list = FindCtrl<QTreeWidget>(page, id);
    std::vector<QStringList> rows;
    if (list == nullptr) return rows;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        rows.push_back(nvrtest::TreeRowTexts(list, row, list->columnCount()));
    return rows;
}

// Takes the texts from the header item, which is apart from the top-level rows that ListRows
// walks.
QStringList Headers(QWidget* page, int id) {
    auto* list = FindCtrl<QTreeWidget>(page, id);
    QStringList texts;
    for (int column = 0; column < list->columnCount(); ++column)
        texts << list->headerItem()->text(column);
    return texts;
}

// Builds by hand the reply text of a status read, for answers set with SetAnswer: the pair
// total_bps and 0 alone gives "res=200&total_bps=0". Keys and values go in unescaped, so they must
// hold no "&" or "=".
std::string StatusBody(const Pairs& rows) {
    std::string body = "res=200";
    for (const auto& [key, value] : rows)
        body += "&" + key + "=" + value;
    return body;
}

// Two channels connected (the second without audio), three not in three ways.
const Pairs kFirstStatus = {
    {"total_bps", "100"},
    {"total_video_bps", "1000"},
    {"total_video_fps", "30"},
    {"total_audio_bps", "131072"},
    {"ch1_connection", "1"},
    {"ch1_video_codec", "H.264"},
    {"ch1_video_resolution", "1920x1080"},
    {"ch1_video_bps", "2147483647"},
    {"ch1_video_fps", "25"},
    {"ch1_audio_codec", "G.711"},
    {"ch1_audio_bps", "8000"},
    {"ch2_connection", "1"},
    {"ch2_video_codec", "MJPEG"},
    {"ch2_video_resolution", "640x480"},
    {"ch2_video_bps", "0"},
    {"ch2_video_fps", "5"},
    {"ch2_audio_codec", ""},
    {"ch2_audio_bps", "4000"},
    {"ch3_connection", "0"},
    {"ch3_video_codec", "H.264"},
    {"ch3_video_bps", "100"},
    {"ch4_connection", ""},
    {"ch4_video_codec", "H.264"},
    {"ch5_video_codec", "H.264"},
};

// The next reload: channel 1 lost, channel 3 back.
const Pairs kSecondStatus = {
    {"total_bps", "0"},         {"total_video_bps", "0"},     {"total_video_fps", "0"},
    {"total_audio_bps", "0"},   {"ch1_connection", "01"},     {"ch1_video_codec", "H.264"},
    {"ch2_connection", "1"},    {"ch2_video_codec", "MJPEG"}, {"ch2_video_resolution", "640x480"},
    {"ch2_video_bps", "1"},     {"ch2_video_fps", "5"},       {"ch2_audio_codec", ""},
    {"ch3_connection", "1"},    {"ch3_video_codec", "H.265"}, {"ch3_video_resolution", "1280x720"},
    {"ch3_video_bps", "125"},   {"ch3_video_fps", "15"},      {"ch3_audio_codec", "AAC"},
    {"ch3_audio_bps", "16000"},
};

class NvrCameraStatusPage : public NvrPageTest {
protected:
    void SetUp() override {
        NvrPageTest::SetUp();
        // Both hooks are looked up by name and cast to the signature used here, so the casts must
        // agree with the functions' real parameters. The assertion below stops the test when
        // either is absent.
        setRefresh_ = reinterpret_cast<void (*)(int)>(ProbeSymbol("NvrTest_SetStatusRefresh"));
        fireTimer_ = reinterpret_cast<int (*)(QWidget*, int)>(ProbeSymbol("NvrTest_FireTimer"));
        ASSERT_TRUE(setRefresh_ && fireTimer_);
        // The page refreshes only when a test ticks it.
        setRefresh_(24 * 3600 * 1000);
        // Five channels fix the number of rows: kSecondStatus names only channels 1 to 3, and the
        // list must still show 04 and 05.
        recorder.state["config"] = "total_ch=5\r\n";
    }
    void TearDown() override {
        // The interval is set for no particular page, so it would carry over into later tests if
        // it were not put back. googletest runs TearDown even after a fatal failure in SetUp,
        // hence the null check.
        if (setRefresh_ != nullptr) setRefresh_(1000);
        NvrPageTest::TearDown();
    }
    // One refresh period ends: true when the refresh was running.
    bool Tick(QWidget* page) { return fireTimer_(page, kStatusTimer) == 1; }
    // That many status reads, each exactly so, and nothing written.
    void ExpectStatusReads(size_t count) {
        // Counts the reads of this one code, so reads made for other rows, such as Information, do
        // not disturb the number expected.
        const std::vector<nvrtest::RecordedRequest> reads = recorder.Reads(kStatusReadCode);
        EXPECT_EQ(reads.size(), count);
        for (const nvrtest::RecordedRequest& r : reads)
            EXPECT_EQ(r.requestLine, "GET /setup.php?setup_code=1010300 HTTP/1.0");
        // rfind with position 0 matches only at the very start, so it returns 0 exactly when the
        // request line begins with POST. This loop goes over all requests, not just the status
        // reads.
        for (const nvrtest::RecordedRequest& r : recorder.Requests())
            EXPECT_NE(r.requestLine.rfind("POST", 0), 0u) << r.requestLine;
    }

    void (*setRefresh_)(int) = nullptr;
    int (*fireTimer_)(QWidget*, int) = nullptr;
};

// The first read gets the table and, through from_request 2, the second gets the body built from
// kSecondStatus. Opening the page is read one and the tick is read two, so each set of rows
// expected below belongs to one known reply.
TEST_F(NvrCameraStatusPage, TheListsShowTheTotalsAndEveryChannelAndEachTickReloadsThem) {
    recorder.SetTable(kStatusReadCode, kFirstStatus);
    recorder.SetAnswer(
        kStatusReadCode,
        QJsonObject{{"body", QString::fromStdString(StatusBody(kSecondStatus))}, {"from_request", 2}});
    recorder.Start();
    RunSetup([this](QWidget* window) {
        Choose(window, kStatusRow);
        QWidget* page = ShownPage(window);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(Headers(page, nvr::CCamStatus::kTotalsListId),
                  (QStringList{Text(167), Text(155), Text(157), Text(154)}));
        EXPECT_EQ(Headers(page, nvr::CCamStatus::kChannelListId),
                  (QStringList{Text(60), Text(168), Text(151), Text(169), Text(155), Text(157), Text(152),
                               Text(154)}));
        // Values are multiplied by 8 before a unit is chosen: 100 gives 800 bps, 1000 gives 8000 /
        // 1024 = 7.8 Kbps, and 131072 gives 1048576, which is 1.0 Mbps. The frame rate is shown as
        // sent.
        EXPECT_EQ(ListRows(page, nvr::CCamStatus::kTotalsListId),
                  (std::vector<QStringList>{{"800.0bps", "7.8Kbps", "30", "1.0Mbps"}}));
        // Channel 2 has an empty audio codec, so both audio cells read N.A although a rate of 4000
        // was sent. Channels 3, 4 and 5 have the connection as 0, empty and absent; each shows X
        // and blanks, even where a codec came along.
        EXPECT_EQ(ListRows(page, nvr::CCamStatus::kChannelListId),
                  (std::vector<QStringList>{
                      {"01", "O", "H.264", "1920x1080", "16.0Gbps", "25", "G.711", "62.5Kbps"},
                      {"02", "O", "MJPEG", "640x480", "0.0bps", "5", "N.A", "N.A"},
                      {"03", "X", "", "", "", "", "", ""},
                      {"04", "X", "", "", "", "", "", ""},
                      {"05", "X", "", "", "", "", "", ""},
                  }));
        EXPECT_TRUE(Tick(page));
        EXPECT_EQ(ListRows(page, nvr::CCamStatus::kTotalsListId),
                  (std::vector<QStringList>{{"0.0bps", "0.0bps", "0", "0.0bps"}}));
        // Channel 1 now sends "01", which does not count as connected: only the text "1" does, and
        // its old cells must be blanked. Channel 3 sends 125, which makes 1000 and stays in bps,
        // being below 1024; its audio 16000 makes 128000 / 1024 = 125.0 Kbps.
        EXPECT_EQ(ListRows(page, nvr::CCamStatus::kChannelListId),
                  (std::vector<QStringList>{
                      {"01", "X", "", "", "", "", "", ""},
                      {"02", "O", "MJPEG", "640x480", "8.0bps", "5", "N.A", "N.A"},
                      {"03", "O", "H.265", "1280x720", "1000.0bps", "15", "AAC", "125.0Kbps"},
                      {"04", "X", "", "", "", "", "", ""},
                      {"05", "X", "", "", "", "", "", ""},
                  }));
        // Apply and OK send nothing: the page has nothing the recorder stores.
        PressDialogButton(window, 3);
        PressDialogButton(window, 1);
    });
    // The window must have been ended by the OK press above, not by the fixture.
    EXPECT_FALSE(closedByFixture);
    // One read for opening and one for the tick, so Apply and OK caused no reload either.
    ExpectStatusReads(2);
    EXPECT_TRUE(prompts.empty());
    EXPECT_TRUE(hostCalls().empty());
}

// The edges of the conversion: 127 gives 1016 and stays in bps, while 128 gives exactly 1024 and
// moves to 1.0 Kbps. A number too large for an int shows the same text as the largest int, empty
// text counts as 0, "12abc" counts as its leading 12, and a negative value keeps its sign.
TEST(CameraStatusBitRate, IsEightTimesTheValueInTheLargestUnitBelow1024) {
    const std::pair<const char*, const wchar_t*> cases[] = {
        {"100", L"800.0bps"},         {"127", L"1016.0bps"},  {"128", L"1.0Kbps"},
        {"1000", L"7.8Kbps"},         {"131072", L"1.0Mbps"}, {"2147483647", L"16.0Gbps"},
        {"99999999999", L"16.0Gbps"}, {"", L"0.0bps"},        {"12abc", L"96.0bps"},
        {"-1", L"-8.0bps"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(nvr::FormatBitRate(value), text) << value;
}

// Only the first status read succeeds; from the second on the recorder answers res=500. This
// separates two kinds of failure: a tick that fails keeps the rows and the timer, while a load
// that fails on entering the page prompts and leaves the timer off.
TEST_F(NvrCameraStatusPage, AFailedLoadStartsNoRefreshAndAFailedTickIsSilent) {
    recorder.SetTable(kStatusReadCode, kFirstStatus);
    recorder.SetAnswer(kStatusReadCode, QJsonObject{{"body", "res=500"}, {"from_request", 2}});
    recorder.SetTable(kInfoReadCode, {{"model", "QV-7101"}, {"firmware", "2.1"}});
    recorder.Start();
    RunSetup([this](QWidget* window) {
        Choose(window, kStatusRow);
        QWidget* page = ShownPage(window);
        const std::vector<QStringList> shown = ListRows(page, nvr::CCamStatus::kChannelListId);
        EXPECT_EQ(shown[0][1], "O");
        EXPECT_TRUE(Tick(page));
        // The second tick returns true only if the failed first one left the refresh running.
        EXPECT_TRUE(Tick(page));
        EXPECT_EQ(ListRows(page, nvr::CCamStatus::kChannelListId), shown);
        // Leaving stops it; coming back, the load fails, says so and starts nothing.
        Choose(window, "Information");
        Choose(window, kStatusRow);
        EXPECT_FALSE(Tick(page));
        EXPECT_EQ(ListRows(page, nvr::CCamStatus::kChannelListId), shown);
    });
    // The opening, two failed ticks and the failed return make four. The tick after the return
    // must not add a fifth.
    ExpectStatusReads(4);
    // Exactly one prompt, from the failed return; the two failed ticks add none.
    EXPECT_EQ(PromptTexts(), QStringList{Text(116)});
}

// How the window ends the refresh: by another row, and by every way of closing.
TEST_F(NvrCameraStatusPage, LeavingOrClosingStopsTheRefreshAndComingBackStartsIt) {
    recorder.SetTable(kStatusReadCode, kFirstStatus);
    recorder.SetTable(kInfoReadCode, {{"model", "QV-7101"}, {"firmware", "2.1"}});
    recorder.Start();
    RunSetup([this](QWidget* window) {
        Choose(window, kStatusRow);
        QWidget* page = ShownPage(window);
        EXPECT_TRUE(Tick(page));
        Choose(window, "Information");
        EXPECT_FALSE(Tick(page));
        Choose(window, kStatusRow);
        EXPECT_TRUE(Tick(page));
    });
    EXPECT_TRUE(prompts.empty());
    // Opening, tick, return and tick make four; the tick made while Information was shown reads
    // nothing. This check has to come before the closings below, because each of them opens the
    // page and reads again.
    ExpectStatusReads(4);

    const std::pair<const char*, std::function<void(QWidget*)>> closings[] = {
        {"OK", [](QWidget* window) { PressDialogButton(window, 1); }},
        {"Cancel", [](QWidget* window) { PressDialogButton(window, 2); }},
        {"the strip's close button",
         [](QWidget* window) {
             Press(window, 4);
             // Delivers the events still queued after the press, so that a close which was only
             // posted has happened before the caller ticks the page.
             QCoreApplication::sendPostedEvents();
         }},
    };
    for (const auto& [name, close] : closings) {
        SCOPED_TRACE(name);
        RunSetup([this, &close](QWidget* window) {
            Choose(window, kStatusRow);
            QWidget* page = ShownPage(window);
            close(window);
            // The tick comes after the closing but still inside the callback, where the page
            // pointer is at hand.
            EXPECT_FALSE(Tick(page));
        });
        // Shows that the button under test closed the window, so the stopped refresh is its doing.
        EXPECT_FALSE(closedByFixture);
    }
}

}  // namespace camera_status_page_test
