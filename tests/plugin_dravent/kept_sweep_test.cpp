// Every page of the Dravent window, generated from the window's own page
// table: each value of the device state the page's untouched save writes is
// given in turn each variant of the shared catalogue its ONVIF type can carry
// (and a list each length variant), the page reads the device again, Save is
// pressed without an edit, and the state is as it was, or, when the page
// refused the value, Save wrote nothing. Then one edit changes its value alone.
// Last, another client changes every number and switch of those parts after
// the load: an untouched save keeps them, and the edit changes its own value
// alone over them, or, in a unit another client changed too, is told and
// written by a second save. A second test takes each outcome of a save by
// unit in turn on the device's state.
// One device and one window serve every variant of a page: the running device
// takes each variant and the window's "Reset" reads it. Before each untouched
// save the focus passes through every control: moving it is not an edit.

#include "plugin/dravent/audio_page.h"
#include "plugin/dravent/dravent_main_dialog.h"
#include "plugin/dravent/imaging_page.h"
#include "plugin/dravent/page_units.h"
#include "plugin/dravent/video_page.h"
#include "tests/plugin_dravent/device_state.h"
#include "tests/plugin_dravent/dravent_fixture.h"
#include "tests/plugin_framework/failure_sweep.h"
#include "tests/support/kept_variants.h"
#include "tests/ui/focus_pass.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace kept_sweep_test {

using draventtest::Changes;
using draventtest::Diff;
using draventtest::Flatten;

// The text of the first element of that local name in a request body.
std::string ElementText(const std::string& body, const std::string& name) {
    std::smatch found;
    const std::regex element("<(?:\\w+:)?" + name + ">\\s*([^<]*?)\\s*<");
    return std::regex_search(body, found, element) ? found[1].str() : std::string();
}

// The part of the device's state a write carries whole, "" for a write the sweep cannot place.
std::string CarriedPart(const onvifla::Seen& write) {
    const std::string& a = write.action;
    if (a == "SetVideoEncoderConfiguration" || a == "SetAudioEncoderConfiguration") {
        std::smatch token;
        const std::regex attribute("<(?:\\w+:)?Configuration\\b[^>]*\\stoken=\"([^\"]*)\"");
        if (!std::regex_search(write.body, token, attribute)) return "";
        return "configurations." + a.substr(3, a.size() - 3 - std::string("Configuration").size()) + "." +
               token[1].str();
    }
    if (a == "SetImagingSettings")
        return "imaging." + ElementText(write.body, "VideoSourceToken") + ".settings";
    if (a == "SetNetworkDefaultGateway") return "gateway";
    if (a == "SetDNS") return "dns";
    if (a == "SetNetworkProtocols") return "protocols";
    if (a == "SetNetworkInterfaces") return "interfaces";
    if ((a.starts_with("Add") || a.starts_with("Remove")) && a.ends_with("Configuration"))
        return "profiles." + ElementText(write.body, "ProfileToken");
    return "";
}

// What a leaf is on the wire, from the text the device holds by default.
enum class Kind { Boolean, Integer, Decimal, Text, List };

// Values a device works out or names itself, and elements kept as XML: not settings of a page.
bool Settable(const std::string& name) {
    return name != "@token" && name != "UseCount" && name != "#xml" && name != "fixed";
}

struct Leaf {
    std::string path;  // dotted, a number indexing a list
    Kind kind;
    QJsonValue held;
};

void LeavesOf(const QJsonValue& value, const std::string& path, std::vector<Leaf>& out) {
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            if (Settable(it.key().toStdString()))
                LeavesOf(it.value(), path + "." + it.key().toStdString(), out);
        return;
    }
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        if (!array.isEmpty()) out.push_back({path, Kind::List, value});
        for (qsizetype i = 0; i < array.size(); ++i)
            LeavesOf(array[i], path + "." + std::to_string(i), out);
        return;
    }
    const QString text = value.isString() ? value.toString() : QString();
    bool number = false;
    text.toDouble(&number);
    Kind kind = Kind::Text;
    if (value.isBool() || text == u"true" || text == u"false")
        kind = Kind::Boolean;
    else if (value.isDouble())
        kind = value.toDouble() == static_cast<double>(value.toInteger()) ? Kind::Integer : Kind::Decimal;
    else if (number)
        kind = text.contains(u'.') || text.contains(u'-') ? Kind::Decimal : Kind::Integer;
    out.push_back({path, kind, value});
}

// The texts of the catalogue a leaf's type can carry on the wire (none: the
// element missing). Of the catalogue's numbers an integer takes one with a
// leading zero, a negative and one past 16 bits, a decimal the fractions too;
// a text each kind of spacing and line end and an off-list word.
// Elements the schema requires where they stand: a device cannot leave them out.
bool Required(const std::string& path) {
    static const std::set<std::string> names = {"Name",
                                                "Encoding",
                                                "Width",
                                                "Height",
                                                "Quality",
                                                "FrameRateLimit",
                                                "EncodingInterval",
                                                "BitrateLimit",
                                                "GovLength",
                                                "H264Profile",
                                                "Port",
                                                "TTL",
                                                "AutoStart",
                                                "Type",
                                                "SessionTimeout",
                                                "Bitrate",
                                                "SampleRate",
                                                "Mode",
                                                "AutoFocusMode",
                                                "FromDHCP",
                                                "Enabled",
                                                "DHCP",
                                                "@GuaranteedFrameRate"};
    return names.count(draventtest::ElementName(path)) > 0 && !path.starts_with("profiles.");
}

std::vector<testsupport::KeptVariant> VariantsFor(const Leaf& leaf) {
    static const std::set<std::string> integers = {"01", "-1", "65536", "missing"};
    static const std::set<std::string> decimals = {"01", "-1", "2.5", "50.123456", "65536", "missing"};
    static const std::set<std::string> texts = {"spaced", "empty", "list mixed", "off-list word", "missing"};
    if (leaf.kind == Kind::Boolean && Required(leaf.path))  // an xs:boolean holds only true, false, 1 and 0
        return {{"1", "1"}, {"0", "0"}};
    if (leaf.kind == Kind::Boolean) return {{"1", "1"}, {"0", "0"}, {"missing", std::nullopt}};
    if (leaf.kind == Kind::List)
        return {{"missing", std::nullopt}, {"empty list", "[]"}, {"longer list", "+"}};
    const std::set<std::string>& allowed = leaf.kind == Kind::Integer   ? integers
                                           : leaf.kind == Kind::Decimal ? decimals
                                                                        : texts;
    std::vector<testsupport::KeptVariant> variants;
    for (const auto& variant : testsupport::KeptVariants())
        if (allowed.count(variant.name) && (variant.text || !Required(leaf.path)))
            variants.push_back(variant);
    return variants;
}

// Elements one edit changes together by design: an audio encoding brings its bitrate and sample rate.
bool EditedTogether(const Changes& changed) {
    for (const auto& [path, change] : changed) {
        const std::string name = draventtest::ElementName(path);
        if (name != "Encoding" && name != "Bitrate" && name != "SampleRate") return false;
    }
    return true;
}

// The unit a value of the state belongs to as the pages declare it (the part that holds it and the
// unit's name); "" for a value no page writes by unit.
std::string UnitOf(const std::string& path) {
    static const std::regex part(
        R"(^(imaging\.[^.]+\.settings|configurations\.(Video|Audio)Encoder\.[^.]+)\.(.*)$)");
    std::smatch found;
    if (!std::regex_search(path, found, part)) return "";
    const bool video = found[2] == "Video", audio = found[2] == "Audio";
    const QString inside = QString::fromStdString(found[3].str());
    for (const dravent::PageUnits& page : dravent::DraventPageUnits()) {
        const bool mine = page.pageId == dravent::OnvifVideoSetup::kPageId   ? video
                          : page.pageId == dravent::OnvifAudioSetup::kPageId ? audio
                          : page.pageId == dravent::OnvifImageSetup::kPageId ? !video && !audio
                                                                             : false;
        if (!mine) continue;
        for (const dravent::DeclaredUnit& unit : page.units)
            for (const QString& element : unit.elements)
                if (inside == element || inside.startsWith(element + u'.') ||
                    inside.startsWith(element + u'@'))
                    return found[1].str() + ":" + unit.name.toStdString();
    }
    return "";
}

// Values another client could leave in a number or a switch: a switch turned; a number one step
// down, or else up (one of them lies in the device's range).
std::vector<QJsonValue> OtherValues(const Leaf& leaf) {
    const QJsonValue& held = leaf.held;
    if (leaf.kind == Kind::Boolean)
        return {held.isBool() ? QJsonValue(!held.toBool())
                              : QJsonValue(held.toString() == u"true" ? "false" : "true")};
    if (leaf.kind != Kind::Integer && leaf.kind != Kind::Decimal) return {};
    const double value = held.isDouble() ? held.toDouble() : held.toString().toDouble();
    const double step = leaf.kind == Kind::Integer ? 1 : 0.25;
    std::vector<QJsonValue> others;
    for (const double other : {value - step, value + step})
        others.push_back(held.isDouble() ? QJsonValue(other) : QJsonValue(QString::number(other)));
    return others;
}

std::vector<int> Pages() {
    return dravent::DraventMainDialog::PageIds();
}

class DraventKeptSweep : public draventtest::DraventDialogTest, public ::testing::WithParamInterface<int> {
protected:
    draventtest::State StateNow() { return Flatten(Device().Dump()); }

    // Opens the window and shows the page of the test's parameter, loaded without a box.
    void ShowPage() {
        ASSERT_NE(Open(), nullptr);
        QString label;
        for (QTreeWidgetItemIterator it(Dialog().Tree()); *it && label.isEmpty(); ++it)
            if (Dialog().EffectivePageId(setup::CMainDialog::ItemData(*it)->pageId) == GetParam())
                label = (*it)->text(0);
        ASSERT_FALSE(label.isEmpty()) << "no item of the tree shows page " << GetParam();
        Click(label);
        ASSERT_NE(Shown(), nullptr);
        ASSERT_TRUE(prompts.empty()) << prompts[0].mainInstruction.toStdString();
    }
    // The last save stopped on another client's change to a unit the user changed too.
    bool Conflicted() const {
        return !prompts.empty() && prompts.back().mainInstruction.startsWith(u"Not saved: another client");
    }

    // The focus passes through every control of the page (a click into each box; with tabs, Tab
    // forward and back too): nothing is written since mark and leaving the page asks nothing.
    void ExpectFocusIsNoEdit(size_t mark, bool tabs) {
        const guitest::FocusPass pass = guitest::PassFocusThrough(Shown(), tabs);
        ASSERT_TRUE(pass.active) << "the setup window never became active";
        if (pass.clicked + pass.controls > 0) {
            EXPECT_GT(pass.lost, 0) << "the focus never moved";
        }
        for (const onvifla::Seen& write : WritesSince(mark))
            ADD_FAILURE() << "moving the focus wrote " << write.action;
        EXPECT_EQ(LeaveQuestion(), "") << "after the focus passed " << pass.controls << " controls";
    }

    // The writes (any action but a Get...) received after mark.
    std::vector<onvifla::Seen> WritesSince(size_t mark) {
        std::vector<onvifla::Seen> writes;
        const std::vector<onvifla::Seen> seen = Device().Requests();
        for (size_t i = mark; i < seen.size(); ++i)
            if (!seen[i].action.empty() && seen[i].action.rfind("Get", 0) != 0) writes.push_back(seen[i]);
        return writes;
    }

    static QJsonValue At(const QJsonObject& state, const std::string& path) {
        QJsonValue value = state;
        size_t from = 0;
        while (from <= path.size()) {
            const size_t dot = std::min(path.find('.', from), path.size());
            const QString name = QString::fromStdString(path.substr(from, dot - from));
            value = value.isArray() ? value.toArray()[name.toInt()] : value.toObject()[name];
            from = dot + 1;
        }
        return value;
    }

    // Gives the device the page's parts as it held them at first, the leaf as the
    // variant; false when the device did not take it.
    bool Give(const std::set<std::string>& parts, const QJsonObject& first, const Leaf& leaf,
              const testsupport::KeptVariant& variant) {
        QJsonObject changes;
        for (const std::string& part : parts)
            changes[QString::fromStdString(part)] = At(first, part);
        if (variant.text && leaf.kind == Kind::List) {
            QJsonArray list = leaf.held.toArray();
            if (*variant.text == "[]")
                list = {};
            else
                list.append(list.last());
            changes[QString::fromStdString(leaf.path)] = list;
        } else if (variant.text) {
            changes[QString::fromStdString(leaf.path)] = QString::fromStdString(*variant.text);
        }
        // A part's path sorts before its leaves', so the device restores the part first.
        const QByteArray json = QJsonDocument(changes).toJson(QJsonDocument::Compact);
        if (!Device().Replace(json.toStdString())) return false;
        return variant.text || Device().Drop(leaf.path);
    }
};

TEST_P(DraventKeptSweep, AnUntouchedSaveKeepsEveryValueAndAnEditChangesItsOwn) {
    ASSERT_NO_FATAL_FAILURE(ShowPage());

    // The parts of the state an untouched save writes.
    const QJsonObject first = QJsonDocument::fromJson(QByteArray::fromStdString(Device().Dump())).object();
    size_t mark = Mark();
    Save();
    std::set<std::string> parts;
    for (const onvifla::Seen& write : WritesSince(mark)) {
        const std::string part = CarriedPart(write);
        EXPECT_FALSE(part.empty()) << write.action << " is not placed in the device's state";
        if (!part.empty()) parts.insert(part);
    }
    const draventtest::State held = Flatten(QJsonDocument(first).toJson().toStdString());
    EXPECT_EQ(Diff(held, StateNow()), Changes());
    if (parts.empty()) return;  // a page that writes through its own buttons

    std::vector<Leaf> leaves;
    for (const std::string& part : parts)
        LeavesOf(At(first, part), part, leaves);
    int tried = 0;
    for (const Leaf& leaf : leaves) {
        for (const testsupport::KeptVariant& variant : VariantsFor(leaf)) {
            SCOPED_TRACE(leaf.path + " = " + variant.name);
            ASSERT_TRUE(Give(parts, first, leaf, variant)) << "the device did not take the value";
            prompts.clear();
            Cancel();  // "Reset": the page reads the device again
            const bool refused = !prompts.empty();
            const draventtest::State loaded = StateNow();
            mark = Mark();
            prompts.clear();
            // Tab, which costs most of the focus pass, every other value; clicks every time.
            if (!refused) ExpectFocusIsNoEdit(mark, ++tried % 2 == 1);
            Save();
            if (refused) {
                EXPECT_TRUE(WritesSince(mark).empty()) << "a page that refused its values saved";
            }
            EXPECT_EQ(Diff(loaded, StateNow()), Changes());
        }
    }

    // One edit: the first control whose change a save carries changes that value alone.
    QJsonObject restore;
    for (const std::string& part : parts)
        restore[QString::fromStdString(part)] = At(first, part);
    ASSERT_TRUE(Device().Replace(QJsonDocument(restore).toJson().toStdString()));
    prompts.clear();
    Cancel();
    std::optional<size_t> editIndex;
    size_t index = 0;
    for (setuptest::failures::Edit& candidate : setuptest::failures::PageEdits(*Shown(), &TypeInto)) {
        const size_t at = index++;
        const QString before = candidate.shows();
        candidate.change();
        if (candidate.shows() == before) continue;  // the control refused the change
        prompts.clear();
        Save();
        const Changes changed = Diff(held, StateNow());
        if (changed.empty()) {  // not a value the save carries, or refused before it went out
            Cancel();
            continue;
        }
        EXPECT_TRUE(changed.size() == 1 || EditedTogether(changed))
            << candidate.name << " changed more than its value: " << ::testing::PrintToString(changed);
        // What a page writes by its controls lies in a unit it declares, or the merge would take it apart.
        for (const auto& [path, change] : changed)
            EXPECT_FALSE(UnitOf(path).empty())
                << candidate.name << " writes " << path << ", in no declared unit";
        editIndex = at;
        break;
    }
    EXPECT_TRUE(editIndex) << "no edit of the page is saved";

    // Another client changes one number or switch at a time after the load: an untouched save keeps
    // it. A value the device refuses to take back (outside its ranges) is no client's change.
    const auto loadThenChange = [&](const QJsonObject& changes) {
        ASSERT_TRUE(Device().Replace(QJsonDocument(restore).toJson().toStdString()));
        prompts.clear();
        Cancel();
        ASSERT_TRUE(Device().Replace(QJsonDocument(changes).toJson().toStdString()));
    };
    QJsonObject meanwhile;
    for (const Leaf& leaf : leaves)
        for (const QJsonValue& other : OtherValues(leaf)) {
            SCOPED_TRACE(leaf.path + " changed meanwhile");
            const QJsonObject change{{QString::fromStdString(leaf.path), other}};
            ASSERT_NO_FATAL_FAILURE(loadThenChange(change));
            const draventtest::State changed = StateNow();
            prompts.clear();
            Save();
            if (!prompts.empty() && prompts.front().mainInstruction != u"Update Success") continue;
            EXPECT_EQ(Diff(changed, StateNow()), Changes());
            meanwhile[QString::fromStdString(leaf.path)] = other;
            break;
        }
    std::printf("page %d: %lld values changed meanwhile of %zu\n", GetParam(),
                static_cast<long long>(meanwhile.size()), leaves.size());
    // All of them changed meanwhile, and the edit found above: it changes its own value alone, or, where
    // another client changed its unit too, it is told and nothing is written until a second save.
    if (!editIndex || meanwhile.isEmpty()) return;
    SCOPED_TRACE("changed meanwhile, one edit");
    ASSERT_NO_FATAL_FAILURE(loadThenChange(meanwhile));
    const draventtest::State changedMeanwhile = StateNow();
    setuptest::failures::PageEdits(*Shown(), &TypeInto)[*editIndex].change();
    prompts.clear();
    Save();
    if (Conflicted()) {
        EXPECT_EQ(Diff(changedMeanwhile, StateNow()), Changes());
        prompts.clear();
        Save();
        EXPECT_FALSE(Conflicted());
        return;
    }
    const Changes changed = Diff(changedMeanwhile, StateNow());
    EXPECT_TRUE(changed.size() == 1 || (!changed.empty() && EditedTogether(changed)))
        << ::testing::PrintToString(changed);
}

// The outcomes of a save by unit, on the edit found first and the values another client can change:
// the user's change alone, another client's alone, both the same, another client's in the edited value
// and beside it in every other value (a key: both kept; a unit as the page declares it: told, nothing
// written; a change after that is told again; then the Save writes what the page shows, the device's
// values where the user changed nothing), a value missing from the device, the read before the save
// cut, and an untouched save after a save. Each checked on the device's state afterwards.
TEST_P(DraventKeptSweep, EachUnitOutcomeEndsOnTheDevice) {
    ASSERT_NO_FATAL_FAILURE(ShowPage());
    const QJsonObject first = QJsonDocument::fromJson(QByteArray::fromStdString(Device().Dump())).object();
    const draventtest::State held = StateNow();
    size_t mark = Mark();
    Save();
    std::set<std::string> parts;
    for (const onvifla::Seen& write : WritesSince(mark))
        if (const std::string part = CarriedPart(write); !part.empty()) parts.insert(part);
    if (parts.empty()) GTEST_SKIP() << "the page's own tests cover it: its untouched save writes nothing";
    QJsonObject restore;
    for (const std::string& part : parts)
        restore[QString::fromStdString(part)] = At(first, part);
    // The device back as it was at first, and the page reading it again.
    const auto reload = [&] {
        ASSERT_TRUE(Device().Replace(QJsonDocument(restore).toJson().toStdString()));
        prompts.clear();
        Cancel();
    };

    // The edit: the first change a save carries, and what it leaves on the device.
    std::optional<size_t> editIndex;
    draventtest::State edited;
    Changes editChanges;
    ASSERT_NO_FATAL_FAILURE(reload());
    size_t index = 0;
    for (setuptest::failures::Edit& candidate : setuptest::failures::PageEdits(*Shown(), &TypeInto)) {
        const size_t at = index++;
        const QString before = candidate.shows();
        candidate.change();
        if (candidate.shows() == before) continue;
        prompts.clear();
        Save();
        editChanges = Diff(held, StateNow());
        if (editChanges.empty()) {
            Cancel();
            continue;
        }
        editIndex = at;
        edited = StateNow();
        break;
    }
    ASSERT_TRUE(editIndex) << "no edit of the page is saved";
    const auto edit = [&] { setuptest::failures::PageEdits(*Shown(), &TypeInto)[*editIndex].change(); };
    // The edited values hold what the edit wrote.
    const auto expectEdited = [&] {
        const draventtest::State now = StateNow();
        for (const auto& [path, change] : editChanges) {
            const auto value = now.find(path);
            EXPECT_TRUE(value != now.end() && draventtest::SameElement(path, value->second, edited.at(path)))
                << path << " is " << (value == now.end() ? "-" : value->second) << ", the edit wrote "
                << edited.at(path);
        }
    };
    std::vector<Leaf> leaves;
    for (const std::string& part : parts)
        LeavesOf(At(first, part), part, leaves);

    {
        SCOPED_TRACE("both the same");
        QJsonObject same;
        for (const auto& [path, change] : editChanges)
            if (edited.count(path))
                same[QString::fromStdString(path)] = QString::fromStdString(edited.at(path));
        ASSERT_NO_FATAL_FAILURE(reload());
        edit();
        ASSERT_TRUE(Device().Replace(QJsonDocument(same).toJson().toStdString()));
        prompts.clear();
        Save();
        EXPECT_FALSE(Conflicted());
        EXPECT_EQ(Diff(edited, StateNow()), Changes());
    }

    // Another client's change to each other value (and to the edited one) after the load, with the edit.
    int conflicts = 0;
    for (const Leaf& leaf : leaves) {
        const std::vector<QJsonValue> others = OtherValues(leaf);
        if (others.empty()) continue;
        SCOPED_TRACE(leaf.path + " changed meanwhile, with the edit");
        const bool sameValue = editChanges.count(leaf.path) > 0;
        // Another client's value in the unit the edit changed (the edited value included), beside the
        // edit: a conflict, unless it is the value the edit wrote.
        bool sameUnit = sameValue;
        for (const auto& [path, change] : editChanges)
            sameUnit |= !UnitOf(leaf.path).empty() && UnitOf(path) == UnitOf(leaf.path);
        ASSERT_NO_FATAL_FAILURE(reload());
        edit();
        const auto set = [&](const QJsonValue& value) {
            return Device().Replace(QJsonDocument(QJsonObject{{QString::fromStdString(leaf.path), value}})
                                        .toJson()
                                        .toStdString());
        };
        ASSERT_TRUE(set(others.front()));
        const draventtest::State changed = StateNow();
        // Another client's value of the leaf, as held in theirs, stays on the device.
        const auto expectTheirs = [&](const draventtest::State& theirs) {
            const draventtest::State now = StateNow();
            const auto value = now.find(leaf.path);
            EXPECT_TRUE(value != now.end() &&
                        draventtest::SameElement(leaf.path, value->second, theirs.at(leaf.path)))
                << "another client's " << leaf.path << " was written over";
        };
        const bool equalToMine =
            sameValue && draventtest::SameElement(leaf.path, changed.at(leaf.path), edited.at(leaf.path));
        prompts.clear();
        Save();
        if (!prompts.empty() && prompts.front().mainInstruction == u"Update Fail") continue;  // out of range
        EXPECT_EQ(Conflicted(), sameUnit && !equalToMine)
            << (prompts.empty() ? "no box" : prompts.front().content.toStdString());
        if (Conflicted()) {
            ++conflicts;
            EXPECT_EQ(Diff(changed, StateNow()), Changes()) << "a conflict wrote";
            // Another change before the next Save: told again, nothing written.
            ASSERT_TRUE(set(others.size() > 1 ? others.back() : leaf.held));
            const draventtest::State third = StateNow();
            prompts.clear();
            Save();
            EXPECT_TRUE(Conflicted()) << "a change after a conflict went unseen";
            EXPECT_EQ(Diff(third, StateNow()), Changes()) << "the save after a conflict wrote";
            // Then the Save writes what the page shows: the edit, and the device's value where the user
            // changed nothing.
            prompts.clear();
            Save();
            EXPECT_FALSE(Conflicted()) << "the third save";
            expectEdited();
            // An edit of one value leaves the rest of its unit showing the device's (a codec shows its
            // rates).
            if (!sameValue && editChanges.size() == 1) expectTheirs(third);
            continue;
        }
        expectEdited();
        // A key of its own: another client's value stays beside the user's.
        if (!sameValue) expectTheirs(changed);
    }
    std::printf("page %d: %d of %zu values another client changed beside the edit were conflicts\n",
                GetParam(), conflicts, leaves.size());

    {
        SCOPED_TRACE("a value missing from the device");
        const auto missing = std::find_if(leaves.begin(), leaves.end(), [&](const Leaf& leaf) {
            return leaf.kind != Kind::List && !Required(leaf.path) && !editChanges.count(leaf.path) &&
                   leaf.path.find('@') == std::string::npos;
        });
        if (missing != leaves.end()) {
            ASSERT_NO_FATAL_FAILURE(reload());
            ASSERT_TRUE(Device().Drop(missing->path));
            prompts.clear();
            Cancel();
            edit();
            prompts.clear();
            Save();
            EXPECT_EQ(StateNow().count(missing->path), 0u) << missing->path << " was written";
            expectEdited();
        }
    }
    {
        SCOPED_TRACE("the read before the save cut");
        ASSERT_NO_FATAL_FAILURE(reload());
        edit();
        const draventtest::State loaded = StateNow();
        ASSERT_TRUE(Device().FailRead("cut", 1));
        mark = Mark();
        prompts.clear();
        Save();
        EXPECT_TRUE(WritesSince(mark).empty()) << "a save wrote after its read was cut";
        EXPECT_FALSE(prompts.empty()) << "the cut read was not told";
        EXPECT_EQ(Diff(loaded, StateNow()), Changes());
    }
    {
        SCOPED_TRACE("an untouched save after a save");
        ASSERT_NO_FATAL_FAILURE(reload());
        edit();
        prompts.clear();
        Save();
        expectEdited();
        for (const Leaf& leaf : leaves) {
            const std::vector<QJsonValue> others = OtherValues(leaf);
            if (others.empty() || editChanges.count(leaf.path)) continue;
            ASSERT_TRUE(Device().Replace(
                QJsonDocument(QJsonObject{{QString::fromStdString(leaf.path), others.back()}})
                    .toJson()
                    .toStdString()));
            break;
        }
        const draventtest::State changed = StateNow();
        prompts.clear();
        Save();
        EXPECT_EQ(Diff(changed, StateNow()), Changes());
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, DraventKeptSweep, ::testing::ValuesIn(Pages()),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Page" + std::to_string(info.param);
                         });

}  // namespace kept_sweep_test
