#pragma once
// The load-then-save sweep of every page a setup build's factory can make:
// each key the page reads is given in turn each device text of one shared
// catalogue (Variants()), the page loads, another client changes every one of
// them (the next round's texts), Save is pressed without an edit, and every
// key the page read goes as the device holds it then or is not sent; then one
// edit, with the device changed meanwhile too, changes its key alone.
//
// A build's test is one parameterized test per page class its factory table
// makes (PageClassIndexes), so a page class added later is in the sweep without
// a new row; the windows it tries (device specs) must show it. A page is found
// by walking the tree and its groups' tabs as a user would, and matched by its
// class and template. Its keys are the ones the page looked up in its replies
// (CSetupInterface::ReadKeys); its device states are set on the running
// device (SimulatedDevice::SetPages) for every path it read, so one device and
// one window serve every variant of a page.
//
// Before each untouched save the focus passes through every control of the
// page (PassFocusThrough: a click into each text box, and every other round
// Tab forward and back): moving the focus is not an edit, so the save still
// sends every key as held and leaving the page asks nothing.
//
// Then each unit the page declared (a group, a clock: CSetupInterface::Units)
// is an axis: an edit of one of its controls, and another client changing the
// unit between the load and the save (nothing; the same key alike; the same
// key otherwise or a key the user left, each a conflict: nothing written, the
// device's values shown with the user's edit, another change meanwhile told
// again, and the Save after writing what the page shows; a key left out of the
// read; a second untouched save), each judged on what the device holds
// afterwards. The rest of the page (every key no declaration holds) is one
// unit too: one edit changes its key alone while another client changes every
// key outside its unit, and another key of the rest changed meanwhile is a
// conflict the same way (ExpectOneEditChangesItsKeyAlone). Each clock is set by
// another client meanwhile, or switched to a time server, under an untouched
// save (ExpectEveryClockKept); each list of rows with ids has a row inserted
// before the page's, one deleted, one changed (ExpectEveryKeyedRowKept); and the
// user edits or deletes a row while another client changed, deleted or inserted
// rows, a row both changed being told (ExpectEveryKeyedRowMerged). Each list of
// named lines has a line switched or renamed by the user while another client
// changed the list, longer than the page shows, or that line
// (ExpectEveryNamedLineMerged). The user works through the page's
// controls; a build's hooks (EditRow, DeleteRow, AddRow, NamedLine) say how where
// the generic ways do not fit.
//
// Every save is judged against what the device reports (Reported()), read over
// its socket as another client would: what it adds of its own (a region page's
// count of its regions) included.

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/popup_menu.h"
#include "plugin/framework/base_tab_dialog.h"
#include "plugin/framework/kept_values.h"
#include "plugin/framework/live_preview.h"
#include "plugin/framework/main_dialog.h"
#include "plugin/framework/page_edits.h"
#include "tests/plugin_framework/held_state.h"
#include "tests/plugin_framework/setup_fixture.h"
#include "tests/support/kept_variants.h"
#include "tests/ui/focus_pass.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTime>
#include <QTimeEdit>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <typeinfo>
#include <vector>

namespace setuptest::sweep {

// The catalogue every sweep walks (tests/support/kept_variants.h).
using Variant = testsupport::KeptVariant;
inline const std::vector<Variant>& Variants() {
    return testsupport::KeptVariants();
}

// Keys the sweep does not hold to the device's text: the reply's verdict and
// the device's clock.
inline bool SweptKey(const std::string& key) {
    return !testsupport::IsVerdictKey(key) && !testsupport::IsClockKey(key);
}

// One text of a write a page makes as the focus moves: the loaded key it carries, the text sent, and
// what the page reads when the device left that key out.
struct FocusWritten {
    std::string key, sent, missingReadsAs;
};

// A write a page makes as the focus moves, as the loaded keys whose texts it must carry: the dome's
// privacy zones write a zone's row when its title box loses the focus (title, zone and method of
// "privacy_<n>_...", a missing zone or method read as 0). None for any other write: a page that writes
// when the focus moves is at fault.
inline std::vector<FocusWritten> FocusWriteAsLoaded(
    const std::vector<std::pair<std::string, std::string>>& write) {
    const auto value = [&](const char* key) -> const std::string* {
        for (const auto& [k, v] : write)
            if (k == key) return &v;
        return nullptr;
    };
    const std::string* method = value("method");
    const std::string* zone = value("privacy_number");
    if (!method || *method != "set_data" || !zone) return {};
    struct Field {
        const char *sent, *read, *missing;
    };
    std::vector<FocusWritten> loaded;
    for (const Field& f :
         {Field{"title", "title", ""}, Field{"zone", "zone", "0"}, Field{"method_value", "method", "0"}})
        if (const std::string* text = value(f.sent))
            loaded.push_back({"privacy_" + *zone + "_" + f.read, *text, f.missing});
    return loaded;
}

// Keys one edit changes together by design: typing the RTP start port sets the end port.
inline bool EditedTogether(const std::string& a, const std::string& b) {
    const auto pair = [&](const char* x, const char* y) { return (a == x && b == y) || (a == y && b == x); };
    return pair("rtp_start_port", "rtp_end_port");
}

// The variant key i holds in round r: every key meets every variant once in
// as many rounds as there are variants, beside other keys' other variants.
inline const Variant& VariantFor(size_t key, size_t round) {
    return Variants()[(key + round) % Variants().size()];
}

// The entries of a build's page classes that its factory table makes pages of.
template <class PageClass>
std::vector<int> PageClassIndexes(std::span<const PageClass> pages, const std::vector<int>& made) {
    std::vector<int> indexes;
    for (size_t i = 0; i < pages.size(); ++i)
        if (std::find(made.begin(), made.end(), pages[i].templateId) != made.end())
            indexes.push_back(static_cast<int>(i));
    return indexes;
}

template <class Fixture, class Param = int>
class ValueSweep : public Fixture, public ::testing::WithParamInterface<Param> {
protected:
    // The windows to search for the page, in order (each a device of its own).
    virtual std::vector<DeviceSpec> Windows() const = 0;
    // A page of the class GetParam() names, made for owner (its class and template are looked for).
    virtual setup::CSetupInterface* MakeProbe(setup::CMainDialog& owner) const = 0;
    // What a user does after each load before a page saves at all (choose a preset); nothing by default.
    virtual void ReadyForSave(setup::CSetupInterface& /*page*/) {}

    // How the user changes a row of a list with ids through the page's controls: a field of the row at
    // place (from 0), the row deleted, a row added under an id the page gives it (idsFromPage: that
    // id; none when it cannot be added). The generic ways serve the region pages: a double click on
    // the row opens its dialog, whose first text box takes a new text; the row picked in the list is
    // deleted through the picture's menu.
    virtual bool EditRow(const setup::KeptList& /*list*/, int place) {
        ui::ReportList* rows = RowList();
        if (!rows || place >= rows->GetItemCount()) return false;
        rows->clearSelection();
        rows->SelectRow(place);
        return this->template WithModal<ui::Dialog>(
            [&] { Q_EMIT rows->itemDoubleClicked(rows->topLevelItem(place), 0); },
            [&](ui::Dialog& dialog) {
                if (auto* box = dialog.findChild<QLineEdit*>()) this->TypeInto(box, QStringLiteral("Mine"));
                if (auto* ok = dialog.Item<QAbstractButton>(ui::kIdOk))
                    ok->click();
                else
                    dialog.EndDialog(ui::kIdCancel);
            });
    }
    virtual bool DeleteRow(const setup::KeptList& /*list*/, int place) {
        ui::ReportList* rows = RowList();
        QWidget* area = this->Shown()->GetDlgItem(setup::LivePreview::kIdPreviewArea);
        QWidget* picture = area ? area->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
        if (!rows || !picture || place >= rows->GetItemCount()) return false;
        const int before = rows->GetItemCount();
        rows->clearSelection();
        rows->SelectRow(place);
        ui::SetMenuHook([](QMenu& menu, QPoint) -> QAction* {
            for (QAction* action : menu.actions())
                if (action->text() == u"Delete" && action->isEnabled()) return action;
            return nullptr;
        });
        const QPoint at = picture->rect().center();
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent click(type, QPointF(at), QPointF(picture->mapToGlobal(at)), Qt::RightButton,
                              type == QEvent::MouseButtonPress ? Qt::RightButton : Qt::NoButton,
                              Qt::NoModifier);
            QApplication::sendEvent(picture, &click);
        }
        ui::SetMenuHook({});
        return rows->GetItemCount() == before - 1;
    }
    virtual std::optional<std::string> AddRow(const setup::KeptList& /*list*/) { return std::nullopt; }
    // The rectangle of the rows the sweep's device holds, by suffix (with the kind of coordinates it is
    // in, where the rows say): one the picture shows, so that the user can pick it there (a region
    // under 10 by 10 is not drawn).
    virtual std::map<std::string, std::string> RowRectangle(const setup::KeptList& /*list*/) const {
        return {{"_left", "0"}, {"_top", "0"}, {"_right", "10"}, {"_bottom", "10"}};
    }
    // A line of a list of named lines as the device writes it, named name, its switch on or off; none
    // while the build has not said how its lines are written.
    virtual std::optional<std::string> NamedLine(const setup::KeptNamedLines& /*lines*/,
                                                 const std::string& /*name*/, bool /*on*/) const {
        return std::nullopt;
    }

    // Opens the windows of Windows() in turn until one shows the page class
    // GetParam() names (false when none does), and shows that page. Each
    // window's tree is walked once per test program: where every page is
    // stays known to the later tests.
    bool ShowSweptPage() {
        const std::vector<DeviceSpec> windows = Windows();
        for (size_t w = 0; w < windows.size(); ++w) {
            if (!this->Open(windows[w])) continue;
            // The class and template this window makes for that entry.
            setup::CSetupInterface* probe = MakeProbe(this->Dialog());
            if (!probe) continue;
            const std::string type = typeid(*probe).name();
            const int templateId = probe->Template().id;
            delete probe;
            const Values& window = windows[w].config;
            if (std::find(Walked().begin(), Walked().end(), window) == Walked().end()) WalkAll(window);
            for (const Location& at : Seen())
                if (at.window == window && at.type == type && at.templateId == templateId) {
                    shownIn_ = windows[w];
                    at_ = at;
                    this->Click(at.label);
                    if (!at.tab.isEmpty()) this->SelectTab(at.tab);
                    setup::CSetupInterface* shown = this->Shown();
                    return shown && typeid(*shown).name() == type && shown->Template().id == templateId;
                }
        }
        return false;
    }

    // The sweep of the page shown.
    void ExpectEveryVariantKept() {
        setup::CSetupInterface* page = this->Shown();
        ASSERT_NE(page, nullptr);
        if (QWidget* save = this->Dialog().GetDlgItem(setup::CMainDialog::kIdSave);
            !save || !save->isVisible())
            GTEST_SKIP() << "the window offers no Save on this page";
        // What the page reads, with every key at "1" (a count of one, a switch on): once
        // more while the keys grow (a count reveals rows).
        {
            size_t mark = this->Mark();
            this->PressButton(setup::CMainDialog::kIdCancel);
            paths_ = ReadPaths(mark);
            if (paths_.empty()) {
                // Read once per window: what a window of its own reads for it (the first
                // page a window shows is read as the window opens).
                ASSERT_TRUE(this->Open(shownIn_));
                mark = this->Mark();
                this->Click(at_.label);
                if (!at_.tab.isEmpty()) this->SelectTab(at_.tab);
                paths_ = ReadPaths(mark);
                if (paths_.empty()) paths_ = ReadPaths(0);
            }
            page = this->Shown();
            ASSERT_NE(page, nullptr);
        }
        Values base;
        for (int pass = 0; pass < 3; ++pass) {
            page = this->Shown();
            const size_t before = keys_.size();
            for (const QString& key : page->ReadKeys())
                if (SweptKey(key.toStdString()) &&
                    std::find(keys_.begin(), keys_.end(), key.toStdString()) == keys_.end())
                    keys_.push_back(key.toStdString());
            if (pass > 0 && keys_.size() == before) break;
            base.clear();
            for (const std::string& key : keys_)
                base.emplace_back(key, "1");
            Reload(base);
        }
        if (keys_.empty()) GTEST_SKIP() << "the page reads no key of a reply";

        for (size_t round = 0; round < Variants().size(); ++round) {
            std::string names;
            for (size_t i = 0; i < keys_.size(); ++i)
                names += keys_[i] + "=" + VariantFor(i, round).name + " ";
            SCOPED_TRACE("round " + std::to_string(round) + ": " + names + "(then the next round's)");
            const Values held = HeldIn(round);
            Reload(held);
            ExpectFocusIsNoEdit(held, round % 2 == 0);
            // Changed by another client between the load and the save.
            const Values now = HoldReported(HeldIn(round + 1));
            const size_t mark = this->Mark();
            this->Save();
            EXPECT_EQ(Unkept(mark, now), std::vector<std::string>());
        }
        // All missing: an empty reply.
        {
            SCOPED_TRACE("every key missing");
            Reload({});
            const Values reported = Reported();
            const size_t mark = this->Mark();
            ExpectFocusIsNoEdit({}, true);
            this->Save();
            EXPECT_EQ(Unkept(mark, reported), std::vector<std::string>());
        }
        ExpectEveryLaterReadKept(base);
        ExpectOneEditChangesItsKeyAlone(base);
        ExpectEveryUnitMerged(base);
        ExpectEveryClockKept(base);
        ExpectEveryKeyedRowKept(base);
        ExpectEveryKeyedRowMerged(base);
        ExpectEveryNamedLineMerged(base);
        ExpectAMovingShownValueNeverBlocks(base);
    }

private:
    // Where a page shows: the window, the tree item and the tab (empty: none).
    struct Location {
        Values window;  // its device's configuration
        std::string type;
        int templateId;
        QString label, tab;
    };
    static std::vector<Location>& Seen() {
        static std::vector<Location> seen;
        return seen;
    }
    static std::vector<Values>& Walked() {
        static std::vector<Values> walked;
        return walked;
    }

    // Walks the open window's tree and each group's tabs as a user would, noting where each page shows.
    void WalkAll(const Values& window) {
        Walked().push_back(window);
        QTreeWidget* tree = this->Dialog().Tree();
        tree->expandAll();
        std::vector<QString> labels;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            labels.push_back((*it)->text(0));
        const auto note = [&](setup::CSetupInterface* p, const QString& label, const QString& tab) {
            if (p) Seen().push_back({window, typeid(*p).name(), p->Template().id, label, tab});
        };
        for (const QString& label : labels) {
            this->Click(label);
            if (setup::CBaseTabDialog* group = this->Group()) {
                for (int i = 0; i < group->TabCount(); ++i)
                    note(group->TabPage(i), label, group->TabTitle(i));
            } else {
                note(this->Shown(), label, QString());
            }
        }
    }

    // The device states of the paths the page read (its "app=get" requests since mark).
    std::vector<std::string> ReadPaths(size_t mark) {
        std::vector<std::string> paths;
        const std::vector<Request> requests = this->Device().Requests();
        for (size_t i = mark; i < requests.size(); ++i) {
            const Request& r = requests[i];
            const std::string& body = r.method == "POST" ? r.body : r.target.substr(r.target.find('?') + 1);
            if (body.rfind("app=get", 0) != 0 || body.find("method=") != std::string::npos) continue;
            std::string key = r.path;
            // The encoders keep a state per channel.
            if (const size_t ch = body.find("&ch="); ch != std::string::npos && r.path.ends_with(".html"))
                key += "?ch=" + body.substr(ch + 4, body.find('&', ch + 4) - ch - 4);
            if (std::find(paths.begin(), paths.end(), key) == paths.end()) paths.push_back(key);
        }
        return paths;
    }

    // The device holds held on every path the page reads.
    // The device holds held on the page's paths from the next request on; ticking: keys that move on
    // at every read.
    std::vector<PageState> Hold(const Values& held, const std::vector<std::string>& ticking = {}) {
        std::vector<PageState> pages;
        for (const std::string& path : paths_) {
            PageState state;
            state.path = path;
            state.values = held;
            state.ticking = ticking;
            pages.push_back(state);
        }
        this->Device().SetPages(pages);
        return pages;
    }

    // The texts the keys hold in round r, the missing ones left out.
    Values HeldIn(size_t round) const {
        Values held;
        for (size_t i = 0; i < keys_.size(); ++i)
            if (const Variant& v = VariantFor(i, round); v.text) held.emplace_back(keys_[i], *v.text);
        return held;
    }

    // The page's lists in a fixed order; the one at index picked again as the user would, when it has
    // a selection: true then.
    bool PickAgain(int index) {
        const QList<QComboBox*> lists = this->Shown()->template findChildren<QComboBox*>();
        if (index >= lists.size()) return false;
        QComboBox* list = lists[index];
        if (!list->isVisible() || !list->isEnabled() || list->currentIndex() < 0) return false;
        this->PickIn(list, list->currentText());
        return true;
    }

    // A page that reads the device again after its load (another tour, scan or preset picked): the
    // list that does so is picked again while the device holds another round's texts. An untouched
    // save then sends, byte for byte, what the device holds then (its reads made again).
    void ExpectEveryLaterReadKept(const Values& base) {
        Reload(base);
        int rereading = -1;
        const qsizetype lists = this->Shown()->template findChildren<QComboBox*>().size();
        for (int i = 0; i < lists && rereading < 0; ++i)
            if (PickAgain(i) && !this->Shown()->LaterReadKeys().isEmpty()) rereading = i;
        if (rereading < 0) return;
        int checked = 0;
        for (size_t round = 0; round < Variants().size(); ++round) {
            SCOPED_TRACE("a later read in round " + std::to_string(round));
            Reload(HeldIn(round));
            // Two rounds on: the next round's load must change what the device holds.
            const Values expected = HoldReported(HeldIn(round + 2));
            if (!PickAgain(rereading)) continue;
            const size_t mark = this->Mark();
            this->Save();
            EXPECT_EQ(Unkept(mark, expected), std::vector<std::string>());
            ++checked;
        }
        // A list whose rows the catalogue's texts never select (a preset list beside an off-list
        // number) leaves the later read to the page's own tests.
        if (checked == 0)
            this->RecordProperty("later_read", "the list that reads again never had a selection");
    }

    // The focus passes through every control of the page shown (a click into each text box; with tabs,
    // Tab forward and back too): nothing is written but what the page writes on a focus change by
    // design (FocusWriteAsLoaded), which carries the loaded texts, and leaving the page asks nothing.
    // Clicks reach every box with every text of the catalogue; Tab, which costs most of the pass,
    // runs every other round, so each control still meets half the catalogue's texts under it.
    void ExpectFocusIsNoEdit(const Values& held, bool tabs) {
        this->Dialog().HidePopupMessage();
        const size_t mark = this->Mark();
        const guitest::FocusPass pass = guitest::PassFocusThrough(this->Shown(), tabs);
        ASSERT_TRUE(pass.active) << "the setup window never became active";
        if (pass.clicked + pass.controls > 0) {
            EXPECT_GT(pass.lost, 0) << "the focus never moved";
        }
        const std::vector<Request> requests = this->Device().Requests();
        for (size_t i = mark; i < requests.size(); ++i) {
            if (requests[i].method != "POST" || requests[i].body.rfind("app=set", 0) != 0) continue;
            const Values write = this->Fixture::SetPairsSince(i, requests[i].path);
            const Values own(write.begin(),
                             write.begin() + std::min(write.size(), PairCount(requests[i].body)));
            const std::vector<FocusWritten> loaded = FocusWriteAsLoaded(own);
            EXPECT_FALSE(loaded.empty()) << "moving the focus wrote " << Escaped(requests[i].body);
            for (const FocusWritten& w : loaded) {
                const auto found =
                    std::find_if(held.begin(), held.end(), [&](const auto& h) { return h.first == w.key; });
                const std::string expected = found == held.end() ? w.missingReadsAs : found->second;
                EXPECT_EQ(Escaped(w.sent), Escaped(expected)) << w.key << " written as the focus moved";
            }
        }
        EXPECT_EQ(this->LeaveQuestion(), "") << "after the focus passed " << pass.controls << " controls";
    }
    // The pairs of one "app=set" body after "app=set".
    static size_t PairCount(const std::string& body) {
        size_t count = 0;
        for (const QByteArray& part : QByteArray::fromStdString(body).split('&').mid(1))
            if (!part.isEmpty()) ++count;
        return count;
    }

    // The device holds held on every path the page reads; the page reloads.
    void Reload(const Values& held) {
        const std::vector<PageState> pages = Hold(held);
        size_t mark = this->Mark();
        this->PressButton(setup::CMainDialog::kIdCancel);
        std::vector<std::string> read = ReadPaths(mark);
        if (read.empty() && !paths_.empty()) {
            // A page that reads the device once per window: a window of its own for these values.
            DeviceSpec spec = shownIn_;
            for (const PageState& page : pages)
                spec.Page(page.path, page.values);
            ASSERT_TRUE(this->Open(spec));
            mark = 0;
            this->Click(at_.label);
            if (!at_.tab.isEmpty()) this->SelectTab(at_.tab);
            read = ReadPaths(mark);
        }
        for (const std::string& path : read)
            if (std::find(paths_.begin(), paths_.end(), path) == paths_.end()) paths_.push_back(path);
        if (setup::CSetupInterface* page = this->Shown()) ReadyForSave(*page);
    }

    // What the device reports on the paths the page reads, as another client reads it (the first text
    // of each key; the verdict left out): the state a save is judged against, with whatever the device
    // adds of its own (a region page's count of its regions).
    Values Reported() {
        Values reported;
        for (const std::string& at : paths_) {
            // An encoder's channel state is asked with its channel.
            const size_t ch = at.find("?ch=");
            const std::string query = ch == std::string::npos ? "app=get" : "app=get&ch=" + at.substr(ch + 4);
            const std::optional<std::string> reply = HeldReply(this->Device(), at.substr(0, ch), query);
            if (!reply) {
                ADD_FAILURE() << "the device's state at " << at << " could not be read";
                continue;
            }
            for (const auto& pair : ReplyPairs(*reply))
                if (SweptKey(pair.first) &&
                    std::none_of(reported.begin(), reported.end(),
                                 [&](const auto& r) { return r.first == pair.first; }))
                    reported.push_back(pair);
        }
        return reported;
    }
    // The device holds held on every path the page reads: what it reports then.
    Values HoldReported(const Values& held) {
        Hold(held);
        return Reported();
    }

    // Each pair of a key the page read that a save after mark sent unlike the device reported
    // (Reported()): "key=sent, held text" or "key=sent, missing".
    std::vector<std::string> Unkept(size_t mark, const Values& held) {
        std::vector<std::string> unkept;
        for (const auto& [key, sent] : SetPairsSince(mark)) {
            if (std::find(keys_.begin(), keys_.end(), key) == keys_.end()) continue;
            const auto found =
                std::find_if(held.begin(), held.end(), [&](const auto& h) { return h.first == key; });
            if (found == held.end()) {
                unkept.push_back(key + "=" + Escaped(sent) + ", missing");
            } else if (found->second != sent)
                unkept.push_back(key + "=" + Escaped(sent) + ", held " + Escaped(found->second));
        }
        return unkept;
    }

    // The pairs of every "app=set" after mark, to any path.
    std::vector<std::pair<std::string, std::string>> SetPairsSince(size_t mark) {
        std::set<std::string> paths;
        const std::vector<Request> requests = this->Device().Requests();
        for (size_t i = mark; i < requests.size(); ++i)
            paths.insert(requests[i].path);
        std::vector<std::pair<std::string, std::string>> pairs;
        for (const std::string& path : paths) {
            const auto some = this->Fixture::SetPairsSince(mark, path);
            pairs.insert(pairs.end(), some.begin(), some.end());
        }
        return pairs;
    }

    static std::string Escaped(const std::string& text) {
        std::string out;
        for (char c : text)
            out += c == '\n' ? std::string("\\n") : c == '\r' ? std::string("\\r") : std::string(1, c);
        return out;
    }

    // The swept keys of key's unit: a declared unit's, a list's or line list's key alone, else the
    // rest of the page (every swept key no declaration holds: *rest then).
    std::vector<std::string> UnitOf(const std::string& key, bool* rest = nullptr) {
        const setup::CSetupInterface* page = this->Shown();
        std::vector<std::string> declared;
        std::vector<std::string> unit;
        const auto inList = [&](const std::string& k) {
            for (const setup::KeptList& list : page->Lists()) {
                const std::string prefix = list.prefix.toStdString();
                if (k == list.countKey.toStdString() ||
                    (k.rfind(prefix, 0) == 0 && k.size() > prefix.size() &&
                     std::isdigit(static_cast<unsigned char>(k[prefix.size()]))))
                    return true;
            }
            for (const setup::KeptNamedLines& lines : page->LineLists())
                if (k == lines.key.toStdString()) return true;
            return false;
        };
        for (const auto& [keys, controls] : page->Units()) {
            for (const QString& k : keys)
                declared.push_back(k.toStdString());
            if (keys.contains(QString::fromStdString(key)))
                for (const QString& k : keys)
                    unit.push_back(k.toStdString());
        }
        if (rest) *rest = unit.empty() && !inList(key);
        if (!unit.empty()) return unit;
        if (inList(key)) return {key};
        for (const std::string& k : keys_)
            if (std::find(declared.begin(), declared.end(), k) == declared.end() && !inList(k))
                unit.push_back(k);
        return unit;
    }

    // Types into the page's edits in turn until one changes what a save sends: that edit changes its
    // own key alone, while another client changes every key outside the key's unit. Then, where the
    // key is in the rest of the page, the unit axes of the rest (ExpectTheRestMerged).
    // The page's own text boxes the user can type into, by id.
    std::vector<int> TypableEdits() {
        std::vector<int> ids;
        for (QLineEdit* edit : this->Shown()->template findChildren<QLineEdit*>()) {
            QWidget* parent = edit->parentWidget();
            const bool inner = qobject_cast<QComboBox*>(parent) || qobject_cast<QAbstractSpinBox*>(parent) ||
                               (parent && parent->inherits("ui::IpAddressCtrl"));
            if (!inner && edit->isVisible() && edit->isEnabled() && !edit->isReadOnly() &&
                edit->echoMode() == QLineEdit::Normal && edit->property("corvexaCtrlId").isValid())
                ids.push_back(edit->property("corvexaCtrlId").toInt());
        }
        return ids;
    }

    void ExpectOneEditChangesItsKeyAlone(const Values& base) {
        SCOPED_TRACE("one edit");
        Reload(base);
        const std::vector<int> ids = TypableEdits();
        for (int id : ids) {
            auto* edit = this->Shown()->template Item<QLineEdit>(id);
            if (!edit) continue;
            const Values before = Rendered();
            const QString typed = edit->text() == u"7" ? QStringLiteral("8") : QStringLiteral("7");
            // Typed into the edit itself: it may sit in a panel the page embeds, under ids of its own.
            this->TypeInto(edit, typed);
            Values edited;
            for (const auto& pair : Rendered())
                if (std::find(before.begin(), before.end(), pair) == before.end()) edited.push_back(pair);
            if (edited.empty()) {
                Reload(base);
                continue;
            }
            bool rest = false;
            const std::vector<std::string> unit = UnitOf(edited.front().first, &rest);
            // Another client changes every key outside the unit meanwhile.
            Values theirs = HeldIn(1);
            std::erase_if(theirs, [&](const auto& p) {
                return std::find(unit.begin(), unit.end(), p.first) != unit.end();
            });
            for (const auto& pair : base)
                if (std::find(unit.begin(), unit.end(), pair.first) != unit.end()) theirs.push_back(pair);
            const Values now = HoldReported(theirs);
            const size_t mark = this->Mark();
            this->Save();
            const std::vector<std::string> changed = Unkept(mark, now);
            const bool together =
                changed.size() == 2 && EditedTogether(changed[0].substr(0, changed[0].find('=')),
                                                      changed[1].substr(0, changed[1].find('=')));
            EXPECT_TRUE(changed.size() == 1 || together) << "edit " << id << " changed " << changed.size();
            if (rest) ExpectTheRestMerged(base, id, typed, edited, unit);
            return;
        }
    }

    // The rest of the page as a unit, through typed into control id (which changes edited): another
    // client changes another key of it meanwhile. Where a control the user can change shows that key,
    // the save is told, writes nothing and shows the device's value; that key changed again is told
    // again; the Save after writes what the page shows. Where none does (the page only shows it), the
    // save writes the user's edit at once and keeps the device's value, however often it changes.
    void ExpectTheRestMerged(const Values& base, int id, const QString& typed, const Values& edited,
                             const std::vector<std::string>& unit) {
        SCOPED_TRACE("the rest of the page");
        ReloadAfresh(base);
        const Values rendered = Rendered();
        std::optional<std::string> other;
        for (const auto& [key, value] : rendered)
            if (std::find(unit.begin(), unit.end(), key) != unit.end() &&
                std::none_of(edited.begin(), edited.end(), [&](const auto& e) { return e.first == key; }))
                other = key;
        if (!other) return;
        auto* edit = this->Shown()->template Item<QLineEdit>(id);
        ASSERT_NE(edit, nullptr);
        this->TypeInto(edit, typed);
        // The page as loaded again may not take the edit (a box its state disables): nothing to judge.
        if (Rendered() == rendered) {
            this->RecordProperty("rest_of_page", "the edit did not take after the page was loaded again");
            return;
        }
        Values theirs = WithPairs(base, {{*other, "2"}});
        std::vector<std::pair<std::vector<Prompt>, Values>> told;
        for (const char* meanwhile : {"another key changed", "that key changed again"}) {
            SCOPED_TRACE(meanwhile);
            Hold(theirs);
            this->prompts.clear();
            const size_t mark = this->Mark();
            this->Save();
            if (this->prompts.empty()) {
                SCOPED_TRACE("a key the page only shows");
                ExpectHeld(WithPairs(theirs, edited));
                return;
            }
            EXPECT_EQ(SetPairsSince(mark), (std::vector<std::pair<std::string, std::string>>{}));
            ExpectHeld(theirs);
            told.emplace_back(this->prompts, theirs);
            EXPECT_FALSE(this->Shown()->MarkedControls().empty());
            theirs = WithPairs(base, {{*other, "3"}});
        }
        Hold(theirs);
        SCOPED_TRACE("the Save after the conflict");
        // What the page shows: the key the device changed as the page renders it now (a control that
        // follows the user's edit may render it anew), the others as the device holds them.
        const Values shows = Rendered();
        this->Save();
        Values want = WithPairs(theirs, edited);
        const std::string renderedOther = ValueOf(shows, *other);
        if (!renderedOther.empty() && renderedOther != "3") want = WithPairs(want, {{*other, renderedOther}});
        ExpectHeld(want);
        for (const auto& [shown, held] : told)
            ExpectToldOnce(shown, held);
    }

    // A conflict is told in one box. Showing the device's values again loads the page: what a load of
    // them tells by itself (a page that warns about the device's own state) comes beside it. Judged
    // last, as a load of held leaves the page as held has it.
    void ExpectToldOnce(const std::vector<Prompt>& told, const Values& held) {
        std::string text;
        for (const Prompt& prompt : told)
            text += "[" + prompt.title.toStdString() + "] " + prompt.mainInstruction.toStdString() + " " +
                    prompt.content.toStdString() + "\n";
        size_t byLoad = 0;
        if (told.size() != 1) {
            this->prompts.clear();
            Reload(held);
            byLoad = this->prompts.size();
            this->prompts.clear();
        }
        EXPECT_EQ(told.size(), 1u + byLoad) << text;
    }

    // ---- a shown value moving on at every read ----

    // A key the page renders but shows in no control the user can change (the device's change of it
    // changes none of them) moves on at every read, as a device's counter does, while the user edits
    // another setting: the save writes the edit, at the latest the one after a conflict. Nobody is stuck.
    void ExpectAMovingShownValueNeverBlocks(const Values& base) {
        SCOPED_TRACE("a shown value moving on at every read");
        Reload(base);
        const Values rendered = Rendered();
        const setup::ControlValues before = setup::PageControlValues(*this->Shown());
        std::optional<std::string> moving;
        // The first few keys only: one such key shows the rule, and probing every key would cost a
        // page's sweep a fifth more.
        for (const auto& [key, value] : std::span(rendered).first(std::min<size_t>(rendered.size(), 8))) {
            Reload(WithPairs(base, {{key, "5"}}));
            if (ValueOf(Rendered(), key) != value &&
                setup::EditedControls(before, setup::PageControlValues(*this->Shown())).empty()) {
                moving = key;
                break;
            }
        }
        if (!moving) return;
        SCOPED_TRACE("moving: " + *moving);
        Reload(base);
        for (int id : TypableEdits()) {
            Hold(base, {*moving});
            this->PressButton(setup::CMainDialog::kIdCancel);
            const Values before = Rendered();
            auto* edit = this->Shown()->template Item<QLineEdit>(id);
            if (!edit) continue;
            this->TypeInto(edit, edit->text() == u"7" ? QStringLiteral("8") : QStringLiteral("7"));
            Values edited;
            for (const auto& pair : Rendered())
                if (pair.first != *moving && std::find(before.begin(), before.end(), pair) == before.end())
                    edited.push_back(pair);
            if (edited.empty()) continue;
            // Told of a conflict at most once (a reload after a save that moved the window's address
            // may say it could not read: not the merge's).
            const auto conflicts = [this] {
                return std::count_if(this->prompts.begin(), this->prompts.end(), [](const auto& prompt) {
                    return prompt.mainInstruction.startsWith(u"Another client changed");
                });
            };
            this->prompts.clear();
            this->Save();
            if (conflicts() > 0) this->Save();
            EXPECT_LE(conflicts(), 1);
            Values held = this->Device().Held(this->Shown()->CgiPath().toStdString());
            for (size_t p = 0; held.empty() && p < paths_.size(); ++p)
                held = this->Device().Held(paths_[p]);
            for (const auto& [key, value] : edited)
                EXPECT_EQ(ValueOf(held, key), value) << key;
            Hold(base);
            return;
        }
        Hold(base);
    }

    // ---- the unit axes ----

    // The swept pairs the page's query renders now.
    Values Rendered() {
        QString query;
        Values pairs;
        if (!this->Shown()->MakeSetupQuery(query)) return pairs;
        for (const auto& [key, value] : setup::SplitQuery(query))
            if (std::find(keys_.begin(), keys_.end(), key.toStdString()) != keys_.end())
                pairs.emplace_back(key.toStdString(),
                                   QByteArray::fromPercentEncoding(value.toUtf8()).toStdString());
        return pairs;
    }
    // Changes control id as a user would; false when it cannot be changed.
    bool EditUnitControl(int id) {
        QWidget* control = this->Shown()->GetDlgItem(id);
        if (!control || !control->isEnabled() || !control->isVisible()) return false;
        if (auto* field = qobject_cast<ui::IpAddressCtrl*>(control)) {
            const QStringList parts = {"10", "1", "2", "3"};
            for (int i = 0; i < 4; ++i)
                this->TypeInto(field->Field(i), parts[i]);
        } else if (auto* date = qobject_cast<QDateEdit*>(control);
                   date && !qobject_cast<QTimeEdit*>(control)) {
            date->setDate(date->date().addDays(1));
        } else if (auto* time = qobject_cast<QTimeEdit*>(control)) {
            time->setTime(time->time().addSecs(3600));
        } else if (auto* list = qobject_cast<QComboBox*>(control)) {
            if (list->count() < 2) return false;
            const int row = (list->currentIndex() + 1) % list->count();
            list->setCurrentIndex(row);
            Q_EMIT list->activated(row);
        } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            this->TypeInto(edit, edit->text() == u"7" ? QStringLiteral("8") : QStringLiteral("7"));
        } else if (qobject_cast<QAbstractButton*>(control)) {
            this->ClickControl(id);
        } else {
            return false;
        }
        return true;
    }
    // The device's swept keys on the page's path as want has them (a key want lacks: not held).
    void ExpectHeld(const Values& want) {
        const std::string path = this->Shown()->CgiPath().toStdString();
        Values held = this->Device().Held(path);
        for (size_t p = 0; held.empty() && p < paths_.size(); ++p)
            held = this->Device().Held(paths_[p]);
        for (const std::string& key : keys_)
            EXPECT_EQ(ValueOf(held, key), ValueOf(want, key)) << key;
    }
    static Values WithPairs(Values values, const Values& changes) {
        for (const auto& [key, value] : changes) {
            const auto at =
                std::find_if(values.begin(), values.end(), [&](const auto& p) { return p.first == key; });
            if (at != values.end())
                at->second = value;
            else
                values.emplace_back(key, value);
        }
        return values;
    }

    void ExpectEveryUnitMerged(const Values& base) {
        const auto units = this->Shown()->Units();
        for (const auto& [unitKeys, controls] : units) {
            SCOPED_TRACE("unit " + unitKeys.join(u' ').toStdString());
            // The first of its controls whose edit changes a key of the unit the page read.
            int control = 0;
            Values edited, rendered;
            // The edited pairs the page rendered before the edit too: what the user changed. A key the
            // page renders only once the edit shows it (a value a mode governs) shows the device's.
            Values typed;
            for (int id : controls) {
                Reload(base);
                const Values before = Rendered();
                if (!EditUnitControl(id)) continue;
                rendered = Rendered();
                edited.clear();
                typed.clear();
                for (const auto& pair : rendered)
                    if (unitKeys.contains(QString::fromStdString(pair.first)) &&
                        std::find(before.begin(), before.end(), pair) == before.end()) {
                        edited.push_back(pair);
                        if (ValueOf(before, pair.first) != "(none)") typed.push_back(pair);
                    }
                if (!edited.empty()) {
                    control = id;
                    break;
                }
            }
            if (!control) continue;
            // A key of the unit the save writes that the edit left.
            std::optional<std::pair<std::string, std::string>> left;
            for (const auto& pair : rendered)
                if (unitKeys.contains(QString::fromStdString(pair.first)) &&
                    std::none_of(edited.begin(), edited.end(),
                                 [&](const auto& e) { return e.first == pair.first; }))
                    left = pair;
            const auto run = [&](const char* axis, bool edit, const Values& theirs) {
                SCOPED_TRACE(axis);
                Reload(base);
                // Only what the save says counts: a reload after a save that moved the window (a new
                // address or port) says it could not read, and a window of its own reads instead.
                this->prompts.clear();
                if (edit) {
                    ASSERT_TRUE(EditUnitControl(control));
                }
                Hold(theirs);
                this->Save();
            };
            Values other;
            for (const auto& [key, value] : edited)
                other.emplace_back(key, value == "2" ? "3" : "2");
            {
                run("the user only", true, base);
                ExpectHeld(WithPairs(base, edited));
                SCOPED_TRACE("a second untouched save");
                this->prompts.clear();
                this->Save();
                EXPECT_TRUE(this->prompts.empty());
                ExpectHeld(WithPairs(base, edited));
            }
            run("the device only", false, WithPairs(base, other));
            ExpectHeld(WithPairs(base, other));
            run("both alike", true, WithPairs(base, edited));
            ExpectHeld(WithPairs(base, edited));
            // Both changed, otherwise (one key both changed, or a key the user left): told, nothing
            // written, the page shows the device's values with the user's edits; another change
            // meanwhile is told again; the Save after writes what the page shows.
            const auto conflict = [&](const char* axis, const Values& theirs, const Values& again) {
                this->prompts.clear();
                const size_t mark = this->Mark();
                run(axis, true, theirs);
                EXPECT_EQ(SetPairsSince(mark), (std::vector<std::pair<std::string, std::string>>{}));
                ExpectHeld(theirs);
                const std::vector<Prompt> told = this->prompts;
                EXPECT_FALSE(this->Shown()->MarkedControls().empty());
                std::vector<Prompt> toldAgain;
                if (again != theirs) {
                    SCOPED_TRACE("changed again after the conflict");
                    Hold(again);
                    this->prompts.clear();
                    this->Save();
                    ExpectHeld(again);
                    toldAgain = this->prompts;
                }
                // What the page shows: the user's edits, and the device's values where the edit only
                // showed them.
                this->Save();
                ExpectHeld(WithPairs(again, typed));
                ExpectToldOnce(told, theirs);
                if (again != theirs) {
                    SCOPED_TRACE("changed again after the conflict");
                    ExpectToldOnce(toldAgain, again);
                }
            };
            conflict("both otherwise", WithPairs(base, other), WithPairs(base, other));
            if (!left) continue;
            conflict("a key the user left", WithPairs(base, {{left->first, left->second == "2" ? "3" : "2"}}),
                     WithPairs(base, {{left->first, left->second == "4" ? "5" : "4"}}));
            {
                Values theirs = base;
                std::erase_if(theirs, [&](const auto& p) { return p.first == left->first; });
                run("a key missing from the read", true, theirs);
                ExpectHeld(WithPairs(theirs, edited));
            }
        }
    }

    // ---- the clock axes ----

    // key's text as the device reports it now on the paths the page reads; none when none has it.
    std::optional<std::string> HeldText(const std::string& key) {
        for (const std::string& at : paths_) {
            const size_t ch = at.find("?ch=");
            const std::string query = ch == std::string::npos ? "app=get" : "app=get&ch=" + at.substr(ch + 4);
            if (std::optional<std::string> text = HeldValue(this->Device(), at.substr(0, ch), key, query))
                return text;
        }
        return std::nullopt;
    }

    // Each clock the page declared, its mode untouched, against another client: the clock set
    // meanwhile goes on as set (never wound back to the load's clock run on), and a switch to a time
    // server meanwhile keeps that mode with nothing of a clock sent (never the server's mode with a
    // hand-set clock). Judged on what the device holds afterwards.
    void ExpectEveryClockKept(const Values& base) {
        for (const setup::KeptClock& clock : this->Shown()->Clocks()) {
            SCOPED_TRACE("clock " + clock.label.toStdString());
            const std::string modeKey = clock.modeKey.toStdString(), dateKey = clock.dateKey.toStdString(),
                              timeKey = clock.timeKey.toStdString(), manual = clock.manualMode.toStdString();
            // A mode that keeps no clock of its own: neither by hand nor this computer's.
            std::string server = "2";
            for (const char* mode : {"2", "3", "4"})
                if (mode != manual && mode != clock.computerMode.toStdString()) {
                    server = mode;
                    break;
                }
            const auto withClock = [&](const std::string& mode, const std::string& date,
                                       const std::string& time) {
                return WithPairs(base, {{modeKey, mode}, {dateKey, date}, {timeKey, time}});
            };
            const Values loaded = withClock(manual, "2025-01-02", "03:00:00");
            {
                SCOPED_TRACE("a clock set meanwhile");
                Reload(loaded);
                Hold(withClock(manual, "2030-06-06", "12:00:00"));
                this->Save();
                EXPECT_EQ(HeldText(modeKey), manual);
                EXPECT_EQ(HeldText(dateKey), "2030-06-06");
                const std::optional<std::string> time = HeldText(timeKey);
                const QTime held = QTime::fromString(QString::fromStdString(time.value_or("")), u"HH:mm:ss");
                EXPECT_TRUE(held.isValid() &&
                            std::abs(held.secsTo(QTime(12, 0))) <= setup::kClockSlackSeconds)
                    << "the device's clock now " << time.value_or("(none)");
            }
            {
                SCOPED_TRACE("a switch to a time server meanwhile");
                Reload(loaded);
                const Values theirs = withClock(server, "2030-06-06", "12:00:00");
                Hold(theirs);
                const size_t mark = this->Mark();
                this->Save();
                for (const auto& [key, value] : SetPairsSince(mark))
                    EXPECT_TRUE(key != dateKey && key != timeKey) << "sent " << key << "=" << value;
                EXPECT_EQ(HeldText(modeKey), server);
                EXPECT_EQ(HeldText(dateKey), "2030-06-06");
                EXPECT_EQ(HeldText(timeKey), "12:00:00");
            }
        }
    }

    // ---- the keyed row axes ----

    // A row of list: its id and its texts by suffix (the id's too).
    using KeyedRow = std::pair<std::string, std::map<std::string, std::string>>;
    // A row the sweep's device holds: its id, a name made of it, its rectangle (RowRectangle), "1"
    // elsewhere.
    KeyedRow MadeRow(const setup::KeptList& list, const std::string& id) const {
        KeyedRow row{id, {}};
        const std::map<std::string, std::string> rectangle = RowRectangle(list);
        for (const QString& suffix : list.suffixes) {
            const std::string s = suffix.toStdString();
            row.second[s] = suffix == list.idSuffix               ? id
                            : s.find("name") != std::string::npos ? "Row" + id
                            : rectangle.contains(s)               ? rectangle.at(s)
                                                                  : "1";
        }
        return row;
    }
    // base with list's rows (and its count) in place of any it had.
    static Values WithRows(Values values, const setup::KeptList& list, const std::vector<KeyedRow>& rows) {
        const std::string prefix = list.prefix.toStdString(), count = list.countKey.toStdString();
        std::erase_if(values, [&](const auto& pair) {
            return pair.first == count ||
                   (pair.first.rfind(prefix, 0) == 0 && pair.first.size() > prefix.size() &&
                    std::isdigit(static_cast<unsigned char>(pair.first[prefix.size()])));
        });
        if (!count.empty()) values.emplace_back(count, std::to_string(rows.size()));
        for (size_t n = 0; n < rows.size(); ++n)
            for (const QString& suffix : list.suffixes)
                values.emplace_back(prefix + std::to_string(n + 1) + suffix.toStdString(),
                                    rows[n].second.at(suffix.toStdString()));
        return values;
    }
    // The rows of list the device reports now on the page's path, by id.
    std::map<std::string, std::map<std::string, std::string>> HeldRows(const setup::KeptList& list) {
        std::map<std::string, std::map<std::string, std::string>> rows;
        const std::optional<std::string> reply =
            HeldReply(this->Device(), this->Shown()->CgiPath().toStdString());
        if (!reply) {
            ADD_FAILURE() << "the device's rows could not be read";
            return rows;
        }
        const Values pairs = ReplyPairs(*reply);
        const std::string prefix = list.prefix.toStdString();
        const int count = std::atoi(ValueOf(pairs, list.countKey.toStdString()).c_str());
        for (int n = 1; n <= count; ++n) {
            std::map<std::string, std::string> row;
            for (const QString& suffix : list.suffixes)
                if (const std::string key = prefix + std::to_string(n) + suffix.toStdString();
                    std::any_of(pairs.begin(), pairs.end(), [&](const auto& p) { return p.first == key; }))
                    row[suffix.toStdString()] = ValueOf(pairs, key);
            rows[row[list.idSuffix.toStdString()]] = row;
        }
        return rows;
    }
    static std::map<std::string, std::map<std::string, std::string>> RowsById(
        const std::vector<KeyedRow>& rows) {
        return {rows.begin(), rows.end()};
    }
    // Each list of rows with ids the page declared, the page loaded with two rows: another client
    // inserts a row before them, deletes the first, or changes the second; an untouched save and a
    // second one after it leave every row on the device as the other client left it (matched by id,
    // never by place).
    void ExpectEveryKeyedRowKept(const Values& base) {
        for (const setup::KeptList& list : this->Shown()->Lists()) {
            if (list.idSuffix.isEmpty()) continue;
            SCOPED_TRACE("rows " + list.prefix.toStdString());
            const KeyedRow first = MadeRow(list, "4"), second = MadeRow(list, "7"),
                           other = MadeRow(list, "2");
            KeyedRow changed = second;
            for (auto& [suffix, text] : changed.second)
                if (suffix != list.idSuffix.toStdString()) text = text == "1" ? "2" : text + "x";
            const Values loaded = WithRows(base, list, {first, second});
            const struct {
                const char* name;
                std::vector<KeyedRow> theirs;
            } cases[] = {{"a row inserted before the page's", {other, first, second}},
                         {"the first row deleted", {second}},
                         {"the second row changed", {first, changed}}};
            for (const auto& meanwhile : cases) {
                SCOPED_TRACE(meanwhile.name);
                Reload(loaded);
                Hold(WithRows(base, list, meanwhile.theirs));
                this->Save();
                EXPECT_EQ(HeldRows(list), RowsById(meanwhile.theirs));
                SCOPED_TRACE("a second untouched save");
                this->Save();
                EXPECT_EQ(HeldRows(list), RowsById(meanwhile.theirs));
            }
        }
    }

    // The page's list of rows (the first report list it has).
    ui::ReportList* RowList() {
        const QList<ui::ReportList*> lists = this->Shown()->template findChildren<ui::ReportList*>();
        return lists.isEmpty() ? nullptr : lists.front();
    }
    // The texts of the row at place the page's query renders now, by suffix.
    std::map<std::string, std::string> RenderedRow(const setup::KeptList& list, int place) {
        std::map<std::string, std::string> row;
        QString query;
        if (!this->Shown()->MakeSetupQuery(query)) return row;
        const QString at = list.prefix + QString::number(place + 1);
        for (const auto& [key, value] : setup::SplitQuery(query))
            for (const QString& suffix : list.suffixes)
                if (key == at + suffix) row[suffix.toStdString()] = value.toStdString();
        return row;
    }
    // row with the text of suffix changed as another client would.
    static KeyedRow ChangedIn(KeyedRow row, const std::string& suffix) {
        std::string& text = row.second[suffix];
        const bool number = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c));
        });
        text = number ? std::to_string(std::stoi(text) + 1) : text + "x";
        return row;
    }

    // Each list of rows with ids, loaded with two rows: the user edits a field of the second (EditRow)
    // while another client changed another field of it (both kept), inserted a row before it (matched
    // by id), changed the same field otherwise or deleted it (told, nothing written; a second Save
    // writes the user's row); the user deletes the first, which another client changed (told; a second
    // Save deletes it). A row the user adds
    // under an id the page gives it, which another client took meanwhile, is told and writes nothing;
    // a second Save writes it. Each judged on the device's rows, and again after an untouched save.
    void ExpectEveryKeyedRowMerged(const Values& base) {
        for (const setup::KeptList& list : this->Shown()->Lists()) {
            if (list.idSuffix.isEmpty()) continue;
            SCOPED_TRACE("the user's rows " + list.prefix.toStdString());
            const std::string idSuffix = list.idSuffix.toStdString();
            const KeyedRow first = MadeRow(list, "4"), second = MadeRow(list, "7"),
                           other = MadeRow(list, "2");
            const Values loaded = WithRows(base, list, {first, second});
            // What the user's edit changes of the row, as the page writes it. Another state than the
            // cases load: the device takes a state written again alike only once.
            Reload(WithRows(base, list, {other, second}));
            const std::map<std::string, std::string> before = RenderedRow(list, 1);
            ASSERT_TRUE(EditRow(list, 1)) << "the page offers no way to edit its row";
            KeyedRow mine = second;
            std::vector<std::string> edited;
            for (const auto& [suffix, text] : RenderedRow(list, 1))
                if (before.at(suffix) != text) {
                    mine.second[suffix] = text;
                    edited.push_back(suffix);
                }
            ASSERT_FALSE(edited.empty()) << "the row's edit changed nothing the page writes";
            std::string left;
            for (const QString& suffix : list.suffixes)
                if (suffix != list.idSuffix &&
                    !std::count(edited.begin(), edited.end(), suffix.toStdString())) {
                    left = suffix.toStdString();
                    break;
                }
            KeyedRow theirsAlike = second;
            for (const std::string& suffix : edited)
                theirsAlike = ChangedIn(theirsAlike, suffix);
            const struct {
                const char* name;
                bool deletes;  // the user deletes the first row, else edits the second
                bool told;     // a conflict: nothing written, and the second Save writes the page's rows
                std::vector<KeyedRow> theirs, held;
            } cases[] = {
                {"another field of it changed meanwhile",
                 false,
                 false,
                 {first, ChangedIn(second, left)},
                 {first, ChangedIn(mine, left)}},
                {"the same field changed otherwise meanwhile",
                 false,
                 true,
                 {first, theirsAlike},
                 {first, mine}},
                {"it deleted meanwhile", false, true, {first}, {first, mine}},
                {"a row inserted before it meanwhile",
                 false,
                 false,
                 {other, first, second},
                 {other, first, mine}},
                {"the user deletes a row changed meanwhile",
                 true,
                 true,
                 {ChangedIn(first, left), second},
                 {second}},
            };
            for (const auto& c : cases) {
                SCOPED_TRACE(c.name);
                Reload(loaded);
                ASSERT_TRUE(c.deletes ? DeleteRow(list, 0) : EditRow(list, 1));
                Hold(WithRows(base, list, c.theirs));
                if (c.told) {
                    this->prompts.clear();
                    const size_t mark = this->Mark();
                    this->Save();
                    EXPECT_EQ(SetPairsSince(mark), (std::vector<std::pair<std::string, std::string>>{}));
                    EXPECT_EQ(this->prompts.size(), 1u);
                    EXPECT_EQ(HeldRows(list), RowsById(c.theirs));
                }
                this->Save();
                EXPECT_EQ(HeldRows(list), RowsById(c.held));
                SCOPED_TRACE("a second untouched save");
                this->Save();
                EXPECT_EQ(HeldRows(list), RowsById(c.held));
            }
            if (!list.idsFromPage) continue;
            SCOPED_TRACE("a row added under an id another client took meanwhile");
            Reload(loaded);
            const std::optional<std::string> id = AddRow(list);
            ASSERT_TRUE(id) << "the page gives its rows ids, but the sweep has no way to add one (AddRow)";
            const KeyedRow added{*id, RenderedRow(list, 2)};
            const std::vector<KeyedRow> theirs = {first, second, ChangedIn(added, left)};
            Hold(WithRows(base, list, theirs));
            this->prompts.clear();
            const size_t mark = this->Mark();
            this->Save();
            EXPECT_EQ(SetPairsSince(mark), (std::vector<std::pair<std::string, std::string>>{}));
            EXPECT_EQ(this->prompts.size(), 1u);
            EXPECT_EQ(HeldRows(list), RowsById(theirs));
            this->Save();
            EXPECT_EQ(HeldRows(list), RowsById({first, second, added}));
        }
    }

    // ---- the named line axes ----

    // Reload, the device taking held afresh even when the sweep wrote it last (a state written again
    // alike is taken only once): an empty state read first.
    void ReloadAfresh(const Values& held) {
        Hold({});
        Reported();
        Reload(held);
    }

    // The device's text of key now.
    std::string HeldList(const std::string& key) {
        const std::optional<std::string> text = HeldText(key);
        EXPECT_TRUE(text) << "the device's " << key << " could not be read";
        return text.value_or("");
    }
    // Changes the line named name through the controls that show it (the first switch, or the first
    // text box: renamed to to); false when the page shows no such control.
    bool EditLine(const setup::KeptNamedLines& lines, const std::string& name, const QString& to = {}) {
        for (int id : this->Shown()->LineControls(lines.key, QString::fromStdString(name))) {
            QWidget* control = this->Shown()->GetDlgItem(id);
            if (!control || !control->isEnabled() || !control->isVisible()) continue;
            if (auto* box = qobject_cast<QLineEdit*>(control); box && !to.isEmpty()) {
                this->TypeInto(box, to);
                return true;
            }
            if (auto* button = qobject_cast<QAbstractButton*>(control); button && to.isEmpty()) {
                button->click();
                return true;
            }
        }
        return false;
    }

    // Each list of named lines, twelve lines loaded (more than a page shows): the user switches the
    // sixth line on while another client deleted an earlier line, inserted one first, changed one the
    // page cannot show or left the list alone (the user's line alone changes, the others as the
    // device holds them, none lost); the user renames or switches the sixth while another client
    // switched, deleted, replaced or renamed it: told, nothing written, and a second Save writes the
    // user's line. Each judged on the device's text, and again after an untouched save.
    void ExpectEveryNamedLineMerged(const Values& base) {
        for (const setup::KeptNamedLines& lines : this->Shown()->LineLists()) {
            const std::string key = lines.key.toStdString();
            SCOPED_TRACE("named lines " + key);
            const auto name = [](int n) { return "r" + std::to_string(n) + "@example.net"; };
            const auto line = [&](const std::string& named, bool on) {
                return NamedLine(lines, named, on).value_or("");
            };
            ASSERT_FALSE(line(name(1), true).empty()) << "the build does not say how a line is written";
            const auto text = [](const std::vector<std::string>& all) {
                std::string joined;
                for (const std::string& l : all)
                    joined += l + "\r\n";
                return joined;
            };
            std::vector<std::string> loaded;
            for (int n = 1; n <= 12; ++n)
                loaded.push_back(line(name(n), n != 6));
            const auto with = [&](std::vector<std::string> all, int n, const std::string& as) {
                all[static_cast<size_t>(n)] = as;
                return all;
            };
            const std::string on = line(name(6), true);
            const auto without = [](std::vector<std::string> all, int n) {
                all.erase(all.begin() + n);
                return all;
            };
            const std::vector<std::string> deleted = without(loaded, 2);
            std::vector<std::string> inserted = loaded;
            inserted.insert(inserted.begin(), line("new@example.net", true));
            const struct {
                const char* name;
                std::vector<std::string> theirs, held;
            } cases[] = {
                {"an earlier line deleted meanwhile", deleted, with(deleted, 4, on)},
                {"a line inserted first meanwhile", inserted, with(inserted, 6, on)},
                {"the list left alone", loaded, with(loaded, 5, on)},
                {"a line the page cannot show changed meanwhile", with(loaded, 11, line(name(12), false)),
                 with(with(loaded, 11, line(name(12), false)), 5, on)},
            };
            for (const auto& c : cases) {
                SCOPED_TRACE(c.name);
                ReloadAfresh(WithPairs(base, {{key, text(loaded)}}));
                ASSERT_TRUE(EditLine(lines, name(6))) << "the page shows no switch of the line";
                Hold(WithPairs(base, {{key, text(c.theirs)}}));
                this->Save();
                EXPECT_EQ(Escaped(HeldList(key)), Escaped(text(c.held)));
                SCOPED_TRACE("a second untouched save");
                this->Save();
                EXPECT_EQ(Escaped(HeldList(key)), Escaped(text(c.held)));
            }
            // One line both changed: told, nothing written, the line's controls marked; the second Save
            // writes the page's line in its place.
            const std::string six = "six@example.net";
            const struct {
                const char* name;
                bool renames;  // the user renames the sixth line, else switches it on
                std::vector<std::string> theirs;
            } told[] = {
                {"the user renames a line another client switched meanwhile", true, with(loaded, 5, on)},
                {"the user switches a line another client deleted meanwhile", false, without(loaded, 5)},
                {"the user switches a line another client replaced meanwhile", false,
                 with(loaded, 5, line("o6@example.net", false))},
                {"both rename a line", true, with(loaded, 5, line("o6@example.net", false))},
            };
            for (const auto& c : told) {
                SCOPED_TRACE(c.name);
                ReloadAfresh(WithPairs(base, {{key, text(loaded)}}));
                ASSERT_TRUE(c.renames ? EditLine(lines, name(6), QString::fromStdString(six))
                                      : EditLine(lines, name(6)))
                    << "the page shows no control of the line";
                Hold(WithPairs(base, {{key, text(c.theirs)}}));
                this->prompts.clear();
                const size_t mark = this->Mark();
                this->Save();
                EXPECT_EQ(SetPairsSince(mark), (std::vector<std::pair<std::string, std::string>>{}));
                EXPECT_EQ(this->prompts.size(), 1u);
                EXPECT_FALSE(this->Shown()->MarkedControls().empty());
                EXPECT_EQ(Escaped(HeldList(key)), Escaped(text(c.theirs)));
                const std::string mine = text(with(loaded, 5, c.renames ? line(six, false) : on));
                this->Save();
                EXPECT_EQ(Escaped(HeldList(key)), Escaped(mine));
                SCOPED_TRACE("a second untouched save");
                this->Save();
                EXPECT_EQ(Escaped(HeldList(key)), Escaped(mine));
            }
        }
    }

    std::vector<std::string> keys_;
    std::vector<std::string> paths_;
    DeviceSpec shownIn_;  // the window the page shows in, and where
    Location at_;
};

}  // namespace setuptest::sweep
