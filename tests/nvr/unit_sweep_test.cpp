// Every page of the NVR window's page table, its keys merged as the units the
// page declares against another client that changes the recorder between the
// load and the save (the unit kinds sweep adds the rows of an account, a
// clock, a share, a camera registration, an encoder's codec with its rates).
// For the edit the page sweep finds on each page: the user alone, the
// recorder alone, both alike while other units changed, both otherwise (a
// conflict, and the next Apply writes what the page shows), another key of
// the edit's unit changed (a conflict), a key gone from the read, the read
// before the save cut, chunked without its end, a list's count without its
// rows, and an untouched save after a save over the recorder's newer values.
// Each is judged on what the recorder holds afterwards.

#include "tests/nvr/page_sweep_fixture.h"

namespace unit_sweep_test {

using namespace nvrsweep;

// The recorder as another client leaves it: a key's text, or nullopt for a key it no longer sends.
using Theirs = std::function<std::optional<std::string>(const std::string& key)>;

// One case of the merge of the page's edit (editKey_) against another client.
struct UnitCase {
    const char* name;
    bool edit;              // the user makes the page's edit
    Theirs theirs;          // what the recorder holds after the load
    QJsonObject cut;        // how the read just before the save fails ({} when whole)
    bool conflict = false;  // told, nothing written; the next Apply writes the edit over theirs
};

class UnitSweep : public PageSweep {
protected:
    // The tables as another client leaves them: every read code with the keys theirs keeps.
    std::map<std::string, Pairs> TheirTables(const Theirs& theirs) const {
        std::map<std::string, Pairs> tables;
        for (const std::string& code : readCodes_) {
            Pairs& pairs = tables[code];
            for (const std::string& key : keys_)
                if (const std::optional<std::string> value = theirs(key)) pairs.emplace_back(key, *value);
        }
        return tables;
    }

    void HoldTables(const std::map<std::string, Pairs>& tables, const QJsonObject& cut = {}) {
        recorder.state["answers"] = QJsonObject();
        for (const auto& [code, pairs] : tables) {
            recorder.SetTable(std::stoi(code), pairs);
            if (cut.isEmpty()) continue;
            std::string body = "res=200";
            for (const auto& [key, value] : pairs)
                body += "&" + key + "=" + value;
            QJsonObject answer = cut;
            answer["body"] = QString::fromStdString(body);
            recorder.SetAnswer(QString::fromStdString(code), answer);
        }
        recorder.Update();
    }

    // What the recorder holds now of every table the page reads, the clock keys left out.
    std::map<std::string, std::map<std::string, std::string>> HeldNow() const {
        std::map<std::string, std::map<std::string, std::string>> held;
        for (const std::string& code : readCodes_)
            for (const auto& [key, value] : recorder.Held(std::stoi(code)))
                if (!IsClockKey(page_.kind, key)) held[code][key] = value;
        return held;
    }

    static std::map<std::string, std::map<std::string, std::string>> AsHeld(
        const std::map<std::string, Pairs>& tables, int kind) {
        std::map<std::string, std::map<std::string, std::string>> held;
        for (const auto& [code, pairs] : tables)
            for (const auto& [key, value] : pairs)
                if (!IsClockKey(kind, key)) held[code][key] = value;
        return held;
    }

    // The page as loaded from a recorder holding kEditHeld everywhere, another client's change, the
    // edit, Apply: the recorder holds theirs with the edit over it in the tables written; a failed
    // read writes nothing and is told.
    void CheckCase(QWidget* window, const EditSpot& spot, const UnitCase& c) {
        SCOPED_TRACE(std::string("unit case: ") + c.name);
        Hold(std::string(kEditHeld));
        prompts.clear();
        Reload(window);
        const std::map<std::string, Pairs> theirs = TheirTables(c.theirs);
        HoldTables(theirs, c.cut);
        if (c.edit) {
            ASSERT_TRUE(MakeEdit(ShownPage(window), spot));
        }
        PressDialogButton(window, 3);
        const std::vector<Write> writes = WritesOf(recorder.Requests());
        auto want = AsHeld(theirs, page_.kind);
        if (!c.cut.isEmpty()) {
            EXPECT_TRUE(writes.empty()) << "a write after a read that was not whole";
            EXPECT_FALSE(prompts.empty()) << "a failed read before the save is not told";
        } else if (c.conflict) {
            EXPECT_TRUE(writes.empty()) << "a write over a unit another client changed";
            EXPECT_TRUE(!prompts.empty() && PromptTexts().front().startsWith(Text(nvr::kConflictString)))
                << PromptTexts().join(" | ").toStdString();
            EXPECT_EQ(HeldNow(), want) << "the recorder's state after the conflict";
            // The page shows theirs beside the edit, and the next Apply writes that.
            prompts.clear();
            PressDialogButton(window, 3);
            for (auto& [code, held] : want)
                if (held.count(editKey_) != 0) held[editKey_] = editValue_;
            EXPECT_EQ(PromptTexts(), QStringList()) << "the Apply after the conflict";
        } else {
            for (const Write& write : writes) {
                const std::string code = std::to_string(std::stoi(write.code) - 1000000);
                for (const auto& [key, value] : write.pairs) {
                    if (IsClockKey(page_.kind, key)) continue;
                    EXPECT_TRUE(c.theirs(key).has_value())
                        << "sent a key the recorder no longer has: " << key;
                }
                if (c.edit && want.count(code) != 0 && want[code].count(editKey_) != 0)
                    want[code][editKey_] = editValue_;
            }
            if (c.edit) {
                EXPECT_FALSE(writes.empty()) << "the edit was not written";
            }
            EXPECT_EQ(PromptTexts(), QStringList()) << "nothing is asked or refused";
        }
        EXPECT_EQ(HeldNow(), want) << "the recorder's state after the save";
        // Leaving drops an unsaved edit.
        answers.push_back(ui::kIdYes);
        Choose(window, neutral_);
        answers.clear();
    }

    // The edit saved; another client then changes every key, the edited one too: an untouched save
    // writes none of the page's old values back (the base is what the recorder took).
    void CheckSecondSave(QWidget* window, const EditSpot& spot) {
        SCOPED_TRACE("unit case: an untouched save after a save");
        Hold(std::string(kEditHeld));
        prompts.clear();
        Reload(window);
        ASSERT_TRUE(MakeEdit(ShownPage(window), spot));
        PressDialogButton(window, 3);
        const std::map<std::string, Pairs> theirs =
            TheirTables([](const std::string&) { return std::string(kMeanwhile); });
        HoldTables(theirs);
        PressDialogButton(window, 3);
        EXPECT_EQ(HeldNow(), AsHeld(theirs, page_.kind)) << "the second save wrote the first one's values";
        EXPECT_EQ(PromptTexts(), QStringList()) << "nothing is asked or refused";
        Choose(window, neutral_);
        EXPECT_EQ(PromptTexts(), QStringList()) << "leaving asks after a save";
    }

    std::vector<UnitCase> Cases() const {
        const std::string edited = editKey_;
        const std::string mine = editValue_;
        // Every other key the page reads, the edited one kept.
        std::set<std::string> gone;
        bool every = false;
        for (const std::string& key : keys_)
            if (key != edited && (every = !every)) gone.insert(key);
        const auto held = [](const std::string&) { return std::optional<std::string>(kEditHeld); };
        const auto meanwhile = [](const std::string&) { return std::optional<std::string>(kMeanwhile); };
        // Another client changed every unit but the edit's.
        const auto others = [this, edited](const std::string& key) {
            return std::optional<std::string>(SameUnit(key, edited) ? kEditHeld : kMeanwhile);
        };
        std::vector<UnitCase> cases = {
            {"the user alone", true, held, {}},
            {"the recorder alone", false, meanwhile, {}},
            {"both alike, other units changed",
             true,
             [others, edited, mine](const std::string& key) {
                 return key == edited ? std::optional<std::string>(mine) : others(key);
             },
             {}},
            {"both otherwise",
             true,
             [others, edited](const std::string& key) {
                 return key == edited ? std::optional<std::string>(kMeanwhile) : others(key);
             },
             {},
             true},
            {"keys gone from the read",
             true,
             [gone, others](const std::string& key) {
                 return gone.count(key) != 0 ? std::nullopt : others(key);
             },
             {}},
            {"the read before the save cut", true, meanwhile, QJsonObject{{"cut", true}}},
            {"the read before the save chunked without its end", true, meanwhile,
             QJsonObject{{"chunked_cut", true}}},
        };
        // Another key of a declared unit of several keys changed beside the edit.
        const std::string unit = DeclaredUnit(edited);
        for (const std::string& key : keys_)
            if (!unit.empty() && key != edited && DeclaredUnit(key) == unit) {
                cases.push_back({"another key of the edit's unit changed",
                                 true,
                                 [key](const std::string& k) {
                                     return std::optional<std::string>(k == key ? kMeanwhile : kEditHeld);
                                 },
                                 {},
                                 true});
                break;
            }
        // A list's count without its rows: the count kept, every row gone.
        for (const std::string& key : keys_)
            if (key.size() > 6 && key.compare(key.size() - 6, 6, "_count") == 0)
                cases.push_back({"a count without its rows", true,
                                 [key](const std::string& k) {
                                     return k == key ? std::optional<std::string>("3") : std::nullopt;
                                 },
                                 QJsonObject{{"status", 200}}});
        return cases;
    }
};

TEST_P(UnitSweep, AnEditMergesByUnitOverAnotherClientsChanges) {
    std::optional<EditSpot> spot;
    size_t cases = 0;
    Sweep([&](QWidget* window) {
        // The storage save sends the page's own share list: its units are the shares (its own test).
        if (page_.kind == nvr::kPageStorage) return;
        spot = FindEdit(window);
        if (!spot) return;
        for (const UnitCase& c : Cases()) {
            CheckCase(window, *spot, c);
            ++cases;
        }
        CheckSecondSave(window, *spot);
        ++cases;
    });
    Report(spot);
    std::printf("page kind %d: %zu unit cases\n", page_.kind, cases);
}

INSTANTIATE_TEST_SUITE_P(Pages, UnitSweep, ::testing::Range<size_t>(0, nvr::kPageCreationOrder.size()),
                         PageName);

}  // namespace unit_sweep_test
