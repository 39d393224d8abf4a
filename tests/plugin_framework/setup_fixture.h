#pragma once
// The page test pattern: start the simulated CGI device (tests/fakes/cgi_device.py)
// with a configuration and page states, open the setup window on it in this
// process (offscreen), click tree items and tabs, reach controls by id, type,
// save, and read back exactly what the device received.
//
//   class DdnsTest : public setuptest::SetupDialogTest {
//       std::span<const setup::PageClass> Pages() const override { return setup::PardeenPages(); }
//   };
//   TEST_F(DdnsTest, Saves) {
//       DeviceSpec spec;
//       spec.Page("/system/ddns.php", {{"net_ddns", "1"}, {"ddns_host", "cam"}});
//       ASSERT_TRUE(Open(spec));
//       Click("Network");
//       SelectTab("DDNS");
//       Type(2030, "door");
//       Save();
//       EXPECT_EQ(LastSet("/system/ddns.php"), "app=set&net_ddns=1&...");
//   }

#include "platform/ui/controls.h"
#include "platform/ui/prompts.h"
#include "plugin/framework/base_tab_dialog.h"
#include "plugin/framework/device_clock.h"
#include "plugin/framework/main_dialog.h"
#include "tests/plugin_protocol/peers.h"
#include "tests/support/process.h"
#include "tests/support/timer_hold.h"
#include "tests/ui/gui_test.h"

#include <netdb.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace setuptest {

using Values = std::vector<std::pair<std::string, std::string>>;
using protocol_test::Certificate;

// key's value in an ordered list of pairs; "(none)" when absent.
inline std::string ValueOf(const Values& values, const std::string& key) {
    for (const auto& [k, v] : values)
        if (k == key) return v;
    return "(none)";
}

// Sets key to value in an ordered list of pairs (appended when absent).
inline void SetValue(Values& values, const std::string& key, const std::string& value) {
    for (auto& [k, v] : values)
        if (k == key) {
            v = value;
            return;
        }
    values.emplace_back(key, value);
}

// values with changes set over them (SetValue, in order).
inline Values With(Values values, const Values& changes) {
    for (const auto& [key, value] : changes)
        SetValue(values, key, value);
    return values;
}

// A scripted answer of the device to one request of its page.
struct DeviceReply {
    DeviceReply() = default;
    DeviceReply(std::string match, int status, std::string body, std::vector<std::string> headers = {},
                bool close = false, std::string hold = {}, int cut = -1)
        : match(std::move(match)),
          status(status),
          body(std::move(body)),
          headers(std::move(headers)),
          close(close),
          hold(std::move(hold)),
          cut(cut) {}

    std::string match;  // a prefix of the body (of the URL query for a GET or an upload); empty matches any
    int status = 200;
    std::string body;
    std::vector<std::string> headers;  // extra header lines, "Name: value"
    bool close = false;                // close the connection without a reply
    std::string hold;                  // a file path: the answer waits until that file exists
    int cut = -1;                      // 0 or more: the whole body is announced, this much is sent
    int chunked = 0;                   // more than 0: the body goes in chunks of that many bytes
    bool noEnd = false;                // chunked: the end chunk never comes before the close
};

// How the device answers an action (a request naming a "method") every time.
struct MethodAnswer {
    std::string method;
    std::string body;  // the reply text; with res other than 200: "res=<res>" alone
    int res = 200;
    bool close = false;  // close the connection without a reply
};

struct PageState {
    std::string path;
    Values values;
    int getRes = 200;
    int setRes = 200;
    std::string setExtra;  // appended to an accepted set's reply, e.g. "reboot=1"
    // Tried in order for each request of the page: the first unused one whose
    // match fits answers it, once. Requests no reply fits get the state's answer.
    std::vector<DeviceReply> replies;
    // Actions never change the state; one not named here gets the state's answer
    // to "app=get", or "res=200" to "app=set".
    std::vector<MethodAnswer> methods;
    // The Wistra dialect's res texts of the get and set answers; none leaves "res" out.
    // A set answered with another text than "s" stores nothing.
    std::optional<std::string> getResText = "s";
    std::optional<std::string> setResText = "s";
    // Keys that move on at every read of the page, as a device's own counters do (SetPages only).
    std::vector<std::string> ticking = {};

    PageState& Reply(const std::string& match, const std::string& body, int status = 200) {
        replies.emplace_back(match, status, body);
        return *this;
    }
    // The same reply for the next times requests that match: a save reads a page's later read again.
    PageState& Replies(const std::string& match, const std::string& body, int times) {
        for (int i = 0; i < times; ++i)
            Reply(match, body);
        return *this;
    }
    PageState& Method(const std::string& method, const std::string& body) {
        methods.push_back({method, body});
        return *this;
    }
    PageState& MethodRes(const std::string& method, int res) {
        methods.push_back({method, {}, res});
        return *this;
    }
    PageState& MethodCloses(const std::string& method) {
        methods.push_back({method, {}, 200, true});
        return *this;
    }
};

// What the simulated device holds. "{port}" in a configuration or page value becomes the device's port.
struct DeviceSpec {
    Values config = {
        {"name", "Lobby"},
        {"model", "QN-2200"},
        {"mac", "00:1A:2B:3C:4D:5E"},
        {"ipv4", "127.0.0.1"},
        {"ipv6", ""},
        {"firmware", "2.4.1"},
        {"customer", "ZELVO"},
        {"model_customer", "QN-2200Z"},
        {"options", ""},
        {"https_mode", "0"},
        {"tv_mode", "ntsc"},
        {"input", "1280x720"},
        {"total_strm", "2"},
        {"model_type", "T2B"},
        {"http_port", "{port}"},
        {"https_port", "443"},
        {"rtsp_port", "554"},
        {"snd1_codec", "G711U"},
    };
    // A page "*" holds replies for requests of any path (see tests/fakes/cgi_device.py).
    std::vector<PageState> pages;
    std::string user = "admin";  // empty: the device asks for none
    std::string password = "1234";
    const Certificate* tls = nullptr;
    // "wistra": "/admin/*.html" pages answer "res=s", keep their pairs as written and
    // hold a state per "ch" (a page path "/admin/x.html?ch=2" gives channel 2's values).
    std::string dialect;
    // The Wistra dialect's "/admin/loadmac.cgi" text; none: the device has no such path (404).
    std::optional<std::string> loadmac;

    DeviceSpec& Set(const std::string& key, const std::string& value) {
        SetValue(config, key, value);
        return *this;
    }
    PageState& Page(const std::string& path, Values values = {}) {
        pages.push_back(PageState{path, std::move(values), 200, 200, {}, {}, {}});
        return pages.back();
    }
};

// One request as the device recorded it: target is the request target as
// received (path and query), path the part before any "?".
struct Request {
    std::string method, path, body, target;
    std::string head;  // the request line and headers as received
};

// One part of a multipart upload as the device parsed it.
struct UploadPart {
    std::string name, filename, sha256;
    uint64_t size = 0;
};
// One multipart upload: ok when every byte parsed as a device would, else the fault found.
struct Upload {
    std::string path, error;
    bool ok = false;
    std::vector<UploadPart> parts;
};

namespace detail {

inline std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

inline std::string Hex(const std::string& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : bytes) {
        hex += kDigits[c >> 4];
        hex += kDigits[c & 15];
    }
    return hex;
}

inline std::string JsonReplies(const std::vector<DeviceReply>& replies) {
    std::string out = "[";
    for (const DeviceReply& r : replies) {
        if (out.size() > 1) out += ", ";
        std::string headers = "[";
        for (const std::string& h : r.headers)
            headers += (headers.size() > 1 ? ", " : "") + JsonString(h);
        out += "{\"match\": " + JsonString(r.match) + ", \"status\": " + std::to_string(r.status) +
               ", \"body_hex\": " + JsonString(Hex(r.body)) + ", \"headers\": " + headers +
               "], \"close\": " + (r.close ? "true" : "false") + ", \"hold\": " + JsonString(r.hold) +
               (r.cut >= 0 ? ", \"cut\": " + std::to_string(r.cut) : std::string()) +
               (r.chunked > 0 ? ", \"chunked\": " + std::to_string(r.chunked) : std::string()) +
               (r.noEnd ? ", \"no_end\": true" : "") + "}";
    }
    return out + "]";
}

inline std::string JsonMethods(const std::vector<MethodAnswer>& methods) {
    std::string out = "{";
    for (const MethodAnswer& m : methods) {
        if (out.size() > 1) out += ", ";
        out += JsonString(m.method) + ": ";
        if (m.close)
            out += "{\"close\": true}";
        else if (m.res != 200)
            out += "{\"res\": " + std::to_string(m.res) + "}";
        else
            out += "{\"body\": " + JsonString(m.body) + "}";
    }
    return out + "}";
}

// The string field key of a flat JSON object as the fake writes it (ASCII, \u00XX for
// the bytes of latin-1 text): the raw bytes again.
inline std::string JsonField(const std::string& line, const std::string& key) {
    const std::string marker = "\"" + key + "\": \"";
    size_t i = line.find(marker);
    if (i == std::string::npos) return {};
    std::string out;
    for (i += marker.size(); i < line.size() && line[i] != '"'; ++i) {
        if (line[i] != '\\') {
            out += line[i];
            continue;
        }
        const char e = line[++i];
        switch (e) {
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'u':
                out += static_cast<char>(std::strtoul(line.substr(i + 1, 4).c_str(), nullptr, 16));
                i += 4;
                break;
            default:
                out += e;
                break;
        }
    }
    return out;
}

}  // namespace detail

// tests/fakes/cgi_device.py on a free loopback port with the given page state.
class SimulatedDevice {
public:
    SimulatedDevice(const testsupport::TempDir& dir, const DeviceSpec& spec) {
        static int serial = 0;
        const std::string tag = std::to_string(++serial);
        record_ = dir.File("device-record-" + tag);
        // Another test may take the free port before the device binds it: then the device tries another.
        for (int attempt = 0; attempt < 5; ++attempt) {
            port_ = testsupport::FreeTcpPort();
            if (Start(dir, spec, tag)) return;
        }
        ADD_FAILURE() << "the simulated device could not listen\n" << child_.Log();
    }

    uint16_t Port() const { return port_; }

private:
    // Writes the device's files for port_ and starts it; whether it listens there.
    bool Start(const testsupport::TempDir& dir, const DeviceSpec& spec, const std::string& tag) {
        const auto withPort = [this](std::string v) {
            if (const size_t at = v.find("{port}"); at != std::string::npos)
                v.replace(at, 6, std::to_string(port_));
            return v;
        };
        std::string config;
        for (const auto& [key, value] : spec.config)
            config += key + "=" + withPort(value) + "\n";
        const std::string configFile = dir.File("config-" + tag + ".txt");
        testsupport::WriteFile(configFile, config);
        std::string pages = "{";
        for (const PageState& page : spec.pages) {
            if (pages.size() > 1) pages += ", ";
            pages += detail::JsonString(page.path) + ": {\"values\": {";
            for (size_t i = 0; i < page.values.size(); ++i)
                pages += (i ? ", " : "") + detail::JsonString(page.values[i].first) + ": " +
                         detail::JsonString(withPort(page.values[i].second));
            const auto resText = [](const std::optional<std::string>& text) {
                return text ? detail::JsonString(*text) : std::string("null");
            };
            pages += "}, \"get_res\": " + std::to_string(page.getRes) +
                     ", \"set_res\": " + std::to_string(page.setRes) +
                     ", \"get_res_text\": " + resText(page.getResText) +
                     ", \"set_res_text\": " + resText(page.setResText) +
                     ", \"set_extra\": " + detail::JsonString(page.setExtra) +
                     ", \"replies\": " + detail::JsonReplies(page.replies) +
                     ", \"methods\": " + detail::JsonMethods(page.methods) + "}";
        }
        const std::string pagesFile = dir.File("pages-" + tag + ".json");
        testsupport::WriteFile(pagesFile, pages + "}");

        std::vector<std::string> argv = {protocol_test::Python(),
                                         testsupport::SourcePath("tests/fakes/cgi_device.py"),
                                         "--record",
                                         record_,
                                         "--port",
                                         std::to_string(port_),
                                         "--config",
                                         configFile,
                                         "--pages",
                                         pagesFile};
        if (!spec.user.empty()) argv.insert(argv.end(), {"--user", spec.user, "--password", spec.password});
        if (spec.tls) argv.insert(argv.end(), {"--tls-cert", spec.tls->cert, "--tls-key", spec.tls->key});
        if (!spec.dialect.empty()) argv.insert(argv.end(), {"--dialect", spec.dialect});
        if (spec.loadmac) argv.insert(argv.end(), {"--loadmac", *spec.loadmac});
        argv.insert(argv.end(), {"--state", record_ + "/state.json"});
        child_ = testsupport::ChildProcess(argv);
        return protocol_test::WaitForLine(child_, "listening ") == std::to_string(port_);
    }

public:
    // Replaces the values of these pages (the path as the device keys its
    // states) and how they answer "app=get" and "app=set", from the next request on, while
    // the device runs: a test walks many device states on one device.
    void SetPages(const std::vector<PageState>& pages) const {
        std::string json = "{";
        for (const PageState& page : pages) {
            if (json.size() > 1) json += ", ";
            json += detail::JsonString(page.path) + ": {\"values\": {";
            for (size_t i = 0; i < page.values.size(); ++i)
                json += (i ? ", " : "") + detail::JsonString(page.values[i].first) + ": " +
                        detail::JsonString(page.values[i].second);
            json += "}, \"get_res\": " + std::to_string(page.getRes) + ", \"get_res_text\": " +
                    (page.getResText ? detail::JsonString(*page.getResText) : std::string("null")) +
                    ", \"set_res\": " + std::to_string(page.setRes) + ", \"set_res_text\": " +
                    (page.setResText ? detail::JsonString(*page.setResText) : std::string("null")) +
                    ", \"serial\": " + std::to_string(++serial_) + ", \"ticking\": [";
            for (size_t i = 0; i < page.ticking.size(); ++i)
                json += (i ? ", " : "") + detail::JsonString(page.ticking[i]);
            json += "]}";
        }
        // Whole or not at all: the device may read the file at any moment. The serial makes a state
        // that repeats an earlier one new, so the device holds it again after a save changed it.
        const std::string file = record_ + "/state.json";
        testsupport::WriteFile(file + ".new", json + "}");
        std::rename((file + ".new").c_str(), file.c_str());
    }

    // Another client changed path meanwhile: from the next request on, it holds values (and answers 200).
    void HoldPage(const std::string& path, const Values& values) const {
        PageState page;
        page.path = path;
        page.values = values;
        SetPages({page});
    }

    // Replaces the scripted replies of path ("*": any path) from the next request on, while the
    // device runs; the pages' values stay.
    void SetReplies(const std::string& path, const std::vector<DeviceReply>& replies) {
        const std::string json = "{" + detail::JsonString(path) +
                                 ": {\"replies\": " + detail::JsonReplies(replies) +
                                 ", \"serial\": " + std::to_string(++serial_) + "}}";
        const std::string file = record_ + "/state.json";
        testsupport::WriteFile(file + ".new", json);
        std::rename((file + ".new").c_str(), file.c_str());
    }

    std::string Log() const { return child_.Log(); }
    void Stop() { child_.Stop(); }

    // The requests so far. The record only grows: each call reads and parses the lines added
    // since the last (a line still being written waits for the next call).
    std::vector<Request> Requests() const {
        std::ifstream record(record_ + "/requests.jsonl", std::ios::binary);
        if (record && record.seekg(static_cast<std::streamoff>(recordRead_))) {
            const std::string added{std::istreambuf_iterator<char>(record), std::istreambuf_iterator<char>()};
            const size_t whole = added.rfind('\n');
            if (whole != std::string::npos) {
                recordRead_ += whole + 1;
                for (const std::string& line : protocol_test::SplitLines(added.substr(0, whole + 1)))
                    requests_.push_back({detail::JsonField(line, "method"), detail::JsonField(line, "path"),
                                         detail::JsonField(line, "body"), detail::JsonField(line, "target"),
                                         detail::JsonField(line, "head")});
            }
        }
        return requests_;
    }

    std::vector<Upload> Uploads() const {
        std::vector<Upload> uploads;
        for (const std::string& line :
             protocol_test::SplitLines(testsupport::ReadFile(record_ + "/uploads.jsonl"))) {
            Upload upload{detail::JsonField(line, "path"),
                          detail::JsonField(line, "error"),
                          line.find("\"ok\": true") != std::string::npos,
                          {}};
            const size_t parts = line.find("\"parts\": [");
            for (size_t at = line.find('{', parts); parts != std::string::npos && at != std::string::npos;
                 at = line.find('{', at + 1)) {
                const std::string part = line.substr(at, line.find('}', at) - at);
                const size_t size = part.find("\"size\": ");
                upload.parts.push_back({detail::JsonField(part, "name"), detail::JsonField(part, "filename"),
                                        detail::JsonField(part, "sha256"),
                                        size == std::string::npos ? 0 : std::stoull(part.substr(size + 8))});
            }
            uploads.push_back(std::move(upload));
        }
        return uploads;
    }

    // The event stream's openings and closings in order: "open <target>", "closed <target>".
    std::vector<std::string> StreamEvents() const {
        std::vector<std::string> events;
        for (const std::string& line :
             protocol_test::SplitLines(testsupport::ReadFile(record_ + "/streams.jsonl")))
            events.push_back(detail::JsonField(line, "event") + " " + detail::JsonField(line, "target"));
        return events;
    }

    // What the device holds for path (its page state, in order) after the last set it took; empty
    // before any. A set stores before it answers, so a save that ended is held.
    Values Held(const std::string& path) const {
        Values values;
        const QJsonObject pages =
            QJsonDocument::fromJson(QByteArray::fromStdString(testsupport::ReadFile(record_ + "/held.json")))
                .object();
        for (const QJsonValue& pair : pages.value(QString::fromStdString(path)).toArray())
            values.emplace_back(pair.toArray().at(0).toString().toStdString(),
                                pair.toArray().at(1).toString().toStdString());
        return values;
    }
    // The bodies of the POSTs to path that start with prefix, in order.
    std::vector<std::string> Bodies(const std::string& path, const std::string& prefix) const {
        std::vector<std::string> bodies;
        for (const Request& r : Requests())
            if (r.method == "POST" && r.path == path && r.body.rfind(prefix, 0) == 0)
                bodies.push_back(r.body);
        return bodies;
    }

private:
    std::string record_;
    mutable int serial_ = 0;  // SetPages, SetReplies
    uint16_t port_ = 0;
    testsupport::ChildProcess child_;
    mutable size_t recordRead_ = 0;  // bytes of the request record parsed into requests_
    mutable std::vector<Request> requests_;
};

// "localhost" reaches the loopback device only where it resolves to 127.0.0.1 first.
inline bool LocalhostIsIpv4() {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo("localhost", "80", &hints, &found) != 0) return false;
    const bool ipv4 = found->ai_family == AF_INET;
    freeaddrinfo(found);
    return ipv4;
}

// Makes the window reach its device by the name "localhost" (an Open prepare step).
inline void ReachAsLocalhost(setup::CMainDialog& d) {
    const setup::DeviceConnection c = d.Connection();
    d.SetConnection(c.deviceKind, "localhost", c.activePort, c.secondPort, c.user, c.password, c.https);
}

// The texts of the root items of the first tree in window, in order.
inline QStringList TreeRoots(const QWidget* window) {
    QStringList roots;
    if (auto* tree = window->findChild<QTreeWidget*>())
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            roots << tree->topLevelItem(i)->text(0);
    return roots;
}

// A prompt as the window asked it.
struct Prompt {
    QString title, mainInstruction, content;
    unsigned type = 0;
    QWidget* owner = nullptr;
};

// The steady clock that the pages' device clocks run on, in a test: it stands
// still unless the test moves it, so only the test's own ticks and moves
// advance a device clock.
inline std::atomic<std::int64_t> steadyNowMs{0};
inline std::int64_t TestSteadyMs() {
    return steadyNowMs;
}
inline void MoveSteadyClock(std::int64_t ms) {
    steadyNowMs += ms;
}

// Drives a setup window in this process: tree clicks, tabs, controls by id,
// typing, the window's buttons, and every prompt answered through the hook.
class SetupWindowTest : public ::testing::Test, public ui::PromptHook {
protected:
    void SetUp() override {
        guitest::App();
        steadyNowMs = 0;
        setup::SetSteadyMsSource(TestSteadyMs);
        ui::SetPromptHook(this);
        // Certificates pinned by TLS tests stay in this test's folder.
        setenv("XDG_DATA_HOME", data_.Path().c_str(), 1);
    }
    void TearDown() override {
        dialog_.reset();
        heldTimers_.clear();
        ui::SetPromptHook(nullptr);
        setup::SetSteadyMsSource(nullptr);
    }

    // Makes the window of dialog (modeless); null when it did not stay open.
    setup::CMainDialog* Show(std::unique_ptr<setup::CMainDialog> dialog) {
        dialog_ = std::move(dialog);
        dialog_->Create();
        return dialog_->isVisible() ? dialog_.get() : nullptr;
    }

    setup::CMainDialog& Dialog() { return *dialog_; }
    const testsupport::TempDir& Dir() const { return dir_; }

    // Runs press; act runs on the modal window of class Modal when one shows
    // (inside its modal loop) and must end it. True when one showed.
    template <class Modal>
    static bool WithModal(const std::function<void()>& press, const std::function<void(Modal&)>& act) {
        bool shown = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* modal = dynamic_cast<Modal*>(QApplication::activeModalWidget());
            if (!modal || !modal->isVisible()) return;
            poll.stop();
            shown = true;
            act(*modal);
        });
        poll.start(5);
        press();
        return shown;
    }
    // A mouse click on the tree item with that label.
    // Moves the window's frame to at, as a user drags it, and lets the window system take the move up
    // before the test goes on: a busy machine otherwise shifts the window after a pop-up is placed.
    void MoveWindowTo(const QPoint& at) {
        Dialog().move(at);
        QCoreApplication::processEvents();
    }
    void Click(const QString& label) {
        QTreeWidgetItem* item = dialog_->FindTreeItem(label);
        ASSERT_NE(item, nullptr) << label.toStdString();
        QTreeWidget* tree = dialog_->Tree();
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    }
    // The tab group shown, or null.
    setup::CBaseTabDialog* Group() const {
        return dynamic_cast<setup::CBaseTabDialog*>(dialog_->CurrentPage());
    }
    // The tree as "Root[Child,Child] Root ...", with "+" after an expanded root.
    std::string TreeText() const {
        std::string text;
        QTreeWidget* tree = dialog_->Tree();
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem* root = tree->topLevelItem(i);
            if (!text.empty()) text += " ";
            text += root->text(0).toStdString();
            if (root->isExpanded()) text += "+";
            if (root->childCount() == 0) continue;
            text += "[";
            for (int j = 0; j < root->childCount(); ++j)
                text += (j ? "," : "") + root->child(j)->text(0).toStdString();
            text += "]";
        }
        return text;
    }
    // A group's tab titles, "First,Second,...".
    static std::string TabText(const setup::CBaseTabDialog* group) {
        std::string text;
        for (int i = 0; group && i < group->TabCount(); ++i)
            text += (i ? "," : "") + group->TabTitle(i).toStdString();
        return text;
    }
    // A mouse click on the tab with that title in the group shown.
    void SelectTab(const QString& title) {
        setup::CBaseTabDialog* group = Group();
        ASSERT_NE(group, nullptr);
        for (int i = 0; i < group->TabCount(); ++i) {
            if (group->TabTitle(i) != title) continue;
            QTest::mouseClick(group->Tabs(), Qt::LeftButton, {}, group->Tabs()->tabRect(i).center());
            return;
        }
        FAIL() << "no tab " << title.toStdString();
    }
    // The page shown: the current page, or the selected tab of the group shown.
    setup::CSetupInterface* Shown() const {
        if (setup::CBaseTabDialog* group = Group()) return group->SelectedPage();
        return dialog_->CurrentPage();
    }
    template <class T>
    T* Shown() const {
        return dynamic_cast<T*>(Shown());
    }
    template <class T = QWidget>
    T* Control(int id) const {
        setup::CSetupInterface* page = Shown();
        return page ? page->Item<T>(id) : nullptr;
    }
    // Replaces an edit's text by typing, as a user would (filters apply).
    void Type(int id, const QString& text) {
        auto* edit = Control<QLineEdit>(id);
        ASSERT_NE(edit, nullptr) << "no edit " << id;
        TypeInto(edit, text);
    }
    // The same for an edit of any window (a dialog the page opened).
    static void TypeInto(QLineEdit* edit, const QString& text) {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        // Key events carrying each character (QTest's key table knows ASCII only).
        for (char32_t code : text.toUcs4()) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUcs4(&code, 1));
            QApplication::sendEvent(edit, &press);
        }
    }
    // From now until the test ends, the timers of every window of class Window
    // (a page with a clock) run only through FireTimer, from the window's
    // making on: what they drive holds still while the test looks.
    template <class Window>
    void HoldTimersOf() {
        heldTimers_.push_back(std::make_unique<testsupport::TimerHold<Window>>());
    }
    // Runs the shown page's timer id now, as the window layer would at the end
    // of its period (or the timer of another window of the setup dialog).
    void FireTimer(int id, ui::WndBase* window = nullptr) {
        if (!window) window = Shown();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(window->FireTimer(id)) << "timer " << id << " is not running";
    }
    // The shown texts of a drop-down list of the shown page, in order.
    QStringList Rows(int id) const { return RowsOf(Control<QComboBox>(id)); }
    // The shown text of the selected row; empty when none is selected.
    QString Selected(int id) const { return SelectedOf(Control<QComboBox>(id)); }
    // Picks the row with that text as the user would (the page is told).
    void Pick(int id, const QString& text) { PickIn(Control<QComboBox>(id), text); }

    // The same for a list of any page.
    static QStringList RowsOf(const QComboBox* combo) {
        QStringList rows;
        for (int i = 0; combo && i < combo->count(); ++i)
            rows << combo->itemText(i);
        return rows;
    }
    static QString SelectedOf(const QComboBox* combo) {
        return combo && combo->currentIndex() >= 0 ? combo->currentText() : QString();
    }
    static void PickIn(QComboBox* combo, const QString& text) {
        ASSERT_NE(combo, nullptr);
        const int row = combo->findText(text, Qt::MatchExactly);
        ASSERT_GE(row, 0) << "no row " << text.toStdString();
        combo->setCurrentIndex(row);
        Q_EMIT combo->activated(row);
    }

    void ClickControl(int id) {
        auto* button = Control<QAbstractButton>(id);
        ASSERT_NE(button, nullptr) << "no button " << id;
        button->click();
    }
    // The window's buttons, clicked when they are shown.
    void Save() { PressButton(setup::CMainDialog::kIdSave); }
    void Cancel() { PressButton(setup::CMainDialog::kIdCancel); }
    void PressButton(int id) {
        auto* button = dialog_->Item<QPushButton>(id);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible()) << "button " << id << " is hidden";
        button->click();
    }
    // What leaving the shown page asks, answered Cancel (the page stays): its instruction and text,
    // or empty when leaving asks nothing.
    std::string LeaveQuestion() {
        const size_t asked = prompts.size();
        answers.push_front(ui::kIdCancel);
        dialog_->MayLeaveShownPage();
        if (prompts.size() == asked) {
            answers.pop_front();
            return {};
        }
        return (prompts.back().mainInstruction + u' ' + prompts.back().content).toStdString();
    }

    // Prompts asked so far; each is answered with the next of answers, and
    // with answer once they are used up.
    std::vector<Prompt> prompts;
    std::deque<int> answers;
    int answer = ui::kIdOk;
    // File dialogs asked so far; each is answered with the next of filePaths
    // (OK with that path), and with Cancel once they are used up.
    std::vector<ui::FileDialogRequest> fileDialogs;
    std::deque<QString> filePaths;

    int MessageBox(const ui::MessageBoxRequest& r) override {
        prompts.push_back({r.caption, QString(), r.text, r.type, r.owner});
        return NextAnswer();
    }
    int TaskDialog(const ui::TaskDialogRequest& r) override {
        prompts.push_back({r.title, r.mainInstruction, r.content, r.type, r.owner});
        return NextAnswer();
    }
    int FileDialog(const ui::FileDialogRequest& r, QString* path) override {
        fileDialogs.push_back(r);
        if (filePaths.empty()) return ui::kIdCancel;
        *path = filePaths.front();
        filePaths.pop_front();
        return ui::kIdOk;
    }

    // The prompts asked so far, each with want's title, instruction, text and icon.
    void ExpectPrompts(const std::vector<Prompt>& want) const {
        ASSERT_EQ(prompts.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(prompts[i].title, want[i].title) << i;
            EXPECT_EQ(prompts[i].mainInstruction, want[i].mainInstruction) << i;
            EXPECT_EQ(prompts[i].content, want[i].content) << i;
            EXPECT_EQ(prompts[i].type, want[i].type) << i;
        }
    }
    // The file dialogs asked so far each opened an existing file, with these filters in turn.
    void ExpectOpenFileDialogs(const std::vector<QString>& filters) const {
        ASSERT_EQ(fileDialogs.size(), filters.size());
        for (size_t i = 0; i < filters.size(); ++i) {
            EXPECT_EQ(fileDialogs[i].filter, filters[i]) << i;
            EXPECT_FALSE(fileDialogs[i].save) << i;
            EXPECT_EQ(fileDialogs[i].flags,
                      ui::kOfnFileMustExist | ui::kOfnPathMustExist | ui::kOfnHideReadOnly)
                << i;
        }
    }

private:
    int NextAnswer() {
        if (answers.empty()) return answer;
        const int next = answers.front();
        answers.pop_front();
        return next;
    }

    testsupport::TempDir dir_;
    testsupport::TempDir data_;
    std::vector<std::unique_ptr<QObject>> heldTimers_;

protected:
    std::unique_ptr<setup::CMainDialog> dialog_;
};

// One row of a load-then-save table: where the page is, what the device holds
// for it (switches 0 or 1, texts without the "& = % +" the protocol cannot
// carry; "{port}" the device's port), and one edit, typed into an edit or
// picked in a list, with the keys it changes (the edited one first).
struct UntouchedRow {
    const char* tree;
    const char* tab;  // null: the tree item shows the page itself
    const char* path;
    Values held;
    int edit;
    Values changed;
    Values config = {};  // further "/config.txt" keys of the simulated device
    int pickRow = -1;    // 0 or more: edit is a list and the edit picks that row
    bool sends = true;   // a save without an edit sends the page's keys (else nothing)
    // The list the edit picks in when it is not the page's own (a panel's inside the page).
    std::function<QComboBox*()> pickIn = {};
    // Pairs that name the request rather than a setting (channel, method): sent as given.
    Values request = {};
    const char* savedAt = nullptr;  // the path the page saves to when it is not path
};

// The window of the CGI setup plug-ins on tests/fakes/cgi_device.py.
class SetupDialogTest : public SetupWindowTest {
protected:
    // The page classes the window can make; none by default.
    virtual std::span<const setup::PageClass> Pages() const { return {}; }
    // The window the tests open: the framework's own with Pages() by default.
    virtual std::unique_ptr<setup::CMainDialog> MakeDialog() const {
        return std::make_unique<setup::CMainDialog>(Pages());
    }
    // The second port the window is given; 0: the device's port.
    int secondPort = 0;

    // Starts the device and opens the setup window on it (modeless), the way the
    // host would: 127.0.0.1, the device's port twice, its credentials.
    // prepare runs after the connection is set and before the window opens.
    setup::CMainDialog* Open(const DeviceSpec& spec = {},
                             const std::function<void(setup::CMainDialog&)>& prepare = {}) {
        device_ = std::make_unique<SimulatedDevice>(Dir(), spec);
        return OpenOn(device_->Port(), spec, prepare);
    }
    // Opens the window on a port without starting a device there.
    setup::CMainDialog* OpenOn(uint16_t port, const DeviceSpec& spec = {},
                               const std::function<void(setup::CMainDialog&)>& prepare = {}) {
        std::unique_ptr<setup::CMainDialog> dialog = MakeDialog();
        dialog->SetConnection(2, QStringLiteral("127.0.0.1"), port, secondPort ? secondPort : port,
                              QString::fromStdString(spec.user), QString::fromStdString(spec.password),
                              spec.tls ? 1 : 0);
        // The simulated device takes a new address at once.
        dialog->SetSettleTime(std::chrono::milliseconds(0));
        if (prepare) prepare(*dialog);
        return Show(std::move(dialog));
    }

    SimulatedDevice& Device() { return *device_; }

    // The texts of the first columns of a report list of the shown page, row by row.
    std::vector<std::vector<QString>> ReportRows(int id, int columns) const {
        const auto* list = Control<ui::ReportList>(id);
        std::vector<std::vector<QString>> rows;
        for (int r = 0; list && r < list->GetItemCount(); ++r) {
            std::vector<QString> row;
            for (int c = 0; c < columns; ++c)
                row.push_back(list->GetItemText(r, c));
            rows.push_back(std::move(row));
        }
        return rows;
    }
    // Selects that row alone, as a click on it would.
    void SelectReportRow(int id, int row) {
        auto* list = Control<ui::ReportList>(id);
        ASSERT_NE(list, nullptr);
        list->clearSelection();
        list->SelectRow(row);
    }

    // The body of the last "app=set" POST to path; empty when none came.
    std::string LastSet(const std::string& path) const {
        const auto bodies = device_->Bodies(path, "app=set");
        return bodies.empty() ? std::string() : bodies.back();
    }
    size_t Count(const std::string& path, const std::string& prefix = "") const {
        return device_->Bodies(path, prefix).size();
    }
    // Opens row's page on base with row's values; a save without an edit sends
    // each key as the device held it, and the edit changes its keys alone.
    // skipped: the account pairs that lead each body.
    void ExpectUntouchedSave(const UntouchedRow& row, DeviceSpec base = {}, size_t skipped = 0) {
        SCOPED_TRACE(std::string(row.tree) + " / " + (row.tab ? row.tab : "") + " " + row.path);
        for (const auto& [key, value] : row.config)
            base.Set(key, value);
        base.Page(row.path, row.held);
        ASSERT_NE(Open(base), nullptr);
        Values held = row.held;
        for (auto& [key, value] : held)
            if (value == "{port}") value = std::to_string(device_->Port());
        held.insert(held.end(), row.request.begin(), row.request.end());
        const std::string saved = row.savedAt ? row.savedAt : row.path;
        Click(row.tree);
        if (row.tab) SelectTab(row.tab);
        ASSERT_NE(Shown(), nullptr);
        prompts.clear();
        const size_t mark = Mark();
        Save();
        for (const Prompt& p : prompts)
            ADD_FAILURE() << p.mainInstruction.toStdString() << " " << p.content.toStdString();
        EXPECT_EQ(SetPairsSince(mark, saved, skipped).empty(), !row.sends);
        EXPECT_EQ(SentUnlikeHeld(mark, saved, held, skipped), std::vector<std::string>());
        // A page of lists and boxes only has no edit to type.
        if (row.changed.empty()) return;

        if (row.pickRow >= 0) {
            auto* list = row.pickIn ? row.pickIn() : Control<QComboBox>(row.edit);
            ASSERT_NE(list, nullptr) << "no list " << row.edit;
            ASSERT_LT(row.pickRow, list->count());
            list->setCurrentIndex(row.pickRow);
            Q_EMIT list->activated(row.pickRow);
        } else {
            Type(row.edit, QString::fromStdString(row.changed.front().second));
        }
        ExpectSaveChangesOnly(saved, held, row.changed, skipped);
    }
    // Saves after an edit: the keys sent to path carry held's values but for
    // changed, which are sent.
    void ExpectSaveChangesOnly(const std::string& path, const Values& held, const Values& changed,
                               size_t skipped = 0) {
        const size_t mark = Mark();
        Save();
        Values edited = held;
        for (const auto& [key, value] : changed)
            SetValue(edited, key, value);
        EXPECT_EQ(SentUnlikeHeld(mark, path, edited, skipped), std::vector<std::string>());
        const auto sent = SetPairsSince(mark, path, skipped);
        for (const auto& change : changed)
            EXPECT_NE(std::find(sent.begin(), sent.end(), change), sent.end()) << change.first;
    }
    // How many requests the device has received so far.
    size_t Mark() const { return device_->Requests().size(); }
    // Holds once the device has received, from now on, a request to path whose body (or query, for a
    // GET) starts with prefix, as a scripted reply matches; the device notes a request before it
    // answers, so one it holds counts.
    std::function<bool()> ReceivedFromNow(const std::string& path, const std::string& prefix) const {
        return [this, mark = Mark(), path, prefix] {
            const std::vector<Request> requests = device_->Requests();
            for (size_t i = mark; i < requests.size(); ++i) {
                const Request& r = requests[i];
                const size_t query = r.target.find('?');
                const std::string asked =
                    r.method == "GET" && query != std::string::npos ? r.target.substr(query + 1) : r.body;
                if (r.path == path && asked.rfind(prefix, 0) == 0) return true;
            }
            return false;
        };
    }
    // The pairs of the "app=set" POSTs to path after request mark, decoded as
    // the device does, without "app=set" and the account pairs that lead the
    // body (skipped of them).
    std::vector<std::pair<std::string, std::string>> SetPairsSince(size_t mark, const std::string& path,
                                                                   size_t skipped = 0) const {
        std::vector<std::pair<std::string, std::string>> pairs;
        const std::vector<Request> requests = device_->Requests();
        for (size_t i = mark; i < requests.size(); ++i) {
            const Request& r = requests[i];
            if (r.method != "POST" || r.path != path || r.body.rfind("app=set", 0) != 0) continue;
            const QList<QByteArray> parts = QByteArray::fromStdString(r.body).split('&');
            for (qsizetype n = 1 + static_cast<qsizetype>(skipped); n < parts.size(); ++n) {
                const QByteArray& pair = parts[n];
                if (pair.isEmpty()) continue;  // a body that ends with "&"
                const qsizetype equals = pair.indexOf('=');
                const auto decoded = [](QByteArray text) {
                    return QByteArray::fromPercentEncoding(text.replace('+', ' ')).toStdString();
                };
                pairs.emplace_back(decoded(pair.left(equals < 0 ? pair.size() : equals)),
                                   equals < 0 ? std::string() : decoded(pair.mid(equals + 1)));
            }
        }
        return pairs;
    }
    // Each pair sent to path after mark that is not the device's value
    // ("key=sent, held value" or "key=sent, not held").
    std::vector<std::string> SentUnlikeHeld(size_t mark, const std::string& path, const Values& held,
                                            size_t skipped = 0) const {
        std::vector<std::string> unlike;
        for (const auto& [key, sent] : SetPairsSince(mark, path, skipped)) {
            const auto found =
                std::find_if(held.begin(), held.end(), [&](const auto& h) { return h.first == key; });
            if (found == held.end())
                unlike.push_back(key + "=" + sent + ", not held");
            else if (found->second != sent)
                unlike.push_back(key + "=" + sent + ", held " + found->second);
        }
        return unlike;
    }

private:
    std::unique_ptr<SimulatedDevice> device_;
};

}  // namespace setuptest
