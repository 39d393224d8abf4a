// The request object's multipart upload against the simulated devices'
// strict parser: the bytes beside curl's, empty and large files, TLS, IPv6
// and host names, progress messages, and the failures that must not pass.

#include "multisetup/multipart_request.h"
#include "platform/tls/client_engine.h"
#include "tests/multisetup/multisetup_fixture.h"

#include <QRegularExpression>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>

namespace multipart_upload_test {

using multisetup::MultipartRequest;
using namespace multisetuptest;

// Counts the upload messages it is sent.
class UploadWatcher : public ui::Wnd {
public:
    // The percentages in the order they came, one entry per message, so the length of the list is
    // also the number of messages.
    std::vector<std::uintptr_t> progress;
    int done = 0;

protected:
    std::intptr_t OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override {
        if (msg == multisetup::kWmUploadProgress) progress.push_back(wParam);
        if (msg == multisetup::kWmUploadDone) ++done;
        return ui::Wnd::OnMessage(msg, wParam, lParam);
    }
};

// The device reports the body as hex because a JSON string holds text and could not carry raw
// firmware bytes.
std::string FromHex(const QString& hex) {
    return QByteArray::fromHex(hex.toLatin1()).toStdString();
}

// The body with its boundary (the text after "boundary=" in the head) as "B".
std::string WithoutBoundary(const QJsonObject& upload) {
    // The 9 is the length of "boundary=". For "boundary=xyz" and a line end, at is 0 and the line
    // end is at 12, so 12 - 0 - 9 = 3 characters are taken. Each occurrence in the body is
    // replaced, the closing one too, which becomes "--B--". Two clients choose different
    // boundaries, so their bodies can be compared only after this.
    const QString head = upload["head"].toString();
    const qsizetype at = head.indexOf("boundary=");
    const QString boundary = head.mid(at + 9, head.indexOf('\n', at) - at - 9).trimmed();
    return QByteArray::fromStdString(FromHex(upload["body_hex"].toString()))
        .replace(boundary.toLatin1(), "B")
        .toStdString();
}

class MultipartUpload : public ::testing::Test {
protected:
    void SetUp() override {
        guitest::App();
        // XDG_DATA_HOME is the base folder for a user's data files. Pointing it to a temporary
        // folder keeps what a test stores there apart from the user's own files and from the other
        // tests.
        setenv("XDG_DATA_HOME", pins_.Path().c_str(), 1);
        platform::tls::SetProgramFolderName("corvexa");
    }
    std::string WriteFirmware(const std::string& name, const std::string& data) {
        const std::string path = fake_.File(name);
        testsupport::WriteFile(path, data);
        return path;
    }
    // Runs the upload off the GUI thread while this one handles the window's messages.
    int Post(MultipartRequest& request, const ui::WndHandle& window, const std::wstring& host, int port,
             int https = 0, const std::wstring& path = L"/system/update.php?app=set") {
        // The lambda refers to this function's arguments, which is sound because get() below does
        // not return before the upload has ended.
        auto result = std::async(std::launch::async, [&] {
            return request.PostMultipart(L"admin", L"qwilt", window, host, path, static_cast<uint16_t>(port),
                                         https);
        });
        // wait_for with zero seconds just asks whether the upload is finished, so messages go on
        // being handled in between. When the 120 seconds run out, get() still waits for the
        // upload's result.
        ui::PumpWindowMessagesUntil(
            [&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
            std::chrono::seconds(120));
        return result.get();
    }

    testsupport::TempDir pins_;
    FakeDevices fake_;
};

TEST_F(MultipartUpload, TheBodyIsCurlsBoundaryAside) {
    // Port 0 lets a free port be chosen; Start returns the ports in use, in the order of the
    // entries.
    const int port = fake_.Start(R"([{"port": 0}])")[0];
    const std::string file = WriteFirmware("fw-1.2.bin", Pattern(3000));
    MultipartRequest request;
    ASSERT_EQ(request.AddFormPart(L"fimage", QString::fromStdString(file).toStdWString()), 1);
    ASSERT_EQ(Post(request, {}, L"127.0.0.1", port), 1);
    EXPECT_EQ(request.StatusCode(), 200);
    EXPECT_EQ(std::string(request.Body().Text(), request.Body().Length()), "res=200");

    // curl sends the same file under the same field name to the same target, as the second upload,
    // so uploads[0] is the request object's and uploads[1] is curl's. The quotes keep the shell
    // from treating the "?" in the address as a pattern.
    const std::string curl = "curl -s -o /dev/null -u admin:qwilt -F fimage=@" + file +
                             " 'http://127.0.0.1:" + std::to_string(port) + "/system/update.php?app=set'";
    ASSERT_EQ(std::system(curl.c_str()), 0);
    const auto uploads = fake_.Uploads();
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_TRUE(uploads[0]["ok"].toBool()) << uploads[0]["error"].toString().toStdString();
    EXPECT_EQ(WithoutBoundary(uploads[0]), WithoutBoundary(uploads[1]));
    EXPECT_EQ(uploads[0]["target"].toString(), "/system/update.php?app=set");
    const QJsonObject part = uploads[0]["parts"].toArray()[0].toObject();
    EXPECT_EQ(part["filename"].toString(), "fw-1.2.bin") << "the base name only";
    EXPECT_EQ(part["sha256"].toString().toStdString(), Sha256Hex(Pattern(3000)));
    // The boundary: 24 dashes, the local time's 14 digits, "a".
    EXPECT_TRUE(
        QRegularExpression("boundary=-{24}\\d{14}a\\n").match(uploads[0]["head"].toString()).hasMatch())
        << uploads[0]["head"].toString().toStdString();
}

TEST_F(MultipartUpload, AnEmptyFileIsItsHeaderTheLineEndAndTheTrailer) {
    const int port = fake_.Start(R"([{"port": 0}])")[0];
    const std::string file = WriteFirmware("empty.bin", "");
    MultipartRequest request;
    ASSERT_EQ(request.AddFormPart(L"fimage", QString::fromStdString(file).toStdWString()), 1);
    UploadWatcher watcher;
    ASSERT_EQ(Post(request, watcher.Handle(), L"127.0.0.1", port), 1);
    const auto uploads = fake_.Uploads();
    ASSERT_EQ(uploads.size(), 1u);
    // The boundary is taken from the request after the post, since it holds the time and cannot be
    // written down beforehand.
    const std::string boundary = request.MultipartBoundary();
    const std::string header =
        "--" + boundary +
        "\r\nContent-Disposition: form-data; name=\"fimage\"; filename=\"empty.bin\"\r\n"
        "Content-Type: application/octet-stream\r\n\r\n";
    // The line end after the file's bytes is there even when there are no bytes, so the blank line
    // that ends the header is followed by one more line end and then the trailer. The announced
    // length has to count it too.
    const std::string body = header + "\r\n" + "--" + boundary + "--\r\n";
    EXPECT_EQ(FromHex(uploads[0]["body_hex"].toString()), body);
    EXPECT_EQ(uploads[0]["content_length"].toInt(), static_cast<int>(body.size()));
    EXPECT_TRUE(watcher.progress.empty()) << "no piece was sent";
    EXPECT_EQ(watcher.done, 1);
}

// Large files, TLS, IPv6 literals and host names; with a window every piece
// reports its percentage and the reply its end, without one nothing is sent.
TEST_F(MultipartUpload, ReachesEveryKindOfHostWithOrWithoutAWindow) {
    testsupport::TempDir certs;
    const std::string cert = certs.File("cert.pem"), key = certs.File("key.pem");
    ASSERT_EQ(std::system(("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes "
                           "-subj /CN=device -days 2 -keyout " +
                           key + " -out " + cert + " >/dev/null 2>&1")
                              .c_str()),
              0);
    // One device listens per entry, and the ports come back in this order: plain, TLS, and plain
    // on the IPv6 loopback. The cases below pick them by index.
    const auto ports = fake_.Start(R"([{"port": 0}, {"port": 0, "https": true}, {"bind": "::1", "port": 0}])",
                                   {"--tls-cert", cert, "--tls-key", key});
    ASSERT_EQ(ports.size(), 3u);
    const size_t size = 5 * 1024 * 1024 + 321;
    const std::string data = Pattern(size);
    const std::string file = WriteFirmware("big.img", data);
    // A piece carries one byte less than the buffer, and the division rounds up to count a last,
    // shorter piece. With a buffer of 5, 9 bytes would go in pieces of 4, 4 and 1: (9 + 5 - 2) / 4
    // = 3.
    const size_t pieces =
        (size + MultipartRequest::kSendBufferBytes - 2) / (MultipartRequest::kSendBufferBytes - 1);
    // An IPv6 address goes into the Host header in brackets, though the caller passes it bare. The
    // check below includes the line end, so the header must stop after the host and carry no port.
    const struct {
        const char* what;
        std::wstring host;
        int port;
        int https;
        bool window;
        QString hostHeader;
    } cases[] = {
        {"plain, window", L"127.0.0.1", ports[0], 0, true, "127.0.0.1"},
        {"host name, no window", L"localhost", ports[0], 0, false, "localhost"},
        {"TLS, window", L"127.0.0.1", ports[1], 1, true, "127.0.0.1"},
        {"TLS, no window", L"127.0.0.1", ports[1], 1, false, "127.0.0.1"},
        {"IPv6 literal", L"::1", ports[2], 0, true, "[::1]"},
    };
    // The index is needed because the simulated devices keep the uploads of all the cases: after
    // case i there must be i + 1, and the newest is at i.
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.what);
        MultipartRequest request;
        ASSERT_EQ(request.AddFormPart(L"vcafimage", QString::fromStdString(file).toStdWString()), 1);
        UploadWatcher watcher;
        ASSERT_EQ(Post(request, c.window ? watcher.Handle() : ui::WndHandle(), c.host, c.port, c.https,
                       L"/system/vca_update.php?app=set"),
                  1);
        EXPECT_EQ(request.StatusCode(), 200);
        const auto uploads = fake_.Uploads();
        ASSERT_EQ(uploads.size(), i + 1);
        const QJsonObject& upload = uploads[i];
        EXPECT_TRUE(upload["ok"].toBool()) << upload["error"].toString().toStdString();
        const QJsonObject part = upload["parts"].toArray()[0].toObject();
        EXPECT_EQ(part["name"].toString(), "vcafimage");
        EXPECT_EQ(part["size"].toInteger(), static_cast<qint64>(size));
        EXPECT_EQ(part["sha256"].toString().toStdString(), Sha256Hex(data));
        EXPECT_TRUE(upload["head"].toString().contains("Host: " + c.hostHeader + "\n"))
            << upload["head"].toString().toStdString();
        if (c.window) {
            ASSERT_EQ(watcher.progress.size(), pieces);
            // The first message counts the bytes of one full piece against the size of the file,
            // cut to a whole percent. The last piece completes the file and so gives exactly 100.
            EXPECT_EQ(watcher.progress.front(), (MultipartRequest::kSendBufferBytes - 1) * 100 / size);
            EXPECT_EQ(watcher.progress.back(), 100u);
            // Neighbouring pieces may report the same whole percent; equal values pass, a step
            // back does not.
            EXPECT_TRUE(std::is_sorted(watcher.progress.begin(), watcher.progress.end()));
            EXPECT_EQ(watcher.done, 1);
        } else {
            EXPECT_TRUE(watcher.progress.empty());
            EXPECT_EQ(watcher.done, 0);
        }
    }
}

TEST_F(MultipartUpload, FailuresReturnZero) {
    const int port = fake_.Start(R"([{"port": 0}])")[0];
    MultipartRequest request;
    EXPECT_EQ(request.AddFormPart(L"fimage", L"/nonexistent/fw.bin"), 0);
    // File("") is the path of the folder itself, so it exists and can be opened by name, unlike
    // the path before it.
    EXPECT_EQ(request.AddFormPart(L"fimage", QString::fromStdString(fake_.File("")).toStdWString()), 0)
        << "a folder is no file";

    // A refused connection: nothing is sent.
    const std::string file = WriteFirmware("fw.bin", Pattern(100000));
    // This part stays queued after the refused connection, and the next Post sends it again
    // without another AddFormPart.
    ASSERT_EQ(request.AddFormPart(L"fimage", QString::fromStdString(file).toStdWString()), 1);
    UploadWatcher watcher;
    EXPECT_EQ(Post(request, watcher.Handle(), L"127.0.0.1", testsupport::FreeTcpPort()), 0);
    EXPECT_TRUE(watcher.progress.empty());

    // A file that shrank after it was queued: the upload stops short and fails.
    ASSERT_EQ(truncate(file.c_str(), 40000), 0);
    EXPECT_EQ(Post(request, watcher.Handle(), L"127.0.0.1", port), 0);
    EXPECT_EQ(watcher.done, 0);
    // The device may or may not have recorded the broken upload. An empty list passes, and any
    // record there is must be marked as not ok.
    for (const QJsonObject& upload : fake_.Uploads())
        EXPECT_FALSE(upload["ok"].toBool()) << "the device took no upload";

    // Cleared, the next upload carries only what is queued again.
    request.ClearFormParts();
    const std::string small = WriteFirmware("small.bin", "abc");
    ASSERT_EQ(request.AddFormPart(L"fimage", QString::fromStdString(small).toStdWString()), 1);
    ASSERT_EQ(Post(request, {}, L"127.0.0.1", port), 1);
    const auto uploads = fake_.Uploads();
    ASSERT_FALSE(uploads.empty());
    // The newest record is taken because the broken upload may have left one before it. A single
    // part of 3 bytes is "abc" alone; a part left over from before would make it two.
    const QJsonArray parts = uploads.back()["parts"].toArray();
    ASSERT_EQ(parts.size(), 1);
    EXPECT_EQ(parts[0].toObject()["size"].toInt(), 3);
}

}  // namespace multipart_upload_test
