#pragma once
// PageSweep: one test per page of the NVR window's page table (a page added
// later is in it without a row here), against one simulated recorder per test
// whose state moves from case to case. It learns the keys each page reads from
// the plug-in itself (every key looked up while the page loads and applies),
// the page's read and write codes, and an edit a user can make on the page.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>

#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "nvr/core/multi_lang.h"
#include "nvr/core/recorder_facts.h"
#include "nvr/dialog/page_tree.h"
#include "nvr/dialog/setup_pages.h"
#include "tests/nvr/event_page_helpers.h"
#include "tests/support/kept_variants.h"
#include "tests/ui/focus_pass.h"

namespace nvrsweep {

using nvrtest::Pairs;
using nvrtest::RecordedRequest;

// Both LAN ports, wireless and four alarm inputs: every row the tree has.
constexpr char kFullConfig[] = "network_port=2\r\noptions=wireless\r\nalarm_in=4\r\n";
// The same recorder with 32 channels, as Tolvane32CH serves.
constexpr char kFull32Config[] = "network_port=2\r\noptions=wireless\r\nalarm_in=4\r\ntotal_ch=32\r\n";
constexpr int kSaveFailedString = 94;
constexpr int kLeaveChangedString = 93;
constexpr int kLoginCancel = 3001;
// The value every key holds while an edit is looked for and made.
constexpr char kEditHeld[] = "5";
// What another client leaves in every key after the page loaded.
constexpr char kMeanwhile[] = "meanwhile";

// The catalogue every sweep walks (tests/support/kept_variants.h).
using Variant = testsupport::KeptVariant;

// The clock keys follow the recorder's advancing clock (or the computer's,
// by the page's mode), never the text they were read with: the date page's
// own test checks them against the clock.
inline bool IsClockKey(int kind, const std::string& key) {
    return kind == nvr::kPageDateTime && testsupport::IsClockKey(key);
}

// Writes that are not the page's read sent back, named once: the storage save
// carries the shares alone, renumbered among themselves with their count; the
// camera registration writes all 32 channels, a free one (no name, no
// address) as empty fields with port 0, LAN -1 and protocol "HTTP".
inline bool IsOwnForm(int kind, const Variant& variant) {
    return kind == nvr::kPageStorage ||
           (kind == nvr::kPageCameraRegistration && (!variant.text || variant.text->empty()));
}

// One failure of a save, as the recorder's answer to the write.
struct Failure {
    const char* name;
    QJsonObject answer;
    bool login = false;  // the recorder refuses the account: the log-in popup shows
};

inline const std::vector<Failure>& Failures() {
    static const std::vector<Failure> failures = {
        {"401", QJsonObject{{"status", 401}, {"body", "res=401"}}, true},
        {"403", QJsonObject{{"status", 403}, {"body", ""}}},
        {"404", QJsonObject{{"status", 404}, {"body", "res=404"}}},
        {"500 empty", QJsonObject{{"status", 500}, {"body", ""}}},
        {"500 with a success body", QJsonObject{{"status", 500}, {"body", "res=200"}}},
        {"res=e", QJsonObject{{"body", "res=e"}}},
        {"res=500", QJsonObject{{"body", "res=500"}}},
        {"a body cut mid-way", QJsonObject{{"cut", true}, {"body", "res=200&saved=1"}}},
        {"closed before the reply", QJsonObject{{"drop", true}}},
        // Up to the program's idle limit (30 s): the pages run in the probe module, which keeps
        // its own transfer limits; NvrTest's shorter ones reach only the test program.
        {"no answer", QJsonObject{{"silent", true}}},
    };
    return failures;
}

// The page of each kind of the page table, and the tree row that shows it.
struct SweepPage {
    int kind = 0;
    QString label;
    int nth = 0;       // among the rows with that label
    int hostKind = 0;  // a page no row offers shows under this kind's row
};

// The rows as the window shows them to the recorder of config, in English.
inline const std::vector<nvr::PageTreeRow>& ShownRows(const std::string& config) {
    static std::map<std::string, std::vector<nvr::PageTreeRow>> byConfig;
    if (const auto known = byConfig.find(config); known != byConfig.end()) return known->second;
    const std::vector<nvr::PageTreeRow> shown = [&] {
        nvr::CMultiLang lang;
        lang.LoadLanguage(platform::text::DecodeUtf8(nvrtest::ProgramFolderUtf8()), nvr::kEnglish);
        std::vector<nvr::PageTreeRow> rows = nvr::MakePageTreeRows();
        nvr::TranslateRows(rows, lang);
        nvr::ApplyRecorderFacts(rows, nvr::ReadRecorderFacts(config), lang);
        // A hidden section takes its rows with it.
        std::vector<nvr::PageTreeRow> inTree;
        int childrenLeft = 0;
        bool sectionShown = true;
        for (const nvr::PageTreeRow& row : rows) {
            const bool child = childrenLeft > 0;
            if (child) --childrenLeft;
            if (row.children > 0) {
                childrenLeft = row.children;
                sectionShown = row.shown != 0;
            }
            if (row.shown != 0 && (!child || sectionShown)) inTree.push_back(row);
        }
        return inTree;
    }();
    return byConfig.emplace(config, shown).first->second;
}

inline SweepPage PageOf(size_t index, const std::string& config = kFullConfig) {
    const int kind = nvr::kPageCreationOrder.at(index);
    const std::vector<nvr::PageTreeRow>& rows = ShownRows(config);
    SweepPage page;
    page.kind = kind;
    for (const nvr::PageTreeRow& row : rows) {
        if (row.kind != kind) continue;
        page.label = QString::fromStdWString(row.label);
        for (const nvr::PageTreeRow& before : rows) {
            if (&before == &row) break;
            if (before.label == row.label) ++page.nth;
        }
        return page;
    }
    // A page no row shows: under the Storage row instead.
    page.hostKind = nvr::kPageStorage;
    for (const nvr::PageTreeRow& row : rows)
        if (row.kind == nvr::kPageStorage) {
            page.label = QString::fromStdWString(row.label);
            break;
        }
    return page;
}

inline std::set<std::string>& WatchedKeys() {
    static std::set<std::string> keys;
    return keys;
}

inline void WatchKey(const char* key) {
    WatchedKeys().insert(key);
}

// A write as the recorder received it: its code and its pairs after the code.
struct Write {
    std::string code;
    Pairs pairs;
};

inline std::vector<Write> WritesOf(const std::vector<RecordedRequest>& requests) {
    std::vector<Write> writes;
    for (const RecordedRequest& r : requests) {
        if (r.path != "/setup.php") continue;
        const Pairs& pairs = !r.form.empty() ? r.form : r.query;
        if (pairs.empty() || pairs[0].first != "setup_code" || pairs[0].second.empty() ||
            pairs[0].second[0] != '2')
            continue;
        writes.push_back(Write{pairs[0].second, Pairs(pairs.begin() + 1, pairs.end())});
    }
    return writes;
}

inline std::set<std::string> ReadCodesOf(const std::vector<RecordedRequest>& requests) {
    std::set<std::string> codes;
    for (const RecordedRequest& r : requests)
        if (r.path == "/setup.php" && !r.query.empty() && r.query[0].first == "setup_code" &&
            r.query[0].second.size() == 7 && r.query[0].second[0] == '1' && r.query[0].second != "1000100")
            codes.insert(r.query[0].second);
    return codes;
}

inline std::string Shown(const std::string& text) {
    std::string shown;
    for (const char c : text)
        shown += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
    return "\"" + shown + "\"";
}

// An edit a user can make on the page, as the nth control of its kind.
struct EditSpot {
    enum Kind { Edit, List, Cell, Check } kind;
    int index;
};

inline bool InTable(QWidget* widget, QWidget* page) {
    for (QWidget* w = widget->parentWidget(); w != nullptr && w != page; w = w->parentWidget())
        if (QString(w->metaObject()->className()) == "nvr::CTable") return true;
    return false;
}

template <class T>
inline std::vector<T*> Usable(QWidget* page) {
    std::vector<T*> found;
    for (T* w : page->findChildren<T*>())
        if (w->isVisibleTo(page) && w->isEnabled() && !InTable(w, page)) found.push_back(w);
    return found;
}

inline std::vector<QLineEdit*> EditsOf(QWidget* page) {
    std::vector<QLineEdit*> edits;
    for (QLineEdit* edit : Usable<QLineEdit>(page))
        if (!edit->isReadOnly() && qobject_cast<QComboBox*>(edit->parentWidget()) == nullptr)
            edits.push_back(edit);
    return edits;
}

inline std::vector<QComboBox*> ListsOf(QWidget* page) {
    std::vector<QComboBox*> lists;
    for (QComboBox* list : Usable<QComboBox>(page))
        if (list->count() > 1) lists.push_back(list);
    return lists;
}

inline std::vector<QAbstractButton*> ChecksOf(QWidget* page) {
    std::vector<QAbstractButton*> checks;
    for (QAbstractButton* button : Usable<QAbstractButton>(page))
        if (button->isCheckable()) checks.push_back(button);
    return checks;
}

// The list cells of the first table's first row.
inline std::vector<int> ListCellsOf(QWidget* page) {
    std::vector<int> columns;
    QWidget* table = nvrtest::EventTable(page);
    if (table == nullptr || !table->isVisibleTo(page)) return columns;
    for (int column = 0; column < 8; ++column)
        if (!nvrtest::CellRect(table, 1, column).isEmpty() && nvrtest::CellItems(table, 1, column).size() > 1)
            columns.push_back(column);
    return columns;
}

inline std::vector<EditSpot> SpotsOf(QWidget* page) {
    std::vector<EditSpot> spots;
    for (int i = 0; i < static_cast<int>(EditsOf(page).size()); ++i)
        spots.push_back({EditSpot::Edit, i});
    for (int i = 0; i < static_cast<int>(ListsOf(page).size()); ++i)
        spots.push_back({EditSpot::List, i});
    for (int column : ListCellsOf(page))
        spots.push_back({EditSpot::Cell, column});
    for (int i = 0; i < static_cast<int>(ChecksOf(page).size()); ++i)
        spots.push_back({EditSpot::Check, i});
    return spots;
}

// Makes the edit as a user does; false when the page no longer has the spot.
inline bool MakeEdit(QWidget* page, const EditSpot& spot) {
    switch (spot.kind) {
        case EditSpot::Edit: {
            const auto edits = EditsOf(page);
            if (spot.index >= static_cast<int>(edits.size())) return false;
            QLineEdit* edit = edits[spot.index];
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, "3");
            return true;
        }
        case EditSpot::List: {
            const auto lists = ListsOf(page);
            if (spot.index >= static_cast<int>(lists.size())) return false;
            QComboBox* list = lists[spot.index];
            const int row = (std::max(list->currentIndex(), 0) + 1) % list->count();
            list->setCurrentIndex(row);
            emit list->activated(row);
            QCoreApplication::sendPostedEvents();
            return true;
        }
        case EditSpot::Cell: {
            QWidget* table = nvrtest::EventTable(page);
            const QString now = nvrtest::CellText(table, 1, spot.index);
            for (const QString& item : nvrtest::CellItems(table, 1, spot.index))
                if (item != now) {
                    nvrtest::PickInCell(table, 1, spot.index, item);
                    return true;
                }
            return false;
        }
        case EditSpot::Check: {
            const auto checks = ChecksOf(page);
            if (spot.index >= static_cast<int>(checks.size())) return false;
            nvrtest::ClickWidget(checks[spot.index]);
            return true;
        }
    }
    return false;
}

// A digit typed at the end of every box and deleted again: the text is the page's own, so no edit.
inline void TypeAndRestore(QWidget* page) {
    for (QLineEdit* edit : EditsOf(page)) {
        const QString was = edit->text();
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_End);
        QTest::keyClicks(edit, "7");
        // A full box or one that refuses the digit keeps its text: nothing to delete.
        if (edit->text() != was) QTest::keyClick(edit, Qt::Key_Backspace);
        EXPECT_EQ(edit->text(), was) << "the box did not take its text back";
    }
}

inline std::string SpotName(const EditSpot& spot) {
    static const char* const kinds[] = {"edit", "list", "table cell", "check box"};
    return std::string(kinds[spot.kind]) + " " + std::to_string(spot.index);
}

// What a page shows of what it loaded: the rows of each table, list view and
// drop-down list, and how many controls show.
inline std::string ShapeOf(QWidget* page) {
    std::string shape;
    int controls = 0;
    for (QWidget* w : page->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(page)) continue;
        int rows = -1;
        if (w->metaObject()->indexOfMethod("rowCount()") >= 0) {
            QMetaObject::invokeMethod(w, "rowCount", Q_RETURN_ARG(int, rows));
        } else if (auto* view = qobject_cast<QAbstractItemView*>(w); view != nullptr && view->model()) {
            rows = view->model()->rowCount();
        } else if (auto* list = qobject_cast<QComboBox*>(w)) {
            rows = list->count();
        }
        if (rows >= 0)
            shape += std::string(w->metaObject()->className()) + " of " + std::to_string(rows) + " rows, ";
        if (w->property("corvexaCtrlId").isValid()) ++controls;
    }
    return shape + std::to_string(controls) + " controls";
}

// One test per page of the page table, each with the time a test has of its own
// (instantiated through KeptSweep and ToldSweep below).
class PageSweep : public nvrtest::NvrPageTest, public ::testing::WithParamInterface<size_t> {
protected:
    void SetUp() override {
        NvrPageTest::SetUp();
        watchKeys_ = reinterpret_cast<void (*)(void (*)(const char*))>(ProbeSymbol("NvrTest_WatchKeys"));
        ASSERT_NE(watchKeys_, nullptr);
    }
    void TearDown() override {
        if (watchKeys_ != nullptr) watchKeys_(nullptr);
        showPageUnder(0, 0);
        NvrPageTest::TearDown();
    }

    // The recorder holds tables: every read code the page asked for, each
    // with every key at value (none for nullopt).
    void Hold(const std::optional<std::string>& value, const QJsonObject& writeAnswer = {}) {
        HoldBy([&value](const std::string&) { return value; }, writeAnswer);
    }
    // The same with each key's value (none for nullopt) as valueOf gives it.
    void HoldBy(const std::function<std::optional<std::string>(const std::string&)>& valueOf,
                const QJsonObject& writeAnswer = {}) {
        recorder.state["tables"] = QJsonObject();
        recorder.state["answers"] = QJsonObject();
        Pairs pairs;
        // A list's count is judged by the rows it announces (fewer is a cut read, the storage page's test
        // checks it): a catalogue text holds none, the edit's value the rows learnt.
        for (const std::string& key : keys_)
            if (const std::optional<std::string> value = valueOf(key))
                pairs.emplace_back(key,
                                   key == "storage_count" && *value != kEditHeld ? std::string("0") : *value);
        for (const std::string& code : readCodes_)
            recorder.SetTable(std::stoi(code), pairs);
        if (!writeAnswer.isEmpty())
            for (const std::string& code : writeCodes_)
                recorder.SetAnswer(QString::fromStdString(code), writeAnswer);
        recorder.Update();
    }

    // Leaves the page for one that reads nothing, then shows the page again
    // (so it loads what the recorder holds now). Answers are the fixture's.
    void Reload(QWidget* window) {
        Choose(window, neutral_);
        recorder.Update();
        Choose(window, page_.label, page_.nth);
    }

    void Discover(QWidget* window) {
        WatchedKeys().clear();
        watchKeys_(&WatchKey);
        // The reads and the keys a load and an apply ask for, with values that
        // open more of them (counts, modes, switches).
        for (const char* value : {"", "1", "2", "0"}) {
            Hold(std::string(value));
            Choose(window, neutral_);
            recorder.Update();
            WatchedKeys().clear();
            Choose(window, page_.label, page_.nth);
            QWidget* page = ShownPage(window);
            ASSERT_NE(page, nullptr);
            for (const std::string& code : ReadCodesOf(recorder.Requests()))
                readCodes_.insert(code);
            for (const std::string& key : WatchedKeys())
                if (!testsupport::IsVerdictKey(key)) keys_.insert(key);
            shape_.push_back(ShapeOf(page));
        }
        watchKeys_(nullptr);
        prompts.clear();
    }

    // Load, the focus passed through every control (moving it is not an edit; a click into each box,
    // with tabs Tab forward and back too), Apply untouched, leave: nothing asked, every key as held or
    // not sent.
    void CheckKept(QWidget* window, const Variant& variant, bool tabs) {
        SCOPED_TRACE("kept: " + variant.name);
        Hold(variant.text);
        prompts.clear();
        Reload(window);
        const guitest::FocusPass pass = guitest::PassFocusThrough(ShownPage(window), tabs);
        ASSERT_TRUE(pass.active) << "the window never became active";
        if (pass.clicked + pass.controls > 0) {
            EXPECT_GT(pass.lost, 0) << "the focus never moved";
        }
        EXPECT_TRUE(WritesOf(recorder.Requests()).empty()) << "moving the focus wrote";
        TypeAndRestore(ShownPage(window));
        PressDialogButton(window, 3);
        Choose(window, neutral_);
        EXPECT_EQ(PromptTexts(), QStringList()) << "untouched, nothing is asked or refused";
        for (const Write& write : WritesOf(recorder.Requests())) {
            writeCodes_.insert(write.code);
            std::set<std::string> sent;
            for (const auto& [key, value] : write.pairs) {
                EXPECT_TRUE(sent.insert(key).second) << "sent twice: " << key;
                if (IsClockKey(page_.kind, key) || IsOwnForm(page_.kind, variant)) continue;
                if (!variant.text) {
                    ADD_FAILURE() << "a key the recorder did not report was sent: " << key << "="
                                  << Shown(value);
                    continue;
                }
                EXPECT_TRUE(keys_.count(key) != 0) << "a key the recorder never held: " << key;
                EXPECT_EQ(Shown(value), Shown(*variant.text)) << key;
            }
        }
    }

    // The first spot whose edit writes exactly one key other than held.
    std::optional<EditSpot> FindEdit(QWidget* window) {
        Hold(std::string(kEditHeld));
        Reload(window);
        const std::vector<EditSpot> spots = SpotsOf(ShownPage(window));
        std::vector<std::string> tried;
        bool anyChanged = false;
        for (const EditSpot& spot : spots) {
            Hold(std::string(kEditHeld));
            prompts.clear();
            Reload(window);
            if (!MakeEdit(ShownPage(window), spot)) continue;
            PressDialogButton(window, 3);
            const std::vector<Write> writes = WritesOf(recorder.Requests());
            std::vector<std::string> changed;
            for (const Write& write : writes) {
                writeCodes_.insert(write.code);
                for (const auto& [key, value] : write.pairs)
                    if (value != kEditHeld && !IsClockKey(page_.kind, key))
                        changed.push_back(key + "=" + value);
            }
            // Back on the page as loaded, so that leaving it asks nothing.
            Hold(std::string(kEditHeld));
            Reload(window);
            if (writes.size() == 1 && changed.size() == 1 && prompts.empty()) {
                const size_t equals = changed.front().find('=');
                editKey_ = changed.front().substr(0, equals);
                editValue_ = changed.front().substr(equals + 1);
                return spot;
            }
            anyChanged = anyChanged || !changed.empty();
            std::string what;
            for (const std::string& c : changed)
                what += " " + c;
            tried.push_back(SpotName(spot) + ": " + std::to_string(writes.size()) + " writes, changed" +
                            what);
        }
        std::string all;
        for (const std::string& t : tried)
            all += "\n  " + t;
        // A page whose edits are made in its own windows or grids (users, schedules) has none
        // found here; its own test edits it. An edit that changes keys beside its own is a fault.
        if (anyChanged) ADD_FAILURE() << "no edit on the page changes one key alone:" << all;
        return std::nullopt;
    }

    // Another client gives every key another text after the load: an untouched
    // save sends each as the recorder holds it then, and the edit its own key
    // alone over them; nothing is asked, and leaving asks nothing.
    void CheckMeanwhile(QWidget* window, const std::optional<EditSpot>& spot) {
        // The storage save sends the page's own share list (not the read's keys): its own test.
        if (page_.kind == nvr::kPageStorage) return;
        for (const bool edit : {false, true}) {
            if (edit && !spot) continue;
            SCOPED_TRACE(edit ? "changed meanwhile, one edit" : "changed meanwhile, untouched");
            Hold(std::string(kEditHeld));
            prompts.clear();
            Reload(window);
            // With the edit, the keys of its unit stay as loaded (one both changed is a conflict: the unit
            // sweep's).
            HoldBy([&](const std::string& key) {
                return std::optional<std::string>(edit && SameUnit(key, editKey_) ? kEditHeld : kMeanwhile);
            });
            if (edit) {
                ASSERT_TRUE(MakeEdit(ShownPage(window), *spot));
            }
            PressDialogButton(window, 3);
            std::vector<std::string> changed;
            for (const Write& write : WritesOf(recorder.Requests()))
                for (const auto& [key, value] : write.pairs)
                    if (value != kMeanwhile && !IsClockKey(page_.kind, key) &&
                        !(edit && key != editKey_ && SameUnit(key, editKey_) && value == kEditHeld))
                        changed.push_back(key);
            EXPECT_EQ(changed, edit ? std::vector<std::string>{editKey_} : std::vector<std::string>())
                << "keys sent other than the recorder holds them at the save";
            Choose(window, neutral_);
            EXPECT_EQ(PromptTexts(), QStringList()) << "nothing is asked or refused";
        }
    }

    // The edit's save answered with failure: not saved, told, and leaving asks.
    void CheckTold(QWidget* window, const EditSpot& spot, const Failure& failure) {
        SCOPED_TRACE(std::string("told: ") + failure.name);
        Hold(std::string(kEditHeld), failure.answer);
        Reload(window);
        prompts.clear();
        ASSERT_TRUE(MakeEdit(ShownPage(window), spot));
        if (failure.login)
            nvrtest::WhenModalOtherThan(window,
                                        [](QWidget* popup) { nvrtest::ClickCtrl(popup, kLoginCancel); });
        PressDialogButton(window, 3);
        // Asked to leave the page, the user stays.
        answers.push_back(ui::kIdNo);
        Choose(window, neutral_);
        // Known and left: the storage page's share fields count as a change only once in its list,
        // so after a refused save leaving it does not ask.
        const bool asksOnLeaving = page_.kind != nvr::kPageStorage;
        EXPECT_EQ(PromptTexts(), asksOnLeaving
                                     ? QStringList({Text(kSaveFailedString), Text(kLeaveChangedString)})
                                     : QStringList({Text(kSaveFailedString)}));
        if (asksOnLeaving) {
            EXPECT_EQ(SelectedRow(window), page_.label) << "the page is left without asking";
        }
        answers.clear();
        // The unsaved edit goes; the page is read again.
        answers.push_back(ui::kIdYes);
        Choose(window, neutral_);
        answers.clear();
        EXPECT_TRUE(hostCalls().empty() || hostCalls().back().code != 2) << "the host heard of a save";
    }

    void (*watchKeys_)(void (*)(const char*)) = nullptr;
    SweepPage page_;
    QString neutral_;
    std::set<std::string> keys_;
    mutable std::optional<std::vector<nvr::UnitDecl>> units_;
    mutable int unitsKind_ = 0;
    std::set<std::string> readCodes_;
    std::set<std::string> writeCodes_;
    // The unit a key belongs to as the page declares it ("" for the rest of the page).
    std::string DeclaredUnit(const std::string& key) const {
        if (!units_ || unitsKind_ != page_.kind) {
            units_ = nvr::MakeSetupPage(page_.kind, nvr::RecorderFacts{})->Units();
            unitsKind_ = page_.kind;
        }
        return nvr::DeclaredUnitOf(*units_, key);
    }
    bool SameUnit(const std::string& a, const std::string& b) const {
        return a == b || DeclaredUnit(a) == DeclaredUnit(b);
    }

    std::string editKey_;             // the key FindEdit's edit changes
    std::string editValue_;           // and the text it writes there
    std::vector<std::string> shape_;  // ShapeOf the page at each value Discover tried

    // Opens the window on the recorder of config and learns the page's reads,
    // keys and shape; then script runs in the window. A second call opens
    // another window on the same recorder, now holding that config.
    void Sweep(const std::function<void(QWidget*)>& script, const char* config = kFullConfig) {
        page_ = PageOf(GetParam(), config);
        keys_.clear();
        readCodes_.clear();
        writeCodes_.clear();
        shape_.clear();
        SCOPED_TRACE("page kind " + std::to_string(page_.kind) + " under \"" + page_.label.toStdString() +
                     "\"");
        // A row that reads nothing to leave the page for.
        neutral_ =
            page_.kind == nvr::kPageMaintenance ? QStringLiteral("Log") : QStringLiteral("Maintenance");
        if (page_.hostKind != 0) showPageUnder(page_.hostKind, page_.kind);
        recorder.state["config"] = QString::fromLatin1(config);
        recorder.state["any_read"] = true;
        if (started_) {
            recorder.Update();
        } else {
            recorder.Start();
            started_ = true;
        }
        RunSetup([&](QWidget* window) {
            ASSERT_NO_FATAL_FAILURE(Discover(window));
            if (!readCodes_.empty()) {
                EXPECT_FALSE(keys_.empty()) << "a page that reads learnt no key";
            }
            script(window);
        });
    }
    bool started_ = false;

    // What the sweep covered, in the test's output.
    void Report(const std::optional<EditSpot>& spot, const char* recorderKind = "") const {
        std::string codes;
        for (const std::string& code : readCodes_)
            codes += " " + code;
        for (const std::string& code : writeCodes_)
            codes += " " + code;
        std::printf("%spage kind %d: %zu keys, codes%s, edit: %s\n", recorderKind, page_.kind, keys_.size(),
                    codes.c_str(), spot ? SpotName(*spot).c_str() : "none");
    }
};

inline std::string PageName(const ::testing::TestParamInfo<size_t>& info) {
    const SweepPage page = PageOf(info.param);
    std::string name = std::to_string(info.param) + "_kind" + std::to_string(page.kind) + "_";
    for (const QChar c : page.hostKind != 0 ? QStringLiteral("hosted") : page.label)
        name += c.isLetterOrNumber() ? static_cast<char>(c.toLatin1()) : '_';
    return name;
}

}  // namespace nvrsweep
