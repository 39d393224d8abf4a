#include "nvr/core/sub_setup.h"

#include <QKeyEvent>

#include <algorithm>
#include <set>

#include "nvr/core/base_main_dlg.h"
#include "nvr/core/list_codecs.h"
#include "nvr/core/setup_protocol.h"
#include "nvr/core/text.h"
#include "platform/ui/prompts.h"

namespace nvr {

namespace {

ui::DialogTemplate AsChildPage(ui::DialogTemplate tpl) {
    tpl.style |= ui::kChildDialog;
    return tpl;
}

// Sets the page's busy flag for as long as it lives.
class BusyScope {
public:
    explicit BusyScope(CSubSetup& page) : page_(page) { page_.SetBusy(1); }
    ~BusyScope() { page_.SetBusy(0); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    CSubSetup& page_;
};

std::string SubSetupLowerKey(const std::string& key) {
    std::string lower = key;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

}  // namespace

CSubSetup::CSubSetup(ui::DialogTemplate tpl) : ui::Dialog(AsChildPage(std::move(tpl))) {}

CSubSetup::~CSubSetup() = default;

void CSubSetup::Create(CBaseMainDlg* main) {
    main_ = main;
    setParent(main);
    ui::Dialog::Create();
}

int CSubSetup::SaveSetup() {
    // A page without a write code (information, maintenance) has nothing the
    // recorder could store.
    if (writeCode_ == 0) return kReplyOk;
    // Nothing of the recorder's is held: nothing goes back.
    if (main_ == nullptr || readFailed_ || !current_) return kTransportFailed;
    // What the user did not edit goes as the recorder holds it now, not as it
    // was at the load; without that read nothing is written.
    std::unique_ptr<TokenTable> fresh;
    if (const int read = ReadFresh(fresh); read != kReplyOk) return read;
    ClearConflicts();
    if (!TakeFreshValues(*fresh)) {
        if (conflicts_.empty()) return kTransportFailed;
        ShowMergedValues();
        return kSaveConflict;
    }
    std::string query;
    BuildQuery(query);
    std::string rawHeaders;
    std::string reply;
    int answered;
    {
        BusyScope busy(*this);
        answered = main_->HttpRequest(kSetupPath, query.c_str(), &rawHeaders, &reply, 1, 0);
    }
    const int result = answered ? JudgeWriteReply(rawHeaders, reply,
                                                  replyCheck_ ? WriteCheck::Checked : WriteCheck::Unchecked)
                                : JudgeUnanswered();
    // Refused or unanswered, the loaded values stay the recorder's: the page
    // still counts as modified, and leaving it asks.
    if (result != kReplyOk) return result;
    TakeCurrentAsLoaded();
    return kReplyOk;
}

int CSubSetup::ReadFresh(std::unique_ptr<TokenTable>& fresh) {
    return ReadTable(writeCode_ - kWriteCodeOffset, fresh);
}

int CSubSetup::ReadTable(int readCode, std::unique_ptr<TokenTable>& fresh) {
    if (main_ == nullptr) return kTransportFailed;
    std::string rawHeaders;
    std::string reply;
    int read;
    {
        BusyScope busy(*this);
        read = main_->HttpRequest(BuildReadPath(readCode).c_str(), nullptr, &rawHeaders, &reply, 1, 0);
    }
    if (!read) return kTransportFailed;
    if (IsCredentialRefused(rawHeaders, reply)) return kReplyRefused;
    CStrListA pieces;
    if (HttpStatus(rawHeaders) != 200 || SplitReply(reply, pieces, fresh) == 0) return kTransportFailed;
    return kReplyOk;
}

bool CSubSetup::KeyEdited(size_t index) const {
    return !loaded_ || index >= loaded_->size() || (*current_)[index].value != (*loaded_)[index].value;
}

bool CSubSetup::TakeFreshValues(const TokenTable& fresh) {
    const auto loadedText = [this](size_t i) -> const std::string* {
        return loaded_ && i < loaded_->size() ? &(*loaded_)[i].value : nullptr;
    };
    // Each unit: did the user change it, did the recorder, and does the recorder hold the user's values.
    struct Sides {
        bool mine = false;
        bool theirs = false;
        bool theirsIsMine = true;
    };
    std::vector<std::string> unitAt(current_->size());
    std::map<std::string, Sides> sides;
    for (size_t i = 1; i < current_->size(); ++i) {
        const CTokenA& mine = (*current_)[i];
        unitAt[i] = MergeUnitOf(mine.key);
        if (unitAt[i].empty() && KeyEdited(i)) unitAt[i] = kRestOfPage;
        if (unitAt[i].empty()) continue;
        Sides& side = sides[unitAt[i]];
        const CTokenA* now = fresh.Find(mine.key);
        const std::string* was = loadedText(i);
        if (KeyEdited(i)) side.mine = true;
        // A key missing from the read is no change of another client's.
        if (now != nullptr && was != nullptr && now->value != *was) side.theirs = true;
        if (now == nullptr || now->value != mine.value) side.theirsIsMine = false;
    }
    std::vector<std::string>& clashes = clashedUnits_;
    clashes.clear();
    for (const auto& [unit, side] : sides)
        if (side.mine && side.theirs && !side.theirsIsMine) clashes.push_back(unit);
    const std::set<std::string> clashed(clashes.begin(), clashes.end());
    const auto clashing = [&clashed](const std::string& unit) { return clashed.count(unit) != 0; };
    // What the recorder changed of each unit in conflict, as it holds it now (one pass).
    changedInUnit_.clear();
    for (size_t i = 1; i < current_->size(); ++i) {
        if (!clashing(unitAt[i])) continue;
        const CTokenA* now = fresh.Find((*current_)[i].key);
        const std::string* was = loadedText(i);
        if (now == nullptr || (was != nullptr && *was == now->value)) continue;
        std::wstring& text = changedInUnit_[unitAt[i]];
        text += (text.empty() ? L"" : L", ") + SettingText(now->key, now->value);
    }
    auto current = std::make_unique<TokenTable>();
    auto loaded = std::make_unique<TokenTable>();
    for (size_t i = 0; i < current_->size(); ++i) {
        const CTokenA& mine = (*current_)[i];
        const CTokenA* now = i == 0 ? nullptr : fresh.Find(mine.key);
        const std::string* was = loadedText(i);
        // A key of the user's unit that the user left and the recorder no longer sends: not written back.
        if (i != 0 && now == nullptr && KeyEdited(i) && was != nullptr && *was == mine.value) {
            tookNewer_ = true;
            continue;
        }
        // The reply code, and what the user edited, stay the page's; in a
        // unit in conflict the recorder's value becomes the edit's base.
        if (i == 0 || KeyEdited(i)) {
            current->Add(mine);
            if (now != nullptr && clashing(unitAt[i]))
                loaded->Add(*now);
            else
                loaded->Add(was != nullptr ? (*loaded_)[i] : mine);
            continue;
        }
        // Gone from the recorder meanwhile: not written back.
        if (now == nullptr) {
            tookNewer_ = true;
            continue;
        }
        // What the user left goes as the recorder holds it, in a unit in conflict too.
        if (now->value != mine.value) tookNewer_ = true;
        CTokenA taken;
        taken.key = mine.key;
        taken.value = now->value;
        current->Add(taken);
        loaded->Add(taken);
    }
    // Told against the base the user saw.
    for (const std::string& unit : clashes)
        NoteConflict(UnitText(unit, fresh));
    current_ = std::move(current);
    loaded_ = std::move(loaded);
    return clashes.empty();
}

UnitDecl EachKey(std::vector<std::string> keys) {
    return UnitDecl{"", std::move(keys), true};
}

namespace {

char SubSetupLowerChar(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether key matches pattern ('#' a run of digits, a final '*' any rest); digits gets the first run.
bool MatchesUnitKey(const std::string& pattern, const std::string& key, std::string& digits) {
    size_t k = 0;
    for (size_t p = 0; p < pattern.size(); ++p) {
        if (pattern[p] == '*' && p + 1 == pattern.size()) return true;
        if (pattern[p] == '#') {
            const size_t from = k;
            while (k < key.size() && key[k] >= '0' && key[k] <= '9')
                ++k;
            if (k == from) return false;
            if (digits.empty()) digits = key.substr(from, k - from);
            continue;
        }
        if (k >= key.size() || SubSetupLowerChar(key[k]) != SubSetupLowerChar(pattern[p])) return false;
        ++k;
    }
    return k == key.size();
}

}  // namespace

std::string DeclaredUnitOf(const std::vector<UnitDecl>& units, const std::string& key) {
    for (const UnitDecl& unit : units) {
        for (const std::string& pattern : unit.keys) {
            std::string digits;
            if (!MatchesUnitKey(pattern, key, digits)) continue;
            if (unit.each) return SubSetupLowerKey(key);
            std::string name = unit.name;
            if (const size_t hash = name.find('#'); hash != std::string::npos) name.replace(hash, 1, digits);
            return name;
        }
    }
    return {};
}

std::string CSubSetup::UnitOf(const std::string& key) const {
    if (!units_) units_ = std::make_unique<std::vector<UnitDecl>>(Units());
    return DeclaredUnitOf(*units_, key);
}

std::string CSubSetup::MergeUnitOf(const std::string& key) const {
    std::string unit = UnitOf(key);
    if (unit.empty() && shownAtLoad_.count(SubSetupLowerKey(key)) != 0) unit = kRestOfPage;
    return unit;
}

std::wstring CSubSetup::SettingText(const std::string& key, const std::string& value) const {
    return ToWide(key) + L" = " + ToWide(value);
}

std::wstring CSubSetup::UnitText(const std::string& unit, const TokenTable&) const {
    // The keys of the unit the recorder changed, as it holds them now.
    const auto changed = changedInUnit_.find(unit);
    return changed != changedInUnit_.end() ? changed->second : std::wstring();
}

void CSubSetup::TakeTheirValue(const std::string& key, const std::string& value) {
    TokenTableSet(current_.get(), key, value);
    TokenTableSet(loaded_.get(), key, value);
}

bool CSubSetup::MovesRecorder(std::string&, int&) const {
    return false;
}

int CSubSetup::JudgeUnanswered() {
    std::string host;
    int port = 0;
    if (main_ == nullptr || !MovesRecorder(host, port)) return kTransportFailed;
    // The connection may have dropped as the recorder moved: the save counts
    // once the recorder answers at its new place, which the window then uses.
    const std::string oldHost = main_->Host();
    const int oldPort = main_->Port();
    main_->SetRecorder(host, port, main_->User(), main_->Password());
    std::string rawHeaders;
    std::string reply;
    int answered;
    {
        BusyScope busy(*this);
        answered = main_->HttpRequest(BuildReadPath(writeCode_ - kWriteCodeOffset).c_str(), nullptr,
                                      &rawHeaders, &reply, 1, 0);
    }
    if (answered && HttpStatus(rawHeaders) == 200 && AcceptedReply(reply) != nullptr) return kReplyOk;
    main_->SetRecorder(oldHost, oldPort, main_->User(), main_->Password());
    return kTransportFailed;
}

void CSubSetup::ShowMergedValues() {
    if (!current_ || !loaded_) return;
    // What the user edited stays the user's: the control's text goes as it stands.
    std::set<std::string> edited;
    for (size_t i = 1; i < current_->size(); ++i)
        if (KeyEdited(i)) edited.insert(SubSetupLowerKey((*current_)[i].key));
    // The page's load fills the controls from the merged values.
    if (ShowsMergeByLoad()) {
        auto base = std::make_unique<TokenTable>(*loaded_);
        replay_ = std::make_unique<TokenTable>(*current_);
        LoadSetup();
        replay_.reset();
        loaded_ = std::move(base);
        NoteShownValues();
    }
    for (const std::string& key : edited)
        shownAtLoad_.erase(key);
    update();
}

void CSubSetup::TakeCurrentAsLoaded() {
    if (current_) loaded_ = std::make_unique<TokenTable>(*current_);
    NoteShownValues();
}

int CSubSetup::Load() {
    readRefused_ = false;
    tookNewer_ = false;
    clashedUnits_.clear();
    const int loaded = LoadSetup();
    readFailed_ = loaded == 0;
    // The controls may still show an earlier load: none of it goes back.
    if (readFailed_) current_.reset();
    NoteShownValues();
    return loaded;
}

void CSubSetup::NoteShownValues() {
    shownAtLoad_.clear();
    checkedAtLoad_.clear();
    if (readFailed_ || !current_ || noting_) return;
    noting_ = true;
    ApplyControls();
    noting_ = false;
}

int CSubSetup::SaveAndReload() {
    const int result = CSubSetup::SaveSetup();
    if (result == kReplyOk) {
        Load();
        update();
    }
    return result;
}

int CSubSetup::IsModified() {
    return IsModifiedExcept({});
}

int CSubSetup::IsModifiedExcept(std::initializer_list<const char*> ignoredKeys) const {
    if (!current_ || !loaded_) return 0;
    const size_t n = std::min(current_->size(), loaded_->size());
    for (size_t i = 0; i < n; ++i) {
        const CTokenA& token = (*current_)[i];
        const bool ignored = std::any_of(ignoredKeys.begin(), ignoredKeys.end(),
                                         [&token](const char* key) { return EqualsNoCase(token.key, key); });
        if (!ignored && !EqualsNoCase(token.value, (*loaded_)[i].value)) return 1;
    }
    return 0;
}

bool CSubSetup::ValueChanged(const std::string& key) const {
    return !EqualsNoCase(GetValue(key), GetLoadedValue(key));
}

void CSubSetup::BuildQuery(std::string& query) {
    FormatStringA(query, "setup_code=%d", writeCode_);
    if (current_) query += TokenQuery(*current_);
}

int CSubSetup::SplitReply(const std::string& reply, CStrListA& list, std::unique_ptr<TokenTable>& table) {
    table = list.SplitReply(reply, "&") > 0 ? TokenTableFromList(list) : nullptr;
    return table ? 1 : 0;
}

int CSubSetup::ParseReply(const std::string& reply) {
    bool cut = false;
    std::unique_ptr<TokenTable> read = TokenTableOfReply(reply, &cut);
    if (!read && !cut) return 0;
    current_.reset();
    // A reply past the piece limit is no page's: the page holds nothing of it, and its read failed.
    loaded_ = std::move(read);
    if (!loaded_ || !EqualsNoCase(loaded_->front().value, "200")) return 0;
    current_ = std::make_unique<TokenTable>(*loaded_);
    return 1;
}

const std::string& CSubSetup::GetLoadedValue(const std::string& key) const {
    return TokenTableGet(loaded_.get(), key);
}

const std::string& CSubSetup::GetValue(const std::wstring& key) const {
    return TokenTableGet(current_.get(), key);
}

const std::string& CSubSetup::GetValue(const std::string& key) const {
    return TokenTableGet(current_.get(), key);
}

int CSubSetup::SetValue(const std::wstring& key, const std::wstring& value) {
    return PutValue(ToNarrow(key), ToNarrow(value));
}

int CSubSetup::SetValue(const std::wstring& key, const std::string& value) {
    return PutValue(ToNarrow(key), value);
}

int CSubSetup::SetValue(const std::string& key, const std::wstring& value) {
    return PutValue(key, ToNarrow(value));
}

int CSubSetup::SetValue(const std::string& key, const std::string& value) {
    return PutValue(key, value);
}

int CSubSetup::SetOwnValue(const std::string& key, const std::string& value) {
    return PutValue(key, value, false);
}

int CSubSetup::PutValue(const std::string& key, const std::string& value, bool keepUntouched) {
    if (!current_ || current_->Find(key) == nullptr) return 0;
    const std::string lower = SubSetupLowerKey(key);
    if (!keepUntouched) return noting_ ? 1 : TokenTableSet(current_.get(), key, value);
    if (noting_) {
        shownAtLoad_[lower] = value;
        return 1;
    }
    // The control gives what it gave for the recorder's own value: the user
    // left it, and the recorder's text goes back as it came.
    const auto shown = shownAtLoad_.find(lower);
    const CTokenA* loaded = loaded_ ? loaded_->Find(key) : nullptr;
    if (shown != shownAtLoad_.end() && shown->second == value && loaded != nullptr)
        return TokenTableSet(current_.get(), key, loaded->value);
    return TokenTableSet(current_.get(), key, value);
}

int CSubSetup::ReplyCode(const std::string& reply) const {
    return nvr::ReplyCode(reply);
}

bool CSubSetup::ActionCodesToText(const std::string& wire, std::string& text) const {
    return nvr::ActionCodesToText(wire, text);
}

bool CSubSetup::ChannelListToText(const std::string& wire, std::string& text) const {
    return nvr::ChannelListToText(wire, text);
}

void CSubSetup::ActionTextToCodes(const std::string& text, std::string& wire) const {
    nvr::ActionTextToCodes(text, wire);
}

void CSubSetup::ChannelTextToList(const std::string& text, std::string& wire) const {
    nvr::ChannelTextToList(text, wire);
}

int CSubSetup::CheckDwellValue(const std::string& key, const std::string& text) {
    return CheckShown(key, text, IsDwellValue(text), kDwellValueString) ? 1 : 0;
}

bool CSubSetup::CheckShown(const std::string& key, const std::string& shown, bool valid, int stringId) {
    return CheckShownText(key, shown, valid, LangString(stringId));
}

bool CSubSetup::CheckShownText(const std::string& key, const std::string& shown, bool valid,
                               const std::wstring& text) {
    const std::string lower = SubSetupLowerKey(key);
    if (noting_) {
        checkedAtLoad_[lower] = shown;
        return true;
    }
    if (valid) return true;
    const auto atLoad = checkedAtLoad_.find(lower);
    if (atLoad != checkedAtLoad_.end() && atLoad->second == shown) return true;
    TellText(text);
    return false;
}

void CSubSetup::Tell(int stringId) {
    TellText(LangString(stringId));
}

void CSubSetup::TellText(const std::wstring& text) {
    // Noting what the controls show is no time to say anything.
    if (noting_) return;
    ui::MessageBox(this, QString::fromStdWString(text), QString(), ui::kMbOk);
}

void CSubSetup::SetBusy(int busy) {
    busy_ = busy;
    setCursor(busy ? Qt::WaitCursor : Qt::ArrowCursor);
}

std::wstring CSubSetup::LangString(int id) const {
    return main_ != nullptr ? main_->GetString(id) : std::wstring();
}

int CSubSetup::ReadSetup(int readCode) {
    if (replay_ && readCode == writeCode_ - kWriteCodeOffset) {
        loaded_ = std::make_unique<TokenTable>(*replay_);
        current_ = std::make_unique<TokenTable>(*replay_);
        return 1;
    }
    if (main_ == nullptr) return 0;
    std::string rawHeaders;
    std::string reply;
    int read;
    {
        BusyScope busy(*this);
        read = main_->HttpRequest(BuildReadPath(readCode).c_str(), nullptr, &rawHeaders, &reply, 1, 0);
    }
    readRefused_ = read && IsCredentialRefused(rawHeaders, reply);
    if (readRefused_) return 0;
    return read && HttpStatus(rawHeaders) == 200 && ParseReply(reply) ? 1 : 0;
}

bool IsEnterOrEscape(const QKeyEvent* event) {
    const int key = event->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
}

bool CSubSetup::PreTranslateKey(QKeyEvent* event) {
    return IsEnterOrEscape(event);
}

}  // namespace nvr
