// The NVR setup window through the plug-in's exports: the rows the
// recorder's facts choose, the page cycle, Apply and what the host is told,
// and the log-in popup after a refused credential.

#include <gtest/gtest.h>

#include <QMetaObject>
#include <QTest>

#include <initializer_list>
#include <iterator>

#include "app/shell/pluginhost/plugin_entry_points.h"
#include "nvr/core/multi_lang.h"
#include "nvr/core/tokens.h"
#include "nvr/core/url_codec.h"
#include "tests/nvr/nvr_page_fixture.h"
#include "tests/nvr/probe_page.h"
#include "tests/support/allocation_watch.h"
#include "tests/support/case_name.h"

namespace setup_dialog_test {

using nvrtest::FindCtrl;
using nvrtest::NvrPageTest;
using nvrtest::NvrRecorder;
using nvrtest::WhenModalOtherThan;

constexpr int kDateTimeKind = 36;  // the row that shows the probe page
const QString kProbeRow = QStringLiteral("Date / Time");
constexpr int kInfoReadCode = 1050100;

struct RowsCase {
    const char* name;
    const char* config;  // nullptr: "/config.txt" cannot be read
    QStringList present;
    QStringList absent;
};

class NvrSetupDialog : public NvrPageTest {
protected:
    void StartWithProbe(const char* name = "Lobby") {
        useProbePage(kDateTimeKind);
        recorder.SetTable(nvrprobe::kReadCode, {{"name", name}, {"mode", "1"}});
        recorder.SetTable(kInfoReadCode, {{"model", "QV-7101"}, {"firmware", "2.1"}});
        recorder.Start();
    }
};

TEST_F(NvrSetupDialog, TheRecordersFactsChooseTheRows) {
    const RowsCase cases[] = {
        {"one LAN port",
         "network_port=1\r\n",
         {"Basic Configuration/Information"},
         {"Basic Configuration/Intranet", "Network/Intranet", "Network/Wireless",
          "Basic Configuration/Wireless"}},
        {"two LAN ports",
         "network_port=2\r\n",
         {"Basic Configuration/Intranet", "Network/Intranet"},
         {"Network/Wireless", "Basic Configuration/Wireless"}},
        {"two LAN ports and wireless",
         "network_port=2\r\noptions=wireless\r\n",
         {"Basic Configuration/Wireless", "Network/Wireless"},
         {"Network/Intranet", "Basic Configuration/Intranet"}},
        {"four alarm inputs", "alarm_in=4\r\n", {"Event/Camera Alarm", "Event/NVR Alarm"}, {"Event/Alarm"}},
        {"no alarm inputs count as two",
         "alarm_in=0\r\n",
         {"Event/Alarm"},
         {"Event/NVR Alarm", "Event/Camera Alarm"}},
        {"unreadable config text",
         nullptr,
         {"Network/Intranet", "Event/Alarm"},
         {"Network/Wireless", "Event/NVR Alarm"}},
    };
    for (const RowsCase& c : cases) {
        SCOPED_TRACE(c.name);
        NvrRecorder device;
        device.SetAccount(nvrtest::kNvrUser, nvrtest::kNvrPassword);
        if (c.config != nullptr)
            device.state["config"] = QString::fromLatin1(c.config);
        else
            device.SetAnswer(QStringLiteral("/config.txt"), QJsonObject{{"drop", true}});
        device.Start();
        QStringList rows;
        EXPECT_EQ(RunSetupOn(device, [&rows](QWidget* window) { rows = RowPaths(window); }), 1);
        for (const QString& row : c.present)
            EXPECT_TRUE(rows.contains(row)) << row.toStdString();
        for (const QString& row : c.absent)
            EXPECT_FALSE(rows.contains(row)) << row.toStdString();
        // The Archive rows never show; the six sections always do.
        EXPECT_FALSE(rows.contains("Record/Archive"));
        for (const char* section : {"Basic Configuration", "Camera", "Record", "Event", "Network", "System"})
            EXPECT_TRUE(rows.contains(section)) << section;
        EXPECT_TRUE(prompts.empty());
        // The facts come with the account the host gave.
        const auto requests = device.Requests();
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests[0].path, "/config.txt");
        EXPECT_EQ(requests[0].user, std::optional<std::string>(nvrtest::kNvrUser));
        EXPECT_EQ(requests[0].password, std::optional<std::string>(nvrtest::kNvrPassword));
    }
}

// The languages a host may choose, and the index each loads (none chosen: the system's, -1 here).
const std::pair<const char*, int> kHostLanguages[] = {
    {"ja", 3}, {"ru", 9}, {"ko", 2}, {"en", nvr::kEnglish}, {nullptr, -1}};

// One test per language, so that each language's limit is its own.
class NvrSetupLanguages : public NvrSetupDialog, public ::testing::WithParamInterface<size_t> {
protected:
    void TearDown() override {
        qApp->setProperty(kHostLanguageProperty, QVariant());
        NvrSetupDialog::TearDown();
    }
};

// The host's choice, else the system's language: the title, the rows and the buttons, the wizard's too.
TEST_P(NvrSetupLanguages, TheWindowSpeaksTheLanguageTheHostChose) {
    recorder.Start();
    const char* chosen = kHostLanguages[GetParam()].first;
    const int language =
        chosen != nullptr ? kHostLanguages[GetParam()].second : nvr::GetSystemLanguageIndex();
    qApp->setProperty(kHostLanguageProperty, chosen != nullptr ? QVariant(chosen) : QVariant());
    nvr::CMultiLang expected;
    ASSERT_EQ(expected.LoadLanguage(platform::text::DecodeUtf8(nvrtest::ProgramFolderUtf8()), language), 1);
    const auto string = [&expected](int id) { return QString::fromStdWString(expected.GetString(id)); };
    // The words each of the window's buttons draws over its image, in the order of ids.
    const auto buttonTexts = [](QWidget* window, std::initializer_list<int> ids, QStringList& texts) {
        for (int id : ids) {
            QWidget* button = nullptr;
            for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (child->property("corvexaCtrlId").toInt() == id) button = child;
            ASSERT_NE(button, nullptr) << id;
            QString text;
            ASSERT_TRUE(QMetaObject::invokeMethod(button, "shownText", Q_RETURN_ARG(QString, text)));
            texts << text;
        }
    };
    QStringList buttons;
    QString title;
    QString firstRow;
    RunSetup([&](QWidget* window) {
        title = window->windowTitle();
        auto* tree = window->findChild<QTreeWidget*>();
        ASSERT_NE(tree, nullptr);
        firstRow = tree->topLevelItem(0)->text(0);
        buttonTexts(window, {1, 2, 3}, buttons);
    });
    EXPECT_EQ(title, string(284));
    EXPECT_EQ(firstRow, string(260));
    EXPECT_EQ(buttons, QStringList({string(55), string(32), string(31)}));
    // The wizard's Back, Next, Finish and Cancel too: no image holds words of its own.
    QStringList wizardButtons;
    RunWizard([&](QWidget* window) { buttonTexts(window, {1, 2, 3, 4}, wizardButtons); });
    EXPECT_EQ(wizardButtons, QStringList({string(191), string(192), string(486), string(32)}));
}

INSTANTIATE_TEST_SUITE_P(Languages, NvrSetupLanguages, ::testing::Range<size_t>(0, std::size(kHostLanguages)),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             const char* chosen = kHostLanguages[info.param].first;
                             return testsupport::CaseName(info.param, chosen != nullptr ? chosen : "none");
                         });

TEST_F(NvrSetupDialog, ASectionShowsItsFirstPageAndASharedPageIsNotLoadedAgain) {
    StartWithProbe();
    EXPECT_EQ(RunSetup([this](QWidget* window) {
                  Choose(window, "Basic Configuration");
                  EXPECT_EQ(SelectedRow(window), "Information");
                  auto* model = FindCtrl<QLineEdit>(ShownPage(window), 1012);
                  ASSERT_NE(model, nullptr);
                  EXPECT_TRUE(model->isVisible());
                  EXPECT_TRUE(model->isReadOnly());
                  EXPECT_EQ(model->text(), "QV-7101");
                  EXPECT_EQ(FindCtrl<QLineEdit>(ShownPage(window), 1013)->text(), "2.1");
                  // The same page under System: no second read, no question.
                  Choose(window, "Information", 1);
                  EXPECT_EQ(recorder.Reads(kInfoReadCode).size(), 1u);
                  // Apply on a page without a write code sends nothing and tells nobody.
                  PressDialogButton(window, 3);
                  // Enter and Esc do not close the window.
                  QTest::keyClick(window, Qt::Key_Escape);
                  QTest::keyClick(window, Qt::Key_Return);
                  EXPECT_TRUE(window->isVisible());
              }),
              1);
    EXPECT_TRUE(prompts.empty());
    EXPECT_TRUE(hostCalls().empty());
    for (const auto& request : recorder.Requests())
        EXPECT_EQ(request.requestLine.rfind("GET ", 0), 0u) << request.requestLine;
}

TEST_F(NvrSetupDialog, TheWindowOpensOnItsFirstPageLoadedAndSelected) {
    StartWithProbe();
    RunSetup([](QWidget* window) {
        EXPECT_EQ(SelectedRow(window), "Information");
        QWidget* page = ShownPage(window);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(FindCtrl<QLineEdit>(page, 1012)->text(), "QV-7101");
        // Apply on it sends nothing: the page has nothing the recorder stores.
        PressDialogButton(window, 3);
    });
    EXPECT_EQ(recorder.Reads(kInfoReadCode).size(), 1u);
    EXPECT_TRUE(prompts.empty());
}

TEST_F(NvrSetupDialog, AFailedLoadSaysSoAndShowsThePageAnyway) {
    recorder.SetAnswer(kInfoReadCode, QJsonObject{{"body", "res=500"}});
    recorder.Start();
    RunSetup([](QWidget* window) {
        Choose(window, "Information");
        EXPECT_TRUE(FindCtrl(ShownPage(window), 1012)->isVisible());
        EXPECT_EQ(SelectedRow(window), "Information");
    });
    EXPECT_EQ(PromptTexts(), QStringList{Text(116)});
}

// A page's reply is read to a limit of pieces, and each piece is kept once: a reply
// past the limit fails the load and says so, one at the limit loads, and neither
// costs more than a few times its size.
TEST_F(NvrSetupDialog, AReplyOfMorePiecesThanAPageTakesFailsItsLoadInBoundedHeap) {
    const int most = static_cast<int>(nvr::kMaxReplyPieces);
    struct Case {
        const char* name;
        QJsonObject answer;
        const char* model;  // nullptr: the load fails
    } cases[] = {
        {"16 MB of pieces", QJsonObject{{"body", "res=200&model=QV&"}, {"repeat", QJsonArray{"a&", 8000000}}},
         nullptr},
        {"one piece too many",
         QJsonObject{{"body", "res=200&model=QV&"}, {"repeat", QJsonArray{"a&", most - 1}}}, nullptr},
        {"exactly the limit",
         QJsonObject{{"body", "res=200&model=QV&"}, {"repeat", QJsonArray{"a&", most - 2}}}, "QV"},
        {"one piece of 16 MB of values",
         QJsonObject{{"body", "res=200&model=QV"}, {"repeat", QJsonArray{"=x", 8000000}}}, "QV"},
    };
    // The 16 MB reply as text, converted once, and the page's two tables of at most the limit's
    // tokens, against the 1.5 GB its pieces cost when each became two strings in three tables.
    constexpr size_t kMostHeapGrowth = 160u << 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.SetAnswer(kInfoReadCode, c.answer);
        recorder.Start();
        prompts.clear();
        const testsupport::AllocationWatch watch;
        RunSetup([&](QWidget* window) {
            // The window opens on the page.
            if (watch.MeasuresHeap()) {
                EXPECT_LT(watch.PeakGrowth(), kMostHeapGrowth);
            }
            EXPECT_EQ(FindCtrl<QLineEdit>(ShownPage(window), 1012)->text(),
                      c.model != nullptr ? c.model : "");
        });
        if (c.model == nullptr) {
            EXPECT_EQ(PromptTexts(), QStringList{Text(116)});
        } else {
            EXPECT_TRUE(prompts.empty());
        }
        recorder.Stop();
    }
}

TEST_F(NvrSetupDialog, ApplySendsThePageAndTellsTheHostTheQuery) {
    StartWithProbe();
    RunSetup([](QWidget* window) {
        Choose(window, kProbeRow);
        EXPECT_EQ(FindCtrl<QLineEdit>(window, nvrprobe::kEditId)->text(), "Lobby");
        Type(window, nvrprobe::kEditId, "Gate 2&x=1");
        PressDialogButton(window, 3);
        EXPECT_TRUE(window->isVisible());
    });
    const auto write = recorder.LastWrite(nvrprobe::kWriteCode);
    ASSERT_TRUE(write.has_value());
    EXPECT_EQ(write->body, "setup_code=2077700&name=Gate%202%26x%3d1&mode=1");
    ASSERT_EQ(hostCalls().size(), 1u);
    const nvrtest::HostCall& call = hostCalls()[0];
    EXPECT_EQ(call.code, 2);
    EXPECT_EQ(call.value1, "/setup.php?setup_code=2077700&name=Gate%202%26x%3d1&mode=1");
    EXPECT_TRUE(call.value2Null && call.value3Null);
    EXPECT_EQ(call.extra, 0);
    EXPECT_EQ(call.context, 7);
    EXPECT_TRUE(prompts.empty());
}

TEST_F(NvrSetupDialog, AHostAnsweringZeroClosesTheWindowAfterTheSave) {
    StartWithProbe();
    hostAnswer() = 0;
    EXPECT_EQ(RunSetup([](QWidget* window) {
                  Choose(window, kProbeRow);
                  Type(window, nvrprobe::kEditId, "Dock");
                  PressDialogButton(window, 3);
              }),
              1);
    EXPECT_FALSE(closedByFixture);
    ASSERT_EQ(hostCalls().size(), 1u);
    EXPECT_EQ(hostCalls()[0].code, 2);
}

TEST_F(NvrSetupDialog, LeavingAPageNeedsItsCheckAndAYesForChanges) {
    StartWithProbe();
    answers = {ui::kIdOk, ui::kIdNo, ui::kIdYes};
    RunSetup([this](QWidget* window) {
        Choose(window, kProbeRow);
        // A value the page refuses keeps it.
        Type(window, nvrprobe::kEditId, nvrprobe::kRefusedText);
        Choose(window, "Information");
        EXPECT_EQ(SelectedRow(window), kProbeRow);
        EXPECT_EQ(recorder.Reads(kInfoReadCode).size(), 1u);  // the opening's
        // A change: No keeps the page, Yes leaves it.
        Type(window, nvrprobe::kEditId, "Changed");
        Choose(window, "Information");
        EXPECT_EQ(SelectedRow(window), kProbeRow);
        EXPECT_TRUE(FindCtrl(window, nvrprobe::kEditId)->isVisible());
        Choose(window, "Information");
        EXPECT_EQ(SelectedRow(window), "Information");
        EXPECT_TRUE(FindCtrl(ShownPage(window), 1012)->isVisible());
    });
    EXPECT_EQ(PromptTexts(), (QStringList{nvrprobe::kRefusalMessage, Text(93), Text(93)}));
    EXPECT_EQ(prompts[1].type & 0x0F, unsigned(ui::kMbYesNo));
    EXPECT_FALSE(recorder.LastWrite(nvrprobe::kWriteCode).has_value());
}

TEST_F(NvrSetupDialog, ARefusedSaveSaysSoAndOkClosesWhateverTheSaveGave) {
    recorder.SetAnswer(nvrprobe::kWriteCode, QJsonObject{{"body", "res=500"}});
    StartWithProbe();
    RunSetup([](QWidget* window) {
        Choose(window, kProbeRow);
        Type(window, nvrprobe::kEditId, "Dock");
        PressDialogButton(window, 3);
        PressDialogButton(window, 1);
    });
    EXPECT_FALSE(closedByFixture);
    EXPECT_EQ(PromptTexts(), (QStringList{Text(94), Text(94)}));
    // config, the first page's read and the probe's, two writes each after a read of the probe's
    EXPECT_EQ(recorder.Requests().size(), 7u);
    EXPECT_TRUE(hostCalls().empty());
}

// A save writes the edit onto the page as the recorder holds it just before:
// when that read fails in any way, nothing is written and the user is told.
TEST_F(NvrSetupDialog, ASaveWhoseReadBeforeTheWriteFailsWritesNothing) {
    const std::pair<const char*, QJsonObject> failures[] = {
        {"500", QJsonObject{{"status", 500}, {"body", "res=200&name=Lobby"}}},
        {"res=500", QJsonObject{{"body", "res=500"}}},
        {"closed", QJsonObject{{"drop", true}}},
    };
    StartWithProbe();
    for (const auto& [name, answer] : failures) {
        SCOPED_TRACE(name);
        prompts.clear();
        hostCalls().clear();
        RunSetup([&, answer = answer](QWidget* window) {
            Choose(window, kProbeRow);
            recorder.SetAnswer(nvrprobe::kReadCode, answer);
            recorder.Update();
            Type(window, nvrprobe::kEditId, "Dock");
            PressDialogButton(window, 3);
            recorder.state["answers"] = QJsonObject();
            recorder.Update();
            PressDialogButton(window, 2);
        });
        EXPECT_EQ(PromptTexts(), QStringList{Text(94)});
        EXPECT_FALSE(recorder.LastWrite(nvrprobe::kWriteCode).has_value());
        EXPECT_TRUE(hostCalls().empty());
    }
}

TEST_F(NvrSetupDialog, TheStripsCloseButtonAsksAboutChangesAndCancelDoesNot) {
    StartWithProbe();
    answers = {ui::kIdNo, ui::kIdYes};
    RunSetup([](QWidget* window) {
        Choose(window, kProbeRow);
        Type(window, nvrprobe::kEditId, "Changed");
        Press(window, 4);  // the strip's close button: No stays
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(SelectedRow(window), kProbeRow);
        Press(window, 4);  // Yes closes
        QCoreApplication::sendPostedEvents();
    });
    EXPECT_FALSE(closedByFixture);
    EXPECT_EQ(PromptTexts(), (QStringList{Text(93), Text(93)}));

    // Cancel asks nothing, however changed the page is.
    prompts.clear();
    RunSetup([](QWidget* window) {
        Choose(window, kProbeRow);
        Type(window, nvrprobe::kEditId, "Changed again");
        PressDialogButton(window, 2);
    });
    EXPECT_TRUE(prompts.empty());
    EXPECT_FALSE(recorder.LastWrite(nvrprobe::kWriteCode).has_value());
}

TEST_F(NvrSetupDialog, ARefusedCredentialLeadsThroughTheLogInPopupToTheNewAccount) {
    useProbePage(kDateTimeKind);
    recorder.SetAccount("operator", "pa&ss");
    recorder.SetTable(nvrprobe::kReadCode, {{"name", "Lobby"}});
    recorder.SetTable(kInfoReadCode, {{"model", "QV-7101"}, {"firmware", "2.1"}});
    // The page is read under the account; its first write is refused as a credential.
    recorder.SetAnswer(nvrprobe::kWriteCode, QJsonObject{{"body", "res=401"}, {"until_request", 1}});
    recorder.Start();
    QStringList shownAtSecondAsk;
    RunSetup(
        [&](QWidget* window) {
            Choose(window, kProbeRow);
            Type(window, nvrprobe::kEditId, "Dock");
            WhenModalOtherThan(window, [&, window](QWidget* popup) {
                EXPECT_FALSE(window->isEnabled());
                EXPECT_EQ(FindCtrl<QLineEdit>(popup, 2000)->text(), "");
                EXPECT_EQ(FindCtrl<QLineEdit>(popup, 2001)->echoMode(), QLineEdit::Password);
                EXPECT_EQ(FindCtrl<QLineEdit>(popup, 2000)->maxLength(), 31);
                EXPECT_EQ(FindCtrl<QLineEdit>(popup, 2001)->maxLength(), 32);
                Type(popup, 2000, "operator");
                Type(popup, 2001, "wrong");
                Press(popup, 3000);
                // Only now: a click may let the event loop run while this popup is still up.
                WhenModalOtherThan(window, [&](QWidget* again) {
                    shownAtSecondAsk << FindCtrl<QLineEdit>(again, 2000)->text()
                                     << FindCtrl<QLineEdit>(again, 2001)->text();
                    Type(again, 2001, "pa&ss");
                    QTest::keyClick(FindCtrl(again, 2001), Qt::Key_Return);  // Enter is OK
                });
            });
            PressDialogButton(window, 3);
            EXPECT_TRUE(window->isEnabled());
        },
        "operator", "pa&ss");
    EXPECT_EQ(shownAtSecondAsk, (QStringList{"operator", "wrong"}));
    EXPECT_EQ(PromptTexts(), QStringList{Text(29)});
    ASSERT_EQ(hostCalls().size(), 2u);
    EXPECT_EQ(hostCalls()[1].code, 2);
    const nvrtest::HostCall& call = hostCalls()[0];
    EXPECT_EQ(call.code, 1);
    EXPECT_EQ(call.value1, "operator");
    EXPECT_EQ(call.value2, "pa&ss");
    EXPECT_EQ(call.value3, nvr::Base64EncodeText("operator:pa&ss"));
    EXPECT_EQ(call.extra, 0);
    EXPECT_EQ(call.context, 7);

    std::vector<nvrtest::RecordedRequest> checks;
    for (const auto& request : recorder.Requests())
        if (!request.query.empty() && request.query[0].second == "1000100") checks.push_back(request);
    ASSERT_EQ(checks.size(), 2u);
    // Each check carries the typed account, the password URL-encoded in the query.
    EXPECT_NE(checks[1].requestLine.find("id=operator&pw=pa%26ss&level=3"), std::string::npos);
    EXPECT_EQ(checks[0].password, std::optional<std::string>("wrong"));
    EXPECT_EQ(checks[1].password, std::optional<std::string>("pa&ss"));
    // The refused write goes again under the new account, each after a read of the page.
    EXPECT_EQ(recorder.Reads(nvrprobe::kReadCode).size(), 3u);
    std::vector<nvrtest::RecordedRequest> writes;
    for (const auto& request : recorder.Requests())
        if (request.requestLine.rfind("POST ", 0) == 0) writes.push_back(request);
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[1].body, writes[0].body);
    EXPECT_NE(writes[1].body.find("name=Dock"), std::string::npos) << writes[1].body;
    EXPECT_EQ(writes[1].password, std::optional<std::string>("pa&ss"));
}

TEST_F(NvrSetupDialog, CancellingTheLogInPopupSaysThePageWasNotSaved) {
    useProbePage(kDateTimeKind);
    recorder.SetTable(nvrprobe::kReadCode, {{"name", "Lobby"}});
    recorder.SetAnswer(nvrprobe::kWriteCode, QJsonObject{{"body", "res=401"}});
    recorder.Start();
    RunSetup([](QWidget* window) {
        Choose(window, kProbeRow);
        Type(window, nvrprobe::kEditId, "Dock");
        WhenModalOtherThan(window, [](QWidget* popup) { Press(popup, 3001); });
        PressDialogButton(window, 3);
        EXPECT_TRUE(window->isVisible());
    });
    EXPECT_EQ(PromptTexts(), QStringList{Text(94)});
    EXPECT_TRUE(hostCalls().empty());
}

}  // namespace setup_dialog_test
