// The unit kinds beyond the single key (an account, a network share, a clock,
// the Text-In device dialog's record, a camera registration, an encoder's
// codec group, the wizard's storage step, the rest of a page, a picker's
// cell), each run through every row of the
// save merge's outcome table against the simulated recorder that another
// client changes between the load and the save, judged on what the recorder
// holds afterwards. A row that does not fit a kind names its reason (Skips).
// The single keys of every page are the unit sweep's (unit_sweep_test.cpp).

#include <QDateTimeEdit>

#include <cstdio>
#include <map>
#include <optional>
#include <set>

#include "nvr/dialog/page_tree.h"
#include "tests/nvr/cam_man_reg_helpers.h"
#include "tests/nvr/date_time_table.h"
#include "tests/nvr/event_page_helpers.h"
#include "tests/nvr/probe_page.h"
#include "tests/nvr/share_fields.h"
#include "tests/nvr/user_page_helpers.h"

namespace unit_kinds_sweep_test {

using nvrtest::NvrRecorder;
using nvrtest::Pairs;

// The page fixture's window helpers, for the kinds.
struct Page : nvrtest::NvrPageTest {
    using NvrPageTest::Choose;
    using NvrPageTest::PressDialogButton;
    using NvrPageTest::ShownPage;
    using NvrPageTest::Type;
};

// A unit's fields; Units in the recorder's order (a slot kind's free slots included).
using Fields = std::map<std::string, std::string>;
using Units = std::vector<Fields>;

Fields RowOf(const Pairs& pairs) {
    return Fields(pairs.begin(), pairs.end());
}

Fields With(Fields row, const Fields& changes) {
    for (const auto& [field, value] : changes)
        row[field] = value;
    return row;
}

// One unit kind: how the recorder holds its units, and how a user works them on the page.
struct Kind {
    virtual ~Kind() = default;
    const char* name = "";
    int readCode = 0;
    bool slotted = true;  // units keep their slots; a list's rows close up instead
    bool wizard = false;  // a step of the setup wizard, which ends at a save that goes through
    int unit = 0;         // the unit the user works on, in Base()
    bool whole = false;   // a unit in conflict stays the user's whole (its editor shows every field)
    bool marks = true;    // the page marks a unit kept over a conflict
    int probeUnder = 0;   // the probe page stands in for this page kind
    std::string gone;     // a field of it the user leaves, missing from a read
    // Rows of the outcome table that do not fit the kind, with the reason.
    std::map<std::string, std::string> skips;

    virtual Units Base() const = 0;
    virtual Fields Free() const { return {}; }
    virtual bool IsFree(const Fields& row) const = 0;
    // The user's edit, another value in the same field(s), and another client's change beside it.
    virtual Fields Mine(const Fields& row) const = 0;
    virtual Fields Otherwise(const Fields& row) const = 0;
    virtual Fields Beside(const Fields& row) const = 0;
    // A row the user adds; another client's row of the same id in other case; another row.
    virtual Fields Added() const { return {}; }
    virtual Fields TakenId() const { return {}; }
    virtual Fields Another() const { return {}; }

    virtual Pairs Table(const Units& units) const = 0;
    virtual Units Held(const Pairs& table) const = 0;
    // The fields a save is judged on (all by default).
    virtual Fields Judged(const Fields& row) const { return row; }
    // The user's unit as the recorder holds it after a save whose read lacked the field gone: unsent.
    virtual Fields HeldWithoutGone(Fields row) const {
        row.erase(gone);
        return row;
    }

    // What the recorder needs beside the kind's table (its cameras, say).
    virtual void Prepare(NvrRecorder&) const {}
    // The recorder's units as the table, and back.
    virtual void Hold(NvrRecorder& device, const Pairs& table) const { device.SetTable(readCode, table); }
    virtual Pairs HeldTable(const NvrRecorder& device) const { return device.Held(readCode); }
    virtual void Open(QWidget* window) const = 0;
    // Runs body on the window the unit is saved from (a window of the unit's own, opened from the page).
    virtual void Within(QWidget* window, const std::function<void(QWidget*)>& body) const { body(window); }
    virtual void Apply(QWidget* window) const { Page::PressDialogButton(window, 3); }
    virtual void Edit(QWidget* window, int at, const Fields& to) const = 0;
    // Opens the unit's editor and leaves it with OK, changing nothing (a kind with no editor: nothing).
    virtual void Touch(QWidget*, int) const {}
    virtual void Remove(QWidget*, int) const {}
    virtual void Add(QWidget*, const Fields&) const {}
    // Whether the page marks the unit at as kept over a conflict.
    virtual bool Marked(QWidget* window, int at) const = 0;

    // The rows of the outcome table that delete, add or move a row; a kind that has none skips them.
    static constexpr const char* kDeleteRows[] = {"the user's delete vs a change",
                                                  "an edit vs the recorder's delete"};
    static constexpr const char* kAddRows[] = {"an added row whose id the recorder took",
                                               "an added row whose slot the recorder took",
                                               "an added row with no free slot"};
    static constexpr const char* kMoveRows[] = {"a row inserted before the user's",
                                                "the row before the user's deleted"};
    template <size_t N>
    void SkipRows(const char* const (&rows)[N], const std::string& reason) {
        for (const char* row : rows)
            skips[row] = reason;
    }
    // Units fixed in number and place: none is deleted, added or moved.
    void Fixed(const std::string& why, const char* deleted, const char* added, const char* moves) {
        SkipRows(kDeleteRows, why + deleted);
        SkipRows(kAddRows, why + added);
        SkipRows(kMoveRows, why + moves);
    }

    // The keys of "<prefix><n>_<field>" slots, and back.
    static Pairs SlotTable(const std::string& prefix, const Units& units) {
        Pairs pairs;
        for (size_t i = 0; i < units.size(); ++i)
            for (const auto& [field, value] : units[i])
                pairs.emplace_back(prefix + std::to_string(i + 1) + "_" + field, value);
        return pairs;
    }
    static Units SlotUnits(const std::string& prefix, const Pairs& table) {
        Units units;
        for (const auto& [key, value] : table) {
            const size_t bar = key.find('_');
            if (key.rfind(prefix, 0) != 0 || bar == std::string::npos || bar == prefix.size() ||
                key.find_first_not_of("0123456789", prefix.size()) != bar)
                continue;
            const size_t n = std::stoul(key.substr(prefix.size(), bar - prefix.size()));
            if (units.size() < n) units.resize(n);
            units[n - 1][key.substr(bar + 1)] = value;
        }
        return units;
    }
};

// The User page's ten slots: an account is id, password, level and rights, matched by slot;
// an added one takes a slot free on the recorder, its id compared without case as the page's check does.
struct AccountKind : Kind {
    AccountKind() {
        name = "account";
        readCode = 1050200;
        whole = true;
        unit = 3;
        gone = "backup_enable";
    }
    static Fields Account(const std::string& id, const std::string& pw, const std::string& level) {
        return {{"id", id},          {"pw", pw},
                {"level", level},    {"playback_enable", "0"},
                {"ptz_enable", "0"}, {"backup_enable", "0"}};
    }
    Units Base() const override {
        Units units(10, Free());
        units[0] = With(Account("admin", "1234", "3"), {{"playback_enable", "1"}, {"ptz_enable", "1"}});
        units[1] = Account("op1", "op", "2");
        units[3] = Account("op2", "x2", "2");
        return units;
    }
    Fields Free() const override { return Account("", "", "1"); }
    bool IsFree(const Fields& row) const override { return row.at("id").empty(); }
    Fields Mine(const Fields& row) const override { return With(row, {{"pw", "mine"}}); }
    Fields Otherwise(const Fields& row) const override { return With(row, {{"pw", "theirs"}}); }
    Fields Beside(const Fields& row) const override { return With(row, {{"backup_enable", "1"}}); }
    Fields Added() const override { return Account("new1", "pw", "1"); }
    Fields TakenId() const override { return Account("NEW1", "x", "2"); }
    Fields Another() const override { return Account("other", "o", "1"); }
    Pairs Table(const Units& units) const override { return SlotTable("user", units); }
    Units Held(const Pairs& table) const override { return SlotUnits("user", table); }

    void Open(QWidget* window) const override { Page::Choose(window, "User"); }
    void Edit(QWidget* window, int at, const Fields& to) const override {
        using namespace nvrtest::users;
        SelectUserRow(Page::ShownPage(window), at);
        const QString pw = QString::fromStdString(to.at("pw"));
        WithDialog(window, Page::ShownPage(window), 2, [pw](QWidget* d) { TypeUser(d, QString(), pw, pw); });
    }
    void Remove(QWidget* window, int at) const override {
        nvrtest::users::SelectUserRow(Page::ShownPage(window), at);
        nvrtest::ClickCtrl(Page::ShownPage(window), 3);
    }
    void Add(QWidget* window, const Fields& row) const override {
        const QString id = QString::fromStdString(row.at("id"));
        const QString pw = QString::fromStdString(row.at("pw"));
        nvrtest::users::WithDialog(window, Page::ShownPage(window), 1,
                                   [id, pw](QWidget* d) { nvrtest::users::TypeUser(d, id, pw, pw); });
    }
    bool Marked(QWidget* window, int at) const override {
        return nvrtest::users::UserRow(Page::ShownPage(window), at)[0].endsWith(" *");
    }
};

// Record > Storage: a network share is its address, path, account and password, matched by its name in
// the list; the list closes up where a storage goes.
struct ShareKind : Kind {
    ShareKind() {
        name = "share";
        readCode = nvrtest::storage::kListRead;
        slotted = false;
        unit = 1;
        gone = "id";
        skips["an added row with no free slot"] =
            "a storage list has no slots: a list of 100 refuses the add at once (storage_page_test)";
    }
    static Fields Share(const std::string& name, const std::string& address, const std::string& path) {
        return RowOf(nvrtest::storage::ShareFields(name, "1", address, path));
    }
    Units Base() const override { return {Share("a", "10.0.0.5", "ra"), Share("b", "10.0.0.6", "rb")}; }
    bool IsFree(const Fields&) const override { return false; }
    Fields Mine(const Fields& row) const override { return With(row, {{"pw", "mine"}}); }
    Fields Otherwise(const Fields& row) const override { return With(row, {{"pw", "theirs"}}); }
    Fields Beside(const Fields& row) const override { return With(row, {{"path", "rb2"}}); }
    // The page names a share it adds after the list's length.
    Fields Added() const override {
        return With(Share("nas3", "10.0.0.9", "new"), {{"model", "m"}, {"id", "u"}, {"pw", "p"}});
    }
    Fields TakenId() const override { return Share("Other-NAS", "10.0.0.9", "NEW"); }
    Fields Another() const override { return Share("Other-NAS", "10.0.0.8", "other"); }
    Pairs Table(const Units& units) const override {
        std::vector<Pairs> storages;
        for (const Fields& row : units)
            storages.emplace_back(row.begin(), row.end());
        return nvrtest::storage::StorageTable(storages);
    }
    Units Held(const Pairs& table) const override { return SlotUnits("storage", table); }
    // A save names every share whole (the recorder takes an unnamed field as empty): the field the
    // read lacked goes as the page loaded it.
    Fields HeldWithoutGone(Fields row) const override { return row; }
    Fields Judged(const Fields& row) const override {
        Fields judged;
        for (const auto& [key, value] : nvrtest::SentShareFields(Pairs(row.begin(), row.end())))
            judged[key] = value;
        return judged;
    }

    void Open(QWidget* window) const override { Page::Choose(window, "Storage"); }
    void Edit(QWidget* window, int at, const Fields& to) const override {
        using namespace nvrtest::storage;
        SelectRow(Page::ShownPage(window), at);
        Page::Type(Page::ShownPage(window), kPasswordEdit, QString::fromStdString(to.at("pw")));
        nvrtest::ClickCtrl(Page::ShownPage(window), kChangeButton);
    }
    void Remove(QWidget* window, int at) const override {
        nvrtest::storage::SelectRow(Page::ShownPage(window), at);
        nvrtest::ClickCtrl(Page::ShownPage(window), nvrtest::storage::kRemoveButton);
    }
    void Add(QWidget* window, const Fields& row) const override {
        const auto text = [&row](const char* field) { return QString::fromStdString(row.at(field)); };
        nvrtest::storage::TypeShare(Page::ShownPage(window), text("model"), text("address"), text("path"),
                                    text("id"), text("pw"));
        nvrtest::ClickCtrl(Page::ShownPage(window), nvrtest::storage::kAddButton);
    }
    bool Marked(QWidget* window, int at) const override {
        return nvrtest::storage::RowTexts(Page::ShownPage(window), at).value(0).endsWith(" *");
    }
};

// The setup wizard's storage step: the Storage page's shares, saved by Finish.
struct WizardShareKind : ShareKind {
    WizardShareKind() {
        name = "wizard_share";
        wizard = true;
    }
    void Prepare(NvrRecorder& device) const override { device.state["any_read"] = true; }
    void Open(QWidget* window) const override {
        for (int step = 0; step < 3; ++step)
            Page::PressDialogButton(window, 2);
        ASSERT_STREQ(Page::ShownPage(window)->metaObject()->className(), "nvr::CRecFormat");
    }
};

// System > Date/Time: the clock (its mode, date and time) is one unit among the page's single keys.
struct ClockKind : Kind {
    ClockKind() {
        name = "clock";
        readCode = 1050300;
        whole = true;
        gone = "tsyncmode";
        Fixed("the recorder has one clock: ", "it is never deleted", "none is added",
              "no row comes before it");
    }
    Units Base() const override {
        return {
            RowOf(nvrtest::DateTimeTable({{"tsyncmode", "0"}, {"dt", "2025-01-02"}, {"tm", "03:04:05"}}))};
    }
    bool IsFree(const Fields&) const override { return false; }
    Fields Mine(const Fields& row) const override {
        return With(row, {{"dt", "2027-01-02"}, {"tm", "03:04:05"}});
    }
    Fields Otherwise(const Fields& row) const override {
        return With(row, {{"dt", "2031-01-01"}, {"tm", "01:02:03"}});
    }
    // Switched to NTP, which set the clock.
    Fields Beside(const Fields& row) const override {
        return With(row, {{"tsyncmode", "2"}, {"dt", "2030-06-07"}, {"tm", "10:00:00"}});
    }
    Pairs Table(const Units& units) const override {
        // In the reply's order.
        Pairs pairs;
        for (const auto& [key, value] : nvrtest::DateTimeTable())
            if (const auto held = units[0].find(key); held != units[0].end())
                pairs.emplace_back(key, held->second);
        return pairs;
    }
    Units Held(const Pairs& table) const override { return {RowOf(table)}; }

    void Open(QWidget* window) const override { Page::Choose(window, "Date / Time"); }
    void Edit(QWidget* window, int, const Fields& to) const override {
        const QDateTime at = QDateTime::fromString(QString::fromStdString(to.at("dt") + " " + to.at("tm")),
                                                   "yyyy-MM-dd HH:mm:ss");
        nvrtest::FindCtrl<QDateTimeEdit>(Page::ShownPage(window), 1049)->setDateTime(at);
    }
    // The clock group's caption ("- Clock *").
    bool Marked(QWidget* window, int) const override {
        for (const QString& text : nvrtest::DrawnTexts(Page::ShownPage(window)))
            if (text.startsWith("- ") && text.endsWith(" *")) return true;
        return false;
    }
};

// Event > Text-In: the device dialog's record of an input (device, serial settings, text markers) is one
// unit; the sixteen inputs are fixed.
struct TextInKind : Kind {
    TextInKind() {
        name = "text_in_record";
        readCode = 1030500;
        gone = "ignore";
        Fixed("sixteen fixed inputs: ", "none is deleted", "none is added", "none moves");
    }
    Units Base() const override {
        Units units;
        for (int i = 1; i <= 16; ++i)
            units.push_back({{"enable", "1"},
                             {"dwell", "10"},
                             {"type", "1"},
                             {"index", "1"},
                             {"act", "11|"},
                             {"rec", std::to_string(i) + "|"}});
        // The list positions as the recorder writes them: "08" is the list's second row.
        units[0] = With(units[0], {{"baudrate", "03"},
                                   {"databit", "08"},
                                   {"stopbit", "01"},
                                   {"parity", "02"},
                                   {"port", "10001"},
                                   {"protocol", "1"},
                                   {"start", "s1"},
                                   {"end", "e1"},
                                   {"delimiter", "d1"},
                                   {"ignore", "i1"}});
        return units;
    }
    bool IsFree(const Fields&) const override { return false; }
    Fields Mine(const Fields& row) const override { return With(row, {{"start", "s2"}}); }
    Fields Otherwise(const Fields& row) const override { return With(row, {{"start", "s3"}}); }
    Fields Beside(const Fields& row) const override { return With(row, {{"stopbit", "02"}}); }
    Pairs Table(const Units& units) const override { return SlotTable("textin", units); }
    Units Held(const Pairs& table) const override { return SlotUnits("textin", table); }

    void Open(QWidget* window) const override { Page::Choose(window, "Text-In"); }
    static void InDialog(QWidget* window, int at, std::function<void(QWidget*)> script) {
        QWidget* page = Page::ShownPage(window);
        nvrtest::WithPicker(page, nvrtest::EventTable(page), at + 1, 3, [script](QWidget* dialog) {
            script(dialog);
            nvrtest::ClickCtrl(dialog, 1);
        });
    }
    void Edit(QWidget* window, int at, const Fields& to) const override {
        InDialog(window, at, [&to](QWidget* dialog) {
            Page::Type(dialog, 1012, QString::fromStdString(to.at("start")));
        });
    }
    void Touch(QWidget* window, int at) const override {
        InDialog(window, at, [](QWidget*) {});
    }
    // The input's number ("01 *").
    bool Marked(QWidget* window, int at) const override {
        return nvrtest::CellText(nvrtest::EventTable(Page::ShownPage(window)), at + 1, 0).endsWith(" *");
    }
};

// Camera > Camera Registration: a channel's registration (name, address, port, account, profile) is one
// unit, matched by its channel; cameras are registered by the search, not added on this page.
struct RegistrationKind : Kind {
    RegistrationKind() {
        name = "registration";
        readCode = nvrtest::reg::kRegRead;
        whole = true;
        unit = 2;
        gone = "user";
        SkipRows(kAddRows, "a camera is registered by the camera search, not added on this page");
    }
    static Fields Channel(const std::optional<nvrtest::reg::RegSlot>& slot) {
        std::array<std::optional<nvrtest::reg::RegSlot>, 32> one;
        one[0] = slot;
        return SlotUnits("ch", nvrtest::reg::RegTable(one))[0];
    }
    Units Base() const override {
        Units units(32, Free());
        units[0] = Channel(nvrtest::reg::Cam("Door", "127.0.0.21"));
        units[2] = Channel(nvrtest::reg::Cam("Hall", "127.0.0.23"));
        return units;
    }
    Fields Free() const override { return Channel(std::nullopt); }
    bool IsFree(const Fields& row) const override { return row.at("address").empty(); }
    Fields Mine(const Fields& row) const override { return With(row, {{"port", "8080"}}); }
    Fields Otherwise(const Fields& row) const override { return With(row, {{"port", "9090"}}); }
    Fields Beside(const Fields& row) const override { return With(row, {{"address", "127.0.0.29"}}); }
    Fields Another() const override { return Channel(nvrtest::reg::Cam("Gate", "127.0.0.24")); }
    // In the recorder's order: channel by channel, each channel's keys as RegTable has them.
    Pairs Table(const Units& units) const override {
        Pairs pairs;
        for (size_t i = 0; i < units.size(); ++i)
            for (const auto& [key, value] : nvrtest::reg::RegTable({}))
                if (key.rfind("ch1_", 0) == 0)
                    if (const auto held = units[i].find(key.substr(4)); held != units[i].end())
                        pairs.emplace_back("ch" + std::to_string(i + 1) + "_" + held->first, held->second);
        return pairs;
    }
    Units Held(const Pairs& table) const override { return SlotUnits("ch", table); }
    // The write carries a freed channel's protocol in the page's free form; "accessible" is the recorder's.
    Fields Judged(const Fields& row) const override {
        Fields judged = row;
        judged.erase("protocol");
        judged.erase("accessible");
        return judged;
    }
    void Prepare(NvrRecorder& device) const override {
        EasyInstallOff(device);
        for (const char* address : {"127.0.0.21", "127.0.0.23"})
            nvrtest::AddCamera(device, nvrtest::reg::RegCamera(nvrtest::reg::Cam("", address)));
    }

    static void EasyInstallOff(NvrRecorder& device) {
        device.state["config"] = QString("total_ch=16\r\n");
        device.SetTable(
            nvrtest::reg::kEasyRead,
            {{"enable", "0"}, {"user", "a"}, {"password", "b"}, {"location_enable", "0"}, {"location", ""}});
    }
    void Open(QWidget* window) const override { Page::Choose(window, "Camera Registration"); }
    void Edit(QWidget* window, int at, const Fields& to) const override {
        QWidget* page = Page::ShownPage(window);
        nvrtest::reg::SelectRegRow(page, at);
        QWidget* table = nvrtest::TableOf(page);
        nvrtest::TypeCell(table, nvrtest::reg::RegCell(table, 2, 3), QString::fromStdString(to.at("port")));
    }
    void Touch(QWidget* window, int at) const override {
        nvrtest::reg::SelectRegRow(Page::ShownPage(window), at);
    }
    void Remove(QWidget* window, int at) const override {
        nvrtest::reg::SelectRegRow(Page::ShownPage(window), at);
        nvrtest::ClickCtrl(Page::ShownPage(window), 3);
    }
    bool Marked(QWidget* window, int at) const override {
        return nvrtest::reg::RegRow(Page::ShownPage(window), at).value(0).endsWith(" *");
    }
};

// A camera's video encoder, from the Camera Registration page's camera window: its codec, resolution and
// frame rate are one group (quality and bit rate keys of their own); the camera's encoders are fixed.
struct EncoderKind : Kind {
    EncoderKind() {
        name = "encoder_group";
        whole = true;
        gone = "quality";
        Fixed("a camera's encoders are fixed: ", "none is deleted", "none is added",
              "matched by token, none moves");
    }
    static constexpr int kEncoderList = 1055;
    static constexpr int kFrameRateList = 1060;
    Units Base() const override {
        return {RowOf(nvrtest::VideoEncoderEntry("VE1", "Main", "3", "25")),
                RowOf(nvrtest::VideoEncoderEntry("VE2", "Sub", "3", "25"))};
    }
    bool IsFree(const Fields&) const override { return false; }
    Fields Mine(const Fields& row) const override { return With(row, {{"framerate", "23"}}); }
    Fields Otherwise(const Fields& row) const override { return With(row, {{"framerate", "15"}}); }
    Fields Beside(const Fields& row) const override { return With(row, {{"resolution", "1920x1080"}}); }
    // Each encoder's fields in the camera's order.
    Pairs Table(const Units& units) const override {
        Pairs pairs;
        for (size_t i = 0; i < units.size(); ++i)
            for (const auto& [key, value] : nvrtest::VideoEncoderEntry("", "", "", ""))
                if (const auto held = units[i].find(key); held != units[i].end())
                    pairs.emplace_back("ve" + std::to_string(i + 1) + "_" + key, held->second);
        return pairs;
    }
    Units Held(const Pairs& table) const override { return SlotUnits("ve", table); }
    void Hold(NvrRecorder& device, const Pairs& table) const override {
        nvrtest::FakeCamera camera;
        camera.videoSources = {nvrtest::TokenEntry("VS1", "Lens")};
        for (const Fields& encoder : Held(table))
            camera.videoEncoders.push_back(Table({encoder}));
        for (Pairs& encoder : camera.videoEncoders)
            for (auto& [key, value] : encoder)
                key = key.substr(key.find('_') + 1);
        device.state["cameras"] = QJsonArray();
        nvrtest::AddCamera(device, camera);
    }
    Pairs HeldTable(const NvrRecorder& device) const override {
        Pairs pairs;
        const QJsonArray encoders = device.HeldCameras()[0].toObject()["video_encoders"].toArray();
        for (int n = 0; n < encoders.size(); ++n)
            for (const QJsonValue pair : encoders[n].toArray())
                pairs.emplace_back("ve" + std::to_string(n + 1) + "_" + pair[0].toString().toStdString(),
                                   pair[1].toString().toStdString());
        return pairs;
    }
    void Prepare(NvrRecorder& device) const override {
        std::array<std::optional<nvrtest::reg::RegSlot>, 32> cams;
        cams[0] = nvrtest::reg::Cam("Door", "127.0.0.21");
        device.SetTable(nvrtest::reg::kRegRead, nvrtest::reg::RegTable(cams));
        RegistrationKind::EasyInstallOff(device);
    }

    void Open(QWidget* window) const override { Page::Choose(window, "Camera Registration"); }
    // The camera window of channel 1, on its Video tab.
    void Within(QWidget* window, const std::function<void(QWidget*)>& body) const override {
        QWidget* page = Page::ShownPage(window);
        nvrtest::reg::SelectRegRow(page, 0);
        bool opened = false;
        nvrtest::WhenModalOtherThan(window, [&](QWidget* dialog) {
            opened = true;
            nvrtest::ClickWidget(nvrtest::reg::RegCtrlOf(dialog, 1, true));
            body(dialog);
            // No early return: the window must reach its close button, or the test would wait on it.
            if (QWidget* close = nvrtest::reg::RegCtrlOf(dialog, 4, false)) nvrtest::ClickWidget(close);
        });
        nvrtest::ClickCtrl(page, 2);
        EXPECT_TRUE(opened) << "no camera window";
    }
    void Apply(QWidget* dialog) const override {
        nvrtest::ClickWidget(nvrtest::reg::RegCtrlOf(dialog, 5, true));
    }
    static QWidget* Tab(QWidget* dialog) {
        for (QWidget* child : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child->isVisible() && child->geometry().topLeft() == QPoint(170, 40)) return child;
        return nullptr;
    }
    void Edit(QWidget* dialog, int, const Fields& to) const override {
        nvrtest::Pick(Tab(dialog), kFrameRateList, std::stoi(to.at("framerate")) - 1);
    }
    // The encoder's token in the tab's list ("VE1 *").
    bool Marked(QWidget* dialog, int at) const override {
        return nvrtest::ListRows(Tab(dialog), kEncoderList).value(at).endsWith(" *");
    }
};

// Event > Camera Alarm: a channel's action cell is one key, edited in a picker that offers three of its
// codes (two alarm outputs); a code the picker does not offer stays, and one the recorder changed there is
// a change of the key.
struct PickerCellKind : Kind {
    PickerCellKind() {
        name = "picker_cell";
        readCode = 1030100;
        gone = "dwell";
        whole = true;
        marks = false;
        Fixed("sixteen fixed channels: ", "none is deleted", "none is added", "none moves");
    }
    Units Base() const override {
        return Units(16, {{"enable", "1"}, {"dwell", "5"}, {"act", "1|2|3|4|5|"}, {"rec", "1|"}});
    }
    bool IsFree(const Fields&) const override { return false; }
    // Beep ticked.
    Fields Mine(const Fields& row) const override { return With(row, {{"act", "1|2|3|4|5|11|"}}); }
    Fields Otherwise(const Fields& row) const override { return With(row, {{"act", "1|2|"}}); }
    // A code the picker does not offer.
    Fields Beside(const Fields& row) const override { return With(row, {{"act", "1|2|3|4|6|"}}); }
    Pairs Table(const Units& units) const override {
        Pairs pairs;
        for (size_t i = 0; i < units.size(); ++i)
            for (const char* field : {"enable", "dwell", "act", "rec"})
                if (const auto held = units[i].find(field); held != units[i].end())
                    pairs.emplace_back("ch" + std::to_string(i + 1) + "_alarm_" + field, held->second);
        return pairs;
    }
    Units Held(const Pairs& table) const override {
        Pairs plain = table;
        for (auto& [key, value] : plain)
            if (const size_t at = key.find("_alarm_"); at != std::string::npos) key.erase(at, 6);
        return SlotUnits("ch", plain);
    }
    void Open(QWidget* window) const override { Page::Choose(window, "Alarm"); }
    void Edit(QWidget* window, int at, const Fields&) const override {
        QWidget* page = Page::ShownPage(window);
        nvrtest::WithPicker(page, nvrtest::EventTable(page), at + 1, 3, [](QWidget* picker) {
            nvrtest::ClickCtrl(picker, 14);
            nvrtest::ClickCtrl(picker, 1);
        });
    }
    bool Marked(QWidget*, int) const override { return false; }
};

// The rest of the page: every key a page renders that no declared unit holds is one unit. The probe page
// renders two keys and declares none.
struct RestOfPageKind : Kind {
    RestOfPageKind() {
        name = "rest_of_page";
        readCode = nvrprobe::kReadCode;
        gone = "title";
        marks = false;
        probeUnder = nvr::kPageDateTime;
        Fixed("one page of two keys: ", "none is deleted", "none is added", "none moves");
    }
    Units Base() const override { return {{{"name", "Lobby"}, {"title", "Hall"}}}; }
    bool IsFree(const Fields&) const override { return false; }
    Fields Mine(const Fields& row) const override { return With(row, {{"name", "Dock"}}); }
    Fields Otherwise(const Fields& row) const override { return With(row, {{"name", "Yard"}}); }
    Fields Beside(const Fields& row) const override { return With(row, {{"title", "Gate"}}); }
    Pairs Table(const Units& units) const override { return Pairs(units[0].begin(), units[0].end()); }
    Units Held(const Pairs& table) const override { return {RowOf(table)}; }
    void Open(QWidget* window) const override { Page::Choose(window, "Date / Time"); }
    void Edit(QWidget* window, int, const Fields& to) const override {
        Page::Type(Page::ShownPage(window), nvrprobe::kEditId, QString::fromStdString(to.at("name")));
    }
    bool Marked(QWidget*, int) const override { return false; }
};

const std::vector<const Kind*>& Kinds() {
    static const AccountKind account;
    static const ShareKind share;
    static const ClockKind clock;
    static const TextInKind textIn;
    static const RegistrationKind registration;
    static const EncoderKind encoder;
    static const WizardShareKind wizardShare;
    static const RestOfPageKind restOfPage;
    static const PickerCellKind pickerCell;
    static const std::vector<const Kind*> kinds = {
        &account, &share, &clock, &textIn, &registration, &encoder, &wizardShare, &restOfPage, &pickerCell};
    return kinds;
}

// One row of the outcome table, as another client's change, the user's work and what the recorder holds.
struct Outcome {
    Outcome(std::string name_, Units theirs_, std::function<void(QWidget*)> user_, Units held_)
        : name(std::move(name_)),
          theirs(std::move(theirs_)),
          user(std::move(user_)),
          held(std::move(held_)) {}
    // A conflict: held after the first Apply, after the second, and the user's next step (or none).
    Outcome Conflicting(Units after, std::function<void(QWidget*)> next, int marked) && {
        conflict = true;
        heldAfter = std::move(after);
        goOn = std::move(next);
        markedAt = marked;
        return std::move(*this);
    }

    std::string name;
    Units theirs;                        // the recorder after the load
    std::function<void(QWidget*)> user;  // the user's work before Apply
    Units held;                          // after the Apply
    bool conflict = false;               // told and marked; nothing written
    std::optional<Units> heldAfter;      // after a second Apply (the user's unit over theirs)
    std::function<void(QWidget*)> goOn;  // after a conflict: the user's next step, then Apply writes theirs
    int markedAt = -1;
    std::string missing;  // a field of the user's unit the read lacks
    int at = -1;          // the user's unit in held (-1: where it was; -2: no second untouched Apply)
    int lead = nvr::kConflictString;  // what the conflict's text begins with: what the user can do
};

class UnitKindsSweep : public nvrtest::NvrPageTest, public ::testing::WithParamInterface<size_t> {
protected:
    void SetUp() override {
        NvrPageTest::SetUp();
        // The clock stands still unless the recorder's changes move it: a save is judged on its texts.
        ASSERT_TRUE(
            HoldClockAt(QDateTime(QDate(2026, 12, 14), QTime(10, 20, 30), Qt::UTC).toSecsSinceEpoch()));
    }

    const Kind& kind() const { return *Kinds()[GetParam()]; }

    // Where an added row goes in units: the first free slot, or the list's end.
    int FreeAt(const Units& units, int from = 0) const {
        if (!kind().slotted) return static_cast<int>(units.size());
        for (int i = from; i < static_cast<int>(units.size()); ++i)
            if (kind().IsFree(units[i])) return i;
        return -1;
    }
    Units Put(Units units, int at, const Fields& row) const {
        if (at == static_cast<int>(units.size()))
            units.push_back(row);
        else
            units[at] = row;
        return units;
    }
    Units Drop(Units units, int at) const {
        if (kind().slotted)
            units[at] = kind().Free();
        else
            units.erase(units.begin() + at);
        return units;
    }

    // The rows of the outcome table for the kind, but those it skips.
    std::vector<Outcome> Outcomes() const {
        const Kind& k = kind();
        const Units base = k.Base();
        const int u = k.unit;
        const Fields mine = k.Mine(base[u]);
        const auto edit = [&k, u, mine](QWidget* w) { k.Edit(w, u, mine); };
        const auto touch = [&k, u](QWidget* w) { k.Touch(w, u); };
        const auto add = [&k](QWidget* w) { k.Add(w, k.Added()); };
        // The row the user added, where the page shows it once the conflict took theirs.
        const auto removeAdded = [this](const Units& theirs) {
            const int at = kind().slotted ? FreeAt(kind().Base()) : FreeAt(theirs);
            return [this, at](QWidget* w) { kind().Remove(w, at); };
        };
        std::vector<Outcome> rows;
        const auto row = [&](Outcome o) {
            if (k.skips.count(o.name) == 0) rows.push_back(std::move(o));
        };
        const auto fits = [&k](const char* name) { return k.skips.count(name) == 0; };
        row(Outcome("the user alone", base, edit, Put(base, u, mine)));
        const Units beside = Put(base, u, k.Beside(base[u]));
        row(Outcome("the recorder alone", beside, touch, beside));
        const Units otherwise = Put(base, u, k.Otherwise(base[u]));
        row(Outcome("the recorder alone, in the field the user would edit", otherwise, touch, otherwise));
        row(Outcome("both the same", Put(base, u, mine), edit, Put(base, u, mine)));
        // After a conflict the page shows theirs where the user did not edit (a unit whose editor shows
        // every field stays the user's whole), and the next Apply writes that.
        const auto mineOver = [this, &k, u, mine](const Units& theirs) {
            return Put(theirs, u, k.whole ? mine : k.Mine(theirs[u]));
        };
        row(Outcome("both otherwise, in the field the user changed", otherwise, edit, otherwise)
                .Conflicting(mineOver(otherwise), nullptr, u));
        row(Outcome("a field the user left changed by the recorder", beside, edit, beside)
                .Conflicting(mineOver(beside), nullptr, u));
        if (fits("the user's delete vs a change")) {
            row(Outcome(
                    "the user's delete vs a change", beside, [&k, u](QWidget* w) { k.Remove(w, u); }, beside)
                    .Conflicting(Drop(beside, u), nullptr, k.slotted ? u : -1));
        }
        if (fits("an edit vs the recorder's delete")) {
            const Units deleted = Drop(base, u);
            const int at = k.slotted ? u : FreeAt(deleted);
            row(Outcome("an edit vs the recorder's delete", deleted, edit, deleted)
                    .Conflicting(Put(deleted, at, mine), nullptr, at));
        }
        if (fits("an added row whose id the recorder took")) {
            const Units taken = Put(base, FreeAt(base), k.TakenId());
            Outcome o = Outcome("an added row whose id the recorder took", taken, add, taken)
                            .Conflicting(taken, removeAdded(taken), k.slotted ? FreeAt(base) : FreeAt(taken));
            o.lead = nvr::kIdTakenString;
            row(std::move(o));
        }
        if (fits("an added row whose slot the recorder took")) {
            const int addedAt = FreeAt(base);
            const Units another = Put(base, addedAt, k.Another());
            row(Outcome("an added row whose slot the recorder took", another, add,
                        Put(another, FreeAt(another, addedAt), k.Added())));
        }
        if (fits("an added row with no free slot")) {
            Units full = base;
            for (int at = FreeAt(full); at >= 0; at = FreeAt(full))
                full[at] = With(k.Another(), {{"id", "full" + std::to_string(at)}});
            Outcome o = Outcome("an added row with no free slot", full, add, full)
                            .Conflicting(full, removeAdded(full), FreeAt(base));
            o.lead = nvr::kNoFreeSlotString;
            row(std::move(o));
        }
        if (fits("a row inserted before the user's")) {
            // A slot kind's free slot before the user's filled; a list's row inserted before it.
            Units inserted = base;
            int at = u;
            if (k.slotted) {
                const int before = FreeAt(base);
                EXPECT_TRUE(before >= 0 && before < u) << "no free slot before the user's";
                if (before >= 0 && before < u) inserted[before] = k.Another();
            } else {
                inserted.insert(inserted.begin() + u, k.Another());
                at = u + 1;
            }
            Outcome o{"a row inserted before the user's", inserted, edit, Put(inserted, at, mine)};
            o.at = at;
            row(o);
        }
        if (fits("the row before the user's deleted")) {
            int before = u - 1;
            while (before > 0 && k.IsFree(base[before]))
                --before;
            const Units dropped = Drop(base, before);
            const int at = k.slotted ? u : u - 1;
            Outcome o{"the row before the user's deleted", dropped, edit, Put(dropped, at, mine)};
            o.at = at;
            row(o);
        }
        Outcome gone{"a key missing from the read", base, edit, Put(base, u, mine)};
        gone.missing = k.gone;
        gone.held[u] = k.HeldWithoutGone(gone.held[u]);
        gone.at = -2;
        row(gone);
        return rows;
    }

    Pairs TableOf(const Units& units, const std::string& missing = "") const {
        Pairs pairs = kind().Table(units);
        if (!missing.empty()) {
            const Pairs unitKeys = kind().Table(Units(kind().unit + 1, Fields{{missing, ""}}));
            std::erase_if(pairs, [&](const auto& pair) { return pair.first == unitKeys.back().first; });
        }
        return pairs;
    }
    Units Judged(const Units& units) const {
        Units judged;
        for (const Fields& row : units)
            judged.push_back(kind().Judged(row));
        return judged;
    }
    void ExpectHeld(const NvrRecorder& device, const Units& want, const char* when) {
        EXPECT_EQ(Judged(kind().Held(kind().HeldTable(device))), Judged(want)) << when;
    }
    // Conflicts told, and whether each began with lead.
    int Told(int lead = nvr::kConflictString) const {
        int told = 0;
        for (const QString& text : PromptTexts())
            for (int id : {nvr::kConflictString, nvr::kNoFreeSlotString, nvr::kIdTakenString})
                if (text.startsWith(Text(id))) {
                    ++told;
                    EXPECT_EQ(id, lead) << text.toStdString();
                }
        return told;
    }

    void Run(const Outcome& o) {
        SCOPED_TRACE(o.name);
        prompts.clear();
        NvrRecorder device;
        device.SetAccount(nvrtest::kNvrUser, nvrtest::kNvrPassword);
        kind().Hold(device, kind().Table(kind().Base()));
        kind().Prepare(device);
        device.Start();
        useProbePage(kind().probeUnder);
        const auto session = [&](QWidget* setup) {
            kind().Open(setup);
            ASSERT_NE(ShownPage(setup), nullptr);
            kind().Within(setup, [&](QWidget* window) { Work(device, o, window); });
        };
        if (kind().wizard)
            RunWizardOn(device, session);
        else
            RunSetupOn(device, session);
    }
    void Work(NvrRecorder& device, const Outcome& o, QWidget* window) {
        const Kind& k = kind();
        k.Hold(device, TableOf(o.theirs, o.missing));
        device.Update();
        o.user(window);
        k.Apply(window);
        ExpectHeld(device, o.held, "after the Apply");
        EXPECT_EQ(Told(o.lead), o.conflict ? 1 : 0) << PromptTexts().join(" | ").toStdString();
        if (o.conflict && o.markedAt >= 0 && k.marks) {
            EXPECT_TRUE(k.Marked(window, o.markedAt)) << "the unit kept over the conflict is not marked";
        }
        if (o.heldAfter) {
            k.Apply(window);
            ExpectHeld(device, *o.heldAfter, "after a second Apply");
            if (o.conflict && o.markedAt >= 0 && k.marks && *o.heldAfter != o.held) {
                EXPECT_FALSE(k.Marked(window, o.markedAt))
                    << "the mark outlived the Apply that wrote the unit";
            }
        }
        if (o.goOn) {
            prompts.clear();
            o.goOn(window);
            k.Apply(window);
            ExpectHeld(device, o.theirs, "after the user went on");
            EXPECT_EQ(Told(), 0) << "told again after the user went on";
        }
        // Another client's later change: a second untouched Apply writes nothing of the page's (the
        // wizard has ended).
        const int at = o.at == -1 ? k.unit : o.at;
        if (!o.conflict && at >= 0 && !k.wizard) {
            const Units later = Put(o.held, at, k.Otherwise(o.held[at]));
            prompts.clear();
            k.Hold(device, k.Table(later));
            device.Update();
            k.Apply(window);
            ExpectHeld(device, later, "after a second untouched Apply");
            EXPECT_EQ(Told(), 0);
        }
    }
};

TEST_P(UnitKindsSweep, EveryRowOfTheOutcomeTable) {
    for (const auto& [row, reason] : kind().skips)
        std::printf("%s: \"%s\" does not apply: %s\n", kind().name, row.c_str(), reason.c_str());
    const std::vector<Outcome> outcomes = Outcomes();
    for (const Outcome& o : outcomes)
        Run(o);
    std::printf("%s: %zu rows run\n", kind().name, outcomes.size());
}

INSTANTIATE_TEST_SUITE_P(Kinds, UnitKindsSweep, ::testing::Range<size_t>(0, Kinds().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             return std::string(Kinds()[info.param]->name);
                         });

}  // namespace unit_kinds_sweep_test
