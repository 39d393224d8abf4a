// The page base through a small test page and a stand-in main dialog, against
// the simulated recorder: load, apply, compare and save, and what the
// recorder receives.

#include <QKeyEvent>
#include <QLineEdit>
#include <QtTest/QTest>

#include "nvr/core/base_main_dlg.h"
#include "nvr/core/setup_protocol.h"
#include "nvr/core/sub_setup.h"
#include "nvr/core/text.h"
#include "platform/ui/prompts.h"
#include "tests/nvr/nvr_fixture.h"

namespace nvrtest {
namespace sub_setup_test {

// Ids of the two edits in the test page's template. Type and GetDlgItemText reach the edits by
// them.
constexpr int kModelEdit = 1012;
constexpr int kDwellEdit = 1013;

// Shows "model" in an edit and sends what is typed there; "dwell" is checked.
class TestPage : public nvr::CSubSetup {
public:
    // The write code follows from the read code, so 1050200 is saved as 2050200. With replyCheck 0
    // the page takes an empty answer to a write as success, which a checked page does not.
    explicit TestPage(int readCode, int replyCheck = 1)
        : nvr::CSubSetup(ui::DialogTemplate{1039,
                                            "",
                                            200,
                                            100,
                                            {{kModelEdit, ui::Ctl::Edit, "", {10, 10, 100, 12}},
                                             {kDwellEdit, ui::Ctl::Edit, "", {10, 30, 100, 12}}}}),
          readCode_(readCode) {
        SetWriteCode(readCode + nvr::kWriteCodeOffset);
        SetReplyCheck(replyCheck);
    }
    // Fills the edits even when the read failed. With no table GetValue gives an empty text, so a
    // recorder that cannot be reached leaves them blank rather than showing old values.
    int LoadSetup() override {
        const int ok = ReadSetup(readCode_);
        SetDlgItemText(kModelEdit, QString::fromStdWString(nvr::ToWide(GetValue(std::string("model")))));
        SetDlgItemText(kDwellEdit, QString::fromStdWString(nvr::ToWide(GetValue(std::string("dwell")))));
        return ok;
    }
    // The dwell is judged before anything is stored, so a refused value returns 0 with the model
    // left out of the table as well.
    int ApplyControls() override {
        const std::string dwell = nvr::GetCtrlTextA(*this, kDwellEdit);
        // A recorder that sent no dwell leaves this edit empty, and an empty text must not be
        // judged then. The SetValue below adds nothing in that case, since it refuses keys the
        // recorder never sent.
        if (!GetValue(std::string("dwell")).empty() && !CheckDwellValue("dwell", dwell)) return 0;
        SetValue(L"dwell", dwell);
        SetValue(std::string("model"), nvr::GetCtrlTextW(*this, kModelEdit));
        return 1;
    }
    // setText emits textChanged but not textEdited, so code that listens only for the latter would
    // not notice this typing.
    void Type(int id, const QString& text) { Item<QLineEdit>(id)->setText(text); }

private:
    int readCode_;
};

// Answers prompts in place of a user for as long as the object lives. The constructor puts it in
// as the hook and the destructor puts the former one back, so nested recorders must end in reverse
// order.
class RecordingPrompts : public ui::PromptHook {
public:
    RecordingPrompts() { previous_ = ui::SetPromptHook(this); }
    ~RecordingPrompts() override { ui::SetPromptHook(previous_); }
    int MessageBox(const ui::MessageBoxRequest& request) override {
        // Only message boxes are recorded. Task dialogs are accepted and file dialogs cancelled
        // without leaving a trace in texts.
        texts.push_back(request.text);
        return ui::kIdOk;
    }
    int TaskDialog(const ui::TaskDialogRequest&) override { return ui::kIdOk; }
    int FileDialog(const ui::FileDialogRequest&, QString*) override { return ui::kIdCancel; }
    std::vector<QString> texts;

private:
    ui::PromptHook* previous_ = nullptr;
};

class SubSetupTest : public NvrTest {
protected:
    // Called after a test has set its tables and answers. The log-in given to the dialog has to
    // match the account of the recorder.
    void StartRecorder() {
        recorder.SetAccount("admin", "1234");
        recorder.Start();
        main.SetRecorder(recorder.Host(), recorder.Port(), "admin", "1234");
        // Loads the strings that the dwell test compares its prompt with. ASSERT leaves only this
        // function, so the calling test goes on even if the language could not be loaded.
        ASSERT_EQ(main.Lang().LoadLanguage(L"", nvr::kEnglish), 1);
    }
    // A member of the fixture, so it outlives the pages: they are locals of the test body and are
    // destroyed before it.
    nvr::CBaseMainDlg main{ui::DialogTemplate{1000, "NVR", 400, 300, {}, 0}};
};

TEST_F(SubSetupTest, LoadEditAndSaveSendTheRepliedKeysInOrder) {
    recorder.SetTable(1050200, {{"model", "QV 7101"}, {"firmware", "2.1"}, {"title", "caf\u00e9"}});
    StartRecorder();
    TestPage page(1050200);
    page.Create(&main);
    ASSERT_EQ(page.LoadSetup(), 1);
    EXPECT_EQ(page.GetDlgItemText(kModelEdit), "QV 7101");
    // Keys are found whatever their letter case, and the value is held as UTF-8: the accented
    // letter is the two bytes c3 a9.
    EXPECT_EQ(page.GetLoadedValue("TITLE"), "caf\xc3\xa9");
    EXPECT_EQ(page.IsModified(), 0);

    page.Type(kModelEdit, "Lobby 100%+");
    ASSERT_EQ(page.ApplyControls(), 1);
    EXPECT_EQ(page.IsModified(), 1);
    EXPECT_EQ(page.SetValue(std::string("extra"), std::string("1")), 0);  // the recorder never sent it
    // The wide, upper-case key finds the same entry, and the query below still sends the key in
    // the recorder's spelling.
    EXPECT_EQ(page.SetValue(L"FIRMWARE", L"2.2"), 1);
    std::string query;
    page.BuildQuery(query);
    // The keys keep the order of the reply, after the write code. The space becomes %20, "%"
    // becomes %25 and "+" becomes %2b, while the accented letter is escaped byte by byte. The
    // refused "extra" does not appear.
    EXPECT_EQ(query, "setup_code=2050200&model=Lobby%20100%25%2b&firmware=2.2&title=caf%c3%a9");

    EXPECT_EQ(page.SaveSetup(), 200);
    // A successful save makes the saved values the loaded ones, so the page counts as unchanged
    // without another load.
    EXPECT_EQ(page.IsModified(), 0);
    const auto write = recorder.LastWrite(2050200);
    ASSERT_TRUE(write);
    EXPECT_EQ(write->requestLine, "POST /setup.php HTTP/1.0");
    // The body sent must be the text BuildQuery gave, although the save reads the recorder once
    // more before it writes.
    EXPECT_EQ(write->body, query);
    EXPECT_EQ(write->user, "admin");

    // The recorder stored it: the next load shows it.
    ASSERT_EQ(page.LoadSetup(), 1);
    // Shows that "%" and "+" survive escaping, storing and loading again.
    EXPECT_EQ(page.GetDlgItemText(kModelEdit), "Lobby 100%+");
    EXPECT_EQ(page.GetLoadedValue("firmware"), "2.2");
    // The load, the read just before the write, and the next load.
    EXPECT_EQ(recorder.Reads(1050200).size(), 3u);
    EXPECT_EQ(recorder.Reads(1050200)[0].requestLine, "GET /setup.php?setup_code=1050200 HTTP/1.0");
}

// What a checked save gives for each answer, and whether the page stays modified.
TEST_F(SubSetupTest, CheckedSavesJudgeTheReply) {
    // The result is the number after "res=", whatever the letter case and whatever follows it. An
    // empty body gives 0 and a dropped connection -1, and neither counts as saved.
    struct Case {
        int readCode;
        QJsonObject answer;
        int result;
        int stillModified;
    } cases[] = {
        {1040100, {{"body", "res=200"}}, 200, 0},
        {1040200, {{"body", "RES=200"}}, 200, 0},
        {1040300, {{"body", "res=200&x=1"}}, 200, 0},
        {1040400, {{"body", "res=500"}}, 500, 1},
        {1040500, {{"body", "res=401"}, {"status", 401}}, 401, 1},
        {1040600, {{"body", ""}}, 0, 1},
        {1040700, {{"drop", true}}, -1, 1},
    };
    // One recorder serves all cases, so each has a read code of its own and its answer is tied to
    // the write code belonging to it.
    for (const Case& c : cases) {
        recorder.SetTable(c.readCode, {{"model", "old"}});
        recorder.SetAnswer(c.readCode + nvr::kWriteCodeOffset, c.answer);
    }
    StartRecorder();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.readCode);
        TestPage page(c.readCode);
        page.Create(&main);
        ASSERT_EQ(page.LoadSetup(), 1);
        page.Type(kModelEdit, "new");
        ASSERT_EQ(page.ApplyControls(), 1);
        EXPECT_EQ(page.SaveSetup(), c.result);
        EXPECT_EQ(page.IsModified(), c.stillModified);
        // Only a successful save moves the new value into the loaded table. After a failure "old"
        // stays there, which keeps the page modified so that the save can be tried again.
        EXPECT_EQ(page.GetLoadedValue("model"), c.stillModified ? "old" : "new");
        // The write did reach the recorder, even where it dropped the connection instead of
        // answering.
        EXPECT_TRUE(recorder.LastWrite(c.readCode + nvr::kWriteCodeOffset));
    }
}

// A page whose reply check is off still hears the recorder out: an error
// status or code, or no answer (a write that moves nothing), is not saved;
// an answer without a body is.
TEST_F(SubSetupTest, UncheckedSavesAreJudgedByStatusAndBody) {
    // The second case shows that the HTTP status outranks the body: status 500 with "res=200"
    // gives 500. The last one gives 200, where a page with the check on gets 0 for the same empty
    // body.
    struct Case {
        const char* name;
        QJsonObject answer;
        int result;
    } const cases[] = {
        {"dropped", QJsonObject{{"drop", true}}, -1},
        {"500 with a success body", QJsonObject{{"status", 500}, {"body", "res=200"}}, 500},
        {"res=500", QJsonObject{{"body", "res=500"}}, 500},
        {"an empty body", QJsonObject{{"body", ""}}, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share their setup codes, so each needs a new recorder to keep answers and
        // recorded writes apart.
        NvrRecorder device;
        device.SetTable(1040100, {{"ip", "10.0.0.1"}});
        device.SetAnswer(2040100, c.answer);
        device.Start();
        main.SetRecorder(device.Host(), device.Port(), "", "");
        TestPage page(1040100, 0);
        page.Create(&main);
        ASSERT_EQ(page.Load(), 1);
        // Set in the table directly, because the test page has no edit for this key.
        page.SetValue(std::string("ip"), std::string("10.0.0.2"));
        EXPECT_EQ(page.SaveSetup(), c.result);
        EXPECT_EQ(page.IsModified(), c.result == 200 ? 0 : 1);
        // Recorded for every case, the dropped one included, so the differing results come from
        // the answer alone.
        EXPECT_EQ(device.LastWrite(2040100)->body, "setup_code=2040100&ip=10.0.0.2");
    }
}

// Leaves the recorder for the one at moveTo once saved.
class MovingPage : public TestPage {
public:
    // The reply check is off for this page. It keeps only a reference to the other recorder, which
    // therefore has to outlive it.
    MovingPage(int readCode, const NvrRecorder& moveTo) : TestPage(readCode, 0), moveTo_(moveTo) {}
    // Tells the save where the recorder is to be found afterwards. It is asked for host and port
    // at that time, so the other recorder must be running by then.
    bool MovesRecorder(std::string& host, int& port) const override {
        host = moveTo_.Host();
        port = moveTo_.Port();
        return true;
    }

private:
    const NvrRecorder& moveTo_;
};

// The log-in check, the facts of "/config.txt" (lines), an unchecked write's
// answer and the read at the new place after a save that moved the recorder
// all take the pages' piece limit: a reply of one piece more is a failure.
TEST_F(SubSetupTest, EveryRecorderReadTakesThePagesPieceLimit) {
    const int most = static_cast<int>(nvr::kMaxReplyPieces);
    // The first pass is exactly at the limit and must work everywhere. The second has one piece
    // more and must fail everywhere.
    for (const int pieces : {most, most + 1}) {
        SCOPED_TRACE(pieces);
        const bool within = pieces == most;
        // "res=200" and pieces - 1 more.
        const QJsonObject answer{{"body", "res=200"}, {"repeat", QJsonArray{"&a", pieces - 1}}};
        NvrRecorder device;
        device.SetAnswer(nvr::kLoginCheckCode, answer);
        // The reads at the old place stay small, so both loads succeed in either pass and only the
        // reply under test is near the limit.
        device.SetTable(1040100, {{"ip", "10.0.0.1"}});
        device.SetAnswer(2040100, answer);
        device.SetTable(1040200, {{"ip", "10.0.0.1"}});
        // The write that moves the recorder gets no answer, so the outcome hangs on the read at
        // the new place.
        device.SetAnswer(2040200, QJsonObject{{"drop", true}});
        std::string config = "total_ch=4\r\n";
        // Counts from 1 because the total_ch line is already the first piece: the text ends up
        // with exactly as many lines as pieces.
        for (int i = 1; i < pieces; ++i)
            config += "k" + std::to_string(i) + "=1\r\n";
        device.state["config"] = QString::fromStdString(config);
        device.Start();
        NvrRecorder moved;
        moved.SetAnswer(1040200, answer);
        moved.Start();
        main.SetRecorder(device.Host(), device.Port(), "", "");

        EXPECT_EQ(main.CheckLogin("admin", "1234"), within ? 1 : 0);
        // Above the limit the count is 16 although the first line says 4: the facts are not taken
        // from part of a reply.
        EXPECT_EQ(main.ReadConfigFacts().channelCount, within ? 4 : 16);

        TestPage unchecked(1040100, 0);
        unchecked.Create(&main);
        ASSERT_EQ(unchecked.Load(), 1);
        unchecked.SetValue(std::string("ip"), std::string("10.0.0.2"));
        // One piece too many counts as a failed transport, even though the reply begins with
        // "res=200" and this page does not check replies.
        EXPECT_EQ(unchecked.SaveSetup(), within ? nvr::kReplyOk : nvr::kTransportFailed);

        // Has to come after the other checks, since a successful save points the main dialog at
        // the other recorder. The next pass sets it back with SetRecorder.
        MovingPage moving(1040200, moved);
        moving.Create(&main);
        ASSERT_EQ(moving.Load(), 1);
        moving.SetValue(std::string("ip"), std::string("10.0.0.2"));
        EXPECT_EQ(moving.SaveSetup(), within ? nvr::kReplyOk : nvr::kTransportFailed);
        // The window follows the recorder only once it answered at its new place.
        EXPECT_EQ(main.Port(), within ? moved.Port() : device.Port());
        // One read at the new place in either pass: a reply that is too long is not asked for
        // again.
        EXPECT_EQ(moved.Reads(1040200).size(), 1u);
    }
}

TEST_F(SubSetupTest, APageWithoutWriteCodeSendsNothing) {
    recorder.SetTable(1050100, {{"model", "QV-7101"}});
    StartRecorder();
    TestPage page(1050100);
    // Overrides the write code set by the constructor. With 0 the save reports 200 although a
    // value was changed.
    page.SetWriteCode(0);
    page.Create(&main);
    ASSERT_EQ(page.LoadSetup(), 1);
    page.SetValue(std::string("model"), std::string("changed"));
    EXPECT_EQ(page.SaveSetup(), 200);
    // Not even the read that otherwise comes just before a write is made.
    EXPECT_EQ(recorder.Requests().size(), 1u);  // the load only
}

TEST_F(SubSetupTest, FailedLoads) {
    recorder.SetTable(1050100, {{"model", "QV-7101"}});
    recorder.SetAnswer(1050300, QJsonObject{{"body", "res=404&model=x"}});
    StartRecorder();
    TestPage refused(1050300);
    refused.Create(&main);
    EXPECT_EQ(refused.LoadSetup(), 0);
    // An error reply that can still be split fills the loaded table but leaves no current one. The
    // values can be looked at, yet there is nothing to edit, and the page does not count as
    // modified.
    ASSERT_TRUE(refused.LoadedTable());
    EXPECT_EQ(refused.GetLoadedValue("model"), "x");
    EXPECT_FALSE(refused.CurrentTable());
    EXPECT_EQ(refused.IsModified(), 0);

    // The main dialog still points at the stopped recorder, so the page below meets a connection
    // that fails and not an error reply.
    recorder.Stop();
    TestPage unreachable(1050100);
    unreachable.Create(&main);
    EXPECT_EQ(unreachable.LoadSetup(), 0);
    // Unlike after the refused load, there is no loaded table at all, because no reply came.
    EXPECT_FALSE(unreachable.LoadedTable());
    EXPECT_EQ(unreachable.GetValue(std::string("model")), "");
    // The same result as for a write whose connection was dropped.
    EXPECT_EQ(unreachable.SaveSetup(), -1);
}

TEST(SubSetupParse, RepliesReplaceTheTablesAsTheRulesSay) {
    // No fixture does it here, and Qt needs its application object before a widget is made.
    guitest::App();
    TestPage page(1050100);
    // Parsing and building a query need neither a main dialog nor a recorder.
    page.Create(nullptr);
    EXPECT_FALSE(page.LoadedTable());
    EXPECT_FALSE(page.CurrentTable());

    ASSERT_EQ(page.ParseReply("res=200&a=1&b=x"), 1);
    std::string query;
    page.BuildQuery(query);
    // "res" is the recorder's verdict and is not sent back.
    EXPECT_EQ(query, "setup_code=2050100&a=1&b=x");
    // The same keys in another order: the new order rules.
    ASSERT_EQ(page.ParseReply("res=200&b=y&&a=2&"), 1);
    page.BuildQuery(query);
    EXPECT_EQ(query, "setup_code=2050100&b=y&a=2");
    // Three entries, because "res" stays in the loaded table beside b and a, though the query
    // leaves it out.
    EXPECT_EQ(page.LoadedTable()->size(), 3u);

    // No piece at all: both tables stay.
    EXPECT_EQ(page.ParseReply("&&"), 0);
    EXPECT_EQ(page.GetValue(std::string("a")), "2");
    // A letter case change alone is not a change.
    page.SetValue(std::string("b"), std::string("Y"));
    EXPECT_EQ(page.IsModified(), 0);
    page.SetValue(std::string("b"), std::string("z"));
    EXPECT_EQ(page.IsModified(), 1);

    // A reply of its own, not the page's: the tables stay.
    nvr::CStrListA list;
    std::unique_ptr<nvr::TokenTable> table;
    // The result goes into the list and table handed in. The page's own b is still "z" at the end
    // of this block.
    EXPECT_EQ(page.SplitReply("res=200&c=3", list, table), 1);
    EXPECT_EQ(nvr::TokenTableGet(table.get(), std::string("C")), "3");
    EXPECT_EQ(page.SplitReply("res=500&c=3", list, table), 0);
    // The refused reply clears the table from the call before, so a caller cannot go on with old
    // values.
    EXPECT_FALSE(table);
    EXPECT_EQ(page.GetValue(std::string("b")), "z");

    ASSERT_EQ(page.ParseReply("res=200"), 1);
    page.BuildQuery(query);
    // A reply with nothing but its verdict counts as a success and empties the page: the keys of
    // the earlier replies are gone and the unsaved "z" with them.
    EXPECT_EQ(query, "setup_code=2050100");
    EXPECT_EQ(page.IsModified(), 0);

    EXPECT_EQ(page.ParseReply("res=404&a=1"), 0);
    EXPECT_EQ(page.GetLoadedValue("a"), "1");
    // After an error reply the key can still be read from the loaded table, but SetValue returns 0
    // because there is no current table to change.
    EXPECT_FALSE(page.CurrentTable());
    EXPECT_EQ(page.SetValue(std::string("a"), std::string("2")), 0);
}

TEST_F(SubSetupTest, DwellValuesOutside3To180ShowString102) {
    recorder.SetTable(1030100, {{"model", "x"}, {"dwell", "5"}});
    StartRecorder();
    TestPage page(1030100);
    page.Create(&main);
    ASSERT_EQ(page.LoadSetup(), 1);
    RecordingPrompts prompts;
    // Both ends of the range are allowed: 3 and 180 pass without a prompt.
    for (const char* good : {"3", "180"})
        EXPECT_EQ(page.CheckDwellValue("dwell", good), 1) << good;
    EXPECT_TRUE(prompts.texts.empty());
    // Just outside either end, and a text that is no number. Each is refused with a prompt of its
    // own, hence the three texts expected below.
    for (const char* bad : {"2", "181", "abc"})
        EXPECT_EQ(page.CheckDwellValue("dwell", bad), 0) << bad;
    ASSERT_EQ(prompts.texts.size(), 3u);
    EXPECT_EQ(prompts.texts[0].toStdWString(), main.GetString(nvr::kDwellValueString));
    // Without this check, two empty strings would pass the comparison above if the language held
    // no such text.
    EXPECT_FALSE(prompts.texts[0].isEmpty());

    // ApplyControls refuses the bad value and keeps it out of the table.
    page.Type(kDwellEdit, "200");
    EXPECT_EQ(page.ApplyControls(), 0);
    EXPECT_EQ(page.GetValue(std::string("dwell")), "5");
}

// Only a value the user typed is judged: the recorder's own out-of-range
// dwell, left as shown, goes back as it came; typed, it is refused.
TEST_F(SubSetupTest, AnUntouchedDwellOutsideTheRangeIsNotJudged) {
    // Both values would show any tidying on the way through the edits: the model has spaces around
    // it, and the dwell is below 3 and not a whole number.
    recorder.SetTable(1030100, {{"model", " x "}, {"dwell", "2.5"}});
    StartRecorder();
    TestPage page(1030100);
    page.Create(&main);
    ASSERT_EQ(page.Load(), 1);
    RecordingPrompts prompts;
    EXPECT_EQ(page.ApplyControls(), 1);
    EXPECT_EQ(page.GetValue(std::string("dwell")), "2.5");
    EXPECT_EQ(page.GetValue(std::string("model")), " x ");
    // Follows from the two checks above: had the spaces or the fraction been altered, opening and
    // applying the page would already count as a change.
    EXPECT_EQ(page.IsModified(), 0);
    page.Type(kDwellEdit, "-1");
    EXPECT_EQ(page.ApplyControls(), 0);
    // Typing the loaded value again is accepted, so what counts is whether the text differs from
    // the recorder's, not whether the edit was touched.
    page.Type(kDwellEdit, "2.5");
    EXPECT_EQ(page.ApplyControls(), 1);
    // The one prompt is for "-1". Both times 2.5 was applied, nothing was said.
    EXPECT_EQ(prompts.texts.size(), 1u);
}

TEST(SubSetupKeys, EnterAndEscapeNeitherPressNorClose) {
    guitest::App();
    nvr::CBaseMainDlg main(ui::DialogTemplate{1000, "NVR", 400, 300, {}, 0});
    main.Create();
    TestPage page(1050100);
    page.Create(&main);
    // The page has to be visible first, or the isVisible checks below would prove nothing.
    page.show();
    // Return on the main block and Enter on the keypad are different keys in Qt, so both are
    // tried.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        QTest::keyClick(&page, key);
        EXPECT_TRUE(page.isVisible()) << key;
        // The page must not pass the key on so that the main dialog closes in its place.
        EXPECT_TRUE(main.isVisible()) << key;
    }
}

TEST(SubSetupBusy, TheBusyFlagShowsTheWaitCursor) {
    guitest::App();
    TestPage page(1050100);
    page.Create(nullptr);
    page.SetBusy(1);
    EXPECT_EQ(page.Busy(), 1);
    // cursor() gives the cursor of the page itself and not an override set for the whole
    // application, so the flag has to act on this widget.
    EXPECT_EQ(page.cursor().shape(), Qt::WaitCursor);
    page.SetBusy(0);
    EXPECT_EQ(page.cursor().shape(), Qt::ArrowCursor);
}

}  // namespace sub_setup_test
}  // namespace nvrtest
