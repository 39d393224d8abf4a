// The camera search window over the registration page, against the
// simulated recorder: the four search requests, how results pile up, and
// registering the selected cameras (log-in asked once, marks, the channels
// they land in and the write that follows).

#include <QRegularExpression>
#include <QScopeGuard>
#include <QTreeWidget>

#include <chrono>

#include "tests/nvr/camera_fixture.h"
#include "tests/nvr/event_page_helpers.h"

#include "nvr/cameras/camera_search.h"
#include "tests/support/allocation_watch.h"
#include "tests/support/deadlines.h"

namespace cam_reg_test {

using nvrtest::FakeCamera;
using nvrtest::Pairs;

constexpr int kSearchCode = 1010201;
constexpr int kRegRead = 1010200;
constexpr int kRegWrite = 2010200;

Pairs Found(const std::string& name, const std::string& address, const std::string& port,
            const std::string& registered = "0") {
    return {{"name", name},      {"address", address},       {"port", port},
            {"eth_number", "2"}, {"registered", registered}, {"accessible", "1"}};
}

QJsonArray FoundJson(const std::vector<Pairs>& cameras) {
    return nvrtest::EntriesJson(cameras);
}

// Channel 1 holds the camera at 127.0.0.43, the others are free.
Pairs CamRegTable() {
    Pairs table;
    for (int n = 1; n <= 32; ++n) {
        const bool used = n == 1;
        const std::string ch = "ch" + std::to_string(n) + "_";
        const Pairs keys = {{"name", used ? "Gate" : ""},          {"model", used ? "G1" : ""},
                            {"address", used ? "127.0.0.43" : ""}, {"port", used ? "80" : "0"},
                            {"user", used ? "cam" : ""},           {"password", used ? "pw" : ""},
                            {"profile_token", used ? "P1" : ""},   {"profile_name", used ? "Main" : ""},
                            {"protocol", used ? "HTTP" : ""},      {"vendor", used ? "Acme" : ""},
                            {"accessible", used ? "1" : "0"},      {"eth_number", used ? "1" : "-1"}};
        for (const auto& [key, value] : keys)
            table.emplace_back(ch + key, value);
    }
    return table;
}

// A camera with a JPEG, an MPEG-4 and an H.264 profile, in that order.
FakeCamera ThreeProfileCamera(const std::string& address) {
    FakeCamera camera;
    camera.address = address;
    camera.device = {{"vendor", "Acme"}, {"model", "Dome 9"}, {"ptz_support", "0"}};
    camera.videoEncoders = {{{"token", "VE1"}, {"name", "J"}, {"codec", "JPEG"}},
                            {{"token", "VE2"}, {"name", "M"}, {"codec", "mpeg4"}},
                            {{"token", "VE3"}, {"name", "H"}, {"codec", "H264"}}};
    camera.profiles = {nvrtest::ProfileEntry("PJ", "Still", "", "", "VE1", "", ""),
                       nvrtest::ProfileEntry("PM", "Mid", "", "", "VE2", "", ""),
                       nvrtest::ProfileEntry("PH", "Best", "", "", "ve3", "", "")};
    return camera;
}

QTreeWidget* ResultList(QWidget* dialog) {
    return nvrtest::FindCtrl<QTreeWidget>(dialog, 1024);
}

QStringList ResultRows(QWidget* dialog) {
    QStringList rows;
    QTreeWidget* list = ResultList(dialog);
    for (int r = 0; list != nullptr && r < list->topLevelItemCount(); ++r) {
        QStringList texts;
        for (int c = 0; c < 5; ++c)
            texts << list->topLevelItem(r)->text(c);
        rows << texts.join(u'|');
    }
    return rows;
}

void SelectResults(QWidget* dialog, const std::vector<int>& rows) {
    QTreeWidget* list = ResultList(dialog);
    list->clearSelection();
    for (int row : rows)
        list->topLevelItem(row)->setSelected(true);
}

// Lets events run until the register button is usable again (20 s at most).
void WaitForRunEnd(QWidget* dialog) {
    const auto deadline = std::chrono::steady_clock::now() + testsupport::kWorkEnds;
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    } while (!nvrtest::Enabled(dialog, 30002) && std::chrono::steady_clock::now() < deadline);
    EXPECT_TRUE(nvrtest::Enabled(dialog, 30002)) << "the registration did not end";
}

class CamRegSearch : public nvrtest::NvrPageTest {
protected:
    void SetUp() override {
        NvrPageTest::SetUp();
        recorder.state["config"] = "total_ch=4\r\n";
        recorder.SetTable(kRegRead, CamRegTable());
        recorder.SetTable(1010100, {{"enable", "0"}});
    }
    // Opens the search from the registration page; script runs in it, Esc
    // closes it, then after runs on the page and Apply saves it.
    void RunSearch(const std::function<void(QWidget* dialog)>& script,
                   const std::function<void(QWidget* page)>& after = {}) {
        recorder.Start();
        RunSetup([&](QWidget* window) {
            Choose(window, registrationRow);
            QWidget* page = ShownPage(window);
            nvrtest::WhenModalOtherThan(window, [&](QWidget* dialog) {
                script(dialog);
                QTest::keyClick(dialog, Qt::Key_Escape);
            });
            Press(page, 1);
            rowsAfter.clear();
            auto* list = nvrtest::FindCtrl<QTreeWidget>(page, 1024);
            for (int r = 0; r < list->topLevelItemCount(); ++r)
                rowsAfter << list->topLevelItem(r)->text(1) + "|" + list->topLevelItem(r)->text(2);
            if (after) after(page);
            PressDialogButton(window, 3);
        });
    }
    std::vector<std::string> SearchLines() const {
        std::vector<std::string> lines;
        for (const auto& read : recorder.Reads(kSearchCode))
            lines.push_back(read.requestLine);
        return lines;
    }
    QStringList rowsAfter;
    // The registration page's row in the window's language.
    QString registrationRow = QStringLiteral("Camera Registration");
};

TEST_F(CamRegSearch, SearchesByModeAndPilesUpTheResults) {
    recorder.state["searches"] = QJsonObject{
        {"auto", FoundJson({Found("A", "127.0.0.41", "80"), Found("B", "127.0.0.42", "80")})},
        {"single", FoundJson({Found("A again", "127.0.0.41", "8080"), Found("a", "127.0.0.41", "80")})},
        {"location", FoundJson({})}};
    RunSearch([](QWidget* dialog) {
        Press(dialog, 30000);
        Press(dialog, 30000);  // the same cameras again
        EXPECT_EQ(ResultRows(dialog), (QStringList{"0001|A|127.0.0.41|X|O", "0002|B|127.0.0.42|X|O"}));
        nvrtest::Pick(dialog, 1052, 2);
        EXPECT_TRUE(nvrtest::FindCtrl(dialog, 1053)->isVisible());
        EXPECT_EQ(nvrtest::EditText(dialog, 1013), "80");
        nvrtest::TypeAddress(dialog, 1053, "127.0.0.41");
        Type(dialog, 1013, "8080");
        nvrtest::Pick(dialog, 1052, 3);  // a mode change sets the port back
        EXPECT_EQ(nvrtest::EditText(dialog, 1013), "80");
        EXPECT_FALSE(nvrtest::FindCtrl(dialog, 1053)->isVisible());
        nvrtest::Pick(dialog, 1052, 2);
        nvrtest::TypeAddress(dialog, 1053, "127.0.0.41");
        Type(dialog, 1013, "8080");
        Press(dialog, 30000);
        EXPECT_EQ(ResultRows(dialog), (QStringList{"0001|A|127.0.0.41|X|O", "0002|B|127.0.0.42|X|O",
                                                   "0003|A again|127.0.0.41|X|O"}));
        nvrtest::Pick(dialog, 1052, 1);
        Type(dialog, 1014, "Gate & yard=1");
        Press(dialog, 30000);  // no cameras: the rows stay
        nvrtest::Pick(dialog, 1052, 3);
        Type(dialog, 1012, "cams.example");
        Press(dialog, 30000);  // refused: nothing changes
        EXPECT_EQ(ResultRows(dialog).size(), 3);
        Press(dialog, 30001);
        EXPECT_EQ(ResultRows(dialog), QStringList());
    });
    const std::string head = "GET /setup.php?setup_code=1010201&mode=";
    EXPECT_EQ(SearchLines(),
              (std::vector<std::string>{head + "auto HTTP/1.0", head + "auto HTTP/1.0",
                                        head + "single&ip=127.0.0.41&port=8080 HTTP/1.0",
                                        head + "location&location=Gate%20%26%20yard%3d1 HTTP/1.0",
                                        head + "domain&url=cams.example&port=80 HTTP/1.0"}));
}

// More cameras than the dialog lists: a reply under the recorder's 16 MiB cap
// that names countless cameras, one that lists more than the list holds, and
// one whose cameras bring so many keys that the pieces read end inside the
// list. The list holds exactly the cameras read, with no blank rows, and the
// dialog says how many it shows, in bounded heap and time.
TEST_F(CamRegSearch, ASearchListsTheCamerasReadAndSaysHowMany) {
    const auto cutText = [](int shown) {
        return QStringLiteral(
                   "The recorder found more cameras than could be listed: the list shows %1 of them.")
            .arg(shown);
    };
    std::vector<Pairs> many;
    for (int n = 0; n < nvr::kMaxSearchCameras + 500; ++n)
        many.push_back(Found("C" + std::to_string(n),
                             "127.1." + std::to_string(n / 250) + "." + std::to_string(n % 250 + 1), "80"));
    // 100 cameras of 206 pieces each: the 16,384 pieces read end in camera 80's own extra keys.
    std::vector<Pairs> wide;
    for (int n = 0; n < 100; ++n) {
        Pairs camera = Found("W" + std::to_string(n), "127.2.0." + std::to_string(n + 1), "80");
        for (int k = 0; k < 200; ++k)
            camera.emplace_back("extra" + std::to_string(k), "1");
        wide.push_back(std::move(camera));
    }
    struct Case {
        const char* name;
        const std::vector<Pairs>* found;
        QJsonObject answer;
        int rows;
        QString firstRow;
    } cases[] = {
        {"99999999 announced, then 16 MB of pieces", &many,
         QJsonObject{{"body", "res=200&cam_count=99999999&"}, {"repeat", QJsonArray{"a&", 8000000}}}, 0, ""},
        {"1524 cameras listed", &many, QJsonObject{}, nvr::kMaxSearchCameras, "0001|C0|127.1.0.1|X|O"},
        {"100 cameras of 206 pieces", &wide, QJsonObject{}, 80, "0001|W0|127.2.0.1|X|O"},
    };
    // The reply, its tokens and the dialog's rows, against the gigabytes the whole reply took.
    constexpr size_t kMostHeapGrowth = 256u << 20;
    // Far above the 81 s the 16 MB reply and the rows took under the sanitizers beside busy loops.
    constexpr auto kListedWithin = std::chrono::minutes(5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.state["searches"] = QJsonObject{{"auto", FoundJson(*c.found)}};
        if (!c.answer.isEmpty()) recorder.SetAnswer(kSearchCode, c.answer);
        prompts.clear();
        RunSearch([&](QWidget* dialog) {
            const testsupport::AllocationWatch watch;
            const auto started = std::chrono::steady_clock::now();
            Press(dialog, 30000);
            EXPECT_LT(std::chrono::steady_clock::now() - started, kListedWithin);
            if (watch.MeasuresHeap()) {
                EXPECT_LT(watch.PeakGrowth(), kMostHeapGrowth);
            }
            const QStringList rows = ResultRows(dialog);
            EXPECT_EQ(rows.size(), c.rows);
            EXPECT_EQ(rows.value(0), c.firstRow);
            const QStringList blank = rows.filter(QRegularExpression(QStringLiteral("^\\d+\\|\\|\\|")));
            EXPECT_TRUE(blank.isEmpty()) << blank.join(u' ').toStdString();
            EXPECT_EQ(PromptTexts(), QStringList{cutText(c.rows)});
            // A second search finds the same cameras: the list shows as many of them and says so again.
            Press(dialog, 30000);
            EXPECT_EQ(ResultRows(dialog).size(), c.rows);
            EXPECT_EQ(PromptTexts(), (QStringList{cutText(c.rows), cutText(c.rows)}));
        });
        recorder.Stop();
        recorder.state.remove("answers");
    }
}

// The words that say the list is full come from the window's language, like its other texts.
TEST_F(CamRegSearch, TheFullListIsToldInTheWindowsLanguage) {
    auto* useLanguage = reinterpret_cast<void (*)(int)>(ProbeSymbol("NvrTest_UseLanguage"));
    ASSERT_NE(useLanguage, nullptr);
    const auto english = qScopeGuard([&] { useLanguage(0); });
    std::vector<Pairs> many;
    for (int n = 0; n < nvr::kMaxSearchCameras + 1; ++n)
        many.push_back(Found("C" + std::to_string(n),
                             "127.1." + std::to_string(n / 250) + "." + std::to_string(n % 250 + 1), "80"));
    recorder.state["searches"] = QJsonObject{{"auto", FoundJson(many)}};
    for (const int language : {4, 3, 9}) {
        SCOPED_TRACE(nvr::GetLanguageCode(language));
        nvr::CMultiLang lang;
        ASSERT_EQ(lang.LoadLanguage(platform::text::DecodeUtf8(nvrtest::ProgramFolderUtf8()), language), 1);
        const QString told = QString::fromStdWString(lang.GetString(523))
                                 .replace(QStringLiteral("%s"), QString::number(nvr::kMaxSearchCameras));
        useLanguage(language);
        registrationRow = QString::fromStdWString(lang.GetString(264));
        prompts.clear();
        RunSearch([&](QWidget* dialog) { Press(dialog, 30000); });
        recorder.Stop();
        EXPECT_EQ(PromptTexts(), QStringList{told});
        EXPECT_FALSE(told.contains(QStringLiteral("could be listed")));
    }
}

// A camera the recorder lists without an address is no camera to register:
// its row is refused at once, without a log-in and without a request, and
// the run goes on with the other rows.
TEST_F(CamRegSearch, ARowWithoutAnAddressIsNotRegistered) {
    nvrtest::AddCamera(recorder, ThreeProfileCamera("127.0.0.41"));
    recorder.state["searches"] =
        QJsonObject{{"auto", FoundJson({Found("Blank", "", "0"), Found("Hall", "127.0.0.41", "80")})}};
    int logins = 0;
    RunSearch([&logins](QWidget* dialog) {
        Press(dialog, 30000);
        // The one log-in this script meets, whichever run asks it.
        nvrtest::WhenModalOtherThan(dialog, [&logins](QWidget* login) {
            ++logins;
            Type(login, 1012, "cam");
            Type(login, 1013, "pw");
            Press(login, 3000);
        });
        SelectResults(dialog, {0});
        Press(dialog, 30002);
        WaitForRunEnd(dialog);
        EXPECT_EQ(logins, 0);
        EXPECT_EQ(ResultRows(dialog).value(0), "0001|Blank||X|O");
        SelectResults(dialog, {0, 1});
        Press(dialog, 30002);
        WaitForRunEnd(dialog);
        EXPECT_EQ(ResultRows(dialog), (QStringList{"0001|Blank||X|O", "0002|Hall|127.0.0.41|O|O"}));
    });
    EXPECT_EQ(logins, 1);
    EXPECT_EQ(rowsAfter.mid(0, 2), (QStringList{"Gate|127.0.0.43", "Hall|127.0.0.41"}));
    for (const auto& read : recorder.Reads(1010202))
        EXPECT_EQ(read.requestLine.find("cam_address=&"), std::string::npos) << read.requestLine;
    EXPECT_EQ(recorder.Reads(1010202).size(), 1u);
}

TEST_F(CamRegSearch, RegistersTheSelectedCamerasIntoFreeChannels) {
    nvrtest::AddCamera(recorder, ThreeProfileCamera("127.0.0.41"));
    FakeCamera bare = ThreeProfileCamera("127.0.0.42");
    bare.profiles.clear();  // no profiles: cannot be registered
    nvrtest::AddCamera(recorder, bare);
    recorder.state["searches"] =
        QJsonObject{{"auto", FoundJson({Found("Held", "127.0.0.43", "80"), Found("Hall", "127.0.0.41", "80"),
                                        Found("Bare", "127.0.0.42", "80")})}};
    int logins = 0;
    RunSearch([&logins](QWidget* dialog) {
        Press(dialog, 30000);
        EXPECT_EQ(ResultRows(dialog).value(0), "0001|Held|127.0.0.43|O|O");
        SelectResults(dialog, {0, 1, 2});
        nvrtest::WhenModalOtherThan(dialog, [&logins](QWidget* login) {
            ++logins;
            Type(login, 1012, "cam");
            Type(login, 1013, "pw");
            Press(login, 3000);
        });
        Press(dialog, 30002);
        WaitForRunEnd(dialog);
        EXPECT_EQ(ResultRows(dialog), (QStringList{"0001|Held|127.0.0.43|O|O", "0002|Hall|127.0.0.41|O|O",
                                                   "0003|Bare|127.0.0.42|X|O"}));
        EXPECT_TRUE(ResultList(dialog)->selectedItems().isEmpty());
    });
    EXPECT_EQ(logins, 1);
    EXPECT_EQ(rowsAfter, (QStringList{"Gate|127.0.0.43", "Hall|127.0.0.41", "|", "|"}));
    const auto write = recorder.LastWrite(kRegWrite);
    ASSERT_TRUE(write.has_value());
    const std::string channel2 =
        "&ch2_name=Hall&ch2_address=127.0.0.41&ch2_port=80&ch2_user=cam&ch2_password=pw&ch2_profile_token=PH"
        "&ch2_profile_name=Best&ch2_protocol=HTTP&ch2_vendor=Acme&ch2_model=Dome%209&ch2_eth_number=2&ch3_"
        "name=";
    EXPECT_NE(write->body.find(channel2), std::string::npos) << write->body;
}

TEST_F(CamRegSearch, TheStreamTableShowsWhatRegistrationRead) {
    FakeCamera camera = ThreeProfileCamera("127.0.0.41");
    camera.videoEncoders[2] = nvrtest::VideoEncoderEntry("VE3", "H", "3", "25");
    camera.profiles[2] = nvrtest::ProfileEntry("PH", "Best", "", "", "VE3", "", "");
    nvrtest::AddCamera(recorder, camera);
    recorder.state["searches"] = QJsonObject{{"auto", FoundJson({Found("Hall", "127.0.0.41", "80")})}};
    QStringList shown;
    RunSearch(
        [](QWidget* dialog) {
            Press(dialog, 30000);
            SelectResults(dialog, {0});
            nvrtest::WhenModalOtherThan(dialog, [](QWidget* login) {
                Type(login, 1012, "cam");
                Type(login, 1013, "pw");
                Press(login, 3000);
            });
            Press(dialog, 30002);
            WaitForRunEnd(dialog);
        },
        [&shown](QWidget* page) {
            auto* list = nvrtest::FindCtrl<QTreeWidget>(page, 1024);
            list->topLevelItem(1)->setSelected(true);
            QCoreApplication::sendPostedEvents();
            QWidget* table = nvrtest::EventTable(page, 1);
            for (const auto& [row, column] : {std::pair{0, 1}, std::pair{1, 1}, std::pair{2, 1}})
                shown << nvrtest::CellText(table, row, column) + " [" +
                             nvrtest::CellItems(table, row, column).join(u'|') + "]";
        });
    EXPECT_EQ(shown,
              (QStringList{"Best [Still|Mid|Best]", "h264 [jpeg|h264]", "1280x720 [1920x1080|1280x720]"}));
    // The profile detail and video encoders of the registration serve the
    // first showing; only the audio encoders are read for it.
    EXPECT_EQ(recorder.Reads(1010209).size(), 1u);
    EXPECT_EQ(recorder.Reads(1010205).size(), 1u);
    EXPECT_EQ(recorder.Reads(1010208).size(), 1u);
}

TEST_F(CamRegSearch, RefusalsStopAndCancel) {
    recorder.state["searches"] = QJsonObject{
        {"auto", FoundJson({Found("Held", "127.0.0.43", "80"), Found("Hall", "127.0.0.41", "80")})}};
    int logins = 0;
    RunSearch([this, &logins](QWidget* dialog) {
        Press(dialog, 30000);
        Press(dialog, 30002);  // nothing selected
        SelectResults(dialog, {0});
        Press(dialog, 30002);  // already registered: skipped without a log-in
        WaitForRunEnd(dialog);
        SelectResults(dialog, {1});
        Press(dialog, 30003);  // nothing running: only deselects
        EXPECT_TRUE(ResultList(dialog)->selectedItems().isEmpty());
        SelectResults(dialog, {1});
        nvrtest::WhenModalOtherThan(dialog, [&logins](QWidget* login) {
            ++logins;
            Press(login, 3001);
        });
        Press(dialog, 30002);
        WaitForRunEnd(dialog);
        EXPECT_EQ(ResultRows(dialog), (QStringList{"0001|Held|127.0.0.43|O|O", "0002|Hall|127.0.0.41|X|O"}));
        EXPECT_EQ(PromptTexts(), QStringList{Text(95)});
    });
    EXPECT_EQ(logins, 1);
    EXPECT_TRUE(recorder.Reads(1010202).empty());
    EXPECT_EQ(rowsAfter[1], "|");
}

TEST_F(CamRegSearch, NoFreeChannelIsSaid) {
    recorder.state["config"] = "total_ch=1\r\n";
    recorder.state["searches"] = QJsonObject{{"auto", FoundJson({Found("Hall", "127.0.0.41", "80")})}};
    RunSearch([this](QWidget* dialog) {
        Press(dialog, 30000);
        SelectResults(dialog, {0});
        Press(dialog, 30002);
        EXPECT_EQ(PromptTexts(), QStringList{Text(96)});
        EXPECT_TRUE(nvrtest::Enabled(dialog, 30002));
    });
}

}  // namespace cam_reg_test
