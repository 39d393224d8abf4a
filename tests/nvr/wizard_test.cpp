// The setup wizard through a KWM_WizCreate handle: its frame and step labels,
// Next saving a changed step and moving on whatever the save gave, Back
// reloading the previous step, Finish and Cancel, and what the host is told.
// The probe page stands in for one step where a test needs a page it edits.

#include <gtest/gtest.h>

#include <QImage>

#include "tests/nvr/nvr_page_fixture.h"
#include "tests/nvr/probe_page.h"
#include "tests/nvr/share_fields.h"

namespace wizard_test {

using nvrtest::FindCtrl;
using nvrtest::HostCall;
using nvrtest::NvrPageTest;

// Values of the corvexaCtrlId property on the wizard's own buttons. Button compares against them,
// and PressDialogButton is given the same ids.
constexpr int kBack = 1;
constexpr int kNext = 2;
constexpr int kFinish = 3;
constexpr int kCancel = 4;
// Kinds given to useProbePage, which puts the probe page in place of the step of that kind. As the
// tests walk the wizard, date and time is step 0, camera registration step 2 and storage step 3.
constexpr int kDateTimeKind = 36;
constexpr int kCameraRegistrationKind = 8;
constexpr int kStorageKind = 10;
// Codes of the reads the real steps make, as in GET /setup.php?setup_code=1050300. The tests set a
// recorder's table under the code and count the reads of it.
constexpr int kDateTimeReadCode = 1050300;
constexpr int kStorageReadCode = 1020100;
constexpr int kEasyInstallReadCode = 1010100;
// What the probe page sends once its name is changed from "Lobby" to "Hall", with mode left at the
// loaded 1. It is the body of the POST, and also the query part of what the host is told.
constexpr char kProbeBody[] = "setup_code=2077700&name=Hall&mode=1";
// Window coordinates, one point for each step from 0 to 3, 40 pixels apart. BoxedStep samples the
// point itself and another 3 pixels further in and down.
const QPoint kStepLabels[] = {{20, 50}, {20, 90}, {20, 130}, {20, 170}};

QColor PixelAt(const QImage& image, QPoint at) {
    return image.pixelColor(at);
}

// The step whose label is boxed (-1: none, -2: more than one).
int BoxedStep(QWidget* window) {
    // The window is rendered to an image once and all four labels are sampled from that one
    // picture, so the answer describes a single moment. The colours compared are exact, with no
    // tolerance.
    const QImage image = window->grab().toImage();
    int boxed = -1;
    for (int step = 0; step < 4; ++step) {
        const QPoint at = kStepLabels[step];
        // Both samples must match: the first colour at the point and the second 3 pixels inside
        // it. One match alone does not count as a box.
        if (PixelAt(image, at) != QColor(129, 139, 151) ||
            PixelAt(image, at + QPoint(3, 3)) != QColor(71, 88, 108))
            continue;
        // The first box found stores its step and a second turns it into -2. A third keeps -2,
        // because -2 is not -1 either. With boxes on steps 0 and 2 the value goes -1, 0, -2.
        boxed = boxed == -1 ? step : -2;
    }
    return boxed;
}

// Looks at direct children only, so a control with the same id inside a step's page is not taken
// for a wizard button. Hidden buttons are found too, which lets a test check that Finish is there
// but not visible. Null when no child has the id.
QWidget* Button(QWidget* window, int id) {
    for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->property("corvexaCtrlId").isValid() && child->property("corvexaCtrlId").toInt() == id)
            return child;
    // Callers that go on to use the result without a check rely on the button being there. The
    // first test asserts each of the four before it reads their places.
    return nullptr;
}

class NvrWizard : public NvrPageTest {
protected:
    // Every step reads: a step whose read fails is told.
    void SetUp() override {
        NvrPageTest::SetUp();
        recorder.state["any_read"] = true;
    }
    void TearDown() override {
        // Takes back the kind a test chose, so the next test gets the real pages. The null check
        // matters because TearDown also runs when SetUp stopped at a fatal failure, perhaps before
        // the pointer was set.
        if (useProbePage != nullptr) useProbePage(0);
        NvrPageTest::TearDown();
    }
    // The probe page as the step of that kind, holding "Lobby".
    void StartWithProbeAt(int kind) {
        // The kind is chosen and the table filled before the recorder starts and before the wizard
        // opens, so the step's first load already finds "Lobby" and mode 1.
        useProbePage(kind);
        recorder.SetTable(nvrprobe::kReadCode, {{"name", "Lobby"}, {"mode", "1"}});
        recorder.Start();
    }
    // Next n times, each step shown before the next press.
    static void PressNext(QWidget* window, int times) {
        // From the first step, n presses lead to step n, so 3 reaches the last one. Nothing here
        // checks the arrival: callers do that with BoxedStep or PageClass where it matters.
        for (int i = 0; i < times; ++i)
            PressDialogButton(window, kNext);
    }
    // The class name from the page's meta object, with its namespace, such as "nvr::CRecFormat".
    // Without a shown page it is a null string, so a comparison fails instead of crashing.
    static QString PageClass(QWidget* window) {
        QWidget* page = ShownPage(window);
        return page != nullptr ? page->metaObject()->className() : QString();
    }
    // Every POST the device received: its request line and body.
    static std::vector<std::string> Posts(const nvrtest::NvrRecorder& device) {
        std::vector<std::string> bodies;
        // rfind with position 0 can match only at the start, so this is a prefix test. An entry
        // reads "POST /setup.php HTTP/1.0 " followed by the body, the same form in which the tests
        // build the text they expect.
        for (const nvrtest::RecordedRequest& r : device.Requests())
            if (r.requestLine.rfind("POST", 0) == 0) bodies.push_back(r.requestLine + " " + r.body);
        return bodies;
    }
};

TEST_F(NvrWizard, OpensInTheMainFrameWithTheDateStepLoadedAndBoxed) {
    recorder.state["config"] = "customer=tarvo\r\ntotal_ch=8\r\noptions=NOARCHIVE UNMOUNTBUTTON\r\n";
    recorder.SetTable(kDateTimeReadCode, {{"tzone", "1"}});
    recorder.Start();
    const int opened = RunWizard([this](QWidget* window) {
        EXPECT_EQ(window->windowTitle(), Text(363));
        EXPECT_EQ(window->size(), QSize(1011, 684));
        EXPECT_EQ(PageClass(window), "nvr::CSysDateTime");
        EXPECT_EQ(BoxedStep(window), 0);
        // Next and Finish share one place, (725, 640), and at most one of them is visible at a
        // time. On this first step it is Next.
        const std::pair<int, QPoint> buttons[] = {
            {kBack, {605, 640}}, {kNext, {725, 640}}, {kFinish, {725, 640}}, {kCancel, {885, 640}}};
        for (const auto& [id, at] : buttons) {
            QWidget* button = Button(window, id);
            ASSERT_NE(button, nullptr) << id;
            EXPECT_EQ(button->pos(), at) << id;
            EXPECT_EQ(button->isVisible(), id != kFinish) << id;
        }
        // The tree only places the left panel.
        QWidget* tree = FindCtrl(window, 1000);
        ASSERT_NE(tree, nullptr);
        EXPECT_FALSE(tree->isVisible());
        // Sample points are chosen on bare background, away from labels and buttons, so each one
        // tells which panel, if any, covers that spot.
        const QImage image = window->grab().toImage();
        EXPECT_EQ(PixelAt(image, {5, 660}), QColor(20, 20, 20));
        EXPECT_EQ(PixelAt(image, {12, 400}), QColor(83, 83, 83));   // the left panel
        EXPECT_EQ(PixelAt(image, {400, 626}), QColor(83, 83, 83));  // the page panel, below the page
        EXPECT_EQ(PixelAt(image, {240, 400}), QColor(20, 20, 20));  // between them
        // Back on the first step stays there and reads nothing.
        PressDialogButton(window, kBack);
        EXPECT_EQ(BoxedStep(window), 0);
    });
    // The callback returns with the wizard still open, so it is the fixture that closes it. Tests
    // in which the wizard ends by itself expect closedByFixture to be false.
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(closedByFixture);
    const std::vector<nvrtest::RecordedRequest> requests = recorder.Requests();
    // The exact count carries the check on Back: a reload of the first step would have added a
    // third request. It is an assertion because the entries are indexed below.
    ASSERT_EQ(requests.size(), 2u);
    // The facts are read with the account, so a recorder that requires it answers.
    EXPECT_EQ(requests[0].requestLine, "GET /config.txt HTTP/1.0");
    EXPECT_EQ(requests[0].user, std::optional<std::string>(nvrtest::kNvrUser));
    EXPECT_EQ(requests[0].password, std::optional<std::string>(nvrtest::kNvrPassword));
    EXPECT_EQ(requests[1].requestLine, "GET /setup.php?setup_code=1050300 HTTP/1.0");
    EXPECT_TRUE(prompts.empty());
    EXPECT_TRUE(hostCalls().empty());
}

// One save through Next: what is typed and answered, then what must come of it on the wire, at the
// host and in front of the user. An empty list means that none of that kind may appear.
struct NextCase {
    const char* name;
    const char* typed;        // into the probe step; nullptr: left as loaded
    QJsonObject writeAnswer;  // the recorder's answer to the write; empty: its own
    // What the host's callback returns when it is told something. It has no effect in cases where
    // the host is not called.
    int hostAnswer;
    std::vector<std::string> posts;
    std::vector<HostCall> told;
    QStringList prompts;
};

TEST_F(NvrWizard, NextSavesAChangedStepAndMovesOnWhateverTheSaveGave) {
    // The same body is expected in two forms: the host is told it as a query behind "/setup.php?",
    // while the recorder receives it as the body of a POST to /setup.php.
    const std::string query = std::string("/setup.php?") + kProbeBody;
    const std::string post = std::string("POST /setup.php HTTP/1.0 ") + kProbeBody;
    const NextCase cases[] = {
        {"unchanged: nothing is sent", nullptr, {}, 1, {}, {}, {}},
        {"saved: the host hears the query, and its 0 does not close the wizard",
         "Hall",
         {},
         0,
         {post},
         {HostCall{2, query, "", "", true, true, 0, 7}},
         {}},
        {"refused credential: the host hears the account it gave and the user string 94, no log-in is asked",
         "Hall",
         QJsonObject{{"body", "res=401"}},
         1,
         {post},
         {HostCall{1, "admin", "1234", "YWRtaW46MTIzNA==", false, false, 0, 7}},
         {Text(94)}},
        {"failed: string 94", "Hall", QJsonObject{{"body", "res=500"}}, 1, {post}, {}, {Text(94)}},
        {"the page's own check refuses: nothing changed, nothing sent",
         nvrprobe::kRefusedText,
         {},
         1,
         {},
         {},
         {nvrprobe::kRefusalMessage}},
    };
    // The probe stands in as the first step, so it is the page shown as soon as the wizard opens
    // and no case has to walk to it.
    useProbePage(kDateTimeKind);
    for (const NextCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Prompts and host calls gather in the fixture across the cases. Without clearing them, a
        // later case would count those of an earlier one.
        prompts.clear();
        hostCalls().clear();
        hostAnswer() = c.hostAnswer;
        // A new recorder for each case starts with no requests and with "Lobby" again. One shared
        // by all would still hold the "Hall" saved by the second case, and typing it again would
        // change nothing.
        nvrtest::NvrRecorder device;
        device.state["any_read"] = true;
        device.SetAccount(nvrtest::kNvrUser, nvrtest::kNvrPassword);
        device.SetTable(nvrprobe::kReadCode, {{"name", "Lobby"}, {"mode", "1"}});
        // An empty object leaves the recorder's own answer to the write in place, as in the saved
        // case. Otherwise the result given here, such as res=500, is sent back.
        if (!c.writeAnswer.isEmpty()) device.SetAnswer(nvrprobe::kWriteCode, c.writeAnswer);
        device.Start();
        RunWizardOn(device, [&c](QWidget* window) {
            QWidget* page = ShownPage(window);
            EXPECT_EQ(FindCtrl<QLineEdit>(page, nvrprobe::kEditId)->text(), "Lobby");
            if (c.typed != nullptr) Type(page, nvrprobe::kEditId, c.typed);
            PressDialogButton(window, kNext);
            EXPECT_EQ(BoxedStep(window), 1);
            // The old page serves only as a pointer to compare with, to show that another page is
            // now in view as well as another label boxed.
            EXPECT_NE(ShownPage(window), page);
            EXPECT_TRUE(Button(window, kNext)->isVisible());
        });
        EXPECT_TRUE(closedByFixture);
        EXPECT_EQ(Posts(device), c.posts);
        // The step's load, and the read just before a write.
        EXPECT_EQ(device.Reads(nvrprobe::kReadCode).size(), c.posts.empty() ? 1u : 2u);
        EXPECT_EQ(PromptTexts(), c.prompts);
        // Fatal, because the loop below indexes the calls by the expected count. A shorter list
        // would be read past its end.
        ASSERT_EQ(hostCalls().size(), c.told.size());
        for (size_t i = 0; i < c.told.size(); ++i) {
            EXPECT_EQ(hostCalls()[i].code, c.told[i].code);
            EXPECT_EQ(hostCalls()[i].value1, c.told[i].value1);
            EXPECT_EQ(hostCalls()[i].value2, c.told[i].value2);
            EXPECT_EQ(hostCalls()[i].value3, c.told[i].value3);
            // An empty string and a null pointer both compare as "", so the null flags tell them
            // apart. After a save both values are null; after a refused credential neither is.
            EXPECT_EQ(hostCalls()[i].value2Null, c.told[i].value2Null);
            EXPECT_EQ(hostCalls()[i].value3Null, c.told[i].value3Null);
            EXPECT_EQ(hostCalls()[i].extra, 0);
            EXPECT_EQ(hostCalls()[i].context, 7);
        }
    }
}

// A step's save on a silent recorder, given up by the user: it may still reach the recorder. Escape and the
// wizard's Cancel, which works during the wait, end just the wait: the wizard keeps the step (Next does not
// move on) and says the save was not confirmed.
TEST_F(NvrWizard, AStepSaveGivenUpStaysOnTheStepAndIsToldAsNotConfirmed) {
    struct Case {
        const char* name;
        std::function<void(QWidget*)> giveUp;
        // Whether giving up also ends the wizard. Where it does not, the boxed step is read while
        // the window is still open and the fixture has to close it.
        bool ends;
    };
    const Case cases[] = {
        {"Escape", [](QWidget* w) { QTest::keyClick(w->windowHandle(), Qt::Key_Escape); }, false},
        {"Cancel", [](QWidget* w) { PressDialogButton(w, kCancel); }, false},
    };
    useProbePage(kDateTimeKind);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.clear();
        nvrtest::NvrRecorder device;
        device.state["any_read"] = true;
        device.SetAccount(nvrtest::kNvrUser, nvrtest::kNvrPassword);
        device.SetTable(nvrprobe::kReadCode, {{"name", "Lobby"}, {"mode", "1"}});
        // The recorder takes the write but does not answer it, so the save goes on waiting until
        // something ends the wait.
        device.SetAnswer(nvrprobe::kWriteCode, QJsonObject{{"silent", true}});
        device.Start();
        // Kept outside the callback, so they can be checked after the wizard has closed. The
        // starting -1 is also what BoxedStep gives for no box, so it cannot pass for step 0.
        bool gaveUp = false;
        int boxedAfter = -1;
        RunWizardOn(device, [&](QWidget* window) {
            Type(ShownPage(window), nvrprobe::kEditId, "Hall");
            // The press of Next below does not return while the save waits, but events still run
            // during that wait. This timer uses them to act from inside it.
            QTimer watch;
            QObject::connect(&watch, &QTimer::timeout, [&] {
                // Giving up starts only once the write has reached the recorder. Earlier, during
                // the read that comes before it, the case would be a different one: nothing sent
                // yet.
                if (!device.LastWrite(nvrprobe::kWriteCode)) return;
                // Stopped before giving up, since that can run events itself and a further tick
                // would give up a second time.
                watch.stop();
                gaveUp = true;
                c.giveUp(window);
            });
            watch.start(10);
            PressDialogButton(window, kNext);
            // Covers a press that returned without the write having been seen, so that the timer
            // cannot fire during the wait for the prompt below.
            watch.stop();
            EXPECT_TRUE(nvrtest::RunEventsUntil([&] { return !prompts.empty(); }))
                << "the user heard nothing";
            if (!c.ends) boxedAfter = BoxedStep(window);
        });
        // Without this the checks below could pass or fail for a save that was never interrupted.
        ASSERT_TRUE(gaveUp) << "the save ended before the user gave it up";
        EXPECT_EQ(PromptTexts(), QStringList{Text(487)});
        // The step's load, and the read its save makes before it writes: nothing read it after.
        EXPECT_EQ(device.Reads(nvrprobe::kReadCode).size(), 2u);
        if (!c.ends) {
            EXPECT_EQ(boxedAfter, 0) << "the wizard moved on";
            EXPECT_TRUE(closedByFixture);
        }
    }
}

TEST_F(NvrWizard, BackReloadsThePreviousStepAndDropsTheEditsOfTheStepLeft) {
    recorder.SetTable(kEasyInstallReadCode, {{"enable", "1"}, {"user", "admin"}, {"password", "cam"}});
    StartWithProbeAt(kCameraRegistrationKind);
    RunWizard([](QWidget* window) {
        // The walk goes through steps 0, 1, 2, back to 1, then 2, 3 and back to 2. The read counts
        // at the end follow from these arrivals.
        PressNext(window, 2);
        EXPECT_EQ(BoxedStep(window), 2);
        // Typed but not saved: Back leaves the step without a write, and the text must be gone
        // when the step is shown again.
        Type(ShownPage(window), nvrprobe::kEditId, "Changed");
        PressDialogButton(window, kBack);
        EXPECT_EQ(BoxedStep(window), 1);
        EXPECT_EQ(PageClass(window), "nvr::CDlgEasyInstall");
        PressDialogButton(window, kNext);
        EXPECT_EQ(BoxedStep(window), 2);
        EXPECT_EQ(FindCtrl<QLineEdit>(ShownPage(window), nvrprobe::kEditId)->text(), "Lobby");
        // Finish replaces Next on the last step only.
        PressDialogButton(window, kNext);
        EXPECT_EQ(BoxedStep(window), 3);
        EXPECT_FALSE(Button(window, kNext)->isVisible());
        EXPECT_TRUE(Button(window, kFinish)->isVisible());
        PressDialogButton(window, kBack);
        EXPECT_EQ(BoxedStep(window), 2);
        EXPECT_TRUE(Button(window, kNext)->isVisible());
        EXPECT_FALSE(Button(window, kFinish)->isVisible());
    });
    EXPECT_TRUE(Posts(recorder).empty());
    // Each arrival at a step reads it once. Step 1 is reached twice, the probe at step 2 three
    // times (by Next, by Next after Back, and by Back from the last step), and storage once.
    EXPECT_EQ(recorder.Reads(kEasyInstallReadCode).size(), 2u);
    EXPECT_EQ(recorder.Reads(nvrprobe::kReadCode).size(), 3u);
    EXPECT_EQ(recorder.Reads(kStorageReadCode).size(), 1u);
    EXPECT_TRUE(prompts.empty());
    EXPECT_TRUE(hostCalls().empty());
}

TEST_F(NvrWizard, FinishSavesTheLastStepWithoutTellingTheHostAndCloses) {
    struct FinishCase {
        const char* name;
        const char* typed;
        QJsonObject writeAnswer;
        std::vector<std::string> posts;
        QStringList prompts;
    };
    const std::string post = std::string("POST /setup.php HTTP/1.0 ") + kProbeBody;
    const FinishCase cases[] = {
        {"unchanged", nullptr, {}, {}, {}},
        {"saved", "Hall", {}, {post}, {}},
        {"failed", "Hall", QJsonObject{{"body", "res=500"}}, {post}, {Text(94)}},
    };
    // The probe takes the storage step's place, the last of the four, where Finish is offered.
    // Three presses of Next lead to it.
    useProbePage(kStorageKind);
    for (const FinishCase& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.clear();
        nvrtest::NvrRecorder device;
        device.state["any_read"] = true;
        device.SetAccount(nvrtest::kNvrUser, nvrtest::kNvrPassword);
        device.SetTable(nvrprobe::kReadCode, {{"name", "Lobby"}, {"mode", "1"}});
        if (!c.writeAnswer.isEmpty()) device.SetAnswer(nvrprobe::kWriteCode, c.writeAnswer);
        device.Start();
        const int opened = RunWizardOn(device, [&c](QWidget* window) {
            PressNext(window, 3);
            if (c.typed != nullptr) Type(ShownPage(window), nvrprobe::kEditId, c.typed);
            PressDialogButton(window, kFinish);
        });
        EXPECT_EQ(opened, 1);
        // The wizard closed by itself in each case, the failed save included: the user sees string
        // 94 and the window still goes.
        EXPECT_FALSE(closedByFixture);
        EXPECT_EQ(Posts(device), c.posts);
        EXPECT_EQ(PromptTexts(), c.prompts);
        // A successful save through Next reports code 2 to the host. The same save through Finish
        // reports nothing, and since the list is not cleared between cases, this covers all of
        // those run so far.
        EXPECT_TRUE(hostCalls().empty());
    }
}

TEST_F(NvrWizard, FinishOnTheUnchangedStoragePageClosesWithoutARequest) {
    recorder.SetTable(kStorageReadCode, {{"storage_count", "1"},
                                         {"storage1_name", "HDD1"},
                                         {"storage1_model", "WD"},
                                         {"storage1_capacity", "1048576"},
                                         {"storage1_type", "0"},
                                         {"storage1_use", "1"},
                                         {"storage1_status", "3"}});
    recorder.Start();
    RunWizard([](QWidget* window) {
        PressNext(window, 3);
        EXPECT_EQ(PageClass(window), "nvr::CRecFormat");
        PressDialogButton(window, kFinish);
    });
    EXPECT_FALSE(closedByFixture);
    const std::vector<nvrtest::RecordedRequest> requests = recorder.Requests();
    ASSERT_FALSE(requests.empty());
    // The last request is the read that loaded the storage step, so Finish sent nothing after it,
    // neither a write nor a fresh read.
    EXPECT_EQ(requests.back().requestLine, "GET /setup.php?setup_code=1020100 HTTP/1.0");
    EXPECT_TRUE(Posts(recorder).empty());
    EXPECT_TRUE(hostCalls().empty());
}

// The storage step saves as the Storage page does: the user's share goes onto the list read just before
// Finish, so a share another client added stays; a share both changed otherwise is told, nothing is
// written, and the wizard stays on the step with the share marked.
TEST_F(NvrWizard, TheStorageStepWritesOntoTheListAsTheRecorderHoldsItAtFinish) {
    // Builds the fields of one share under its number: share("1", "nas1", ...) gives storage1_name
    // "nas1" and storage1_id "u-nas1". Only the name, address, path and password vary, so any
    // other difference between two lists comes from the wizard.
    const auto share = [](const std::string& n, const std::string& name, const std::string& address,
                          const std::string& path, const std::string& pw) {
        const std::string s = "storage" + n + "_";
        return nvrtest::Pairs{{s + "name", name},
                              {s + "model", "m"},
                              {s + "capacity", "10485760"},
                              {s + "type", "2"},
                              {s + "use", "0"},
                              {s + "status", "4"},
                              {s + "nas_type", "1"},
                              {s + "address", address},
                              {s + "path", path},
                              {s + "id", "u-" + name},
                              {s + "pw", pw}};
    };
    // The count is taken from the number of shares, but their numbers come from the caller and
    // have to run from 1 without gaps. Two shares numbered 1 and 2 give storage_count 2.
    const auto list = [](std::vector<nvrtest::Pairs> shares) {
        nvrtest::Pairs table = {{"storage_count", std::to_string(shares.size())}};
        for (const nvrtest::Pairs& one : shares)
            table.insert(table.end(), one.begin(), one.end());
        return table;
    };
    // Applied to the held table and to the expected one alike, so both are compared in the same
    // form.
    const auto sent = nvrtest::SentShareFields;
    const struct {
        const char* name;
        // The list as another client leaves it between the user's edit and Finish. The next field
        // is what the recorder must hold afterwards: in the first case both the new password and
        // the added share, in the second this list unchanged.
        nvrtest::Pairs meanwhile;
        nvrtest::Pairs held;
        bool conflict;
    } cases[] = {
        {"another client added a share",
         list({share("1", "nas1", "10.0.0.5", "rec", "pw1"), share("2", "Other-NAS", "10.0.0.9", "o", "po")}),
         list({share("1", "nas1", "10.0.0.5", "rec", "secret"),
               share("2", "Other-NAS", "10.0.0.9", "o", "po")}),
         false},
        {"another client moved the share whose password the user changed",
         list({share("1", "nas1", "10.0.0.6", "rec", "pw1")}),
         list({share("1", "nas1", "10.0.0.6", "rec", "pw1")}), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.clear();
        nvrtest::NvrRecorder device;
        device.SetAccount(nvrtest::kNvrUser, nvrtest::kNvrPassword);
        device.state["any_read"] = true;
        device.SetTable(kStorageReadCode, list({share("1", "nas1", "10.0.0.5", "rec", "pw1")}));
        device.Start();
        RunWizardOn(device, [&](QWidget* window) {
            PressNext(window, 3);
            ASSERT_EQ(PageClass(window), "nvr::CRecFormat");
            QWidget* page = ShownPage(window);
            auto* shares = FindCtrl<QTreeWidget>(page, 1041);
            // The row is selected first and the posted events are run, so the edit fields belong
            // to this share before the password goes in. The click then applies the edit to the
            // list.
            shares->setCurrentItem(shares->topLevelItem(0));
            QCoreApplication::sendPostedEvents();
            FindCtrl<QLineEdit>(page, 1016)->setText("secret");
            nvrtest::ClickCtrl(page, 30003);
            // Changed after the step has loaded and the edit is made, but before Finish. Any
            // earlier, the step could load this list itself and there would be no difference to
            // reconcile.
            device.SetTable(kStorageReadCode, c.meanwhile);
            device.Update();
            PressDialogButton(window, kFinish);
            EXPECT_EQ(sent(device.Held(kStorageReadCode)), sent(c.held));
            // Without a conflict Finish has ended the wizard, so the page and its list are not
            // touched again. In a conflict the step is still open, and the callback ends it with
            // Cancel after its checks.
            if (!c.conflict) return;
            EXPECT_EQ(PageClass(window), "nvr::CRecFormat") << "the wizard left the step in conflict";
            EXPECT_EQ(shares->topLevelItem(0)->text(0), "1 *");
            PressDialogButton(window, kCancel);
        });
        EXPECT_EQ(PromptTexts().size(), c.conflict ? 1 : 0);
        // The count above is a non-fatal check, so an empty list can get this far, and front() on
        // it would be undefined. Only the start of the text is compared, which leaves room for
        // details after string 495.
        if (c.conflict && !prompts.empty()) {
            EXPECT_TRUE(prompts.front().text.startsWith(Text(495))) << prompts.front().text.toStdString();
        }
    }
}

// However the wizard ends, at once and without asking, a storage being
// formatted is no longer followed.
TEST_F(NvrWizard, CancelAndTheStripsCloseEndAtOnceAndStopTheStoragePolling) {
    // A test hook looked up by name. It is expected to return 1 while the page's timer 100 is
    // running and 0 once it has stopped.
    auto fireTimer = reinterpret_cast<int (*)(QWidget*, int)>(ProbeSymbol("NvrTest_FireTimer"));
    ASSERT_NE(fireTimer, nullptr);
    recorder.state["storage"] = QJsonObject{{"format_polls", 1000}};
    recorder.SetTable(kStorageReadCode, {{"storage_count", "1"},
                                         {"storage1_name", "HDD1"},
                                         {"storage1_model", "WD"},
                                         {"storage1_capacity", "1048576"},
                                         {"storage1_type", "0"},
                                         {"storage1_use", "1"},
                                         {"storage1_status", "2"}});
    recorder.Start();
    const std::pair<const char*, std::function<void(QWidget*)>> endings[] = {
        {"Cancel", [](QWidget* window) { PressDialogButton(window, kCancel); }},
        {"the strip's close button",
         [](QWidget* window) {
             // The title strip is found by its class among the window's direct children, and the
             // button is then pressed inside the strip. The id 4 belongs to the strip there, not
             // to the wizard's Cancel, which has the same number.
             for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                 if (QString(child->metaObject()->className()) == "nvr::CDlgTitleBar") Press(child, 4);
             // Runs whatever the press has posted, so the ending has taken effect before the
             // caller looks at the timer.
             QCoreApplication::sendPostedEvents();
         }},
    };
    for (const auto& [name, end] : endings) {
        SCOPED_TRACE(name);
        RunWizard([&end, fireTimer](QWidget* window) {
            PressNext(window, 3);
            QWidget* storage = ShownPage(window);
            // Shows that the polling was really going on. Without it, the 0 expected after the
            // ending would prove nothing.
            EXPECT_EQ(fireTimer(storage, 100), 1);  // following the format
            end(window);
            EXPECT_EQ(fireTimer(storage, 100), 0);
        });
        // Both endings must close the wizard themselves. Had one left it open, the fixture would
        // have closed it and this would be true.
        EXPECT_FALSE(closedByFixture);
    }
    EXPECT_TRUE(Posts(recorder).empty());
    EXPECT_TRUE(prompts.empty());
    EXPECT_TRUE(hostCalls().empty());
}

}  // namespace wizard_test
