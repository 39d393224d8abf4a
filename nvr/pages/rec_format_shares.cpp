// The storage page's network shares: the share fields, adding, changing and
// removing shares, and the save, which sends the shares and nothing else.

#include <chrono>

#include "nvr/controls/text_list.h"
#include "nvr/core/base_main_dlg.h"
#include "nvr/core/setup_protocol.h"
#include "nvr/core/text.h"
#include "nvr/core/unit_fields.h"
#include "nvr/core/url_codec.h"
#include "nvr/pages/page_controls.h"
#include "nvr/pages/rec_format.h"
#include "platform/ui/live_wait.h"

namespace nvr {

namespace {

constexpr int kShareDuplicateString = 122;
constexpr int kShareNotSelectedString = 123;
constexpr int kShareListFullString = 525;
// Protocol rows: CIFS (NAS type 1), NFS (2).
const std::vector<std::string> kShareProtocolValues = {"1", "2"};

}  // namespace

void CRecFormat::ShowNasFields(const StorageEntry& entry) {
    shownNasType_ = entry.nasType;
    ShowListRow(*this, kProtocolId, RowOfValue(std::to_string(entry.nasType), kShareProtocolValues));
    SetCtrlTextA(entry.model, *this, kModelId);
    SetCtrlTextA(entry.address, *this, kAddressId);
    SetCtrlTextA(DisplaySharePath(entry.path, entry.nasType), *this, kPathId);
    SetCtrlTextA(entry.user, *this, kUserId);
    SetCtrlTextA(entry.password, *this, kPasswordId);
    update();
}

int CRecFormat::ShownNasType() const {
    const int row = SelectedRow(*this, kProtocolId);
    return row >= 0 ? row + 1 : shownNasType_;
}

void CRecFormat::TakeNasFields(StorageEntry& entry) const {
    // An untouched list without a row keeps the entry's own NAS type.
    const int row = SelectedRow(*this, kProtocolId);
    if (row >= 0) entry.nasType = row + 1;
    entry.model = GetCtrlTextA(*this, kModelId);
    entry.address = GetCtrlTextA(*this, kAddressId);
    entry.path = SendingSharePath(GetCtrlTextA(*this, kPathId), entry.nasType);
    entry.user = GetCtrlTextA(*this, kUserId);
    entry.password = GetCtrlTextA(*this, kPasswordId);
}

void CRecFormat::OnProtocolChanged() {
    const int row = SelectedRow(*this, kProtocolId);
    if (row < 0) return;
    SetCtrlTextA(DisplaySharePath(GetCtrlTextA(*this, kPathId), row + 1), *this, kPathId);
    update();
}

void CRecFormat::AddShare() {
    // Shares are edited only in a list the recorder gave: a save replaces all of its shares.
    if (!listed_) return;
    if (entries_.size() >= static_cast<size_t>(kMaxStorages)) return Tell(kShareListFullString);
    StorageEntry entry;
    entry.type = kStorageNas;
    entry.use = 0;
    entry.status = kStorageDisconnected;
    entry.nasType = kNasCifs;
    entry.added = true;
    TakeNasFields(entry);
    if (IsDuplicateNas(entries_, entry, -1)) return Tell(kShareDuplicateString);
    entries_.push_back(entry);
    InsertRow(static_cast<int>(entries_.size()) - 1);
}

int CRecFormat::SelectedShare() {
    if (selected_ >= 0 && entries_[static_cast<size_t>(selected_)].IsShare()) return selected_;
    Tell(kShareNotSelectedString);
    return -1;
}

void CRecFormat::ChangeShare() {
    if (!listed_) return;
    const int row = SelectedShare();
    if (row < 0) return;
    StorageEntry entry = entries_[static_cast<size_t>(row)];
    TakeNasFields(entry);
    if (IsDuplicateNas(entries_, entry, row)) return Tell(kShareDuplicateString);
    entries_[static_cast<size_t>(row)] = entry;
    FillRow(row);
}

void CRecFormat::RemoveShare() {
    if (!listed_) return;
    const int row = SelectedShare();
    if (row < 0) return;
    entries_.erase(entries_.begin() + row);
    if (followed_ == row)
        followed_ = -1;
    else if (followed_ > row)
        --followed_;
    RebuildRows();
}

namespace {

// The save request of those shares (the other storages are not the page's to send).
std::string ShareSaveQuery(const std::vector<StorageEntry>& entries) {
    int shares = 0;
    std::string parts;
    for (const StorageEntry& entry : entries) {
        if (!entry.IsShare()) continue;
        const int m = ++shares;
        // The recorder needs a name for a new share; one it holds unnamed stays so.
        const std::string name = entry.added && entry.name.empty() ? "nas" + std::to_string(m) : entry.name;
        std::string part;
        FormatStringA(part,
                      "&storage%d_name=%s&storage%d_model=%s&storage%d_nas_type=%d&storage%d_address=%s"
                      "&storage%d_path=%s&storage%d_id=%s&storage%d_pw=%s",
                      m, UrlEncode(name).c_str(), m, UrlEncode(entry.model).c_str(), m, entry.nasType, m,
                      UrlEncode(entry.address).c_str(), m, UrlEncode(entry.path).c_str(), m,
                      UrlEncode(entry.user).c_str(), m, UrlEncode(entry.password).c_str());
        parts += part;
    }
    std::string query;
    FormatStringA(query, "setup_code=%d&storage_count=%d", CRecFormat::kSaveCode, shares);
    return query + parts;
}

// A share field the whole read lacks is no change of another client's: it stands as the load had it (was),
// and the share, which a save names whole, sends it so.
StorageEntry MissingAsLoaded(StorageEntry now, const StorageEntry& was, const TokenTable& read) {
    const std::string prefix = "storage" + std::to_string(now.origin + 1) + "_";
    const auto missing = [&](const char* field) { return read.Find(prefix + field) == nullptr; };
    if (missing("model")) now.model = was.model;
    if (missing("nas_type")) now.nasType = was.nasType;
    if (missing("address")) now.address = was.address;
    if (missing("path")) now.path = was.path;
    if (missing("id")) now.user = was.user;
    if (missing("pw")) now.password = was.password;
    return now;
}

// A share as the page lists it (its path as the user types it).
std::wstring ShareLine(const StorageEntry& entry) {
    return ToWide(entry.name + ": " + entry.address + " " + DisplaySharePath(entry.path, entry.nasType) +
                  " " + entry.user);
}

}  // namespace

int CRecFormat::ApplyControls() {
    // The page keeps the recorder's shares itself (loadedEntries_), and the
    // query of the last save stays the one the host is told.
    if (NotingShownValues()) return 1;
    saveQuery_ = ShareSaveQuery(entries_);
    return 1;
}

void CRecFormat::BuildQuery(std::string& query) {
    query = saveQuery_;
}

bool CRecFormat::MergeShares(const std::vector<StorageEntry>& theirs, const TokenTable& read,
                             std::vector<StorageEntry>& merged) {
    // What the user holds of the share read at place origin: null when deleted.
    const auto mineOf = [this](int origin) -> const StorageEntry* {
        for (const StorageEntry& entry : entries_)
            if (!entry.added && entry.origin == origin) return &entry;
        return nullptr;
    };
    std::vector<StorageEntry> kept;  // the page's list after a conflict
    std::vector<bool> baseSeen(loadedEntries_.size(), false);
    bool clash = false;
    for (const StorageEntry& listed : theirs) {
        int base = -1;
        for (size_t b = 0; b < loadedEntries_.size() && base < 0; ++b)
            if (!baseSeen[b] && SameShare(loadedEntries_[b], listed)) base = static_cast<int>(b);
        // Another client's new share, or a storage that is not a share: theirs.
        if (base < 0) {
            merged.push_back(listed);
            kept.push_back(listed);
            continue;
        }
        baseSeen[static_cast<size_t>(base)] = true;
        const StorageEntry& was = loadedEntries_[static_cast<size_t>(base)];
        const StorageEntry now = MissingAsLoaded(listed, was, read);
        const StorageEntry* mine = mineOf(base);
        // Deleted by the user: gone, unless another client changed it meanwhile (told; the user's delete
        // stays on the page, and the next save makes it over what the recorder holds now).
        if (mine == nullptr) {
            if (!FieldsDiffer(now, was, kShareFields)) continue;
            clash = true;
            NoteConflict(ShareLine(now));
            continue;
        }
        if (!FieldsDiffer(*mine, was, kShareFields)) {
            merged.push_back(now);
            kept.push_back(now);
            continue;
        }
        StorageEntry over = FieldEditsOver(*mine, was, now, kShareFields);
        over.origin = now.origin;
        // Another client changed the share to anything but the user's: neither write may undo the other.
        if (FieldsDiffer(now, was, kShareFields) && FieldsDiffer(now, *mine, kShareFields)) {
            clash = true;
            NoteConflict(ShareLine(now));
            // The user's edits stay over the recorder's share as its base.
            over.marked = true;
        }
        merged.push_back(over);
        kept.push_back(over);
    }
    // Deleted by another client meanwhile while the user edited it: told; the user's share stays on the
    // page as a new one (marked), and the next save makes it again.
    for (size_t b = 0; b < loadedEntries_.size(); ++b) {
        const StorageEntry* mine = mineOf(static_cast<int>(b));
        if (baseSeen[b] || !loadedEntries_[b].IsShare() || mine == nullptr ||
            !FieldsDiffer(*mine, loadedEntries_[b], kShareFields))
            continue;
        clash = true;
        NoteConflict(ShareLine(loadedEntries_[b]) + L": " + LangString(kDeletedMeanwhileString));
        StorageEntry again = *mine;
        again.added = true;
        again.marked = true;
        merged.push_back(again);
        kept.push_back(again);
    }
    // Added by the user: a share the recorder holds now under that address and path is a conflict.
    for (const StorageEntry& entry : entries_) {
        if (!entry.added) continue;
        StorageEntry added = entry;
        added.marked = false;
        if (IsDuplicateNas(theirs, entry, -1)) {
            clash = true;
            NoteConflictLead(kIdTakenString);
            added.marked = true;
            for (const StorageEntry& now : theirs)
                if (now.IsShare() && EqualsNoCase(now.address, entry.address) &&
                    EqualsNoCase(now.path, entry.path))
                    NoteConflict(ShareLine(now));
        }
        merged.push_back(added);
        kept.push_back(added);
    }
    if (!clash) return true;
    // The list read is the base; the user's edits stay over it, and a second save writes them.
    loadedEntries_ = theirs;
    entries_ = kept;
    followed_ = -1;
    RebuildRows();
    return false;
}

int CRecFormat::SaveSetup() {
    // Without the recorder's list the request would replace its shares by none.
    if (!listed_ || MainDialog() == nullptr) return kTransportFailed;
    ClearConflicts();
    // The shares go onto the recorder's list as it is now: another client's shares and changes stay.
    std::unique_ptr<TokenTable> fresh;
    if (const int read = ReadTable(kReadCode, fresh); read != kReplyOk) return read;
    std::vector<StorageEntry> theirs;
    if (!ReadStorageList(fresh.get(), theirs)) return kTransportFailed;
    std::vector<StorageEntry> merged;
    if (!MergeShares(theirs, *fresh, merged)) return kSaveConflict;
    saveQuery_ = ShareSaveQuery(merged);
    const std::string path = std::string(kSetupPath) + "?" + saveQuery_;
    std::string rawHeaders;
    std::string reply;
    SetBusy(1);
    MainDialog()->NoteWriteSent();
    const int sent = MainDialog()->HttpRequest(path.c_str(), nullptr, &rawHeaders, &reply, 1, 0);
    int result = kTransportFailed;
    if (sent) result = JudgeWriteReply(rawHeaders, reply, WriteCheck::Checked);
    // Saved, the list is read again; refused, the user's shares stay shown and unsaved.
    if (result == kReplyOk) {
        ui::SleepLive(MainDialog(), std::chrono::milliseconds(kSaveSettleMs));
        Load();
    }
    SetBusy(0);
    return result;
}

int CRecFormat::IsModified() {
    if (!listed_) return 0;
    if (entries_.size() != loadedEntries_.size()) return 1;
    for (size_t i = 0; i < entries_.size(); ++i)
        if (StorageValuesDiffer(entries_[i], loadedEntries_[i])) return 1;
    return 0;
}

}  // namespace nvr
