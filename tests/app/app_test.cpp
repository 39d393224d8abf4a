// The application and its main window in process: start-up, saved language
// and window rectangle, the two ways to close, the about box and the
// hand-over from a second start.

#include "app/shell/corvexa_app.h"

#include "app/devices/model_list_update.h"
#include "app/paths/state_paths.h"
#include "app/shell/core/window_rect.h"
#include "app/shell/main_frame.h"
#include "app/shell/pluginhost/plugin_entry_points.h"
#include "app/shell/single_instance.h"
#include "platform/ui/prompts.h"
#include "platform/ui/resources.h"
#include "tests/app/app_test_support.h"
#include "tests/support/model_list_shape.h"
#include "tests/support/process.h"
#include "tests/ui/gui_test.h"

#include <sys/stat.h>

#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <thread>

namespace app_test {

using corvexa::CCorvexaV2App;
using corvexa::CMainFrame;
using corvexa::WindowRect;

// Starts the application inside the test process against a private set of XDG folders and checks
// what it shows and saves. A test builds a CCorvexaV2App, calls InitInstance, drives the main
// window with SendCommand and reads the outcome from the window, from the files behind State() or
// from prompts_. The environment set in SetUp has to be in place before InitInstance, because the
// saved files are looked up through it. ExitInstance comes last, while the application object is
// still alive.
class AppTest : public ::testing::Test {
protected:
    // The order matters: UsePrivateXdgFolders makes the cfg folder, and SwitchDiscoveryOff then
    // makes cfg/corvexa inside it with a plain mkdir, which creates a single level and would fail
    // without its parent.
    void SetUp() override {
        guitest::App();
        apptest::UsePrivateXdgFolders(dir_);
        apptest::SwitchDiscoveryOff(dir_.File("cfg"));
        // The hook gets the address of a fixture member, so message boxes are answered by code and
        // no test waits for a click.
        ui::SetPromptHook(&prompts_);
    }
    // The hook has to go before prompts_ is destroyed with the fixture, or a later prompt would
    // reach a dead object.
    void TearDown() override { ui::SetPromptHook(nullptr); }

    // Path of a saved file by its short name: State("config") is cfg/corvexa/config in the
    // temporary folder. This is the XDG config folder; the dump folder lies under XDG_STATE_HOME
    // instead.
    std::string State(const char* name) const { return dir_.File(std::string("cfg/corvexa/") + name); }
    // Text of a top-level menu, counted from 0. The index must exist, since value() yields a null
    // action for one past the end.
    static QString MenuText(CMainFrame* frame, int index) {
        return frame->menuBar()->actions().value(index)->text();
    }

    testsupport::TempDir dir_;
    apptest::RecordingPrompts prompts_;
};

// Start with no saved language and no saved rectangle, so what is seen here are the defaults.
TEST_F(AppTest, StartsToAnEmptyEnglishMainWindow) {
    CCorvexaV2App app;
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = app.MainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(CCorvexaV2App::Instance(), &app);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->windowTitle(), "Corvexa");
    EXPECT_FALSE(frame->windowIcon().isNull());
    EXPECT_EQ(MenuText(frame, 0), "&File");
    EXPECT_EQ(MenuText(frame, 1), "&View");
    EXPECT_EQ(MenuText(frame, 2), "&Help");
    EXPECT_EQ(frame->CommandAction(CCorvexaV2App::kIdAppExit)->text(), "E&xit");
    EXPECT_EQ(frame->CommandAction(CCorvexaV2App::kIdAppAbout)->text(), "&About Corvexa...");
    EXPECT_TRUE(frame->CommandAction(CMainFrame::kIdLanguageEnglish)->isChecked());
    // Dumps go below XDG_STATE_HOME, not next to the settings.
    EXPECT_EQ(frame->Dumper().DumpFolder(), dir_.File("state/corvexa/dump"));
    struct stat info {};
    ASSERT_EQ(stat(dir_.File("state/corvexa/dump").c_str(), &info), 0);
    // The mask drops the file type bits from st_mode and leaves the permissions: 0700 means that
    // only the owner can enter the folder.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(app.ExitInstance(), 0);
}

TEST_F(AppTest, TheProfileSwitchesDiscoveryOffAndItIsOnWithoutOne) {
    CCorvexaV2App app;
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = app.MainFrame();
    // Without this wait the check that the finder is not running would pass simply because the
    // start had not been handled yet.
    QTest::qWait(50);  // the posted "Start discovery"
    // The window counts itself as discovering although the finder stays idle. The profile holds
    // back the finder, not the state the window shows.
    EXPECT_TRUE(frame->IsDiscovering());
    EXPECT_FALSE(frame->Finder().Running());
    // A refresh by hand must respect the profile as well, not just the automatic start.
    frame->OnRefresh();
    EXPECT_FALSE(frame->Finder().Running());
    EXPECT_EQ(app.ExitInstance(), 0);

    EXPECT_FALSE(corvexa::LoadFrameOptions().discovery);
    // Removes the profile that SetUp wrote, so the next call shows the default: discovery is on
    // when no profile says otherwise.
    ASSERT_EQ(unlink(State("profile.ini").c_str()), 0);
    EXPECT_TRUE(corvexa::LoadFrameOptions().discovery);
}

// The passes share one config folder, so the case without a file has to come first: a later pass
// would find the language.txt of the one before. The number 7 names no language and falls back to
// English, as the missing file does.
TEST_F(AppTest, SavedLanguageChoiceDecidesTheTexts) {
    const struct {
        const char* saved;
        int language;
        QString file;
    } cases[] = {
        {nullptr, corvexa::kEnglish, "&File"},
        {"2", corvexa::kRussian, QString::fromUtf8("&Файл")},
        {"1", corvexa::kKorean, QString::fromUtf8("파일(&F)")},
        {"7", corvexa::kEnglish, "&File"},
    };
    for (const auto& c : cases) {
        // A null entry writes nothing, which leaves the file absent rather than empty.
        if (c.saved) testsupport::WriteFile(State("language.txt"), c.saved);
        CCorvexaV2App app;
        ASSERT_TRUE(app.InitInstance());
        EXPECT_EQ(app.MainFrame()->LanguageIndex(), c.language) << (c.saved ? c.saved : "none");
        EXPECT_EQ(MenuText(app.MainFrame(), 0), c.file);
        EXPECT_EQ(app.MainFrame()->windowTitle(), "Corvexa");
        // Ending the instance in each pass frees the single-instance lock that the next pass needs
        // to start as the first one.
        app.ExitInstance();
    }
}

TEST_F(AppTest, LanguageMenuSwitchesEveryText) {
    CCorvexaV2App app;
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = app.MainFrame();
    // The first switch goes through the command number, the way back below through the menu
    // action, so both routes are covered.
    ASSERT_TRUE(frame->SendCommand(CMainFrame::kIdLanguageJapanese));
    EXPECT_EQ(frame->LanguageIndex(), corvexa::kJapanese);
    EXPECT_EQ(MenuText(frame, 0), QString::fromUtf8("ファイル(&F)"));
    EXPECT_EQ(frame->CommandAction(CCorvexaV2App::kIdAppExit)->text(), QString::fromUtf8("終了(&X)"));
    // The check mark moves with the choice: the old language has to lose it when the new one gains
    // it.
    EXPECT_TRUE(frame->CommandAction(CMainFrame::kIdLanguageJapanese)->isChecked());
    EXPECT_FALSE(frame->CommandAction(CMainFrame::kIdLanguageEnglish)->isChecked());
    // Looks a text up by section and key, which shows that the loaded language changed and not
    // just the menu captions.
    EXPECT_EQ(app.Text(u"ToolBar", u"Refresh"), QString::fromUtf8("更新"));
    // What the NVR window opens in.
    EXPECT_EQ(qApp->property(kHostLanguageProperty), QVariant(QStringLiteral("ja")));
    // Kept at the pick, for the quick viewer that opens next.
    EXPECT_EQ(testsupport::ReadFile(State("language.txt")), "3");

    frame->CommandAction(CMainFrame::kIdLanguageEnglish)->trigger();
    EXPECT_EQ(frame->LanguageIndex(), corvexa::kEnglish);
    EXPECT_EQ(MenuText(frame, 0), "&File");
    EXPECT_EQ(app.Text(u"ToolBar", u"Refresh"), "Refresh");
    EXPECT_EQ(qApp->property(kHostLanguageProperty), QVariant(QStringLiteral("en")));
    // The file holds the language as a bare number: 3 after the Japanese pick, 0 after the English
    // one.
    EXPECT_EQ(testsupport::ReadFile(State("language.txt")), "0");
    app.ExitInstance();
}

// Where the main window's frame is when the window first shows.
class FirstShowWatch : public QObject {
public:
    // The filter sits on the whole application because the main window does not exist yet. A watch
    // must therefore be made after the QApplication and before InitInstance shows the window.
    FirstShowWatch() { QApplication::instance()->installEventFilter(this); }
    ~FirstShowWatch() override { QApplication::instance()->removeEventFilter(this); }
    // Empty until the main window has shown; an empty value after the start means that no show
    // event was seen.
    std::optional<QPoint> frameCorner;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* frame = qobject_cast<CMainFrame*>(watched);
        // Other widgets fail the cast and are passed over. The test for an empty frameCorner keeps
        // the first show, so later moves cannot hide a wrong starting place.
        if (frame && event->type() == QEvent::Show && !frameCorner)
            frameCorner = frame->frameGeometry().topLeft();
        // False lets the event travel on to its receiver; true would swallow it.
        return false;
    }
};

TEST_F(AppTest, SavedRectangleIsAppliedAsStoredAndShortFilesAreIgnored) {
    // Where the window lands with no saved rectangle, kept for comparison with the start from a
    // short file at the end.
    WindowRect platformPlace;
    {
        CCorvexaV2App app;
        ASSERT_TRUE(app.InitInstance());
        platformPlace = app.MainFrame()->GetWindowRect();
        app.ExitInstance();
    }
    // The fields are bottom, top, left and right. {700, 100, 50, 850} is a window at x 50, y 100,
    // with a width of 850 - 50 = 800 and a height of 700 - 100 = 600.
    ASSERT_TRUE(corvexa::WriteWindowRect(State("config"), {700, 100, 50, 850}));
    // Restart after restart the whole window, frame included, shows where and as large as it was left.
    for (int start = 0; start < 3; ++start) {
        SCOPED_TRACE(start);
        // Made ahead of the application so that its filter is already installed when InitInstance
        // shows the window.
        FirstShowWatch watch;
        CCorvexaV2App app;
        ASSERT_TRUE(app.InitInstance());
        CMainFrame* frame = app.MainFrame();
        const QMargins margins = frame->windowHandle()->frameMargins();
        // With margins of zero the frame and the client area would be the same rectangle, and the
        // checks below could not tell them apart.
        ASSERT_FALSE(margins.isNull()) << "the test platform frames its windows";
        // Already in place when it first shows (give or take the frame the platform is still adding): the
        // window manager puts the frame's corner there, not the client area's.
        ASSERT_TRUE(watch.frameCorner.has_value());
        // The distance is the sum of the horizontal and vertical offsets from (50, 100), and one
        // left plus one top margin is the allowance.
        EXPECT_LE((*watch.frameCorner - QPoint(50, 100)).manhattanLength(), margins.left() + margins.top());
        EXPECT_EQ(frame->frameGeometry(), QRect(50, 100, 800, 600));
        // The client area is what remains of the saved rectangle once the frame is taken off.
        // Saving this one instead would shrink the window by the margins at each restart.
        EXPECT_EQ(frame->geometry(), QRect(50, 100, 800, 600).marginsRemoved(margins)) << "the client area";
        EXPECT_EQ(frame->GetWindowRect(), (WindowRect{700, 100, 50, 850}));
        ASSERT_TRUE(frame->SendCommand(CCorvexaV2App::kIdAppExit));
        // The exit writes the file that the next pass reads, so a drift of even one pixel would
        // show by the third start.
        EXPECT_EQ(corvexa::ReadWindowRect(State("config")), (WindowRect{700, 100, 50, 850})) << "saved";
        app.ExitInstance();
    }
    // The length is given because the bytes contain zeros: a string built from the bare literal
    // would end at the first of them, after two bytes.
    testsupport::WriteFile(State("config"), std::string("\x20\x03\0\0\x0a\0\0\0\x0a\0\0\0\x20\x03\0", 15));
    {
        CCorvexaV2App app;
        ASSERT_TRUE(app.InitInstance());
        // A short file counts as no file: the window goes where the platform put it on the first
        // start, not to a half-read position.
        EXPECT_EQ(app.MainFrame()->GetWindowRect(), platformPlace);
        app.ExitInstance();
    }
}

TEST_F(AppTest, FileExitWritesTheRectangleAndTheCloseButtonDoesNot) {
    {
        CCorvexaV2App app;
        ASSERT_TRUE(app.InitInstance());
        CMainFrame* frame = app.MainFrame();
        // Bottom 540, top 40, left 30, right 730: a window of 700 by 500 that differs from the one
        // used in the second half.
        frame->MoveWindow({540, 40, 30, 730});
        frame->SendCommand(CMainFrame::kIdLanguageRussian);
        ASSERT_TRUE(frame->SendCommand(CCorvexaV2App::kIdAppExit));
        EXPECT_FALSE(frame->isVisible());
        EXPECT_EQ(corvexa::ReadWindowRect(State("config")), (WindowRect{540, 40, 30, 730}));
        EXPECT_EQ(testsupport::ReadFile(State("language.txt")), "2");
        app.ExitInstance();
    }
    {
        // A second start in the same folders, which picks up the rectangle that File > Exit saved.
        CCorvexaV2App app;
        ASSERT_TRUE(app.InitInstance());
        CMainFrame* frame = app.MainFrame();
        EXPECT_EQ(frame->GetWindowRect(), (WindowRect{540, 40, 30, 730}));
        frame->MoveWindow({700, 100, 50, 850});
        frame->SendCommand(CMainFrame::kIdLanguageKorean);
        // Closes the native window, which takes the path of the title bar and not that of the exit
        // command.
        frame->windowHandle()->close();  // the title-bar button
        EXPECT_FALSE(frame->isVisible());
        // The file still has the rectangle from the first half, not the {700, 100, 50, 850} the
        // window was just moved to.
        EXPECT_EQ(corvexa::ReadWindowRect(State("config")), (WindowRect{540, 40, 30, 730}))
            << "config unchanged";
        EXPECT_EQ(testsupport::ReadFile(State("language.txt")), "1") << "the language choice is saved";
        app.ExitInstance();
    }
}

// A rectangle that cannot be saved stops the exit, so the user learns of it while the window is
// still there.
TEST_F(AppTest, ExitStopsWhenTheRectangleCannotBeWritten) {
    // Opening a folder for writing fails whatever the permissions are, so this also works for a
    // privileged user. The parent cfg/corvexa exists already, since SetUp made it for the profile.
    mkdir(State("config").c_str(), 0700);  // a folder where the file should be
    CCorvexaV2App app;
    ASSERT_TRUE(app.InitInstance());
    app.MainFrame()->SendCommand(CCorvexaV2App::kIdAppExit);
    // Fatal on purpose: the next lines read boxes[0], which must exist.
    ASSERT_EQ(prompts_.boxes.size(), 1u);
    EXPECT_TRUE(prompts_.boxes[0].text.contains("config"));
    EXPECT_EQ(prompts_.boxes[0].type, ui::kMbOk | ui::kMbIconError);
    EXPECT_TRUE(app.MainFrame()->isVisible()) << "the window stays open";
    // The window is still open at this point, so this also covers ending the instance without a
    // completed exit command.
    app.ExitInstance();
}

// Copies of what the about box showed. The dialog is gone once the command returns, so the texts
// are kept by value.
struct AboutSeen {
    QString title, product, ok;
    bool icon = false;
};

// Opens the about box and reads it from inside its modal loop. The handler has to be registered
// first, because SendCommand does not return until the box is closed.
AboutSeen RunAbout(CMainFrame* frame) {
    AboutSeen seen;
    guitest::WhenModal([&](QWidget* w) {
        seen.title = w->windowTitle();
        seen.product = ui::FindControlAs<QLabel>(w, 1007)->text();
        seen.ok = ui::FindControlAs<QPushButton>(w, ui::kIdOk)->text();
        // One label with a picture is enough; the |= keeps a hit when later labels have none.
        for (QLabel* label : w->findChildren<QLabel*>())
            seen.icon |= !label->pixmap().isNull();
        // The click ends the box, so it has to follow the reading of the controls.
        ui::FindControlAs<QPushButton>(w, ui::kIdOk)->click();
    });
    frame->SendCommand(CCorvexaV2App::kIdAppAbout);
    return seen;
}

TEST_F(AppTest, AboutBoxShowsTheProductAndVersionFromTheLanguage) {
    CCorvexaV2App app;
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = app.MainFrame();

    AboutSeen seen = RunAbout(frame);
    EXPECT_EQ(seen.title, "About Corvexa");
    // The line is the product name from the language file followed by a blank and the version.
    EXPECT_EQ(seen.product, "Corvexa v.2.3.3.7");
    EXPECT_EQ(seen.ok, "OK");
    EXPECT_TRUE(seen.icon);

    frame->SendCommand(CMainFrame::kIdLanguageKorean);
    seen = RunAbout(frame);
    EXPECT_EQ(seen.title, QString::fromUtf8("Corvexa 정보"));
    EXPECT_EQ(seen.ok, QString::fromUtf8("확인"));

    // Texts from the file are shown as they are, never used as formats.
    app.Lang().SetValue(u"Client", u"CorvexaName", u"Cor%s%n%dvexa 100%", true);
    // SetValue changes the loaded texts in place, and the next opening of the box picks them up
    // without a restart.
    app.Lang().SetValue(u"AboutDialog", u"CorvexaTitle", u"%x%%", true);
    seen = RunAbout(frame);
    EXPECT_EQ(seen.product, "Cor%s%n%dvexa 100% v.2.3.3.7");
    EXPECT_EQ(seen.title, "%x%%");

    // A missing name leaves the line starting with a blank.
    app.Lang().SetValue(u"Client", u"CorvexaName", u"", true);
    EXPECT_EQ(RunAbout(frame).product, " v.2.3.3.7");
    app.ExitInstance();
}

// A second start finds the first through the runtime folder, asks it to come forward and reports
// how that went.
TEST_F(AppTest, SecondStartBringsTheFirstWindowBackAndEnds) {
    CCorvexaV2App app;
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = app.MainFrame();
    frame->showMinimized();
    ASSERT_TRUE(frame->isMinimized());

    // The second start runs on its own thread because the first has to answer from the event loop
    // of this one. Called directly, it would block the loop it is waiting for.
    auto secondStart = [&] {
        // The flag is set after the outcome is stored, and the outcome is read after the join, so
        // the plain variable needs no lock.
        std::atomic<bool> done{false};
        corvexa::SingleInstance::Outcome outcome{};
        std::thread second([&] {
            corvexa::SingleInstance later(QString::fromStdString(corvexa::RuntimeDir()));
            outcome = later.Start(nullptr);
            done = true;
        });
        // Waiting this way keeps handling events, which is what lets the first instance respond. A
        // fatal check would not do here: leaving before the join would destroy a running thread
        // and end the process.
        EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, testsupport::kWorkEndsMs));
        second.join();
        return outcome;
    };
    EXPECT_EQ(secondStart(), corvexa::SingleInstance::Outcome::HandedOver);
    EXPECT_FALSE(frame->isMinimized());
    EXPECT_TRUE(frame->isVisible());

    // Only a window titled exactly "Corvexa" is brought forward.
    frame->setWindowTitle("Corvexa 2");
    frame->showMinimized();
    // The running instance is found but no window is raised, and the caller can tell this from a
    // completed hand-over.
    EXPECT_EQ(secondStart(), corvexa::SingleInstance::Outcome::NotRaised);
    EXPECT_TRUE(frame->isMinimized());

    app.ExitInstance();
    // This call can run on the GUI thread, since no earlier instance is left whose answer would
    // need the event loop.
    corvexa::SingleInstance next(QString::fromStdString(corvexa::RuntimeDir()));
    EXPECT_EQ(next.Start(nullptr), corvexa::SingleInstance::Outcome::First) << "the lock is free after exit";
}

// XDG_DATA_HOME for one test, as it was after it.
class DataHome {
public:
    explicit DataHome(const std::string& path) {
        // The value is copied because the pointer from getenv need not stay valid after the setenv
        // below. A null pointer leaves was_ empty.
        if (const char* was = std::getenv("XDG_DATA_HOME")) was_ = was;
        setenv("XDG_DATA_HOME", path.c_str(), 1);
    }
    // Tells "not set" from "set to nothing": an empty optional removes the variable, while an
    // empty string is put back as an empty string.
    ~DataHome() {
        if (was_) {
            setenv("XDG_DATA_HOME", was_->c_str(), 1);
        } else {
            unsetenv("XDG_DATA_HOME");
        }
    }

private:
    std::optional<std::string> was_;
};

// A user's model list that the program cannot take never stops its start: the list is set aside, the
// shipped one is read and the user is told, in the chosen language. A list it can take is read.
TEST_F(AppTest, AModelListItCannotTakeIsSetAsideAndTheShippedOneRead) {
    // Declared before the loop so that the variable covers each start in it and is restored at the
    // end of the test.
    const DataHome home(dir_.File("data"));
    // SetUp does not make the data folder, so this call has to create both levels before a list
    // can be written.
    ASSERT_TRUE(corvexa::EnsurePrivateDir(dir_.File("data/corvexa")));
    const std::string user = dir_.File("data/corvexa/ModelList.xml");
    const std::string aside = dir_.File(std::string("data/corvexa/") + devices::kSetAsideModelListName);
    // VX-100 is a "Pardeen" in the shipped list.
    const std::string good =
        "<VardexModel><Class><ModelTypeList><T id='1'><Name>Quorrin</Name></T></ModelTypeList></Class>"
        "<Cameras><Camera id='1'><ModelType>1</ModelType><Model "
        "name='VX-100'/></Camera></Cameras></VardexModel>";
    const QString english = QStringLiteral(
        "Your model list could not be used and was set aside; Corvexa uses the model list it came with. "
        "Update the model list to replace it.");
    const QString korean = QString::fromUtf8(
        "사용자의 모델 목록을 사용할 수 없어 따로 옮겨 두었습니다. "
        "Corvexa는 함께 제공된 모델 목록을 사용합니다. 모델 목록을 업데이트하여 교체하십시오.");
    // One list that is taken and three that are refused for different reasons: too many bytes,
    // broken XML and a wrong root element. The last one runs in Korean to show that the message
    // follows the saved language.
    const struct {
        const char* name;
        std::string content;
        const char* language;  // saved choice
        QString told;          // empty: taken
    } cases[] = {
        {"taken", good, "0", QString()},
        {"past the size limit", testsupport::OneTypeManyCameras(10, devices::kMaxModelListBytes + 1), "0",
         english},
        {"not XML", "<VardexModel><Class>", "0", english},
        {"another root", "<ModelList/>", "1", korean},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::WriteFile(State("language.txt"), c.language);
        testsupport::WriteFile(user, c.content);
        // Removes what an earlier pass set aside, so that a file found there below comes from this
        // start.
        std::remove(aside.c_str());
        prompts_.boxes.clear();
        CCorvexaV2App app;
        ASSERT_TRUE(app.InitInstance());
        CMainFrame* frame = app.MainFrame();
        EXPECT_TRUE(frame->isVisible());
        // The type of VX-100 tells which list was read: "Quorrin" comes from the user's list,
        // "Pardeen" from the shipped one.
        EXPECT_EQ(frame->Finder().Models().GetModelType(L"VX-100"),
                  c.told.isEmpty() ? L"Quorrin" : L"Pardeen");
        if (c.told.isEmpty()) {
            // There is no event to wait for when nothing should happen. Delivering what is already
            // posted gives a wrongly queued box the chance to appear before the check.
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            EXPECT_TRUE(prompts_.boxes.empty());
            EXPECT_EQ(testsupport::ReadFile(user), c.content);
            // A stream on a file that does not exist is not good, which serves here as a test for
            // absence.
            EXPECT_FALSE(std::ifstream(aside).good());
        } else {
            // The message arrives through the event loop after InitInstance has returned, so it
            // has to be waited for.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !prompts_.boxes.empty(); }, testsupport::kWorkEndsMs));
            EXPECT_EQ(prompts_.boxes.front().text, c.told);
            EXPECT_EQ(prompts_.boxes.front().owner, frame);
            // Together with the next check this shows a move and not a copy: the content survives
            // byte for byte under the new name and the old name is gone.
            EXPECT_EQ(testsupport::ReadFile(aside), c.content);
            EXPECT_FALSE(std::ifstream(user).good());
        }
        app.ExitInstance();
    }
}

TEST_F(AppTest, ProgramIconIsOurOwnArtwork) {
    // Constructed but not initialised: the pictures are available without a window.
    CCorvexaV2App app;  // links the program's images in
    EXPECT_EQ(ui::ImagePath("corvexa", 128), ":/corvexa/128.svg");
    // Asks for the drawing at 64 by 64, so the vector image is scaled to the requested size.
    const QImage image = ui::LoadPixmap("corvexa", 128, QSize(64, 64)).toImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(64, 64));
    // Alpha 0 at the corner and 255 at the centre show that something was drawn and that its
    // background is clear.
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "transparent corner";
    EXPECT_EQ(qAlpha(image.pixel(32, 32)), 255);
    // A number with no picture gives a null result, not a substitute that would hide the mistake.
    EXPECT_TRUE(ui::LoadPixmap("corvexa", 99999).isNull());
    EXPECT_TRUE(ui::LoadIcon("corvexa", 99999).isNull());
}

}  // namespace app_test
