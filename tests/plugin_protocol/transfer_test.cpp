// Multipart uploads and callback downloads against the simulated CGI device,
// whose multipart parser checks the bytes and records what it received.

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "plugin/protocol/http_request.h"
#include "tests/plugin_protocol/peers.h"

#include "tests/support/deadlines.h"

using protocol::CHTTPRequest;
using protocol::DownloadChunk;
using namespace protocol_test;
using ::testing::HasSubstr;

namespace transfer_test {

// Records the messages an upload sends to its window.
class RecordingWindow : public protocol::IMessageTarget {
public:
    // Keeps the message number and its first parameter, in order of arrival, and drops the second
    // parameter, so no test can tell what was passed there.
    intptr_t SendMessage(unsigned message, uintptr_t wParam, intptr_t) override {
        messages.emplace_back(message, wParam);
        return 0;
    }
    std::vector<std::pair<unsigned, uintptr_t>> messages;
};

// Widens byte by byte, which is right for ASCII alone. Paths and names given to it must not hold
// other characters.
std::wstring Wide(const std::string& ascii) {
    return std::wstring(ascii.begin(), ascii.end());
}

// The boundary, the announced length and the body as the request writes them.
struct Sent {
    // One entry for each call of the send hook, so it shows how the request was cut into writes,
    // while bytes holds the same data joined.
    std::vector<uint32_t> writes;
    std::string bytes;
};

// Puts itself between the request and its socket: each block is noted first and then passed to
// SendRaw, whose result goes back unchanged, so the upload really takes place. The record is
// captured by reference and must exist for as long as the request sends.
void RecordWrites(CHTTPRequest& r, Sent& sent) {
    r.SetSendHook([&sent](CHTTPRequest& request, const void* data, uint32_t length) {
        sent.writes.push_back(length);
        sent.bytes.append(static_cast<const char*>(data), length);
        return request.SendRaw(data, length);
    });
}

// Pins of self-signed test certificates stay in this test's folder.
class PluginTransferTest : public ::testing::Test {
protected:
    // Set before a request can make its first HTTPS connection, which is when a pin would be
    // written.
    void SetUp() override { setenv("XDG_DATA_HOME", data_.Path().c_str(), 1); }
    TempDir data_;
    // Holds the files to upload and is also handed to the simulated device and the proxy.
    TempDir dir_;
};

TEST_F(PluginTransferTest, UploadSendsExactLengthPiecesAndProgress) {
    CgiDevice device(dir_, {.user = "admin", .password = "1234"});
    // Long enough for two full pieces of 65536 bytes and a shorter third one of 18928.
    const std::string file = Pattern(150000, 1);
    testsupport::WriteFile(dir_.File("firmware.bin"), file);

    CHTTPRequest r;
    r.ClearFormParts();
    // The last argument decides how the second is read: 1 takes it as the value itself, 0 as the
    // path of a file to send.
    ASSERT_EQ(r.AddFormPart(L"mode", L"upgrade", 1), 1);
    ASSERT_EQ(r.AddFormPart(L"upfile", Wide(dir_.File("firmware.bin")).c_str(), 0), 1);
    // Counts file bytes only; the seven characters of "upgrade" and the part headers are not in
    // it.
    EXPECT_EQ(r.GetUploadTotal(), 150000u);
    Sent sent;
    RecordWrites(r, sent);
    RecordingWindow window;
    ASSERT_EQ(
        r.PostMultipart(&window, L"127.0.0.1", L"/system/upgrade.php", device.Port(), L"admin", L"1234", 0),
        1)
        << device.Log();
    EXPECT_EQ(r.GetStatusCode(), 200);
    EXPECT_STREQ(r.GetReplyText(), L"res=200");

    // The request picks the boundary itself, so the expected text can only be put together after
    // the post.
    const std::string& b = r.GetBoundary();
    // The value goes out in one write with its header, but the line end behind it is a write of
    // its own, which is why it is not part of this string.
    const std::string valueHead =
        "--" + b + "\r\nContent-Disposition: form-data; name=\"mode\"\r\n\r\nupgrade";
    const std::string fileHead =
        "--" + b +
        "\r\nContent-Disposition: form-data; name=\"upfile\"; filename=\"firmware.bin\"\r\n"
        "Content-Type: application/octet-stream\r\n\r\n";
    const std::string closing = "--" + b + "--\r\n";
    const std::string body = valueHead + "\r\n" + fileHead + file + "\r\n" + closing;
    // Content-Length covers everything after the blank line, closing boundary included, so it must
    // be known before the first file byte is sent. The Basic value is the base64 form of user,
    // colon and password.
    const std::string head =
        "POST /system/upgrade.php HTTP/1.1\r\nAccept: */*\r\nUser-Agent: Zelvo-HTTP Client\r\n"
        "Host: 127.0.0.1\r\nAuthorization: Basic YWRtaW46MTIzNA==\r\n"
        "Content-Type: multipart/form-data; boundary=" +
        b + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: Keep-Alive\r\n\r\n";
    EXPECT_EQ(sent.bytes, head + body);
    // In order: request head, value part, line end, file header, three pieces of the file, line
    // end, closing boundary. The pieces add up as 65536 + 65536 + 18928 = 150000.
    const std::vector<uint32_t> writes = {static_cast<uint32_t>(head.size()),
                                          static_cast<uint32_t>(valueHead.size()),
                                          2,
                                          static_cast<uint32_t>(fileHead.size()),
                                          65536,
                                          65536,
                                          18928,
                                          2,
                                          static_cast<uint32_t>(closing.size())};
    EXPECT_EQ(sent.writes, writes);
    using M = std::pair<unsigned, uintptr_t>;
    // One progress message follows each file piece, with the percentage rounded down: 65536 of
    // 150000 is 43.7 and gives 43, 131072 is 87.4 and gives 87. The value part reports nothing,
    // and 1055 with 0 marks the end.
    EXPECT_EQ(window.messages, (std::vector<M>{{1054, 43}, {1054, 87}, {1054, 100}, {1055, 0}}));

    // The device parsed the same bytes.
    const auto uploads = device.Records("uploads.jsonl");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_THAT(uploads[0], HasSubstr("\"ok\": true"));
    EXPECT_THAT(uploads[0], HasSubstr("\"content_length\": " + std::to_string(body.size())));
    EXPECT_THAT(uploads[0], HasSubstr("\"value\": \"upgrade\""));
    EXPECT_THAT(uploads[0], HasSubstr("\"filename\": \"firmware.bin\""));
    EXPECT_THAT(uploads[0], HasSubstr("\"sha256\": \"" + Sha256(file) + "\""));

    // The parts stay queued: a second post sends them again.
    ASSERT_EQ(
        r.PostMultipart(nullptr, L"127.0.0.1", L"/system/upgrade.php", device.Port(), L"admin", L"1234", 0),
        1);
    // ClearFormParts was not called in between, so the same parts go out again. The null window in
    // that post means that no progress is reported.
    EXPECT_EQ(device.Records("uploads.jsonl").size(), 2u);
}

TEST_F(PluginTransferTest, SeveralMegabytesOverHttpsAndThroughAProxy) {
    Certificate cert(dir_);
    // The device receives a pointer to the certificate, so the certificate has to be declared
    // first and outlive it.
    CgiDevice device(dir_, {.user = "admin", .password = "1234", .tls = &cert});
    Tinyproxy proxy(dir_, {device.Port()}, "puser ppass");
    // 3145729 bytes are 48 full pieces of 65536 and one single byte. After the 48th piece the
    // rounded percentage is still 99, so 100 can come from the last byte alone.
    const std::string first = Pattern(3 * 1024 * 1024 + 1, 2);
    const std::string second = Pattern(70000, 3);
    testsupport::WriteFile(dir_.File("backup.dat"), first);
    testsupport::WriteFile(dir_.File("cert \"one\".pem"), second);

    CHTTPRequest r;
    // The proxy's user and password differ from the device's, so a request that mixed up the two
    // pairs would be turned away.
    r.SetProxyW(L"127.0.0.1", proxy.Port(), L"puser", L"ppass");
    ASSERT_EQ(r.AddFormPart(L"restore", Wide(dir_.File("backup.dat")).c_str(), 0), 1);
    ASSERT_EQ(r.AddFormPart(L"cert", Wide(dir_.File("cert \"one\".pem")).c_str(), 0), 1);
    RecordingWindow window;
    // The final 1 selects HTTPS; the other uploads pass 0 for plain HTTP.
    ASSERT_EQ(
        r.PostMultipart(&window, L"127.0.0.1", L"/system/restore.php", device.Port(), L"admin", L"1234", 1),
        1)
        << device.Log() << proxy.Log();
    EXPECT_STREQ(r.GetReplyText(), L"res=200");

    // Progress per file: rising, each file ending at 100, then the done message.
    ASSERT_FALSE(window.messages.empty());
    EXPECT_EQ(window.messages.back(), (std::pair<unsigned, uintptr_t>{1055, 0}));
    int hundreds = 0;
    uintptr_t last = 0;
    // Stops before the last entry, which is the done message and carries no percentage.
    for (size_t i = 0; i + 1 < window.messages.size(); ++i) {
        EXPECT_EQ(window.messages[i].first, 1054u);
        const uintptr_t percent = window.messages[i].second;
        // Without this reset the second file would look like a step back: its first piece is 65536
        // of 70000 bytes, which is 93 after a 100.
        if (last == 100) last = 0;  // the next file starts again
        EXPECT_GE(percent, last);
        last = percent;
        hundreds += percent == 100;
    }
    // One 100 for each file. Progress counted over both files together would reach it just once.
    EXPECT_EQ(hundreds, 2);

    const auto uploads = device.Records("uploads.jsonl");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_THAT(uploads[0], HasSubstr("\"ok\": true"));
    EXPECT_THAT(uploads[0], HasSubstr("\"filename\": \"backup.dat\", \"sha256\": \"" + Sha256(first) + "\""));
    // Only the file's own name reaches the device, its quotes escaped so the header holds.
    EXPECT_THAT(uploads[0],
                HasSubstr("\"filename\": \"cert %22one%22.pem\", \"sha256\": \"" + Sha256(second)));
    // The full local path was given to AddFormPart, but no part of the folder name may show up in
    // what the device received.
    EXPECT_THAT(uploads[0], ::testing::Not(HasSubstr(dir_.Path())));
}

TEST_F(PluginTransferTest, FilesThatCannotBeQueuedAndAnEmptyFile) {
    CgiDevice device(dir_);
    CHTTPRequest r;
    // The file is checked when it is queued, not at the post, so the caller learns of a wrong path
    // at once.
    EXPECT_EQ(r.AddFormPart(L"upfile", Wide(dir_.File("missing.bin")).c_str(), 0), 0);
    EXPECT_EQ(r.AddFormPart(L"upfile", Wide(dir_.Path()).c_str(), 0), 0);  // a folder
    // Refused parts must leave no trace in the total.
    EXPECT_EQ(r.GetUploadTotal(), 0u);

    testsupport::WriteFile(dir_.File("empty.bin"), "");
    // A file without content is still a valid part, unlike a missing one.
    ASSERT_EQ(r.AddFormPart(L"upfile", Wide(dir_.File("empty.bin")).c_str(), 0), 1);
    RecordingWindow window;
    ASSERT_EQ(
        r.PostMultipart(&window, L"127.0.0.1", L"/system/audio.php", device.Port(), nullptr, nullptr, 0), 1);
    using M = std::pair<unsigned, uintptr_t>;
    // With a size of 0 there is nothing to divide by, so the file reports a single 100, and the
    // done message follows as usual.
    EXPECT_EQ(window.messages, (std::vector<M>{{1054, 100}, {1055, 0}}));
    const auto uploads = device.Records("uploads.jsonl");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_THAT(uploads[0], HasSubstr("\"ok\": true"));
    // The part reaches the device with its header and no content; it is not left out.
    EXPECT_THAT(uploads[0], HasSubstr("\"size\": 0"));

    r.ClearFormParts();
    EXPECT_EQ(r.GetUploadTotal(), 0u);
}

TEST_F(PluginTransferTest, FileThatShrankFailsTheUpload) {
    CgiDevice device(dir_);
    testsupport::WriteFile(dir_.File("firmware.bin"), Pattern(250000, 4));
    {
        // The block ends the request's life before the device's records are examined.
        CHTTPRequest r;
        ASSERT_EQ(r.AddFormPart(L"upfile", Wide(dir_.File("firmware.bin")).c_str(), 0), 1);
        // The file is cut from 250000 to 100000 bytes after it was queued, so the length measured
        // then no longer fits what can be read.
        testsupport::WriteFile(dir_.File("firmware.bin"), Pattern(100000, 4));
        RecordingWindow window;
        const auto start = Clock::now();
        EXPECT_EQ(r.PostMultipart(&window, L"127.0.0.1", L"/system/upgrade.php", device.Port(), nullptr,
                                  nullptr, 0),
                  0);
        // The body can no longer reach its announced length, so waiting for a reply would be
        // pointless; the post has to give up promptly.
        EXPECT_LT(Clock::now() - start, 5s);
        // The first piece went out, then the read came up short: no done message.
        using M = std::pair<unsigned, uintptr_t>;
        // 65536 of 250000 bytes is 26.2 and gives 26, so the percentage uses the queued size. For
        // the second piece only 34464 bytes are left in the file.
        EXPECT_EQ(window.messages, (std::vector<M>{{1054, 26}}));
    }
    // The device saw the connection end before the announced length.
    const auto deadline = Clock::now() + testsupport::kWorkEnds;
    std::vector<std::string> requests;
    // The device writes its record in its own time after noticing the close, so the log is read
    // again and again until an entry shows up or the deadline passes.
    do {
        requests = device.Records("requests.jsonl");
    } while (requests.empty() && Clock::now() < deadline);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_THAT(requests[0], HasSubstr("the body ended before its Content-Length"));
    // An upload that broke off must not be listed among the received ones.
    EXPECT_TRUE(device.Records("uploads.jsonl").empty());
}

struct Saved {
    std::string data;
    int calls = 0;
    std::vector<uint32_t> sizes;
    // The running total as the client reports it, kept apart from the size of data so that the two
    // can be compared.
    uint64_t lastTotal = 0;
};

// The download passes the caller's pointer through in user, which is how this plain function finds
// its Saved object. The piece has a length and no terminator, and its bytes may be zero, so they
// are copied by length. The result is 0 for each piece, and downloads run to their end with it.
int Save(DownloadChunk* chunk) {
    auto* saved = static_cast<Saved*>(chunk->user);
    saved->data.append(reinterpret_cast<const char*>(chunk->data), chunk->length);
    saved->sizes.push_back(chunk->length);
    saved->lastTotal = chunk->received;
    ++saved->calls;
    return 0;
}

// Must give the same bytes as the simulated device. Byte i is 7 * i + 3 cut to eight bits: 3, 10,
// 17 and so on, up to 255 at index 36 and then 6 at 37. The pattern repeats after 256 bytes, so a
// piece that is lost or swapped shows up unless it moves the data by a multiple of 256.
std::string DeviceBytes(size_t size) {
    std::string data(size, '\0');
    for (size_t i = 0; i < size; ++i)
        data[i] = static_cast<char>((7 * i + 3) & 0xFF);
    return data;
}

TEST_F(PluginTransferTest, DownloadLearnsTheLengthThenHandsOverEveryPiece) {
    CgiDevice device(dir_, {.user = "admin", .password = "1234"});
    const size_t size = 1000000;
    const std::wstring path = L"/backup.php?app=download&size=" + std::to_wstring(size);

    CHTTPRequest r;
    Saved none;
    // The 1 after the port asks for the length only: status, headers and length are filled in, but
    // Save is not called although it is given.
    ASSERT_EQ(r.DownloadW(nullptr, L"127.0.0.1", path.c_str(), Save, device.Port(), 1, &none, L"admin",
                          L"1234", 0, 0),
              1);
    EXPECT_EQ(r.GetStatusCode(), 200);
    EXPECT_EQ(r.GetContentLength(), size);
    EXPECT_EQ(none.calls, 0);
    EXPECT_THAT(std::wstring(r.GetReplyHeadersW()), HasSubstr(L"filename=\"backup.bin\""));

    Saved saved;
    // The same request with 0 in that place delivers the body to Save.
    ASSERT_EQ(r.DownloadW(nullptr, L"127.0.0.1", path.c_str(), Save, device.Port(), 0, &saved, L"admin",
                          L"1234", 0, 0),
              1);
    // Compared as a plain condition, so a mismatch does not print two strings of a million bytes.
    EXPECT_TRUE(saved.data == DeviceBytes(size));
    // The client's own count has to end at the full size, which ties received to the bytes handed
    // over so far.
    EXPECT_EQ(saved.lastTotal, size);
    EXPECT_GT(saved.calls, 1);
    EXPECT_EQ(r.GetReplyLength(), 0u);  // the body never entered the reply buffer

    // Chunked: one call per chunk, whole.
    Saved chunks;
    const std::wstring chunked = L"/backup.php?app=download&size=100000&chunked=30000";
    ASSERT_EQ(r.DownloadW(nullptr, L"127.0.0.1", chunked.c_str(), Save, device.Port(), 0, &chunks, L"admin",
                          L"1234", 0, 0),
              1);
    // 100000 bytes in chunks of 30000 make three full ones and a rest of 10000. The pieces follow
    // the chunk borders and not the sizes in which the socket happens to deliver.
    EXPECT_EQ(chunks.sizes, (std::vector<uint32_t>{30000, 30000, 30000, 10000}));
    EXPECT_TRUE(chunks.data == DeviceBytes(100000));

    // After a download the object is a plain client again.
    ASSERT_EQ(r.ExecuteRequestW(L"127.0.0.1", L"/backup.php?app=download&size=300", device.Port(), nullptr, 0,
                                0, L"admin", L"1234", 0, 0),
              1);
    // The reply buffer is in use again and Save is out of the picture. The length is needed here
    // because byte 219 of the pattern is zero and would end a C string.
    EXPECT_EQ(std::string(r.GetReplyData(), r.GetReplyLength()), DeviceBytes(300));
}

}  // namespace transfer_test
