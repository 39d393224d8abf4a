#pragma once
// The simulated recorder (tests/fakes/nvr_device.py) for the NVR tests: its
// state is set before Start, its records read back as requests.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTreeWidget>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "nvr/core/http.h"
#include "tests/support/process.h"
#include "tests/ui/gui_test.h"

namespace nvrtest {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// One request as the recorder received it.
struct RecordedRequest {
    int connection = 0;
    std::string requestLine;
    std::string path;
    std::vector<std::string> headers;  // exactly as received, in order
    std::optional<std::string> user;   // of the Basic credential
    std::optional<std::string> password;
    std::string body;
    int bodyLength = 0;
    Pairs query;  // a GET's pieces, URL-decoded
    Pairs form;   // a form body's pieces, URL-decoded
    QJsonObject multipart;

    // Header lines whose name is name (any case).
    std::vector<std::string> HeaderLines(const std::string& name) const {
        std::vector<std::string> lines;
        for (const std::string& line : headers)
            if (line.size() > name.size() && line[name.size()] == ':' &&
                QString::fromStdString(line.substr(0, name.size()))
                        .compare(QString::fromStdString(name), Qt::CaseInsensitive) == 0)
                lines.push_back(line);
        return lines;
    }
};

// The texts of a list's row: its first columns (every column at -1); none past the list's last row.
inline QStringList TreeRowTexts(const QTreeWidget* list, int row, int columns = -1) {
    QStringList texts;
    const QTreeWidgetItem* item = list->topLevelItem(row);
    for (int column = 0; item != nullptr && column < (columns < 0 ? item->columnCount() : columns); ++column)
        texts << item->text(column);
    return texts;
}

inline Pairs ToPairs(const QJsonValue& value) {
    Pairs pairs;
    for (const QJsonValue& pair : value.toArray())
        pairs.emplace_back(pair.toArray().at(0).toString().toStdString(),
                           pair.toArray().at(1).toString().toStdString());
    return pairs;
}

class NvrRecorder {
public:
    NvrRecorder() = default;
    ~NvrRecorder() { Stop(); }
    NvrRecorder(const NvrRecorder&) = delete;
    NvrRecorder& operator=(const NvrRecorder&) = delete;

    // The state the recorder starts with (see nvr_device.py).
    QJsonObject state;

    void SetAccount(const std::string& user, const std::string& password) {
        state["user"] = QString::fromStdString(user);
        state["password"] = QString::fromStdString(password);
    }
    void SetTable(int readCode, const Pairs& rows) {
        QJsonArray array;
        for (const auto& [key, value] : rows)
            array.append(QJsonArray{QString::fromStdString(key), QString::fromStdString(value)});
        QJsonObject tables = state["tables"].toObject();
        tables[QString::number(readCode)] = array;
        state["tables"] = tables;
    }
    // The answer to a setup code or a path, replacing the normal reply.
    void SetAnswer(const QString& codeOrPath, const QJsonObject& answer) {
        QJsonObject answers = state["answers"].toObject();
        answers[codeOrPath] = answer;
        state["answers"] = answers;
    }
    void SetAnswer(int code, const QJsonObject& answer) { SetAnswer(QString::number(code), answer); }

    // extra: further arguments, such as "--tls-cert" and "--tls-key".
    void Start(const std::vector<std::string>& extra = {}) {
        testsupport::WriteFile(dir_.File("state.json"), QJsonDocument(state).toJson().toStdString());
        std::vector<std::string> argv = {testsupport::Python(),
                                         testsupport::SourcePath("tests/fakes/nvr_device.py"),
                                         "--state",
                                         dir_.File("state.json"),
                                         "--record",
                                         RecordPath(),
                                         "--connections",
                                         dir_.File("connections"),
                                         "--tables",
                                         dir_.File("tables.json")};
        argv.insert(argv.end(), extra.begin(), extra.end());
        process_ = testsupport::ChildProcess(argv);
        port_ = testsupport::WaitForListeningPort(process_);
        ASSERT_NE(port_, 0) << "the simulated recorder did not start: " << process_.Log();
    }
    void Stop() {
        if (process_.Pid() > 0) process_.Stop();
    }
    // The running recorder takes state's tables, answers and commands before
    // its next request (written whole, then renamed into place), and its
    // record starts again empty.
    void Update() {
        const std::string path = dir_.File("state.json");
        testsupport::WriteFile(path + ".next", QJsonDocument(state).toJson().toStdString());
        ASSERT_EQ(std::rename((path + ".next").c_str(), path.c_str()), 0);
        testsupport::WriteFile(RecordPath(), "");
        // What it held after earlier writes is gone with the new state.
        testsupport::WriteFile(dir_.File("tables.json"), "");
    }

    // What the recorder holds in the table of readCode after the writes it took (the state's table
    // before any).
    Pairs Held(int readCode) const {
        const std::string written = testsupport::ReadFile(dir_.File("tables.json"));
        const QJsonObject tables = written.empty()
                                       ? state["tables"].toObject()
                                       : QJsonDocument::fromJson(QByteArray::fromStdString(written)).object();
        Pairs pairs;
        for (const QJsonValue row : tables[QString::number(readCode)].toArray())
            pairs.emplace_back(row[0].toString().toStdString(), row[1].toString().toStdString());
        return pairs;
    }

    // The cameras as the recorder holds them after the writes it took (see nvr_cameras.py).
    QJsonArray HeldCameras() const {
        const std::string written = testsupport::ReadFile(dir_.File("tables.json"));
        if (written.empty()) return state["cameras"].toArray();
        return QJsonDocument::fromJson(QByteArray::fromStdString(written)).object()["cameras"].toArray();
    }

    int Port() const { return port_; }
    std::string Host() const { return "127.0.0.1"; }

    std::vector<RecordedRequest> Requests() const {
        std::vector<RecordedRequest> out;
        QFile file(QString::fromStdString(RecordPath()));
        if (!file.open(QIODevice::ReadOnly)) return out;
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (line.isEmpty()) continue;
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            RecordedRequest r;
            r.connection = o["connection"].toInt();
            r.requestLine = o["request_line"].toString().toStdString();
            r.path = o["path"].toString().toStdString();
            for (const QJsonValue& h : o["headers"].toArray())
                r.headers.push_back(h.toString().toStdString());
            if (o["user"].isString()) r.user = o["user"].toString().toStdString();
            if (o["password"].isString()) r.password = o["password"].toString().toStdString();
            r.body = QByteArray::fromBase64(o["body_b64"].toString().toLatin1()).toStdString();
            r.bodyLength = o["body_length"].toInt();
            r.query = ToPairs(o["query"]);
            r.form = ToPairs(o["form"]);
            r.multipart = o["multipart"].toObject();
            out.push_back(std::move(r));
        }
        return out;
    }
    // The last POST to "/setup.php" with that write code.
    std::optional<RecordedRequest> LastWrite(int code) const {
        std::optional<RecordedRequest> last;
        for (RecordedRequest& r : Requests())
            if (r.path == "/setup.php" && !r.form.empty() && r.form[0].second == std::to_string(code))
                last = r;
        return last;
    }
    // The GETs of "/setup.php" with that setup code.
    std::vector<RecordedRequest> Reads(int code) const {
        std::vector<RecordedRequest> reads;
        for (RecordedRequest& r : Requests())
            if (r.path == "/setup.php" && !r.query.empty() && r.query[0].second == std::to_string(code))
                reads.push_back(r);
        return reads;
    }
    int Connections() const {
        const std::string text = testsupport::ReadFile(dir_.File("connections"));
        return text.empty() ? 0 : std::stoi(text);
    }

private:
    std::string RecordPath() const { return dir_.File("requests.jsonl"); }

    testsupport::TempDir dir_;
    testsupport::ChildProcess process_;
    int port_ = 0;
};

// A test with the QApplication made, a recorder to configure and start, and
// short transfer limits (restored afterwards).
class NvrTest : public ::testing::Test {
protected:
    // Before the members of a derived fixture, which may be windows.
    NvrTest() { guitest::App(); }
    void SetUp() override {
        saved_ = nvr::GetTransferLimits();
        nvr::SetTransferLimits({std::chrono::seconds(10), std::chrono::seconds(3)});
    }
    void TearDown() override { nvr::SetTransferLimits(saved_); }

    NvrRecorder recorder;

private:
    nvr::TransferLimits saved_;
};

}  // namespace nvrtest
