// A window that waits on the network keeps painting, takes no input but its
// Cancel, Escape and close; Cancel and Escape end just the wait, a close then
// closes the window; the reply that comes late is never applied.

#include "platform/ui/live_wait.h"

#include <QCursor>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/net/socket.h"
#include "platform/ui/dialog.h"
#include "platform/ui/prompts.h"
#include "platform/ui/wait_texts.h"
#include "tests/support/silent_host.h"
#include "tests/support/wait_until.h"
#include "tests/ui/fit_checks.h"
#include "tests/ui/gui_test.h"
#include "tests/ui/opening_check.h"
#include "tests/ui/wait_sign_check.h"

namespace live_wait_test {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;
using ui::Ctl;

constexpr int kIdQuery = 1010;
constexpr int kIdOther = 1011;
constexpr int kRequestTimeoutMs = 60000;

// One request as the clients make it: connect, then wait for the first byte.
int AskSilentDevice(uint16_t port) {
    platform::net::Address address;
    if (platform::net::Resolve("127.0.0.1", port, address) != 0) return -2;
    platform::net::Socket socket;
    platform::net::Address used;
    if (platform::net::ConnectAny({address}, 5000, socket, used) != 0) return -3;
    platform::net::SetTimeouts(socket.Fd(), kRequestTimeoutMs, kRequestTimeoutMs);
    char byte = 0;
    return static_cast<int>(platform::net::Receive(socket.Fd(), &byte, 1));
}

class PaintCounter : public QWidget {
public:
    explicit PaintCounter(QWidget* parent) : QWidget(parent) {
        setGeometry(4, 4, 40, 20);
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this] { update(); });
        timer->start(20);
    }
    std::atomic<int> paints{0};

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), paints++ % 2 ? Qt::gray : Qt::white);
    }
};

class CountingPrompts : public ui::PromptHook {
public:
    int boxes = 0;
    int MessageBox(const ui::MessageBoxRequest&) override { return ++boxes, ui::kIdOk; }
    int TaskDialog(const ui::TaskDialogRequest&) override { return ++boxes, ui::kIdOk; }
    int FileDialog(const ui::FileDialogRequest&, QString*) override { return ++boxes, ui::kIdCancel; }
};

ui::DialogTemplate Window() {
    return {140,
            QStringLiteral("Device"),
            160,
            70,
            {
                {kIdQuery, Ctl::Button, QStringLiteral("Query"), {4, 30, 40, 14}},
                {kIdOther, Ctl::Button, QStringLiteral("Other"), {50, 30, 40, 14}},
                {ui::kIdOk, Ctl::Button, QStringLiteral("OK"), {60, 50, 40, 14}},
                {ui::kIdCancel, Ctl::Button, QStringLiteral("Cancel"), {106, 50, 40, 14}},
            }};
}

// A page whose Query button asks a device from the GUI thread, as the
// setup windows do, and reports a failure in a message box.
class DeviceWindow : public ui::Dialog {
public:
    DeviceWindow() : ui::Dialog(Window()) {
        Bind(kIdOther, ui::kClicked, [this] { ++otherClicks; });
    }
    std::function<int()> request;
    int result = 0;
    bool waited = false;
    int otherClicks = 0;
    int cancels = 0;
    int paintsAtStart = 0;
    int paintsAtEnd = 0;
    Clock::time_point ended;
    PaintCounter* counter = nullptr;

protected:
    bool OnInitDialog() override {
        counter = new PaintCounter(this);
        counter->show();
        Bind(kIdQuery, ui::kClicked, [this] { Query(); });
        return false;
    }
    void OnCancel() override {
        ++cancels;
        ui::Dialog::OnCancel();
    }

private:
    void Query() {
        paintsAtStart = counter->paints;
        result = ui::WaitLiveFor(this, request, -100);
        waited = true;
        paintsAtEnd = counter->paints;
        ended = Clock::now();
        if (result <= 0) ui::MessageBox(this, QStringLiteral("The device does not answer."), QString(), 0x10);
    }
};

class LiveWaitTest : public ::testing::Test {
protected:
    void SetUp() override {
        guitest::App();
        previous_ = ui::SetPromptHook(&prompts_);
    }
    void TearDown() override { ui::SetPromptHook(previous_); }
    CountingPrompts prompts_;
    ui::PromptHook* previous_ = nullptr;
};

// In the wait: press Other (must not reach the page), then a gesture that gives up.
void DuringTheWait(milliseconds after, std::function<void()> act) {
    QTimer::singleShot(after, std::move(act));
}

// Cancel and Escape end the wait and nothing more: the window stays. A close gives the wait up and then
// closes the window. Either way at once, and the reply is never applied.
TEST_F(LiveWaitTest, CancelOrEscapeDuringASilentRequestEndsJustTheWaitAndACloseClosesTheWindow) {
    testsupport::SilentListener device;
    ASSERT_NE(device.Port(), 0);
    struct Case {
        const char* name;
        std::function<void(DeviceWindow&)> giveUp;
        bool closes;
    };
    const Case cases[] = {
        {"Cancel button",
         [](DeviceWindow& w) { QTest::mouseClick(w.Item<QPushButton>(ui::kIdCancel), Qt::LeftButton); },
         false},
        {"Escape", [](DeviceWindow& w) { QTest::keyClick(w.GetDlgItem(kIdQuery), Qt::Key_Escape); }, false},
        {"close", [](DeviceWindow& w) { w.close(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceWindow window;
        const uint16_t port = device.Port();
        window.request = [port] { return AskSilentDevice(port); };
        Clock::time_point gaveUp{};
        Clock::time_point waitEnded{};
        bool stayed = false;
        guitest::WhenModal([&](QWidget*) {
            DuringTheWait(milliseconds(300),
                          [&] { QTest::mouseClick(window.Item<QPushButton>(kIdOther), Qt::LeftButton); });
            DuringTheWait(milliseconds(1500), [&] {
                gaveUp = Clock::now();
                c.giveUp(window);
            });
            window.Item<QPushButton>(kIdQuery)->click();
            waitEnded = Clock::now();
            if (c.closes) return;
            // Whatever the give-up brings runs here.
            EXPECT_TRUE(guitest::PumpUntil([&] { return !ui::WaitGivenUp(&window); }));
            QCoreApplication::processEvents();
            stayed = window.isVisible();
            window.EndDialog(ui::kIdOk);
        });
        const int ended = window.DoModal();

        EXPECT_EQ(ended, c.closes ? ui::kIdCancel : ui::kIdOk);
        EXPECT_EQ(stayed, !c.closes) << "the window did not stay after a give-up that ends just the wait";
        EXPECT_FALSE(window.isVisible());
        ASSERT_TRUE(window.waited);
        ASSERT_NE(gaveUp, Clock::time_point{}) << "the wait ended before the user gave it up";
        EXPECT_GT(window.paintsAtEnd, window.paintsAtStart) << "the window stopped painting while it waited";
        EXPECT_EQ(window.result, -100) << "a given-up request answers as failed";
        EXPECT_EQ(window.otherClicks, 0) << "input reached the page during the wait";
        EXPECT_EQ(prompts_.boxes, 0) << "a given-up window still asked the user";
        // A close runs OnClose, which cancels; Cancel and Escape reach the window no more.
        EXPECT_EQ(window.cancels, c.closes ? 1 : 0);
        EXPECT_LT(waitEnded - gaveUp, seconds(20)) << "the wait ran to the request's own time-out";
        EXPECT_FALSE(ui::WaitGivenUp(&window));
    }
}

// Escape in a window the waiting one owns (a page's remote, which has the focus) gives the wait up as in
// the waiting window itself, and nothing more: the waiting window stays.
TEST_F(LiveWaitTest, EscapeInAWindowTheWaitingOneOwnsGivesTheWaitUp) {
    testsupport::SilentListener device;
    ASSERT_NE(device.Port(), 0);
    DeviceWindow window;
    const uint16_t port = device.Port();
    window.request = [port] { return AskSilentDevice(port); };
    bool givenUp = false;
    Clock::time_point pressed{}, ended{};
    guitest::WhenModal([&](QWidget*) {
        auto* remote = new QWidget(&window, Qt::Tool);
        auto* button = new QPushButton(QStringLiteral("Up"), remote);
        remote->show();
        DuringTheWait(milliseconds(800), [&] {
            pressed = Clock::now();
            QTest::keyClick(button, Qt::Key_Escape);
        });
        window.Item<QPushButton>(kIdQuery)->click();
        ended = Clock::now();
        givenUp = ui::WaitGivenUp(&window);
        window.EndDialog(ui::kIdOk);
    });
    EXPECT_EQ(window.DoModal(), ui::kIdOk);
    ASSERT_NE(pressed, Clock::time_point{}) << "the wait ended before Escape";
    EXPECT_TRUE(givenUp);
    EXPECT_EQ(window.result, -100);
    EXPECT_LT(ended - pressed, seconds(20)) << "the wait ran to the request's own time-out";
    EXPECT_EQ(window.cancels, 0) << "Escape in the remote ended the waiting window";
}

TEST_F(LiveWaitTest, ACompletedRequestReturnsItsResultWithTheBusyCursorShownMeanwhile) {
    DeviceWindow window;
    window.request = [] {
        std::this_thread::sleep_for(milliseconds(1500));
        return 42;
    };
    bool busy = false;
    guitest::WhenModal([&](QWidget*) {
        DuringTheWait(ui::kBusyCursorDelay + milliseconds(500), [&] {
            busy = QApplication::overrideCursor() != nullptr &&
                   QApplication::overrideCursor()->shape() == Qt::BusyCursor;
            QTest::mouseClick(window.Item<QPushButton>(kIdOther), Qt::LeftButton);
        });
        window.Item<QPushButton>(kIdQuery)->click();
        window.EndDialog(ui::kIdOk);
    });
    EXPECT_EQ(window.DoModal(), ui::kIdOk);
    ASSERT_TRUE(window.waited);
    EXPECT_EQ(window.result, 42);
    EXPECT_TRUE(busy);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(window.otherClicks, 0);
    EXPECT_EQ(prompts_.boxes, 0);
    EXPECT_EQ(window.cancels, 0);
}

// A wait the user would notice carries, for its whole length, a sign that says how to give it up; it
// keeps off the Cancel that gives it up and is gone with the wait. A quick request shows none. The long
// request lasts until the window has been looked at twice, however late a loaded machine runs the looks.
TEST_F(LiveWaitTest, ALongWaitCarriesASignWithHowToGiveItUpForItsWholeLength) {
    const auto sign = [](QWidget* window) {
        return window->findChild<QLabel*>(QLatin1String(ui::kWaitSignName));
    };
    for (const bool quick : {true, false}) {
        SCOPED_TRACE(quick ? "quick" : "long");
        DeviceWindow window;
        std::atomic<bool> looked{false};
        window.request = [quick, &looked] {
            if (!quick) testsupport::WaitUntil([&] { return looked.load(); });
            return 5;
        };
        QString early, late;
        bool lookedEarly = false;
        bool coversCancel = true;
        guitest::WhenModal([&](QWidget*) {
            // Tied to the window: no look outlives it.
            QTimer::singleShot(ui::kWaitSignDelay + milliseconds(300), &window, [&] {
                if (QLabel* shown = sign(&window); shown && shown->isVisible()) early = shown->text();
                lookedEarly = true;
            });
            QTimer::singleShot(milliseconds(2000), &window, [&] {
                if (QLabel* shown = sign(&window); shown && shown->isVisible()) {
                    late = shown->text();
                    coversCancel =
                        shown->geometry().intersects(window.Item<QPushButton>(ui::kIdCancel)->geometry());
                }
                looked = true;
            });
            window.Item<QPushButton>(kIdQuery)->click();
            EXPECT_EQ(sign(&window), nullptr);
            // After a quick request the window is looked at too, past the sign's delay.
            EXPECT_TRUE(guitest::PumpUntil([&] { return lookedEarly && looked.load(); }));
            window.EndDialog(ui::kIdOk);
        });
        EXPECT_EQ(window.DoModal(), ui::kIdOk);
        EXPECT_EQ(window.result, 5);
        if (quick) {
            EXPECT_TRUE(early.isEmpty()) << early.toStdString();
            EXPECT_TRUE(late.isEmpty()) << late.toStdString();
            continue;
        }
        EXPECT_TRUE(early.contains(ui::CurrentWaitWindowTexts().signHint)) << early.toStdString();
        EXPECT_EQ(late, early);
        EXPECT_FALSE(coversCancel);
    }
}

// A window laid out as a setup window: a page tree, a page of captions and fields filling the rest, and
// Save and Cancel in a bottom row. Its sign lies where it hides none of them: beside the buttons.
TEST_F(LiveWaitTest, TheSignHidesNoControlOrCaptionOfTheWindow) {
    constexpr int kIdTree = 1020;
    const ui::DialogTemplate layout{
        141,
        QStringLiteral("Setup"),
        420,
        262,
        {
            {kIdTree, Ctl::Tree, {}, {0, 0, 90, 210}},
            {kIdQuery, Ctl::Button, QStringLiteral("Query"), {100, 4, 60, 14}},
            {1021, Ctl::Static, QStringLiteral("Device name"), {100, 24, 80, 10}},
            {1022, Ctl::Edit, {}, {190, 22, 220, 14}},
            {1023, Ctl::Group, QStringLiteral("Network"), {100, 44, 310, 160}},
            {1024, Ctl::Static, QStringLiteral("IP address"), {110, 60, 80, 10}},
            {ui::kIdOk, Ctl::Button, QStringLiteral("Save"), {300, 242, 50, 14}},
            {ui::kIdCancel, Ctl::Button, QStringLiteral("Cancel"), {360, 242, 50, 14}},
        }};
    class SetupLike : public ui::Dialog {
    public:
        explicit SetupLike(ui::DialogTemplate t) : ui::Dialog(std::move(t)) {}
        std::function<int()> request;
        int result = 0;

    protected:
        bool OnInitDialog() override {
            for (const char* row : {"Video", "Network", "System"})
                Item<QTreeWidget>(kIdTree)->addTopLevelItem(new QTreeWidgetItem(QStringList{row}));
            Bind(kIdQuery, ui::kClicked, [this] { result = ui::WaitLiveFor(this, request, -100); });
            return false;
        }
    };
    SetupLike window(layout);
    std::atomic<bool> looked{false};
    window.request = [&looked] {
        testsupport::WaitUntil([&] { return looked.load(); });
        return 5;
    };
    bool shown = false;
    QStringList covered{QStringLiteral("never looked")};
    guitest::WhenModal([&](QWidget*) {
        QTimer::singleShot(ui::kWaitSignDelay + milliseconds(300), &window, [&] {
            shown = guitest::ShownWaitSign(&window) != nullptr;
            covered = guitest::CoveredBySign(&window);
            guitest::SaveWindowPicture(&window, "setup_wait_sign");
            looked = true;
        });
        window.Item<QPushButton>(kIdQuery)->click();
        window.EndDialog(ui::kIdOk);
    });
    EXPECT_EQ(window.DoModal(), ui::kIdOk);
    EXPECT_EQ(window.result, 5);
    EXPECT_TRUE(shown) << "no sign showed";
    EXPECT_TRUE(covered.isEmpty()) << covered.join(" | ").toStdString();
}

// Runs a function when the event loop delivers its posted event.
class PostedStart : public QObject {
public:
    std::function<void()> run;

protected:
    bool event(QEvent* event) override {
        if (event->type() != QEvent::User) return QObject::event(event);
        run();
        return true;
    }
};

TEST_F(LiveWaitTest, AWaitStartedByTheEventLoopPaintsTheWindowFromItsFirstShowing) {
    // As a window that asks its device once it shows: the wait is started
    // before the window is shown, from a delivery of the event loop.
    struct Case {
        const char* name;
        std::function<void(DeviceWindow&, PostedStart&)> start;
    };
    const Case cases[] = {
        {"queued call",
         [](DeviceWindow& w, PostedStart& s) { QMetaObject::invokeMethod(&w, s.run, Qt::QueuedConnection); }},
        {"posted event",
         [](DeviceWindow&, PostedStart& s) { QCoreApplication::postEvent(&s, new QEvent(QEvent::User)); }},
        {"zero timer", [](DeviceWindow& w, PostedStart& s) { QTimer::singleShot(0, &w, s.run); }},
        {"timer slot",
         [](DeviceWindow& w, PostedStart& s) { QTimer::singleShot(milliseconds(30), &w, s.run); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceWindow window;
        PostedStart starter;
        bool returned = false;
        bool ran = false;
        starter.run = [&] {
            // Counted by the request, once the first showing has been painted and at its end:
            // anything the test did on the GUI thread meanwhile could wake the loop itself.
            ran = ui::WaitLive(&window, [&] {
                std::this_thread::sleep_for(milliseconds(400));
                window.paintsAtStart = window.counter->paints;
                std::this_thread::sleep_for(milliseconds(1100));
                window.paintsAtEnd = window.counter->paints;
            });
            returned = true;
        };
        c.start(window, starter);
        window.Create();
        ASSERT_TRUE(guitest::PumpUntil([&] { return returned; })) << "the wait never ended";
        EXPECT_TRUE(ran);
        EXPECT_GT(window.paintsAtEnd, window.paintsAtStart) << "the window did not paint while it waited";
    }
}

TEST_F(LiveWaitTest, AFixedPauseIsSpentPaintingAndEndsWhenTheWindowCloses) {
    DeviceWindow window;
    window.Create();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const int before = window.counter->paints;
    const auto start = Clock::now();
    EXPECT_TRUE(ui::SleepLive(&window, milliseconds(600)));
    EXPECT_GE(Clock::now() - start, milliseconds(600));
    EXPECT_GT(window.counter->paints, before);

    QTimer::singleShot(milliseconds(300), [&] { window.close(); });
    const auto closing = Clock::now();
    EXPECT_FALSE(ui::SleepLive(&window, seconds(60)));
    EXPECT_LT(Clock::now() - closing, seconds(30));
    EXPECT_TRUE(ui::WaitGivenUp(&window));
    EXPECT_FALSE(ui::WaitLive(&window, [] { ADD_FAILURE() << "a given-up window sent a request"; }));
    ASSERT_TRUE(guitest::PumpUntil([&] { return !window.isVisible(); }));
    EXPECT_EQ(window.cancels, 1);
    EXPECT_FALSE(ui::WaitGivenUp(&window));
}

// A window that asks its device as it opens, before it shows, as the setup
// windows do: a failed ask tells the user and ends the window.
class OpeningWindow : public ui::Dialog {
public:
    OpeningWindow() : ui::Dialog(Window()) {}
    std::function<int()> request;
    int result = 0;
    int shows = 0;

protected:
    bool OnInitDialog() override {
        result = ui::WaitLiveFor(this, request, -100);
        if (result <= 0) {
            ui::MessageBox(this, QStringLiteral("The device does not answer."), QString(), 0x10);
            EndDialog(ui::kIdCancel);
        }
        return false;
    }
    void showEvent(QShowEvent* event) override {
        ++shows;
        ui::Dialog::showEvent(event);
    }
};

TEST_F(LiveWaitTest, AnOpeningThatWaitsShowsAWaitWindowBesideAUsableMainWindowAndItsGiveUpOpensNothing) {
    for (guitest::GiveUpBy by :
         {guitest::GiveUpBy::kCancel, guitest::GiveUpBy::kEscape, guitest::GiveUpBy::kClose}) {
        SCOPED_TRACE(guitest::GiveUpName(by));
        testsupport::SilentPeer device;
        ASSERT_NE(device.Port(), 0);
        prompts_.boxes = 0;
        OpeningWindow window;
        const uint16_t port = device.Port();
        window.request = [port] { return AskSilentDevice(port); };
        int ended = 0;
        const auto events = guitest::CheckOpening(
            by, [&] { ended = window.DoModal(); }, [&] { return device.Accepted() == 0; });
        EXPECT_EQ(events, guitest::OpeningGivenUp());
        EXPECT_EQ(ended, ui::kIdCancel);
        EXPECT_EQ(window.result, -100) << "a given-up request answers as failed";
        EXPECT_EQ(window.shows, 0) << "the window of a given-up opening showed";
        EXPECT_EQ(prompts_.boxes, 0) << "a given-up opening still asked the user";
        EXPECT_EQ(guitest::ShownWaitWindow(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_TRUE(testsupport::WaitUntil([&] { return device.Accepted() == 1 && device.Open() == 0; }))
            << "the device's connection stayed open";
        EXPECT_FALSE(ui::WaitGivenUp(&window));

        // The next opening of the same window asks again and shows.
        window.request = [] { return 1; };
        guitest::WhenModal([&](QWidget*) { window.EndDialog(ui::kIdOk); });
        EXPECT_EQ(window.DoModal(), ui::kIdOk);
        EXPECT_EQ(window.shows, 1);
    }
}

TEST_F(LiveWaitTest, AWaitWithoutAWindowShowsAWaitWindowWhoseCancelEndsIt) {
    testsupport::SilentPeer device;
    ASSERT_NE(device.Port(), 0);
    const uint16_t port = device.Port();
    bool ran = true;
    const auto events = guitest::CheckOpening(
        guitest::GiveUpBy::kCancel, [&] { ran = ui::WaitLive(nullptr, [port] { AskSilentDevice(port); }); });
    EXPECT_EQ(events, guitest::OpeningGivenUp());
    EXPECT_FALSE(ran);
    EXPECT_TRUE(testsupport::WaitUntil([&] { return device.Open() == 0; }));
}

TEST_F(LiveWaitTest, AQuickRequestShowsNoWaitWindow) {
    OpeningWindow window;
    window.request = [] { return 7; };
    bool waitWindow = false;
    guitest::WhenModal([&](QWidget*) {
        waitWindow = guitest::ShownWaitWindow() != nullptr;
        window.EndDialog(ui::kIdOk);
    });
    EXPECT_EQ(window.DoModal(), ui::kIdOk);
    EXPECT_EQ(window.result, 7);
    EXPECT_FALSE(waitWindow);
}

TEST_F(LiveWaitTest, ClosingTheMainWindowGivesEveryWaitUpAndClosesItAfterThem) {
    testsupport::SilentPeer device;
    ASSERT_NE(device.Port(), 0);
    std::vector<std::string> events;
    guitest::MainWindowStandIn main(events);
    DeviceWindow window;
    const uint16_t port = device.Port();
    window.request = [port] { return AskSilentDevice(port); };
    window.Create();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTimer::singleShot(milliseconds(300), [&] {
        main.Window().close();
        events.push_back("main window closed");
    });
    window.Item<QPushButton>(kIdQuery)->click();
    events.push_back("wait ended");
    ASSERT_TRUE(window.waited);
    EXPECT_EQ(window.result, -100);
    EXPECT_EQ(prompts_.boxes, 0);
    ASSERT_TRUE(guitest::PumpUntil([&] { return !main.Window().isVisible(); }))
        << "the main window never closed";
    EXPECT_EQ(events, (std::vector<std::string>{"main window closed", "wait ended"}));
}

// The setup windows' Cancel has an id of its own and reloads the page. Pressed during a wait it gives the
// wait up and reloads nothing; Escape likewise, without ending the window.
TEST_F(LiveWaitTest, AWindowsNamedCancelControlGivesItsWaitUpAndNothingMore) {
    testsupport::SilentPeer device;
    ASSERT_NE(device.Port(), 0);
    constexpr int kIdReload = 2147;
    DeviceWindow window;
    int reloads = 0;
    window.Bind(kIdReload, ui::kClicked, [&] { ++reloads; });
    ui::SetWaitCancelControl(&window, kIdReload);
    const uint16_t port = device.Port();
    window.request = [port] { return AskSilentDevice(port); };
    window.Create();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QWidget* reload =
        window.CreateControl({kIdReload, Ctl::Button, QStringLiteral("Reload"), {4, 50, 40, 14}});
    ASSERT_NE(reload, nullptr);
    reload->show();
    const struct {
        const char* name;
        std::function<void()> giveUp;
    } ways[] = {
        {"named Cancel", [&] { QTest::mouseClick(qobject_cast<QPushButton*>(reload), Qt::LeftButton); }},
        {"Escape", [&] { QTest::keyClick(window.GetDlgItem(kIdOther), Qt::Key_Escape); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        QTimer::singleShot(milliseconds(300), way.giveUp);
        window.Item<QPushButton>(kIdQuery)->click();
        EXPECT_EQ(window.result, -100) << "the wait was not given up";
        ASSERT_TRUE(guitest::PumpUntil([&] { return !ui::WaitGivenUp(&window); }));
        QCoreApplication::processEvents();
        EXPECT_EQ(reloads, 0) << "the give-up pressed the named Cancel";
        EXPECT_EQ(window.cancels, 0) << "the give-up ended the window";
        EXPECT_TRUE(window.isVisible());
        EXPECT_TRUE(testsupport::WaitUntil([&] { return device.Open() == 0; }));
    }
}

}  // namespace live_wait_test
