#pragma once
// The peers the plug-in protocol tests talk to: the simulated CGI device, the
// scripted HTTP peer, tinyproxy, and a self-signed certificate for TLS peers.

#include <openssl/evp.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/hosts_file.h"
#include "tests/support/process.h"
#include "tests/support/tinyproxy.h"

namespace protocol_test {

using testsupport::ChildProcess;
using testsupport::TempDir;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The lines of text, without their line feeds.
inline std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// size bytes of a pattern that does not repeat at any power of two; seed makes files differ.
inline std::string Pattern(size_t size, unsigned seed) {
    std::string data(size, '\0');
    for (size_t i = 0; i < size; ++i)
        data[i] = static_cast<char>((i * 131 + seed + i / 977) & 0xFF);
    return data;
}

// The SHA-256 of data in lower-case hex, as the simulated devices record uploads.
inline std::string Sha256(const std::string& data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(data.data(), data.size(), digest, &n, EVP_sha256(), nullptr);
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned i = 0; i < n; ++i) {
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 15];
    }
    return hex;
}

using testsupport::Python;

using testsupport::WaitForLine;
using testsupport::WaitForListeningPort;

// Waits until path exists and returns its text (empty when it never came).
inline std::string WaitForFile(const std::string& path,
                               std::chrono::milliseconds within = testsupport::kWorkEnds) {
    const auto deadline = Clock::now() + within;
    do {
        if (access(path.c_str(), R_OK) == 0) return testsupport::ReadFile(path);
        std::this_thread::sleep_for(10ms);
    } while (Clock::now() < deadline);
    return {};
}

// A self-signed certificate made for this run with the openssl tool.
struct Certificate {
    std::string cert, key;
    explicit Certificate(const TempDir& dir, const std::string& name = "device")
        : cert(dir.File(name + "-cert.pem")), key(dir.File(name + "-key.pem")) {
        const std::string command =
            "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj /CN=" + name +
            " -days 2 -keyout " + key + " -out " + cert + " >/dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
};

// tests/fakes/cgi_device.py on a free loopback port.
class CgiDevice {
public:
    struct Options {
        std::string user;  // empty: no credentials needed
        std::string password;
        const Certificate* tls = nullptr;
        std::string bind = "127.0.0.1";
        bool digest = true;
        std::string pages = {};  // the --pages JSON text (page states and scripted replies); empty: none
    };

    CgiDevice(const TempDir& dir, const Options& o) : record_(dir.File("device-record")) {
        std::vector<std::string> argv = {Python(),   testsupport::SourcePath("tests/fakes/cgi_device.py"),
                                         "--record", record_,
                                         "--bind",   o.bind};
        if (!o.user.empty()) argv.insert(argv.end(), {"--user", o.user, "--password", o.password});
        if (o.tls) argv.insert(argv.end(), {"--tls-cert", o.tls->cert, "--tls-key", o.tls->key});
        if (!o.digest) argv.push_back("--no-digest");
        if (!o.pages.empty()) {
            const std::string pages = dir.File("device-pages.json");
            testsupport::WriteFile(pages, o.pages);
            argv.insert(argv.end(), {"--pages", pages});
        }
        child_ = ChildProcess(argv);
        port_ = WaitForListeningPort(child_);
        EXPECT_NE(port_, 0) << child_.Log();
    }
    explicit CgiDevice(const TempDir& dir) : CgiDevice(dir, Options{}) {}

    uint16_t Port() const { return port_; }
    std::string Log() const { return child_.Log(); }
    // Lines of the device's records (requests.jsonl, uploads.jsonl).
    std::vector<std::string> Records(const std::string& name) const {
        return SplitLines(WaitForFile(record_ + "/" + name, 500ms));
    }
    // The bodies of the requests received, in order.
    std::vector<std::string> Bodies() const {
        std::vector<std::string> bodies;
        for (const std::string& record : Records("requests.jsonl"))
            bodies.push_back(BodyOf(record));
        return bodies;
    }
    // The "body" field of one record line (ASCII bodies; JSON escapes undone for quotes and backslashes).
    static std::string BodyOf(const std::string& record) {
        const std::string marker = "\"body\": \"";
        const size_t at = record.find(marker);
        if (at == std::string::npos) return {};
        std::string body;
        for (size_t i = at + marker.size(); i < record.size() && record[i] != '"'; ++i) {
            if (record[i] == '\\') ++i;
            if (i < record.size()) body += record[i];
        }
        return body;
    }

private:
    std::string record_;
    ChildProcess child_;
    uint16_t port_ = 0;
};

// tests/fakes/http_peer.py: answers every request with the same scripted bytes
// and records each request it read.
struct PeerOptions {
    std::string reply;
    int split = 0;
    std::string cuts;
    int delayMs = 20;
    std::string after = "close";
    std::string bind = "127.0.0.1";
    const Certificate* tls = nullptr;
    int rawSplit = 0;
    std::string endless;  // sent again and again after the reply, delayMs apart, when not empty
};

class HttpPeer {
public:
    HttpPeer(const TempDir& dir, const PeerOptions& o) {
        static int serial = 0;
        const int n = ++serial;
        const std::string replyFile = dir.File("reply-" + std::to_string(n));
        testsupport::WriteFile(replyFile, o.reply);
        record_ = dir.File("request-" + std::to_string(n));
        std::vector<std::string> argv = {Python(),      testsupport::SourcePath("tests/fakes/http_peer.py"),
                                         "--bind",      o.bind,
                                         "--reply",     replyFile,
                                         "--record",    record_,
                                         "--delay-ms",  std::to_string(o.delayMs),
                                         "--after",     o.after,
                                         "--split",     std::to_string(o.split),
                                         "--raw-split", std::to_string(o.rawSplit)};
        if (!o.cuts.empty()) argv.insert(argv.end(), {"--cuts", o.cuts});
        if (!o.endless.empty()) {
            const std::string endlessFile = dir.File("endless-" + std::to_string(n));
            testsupport::WriteFile(endlessFile, o.endless);
            argv.insert(argv.end(), {"--endless", endlessFile});
        }
        if (o.tls) argv.insert(argv.end(), {"--tls-cert", o.tls->cert, "--tls-key", o.tls->key});
        child_ = ChildProcess(argv);
        port_ = WaitForListeningPort(child_);
        EXPECT_NE(port_, 0) << child_.Log();
    }
    uint16_t Port() const { return port_; }
    // The n-th request the peer read (from 1); empty when none came in time.
    std::string Request(int n = 1, std::chrono::milliseconds within = testsupport::kWorkEnds) const {
        return WaitForFile(record_ + "-" + std::to_string(n), within);
    }
    std::string Log() const { return child_.Log(); }

private:
    ChildProcess child_;
    std::string record_;
    uint16_t port_ = 0;
};

using testsupport::Tinyproxy;

// Asks an IPv4-only peer (answering 200) by the name "dualstack.test", which
// resolves to ::1 first, in a child that sees its own hosts file: request
// gets that name and the port and says whether it read the 200. Returns the
// request the peer read (empty when none); skipped when no private hosts
// file could be made.
inline std::string AskByDualStackName(const std::function<bool(const char* host, uint16_t port)>& request,
                                      bool& skipped) {
    TempDir dir;
    PeerOptions options;
    options.reply = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
    HttpPeer peer(dir, options);  // on 127.0.0.1 only
    const uint16_t port = peer.Port();
    int rc = testsupport::RunWithHostsFile("::1 dualstack.test\n127.0.0.1 dualstack.test\n",
                                           [&] { return request("dualstack.test", port) ? 0 : 1; });
    skipped = rc == -1;
    return rc == 0 ? peer.Request() : std::string();
}

}  // namespace protocol_test
