// The "Quorrin2" firmware upgrade over the command socket against the
// simulated device of tests/fakes/command_device.py: the client's bytes and
// progress, the device's refusals, and the jobs through the entry point.

#include "multisetup/multi_setup_dlg.h"
#include "multisetup/operations.h"
#include "multisetup/rivo_setup_api.h"
#include "multisetup/upgrade_feeders.h"
#include "tests/multisetup/multisetup_fixture.h"

#include <unistd.h>

namespace command_upgrade_test {

using multisetup::CRivoSetupAPI;
using multisetup::UpgradeProgress;
using namespace multisetuptest;

// Keeps the progress it is sent as (kind, index, percent).
class ProgressWatcher : public ui::Wnd {
public:
    // Entries stand in the order of arrival, so the last one is the newest; Upgrade looks at that
    // one to tell whether the transfer has ended.
    std::vector<std::array<int, 3>> progress;

protected:
    std::intptr_t OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override {
        if (msg != multisetup::kWmDeviceProgress) return ui::Wnd::OnMessage(msg, wParam, lParam);
        // wParam holds the address of the sender's record. Its three numbers are copied out here,
        // so nothing in the list points back to it once the message is handled.
        const auto* p = reinterpret_cast<const UpgradeProgress*>(wParam);
        progress.push_back({p->kind, p->deviceIndex, p->percent});
        return 1;
    }
};

// The simulated device, started on loopback with a script.
class CommandDevice {
public:
    // The script has to be on disk before the process starts, since the device gets its path on
    // the command line. The port is then learned from the running process; 0 means that none came,
    // and the process's log is printed with the failure.
    explicit CommandDevice(const std::string& script) {
        testsupport::WriteFile(dir_.File("script.json"), script);
        process_ = std::make_unique<testsupport::ChildProcess>(std::vector<std::string>{
            testsupport::Python(), testsupport::SourcePath("tests/fakes/command_device.py"), "--record",
            dir_.Path(), "--script", dir_.File("script.json")});
        port_ = testsupport::WaitForListeningPort(*process_);
        EXPECT_NE(port_, 0) << process_->Log();
    }
    int Port() const { return port_; }
    // The messages it received, in order.
    // What each connection sent, and "closed" when the client went.
    std::vector<QJsonObject> Messages() const { return Records(false); }
    // One record per accepted connection, with the earlier ones still open then.
    std::vector<QJsonObject> Openings() const { return Records(true); }
    // The sub-codes of one connection's upgrade messages, and "closed" when the client went.
    std::vector<int> Subs(int conn) const {
        // Openings are left out by Messages, so a record with an "event" stands here for the
        // client's going and becomes -1. A refused version, for example, reads 1, 256, 264, -1.
        std::vector<int> subs;
        for (const QJsonObject& m : Messages())
            if (m["conn"].toInt() == conn) subs.push_back(m.contains("event") ? -1 : m["sub"].toInt());
        return subs;
    }
    std::string File(const std::string& name) const { return dir_.File(name); }

private:
    // The file is read anew on each call, so a test can poll while the device still writes. A
    // message without an "event" compares unequal to "opened" and so counts with the messages, as
    // does the record of a close.
    std::vector<QJsonObject> Records(bool openings) const {
        std::vector<QJsonObject> records;
        for (const QJsonObject& m : ReadJsonLines(dir_.File("messages.jsonl")))
            if ((m["event"] == "opened") == openings) records.push_back(m);
        return records;
    }
    // Declared before process_ and therefore destroyed after it: the script and the record file
    // outlive the object that holds the device's process.
    testsupport::TempDir dir_;
    std::unique_ptr<testsupport::ChildProcess> process_;
    int port_ = 0;
};

// A connection with no records yet is not closed: {} gives false, {1, 256} gives false, {1, 256,
// -1} gives true. That makes it fit for polling from the first moment on.
bool Closed(const CommandDevice& device, int conn) {
    const auto subs = device.Subs(conn);
    return !subs.empty() && subs.back() == -1;
}

class CommandUpgrade : public ::testing::Test {
protected:
    void SetUp() override {
        guitest::App();
        watcher_ = std::make_unique<ProgressWatcher>();
    }
    // The bytes stay in data_ so that a test can hash the slice each chunk should hold. The file
    // lies in the device's own folder and goes with it, and its base name is what the device
    // should be told.
    std::wstring WriteFirmware(const CommandDevice& device, size_t size) {
        data_ = Pattern(size);
        const std::string path = device.File("q2-firmware.img");
        testsupport::WriteFile(path, data_);
        return QString::fromStdString(path).toStdWString();
    }
    // Connects, sends the file, and handles the progress until the device's
    // final answer or the connection broke.
    void Upgrade(CRivoSetupAPI& client, const CommandDevice& device, const std::wstring& file) {
        // A failed ASSERT leaves just this helper and the calling test runs on, which is why a
        // caller checks the progress list before it takes the last entry.
        ASSERT_EQ(client.Connect(L"127.0.0.1", device.Port(), L"administrator", L"pass word 1234"), 1);
        // The 1 tells that the transfer was begun, not how it went; that comes with the progress
        // messages. The 3 is a device index picked so that Percents can see it come back
        // unchanged.
        EXPECT_EQ(client.SendFirmware(watcher_->Handle(), 3, file), 1);
        // The wait ends on a nonzero kind, on 100 percent or on a broken connection: {0, 3, 90}
        // goes on waiting, {0, 3, 100} and {2, 3, 10} end it. The list is tested for emptiness
        // first because back() needs an entry. After 60 seconds the test goes on and its own
        // checks fail.
        ui::PumpWindowMessagesUntil(
            [&] {
                return client.Broken() ||
                       (!watcher_->progress.empty() &&
                        (watcher_->progress.back()[0] != 0 || watcher_->progress.back()[2] == 100));
            },
            std::chrono::seconds(60));
    }
    std::vector<int> Percents() const {
        std::vector<int> out;
        for (const auto& p : watcher_->progress) {
            EXPECT_EQ(p[1], 3) << "the device index given";
            out.push_back(p[2]);
        }
        return out;
    }

    std::unique_ptr<ProgressWatcher> watcher_;
    std::string data_;
};

// The whole transfer byte for byte: the log-in, the name, the size, the
// chunks with their numbers and lengths, the end; and the progress values.
TEST_F(CommandUpgrade, SendsTheFileInTheChunksTheDeviceChose) {
    // The script's name_status sets the chunk size: 1 goes with 2048 bytes (4 * 2048 + 1808 =
    // 10000), 100 with 524288. Between 20 and 90 the percentages fit 20 + 70 * sent / size, cut to
    // a whole number: 4096 of 10000 bytes give 48, 6144 give 63, 8192 give 77. The first chunk has
    // no value of its own; 2048 bytes would have given 34, and 524288 of 600000 would have given
    // 81.
    const struct {
        const char* what;
        const char* script;
        size_t size;
        std::vector<size_t> chunks;
        std::vector<int> percents;
    } cases[] = {
        {"small chunks",
         R"({"name_status": 1})",
         10000,
         {2048, 2048, 2048, 2048, 1808},
         {5, 10, 20, 48, 63, 77, 90, 90, 100}},
        {"garbage with a false start, a split marker, an ignored answer",
         R"({"name_status": 1, "garbage": "0102030400ff010203", "split_at": 12, "ignored_261": true})",
         10000,
         {2048, 2048, 2048, 2048, 1808},
         {5, 10, 20, 48, 63, 77, 90, 90, 100}},
        {"large chunks", R"({"name_status": 100})", 600000, {524288, 75712}, {5, 10, 20, 90, 90, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CommandDevice device(c.script);
        const std::wstring file = WriteFirmware(device, c.size);
        // The watcher belongs to the fixture and serves all the cases, while device and client are
        // new for each; without this the percentages of the earlier case would stand in front.
        watcher_->progress.clear();
        CRivoSetupAPI client;
        Upgrade(client, device, file);
        EXPECT_EQ(Percents(), c.percents);
        for (const auto& p : watcher_->progress)
            EXPECT_EQ(p[0], 0);
        client.Close();

        // The record of the close is filtered out, so it makes no difference whether the device
        // has written it yet.
        std::vector<QJsonObject> messages;
        for (const QJsonObject& m : device.Messages())
            if (!m.contains("event")) messages.push_back(m);
        // Four messages come before the chunks (log-in, 256, 264, 258) and one after them (262):
        // 10 in all for five chunks, 7 for two. The indexes below rest on this count, hence the
        // ASSERT.
        ASSERT_EQ(messages.size(), 4 + c.chunks.size() + 1);
        const QJsonObject& login = messages[0];
        // Numbers are little-endian, so 1 reads 01000000. The short user field is filled to its
        // last byte with "administ" and has no closing zero; the long one holds all 13 characters
        // and three zeros.
        EXPECT_EQ(login["header"].toString(),
                  "0102030405060708"  // marker
                  "01000000"
                  "01000000"                  // 1 / 1
                  "61646d696e697374"          // "administrator" cut to 8
                  "7061737320776f7264203132"  // "pass word 1234" cut to 12
                  "00000000"
                  "7f000000"
                  "01000000"
                  "61646d696e6973747261746f72000000"  // 16 bytes of the user
                  "000000000000000000000000");
        EXPECT_EQ(messages[1]["sub"].toInt(), 256);
        EXPECT_EQ(messages[2]["sub"].toInt(), 264);
        EXPECT_EQ(messages[2]["name"].toString(), "q2-firmware.img") << "the base name";
        // The payload has 128 bytes although the name takes just 15 of them.
        EXPECT_EQ(messages[2]["payload_length"].toInt(), 128);
        EXPECT_EQ(messages[3]["sub"].toInt(), 258);
        EXPECT_EQ(messages[3]["value"].toInt(), static_cast<int>(c.size));
        // The offset adds up the lengths of the chunks before, so each hash is taken over the
        // bytes that belong at that place: the fifth small chunk must hold bytes 8192 to 9999.
        // Sequence numbers start at 1, so messages[4] carries 1.
        size_t offset = 0;
        for (size_t i = 0; i < c.chunks.size(); ++i) {
            const QJsonObject& chunk = messages[4 + i];
            EXPECT_EQ(chunk["sub"].toInt(), 260);
            EXPECT_EQ(chunk["sequence"].toInt(), static_cast<int>(i + 1));
            EXPECT_EQ(chunk["length"].toInt(), static_cast<int>(c.chunks[i]));
            EXPECT_EQ(chunk["payload_sha256"].toString().toStdString(),
                      Sha256Hex(data_.substr(offset, c.chunks[i])));
            offset += c.chunks[i];
        }
        EXPECT_EQ(messages.back()["sub"].toInt(), 262);
        EXPECT_EQ(messages.back()["status"].toInt(), 1);
        for (const QJsonObject& m : messages)
            EXPECT_TRUE(m["marker"].toBool());
    }
}

// The device's refusals end the transfer with their kind; nothing more is sent.
TEST_F(CommandUpgrade, TheDevicesRefusalsEndTheTransfer) {
    // In last, the percentage is the one reached when the refusal came, and the final entry of
    // subs is the message it answered: a bad version stops at 10 after the name (264), a wrong
    // size echo at 20 after the size (258). The 1 that opens each list is the log-in. The last
    // case has 2147483658 bytes, 11 more than a signed 32-bit number can hold.
    const struct {
        const char* what;
        const char* script;
        std::array<int, 3> last;
        std::vector<int> subs;  // what the device received
        off_t size = 10000;
    } cases[] = {
        {"invalid version", R"({"name_status": 3})", {2, 3, 10}, {1, 256, 264}},
        {"not enough space", R"({"size_ack": 9999})", {3, 3, 20}, {1, 256, 264, 258}},
        {"no upgrade", R"({"ready_sub": 300})", {1, 3, 0}, {1, 256}},
        // The size field holds the low 32 bits: the device's echo never matches.
        {"a file of 2 GiB", R"({})", {3, 3, 20}, {1, 256, 264, 258}, (off_t{1} << 31) + 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CommandDevice device(c.script);
        // The file is made empty and then stretched to its size, so that the 2 GiB case writes no
        // 2 GiB of data. data_ stays empty, which does no harm since no chunk is compared here.
        const std::wstring file = WriteFirmware(device, 0);
        ASSERT_EQ(truncate(QString::fromStdWString(file).toStdString().c_str(), c.size), 0);  // sparse
        watcher_->progress.clear();
        CRivoSetupAPI client;
        Upgrade(client, device, file);
        ASSERT_FALSE(watcher_->progress.empty());
        EXPECT_EQ(watcher_->progress.back(), c.last);
        // A refusal is not a lost connection: the wait in Upgrade ended through the progress
        // entry, and it is the Close below that ends the connection.
        EXPECT_FALSE(client.Broken());
        client.Close();
        // The device notices the close in its own time, so its record is polled for. The -1 that
        // Closed found at the end is then dropped, leaving the sub-codes to compare.
        EXPECT_TRUE(WaitUntil([&] { return Closed(device, 1); })) << "closed by the client";
        std::vector<int> subs = device.Subs(1);
        subs.pop_back();
        EXPECT_EQ(subs, c.subs);
    }
}

// Connect gives 0 in all three cases, and LoginRefused tells them apart: true when the device
// itself said no, false when the answer lacks the marker or when nothing listens on the port.
TEST_F(CommandUpgrade, ALoginIsTakenOnlyWithTheMarkerAndWithoutRefusal) {
    {
        CommandDevice device(R"({"refuse_login": true})");
        CRivoSetupAPI client;
        EXPECT_EQ(client.Connect(L"127.0.0.1", device.Port(), L"admin", L"x"), 0);
        EXPECT_TRUE(client.LoginRefused());
    }
    {
        CommandDevice device(R"({"login_garbage": "ff"})");
        CRivoSetupAPI client;
        EXPECT_EQ(client.Connect(L"127.0.0.1", device.Port(), L"admin", L"x"), 0);
        EXPECT_FALSE(client.LoginRefused());
    }
    CRivoSetupAPI client;
    EXPECT_EQ(client.Connect(L"127.0.0.1", testsupport::FreeTcpPort(), L"admin", L"x"), 0);
    EXPECT_FALSE(client.LoginRefused());
}

// Through the entry point: the devices' rows and the order they go in.
class CommandUpgradeRun : public ::testing::Test {
protected:
    void SetUp() override { guitest::App(); }
    // Every row leads to the same simulated device through secondPort, so the connection number in
    // its records tells which row was being served. This also writes the firmware and puts its
    // path into the prompts, so it has to come before Run.
    std::vector<SetupDeviceInfo> Devices(const CommandDevice& device, int count) {
        firmware_ = device.File("q2.img");
        testsupport::WriteFile(firmware_, Pattern(7000));
        prompts_.path = QString::fromStdString(firmware_);
        std::vector<SetupDeviceInfo> devices;
        for (int i = 0; i < count; ++i) {
            SetupDeviceInfo d = Device(L"Quorrin2", L"Q2-1", 80);
            d.secondPort = device.Port();
            devices.push_back(d);
        }
        return devices;
    }
    // Without a step of its own a test gets back the rows as read when the window is closed. With
    // one, the returned list stays empty and the step has to keep what it sees.
    std::vector<QString> Run(const std::vector<SetupDeviceInfo>& devices, ModalScript::Step step = nullptr) {
        std::vector<QString> rows;
        ModalScript script;
        script.Add(step ? step : ReadRowsAndClose(rows));
        multisetup::RunFirmwareUpdate(devices, UpgradeSystem, multisetup::FirmwareFeeder);
        return rows;
    }
    AnsweringPrompts prompts_;
    std::string firmware_;
};

TEST_F(CommandUpgradeRun, DevicesGoOneAfterAnother) {
    CommandDevice device(R"({"name_status": 1})");
    EXPECT_EQ(Run(Devices(device, 2)), (std::vector<QString>{"Success", "Success"}));
    // The second connection is made only after the first was closed.
    const std::vector<QJsonObject> openings = device.Openings();
    ASSERT_EQ(openings.size(), 2u);
    for (const QJsonObject& m : openings)
        EXPECT_TRUE(m["still_open"].toArray().isEmpty()) << "connection " << m["conn"].toInt();
    // Entries read like "1 260" or "1 closed". 262 is the last message of a transfer, so "2 262"
    // shows that the second connection got to the end and was not merely opened.
    std::vector<std::string> order;
    for (const QJsonObject& m : device.Messages())
        order.push_back(std::to_string(m["conn"].toInt()) +
                        (m.contains("event") ? " closed" : " " + std::to_string(m["sub"].toInt())));
    EXPECT_NE(std::find(order.begin(), order.end(), "2 262"), order.end()) << "the second device took it all";
}

TEST_F(CommandUpgradeRun, RefusalsAndDropsAreReported) {
    // A connection lost in mid-transfer has no reason to show and ends as a plain "Fail", while a
    // refusal by the device is named in the row.
    const struct {
        const char* script;
        QString row;
    } cases[] = {
        {R"({"refuse_login": true})", "Wrong User/Password"},
        {R"({"drop_after_chunks": 2})", "Fail"},
        {R"({"name_status": 2})", "Invalid version"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        CommandDevice device(c.script);
        EXPECT_EQ(Run(Devices(device, 1)), std::vector<QString>{c.row});
    }
}

// Cancel during a transfer: the socket is closed, the window stays and tells
// that the file did not go up, and the next device is never started. Cancel
// while a device that never answers the log-in is waited for, then Close: the
// log-in is given up at once, not waited out to its 5000 ms.
TEST_F(CommandUpgradeRun, CancelClosesTheSocketAndStartsNoFurtherDevice) {
    // The device holds after two chunks so that the transfer is sure to be under way at the
    // cancel: 7000 bytes in chunks of 2048 make four, and two are still to come.
    const struct {
        const char* what;
        const char* script;
        int chunksBeforeCancel;  // 0: cancel once the log-in came, then Close at once
        QString rowAtCancel, rowAtClose;
    } cases[] = {
        {"during a transfer", R"({"name_status": 1, "hold_after_chunks": 2})", 2, "File Uploading",
         "File Uploading Fail"},
        {"a log-in never answered", R"({"silent_login": true})", 0, "Wait", "Wait"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CommandDevice device(c.script);
        std::vector<QString> rows;
        std::vector<std::string> events;
        bool cancelled = false;
        const auto devices = Devices(device, 2);
        auto rowText = [](QWidget* w) {
            return Control<ui::ReportList>(w, multisetup::MultiSetupDlg::kIdList)
                ->GetItemText(0, multisetup::MultiSetupDlg::kColumnResult);
        };
        // The step is called again as long as it returns false. It first waits for the right
        // moment to cancel, then for the row to change, and clicks OK last; cancelled keeps the
        // place between calls.
        Run(devices, [&](QWidget* w) {
            if (!cancelled) {
                const auto messages = device.Messages();
                const auto subs = device.Subs(1);
                // A device that is silent at the log-in gets no chunks to count, so the cue here
                // is the recorded log-in message itself.
                if (c.chunksBeforeCancel == 0 && messages.empty()) return false;
                if (c.chunksBeforeCancel > 0 &&
                    std::count(subs.begin(), subs.end(), 260) < c.chunksBeforeCancel)
                    return false;
                rows = {rowText(w)};
                // Notes whether the connection was still open just before the click. Otherwise a
                // close that came earlier for another reason would pass for the work of Cancel.
                events.push_back(Closed(device, 1) ? "closed before the cancel" : "cancel");
                Click(w, ui::kIdCancel);
                cancelled = true;
                // OK follows in the same call, with no return to the event loop by this step, so
                // the window is asked to close while the log-in is still pending.
                if (c.chunksBeforeCancel == 0) return Click(w, ui::kIdOk);
                return false;
            }
            // The row keeps its old text until the cancel has taken effect; closing the window
            // before that would miss the text the test is after.
            if (rowText(w) == c.rowAtCancel) return false;
            rows.push_back(rowText(w));
            return Click(w, ui::kIdOk);
        });
        // Looked up as soon as Run returns, with no polling: the socket has to be closed by the
        // time the entry point gives control back.
        events.push_back(Closed(device, 1) ? "closed" : "returned with the socket open");
        EXPECT_EQ(events, (std::vector<std::string>{"cancel", "closed"}));
        if (c.chunksBeforeCancel > 0) {
            EXPECT_EQ(rows, (std::vector<QString>{c.rowAtCancel, c.rowAtClose}));
        } else {
            EXPECT_EQ(rows, std::vector<QString>{c.rowAtCancel});
        }
        EXPECT_TRUE(device.Subs(2).empty()) << "the second device was started";
    }
}

}  // namespace command_upgrade_test
