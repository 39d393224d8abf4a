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

#include "tests/support/process.h"

namespace marlocktest {

using namespace std::chrono_literals;

inline bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds within = 10s) {
    auto deadline = std::chrono::steady_clock::now() + within;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

inline std::string Python() {
    return std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
}

// A JSON text step for the script (latin-1 bytes; zero bytes allowed).
inline std::string TextStep(const std::string& bytes) {
    std::string out = "{\"text\": \"";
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

inline std::string Part(const std::string& boundary, const std::string& type, const std::string& body) {
    return "--" + boundary + "\r\nContent-Type: " + type +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body + "\r\n";
}

inline const std::string kMultipartHead =
    "HTTP/1.1 200 OK\r\nContent-Type: multipart/x-mixed-replace; boundary=\"myboundary\"\r\n\r\n";

class MultipartServer {
public:
    // steps: JSON objects of the server's script, in order.
    explicit MultipartServer(const std::vector<std::string>& steps) {
        std::string script = "[";
        for (size_t i = 0; i < steps.size(); ++i)
            script += (i ? "," : "") + steps[i];
        script += "]";
        testsupport::WriteFile(dir_.File("script.json"), script);
        process_ =
            testsupport::ChildProcess({Python(), testsupport::SourcePath("tests/fakes/multipart_server.py"),
                                       "--script", dir_.File("script.json"), "--record", dir_.Path()});
        WaitFor([&] {
            std::string log = process_.Log();
            auto at = log.find("listening ");
            if (at == std::string::npos) return false;
            port_ = static_cast<uint16_t>(std::stoi(log.substr(at + 10)));
            return true;
        });
        if (port_ == 0) ADD_FAILURE() << "multipart server did not start: " << process_.Log();
    }
    uint16_t Port() const { return port_; }
    std::string Url(const std::string& path = "/stream/event_stream.php") const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    // What connection n (from 1) sent so far.
    std::string Received(int n = 1) const {
        std::string path = dir_.File("conn-" + std::to_string(n) + ".bin");
        return std::filesystem::exists(path) ? testsupport::ReadFile(path) : std::string();
    }

private:
    testsupport::TempDir dir_;
    testsupport::ChildProcess process_;
    uint16_t port_ = 0;
};

// ffmpeg serving a test pattern as multipart JPEG to one client.
class FfmpegMjpegServer {
public:
    explicit FfmpegMjpegServer(double seconds = 4) : port_(testsupport::FreeTcpPort()) {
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
        WaitFor([&] { return Listening(); }, 10s);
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
    uint16_t port_;
    testsupport::ChildProcess process_;
};

}  // namespace marlocktest
