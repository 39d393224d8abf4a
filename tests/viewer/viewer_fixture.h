/*
 * Builds viewers whose live calls go through a table of recording functions into one process-wide
 * record, which a test then reads back. OpenViewer joins the settings to that table, creates the
 * window and pumps events until the viewer has asked for its streams, so combo rows and stream
 * URIs can be read straight after it. ModelFileText and ConfigDevice supply the input: model XML
 * from nested specs, and a child process serving a given configuration. The record outlives the
 * viewers, so a test that counts calls has to clear it first.
 */
#pragma once
// What the viewer tests share: a live client that only records the calls the
// viewer makes, a model file of the test's own, and a device serving
// "/config.txt" (tests/fakes/device_http.py).

#include <QApplication>
#include <QComboBox>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/prompts.h"
#include "tests/app/app_test_support.h"
#include "tests/support/device_http_fake.h"
#include "tests/support/process.h"
#include "tests/ui/gui_test.h"
#include "viewer/live_api.h"
#include "viewer/quick_viewer.h"

namespace viewertest {

// A call reduced to values that stay valid after it returns. Calls other than the connects fill in
// just what and leave the rest at these defaults.
struct LiveCall {
    std::string what;  // "connect", "connect2", "disconnect", "initialize", "destroy"
    std::string url;
    int streamType = 0;
    std::string user, password;
    std::string proxyHost;
    int proxyPort = 0;
    bool hasWindow = false;
    bool hasReceiver = false;
};

class LiveRecord {
public:
    static LiveRecord& Get() {
        static LiveRecord record;
        return record;
    }
    void Add(LiveCall call) {
        std::lock_guard lock(mu_);
        calls_.push_back(std::move(call));
    }
    // Returns a copy made under the lock, so the caller can walk it while further calls are being
    // added.
    std::vector<LiveCall> Calls() {
        std::lock_guard lock(mu_);
        return calls_;
    }
    std::vector<LiveCall> Connects() {
        std::vector<LiveCall> out;
        // Goes through Calls() instead of locking mu_ here: the mutex is not recursive, so holding
        // it across that call would deadlock.
        for (auto& c : Calls())
            if (c.what == "connect" || c.what == "connect2") out.push_back(c);
        return out;
    }
    void Clear() {
        std::lock_guard lock(mu_);
        calls_.clear();
    }

private:
    std::mutex mu_;
    std::vector<LiveCall> calls_;
};

inline LiveCall Call(const char* what) {
    LiveCall c;
    c.what = what;
    return c;
}

// Null strings are stored as empty ones, because a std::string cannot be built from null, so a
// test cannot tell the two apart. info itself must not be null.
inline LiveCall ConnectCall(const char* what, const LiveConnectInfo* info) {
    LiveCall c;
    c.what = what;
    c.url = info->url ? info->url : "";
    c.streamType = info->streamType;
    c.user = info->user ? info->user : "";
    c.password = info->password ? info->password : "";
    c.proxyHost = info->proxyHost ? info->proxyHost : "";
    c.proxyPort = info->proxyPort;
    c.hasWindow = info->window != nullptr;
    c.hasReceiver = info->receiver != nullptr;
    return c;
}

inline const viewer::LiveApi& RecordingLive() {
    // Static storage lets the lambdas below use it without a capture, and its address gives a
    // handle that is not null.
    static int handle = 0;
    static const viewer::LiveApi api{
        [](int, int) -> void* {
            LiveRecord::Get().Add(Call("initialize"));
            return &handle;
        },
        [](void*, const LiveConnectInfo* info) {
            LiveRecord::Get().Add(ConnectCall("connect", info));
            return 1;
        },
        [](void*, const LiveConnectInfo* info) {
            LiveRecord::Get().Add(ConnectCall("connect2", info));
            return 1;
        },
        [](void*, int) { LiveRecord::Get().Add(Call("disconnect")); },
        [](void*) { LiveRecord::Get().Add(Call("destroy")); },
    };
    return api;
}

// The application tests' recording prompts, installed while it lives.
class ScopedPrompts : public apptest::RecordingPrompts {
public:
    // Instances nest like a stack: each puts back the hook it replaced, so they must end in the
    // reverse order of their creation.
    ScopedPrompts() { previous_ = ui::SetPromptHook(this); }
    ~ScopedPrompts() override { ui::SetPromptHook(previous_); }

private:
    ui::PromptHook* previous_ = nullptr;
};

struct ModelStream {
    std::string name;  // shown in the list
    std::string path;  // the element's text
};

// A model database with one model type per entry: name, type key, and the
// channels' streams.
struct ModelSpec {
    std::string model;
    std::string typeKey;
    std::vector<std::vector<ModelStream>> channels;
};

// Ids count from 1 and tie the two lists together: the first spec becomes ModelType 1 and Camera
// 1, and that camera names type 1. The strings go in as they are, so a caller must pass text that
// is already valid XML.
inline std::string ModelFileText(const std::vector<ModelSpec>& specs) {
    std::string types, cameras;
    for (size_t i = 0; i < specs.size(); ++i) {
        const std::string id = std::to_string(i + 1);
        std::string streams;
        for (size_t c = 0; c < specs[i].channels.size(); ++c) {
            streams += "<Channel ch=\"" + std::to_string(c + 1) + "\">";
            for (size_t s = 0; s < specs[i].channels[c].size(); ++s)
                streams += "<Stream st=\"" + std::to_string(s + 1) + "\" name=\"" +
                           specs[i].channels[c][s].name + "\">" + specs[i].channels[c][s].path + "</Stream>";
            streams += "</Channel>";
        }
        types += "<ModelType id=\"" + id + "\"><Name>" + specs[i].typeKey + "</Name><Stream>" + streams +
                 "</Stream></ModelType>";
        cameras += "<Camera id=\"" + id + "\"><ModelType>" + id + "</ModelType><Model name=\"" +
                   specs[i].model + "\"/></Camera>";
    }
    return "<?xml version=\"1.0\"?><VardexModel><Class><ModelTypeList>" + types +
           "</ModelTypeList></Class><Cameras>" + cameras + "</Cameras></VardexModel>";
}

// One device of tests/fakes/device_http.py on 127.0.0.1 answering "/config.txt".
class ConfigDevice {
public:
    // The configuration travels inside a JSON string, so line ends, quotes and backslashes are
    // escaped first. The three characters a"b, for example, are written as a\"b.
    explicit ConfigDevice(const std::string& config) {
        std::string escaped;
        for (char c : config) {
            if (c == '\n') {
                escaped += "\\n";
            } else if (c == '\r') {
                escaped += "\\r";
            } else if (c == '"' || c == '\\') {
                escaped += '\\';
                escaped += c;
            } else {
                escaped += c;
            }
        }
        testsupport::WriteFile(
            dir_.File("devices.json"),
            R"([{"bind": "127.0.0.1", "port": 0, "user": "admin", "password": "qwilt", "config": ")" +
                escaped + "\"}]");
        std::vector<int> ports;
        // The device file must be written before this starts the child that is given it. The port
        // is taken from the list filled in here, since the file asks for port 0; if the list stays
        // empty, port_ stays 0.
        fake_ = testsupport::StartDeviceHttp(dir_.File("devices.json"), dir_.File("record.txt"), {}, ports);
        if (!ports.empty()) port_ = ports[0];
    }
    int Port() const { return port_; }
    std::string Address() const { return "http://127.0.0.1:" + std::to_string(port_) + "/config.txt"; }
    std::vector<testsupport::DeviceHttpRequest> Requests() const {
        return testsupport::ReadDeviceHttpRecord(dir_.File("record.txt"));
    }

private:
    testsupport::TempDir dir_;
    // Declared after dir_ and so destroyed before it, which keeps the folder object alive until
    // the child's owner is gone.
    std::unique_ptr<testsupport::ChildProcess> fake_;
    int port_ = 0;
};

inline QComboBox* Combo(QWidget* window, int id) {
    return ui::FindControlAs<QComboBox>(window, id);
}

// A missing combo box gives an empty list, the same as a box with no rows.
inline std::vector<std::string> Rows(QWidget* window, int id) {
    std::vector<std::string> rows;
    QComboBox* combo = Combo(window, id);
    for (int i = 0; combo && i < combo->count(); ++i)
        rows.push_back(combo->itemText(i).toStdString());
    return rows;
}

inline std::vector<std::string> Uris(const viewer::QuickViewer& v) {
    std::vector<std::string> uris;
    for (const auto& s : v.Streams())
        uris.push_back(s.uri);
    return uris;
}

// A viewer window made as the exports make it, with the recording live client,
// once it has asked the device for its streams.
inline std::unique_ptr<viewer::QuickViewer> OpenViewer(viewer::QuickViewSettings settings) {
    // Qt needs its application object before any widget is constructed.
    guitest::App();
    auto v = std::make_unique<viewer::QuickViewer>(std::move(settings), RecordingLive());
    v->Create();
    // A timeout marks the test as failed but does not stop it, and the viewer is returned all the
    // same.
    EXPECT_TRUE(guitest::PumpUntil([&] { return v->StreamsSought(); })) << "the streams were never sought";
    return v;
}

}  // namespace viewertest
