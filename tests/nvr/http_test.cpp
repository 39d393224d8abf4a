// The transport against the simulated recorder: the bytes of every request
// form, the reply reading and conversion, and what counts as delivered.

#include <QCryptographicHash>

#include "nvr/core/http.h"
#include "nvr/core/setup_protocol.h"
#include "nvr/core/url_codec.h"
#include "platform/text/text.h"
#include "tests/nvr/nvr_fixture.h"

namespace nvrtest {
namespace http_test {

// Sends requests through the HTTP client to a simulated recorder and checks both ends: what the
// recorder noted as received, and the return code, header text and body that the caller gets. A
// test first gives the recorder its answers, then starts it, then makes its requests through the
// fixture's helpers, which use a new client for each exchange. The results 1 and 0 stand for
// delivered and failed. The legacy encoding lies outside the client objects, so a test that
// changes it sets UTF-8 again before it ends.
const char kUser[] = "admin";
// The colon inside the password checks that the credential is split at its first colon:
// "admin:s3cret:&pw" must come back as "admin" and "s3cret:&pw".
const char kPassword[] = "s3cret:&pw";

// Request, ToBuffer and Upload return -2 when Connect fails, a value no test expects, so a failed
// connect cannot pass for the 0 of a failed transfer.
class HttpTest : public NvrTest {
protected:
    // Call this after setting a test's special answers, since it also starts the recorder. The
    // table makes a read of 1050100 answer "res=200&model=QV-7101&firmware=2.1".
    void StartRecorder() {
        recorder.SetAccount(kUser, kPassword);
        recorder.SetTable(1050100, {{"model", "QV-7101"}, {"firmware", "2.1"}});
        recorder.Start();
    }
    std::string Headers() const {
        return nvr::FormatRequestHeaders(nvr::Base64EncodeText(std::string(kUser) + ":" + kPassword));
    }
    // A null body makes a GET and any other body a POST. With read 0 the reply is not awaited, so
    // the result says nothing about what the recorder answered.
    int Request(const char* path, const char* body, std::string* raw, std::string* reply, int read) {
        nvr::CHttp http;
        if (!http.Connect(recorder.Host().c_str(), recorder.Port())) return -2;
        return http.Request(0, path, Headers().c_str(), body, raw, reply, read);
    }
    // The body goes into the buffer as raw bytes and the header text into raw. This form waits for
    // the transfer even when read is 0, as the delivery test shows.
    int ToBuffer(const char* path, std::string* raw, nvr::CBuffer* buffer, int read) {
        nvr::CHttp http;
        if (!http.Connect(recorder.Host().c_str(), recorder.Port())) return -2;
        return http.RequestToBuffer(0, path, Headers().c_str(), nullptr, raw, buffer, read);
    }
    int Upload(const char* path, const char* field, const std::string& bytes, std::string* reply) {
        nvr::CBuffer file;
        // The length passes through an int, so the bytes must number fewer than 2 GiB. An empty
        // string leaves the buffer at length 0, which the upload test uses as its first case.
        file.Append(bytes.data(), static_cast<int>(bytes.size()));
        nvr::CHttp http;
        if (!http.Connect(recorder.Host().c_str(), recorder.Port())) return -2;
        std::string raw;
        return http.Upload(path, Headers().c_str(), field, file, &raw, reply, 1, 0);
    }
};

// The block's lines, each of which must arrive exactly once.
const std::vector<std::string> kBlockLines = {
    "Accept: image/gif, image/x-xbitmap, image/jpeg, */*",
    "UA-CPU: x86",
    "Accept-Encoding: gzip, deflate",
    "Connection: Keep-Alive",
    "User-Agent: NVR-Client",
};

TEST_F(HttpTest, GetAndPostCarryTheFixedHeaderBlockOnceWithTheCredential) {
    StartRecorder();
    std::string raw, reply;
    ASSERT_EQ(Request("/setup.php?setup_code=1050100", nullptr, &raw, &reply, 1), 1);
    EXPECT_EQ(reply, "res=200&model=QV-7101&firmware=2.1");
    const std::string body = "setup_code=2050100&model=QV-7101";
    ASSERT_EQ(Request("/setup.php", body.c_str(), &raw, &reply, 1), 1);

    const auto requests = recorder.Requests();
    // The recorder keeps requests in order of arrival, so index 0 is the GET and index 1 the POST.
    // The size is asserted first because the lines below index the list.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].requestLine, "GET /setup.php?setup_code=1050100 HTTP/1.0");
    EXPECT_EQ(requests[1].requestLine, "POST /setup.php HTTP/1.0");
    const std::string credential = "Authorization: Basic " + nvr::Base64EncodeText("admin:s3cret:&pw");
    for (const RecordedRequest& r : requests) {
        SCOPED_TRACE(r.requestLine);
        // HeaderLines gives the whole lines that carry a name. Comparing with a list of one
        // therefore fails both when the header is absent and when it is sent twice.
        EXPECT_EQ(r.HeaderLines("Authorization"), std::vector<std::string>{credential});
        EXPECT_EQ(r.user, "admin");
        EXPECT_EQ(r.password, "s3cret:&pw");
        // The form content type is expected on the GET too, although it has no body.
        EXPECT_EQ(r.HeaderLines("Content-Type"),
                  std::vector<std::string>{"Content-Type: application/x-www-form-urlencoded"});
        // The name is the part before the first colon, so "UA-CPU: x86" is looked up as "UA-CPU".
        for (const std::string& line : kBlockLines)
            EXPECT_EQ(r.HeaderLines(line.substr(0, line.find(':'))), std::vector<std::string>{line});
        // An Expect header would ask the server for an interim reply before the body is sent, so
        // neither form may carry one.
        EXPECT_TRUE(r.HeaderLines("Expect").empty());
    }
    EXPECT_EQ(requests[1].body, body);
    // The length counts the body's bytes alone, 32 for this one.
    EXPECT_EQ(requests[1].HeaderLines("Content-Length"),
              std::vector<std::string>{"Content-Length: " + std::to_string(body.size())});
    EXPECT_TRUE(requests[0].HeaderLines("Content-Length").empty());
}

TEST_F(HttpTest, EveryRequestHasItsOwnConnection) {
    StartRecorder();
    std::string raw, reply;
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(Request("/setup.php?setup_code=1050100", nullptr, &raw, &reply, 1), 1);
    nvr::CBuffer buffer;
    ASSERT_EQ(ToBuffer("/backup.php", &raw, &buffer, 1), 1);
    const auto requests = recorder.Requests();
    ASSERT_EQ(requests.size(), 4u);
    // The header block says Keep-Alive, yet four requests must open four connections. The recorder
    // numbers them from 1, so request i came over connection i + 1, and the download follows the
    // same rule as the text requests.
    EXPECT_EQ(recorder.Connections(), 4);
    for (size_t i = 0; i < requests.size(); ++i)
        EXPECT_EQ(requests[i].connection, static_cast<int>(i + 1));
}

TEST_F(HttpTest, RawHeadersAndBodyAreReturnedWhateverTheStatus) {
    // The answers cover an error status with a body and a success with an empty one. The HTTP
    // status must not turn the result into a failure: the 401 still returns 1, and reading it is
    // left to the caller.
    recorder.SetAnswer(1050200, QJsonObject{{"status", 401}, {"body", "res=401"}});
    recorder.SetAnswer(1050300, QJsonObject{{"body", ""}});
    StartRecorder();
    struct Case {
        const char* path;
        const char* statusLine;
        const char* body;
    } cases[] = {
        {"/setup.php?setup_code=1050100", "HTTP/1.0 200 OK\r\n", "res=200&model=QV-7101&firmware=2.1"},
        {"/setup.php?setup_code=1050200", "HTTP/1.0 401 Unauthorized\r\n", "res=401"},
        {"/setup.php?setup_code=1050300", "HTTP/1.0 200 OK\r\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The old contents show that both strings are replaced rather than appended to. In the
        // last case the reply must go from "old" to empty.
        std::string raw = "old", reply = "old";
        ASSERT_EQ(Request(c.path, nullptr, &raw, &reply, 1), 1);
        // rfind with position 0 matches at the start alone, so this is a prefix test.
        EXPECT_EQ(raw.rfind(c.statusLine, 0), 0u) << raw;
        EXPECT_NE(raw.find("\r\nContent-Length: " + std::to_string(strlen(c.body)) + "\r\n"),
                  std::string::npos);
        // The header text ends with its blank line, so none of the body may leak into raw.
        EXPECT_EQ(raw.substr(raw.size() - 4), "\r\n\r\n");
        EXPECT_EQ(reply, c.body);
    }
}

TEST_F(HttpTest, CompressedRepliesAreDecoded) {
    for (const char* coding : {"gzip", "deflate"}) {
        SCOPED_TRACE(coding);
        // A recorder of its own for each coding keeps its request list at one entry, which the
        // size check below relies on.
        NvrRecorder compressed;
        compressed.SetTable(1050100, {{"model", "QV-7101"}});
        compressed.state["encoding"] = coding;
        compressed.Start();
        nvr::CHttp http;
        ASSERT_EQ(http.Connect("127.0.0.1", compressed.Port()), 1);
        std::string raw, reply;
        ASSERT_EQ(
            http.Request(0, "/setup.php?setup_code=1050100", Headers().c_str(), nullptr, &raw, &reply, 1), 1);
        // The header text still names the coding although the reply has already been decoded, so a
        // caller must not decode it a second time.
        EXPECT_NE(raw.find(std::string("Content-Encoding: ") + coding), std::string::npos);
        EXPECT_EQ(reply, "res=200&model=QV-7101");
        ASSERT_EQ(compressed.Requests().size(), 1u);
        EXPECT_EQ(compressed.Requests()[0].HeaderLines("Accept-Encoding").size(), 1u);
    }
}

// A request whose reply is not awaited counts as delivered even when the
// recorder drops it or is gone; a download never does.
TEST_F(HttpTest, DeliveryWithAndWithoutReading) {
    recorder.SetAnswer(2040100, QJsonObject{{"drop", true}});
    StartRecorder();
    std::string raw, reply;
    EXPECT_EQ(Request("/setup.php", "setup_code=2040100&ip=10.0.0.2", &raw, &reply, 0), 1);
    EXPECT_EQ(Request("/setup.php", "setup_code=2040100&ip=10.0.0.2", &raw, &reply, 1), 0);
    nvr::CBuffer buffer;
    // The same dropped answer now meets a download: even with read 0 the result is 0, because
    // without its bytes a download has nothing to deliver.
    EXPECT_EQ(ToBuffer("/setup.php?setup_code=2040100", &raw, &buffer, 0), 0);
    EXPECT_EQ(ToBuffer("/backup.php", &raw, &buffer, 0), 1);
    // The dropped POST did reach the recorder with its form intact. The GET with the same code
    // came later but is not taken for a write, or the ip field would be missing here.
    EXPECT_EQ(recorder.LastWrite(2040100)->form, (Pairs{{"setup_code", "2040100"}, {"ip", "10.0.0.2"}}));

    // With the recorder gone the results are still 1 and 0, not -2, so Connect must succeed
    // without anyone listening; the failure shows up in the transfer.
    recorder.Stop();
    EXPECT_EQ(Request("/setup.php", "setup_code=2040100", &raw, &reply, 0), 1);
    EXPECT_EQ(Request("/setup.php?setup_code=1050100", nullptr, &raw, &reply, 1), 0);
    EXPECT_EQ(ToBuffer("/backup.php", &raw, &buffer, 0), 0);
}

TEST_F(HttpTest, ASilentRecorderEndsTheRequestAfterTheIdleLimit) {
    // This answer is set before StartRecorder gives the same code a table, and it has to win over
    // that table for the recorder to stay silent.
    recorder.SetAnswer(1050100, QJsonObject{{"silent", true}});
    StartRecorder();
    std::string raw, reply;
    EXPECT_EQ(Request("/setup.php?setup_code=1050100", nullptr, &raw, &reply, 1), 0);
}

// A body past its limit (16 MiB as text, 64 MiB into a buffer) and an exchange
// past its whole time fail the request as any broken transfer does, where an
// endless reply once grew until the allocation failed.
TEST_F(HttpTest, EndlessAndTricklingRepliesFailAtTheirLimits) {
    recorder.SetAnswer(1050101, QJsonObject{{"endless", true}});
    recorder.SetAnswer(1050102, QJsonObject{{"trickle", true}});
    recorder.SetAnswer("/backup.php", QJsonObject{{"endless", true}});
    StartRecorder();
    std::string raw, reply;
    nvr::CBuffer buffer;
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(Request(nvr::BuildReadPath(1050101).c_str(), nullptr, &raw, &reply, 1), 0);
    // The buffer may be left with part of the endless body, so the next line checks its length
    // against the limit instead of expecting it to be empty.
    EXPECT_EQ(ToBuffer("/backup.php", &raw, &buffer, 1), 0);
    EXPECT_LE(static_cast<size_t>(buffer.Length()), nvr::kMaxBufferReplyBody);
    // The clock covers both endless transfers, the text one and the download.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(120));

    // A byte every half second never trips the idle limit; the exchange limit ends it.
    nvr::SetTransferLimits({std::chrono::seconds(10), std::chrono::seconds(3), std::chrono::seconds(4)});
    started = std::chrono::steady_clock::now();
    EXPECT_EQ(Request(nvr::BuildReadPath(1050102).c_str(), nullptr, &raw, &reply, 1), 0);
    const auto took = std::chrono::steady_clock::now() - started;
    // The lower bound shows that the request ran until its limit instead of failing at once. The
    // upper one leaves room for a slow machine.
    EXPECT_GE(took, std::chrono::seconds(3));
    EXPECT_LT(took, std::chrono::seconds(60));

    // A page's read, which a window waits on, ends at the setup limit long before the exchange's.
    nvr::SetTransferLimits({std::chrono::seconds(10), std::chrono::seconds(300), std::chrono::seconds(300),
                            std::chrono::seconds(3)});
    started = std::chrono::steady_clock::now();
    EXPECT_EQ(Request(nvr::BuildReadPath(1050102).c_str(), nullptr, &raw, &reply, 1), 0);
    const auto setupTook = std::chrono::steady_clock::now() - started;
    // The bounds single out the 3-second limit: the lower one sits a second below it, and 150
    // seconds is half of the 300 that the longer limits allow, so neither of those can have ended
    // the read.
    EXPECT_GE(setupTook, std::chrono::seconds(2));
    EXPECT_LT(setupTook, std::chrono::seconds(150));
}

// The header text may hold 8191 characters in the text form and 32767 in the
// buffer form; one more fails the request.
TEST_F(HttpTest, ReplyHeadersLongerThanTheLimitFailTheRequest) {
    recorder.SetAnswer(1000001, QJsonObject{{"body", "res=200"}});
    const int padded[] = {1000002, 1000003, 1000004, 1000005};
    std::string raw, reply;
    {
        // A probe recorder gives the same body without padding, so the size of raw measures the
        // unpadded header text. raw is declared outside the block because the sum below needs it.
        NvrRecorder probe;
        probe.SetAnswer(1000001, QJsonObject{{"body", "res=200"}});
        probe.Start();
        nvr::CHttp http;
        ASSERT_EQ(http.Connect("127.0.0.1", probe.Port()), 1);
        ASSERT_EQ(
            http.Request(0, "/setup.php?setup_code=1000001", Headers().c_str(), nullptr, &raw, &reply, 1), 1);
    }
    // "X-Padding: " + n characters + CR LF.
    const int base = static_cast<int>(raw.size()) + 13;
    // The padding fills the header text up to each size. If the unpadded text had 200 characters,
    // base would be 213 and the first padding 8191 - 213 = 7978.
    const int limits[] = {8191, 8192, 32767, 32768};
    for (int i = 0; i < 4; ++i)
        recorder.SetAnswer(padded[i], QJsonObject{{"body", "res=200"}, {"header_padding", limits[i] - base}});
    StartRecorder();
    auto path = [](int code) { return nvr::BuildReadPath(code); };
    // The same 8192-character header fails as text and passes into a buffer, so each form is
    // tested on both sides of its own limit. The sizes include the blank line that ends the
    // headers.
    EXPECT_EQ(Request(path(padded[0]).c_str(), nullptr, &raw, &reply, 1), 1);
    EXPECT_EQ(raw.size(), 8191u);
    EXPECT_EQ(Request(path(padded[1]).c_str(), nullptr, &raw, &reply, 1), 0);
    nvr::CBuffer buffer;
    EXPECT_EQ(ToBuffer(path(padded[1]).c_str(), &raw, &buffer, 1), 1);
    EXPECT_EQ(ToBuffer(path(padded[2]).c_str(), &raw, &buffer, 1), 1);
    EXPECT_EQ(raw.size(), 32767u);
    EXPECT_EQ(ToBuffer(path(padded[3]).c_str(), &raw, &buffer, 1), 0);
}

// The reply is UTF-8; the page gets it in the legacy encoding.
TEST_F(HttpTest, RepliesReachTheCallerInTheLegacyEncoding) {
    // One character exists in all three encodings and the other does not. The euro sign is three
    // bytes in UTF-8 and A4 in ISO-8859-15, and as ISO-8859-1 has no such character it becomes a
    // question mark.
    recorder.SetTable(1050100, {{"name", "caf\u00e9 \u20ac"}});
    recorder.Start();
    struct Case {
        const char* encoding;
        std::string expected;
    } cases[] = {
        {"UTF-8", "res=200&name=caf\xc3\xa9 \xe2\x82\xac"},
        {"ISO-8859-15", "res=200&name=caf\xe9 \xa4"},
        {"ISO-8859-1", "res=200&name=caf\xe9 ?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoding);
        ASSERT_TRUE(platform::text::SetLegacyEncoding(c.encoding));
        std::string raw, reply;
        nvr::CHttp http;
        ASSERT_EQ(http.Connect("127.0.0.1", recorder.Port()), 1);
        // The recorder was started without an account, so the request can go out with an empty
        // header block.
        EXPECT_EQ(http.Request(0, "/setup.php?setup_code=1050100", "", nullptr, &raw, &reply, 1), 1);
        EXPECT_EQ(reply, c.expected);
    }
    platform::text::SetLegacyEncoding("UTF-8");
}

// The digest as lower-case hex, the form in which the recorder reports the file it received.
std::string Sha256Hex(const std::string& bytes) {
    return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

TEST_F(HttpTest, UploadSendsTheRecordersMultipartFormByteForByte) {
    StartRecorder();
    std::string binary;
    // 31 is odd, so any 256 neighbouring bytes take all 256 values: 7, 38, 69 and so on. NUL, CR
    // and LF are among them, which would expose handling as text.
    for (int i = 0; i < 200000; ++i)
        binary += static_cast<char>((i * 31 + 7) & 0xFF);
    binary += "\r\n--MULTI-PARTS-FORM-DATA-BOUNDARY\r\n";  // in the data, not an end
    struct Case {
        const char* path;
        const char* field;
        std::string file;
    } cases[] = {
        {"/update.php", "fimage", ""},
        {"/restore.php", "backupsaveformfile", "key=value\r\n"},
        {"/update.php", "fimage", binary},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.file.size()));
        std::string reply;
        ASSERT_EQ(Upload(c.path, c.field, c.file, &reply), 1);
        EXPECT_EQ(reply, "res=200");
        // The cases share one recorder, so the request just made is the last in its list.
        const RecordedRequest r = recorder.Requests().back();
        EXPECT_EQ(r.requestLine, std::string("POST ") + c.path + " HTTP/1.0");
        // The field name also serves as the file name, so "fimage" appears twice in this part's
        // header.
        const std::string prefix = std::string("--MULTI-PARTS-FORM-DATA-BOUNDARY\r\n") +
                                   "Content-Disposition: form-data; name=\"" + c.field + "\"; filename=\"" +
                                   c.field + "\"\r\nContent-Type: text/plain\r\n\r\n";
        // The closing line repeats the opening delimiter after a CR LF. The body is compared
        // whole, so adding the customary two dashes at its end would fail the test.
        const std::string suffix = "\r\n--MULTI-PARTS-FORM-DATA-BOUNDARY\r\n";
        EXPECT_EQ(r.body, prefix + c.file + suffix);
        // The length covers the envelope as well as the file: an empty "fimage" upload has 128 + 0
        // + 36 = 164 bytes.
        EXPECT_EQ(r.HeaderLines("Content-Length"),
                  std::vector<std::string>{"Content-Length: " +
                                           std::to_string(prefix.size() + c.file.size() + suffix.size())});
        EXPECT_EQ(r.HeaderLines("Content-Type"),
                  std::vector<std::string>{
                      "Content-Type: multipart/form-data; boundary=MULTI-PARTS-FORM-DATA-BOUNDARY"});
        EXPECT_EQ(r.HeaderLines("Content-Transfer-Encoding"),
                  std::vector<std::string>{"Content-Transfer-Encoding: binary"});
        EXPECT_EQ(r.HeaderLines("Authorization").size(), 1u);
        // The recorder's own parse is a second check beside the byte comparison: it must find the
        // file's true end even when the data contains the delimiter.
        EXPECT_TRUE(r.multipart["ok"].toBool()) << r.multipart["error"].toString().toStdString();
        EXPECT_EQ(r.multipart["file_length"].toInt(), static_cast<int>(c.file.size()));
        EXPECT_EQ(r.multipart["file_sha256"].toString().toStdString(), Sha256Hex(c.file));
    }
}

TEST_F(HttpTest, UploadRepliesKeepTheirBytes) {
    recorder.SetAnswer("/update.php", QJsonObject{{"body", "res=200&msg=caf\u00e9"}});
    StartRecorder();
    // In this encoding a text reply would turn the last character into the single byte E9. An
    // upload's reply is not converted, so C3 A9 must remain.
    ASSERT_TRUE(platform::text::SetLegacyEncoding("ISO-8859-1"));
    std::string reply;
    EXPECT_EQ(Upload("/update.php", "fimage", "x", &reply), 1);
    platform::text::SetLegacyEncoding("UTF-8");
    EXPECT_EQ(reply, "res=200&msg=caf\xc3\xa9");
}

TEST_F(HttpTest, DownloadsKeepEveryByte) {
    recorder.state["backup"] = QJsonObject{{"filename", "nvr.cfg"}, {"size", 300000}};
    StartRecorder();
    nvr::CBuffer buffer;
    std::string raw;
    ASSERT_EQ(ToBuffer("/backup.php", &raw, &buffer, 1), 1);
    EXPECT_NE(raw.find("\r\nContent-Disposition: attachment; filename=nvr.cfg\r\n"), std::string::npos);
    // The length is asserted before the loop, and the loop stops at its first wrong byte instead
    // of reporting thousands of them.
    ASSERT_EQ(buffer.Length(), 300000);
    // The recorder's backup follows a fixed pattern: 3, 10, 17 and so on, modulo 256. It passes
    // through 0, so a copy that stops at a NUL would be caught.
    for (int i = 0; i < buffer.Length(); ++i)
        ASSERT_EQ(buffer.Data()[i], static_cast<unsigned char>((7 * i + 3) & 0xFF)) << i;
}

TEST(CBufferTest, AppendKeepsTheBytesAndGrowsGeometrically) {
    nvr::CBuffer buffer;
    EXPECT_EQ(buffer.Length(), 0);
    EXPECT_EQ(buffer.Capacity(), 0);
    std::string all;
    int reallocations = 0;
    for (int i = 0; i < 200; ++i) {
        // Neighbouring pieces have different letters, so a piece lost or misplaced during growth
        // shows in the comparison with all.
        const std::string piece(32768, static_cast<char>('a' + i % 26));
        const int before = buffer.Capacity();
        ASSERT_EQ(buffer.Append(piece.data(), static_cast<int>(piece.size())), 1);
        // A change of capacity counts as one reallocation. Starting at one piece, eight doublings
        // reach 256 pieces, enough for 200, which makes nine in all.
        reallocations += buffer.Capacity() != before;
        all += piece;
    }
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.Data()), buffer.Length()), all);
    EXPECT_LE(reallocations, 9);  // 200 pieces: one block, then doublings
    // A null pointer with a length and a negative length are both refused with 0, and the length
    // afterwards shows that nothing was added.
    EXPECT_EQ(buffer.Append(nullptr, 5), 0);
    EXPECT_EQ(buffer.Append("x", -1), 0);
    EXPECT_EQ(buffer.Length(), static_cast<int>(all.size()));
}

}  // namespace http_test
}  // namespace nvrtest
