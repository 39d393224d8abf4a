// NVR Upgrade and Backup / Restore: the file chosen, read whole and
// uploaded as the recorder's form, its answer told; the backup downloaded
// and written where the user saves it only when it came whole.

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QTest>
#include <QTimer>

#include "tests/nvr/nvr_page_fixture.h"

namespace transfer_pages_test {

using nvrtest::NvrPageTest;
using nvrtest::NvrRecorder;

// With kNone the file dialog gets no answer, with kMissing it gets a path at which nothing was
// written, and with kWritten the file exists and holds the case's bytes.
enum class ChosenFile { kNone, kMissing, kWritten };

// A message: language string id, then tail; with fill, tail goes into the
// string's placeholder instead.
struct TransferMessage {
    int id = 0;
    const char* tail = "";
    bool fill = false;
};

// One upload from choosing the page to the message told. The row is the text picked in the
// window's page list, and path is both where the recorder gets its answer set and where the upload
// is looked for.
struct UploadCase {
    const char* name;
    const char* row;
    // Control id of the button that uploads. The button that chooses the file has the id one below
    // it on both pages, which the test relies on.
    int sendButton;
    const char* path;
    ChosenFile file;
    std::string bytes;
    QJsonObject answer;  // the recorder's answer to the upload; empty: its own
    std::vector<TransferMessage> told;
};

// One backup download, from the name the recorder offers to what ends up on disk. The answer stays
// empty when the recorder should build the backup itself from its state.
struct BackupCase {
    const char* name;
    QJsonValue filename;  // null: no "filename=" in the headers
    QJsonObject answer;
    bool save;             // the save dialog gets a path
    bool writable;         // in a folder that exists
    // The test tells two cases apart here: nullptr means that no save dialog may open, while ""
    // means that it opens with no name proposed.
    const char* proposed;  // "" when no dialog is expected
    std::vector<TransferMessage> told;
};

// The length is given because the bytes contain a zero, at which a plain C string would end after
// "IMG". They also contain a line break followed by two dashes, the way a multipart boundary
// starts, so a form that splits there would lose data.
const std::string kTransferImage("IMG\0\x01\xfe\r\n--x", 11);
constexpr char kUpgradeFilterText[] = "Upgrade Files (*.img)|*.img|All Files (*.*)|*.*||";
constexpr char kConfigurationFilterText[] = "Configuration Files (*.tar)|*.tar|All Files (*.*)|*.*||";

// Byte i is (7 * i + 3) modulo 256: 3, 10, 17 and so on, with 255 at index 36 followed by 6. Since
// 7 is odd, all 256 values appear before the pattern repeats, zero included. It has to match what
// the test recorder sends for the same size.
std::string BackupPattern(int size) {
    std::string bytes;
    for (int i = 0; i < size; ++i)
        bytes.push_back(static_cast<char>((7 * i + 3) & 0xFF));
    return bytes;
}

class NvrTransferPages : public NvrPageTest {
protected:
    // Builds the texts the user should see, in order. A filled tail is put in by plain
    // replacement, so "%n%s" comes out unchanged. An appended tail brings its own closing bracket:
    // {135, "400)"} is string 135 followed by "400)".
    QStringList Expected(const std::vector<TransferMessage>& told) const {
        QStringList texts;
        for (const TransferMessage& m : told)
            texts << (m.fill ? Text(m.id).replace("%s", m.tail) : Text(m.id) + m.tail);
        return texts;
    }
};

TEST_F(NvrTransferPages, UploadsReadTheWholeFileAndTellTheAnswer) {
    // The told ids show the rules. No readable file gives 126 and a lost connection gives 127 on
    // both pages. An upgrade succeeds with res=200, telling 134 with a version and 483 without
    // one, and any other result gives 135 with its code. Restore gives 128 or 129, and its success
    // case has the key in capitals.
    const UploadCase cases[] = {
        {"upgrade: nothing chosen", "NVR Upgrade", 2, "/update.php", ChosenFile::kNone, "", {}, {{126}}},
        {"upgrade: the file is gone", "NVR Upgrade", 2, "/update.php", ChosenFile::kMissing, "", {}, {{126}}},
        {"upgrade: one item is a refusal",
         "NVR Upgrade",
         2,
         "/update.php",
         ChosenFile::kWritten,
         kTransferImage,
         QJsonObject{{"body", "res=400"}},
         {{135, "400)"}}},
        {"upgrade: 200 alone is a success without a version",
         "NVR Upgrade",
         2,
         "/update.php",
         ChosenFile::kWritten,
         kTransferImage,
         QJsonObject{{"body", "res=200"}},
         {{483}}},
        {"upgrade: done, with its version",
         "NVR Upgrade",
         2,
         "/update.php",
         ChosenFile::kWritten,
         kTransferImage,
         QJsonObject{{"body", "res=200&ver=x"}},
         {{134, "x", true}}},
        {"upgrade: the version is no format",
         "NVR Upgrade",
         2,
         "/update.php",
         ChosenFile::kWritten,
         kTransferImage,
         QJsonObject{{"body", "res=200&ver=%n%s"}},
         {{134, "%n%s", true}}},
        {"upgrade: two items refused",
         "NVR Upgrade",
         2,
         "/update.php",
         ChosenFile::kWritten,
         kTransferImage,
         QJsonObject{{"body", "res=500&ver=x"}},
         {{135, "500)"}}},
        {"upgrade: an empty file is an empty field",
         "NVR Upgrade",
         2,
         "/update.php",
         ChosenFile::kWritten,
         "",
         QJsonObject{{"body", "res=200&ver=1.2"}},
         {{134, "1.2", true}}},
        {"upgrade: no answer",
         "NVR Upgrade",
         2,
         "/update.php",
         ChosenFile::kWritten,
         kTransferImage,
         QJsonObject{{"drop", true}},
         {{127}}},
        {"restore: nothing chosen",
         "Backup / Restore",
         3,
         "/restore.php",
         ChosenFile::kNone,
         "",
         {},
         {{126}}},
        {"restore: done",
         "Backup / Restore",
         3,
         "/restore.php",
         ChosenFile::kWritten,
         kTransferImage,
         QJsonObject{{"body", "RES=200&x=1"}},
         {{128}}},
        {"restore: refused",
         "Backup / Restore",
         3,
         "/restore.php",
         ChosenFile::kWritten,
         kTransferImage,
         {},
         {{129, "400)"}}},
        {"restore: an empty answer",
         "Backup / Restore",
         3,
         "/restore.php",
         ChosenFile::kWritten,
         kTransferImage,
         QJsonObject{{"body", ""}},
         {{129, ")"}}},
        {"restore: no answer",
         "Backup / Restore",
         3,
         "/restore.php",
         ChosenFile::kWritten,
         kTransferImage,
         QJsonObject{{"drop", true}},
         {{127}}},
    };
    for (const UploadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // These lists belong to the fixture and grow over the whole test, while the checks below
        // count the entries of a single case.
        prompts.clear();
        fileRequests.clear();
        testsupport::TempDir dir;
        const std::string file = dir.File("chosen.bin");
        if (c.file == ChosenFile::kWritten) testsupport::WriteFile(file, c.bytes);
        fileAnswers.clear();
        // With no answer queued the dialog ends as if the user had chosen nothing. In the kMissing
        // case the path is queued although the file was never written.
        if (c.file != ChosenFile::kNone) fileAnswers.push_back(QString::fromStdString(file));
        // A new recorder for each case keeps its list of requests to that case alone.
        NvrRecorder device;
        device.SetAccount(nvrtest::kNvrUser, nvrtest::kNvrPassword);
        // The recorder's own answer to a good form is "res=200"; a refusal is what most cases want.
        device.SetAnswer(c.path, c.answer.isEmpty() ? QJsonObject{{"body", "res=400"}} : c.answer);
        device.Start();
        RunSetupOn(device, [&c](QWidget* window) {
            Choose(window, c.row);
            QWidget* page = ShownPage(window);
            // The file is chosen first and then sent. Both buttons are pressed even when nothing
            // was chosen, and the checks below still allow just one file dialog and one message
            // for the two presses.
            Press(page, c.sendButton - 1);
            Press(page, c.sendButton);
        });
        // The whole list is compared, so an additional message fails the case as much as a wrong
        // one.
        EXPECT_EQ(PromptTexts(), Expected(c.told));
        ASSERT_EQ(fileRequests.size(), 1u);
        EXPECT_FALSE(fileRequests[0].save);
        // The path is wrapped in std::string so that the texts are compared and not the addresses
        // of two literals.
        EXPECT_EQ(fileRequests[0].filter,
                  std::string(c.path) == "/update.php" ? kUpgradeFilterText : kConfigurationFilterText);
        // The recorder also keeps the other requests of the session, so the uploads are picked out
        // by their path.
        std::vector<nvrtest::RecordedRequest> uploads;
        for (const nvrtest::RecordedRequest& r : device.Requests())
            if (r.path == c.path) uploads.push_back(r);
        // Without a readable file nothing may reach the upload path, not even an empty form, and
        // there is no form left to check.
        if (c.file != ChosenFile::kWritten) {
            EXPECT_TRUE(uploads.empty());
            continue;
        }
        ASSERT_EQ(uploads.size(), 1u);
        EXPECT_EQ(uploads[0].requestLine, std::string("POST ") + c.path + " HTTP/1.0");
        EXPECT_TRUE(uploads[0].multipart["ok"].toBool())
            << uploads[0].multipart["error"].toString().toStdString();
        // The length alone would not prove the empty file case, because toInt also gives 0 for a
        // missing value. The hash settles it, and for the other cases it shows that the zero byte
        // and the line break survived.
        EXPECT_EQ(uploads[0].multipart["file_length"].toInt(), int(c.bytes.size()));
        EXPECT_EQ(uploads[0].multipart["file_sha256"].toString().toStdString(),
                  QCryptographicHash::hash(QByteArray::fromStdString(c.bytes), QCryptographicHash::Sha256)
                      .toHex()
                      .toStdString());
        EXPECT_TRUE(hostCalls().empty());
    }
}

// An upload whose whole file reached the recorder, its answer never coming: Escape or Cancel ends the wait
// alone, and the user hears that the file went out and that what the recorder made of it is not known.
TEST_F(NvrTransferPages, AnUploadGivenUpOnceTheFileWentOutSaysItsOutcomeIsUnknown) {
    // Each page is given up in a different way. The lambdas capture nothing, so they convert to
    // the plain function pointer.
    const struct {
        const char* name;
        const char* row;
        int sendButton;
        const char* path;
        void (*giveUp)(QWidget*);
    } cases[] = {
        {"restore, Escape", "Backup / Restore", 3, "/restore.php",
         [](QWidget* w) { QTest::keyClick(w->windowHandle(), Qt::Key_Escape); }},
        {"upgrade, Cancel", "NVR Upgrade", 2, "/update.php",
         [](QWidget* w) { PressDialogButton(w, ui::kIdCancel); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.clear();
        testsupport::TempDir dir;
        const std::string file = dir.File("chosen.bin");
        testsupport::WriteFile(file, kTransferImage);
        fileAnswers = {QString::fromStdString(file)};
        NvrRecorder device;
        device.SetAccount(nvrtest::kNvrUser, nvrtest::kNvrPassword);
        // The recorder takes the request and stays silent, so the wait can end early only by being
        // given up.
        device.SetAnswer(c.path, QJsonObject{{"silent", true}});
        device.Start();
        bool gaveUp = false;
        RunSetupOn(device, [&](QWidget* window) {
            Choose(window, c.row);
            QWidget* page = ShownPage(window);
            Press(page, c.sendButton - 1);
            // The press on the send button returns only when the upload is over, and events keep
            // running meanwhile. The timer therefore has to be started before that press, and its
            // handler runs inside it.
            QTimer watch;
            QObject::connect(&watch, &QTimer::timeout, [&] {
                for (const nvrtest::RecordedRequest& r : device.Requests())
                    if (r.path == c.path) {
                        // The request is listed by the recorder at this point, so the user gives
                        // up after the file went out and not before. The timer is stopped before
                        // giving up, since events handled in giveUp could fire it again and give
                        // up twice.
                        watch.stop();
                        gaveUp = true;
                        c.giveUp(window);
                        return;
                    }
            });
            watch.start(10);
            Press(page, c.sendButton);
            // Covers an upload that ended by itself: the timer would otherwise still fire while
            // events run below and press Escape or Cancel on a window that is no longer waiting.
            watch.stop();
            // The message may come after the press has returned, so events run until there is one.
            EXPECT_TRUE(nvrtest::RunEventsUntil([&] { return !prompts.empty(); }))
                << "the user heard nothing";
        });
        EXPECT_TRUE(gaveUp) << "the upload ended before the user gave it up";
        // Escape and Cancel can also close the setup window. That the fixture had to close it
        // shows that they ended the upload alone.
        EXPECT_TRUE(closedByFixture) << "the give-up closed the window";
        EXPECT_EQ(PromptTexts(), QStringList{Text(533)});
    }
}

TEST_F(NvrTransferPages, BackupSavesTheBodyUnderTheRecordersBaseName) {
    // A download that is dropped, cut short or answered with an error gives message 23 before any
    // save dialog. A file that cannot be written gives the same message, but after the dialog. A
    // cancelled save is silent. Of a quoted path such as "/var/cfg/nvr.tar" only the last part is
    // proposed, without the quotes.
    const BackupCase cases[] = {
        {"the recorder's name", "nvr-2026.tar", {}, true, true, "nvr-2026.tar", {}},
        {"quotes and folders dropped", "\"/var/cfg/nvr.tar\"", {}, true, true, "nvr.tar", {}},
        {"no name proposed", QJsonValue::Null, {}, true, true, "", {}},
        {"save cancelled", "nvr.tar", {}, false, true, "nvr.tar", {}},
        {"the download failed", "nvr.tar", QJsonObject{{"drop", true}}, true, true, nullptr, {{23}}},
        {"the body cut short",
         "nvr.tar",
         QJsonObject{{"cut", true}, {"body", "res=200&cfg=1"}},
         true,
         true,
         nullptr,
         {{23}}},
        {"an error answered",
         "nvr.tar",
         QJsonObject{{"status", 500}, {"body", "res=500"}},
         true,
         true,
         nullptr,
         {{23}}},
        {"the file cannot be written", "nvr.tar", {}, true, false, "nvr.tar", {{23}}},
    };
    for (const BackupCase& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.clear();
        fileRequests.clear();
        testsupport::TempDir dir;
        // The second path lies in a folder that is never made, so writing fails whatever rights
        // the test runs with.
        const std::string file = c.writable ? dir.File("saved.tar") : dir.File("no/such/folder/saved.tar");
        // The user's earlier backup, replaced only by a whole new one.
        const std::string earlier = "an earlier good backup";
        if (c.writable) testsupport::WriteFile(file, earlier);
        fileAnswers.clear();
        if (c.save) fileAnswers.push_back(QString::fromStdString(file));
        NvrRecorder device;
        device.SetAccount(nvrtest::kNvrUser, nvrtest::kNvrPassword);
        // A null filename leaves the name out of the headers. The size of 3000 has to agree with
        // the BackupPattern call that checks the saved file.
        device.state["backup"] = QJsonObject{{"filename", c.filename}, {"size", 3000}};
        if (!c.answer.isEmpty()) device.SetAnswer("/backup.php", c.answer);
        device.Start();
        RunSetupOn(device, [](QWidget* window) {
            Choose(window, "Backup / Restore");
            Press(ShownPage(window), 1);
        });
        EXPECT_EQ(PromptTexts(), Expected(c.told));
        const std::vector<nvrtest::RecordedRequest> requests = device.Requests();
        ASSERT_FALSE(requests.empty());
        // The download is the last request of the session, so nothing is sent once the body has
        // arrived or failed. The check for an empty list above has to stop the test, as back()
        // needs an element.
        EXPECT_EQ(requests.back().requestLine, "GET /backup.php HTTP/1.0");
        // A new backup is on disk only if the download came whole, the user gave a path and that
        // path can be written.
        const bool saved = c.proposed != nullptr && c.save && c.writable;
        // Three results are possible: the 3000 new bytes, the earlier backup untouched when the
        // save was cancelled or the download failed, or an empty text where no file could be made.
        EXPECT_EQ(testsupport::ReadFile(file), saved        ? BackupPattern(3000)
                                               : c.writable ? earlier
                                                            : std::string());
        // Hidden files are counted too, so a partial or temporary file left beside the backup
        // would make this 2.
        EXPECT_EQ(QDir(QString::fromStdString(dir.Path())).entryList(QDir::Files | QDir::Hidden).size(),
                  c.writable ? 1 : 0);
        // After a failed download the user must not be asked for a place to save, so the checks of
        // the dialog are skipped.
        if (c.proposed == nullptr) {
            EXPECT_TRUE(fileRequests.empty());
            continue;
        }
        ASSERT_EQ(fileRequests.size(), 1u);
        EXPECT_TRUE(fileRequests[0].save);
        EXPECT_EQ(fileRequests[0].fileName, c.proposed);
        EXPECT_EQ(fileRequests[0].filter, kConfigurationFilterText);
    }
}

TEST_F(NvrTransferPages, TheButtonsSitAtTheirPlacesAndThePagesNeverCountAsChanged) {
    recorder.Start();
    RunSetup([this](QWidget* window) {
        Choose(window, "NVR Upgrade");
        QWidget* upgrade = ShownPage(window);
        EXPECT_EQ(nvrtest::FindCtrl(upgrade, 1)->pos(), QPoint(425, 108));
        EXPECT_EQ(nvrtest::FindCtrl(upgrade, 2)->pos(), QPoint(540, 108));
        // The path field only displays the chosen file; the user cannot type into it.
        auto* path = nvrtest::FindCtrl<QLineEdit>(upgrade, 1012);
        ASSERT_NE(path, nullptr);
        EXPECT_TRUE(path->isReadOnly());
        Choose(window, "Backup / Restore");
        QWidget* backup = ShownPage(window);
        EXPECT_EQ(nvrtest::FindCtrl(backup, 1)->pos(), QPoint(50, 90));
        EXPECT_EQ(nvrtest::FindCtrl(backup, 2)->pos(), QPoint(425, 274));
        EXPECT_EQ(nvrtest::FindCtrl(backup, 3)->pos(), QPoint(540, 274));
        ASSERT_NE(nvrtest::FindCtrl<QLineEdit>(backup, 1079), nullptr);
        // If either page counted as changed, Apply would send its settings and the move to
        // Information would bring up a question. Both would show in the lists checked after the
        // window is closed.
        PressDialogButton(window, 3);
        Choose(window, "Information");
    });
    // Apply sent nothing, and leaving asked nothing.
    for (const nvrtest::RecordedRequest& r : recorder.Requests())
        EXPECT_NE(r.requestLine.rfind("POST", 0), 0u) << r.requestLine;
    EXPECT_TRUE(prompts.empty());
    EXPECT_TRUE(hostCalls().empty());
}

}  // namespace transfer_pages_test
