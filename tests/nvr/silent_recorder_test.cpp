// A recorder that takes the connection and never answers: the setup window
// keeps painting while its page waits, and Cancel ends the wait at once instead
// of after the request's own time-out, and nothing more. A save given up that
// way is always told: as not confirmed once a write went, else as not made.

#include <gtest/gtest.h>

#include <QLabel>
#include <QScopeGuard>
#include <QTest>

#include <chrono>
#include <memory>
#include <optional>

#include "nvr/controls/title_strip.h"
#include "platform/text/text.h"
#include "platform/ui/live_wait.h"
#include "platform/ui/wait_texts.h"
#include "tests/nvr/event_page_helpers.h"
#include "tests/nvr/nvr_page_fixture.h"
#include "tests/support/paint_watch.h"
#include "tests/ui/wait_sign_check.h"

namespace silent_recorder_test {

using Clock = std::chrono::steady_clock;
using nvrtest::NvrPageTest;
using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr int kStatusReadCode = 1010300;
constexpr int kCameraStatusString = 267;
constexpr int kCancelString = 32;
constexpr int kWaitMessage = 521;
constexpr int kWaitSignHint = 522;
const QString kStatusRow = QStringLiteral("Camera Status");

class NvrSilentRecorder : public NvrPageTest {};

TEST_F(NvrSilentRecorder, CameraStatusPaintsWhileTheRecorderIsSilentAndCancelEndsJustTheWait) {
    recorder.state["config"] = "total_ch=4\r\n";
    recorder.SetAnswer(kStatusReadCode, QJsonObject{{"silent", true}});
    recorder.Start();
    std::unique_ptr<testsupport::PaintWatch> watch;
    bool chosen = false;
    bool givenUp = false;
    RunSetup([&](QWidget* window) {
        watch = std::make_unique<testsupport::PaintWatch>(window);
        // Cancel once the page has asked the recorder for the status, however slow the reads before.
        watch->GiveUpAfter(
            milliseconds(2500), [window] { PressDialogButton(window, ui::kIdCancel); },
            [&] { return !recorder.Reads(kStatusReadCode).empty(); });
        Choose(window, kStatusRow);  // the page's load waits on the silent recorder
        chosen = true;
        givenUp = ui::WaitGivenUp(window);
    });
    const auto ended = Clock::now();
    ASSERT_TRUE(chosen);
    ASSERT_NE(watch, nullptr);
    ASSERT_NE(watch->gaveUp, Clock::time_point{}) << "the page's load ended before Cancel was pressed";
    EXPECT_FALSE(watch->reachedLate) << "the page never asked for the status";
    EXPECT_GE(watch->paintsBefore, 0);
    EXPECT_GT(watch->paintsAtGiveUp, watch->paintsBefore) << "the window stopped painting while it waited";
    EXPECT_TRUE(givenUp) << "Cancel during the wait did not give the request up";
    EXPECT_LT(ended - watch->gaveUp, seconds(15)) << "the wait ran to the request's own time-out";
    EXPECT_TRUE(closedByFixture) << "the Cancel that ended the wait closed the window too";
    EXPECT_TRUE(PromptTexts().isEmpty()) << PromptTexts().join(" | ").toStdString();
}

// In each of the window's languages, a page's load on the silent recorder carries the wait's sign in that
// language (what Escape and Cancel do, naming Cancel as the window's button does), over none of the window's
// controls; each language's picture is kept to look at.
TEST_F(NvrSilentRecorder, TheWaitSignSpeaksEachLanguageAndHidesNothing) {
    auto* useLanguage = reinterpret_cast<void (*)(int)>(ProbeSymbol("NvrTest_UseLanguage"));
    ASSERT_NE(useLanguage, nullptr);
    const auto english = qScopeGuard([&] { useLanguage(nvr::kEnglish); });
    recorder.state["config"] = "total_ch=4\r\n";
    recorder.SetAnswer(kStatusReadCode, QJsonObject{{"silent", true}});
    recorder.Start();
    for (int language = 1; language <= nvr::kLanguageCount; ++language) {
        const std::string code = nvr::GetLanguageCode(language);
        SCOPED_TRACE(code);
        nvr::CMultiLang lang;
        ASSERT_EQ(lang.LoadLanguage(platform::text::DecodeUtf8(nvrtest::ProgramFolderUtf8()), language), 1);
        const auto text = [&lang](int id) { return QString::fromStdWString(lang.GetString(id)); };
        useLanguage(language);
        QString sign;
        QStringList covered{QStringLiteral("never looked")};
        RunSetup([&](QWidget* window) {
            std::optional<Clock::time_point> askedAt;
            const size_t asked = recorder.Reads(kStatusReadCode).size();
            QTimer watch;
            QObject::connect(&watch, &QTimer::timeout, [&] {
                if (recorder.Reads(kStatusReadCode).size() <= asked) return;
                if (!askedAt) askedAt = Clock::now();
                if (Clock::now() - *askedAt < ui::kWaitSignDelay + milliseconds(400)) return;
                watch.stop();
                if (const QLabel* shown = guitest::ShownWaitSign(window)) sign = shown->text();
                covered = guitest::CoveredBySign(window);
                guitest::SaveWindowPicture(window, "nvr_wait_sign_" + code);
                QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
            });
            watch.start(10);
            Choose(window, text(kCameraStatusString));
        });
        EXPECT_EQ(sign, text(kWaitMessage) + QLatin1Char('\n') + text(kWaitSignHint));
        EXPECT_TRUE(sign.contains(text(kCancelString))) << sign.toStdString();
        EXPECT_TRUE(covered.isEmpty()) << covered.join(" | ").toStdString();
    }
}

constexpr int kSystemEventRead = 1030400;
constexpr int kSaveUnconfirmed = 487;
constexpr int kLeaveChanged = 93;
constexpr int kSaveNotMade = 520;
constexpr int kSystemEventWrite = kSystemEventRead + 1000000;

// The system event page's table, under the fixture's account.
void HoldSystemEvents(nvrtest::NvrRecorder& device) {
    device.SetAccount(nvrtest::kNvrUser, nvrtest::kNvrPassword);
    device.SetTable(kSystemEventRead, {{"disk_temperature_enable", "1"},
                                       {"disk_temperature_dwell", "10"},
                                       {"disk_temperature_type", "2"},
                                       {"disk_temperature_limit", "3"},
                                       {"disk_temperature_action", "11|"},
                                       {"disk_smart_enable", "0"},
                                       {"disk_smart_dwell", "5"},
                                       {"disk_smart_action", "1|"}});
}

// How the user gives a save's wait up. Escape and Cancel give up the wait alone: the window stays, says so,
// and the page is still modified (the strip's close then asks, answered No). The strip's close, and the
// window manager's alike, say so, ask about the modified page once that is answered (never over it) and end
// it on Yes.
struct GiveUpWay {
    const char* name;
    void (*giveUp)(QWidget*);
    bool closes;
    bool asksToLeave;
};

class NvrSilentSave : public nvrtest::NvrEventPageTest {
protected:
    static void CloseByStrip(QWidget* window) { nvrtest::ClickCtrl(window, nvr::kCloseButtonId); }
    static std::vector<GiveUpWay> GiveUpWays() {
        return {
            {"Escape", [](QWidget* w) { QTest::keyClick(w->windowHandle(), Qt::Key_Escape); }, false, true},
            {"Cancel", [](QWidget* w) { PressDialogButton(w, ui::kIdCancel); }, false, true},
            {"strip close", CloseByStrip, true, true},
            {"window close", [](QWidget* w) { w->close(); }, true, true}};
    }
    // What the user hears, first about the save, then the leave question where the way brings it.
    QStringList Told(int first, const GiveUpWay& way) const {
        QStringList told{Text(first)};
        if (way.asksToLeave) told << Text(kLeaveChanged);
        return told;
    }

    // What the wait's sign lay over when the save was given up.
    QStringList signCovers;
    // Apply with an edit on the system event page of device, given up the given way once holding says
    // the recorder holds the save's request; beforeApply prepares the window. The wait's sign as shown at
    // that moment, or empty.
    QString GiveUpApply(nvrtest::NvrRecorder& device, const GiveUpWay& way, const QStringList& told,
                        const std::function<bool()>& holding,
                        const std::function<void(QWidget*)>& beforeApply = nullptr) {
        prompts.clear();
        signCovers.clear();
        // Each box stays up a moment, as one the user reads.
        promptsShown.stayUp = std::chrono::milliseconds(300);
        promptsShown.overOthers = 0;
        bool gaveUp = false;
        bool openAfterWord = false;
        QString sign;
        RunSetupOn(device, [&](QWidget* window) {
            Choose(window, "System");
            nvrtest::PickInCell(nvrtest::EventTable(ShownPage(window), 0), 1, 2, Text(197));
            if (beforeApply) beforeApply(window);
            QTimer watch;
            QObject::connect(&watch, &QTimer::timeout, [&] {
                if (!holding()) return;
                watch.stop();
                if (const auto* shown = guitest::ShownWaitSign(window)) {
                    sign = shown->text();
                    signCovers = guitest::CoveredBySign(window);
                    guitest::SaveWindowPicture(window, "nvr_wait_sign");
                }
                gaveUp = true;
                way.giveUp(window);
            });
            watch.start(10);
            PressDialogButton(window, 3);
            watch.stop();
            // The window's own way out speaks before the fixture's Cancel could.
            if (way.closes) {
                EXPECT_TRUE(nvrtest::RunEventsUntil([&] { return PromptTexts().size() == told.size(); }));
                return;
            }
            ASSERT_TRUE(nvrtest::RunEventsUntil([&] { return !prompts.empty(); }))
                << "the user heard nothing";
            openAfterWord = window->isVisible();
            answers = {ui::kIdNo};
            CloseByStrip(window);
        });
        EXPECT_TRUE(gaveUp) << "the save ended before the user gave it up";
        EXPECT_EQ(PromptTexts(), told);
        EXPECT_EQ(promptsShown.overOthers, 0) << "a question came up over the word about the save";
        if (!way.closes) {
            EXPECT_TRUE(openAfterWord) << way.name << " closed the window";
            EXPECT_TRUE(closedByFixture);
        }
        return sign;
    }
};

// Apply on the system event page with an edit, the recorder silent on the write; the user gives the wait
// up: a write went, so the user hears that the save was not confirmed.
TEST_F(NvrSilentSave, GivingUpASavesWaitTellsTheUserTheSaveWasNotConfirmed) {
    for (const GiveUpWay& way : GiveUpWays()) {
        SCOPED_TRACE(way.name);
        nvrtest::NvrRecorder device;
        HoldSystemEvents(device);
        device.SetAnswer(kSystemEventWrite, QJsonObject{{"silent", true}});
        device.Start();
        GiveUpApply(device, way, Told(kSaveUnconfirmed, way),
                    [&] { return device.LastWrite(kSystemEventWrite).has_value(); });
    }
}

// The read an Apply makes just before it writes, given up while the recorder is silent: no write went, so
// the user hears that the save was not made (never "not confirmed"), first thing, before any question about
// the modified page. Meanwhile the window carries the wait's sign in the recorder's language table.
TEST_F(NvrSilentSave, GivingUpTheReadBeforeASaveTellsTheUserTheSaveWasNotMade) {
    for (const GiveUpWay& way : GiveUpWays()) {
        SCOPED_TRACE(way.name);
        nvrtest::NvrRecorder device;
        HoldSystemEvents(device);
        // The page's load is answered; the read before the save is not.
        device.SetAnswer(kSystemEventRead, QJsonObject{{"silent", true}, {"from_request", 2}});
        device.Start();
        std::optional<Clock::time_point> readAt;
        const QString sign = GiveUpApply(device, way, Told(kSaveNotMade, way), [&] {
            if (device.Reads(kSystemEventRead).size() < 2) return false;
            if (!readAt) readAt = Clock::now();
            return Clock::now() - *readAt >= ui::kWaitSignDelay + milliseconds(400);
        });
        EXPECT_FALSE(device.LastWrite(kSystemEventWrite)) << "a write went after the given-up read";
        EXPECT_EQ(sign, Text(kWaitMessage) + QLatin1Char('\n') + Text(kWaitSignHint));
        EXPECT_TRUE(signCovers.isEmpty()) << signCovers.join(" | ").toStdString();
    }
}

// A write the recorder refused (401) stored nothing: the save's second try, under the account the user
// then gives, given up at its read, was not made either, and the user hears so, not "not confirmed".
TEST_F(NvrSilentSave, GivingUpTheSecondTryAfterARefusedWriteTellsTheUserTheSaveWasNotMade) {
    for (const GiveUpWay& way : GiveUpWays()) {
        SCOPED_TRACE(way.name);
        nvrtest::NvrRecorder device;
        HoldSystemEvents(device);
        device.SetAnswer(kSystemEventWrite,
                         QJsonObject{{"status", 401}, {"body", "res=401"}, {"until_request", 1}});
        // The load and the first try's read are answered; the second try's read is not.
        device.SetAnswer(kSystemEventRead, QJsonObject{{"silent", true}, {"from_request", 3}});
        device.Start();
        GiveUpApply(
            device, way, Told(kSaveNotMade, way), [&] { return device.Reads(kSystemEventRead).size() >= 3; },
            [](QWidget* window) {
                nvrtest::WhenModalOtherThan(window, [](QWidget* logIn) {
                    Type(logIn, 2000, nvrtest::kNvrUser);
                    Type(logIn, 2001, nvrtest::kNvrPassword);
                    Press(logIn, 3000);
                });
            });
        size_t writes = 0;
        for (const auto& request : device.Requests())
            writes += request.requestLine.rfind("POST ", 0) == 0 ? 1 : 0;
        EXPECT_EQ(writes, 1u) << "the second try wrote after its given-up read";
    }
}

// The window's close during the read before a save, on a modified page: the word about the save comes first,
// then the question, and No keeps the window with the edit, which a later Apply writes once the recorder
// answers.
TEST_F(NvrSilentSave, AClosedDuringTheReadBeforeASaveCanStillStayWithTheEdit) {
    for (const GiveUpWay& way : GiveUpWays()) {
        if (!way.asksToLeave || !way.closes) continue;
        SCOPED_TRACE(way.name);
        prompts.clear();
        answers = {ui::kIdOk, ui::kIdNo};
        nvrtest::NvrRecorder device;
        HoldSystemEvents(device);
        device.SetAnswer(kSystemEventRead,
                         QJsonObject{{"silent", true}, {"from_request", 2}, {"until_request", 2}});
        device.Start();
        bool stayed = false;
        bool wrote = false;
        RunSetupOn(device, [&](QWidget* window) {
            Choose(window, "System");
            nvrtest::PickInCell(nvrtest::EventTable(ShownPage(window), 0), 1, 2, Text(197));
            QTimer watch;
            QObject::connect(&watch, &QTimer::timeout, [&] {
                if (device.Reads(kSystemEventRead).size() < 2) return;
                watch.stop();
                way.giveUp(window);
            });
            watch.start(10);
            PressDialogButton(window, 3);
            watch.stop();
            ASSERT_TRUE(nvrtest::RunEventsUntil([&] { return prompts.size() == 2; }))
                << "the user heard nothing";
            QCoreApplication::processEvents();
            stayed = window->isVisible();
            PressDialogButton(window, 3);
            wrote = nvrtest::RunEventsUntil([&] { return device.LastWrite(kSystemEventWrite).has_value(); });
        });
        EXPECT_EQ(PromptTexts(), (QStringList{Text(kSaveNotMade), Text(kLeaveChanged)}));
        EXPECT_TRUE(stayed) << "No to the question closed the window";
        EXPECT_TRUE(wrote) << "the edit was not kept for a later Apply";
    }
}

}  // namespace silent_recorder_test
