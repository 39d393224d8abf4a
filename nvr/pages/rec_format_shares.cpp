// The storage page's network shares: the share fields, adding, changing and
// removing shares, and the save, which sends the shares and nothing else.

#include <chrono>

#include "nvr/controls/text_list.h"
#include "nvr/core/base_main_dlg.h"
#include "nvr/core/setup_protocol.h"
#include "nvr/core/text.h"
#include "nvr/core/url_codec.h"
#include "nvr/pages/page_controls.h"
#include "nvr/pages/rec_format.h"
#include "platform/ui/live_wait.h"

namespace nvr {

namespace {

constexpr int kShareDuplicateString = 122;
constexpr int kShareNotSelectedString = 123;
constexpr wchar_t kShareListFullText[] = L"The list already holds 100 storage devices.";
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
    if (entries_.size() >= static_cast<size_t>(kMaxStorages)) return TellText(kShareListFullText);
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

int CRecFormat::ApplyControls() {
    // The page keeps the recorder's shares itself (loadedEntries_), and the
    // query of the last save stays the one the host is told.
    if (NotingShownValues()) return 1;
    int shares = 0;
    std::string parts;
    for (const StorageEntry& entry : entries_) {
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
    FormatStringA(saveQuery_, "setup_code=%d&storage_count=%d", kSaveCode, shares);
    saveQuery_ += parts;
    return 1;
}

void CRecFormat::BuildQuery(std::string& query) {
    query = saveQuery_;
}

int CRecFormat::SaveSetup() {
    // Without the recorder's list the request would replace its shares by none.
    if (!listed_ || MainDialog() == nullptr) return kTransportFailed;
    const std::string path = std::string(kSetupPath) + "?" + saveQuery_;
    std::string rawHeaders;
    std::string reply;
    SetBusy(1);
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
