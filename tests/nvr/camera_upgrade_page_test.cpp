// The camera firmware page, which no row of the window offers: put under
// the NVR Upgrade row by the test build, it uploads the chosen image to the
// recorder's "/update.php" as the NVR Upgrade page does, while its channel
// toggles take no part.

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QLineEdit>

#include "tests/nvr/nvr_page_fixture.h"

namespace camera_upgrade_page_test {

using nvrtest::FindCtrl;
using nvrtest::NvrPageTest;
using nvrtest::NvrRecorder;

// The two kinds are passed to showPageUnder as a pair: first the row's own page, then the page to
// show in its place.
constexpr int kNvrUpgradeKind = 37;
constexpr int kCameraUpgradeKind = 43;
const QString kUpgradeRow = QStringLiteral("NVR Upgrade");
// Compared with the meta-object's class name, so the tests need no header of the page.
constexpr char kCameraUpgradeClass[] = "nvr::CCameraUpgrade";

// Channel c's toggle: id 9 + c, in rows of five.
QPoint ToggleAt(int channel) {
    // The columns are not evenly spaced, so they are listed, while the rows are 34 apart. Channel
    // 7 has index 6, which gives column 1 and row 1: (170, 339).
    constexpr int columns[] = {50, 170, 310, 430, 570};
    return QPoint(columns[(channel - 1) % 5], 305 + 34 * ((channel - 1) / 5));
}

class NvrCameraUpgradePage : public NvrPageTest {
protected:
    void TearDown() override {
        // Ends the substitution; left in place, it would reach later tests, and
        // NoRowOfTheWindowShowsIt relies on the window's normal rows.
        if (showPageUnder != nullptr) showPageUnder(0, 0);
        NvrPageTest::TearDown();
    }
    // Needs showPageUnder to have been called before the window opened. A null page is compared as
    // an empty class name, which fails without touching the pointer, and callers still assert on
    // the result before using it.
    static QWidget* CameraPage(QWidget* window) {
        Choose(window, kUpgradeRow);
        QWidget* page = ShownPage(window);
        EXPECT_NE(page, nullptr);
        EXPECT_STREQ(page != nullptr ? page->metaObject()->className() : "", kCameraUpgradeClass);
        return page;
    }
};

TEST_F(NvrCameraUpgradePage, NoRowOfTheWindowShowsIt) {
    recorder.Start();
    RunSetup([](QWidget* window) {
        // Searches all widgets below the window, at any depth and hidden ones included, not just
        // the page on show.
        for (QWidget* child : window->findChildren<QWidget*>())
            EXPECT_STRNE(child->metaObject()->className(), kCameraUpgradeClass);
    });
}

TEST_F(NvrCameraUpgradePage, ToggleRowsReachTheChannelCountsRow) {
    // Toggles come in whole rows of five up to a limit of 32: 4 channels give 5 and 16 give 20,
    // while 30 and 32 both give 32.
    const std::pair<int, int> cases[] = {{4, 5}, {16, 20}, {30, 32}, {32, 32}};  // channels, toggles
    showPageUnder(kNvrUpgradeKind, kCameraUpgradeKind);
    for (const auto& [channels, toggles] : cases) {
        SCOPED_TRACE(channels);
        // Each case has its own recorder, because the channel count comes from the configuration
        // that recorder serves.
        NvrRecorder device;
        device.SetAccount(nvrtest::kNvrUser, nvrtest::kNvrPassword);
        device.state["config"] = QString("total_ch=%1\r\n").arg(channels);
        device.Start();
        RunSetupOn(device, [toggles = toggles](QWidget* window) {
            QWidget* page = CameraPage(window);
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(FindCtrl(page, 1)->pos(), QPoint(425, 108));
            EXPECT_EQ(FindCtrl(page, 2)->pos(), QPoint(540, 108));
            auto* path = FindCtrl<QLineEdit>(page, 1012);
            ASSERT_NE(path, nullptr);
            EXPECT_TRUE(path->isReadOnly());
            // Runs to 33, one past the largest number of toggles, so that the 32 cases also check
            // that nothing follows the last one.
            for (int channel = 1; channel <= 33; ++channel) {
                QWidget* toggle = FindCtrl(page, 9 + channel);
                if (channel > toggles) {
                    EXPECT_EQ(toggle, nullptr) << channel;
                    continue;
                }
                ASSERT_NE(toggle, nullptr) << channel;
                EXPECT_EQ(toggle->pos(), ToggleAt(channel)) << channel;
                // The property's presence, whatever its value, marks the control as a toggle and
                // not a plain button.
                EXPECT_TRUE(toggle->property("toggled").isValid());
            }
        });
        EXPECT_TRUE(prompts.empty());
    }
}

// Runs the whole path, from choosing a file to the prompt, once for each kind of answer. A success
// puts the reply's ver into the text, a refusal appends the res code and a closing bracket, and a
// dropped connection has a text of its own.
TEST_F(NvrCameraUpgradePage, TheImageGoesToTheRecordersUpdateFormWhateverTheToggles) {
    struct UpgradeCase {
        const char* name;
        QJsonObject answer;
        QString told;
    };
    const UpgradeCase cases[] = {
        {"done", QJsonObject{{"body", "res=200&ver=3.4"}}, Text(134).replace("%s", "3.4")},
        {"refused", QJsonObject{{"body", "res=400"}}, Text(135) + "400)"},
        {"no answer", QJsonObject{{"drop", true}}, Text(127)},
    };
    // The length is given because the fourth byte is zero and would otherwise end the string after
    // "CAM". The high byte and the line ending would show up an upload that treats the image as
    // text.
    const std::string image("CAM\0\x02\xff\r\n", 8);
    showPageUnder(kNvrUpgradeKind, kCameraUpgradeKind);
    for (const UpgradeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture's records outlast a single case, so they are emptied for the counts below to
        // hold for this one alone.
        prompts.clear();
        fileRequests.clear();
        testsupport::TempDir dir;
        const std::string file = dir.File("camera.img");
        testsupport::WriteFile(file, image);
        // The answer must be in place before button 1 is pressed, since that press asks for the
        // file.
        fileAnswers = {QString::fromStdString(file)};
        NvrRecorder device;
        device.SetAccount(nvrtest::kNvrUser, nvrtest::kNvrPassword);
        device.SetAnswer("/update.php", c.answer);
        device.Start();
        RunSetupOn(device, [&file](QWidget* window) {
            QWidget* page = CameraPage(window);
            ASSERT_NE(page, nullptr);
            Press(page, 10);  // channel 1 and 16 on: the upload is the same
            Press(page, 25);
            // Makes sure the toggles really are on, or the upload would prove nothing about their
            // having no part.
            EXPECT_TRUE(FindCtrl(page, 10)->property("toggled").toBool());
            Press(page, 1);
            EXPECT_EQ(FindCtrl<QLineEdit>(page, 1012)->text().toStdString(), file);
            Press(page, 2);
        });
        ASSERT_EQ(fileRequests.size(), 1u);
        EXPECT_FALSE(fileRequests[0].save);
        EXPECT_EQ(fileRequests[0].filter, "Upgrade Files (*.img)|*.img|All Files (*.*)|*.*||");
        EXPECT_EQ(PromptTexts(), QStringList{c.told});
        std::vector<nvrtest::RecordedRequest> uploads;
        // Leaves out the configuration and setup requests; whatever else was sent must be the
        // single upload.
        for (const nvrtest::RecordedRequest& r : device.Requests())
            if (r.path != "/config.txt" && r.path != "/setup.php")
                uploads.push_back(r);  // not the opening's read
        ASSERT_EQ(uploads.size(), 1u);
        EXPECT_EQ(uploads[0].requestLine, "POST /update.php HTTP/1.0");
        EXPECT_TRUE(uploads[0].multipart["ok"].toBool())
            << uploads[0].multipart["error"].toString().toStdString();
        EXPECT_EQ(uploads[0].multipart["file_length"].toInt(), int(image.size()));
        // Together with the length, the hash shows that the recorder got the image byte for byte.
        EXPECT_EQ(uploads[0].multipart["file_sha256"].toString().toStdString(),
                  QCryptographicHash::hash(QByteArray::fromStdString(image), QCryptographicHash::Sha256)
                      .toHex()
                      .toStdString());
        EXPECT_TRUE(hostCalls().empty());
    }
}

}  // namespace camera_upgrade_page_test
