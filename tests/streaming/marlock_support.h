/*
 * Supplies the two HTTP peers for the stream tests. One is a scripted server: TextStep and Part
 * build the steps, and MultipartServer joins them into a JSON array for the Python process. The
 * other runs ffmpeg as a real multipart JPEG source. Both listen on the local host and give the
 * address to connect to through Url.
 */
#pragma once
// The multipart device endpoint (tests/fakes/multipart_server.py) and an
// ffmpeg MJPEG server, shared by the HTTP stream and Marlock tests.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/streaming/peer_support.h"
#include "tests/support/process.h"

namespace marlocktest {

using namespace std::chrono_literals;
using peertest::WaitUntil;

// A JSON text step for the script (latin-1 bytes; zero bytes allowed).
inline std::string TextStep(const std::string& bytes) {
    std::string out = "{\"text\": \"";
    // Reading the bytes as unsigned keeps values from 0x80 up positive. As negative numbers they
    // would print as eight hex digits instead of four.
    for (unsigned char c : bytes) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\u%04x", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"}";
}

// Content-Length covers the body alone, so "event one" gives 9. The line break after the body
// belongs to the next boundary and is not counted.
inline std::string Part(const std::string& boundary, const std::string& type, const std::string& body) {
    return "--" + boundary + "\r\nContent-Type: " + type +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body + "\r\n";
}

// The boundary named here has to be the one passed to Part, or the reader will not find the parts.
inline const std::string kMultipartHead =
    "HTTP/1.1 200 OK\r\nContent-Type: multipart/x-mixed-replace; boundary=\"myboundary\"\r\n\r\n";

class MultipartServer : public peertest::RecordingPeer {
public:
    // steps: JSON objects of the server's script, in order.
    explicit MultipartServer(const std::vector<std::string>& steps)
        : RecordingPeer("tests/fakes/multipart_server.py", {}, Script(steps)) {}
    std::string Url(const std::string& path = "/stream/event_stream.php") const {
        return "http://127.0.0.1:" + std::to_string(Port()) + path;
    }

private:
    // Joins the steps with commas, so two steps a and b become [a,b] and no steps become []. Each
    // step must already be valid JSON, because nothing is escaped here.
    static std::string Script(const std::vector<std::string>& steps) {
        std::string script = "[";
        for (size_t i = 0; i < steps.size(); ++i)
            script += (i ? "," : "") + steps[i];
        return script + "]";
    }
};

// ffmpeg serving a test pattern as multipart JPEG to one client.
class FfmpegMjpegServer {
public:
    explicit FfmpegMjpegServer(double seconds = 4) : port_(testsupport::FreeTcpPort()) {
        // Reading at native speed (-re) makes the duration real time: 10 pictures a second for 4
        // seconds gives about 40 parts. The boundary in the content type has to match the one the
        // mpjpeg muxer writes between parts.
        process_ = testsupport::ChildProcess({"ffmpeg",
                                              "-hide_banner",
                                              "-loglevel",
                                              "error",
                                              "-re",
                                              "-f",
                                              "lavfi",
                                              "-i",
                                              "testsrc=size=160x120:rate=10",
                                              "-t",
                                              std::to_string(seconds),
                                              "-f",
                                              "mpjpeg",
                                              "-chunked_post",
                                              "0",
                                              "-content_type",
                                              "multipart/x-mixed-replace;boundary=\"ffmpeg\"",
                                              "-listen",
                                              "1",
                                              "http://127.0.0.1:" + std::to_string(port_) + "/live.mjpg"});
        // ffmpeg serves one client; probing the port would take that place, so wait for the socket.
        WaitUntil([&] { return Listening(); }, testsupport::kPeerStarts);
    }
    uint16_t Port() const { return port_; }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/live.mjpg"; }
    std::string Log() const { return process_.Log(); }

private:
    bool Listening() const {
        std::string table = testsupport::ReadFile("/proc/net/tcp");
        char needle[32];
        std::snprintf(needle, sizeof needle, "0100007F:%04X 00000000:0000 0A", port_);
        return table.find(needle) != std::string::npos;
    }
    // Declared before process_ and set in the initialiser list, so the number is known when the
    // command line is built.
    uint16_t port_;
    testsupport::ChildProcess process_;
};

}  // namespace marlocktest
