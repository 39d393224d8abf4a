#pragma once
// The Camera Registration page's channels as the simulated recorder holds
// them, and its list and details cells as a user works them.

#include <QCoreApplication>
#include <QTreeWidget>

#include <array>
#include <optional>
#include <string>

#include "tests/nvr/camera_fixture.h"

namespace nvrtest::reg {

inline constexpr int kRegRead = 1010200;
inline constexpr int kRegWrite = 2010200;
inline constexpr int kEasyRead = 1010100;
inline constexpr int kListId = 1024;

// One channel as the recorder keeps it (raw texts) and as the write carries it.
struct RegSlot {
    std::string name;  // as the recorder sends it: encoded once
    std::string address = "127.0.0.21";
    std::string port = "80";
    std::string user = "cam";
    std::string password = "pw";
    std::string token = "P1";
    std::string profile = "Main";
    std::string vendor = "Acme";
    std::string model = "AC-1";
    std::string eth = "1";
    bool nameAsHeld = false;  // the write carries the name exactly as the recorder sent it
};

inline RegSlot Cam(const std::string& name, const std::string& address) {
    RegSlot slot;
    slot.name = name;
    slot.address = address;
    return slot;
}

// The recorder's table: every channel's keys, free ones empty.
inline Pairs RegTable(const std::array<std::optional<RegSlot>, 32>& cams) {
    Pairs table;
    for (int i = 0; i < 32; ++i) {
        const RegSlot s = cams[i].value_or(RegSlot{"", "", "0", "", "", "", "", "", "", "-1"});
        const std::string ch = "ch" + std::to_string(i + 1) + "_";
        const Pairs keys = {{"name", s.name},           {"model", s.model},
                            {"address", s.address},     {"port", s.port},
                            {"user", s.user},           {"password", s.password},
                            {"profile_token", s.token}, {"profile_name", s.profile},
                            {"protocol", "HTTP"},       {"vendor", s.vendor},
                            {"accessible", "1"},        {"eth_number", s.eth}};
        for (const auto& [key, value] : keys)
            table.emplace_back(ch + key, value);
    }
    return table;
}

// The camera of a channel on the recorder, with the channel's profile.
inline FakeCamera RegCamera(const RegSlot& slot) {
    FakeCamera camera;
    camera.address = slot.address;
    camera.port = std::stoi(slot.port);
    camera.user = slot.user;
    camera.password = slot.password;
    camera.profiles = {ProfileEntry(slot.token, slot.profile, "", "", "", "", "")};
    // Something for the camera edit window's Video tab to change.
    camera.videoSources = {TokenEntry("VS1", "Lens")};
    camera.videoEncoders = {VideoEncoderEntry("VE1", "Main", "3", "25")};
    return camera;
}

inline QTreeWidget* RegList(QWidget* page) {
    return FindCtrl<QTreeWidget>(page, kListId);
}

inline QStringList RegRow(QWidget* page, int row) {
    return TreeRowTexts(RegList(page), row, 5);
}

inline void SelectRegRow(QWidget* page, int row) {
    QTreeWidget* list = RegList(page);
    list->clearSelection();
    list->topLevelItem(row)->setSelected(true);
    QCoreApplication::sendPostedEvents();
}

// The middle of a details cell, in the table's pixels (4 rows of 25; columns 0 and 2 120 wide).
inline QPoint RegCell(QWidget* table, int row, int column) {
    const int wide = (table->width() - 240) / 2;
    const int x[] = {60, 120 + wide / 2, 180 + wide, 240 + wide + wide / 2};
    return QPoint(x[column], row * 25 + 12);
}

// The control with that id in window itself (direct == true) or inside one
// of its children; the first when several are.
inline QWidget* RegCtrlOf(QWidget* window, int id, bool direct) {
    for (QWidget* child : window->findChildren<QWidget*>()) {
        const QVariant value = child->property("corvexaCtrlId");
        if (value.isValid() && value.toInt() == id && (child->parentWidget() == window) == direct)
            return child;
    }
    return nullptr;
}

}  // namespace nvrtest::reg
