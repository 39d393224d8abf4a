// The storage page's commands: format (then following the recorder's
// progress once a second until it reports the end) and unmount.

#include "nvr/controls/text_button.h"
#include "nvr/controls/text_list.h"
#include "nvr/core/base_main_dlg.h"
#include "nvr/core/setup_protocol.h"
#include "nvr/core/text.h"
#include "nvr/core/url_codec.h"
#include "nvr/pages/rec_format.h"
#include "platform/ui/prompts.h"

namespace nvr {

namespace {

constexpr int kFormatNoRowString = 121;
constexpr int kFormatTooSmallString = 119;
constexpr int kFormatBackupString = 120;
constexpr int kFormatFailedString = 118;
constexpr int kUnmountNoRowString = 444;
constexpr int kUnmountFailedString = 445;
// Gigabytes, the unit the capacity field of a share is typed in; exactly 10 is still accepted.
constexpr long long kMinShareGigabytes = 10;
// A share's capacity is stored in kilobytes, so the smallest accepted one, 10 GB, becomes 10 *
// 1048576 = 10485760.
constexpr std::int64_t kKilobytesPerGigabyte = 1048576;
constexpr int kUseRecord = 1;
constexpr int kUseBackup = 3;
const wchar_t* const kFormatDots[] = {L"", L".", L"..", L"..."};

}  // namespace

// Formats the selected storage. Every refusal returns before the command goes out; the row turns
// to formatting and polling starts only once the recorder took the command.
void CRecFormat::Format() {
    if (selected_ < 0) return Tell(kFormatNoRowString);
    StorageEntry& entry = entries_[static_cast<size_t>(selected_)];
    if (entry.IsShare()) {
        const long long gigabytes = GetDlgItemInt(kCapacityId);
        if (gigabytes < kMinShareGigabytes) return Tell(kFormatTooSmallString);
        entry.capacity = static_cast<std::int64_t>(gigabytes) * kKilobytesPerGigabyte;
    }
    int use = kUseRecord;
    // The use is looked up in the values as loaded. A backup storage needs a yes from the user and
    // is sent as 3; any other storage goes out as 1 without a question.
    if (LoadedValueIs(selected_, "use", "3")) {
        if (ui::MessageBox(this, QString::fromStdWString(LangString(kFormatBackupString)), QString(),
                           ui::kMbYesNo) != ui::kIdYes)
            return;
        use = kUseBackup;
    }
    if (const int result = SendStorageCommand(kFormatCode, entry, use); result != kReplyOk)
        return TellText(WithStatus(LangString(kFormatFailedString), result));
    SetStatusText(selected_, texts_.Status(kStorageFormatting));
    formatButton_->EnableButton(false);
    Follow(selected_);
}

// Unmounts the selected USB disk; another type of storage is left alone without a message. Nothing
// is polled here: the recorder's acceptance alone marks the row as unmounted.
void CRecFormat::Unmount() {
    if (selected_ < 0) return Tell(kUnmountNoRowString);
    StorageEntry& entry = entries_[static_cast<size_t>(selected_)];
    if (entry.type != kStorageUsbHdd) return;
    if (const int result = SendStorageCommand(kUnmountCode, entry, kUseBackup); result != kReplyOk)
        return TellText(WithStatus(LangString(kUnmountFailedString), result));
    entry.unmounted = 1;
    SetStatusText(selected_, texts_.Status(kStorageUnmounted));
    ColourRow(selected_);
    unmountButton_->EnableButton(false);
}

// Blocks until the reply is in, with the page set busy meanwhile. An accepted status is not
// enough: the reply must also split into its values, or the command counts as failed.
int CRecFormat::SendStorageCommand(int code, const StorageEntry& entry, int use) {
    if (MainDialog() == nullptr) return kTransportFailed;
    std::string body;
    // Name and model are encoded because a raw & or = in them would break up the fields of the
    // body.
    FormatStringA(body,
                  "setup_code=%d&storage_name=%s&storage_model=%s&storage_capacity=%lld&storage_type=%d"
                  "&storage_use=%d",
                  code, UrlEncode(entry.name).c_str(), UrlEncode(entry.model).c_str(),
                  static_cast<long long>(entry.capacity), entry.type, use);
    std::string rawHeaders;
    std::string reply;
    SetBusy(1);
    const int sent = MainDialog()->HttpRequest(kSetupPath, body.c_str(), &rawHeaders, &reply, 1, 0);
    SetBusy(0);
    if (!sent) return kTransportFailed;
    if (const int status = HttpStatus(rawHeaders); !StatusTaken(status)) return status;
    CStrListA pieces;
    std::unique_ptr<TokenTable> answer;
    return SplitReply(reply, pieces, answer) ? kReplyOk : kTransportFailed;
}

void CRecFormat::Follow(int row) {
    followed_ = row;
    // A timer already running is kept with its tick count; only the row it reports on changes.
    if (timerId_ != 0) return;
    ticks_ = 0;
    SetTimer(kPollTimer, kPollPeriodMs);
    timerId_ = kPollTimer;
}

void CRecFormat::OnTimer(int id) {
    if (id == kPollTimer && timerId_ != 0) return PollFormat();
    CSubSetup::OnTimer(id);
}

// One poll. The format has ended when a readable answer has fewer than two values or its second
// value is not "1"; anything else leaves the timer running.
void CRecFormat::PollFormat() {
    std::string rawHeaders;
    std::string reply;
    const int read =
        MainDialog() != nullptr &&
        MainDialog()->HttpRequest(BuildReadPath(kProgressCode).c_str(), nullptr, &rawHeaders, &reply, 1, 0);
    CStrListA pieces;
    std::unique_ptr<TokenTable> answer;
    // A failed poll counts as a format still running.
    if (read && StatusTaken(HttpStatus(rawHeaders)) && SplitReply(reply, pieces, answer) &&
        (answer->size() < 2 || (*answer)[1].value != "1"))
        return EndFollowing();
    // The followed share may have been removed from the list. Polling still goes on, so that the
    // end enables the format button and reloads the list.
    if (followed_ < 0) return;
    // Ticks 0, 1, 2 and 3 show none, one, two and three dots; tick 4 gives 4 % 4 = 0 and starts
    // over.
    const int tick = ticks_++;
    SetStatusText(followed_, texts_.Status(kStorageFormatting) + L" " + kFormatDots[tick % 4]);
}

// The finished text needs followed_, so it is set before the row is forgotten. Polling stops
// before Load, so the reload starts with no timer left.
void CRecFormat::EndFollowing() {
    if (followed_ >= 0) SetStatusText(followed_, texts_.Status(kStorageFormatted));
    formatButton_->EnableButton(true);
    followed_ = -1;
    StopPolling();
    Load();
}

// May be called with no timer running; timerId_ at 0 is what lets Follow start a new one.
void CRecFormat::StopPolling() {
    if (timerId_ != 0) KillTimer(timerId_);
    timerId_ = 0;
    ticks_ = 0;
}

// Clearing listed_ along with the lists makes a later save return kTransportFailed instead of
// sending an empty set of shares. The row numbers go too, as they would point into an emptied
// vector.
void CRecFormat::ClearStorageList() {
    StopPolling();
    list_->DeleteAllItems();
    entries_.clear();
    loadedEntries_.clear();
    listed_ = false;
    selected_ = -1;
    followed_ = -1;
}

}  // namespace nvr
