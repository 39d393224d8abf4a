#pragma once
// Shared by the multiple-device tests: a script that acts on each modal window
// as it shows, a prompt hook that records and answers, and the simulated
// devices of tests/fakes/device_http.py on loopback with what they received.

#include "multisetup/multi_setup_dlg.h"
#include "platform/ui/controls.h"
#include "platform/ui/prompts.h"
#include "platform/ui/window.h"
#include "tests/support/device_http_fake.h"
#include "tests/support/process.h"
#include "tests/support/wait_until.h"
#include "tests/ui/gui_test.h"

#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/devices/setup_device.h"

namespace multisetuptest {

using devices::SetupDeviceInfo;
using Clock = std::chrono::steady_clock;

using testsupport::WaitUntil;

// Runs one step per modal window, in order: a step is called (from the event
// loop) on the window shown at its turn until it returns true. The captions of
// the windows seen are kept.
class ModalScript {
public:
    using Step = std::function<bool(QWidget*)>;
    ModalScript() {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start(10);
    }
    void Add(Step step) { steps_.push_back(std::move(step)); }
    const std::vector<QString>& Seen() const { return seen_; }
    bool Finished() const { return steps_.empty(); }

private:
    void Poll() {
        // A step that waits (Cancel waits for the worker) runs the timers again.
        if (busy_) return;
        busy_ = true;
        PollOnce();
        busy_ = false;
    }
    void PollOnce() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || modal == done_) return;
        if (modal != current_) {
            current_ = modal;
            seen_.push_back(modal->windowTitle());
        }
        if (steps_.empty() || !steps_.front()(modal)) return;
        steps_.pop_front();
        done_ = modal;
    }
    QTimer timer_;
    std::deque<Step> steps_;
    std::vector<QString> seen_;
    QPointer<QWidget> current_;
    QPointer<QWidget> done_;
    bool busy_ = false;
};

template <class T>
T* Control(QWidget* window, int id) {
    return qobject_cast<T*>(ui::FindControl(window, id));
}

// Chooses a list entry as the user does (the page hears of it).
inline void Choose(QWidget* window, int id, int index) {
    auto* combo = Control<QComboBox>(window, id);
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

inline bool Click(QWidget* window, int id) {
    auto* button = Control<QAbstractButton>(window, id);
    if (!button || !button->isEnabled()) return false;
    button->click();
    return true;
}

// The result window's row texts (its Result column), in row order.
inline std::vector<QString> ResultTexts(QWidget* window) {
    std::vector<QString> rows;
    auto* list = Control<QTreeWidget>(window, multisetup::MultiSetupDlg::kIdList);
    for (int r = 0; r < list->topLevelItemCount(); ++r)
        rows.push_back(list->topLevelItem(r)->text(multisetup::MultiSetupDlg::kColumnResult));
    return rows;
}

// What keeps the result window's rows from being read: an address or result
// cut, a result column not wholly in view, a name whose tooltip is not the
// name whole (the name column gives way and may cut a long name).
inline std::vector<std::string> ResultColumnFaults(QWidget* window) {
    using multisetup::MultiSetupDlg;
    std::vector<std::string> faults;
    auto* list = Control<QTreeWidget>(window, MultiSetupDlg::kIdList);
    QHeaderView* header = list->header();
    const int left = header->sectionViewportPosition(MultiSetupDlg::kColumnResult);
    if (left < 0 || left + header->sectionSize(MultiSetupDlg::kColumnResult) > list->viewport()->width())
        faults.push_back("the Result column is out of view");
    for (int r = 0; r < list->topLevelItemCount(); ++r) {
        const QTreeWidgetItem* item = list->topLevelItem(r);
        for (int column : {int(MultiSetupDlg::kColumnAddress), int(MultiSetupDlg::kColumnResult)})
            if (list->fontMetrics().horizontalAdvance(item->text(column)) > list->columnWidth(column))
                faults.push_back("row " + std::to_string(r) + ": \"" + item->text(column).toStdString() +
                                 "\" is cut");
        if (item->toolTip(MultiSetupDlg::kColumnName) != item->text(MultiSetupDlg::kColumnName))
            faults.push_back("row " + std::to_string(r) + ": the name's tooltip is not the name");
    }
    return faults;
}

// The result window's step: once every device is counted, its row texts go
// to rows and Close ends it.
inline ModalScript::Step ReadRowsAndClose(std::vector<QString>& rows) {
    return [&rows](QWidget* w) {
        if (!Control<QPushButton>(w, ui::kIdOk)->isEnabled()) return false;
        rows = ResultTexts(w);
        return Click(w, ui::kIdOk);
    };
}

// size bytes of a pattern, and the SHA-256 of bytes in hex (as the devices record them).
inline std::string Pattern(size_t size) {
    std::string data(size, '\0');
    for (size_t i = 0; i < size; ++i)
        data[i] = static_cast<char>((i * 7 + 3) & 0xFF);
    return data;
}

inline std::string Sha256Hex(const std::string& data) {
    return QCryptographicHash::hash(QByteArray::fromStdString(data), QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

// Boxes answer OK; file dialogs give path (cancelled while it is empty).
class AnsweringPrompts : public ui::PromptHook {
public:
    AnsweringPrompts() { previous_ = ui::SetPromptHook(this); }
    ~AnsweringPrompts() override { ui::SetPromptHook(previous_); }
    int MessageBox(const ui::MessageBoxRequest& r) override {
        boxes.push_back(r);
        return ui::kIdOk;
    }
    int TaskDialog(const ui::TaskDialogRequest&) override { return ui::kIdCancel; }
    int FileDialog(const ui::FileDialogRequest& r, QString* out) override {
        files.push_back(r);
        if (path.isEmpty()) return ui::kIdCancel;
        *out = path;
        return ui::kIdOk;
    }
    std::vector<ui::MessageBoxRequest> boxes;
    std::vector<ui::FileDialogRequest> files;
    QString path;

private:
    ui::PromptHook* previous_ = nullptr;
};

using Request = testsupport::DeviceHttpRequest;

// A record of one JSON object per line (a missing file holds none).
inline std::vector<QJsonObject> ReadJsonLines(const std::string& path) {
    std::vector<QJsonObject> out;
    const QByteArray text = QByteArray::fromStdString(testsupport::ReadFile(path));
    for (const QByteArray& line : text.split('\n'))
        if (!line.isEmpty()) out.push_back(QJsonDocument::fromJson(line).object());
    return out;
}

// The simulated devices on loopback.
class FakeDevices {
public:
    // Starts them from a JSON list; the ports in list order.
    std::vector<int> Start(const std::string& json, const std::vector<std::string>& options = {}) {
        testsupport::WriteFile(dir_.File("devices.json"), json);
        std::vector<int> ports;
        fake_ =
            testsupport::StartDeviceHttp(dir_.File("devices.json"), dir_.File("record.txt"), options, ports);
        EXPECT_FALSE(ports.empty()) << fake_->Log();
        return ports;
    }
    std::vector<Request> Requests() const {
        return testsupport::ReadDeviceHttpRecord(dir_.File("record.txt"));
    }
    // The uploads the devices took, in the order they arrived (one JSON object each).
    std::vector<QJsonObject> Uploads() const { return ReadJsonLines(dir_.File("record.txt.uploads")); }
    // The requests a silent device took whose client then closed the connection, "METHOD path" each.
    std::vector<std::string> GivenUp() const {
        std::vector<std::string> out;
        for (const Request& r : testsupport::ReadDeviceHttpRecord(dir_.File("record.txt.gone")))
            out.push_back(r.method + " " + r.path);
        return out;
    }
    std::string File(const std::string& name) const { return dir_.File(name); }

private:
    testsupport::TempDir dir_;
    std::unique_ptr<testsupport::ChildProcess> fake_;
};

inline SetupDeviceInfo Device(const wchar_t* type, const wchar_t* name, int port = 0,
                              const wchar_t* address = L"127.0.0.1") {
    SetupDeviceInfo d;
    d.modelType = type;
    d.modelName = name;
    d.address = address;
    d.port = port;
    d.user = L"admin";
    d.password = L"qwilt";
    return d;
}

}  // namespace multisetuptest
