// The PTZ pop-up of the Ostrel window: made hidden and connected by the first
// call, placed beside the window, and its presses and releases as the exact
// requests a recording "/menu/control.php" received: plain on one kept-alive
// connection, through tinyproxy, over TLS, and again after the device closed
// the connection.

#include "platform/ui/live_wait.h"
#include "plugin/framework/main_dialog.h"
#include "plugin/ostrel/pad_button.h"
#include "plugin/ostrel/ptz_control_dlg.h"
#include "tests/plugin_ostrel/ostrel_fixture.h"
#include "tests/ptz/http_peers.h"
#include "tests/ui/fit_checks.h"

#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>

namespace ptz_control_test {

using ostrel::CPTZControlDlg;
using ptz_test::PtzDevice;
using setuptest::OstrelSpec;

// admin:1234
const std::string kBasic = "Authorization: Basic YWRtaW46MTIzNA==\r\n";

// Compared with the received request byte for byte, so the order, spelling and spacing of the
// header lines all count. The Host line carries no port, although the fake listens on one of its
// own.
std::string GetRequest(const std::string& query) {
    return "GET /menu/control.php?" + query +
           " HTTP/1.1\r\nAccept: */*\r\nUser-Agent: Ventora4 Analytics CSwivantIV\r\nHost: 127.0.0.1\r\n" +
           kBasic + "Connection: Keep-Alive\r\n\r\n";
}

// Two devices take part: the simulated camera serves the window's configuration and pages, and the
// PTZ fake records what the pop-up sends. A test opens the window with OpenOn, lets ShowPTZControl
// connect, drives the buttons with Press and Release, and reads the outcome through NewRequests.
class PtzControlPopup : public setuptest::OstrelPageTest {
protected:
    // Opens the window on the CGI device with its HTTP port on the PTZ fake.
    void OpenOn(const PtzDevice& ptz, int https = 0) {
        ASSERT_TRUE(Open(OstrelSpec()));
        // A reference, so the change reaches the dialog's own connection. It comes after Open,
        // which needs the camera's port, and before the first ShowPTZControl, which connects to
        // whatever port is set by then.
        setup::DeviceConnection& c = Dialog().Connection();
        c.https = https;
        (https ? c.httpsPort : c.httpPort) = ptz.Port();
    }
    CPTZControlDlg* Popup() { return Ostrel().PtzControl(); }
    QWidget* Button(int id) { return Popup()->GetDlgItem(id); }
    // A null point means the middle of the widget. QPoint(0, 0) is null as well, so the top left
    // corner itself cannot be asked for.
    void Press(QWidget* w, QPoint at = {}) {
        QTest::mousePress(w, Qt::LeftButton, {}, at.isNull() ? w->rect().center() : at);
    }
    void Release(QWidget* w, QPoint at = {}) {
        QTest::mouseRelease(w, Qt::LeftButton, {}, at.isNull() ? w->rect().center() : at);
    }
    // "<connection> <query>" of the requests the fake got since the last call.
    std::vector<std::string> NewRequests(const PtzDevice& ptz) {
        const std::vector<std::string> lines = ptz.Requests();
        std::vector<std::string> out;
        for (size_t i = seen_; i < lines.size(); ++i) {
            const std::string& line = lines[i];
            // Turns "1 GET /menu/control.php?ch=1&move=stop HTTP/1.1" into "1 ch=1&move=stop". The
            // leading number is the connection, which lets a test see whether one was reused.
            const size_t from = line.find('?'), to = line.rfind(" HTTP/1.1");
            out.push_back(line.substr(0, line.find(' ')) + " " + line.substr(from + 1, to - from - 1));
        }
        // Moves the mark past everything returned. It counts within one device's list, so a test
        // that starts another device must set it back to 0.
        seen_ = lines.size();
        return out;
    }
    testsupport::TempDir ptzDir_;
    size_t seen_ = 0;
};

TEST_F(PtzControlPopup, TheFirstCallMakesItHiddenAndConnectedAndAShowPlacesItBesideTheWindow) {
    PtzDevice ptz(ptzDir_);
    // OpenOn asserts inside a helper, and a fatal failure there only leaves the helper. The
    // wrapper ends the test as well.
    ASSERT_NO_FATAL_FAILURE(OpenOn(ptz));
    EXPECT_EQ(Popup(), nullptr) << "the window starts without a pop-up";
    // A call with zeros builds and connects the pop-up without showing it.
    Ostrel().ShowPTZControl(0, 0);
    ASSERT_NE(Popup(), nullptr);
    EXPECT_FALSE(Popup()->isVisible());
    EXPECT_EQ(Popup()->Client()->IsConnected(), 1);
    EXPECT_EQ(Popup()->Client()->CgiPath(), "/menu/control.php");
    EXPECT_EQ(Popup()->ActionCommand(), 0);
    EXPECT_TRUE(Popup()->isWindow());
    EXPECT_EQ(Popup()->parentWidget(), &Dialog());
    EXPECT_EQ(Popup()->windowTitle(), "Control");
    // With neither a close button nor a system menu, the pop-up's showing and hiding is left to
    // ShowPTZControl.
    EXPECT_FALSE(Popup()->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(Popup()->windowFlags() & Qt::WindowSystemMenuHint);

    // Every button has its three pictures and its place in pixels.
    const struct {
        int id;
        QRect place;
    } buttons[] = {
        {CPTZControlDlg::kIdLeft, {2, 39, 30, 20}},
        {CPTZControlDlg::kIdUp, {40, 5, 20, 30}},
        {CPTZControlDlg::kIdRight, {66, 39, 30, 20}},
        {CPTZControlDlg::kIdDown, {40, 64, 20, 30}},
    };
    // The cast doubles as a check that each id belongs to a picture button and not to some other
    // control.
    for (const auto& b : buttons) {
        auto* button = dynamic_cast<ostrel::CPadButton*>(Button(b.id));
        ASSERT_NE(button, nullptr) << b.id;
        EXPECT_TRUE(button->HasPictures()) << b.id;
        EXPECT_EQ(button->geometry(), b.place) << b.id;
    }
    auto* action = dynamic_cast<ostrel::CPadButton*>(Button(CPTZControlDlg::kIdAction));
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(action->HasPictures());
    EXPECT_EQ(action->size(), QSize(114, 25));
    // Only the size of the action button is fixed; its place may vary as long as all of it lies
    // inside the pop-up.
    EXPECT_TRUE(Popup()->rect().contains(action->geometry()));

    // A show puts it beside the window wherever the window is: never over its title bar, always whole
    // on the screen, and over none of it where the screen has room.
    const QRect free = Dialog().screen()->availableGeometry();
    // Two ordinary places and two opposite corners of the free screen area. At the corners one
    // side of the window has no room, so the pop-up has to choose another.
    for (const QPoint at : {QPoint(40, 30), QPoint(301, 117), free.topLeft(),
                            QPoint(free.right() - Dialog().width(), free.bottom() - Dialog().height())}) {
        MoveWindowTo(at);
        Ostrel().ShowPTZControl(1, 20);
        EXPECT_TRUE(Popup()->isVisible());
        // Made anew for each place, so a fault is reported with the position that caused it.
        std::vector<std::string> faults;
        guitest::CheckPopupBeside(Popup(), &Dialog(), faults);
        EXPECT_TRUE(faults.empty()) << at.x() << "," << at.y() << guitest::FaultLines(faults);
        // The second argument of the show becomes the command of the action button.
        EXPECT_EQ(Popup()->ActionCommand(), 20);
    }
    CPTZControlDlg* made = Popup();
    Ostrel().ShowPTZControl(0, 0);
    EXPECT_EQ(Popup(), made) << "later calls use the same pop-up";
    EXPECT_FALSE(Popup()->isVisible());
    EXPECT_TRUE(ptz.Requests().empty()) << "showing and hiding send nothing";

    // The window's end takes the pop-up and its connection with it.
    Dialog().DestroySetupWindow();
    // Afterwards the accessor gives null again, as before the first call, so a pointer kept from
    // earlier must not be used.
    EXPECT_EQ(Popup(), nullptr);
}

TEST_F(PtzControlPopup, PressesAndReleasesSendTheirCommandsOnOneConnection) {
    PtzDevice ptz(ptzDir_);
    ASSERT_NO_FATAL_FAILURE(OpenOn(ptz));
    Ostrel().ShowPTZControl(1, 18);
    // The mouse events below need a window that is really on the screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Popup()));
    using Step = std::function<void()>;
    // The steps are lambdas run later, so each looks up its button at the moment it acts. All
    // cases share one pop-up, and the "1" before every expected query shows that they also share
    // one connection.
    const struct {
        const char* name;
        int action;  // the action command given by the show before the steps
        std::vector<Step> steps;
        std::vector<std::string> requests;
    } cases[] = {
        {"up then release",
         18,
         {[&] { Press(Button(CPTZControlDlg::kIdUp)); }, [&] { Release(Button(CPTZControlDlg::kIdUp)); }},
         {"1 ch=1&pspd=0&tspd=0&move=up", "1 ch=1&move=stop"}},
        {"the other directions",
         18,
         {[&] { Press(Button(CPTZControlDlg::kIdLeft)); }, [&] { Release(Button(CPTZControlDlg::kIdLeft)); },
          [&] { Press(Button(CPTZControlDlg::kIdRight)); },
          [&] { Release(Button(CPTZControlDlg::kIdRight)); }, [&] { Press(Button(CPTZControlDlg::kIdDown)); },
          [&] { Release(Button(CPTZControlDlg::kIdDown)); }},
         {"1 ch=1&pspd=0&tspd=0&move=left", "1 ch=1&move=stop", "1 ch=1&pspd=0&tspd=0&move=right",
          "1 ch=1&move=stop", "1 ch=1&pspd=0&tspd=0&move=down", "1 ch=1&move=stop"}},
        {"the action button with its first command",
         18,
         {[&] { Press(Button(CPTZControlDlg::kIdAction)); },
          [&] { Release(Button(CPTZControlDlg::kIdAction)); }},
         {"1 ch=1&menu=preset", "1 ch=1&move=stop"}},
        {"the action button after a show with 20",
         20,
         {[&] { Press(Button(CPTZControlDlg::kIdAction)); },
          [&] { Release(Button(CPTZControlDlg::kIdAction)); }},
         {"1 ch=1&menu=tour", "1 ch=1&move=stop"}},
        {"a press on the pad",
         18,
         {[&] {
              // The gap between the arrows: left ends before x 32 and right starts at 66, up ends
              // before y 35 and down starts at 64. The point (49, 49) therefore hits the pad
              // itself, which has no command.
              Press(Popup(), {49, 49});
          },
          [&] {
              Release(Popup(), {49, 49});
          }},
         {}},
        {"a release after dragging off a button",
         18,
         {[&] { Press(Button(CPTZControlDlg::kIdDown)); },
          [&] {
              // The release reaches the pop-up, not the button that was pressed. (5, 5) is above
              // the left arrow and left of the up arrow, yet the move must still be stopped.
              Release(Popup(), {5, 5});
          },
          [&] {
              // A second release finds no command pressed and sends nothing, which is why only one
              // stop is expected.
              Release(Popup(), {5, 5});
          }},
         {"1 ch=1&pspd=0&tspd=0&move=down", "1 ch=1&move=stop"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Showing a pop-up that is already visible still replaces the action command: 18 sends
        // menu=preset and 20 sends menu=tour.
        Ostrel().ShowPTZControl(1, c.action);
        for (const Step& step : c.steps)
            step();
        // Checked after each case, because a command left as pressed would make the next release
        // send a stop of its own.
        EXPECT_EQ(Popup()->PressedCommand(), CPTZControlDlg::kNoCommand);
        EXPECT_EQ(NewRequests(ptz), c.requests);
    }
    // Every request carried the account's Basic line.
    EXPECT_EQ(ptz.Request(1), GetRequest("ch=1&pspd=0&tspd=0&move=up"));
    EXPECT_EQ(ptz.Request(2), GetRequest("ch=1&move=stop"));
}

TEST_F(PtzControlPopup, CommandsFillTheirQueriesAndUnknownNumbersSendNothing) {
    PtzDevice ptz(ptzDir_);
    ASSERT_NO_FATAL_FAILURE(OpenOn(ptz));
    // The pop-up stays hidden; commands need its connection, not its window.
    Ostrel().ShowPTZControl(0, 0);
    // Each command uses only the numbers it has a place for: 1 takes the speeds 3 and 4, 11 puts 7
    // into preset, and 39 takes none. In 26 the speeds follow the move, while in 1 they precede
    // it. The last three rows are numbers without a query.
    const struct {
        int command, value, pan, tilt;
        const char* query;  // empty: nothing is sent
    } cases[] = {
        {1, 0, 3, 4, "1 ch=1&pspd=3&tspd=4&move=up"},
        {11, 7, 0, 0, "1 ch=1&preset=7"},
        {23, 1, 0, 0, "1 ch=1&ctrl=1"},
        {26, 0, 5, 6, "1 ch=1&move=upright&pspd=5&tspd=6"},
        {39, 0, 0, 0, "1 ch=1&menu=enter"},
        {28, 0, 0, 0, ""},
        {40, 0, 0, 0, ""},
        {-1, 0, 0, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // An unknown number also returns 0, so only the list of requests shows that nothing went
        // out.
        EXPECT_EQ(Popup()->DoPtzControl(c.command, c.value, c.pan, c.tilt), 0);
        const std::vector<std::string> expected =
            *c.query ? std::vector<std::string>{c.query} : std::vector<std::string>{};
        EXPECT_EQ(NewRequests(ptz), expected);
    }
}

TEST_F(PtzControlPopup, ThroughAProxyOverTlsAndAfterTheDeviceClosedTheConnection) {
    setenv("XDG_DATA_HOME", ptzDir_.Path().c_str(), 1);  // the pinned certificate stays in the test's folder
    protocol_test::Certificate certificate(ptzDir_);
    {
        SCOPED_TRACE("tinyproxy");
        PtzDevice ptz(ptzDir_);
        // The proxy is told the fake's port and asks for the account that is set on the dialog
        // below.
        protocol_test::Tinyproxy proxy(ptzDir_, {ptz.Port()}, "puser ppass");
        ASSERT_NO_FATAL_FAILURE(OpenOn(ptz));
        // Set before the first show, since that call makes the connection.
        Dialog().SetProxy(QStringLiteral("127.0.0.1"), proxy.Port(), QStringLiteral("puser"),
                          QStringLiteral("ppass"));
        Ostrel().ShowPTZControl(1, 18);
        Press(Button(CPTZControlDlg::kIdUp));
        Release(Button(CPTZControlDlg::kIdUp));
        EXPECT_EQ(NewRequests(ptz),
                  (std::vector<std::string>{"1 ch=1&pspd=0&tspd=0&move=up", "1 ch=1&move=stop"}));
        EXPECT_EQ(ptz.Request(1), GetRequest("ch=1&pspd=0&tspd=0&move=up"));
        // The device receives the same bytes as without a proxy, so the tunnel can only be seen in
        // the proxy's log.
        EXPECT_NE(proxy.Log().find("CONNECT"), std::string::npos) << proxy.Log();
        // Ends the pop-up and its connection while the proxy and the device still exist; the next
        // block then builds a new pop-up with its own settings.
        Dialog().DestroySetupWindow();
    }
    {
        SCOPED_TRACE("TLS on the HTTPS port");
        testsupport::TempDir tlsDir;  // each device records into a folder of its own
        PtzDevice ptz(tlsDir, PtzDevice::Options{"ok", &certificate, 0});
        // The new device starts an empty list. With the mark left at 2, its two requests would be
        // passed over as already seen.
        seen_ = 0;
        // The 1 turns HTTPS on and puts the fake's port in the HTTPS place, leaving the HTTP port
        // alone.
        ASSERT_NO_FATAL_FAILURE(OpenOn(ptz, 1));
        Ostrel().ShowPTZControl(1, 18);
        EXPECT_EQ(Popup()->Client()->IsConnected(), 1);
        Press(Button(CPTZControlDlg::kIdAction));
        Release(Button(CPTZControlDlg::kIdAction));
        EXPECT_EQ(NewRequests(ptz), (std::vector<std::string>{"1 ch=1&menu=preset", "1 ch=1&move=stop"}));
        EXPECT_EQ(ptz.Request(1), GetRequest("ch=1&menu=preset"));
        // The first TLS connection stores the device's certificate under the data folder set
        // above, in a folder named after the running program.
        EXPECT_NE(testsupport::ReadFile(ptzDir_.Path() + "/" + program_invocation_short_name +
                                        "/pinned-certificates"),
                  "");
        Dialog().DestroySetupWindow();
    }
    {
        SCOPED_TRACE("the device closes the first connection after one reply");
        PtzDevice ptz(ptzDir_, "close-first");
        seen_ = 0;
        ASSERT_NO_FATAL_FAILURE(OpenOn(ptz));
        Ostrel().ShowPTZControl(1, 18);
        Press(Button(CPTZControlDlg::kIdUp));
        Release(Button(CPTZControlDlg::kIdUp));
        Press(Button(CPTZControlDlg::kIdLeft));
        Release(Button(CPTZControlDlg::kIdLeft));
        // The stop finds the first connection closed and goes out on a second one, which then
        // serves the rest. No command is lost and none is sent twice.
        EXPECT_EQ(NewRequests(ptz),
                  (std::vector<std::string>{"1 ch=1&pspd=0&tspd=0&move=up", "2 ch=1&move=stop",
                                            "2 ch=1&pspd=0&tspd=0&move=left", "2 ch=1&move=stop"}));
    }
}

TEST_F(PtzControlPopup, AnUnreachableDeviceLeavesAUsablePopupThatTellsNobody) {
    ASSERT_TRUE(Open(OstrelSpec()));
    // Changed only after the window has opened, so its pages loaded normally and the pop-up alone
    // meets a dead port.
    Dialog().Connection().httpPort = testsupport::FreeTcpPort();  // nobody listens
    Ostrel().ShowPTZControl(1, 18);
    ASSERT_NE(Popup(), nullptr);
    EXPECT_EQ(Popup()->Client()->IsConnected(), 0);
    Press(Button(CPTZControlDlg::kIdUp));
    // The button's state is kept even though nothing could be sent; 1 is the command of the up
    // arrow. The release then clears it as usual.
    EXPECT_EQ(Popup()->PressedCommand(), 1);
    Release(Button(CPTZControlDlg::kIdUp));
    EXPECT_EQ(Popup()->PressedCommand(), CPTZControlDlg::kNoCommand);
    // A failed send gives -1, which sets it apart from an unknown number, where the result is 0.
    EXPECT_EQ(Popup()->DoPtzControl(1, 0, 0, 0), -1);
    EXPECT_TRUE(prompts.empty()) << "nothing is shown to the user";
    EXPECT_TRUE(Popup()->isVisible());
}

// The dome goes away while the press of up waits and the window's Cancel gives the press up: its bytes
// wait at the dome all the same, and once the dome takes connections again it gets a stop after them.
TEST_F(PtzControlPopup, AMoveGivenUpIsFollowedByAStopOnceTheDomeIsBack) {
    PtzDevice ptz(ptzDir_, PtzDevice::Options{"ok", nullptr, 0, true});
    ASSERT_NO_FATAL_FAILURE(OpenOn(ptz));
    Ostrel().ShowPTZControl(1, 18);
    ASSERT_EQ(Popup()->Client()->IsConnected(), 1);
    // The dome leaves only after the connection has been made, so it is the press that has to wait
    // and not the connecting.
    ASSERT_TRUE(ptz.GoAway());
    QWidget* up = Button(CPTZControlDlg::kIdUp);
    QWidget* cancel = Dialog().GetDlgItem(setup::CMainDialog::kIdCancel);
    ASSERT_NE(cancel, nullptr);
    // Cancel once the press's bytes are with the dome.
    QTimer atTheDome;
    // Press does not return while its request waits, so the Cancel has to come from a timer that
    // fires inside that wait.
    QObject::connect(&atTheDome, &QTimer::timeout, [&] {
        // Looks again every 20 milliseconds until the dome holds the bytes. An earlier Cancel
        // would test a move that never got there.
        if (!ptz.HoldsARequest()) return;
        // Stopped before the click, so that events handled during the click cannot bring a second
        // one.
        atTheDome.stop();
        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    atTheDome.start(20);
    Press(up);
    Release(up);
    // The release could not deliver its stop, so the pop-up has to remember that one is still due;
    // otherwise the dome would carry out the waiting move and keep going.
    EXPECT_TRUE(Popup()->StopOwed());
    // The window's own requests went to the dome's port too: only the pop-up's count here.
    const auto commands = [&] {
        std::vector<std::string> queries;
        for (const std::string& line : ptz.Requests())
            if (line.find(" /menu/control.php?") != std::string::npos)
                queries.push_back(
                    line.substr(line.find('?') + 1, line.rfind(" HTTP/1.1") - line.find('?') - 1));
        return queries;
    };
    EXPECT_TRUE(commands().empty()) << "the dome read nothing while away";
    ptz.ComeBack();
    // The owed stop goes out some time after the dome returns, hence the wait. The comparison that
    // follows allows exactly the move and then one stop.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return commands().size() >= 2; })) << ptz.Log();
    EXPECT_EQ(commands(), (std::vector<std::string>{"ch=1&pspd=0&tspd=0&move=up", "ch=1&move=stop"}));
    // Waited for separately, because the dome may have recorded the stop before the pop-up knows
    // that it arrived.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !Popup()->StopOwed(); }));
}

}  // namespace ptz_control_test
