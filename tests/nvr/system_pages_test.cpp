// The System section's Maintenance page: each command confirmed, sent as
// its setup code and its answer told.

#include <gtest/gtest.h>

#include "tests/nvr/nvr_page_fixture.h"

namespace system_pages_test {

using nvrtest::NvrPageTest;
using nvrtest::NvrRecorder;

// One press of a Maintenance button: what the recorder replies, how the user answers the
// confirmation and which prompts must follow it.
struct MaintenanceCase {
    const char* name;
    // From 1 to 3; the same number is the button's control id, the index into codes and the offset
    // from string 137 of the question asked.
    int command;
    QJsonObject answer;  // the recorder's answer to the command's code; empty: "res=200"
    bool confirm;
    QStringList told;  // after the confirmation; "%132" marks string 132 and its value, "130 500" string
                       // 130 with the status
};

class NvrSystemPages : public NvrPageTest {};

TEST_F(NvrSystemPages, MaintenanceCommandsAndTheirAnswers) {
    // The 0 in front only fills index 0, so that codes[command] works without subtracting one.
    const int codes[] = {0, 2050701, 2050702, 2050703};
    const MaintenanceCase cases[] = {
        {"restart: the answer is not awaited", 1, QJsonObject{{"body", "res=500"}}, true, {}},
        {"restart: a dropped connection is no failure", 1, QJsonObject{{"drop", true}}, true, {}},
        {"cancelled: nothing is sent", 2, {}, false, {}},
        {"second command refused", 2, QJsonObject{{"body", "res=500"}}, true, {"130"}},
        {"second command done", 2, {}, true, {"131"}},
        {"second command unanswered", 2, QJsonObject{{"drop", true}}, true, {"130"}},
        {"third command with a result", 3, QJsonObject{{"body", "res=200&count=5"}}, true, {"%132 5"}},
        {"the result is no format", 3, QJsonObject{{"body", "res=200&count=%n%s"}}, true, {"%132 %n%s"}},
        {"third command without a result", 3, {}, true, {"133"}},
        {"third command refused", 3, QJsonObject{{"body", "RES=404&count=5"}}, true, {"130"}},
        // An error status fails the command whatever the body says.
        {"second command, error status",
         2,
         QJsonObject{{"status", 500}, {"body", "res=200"}},
         true,
         {"130 500"}},
        {"third command, error status",
         3,
         QJsonObject{{"status", 500}, {"body", "res=200&count=5"}},
         true,
         {"130 500"}},
        {"third command, not found", 3, QJsonObject{{"status", 404}, {"body", "res=200"}}, true, {"130 404"}},
    };
    for (const MaintenanceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture's prompts outlast a case, and prompts[0] below must be this case's
        // confirmation.
        prompts.clear();
        answers = {c.confirm ? ui::kIdOk : ui::kIdCancel};
        // A fresh recorder for each case keeps the count of requests below free of earlier cases.
        NvrRecorder device;
        device.SetAccount(nvrtest::kNvrUser, nvrtest::kNvrPassword);
        QJsonObject commands;
        for (int code : {2050701, 2050702, 2050703})
            commands[QString::number(code)] = "res=200";
        // All three codes answer res=200 by default; a case then replaces the answer of its own
        // code alone, before the recorder starts.
        device.state["commands"] = commands;
        if (!c.answer.isEmpty()) device.SetAnswer(codes[c.command], c.answer);
        device.Start();
        RunSetupOn(device, [&c](QWidget* window) {
            Choose(window, "Maintenance");
            Press(ShownPage(window), c.command);
        });
        // The question comes first even when it is cancelled: command 2 asks string 139.
        QStringList want{Text(137 + c.command)};
        for (const QString& told : c.told) {
            // "130 500" splits into 130 and 500 and gives string 130 followed by " (HTTP 500)";
            // "%132 5" instead puts what follows the first five characters in place of %s, so the
            // value %n%s must appear letter for letter.
            const QStringList parts = told.split(' ');
            if (told.startsWith("%132 "))
                want << Text(132).replace("%s", told.mid(5));
            else
                want << Text(parts[0].toInt()) + (parts.size() > 1 ? " (HTTP " + parts[1] + ")" : QString());
        }
        EXPECT_EQ(PromptTexts(), want);
        ASSERT_FALSE(prompts.empty());
        EXPECT_EQ(prompts[0].type & 0x0F, unsigned(ui::kMbOkCancel));
        // A confirmed command is sent exactly once, also when the connection drops or the status
        // is an error; a cancelled one is not sent.
        EXPECT_EQ(device.Reads(codes[c.command]).size(), c.confirm ? 1u : 0u);
        EXPECT_TRUE(hostCalls().empty());
    }
}

TEST_F(NvrSystemPages, ARecorderGoneFailsTheAnsweredCommandsOnly) {
    recorder.Start();
    RunSetup([this](QWidget* window) {
        Choose(window, "Maintenance");
        // The recorder stops only after the page is open, so the commands alone meet the lost
        // connection.
        recorder.Stop();
        // The restart is sent without waiting for anything, so it reports nothing.
        Press(ShownPage(window), 1);
        Press(ShownPage(window), 2);
    });
    EXPECT_EQ(PromptTexts(), (QStringList{Text(138), Text(139), Text(130)}));
}

TEST_F(NvrSystemPages, MaintenanceShowsItsThreeButtonsAndNeverCountsAsChanged) {
    recorder.Start();
    RunSetup([this](QWidget* window) {
        Choose(window, "Maintenance");
        for (int id : {1, 2, 3}) {
            QWidget* button = nvrtest::FindCtrl(ShownPage(window), id);
            // Inside the lambda ASSERT leaves only the lambda; it keeps a missing button from
            // being dereferenced.
            ASSERT_NE(button, nullptr);
            EXPECT_TRUE(button->isVisible());
            // The buttons stand 30 pixels apart: id 1 at y 60, id 2 at 90, id 3 at 120.
            EXPECT_EQ(button->pos(), QPoint(35, 30 + 30 * id));
            EXPECT_GT(button->width(), 0);
        }
        Choose(window, "Information");
        EXPECT_EQ(SelectedRow(window), "Information");
    });
    // Leaving asked nothing.
    EXPECT_TRUE(prompts.empty());
}

}  // namespace system_pages_test
