/*
 * Sends a firmware image or a configuration archive to the recorder and fetches a configuration
 * backup from it, each whole in memory and within one button click. For both uploads ChooseFile
 * first puts a path into the read-only edit, which is the only place it is kept, and
 * UploadChosenFile later reads the file named there. The answer is then cut at "&", and the value
 * of its first item decides between success and refusal. A backup goes the other way: it is
 * downloaded first, and only then is the user asked where to save it.
 */
#include "nvr/pages/sys_transfer.h"

#include <QLineEdit>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <vector>

#include "nvr/controls/messages.h"
#include "nvr/controls/text_button.h"
#include "nvr/core/base_main_dlg.h"
#include "nvr/core/buffer.h"
#include "nvr/core/dialog_units.h"
#include "nvr/core/files.h"
#include "nvr/core/painting.h"
#include "nvr/core/setup_protocol.h"
#include "nvr/core/text.h"
#include "nvr/core/tokens.h"
#include "nvr/pages/page_controls.h"
#include "nvr/pages/page_look.h"
#include "platform/ui/live_wait.h"

namespace nvr {

namespace {

// Normal, hover and pressed, in that order; hover repeats the normal image.
constexpr std::array<int, 3> kTransferChooseImages = {1034, 1034, 1035};
constexpr std::array<int, 3> kTransferActionImages = {1036, 1036, 1037};
// Pairs of label and pattern separated by "|", with "||" ending the list.
constexpr wchar_t kUpgradeFilter[] = L"Upgrade Files (*.img)|*.img|All Files (*.*)|*.*||";
constexpr wchar_t kConfigurationFilter[] = L"Configuration Files (*.tar)|*.tar|All Files (*.*)|*.*||";
constexpr int kTransferBackupFailedString = 23;
constexpr int kTransferReadFailedString = 126;
constexpr int kTransferUploadFailedString = 127;
constexpr int kTransferRestoredString = 128;
constexpr int kTransferRestoreRefusedString = 129;
constexpr int kTransferUpgradedString = 134;
constexpr int kTransferUpgradeRefusedString = 135;
constexpr int kTransferUpgradedNoVersionString = 483;
constexpr int kTransferOutcomeUnknownString = 533;
constexpr size_t kTransferNameLimit = 255;
const QColor kTransferNoteColor{114, 185, 240};

// The pieces of an answer between runs of "&"; none for an answer past the
// piece limit, which is then told as a refusal.
std::vector<std::string> TransferAnswerItems(const std::string& answer) {
    // Pieces are stored as they are found, so a negative result can leave a partial list, which
    // has to be dropped. "res=200&ver=2.1" gives two items.
    std::vector<std::string> items;
    if (ForEachReplyPiece(answer, "&", [&items](std::string&& item) { items.push_back(std::move(item)); }) <
        0)
        items.clear();
    return items;
}

// The text after an item's first "=" ("" without one).
std::string TransferItemValue(const std::string& item) {
    // Later equals signs stay in the value: "a=b=c" gives "b=c".
    const size_t equals = item.find('=');
    return equals == std::string::npos ? std::string() : item.substr(equals + 1);
}

// An exact text match, so the empty value of a missing item counts as a refusal.
bool IsTransferDone(const std::string& value) {
    return value == "200";
}

// Base name without quotes of the text after "filename=", which may carry
// either, so that the save dialog never proposes a folder of the recorder's.
std::string ProposedBackupName(const std::string& rawHeaders) {
    static const std::string marker = "filename=";
    const size_t at = rawHeaders.find(marker);
    if (at == std::string::npos) return std::string();
    const size_t start = at + marker.size();
    size_t end = rawHeaders.find("\r\n", start);
    if (end == std::string::npos) end = rawHeaders.size();
    // The limit is applied to the raw text, before quotes and folders are removed. With
    // filename="/tmp/cfg.tar" the quotes go first, leaving /tmp/cfg.tar, and the cut after the
    // last slash then leaves cfg.tar. Backslashes count as separators too.
    std::string name = rawHeaders.substr(start, std::min(end - start, kTransferNameLimit));
    std::erase(name, '"');
    const size_t slash = name.find_last_of("/\\");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

}  // namespace

CSysTransferPage::CSysTransferPage(int templateId, int pathEditId)
    : CSubSetup(PageTemplate(templateId)), pathEditId_(pathEditId) {}

std::intptr_t CSysTransferPage::OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
    if (RouteCommand(*this, msg, wParam, lParam)) return 0;
    return CSubSetup::OnMessage(msg, wParam, lParam);
}

void CSysTransferPage::MakePathEdit(const QRect& place) {
    MakePageEdit(*this, pathEditId_, place, 0, kEditReadOnly);
}

void CSysTransferPage::ChooseFile(const wchar_t* filter) {
    std::wstring path;
    // Cancelling leaves the path chosen earlier in place.
    if (BrowseFile(true, L"", L"", filter, path)) SetDlgItemText(pathEditId_, QString::fromStdWString(path));
}

// True means that the recorder answered, not that it accepted the file: the caller still has to
// judge answer. On false the user has been told or will be once the wait ends, so the caller must
// stay silent. The file is read anew at each call, so changes made since it was chosen are sent.
bool CSysTransferPage::UploadChosenFile(const char* path, const char* field, std::string& answer) {
    const std::wstring file = GetCtrlTextW(*this, pathEditId_);
    const long long length = GetFileLength(file);
    // CBuffer::Append is given an int length, so a file above INT_MAX bytes gets no memory here
    // and fails the check below before anything is read.
    std::vector<unsigned char> data(length <= INT_MAX ? static_cast<size_t>(length) : 0);
    CBuffer bytes;
    // The order matters: the path and length are checked before reading, and Append runs only
    // after a successful read. An empty file skips Append and can still be uploaded as an empty
    // buffer.
    const bool read = !file.empty() && length <= INT_MAX && ReadFileBytes(length, file, data.data()) &&
                      (data.empty() || bytes.Append(data.data(), static_cast<int>(data.size())));
    if (!read) {
        Tell(kTransferReadFailedString);
        return false;
    }
    std::string rawHeaders;
    SetBusy(1);
    // Filled in by HttpUpload; it separates a request that failed early from one whose file had
    // already gone out.
    bool fileSent = false;
    const int sent = MainDialog()->HttpUpload(path, field, bytes, &rawHeaders, &answer, 1, 0, &fileSent);
    SetBusy(0);
    // Given up once the whole file was out, the recorder may still carry it out: the user hears so.
    if (!sent && fileSent && ui::WaitGivenUp(this)) {
        // Handed to the main dialog to be told after the wait, instead of the plain upload failure
        // below.
        MainDialog()->TellOnceWaitEnds(kTransferOutcomeUnknownString);
        return false;
    }
    if (!sent) {
        Tell(kTransferUploadFailedString);
        return false;
    }
    // The status line counts before the body: an upload answered 500 was
    // refused, whatever the body says, and the status is the code told.
    const int status = HttpStatus(rawHeaders);
    // Shaped like a recorder answer so that callers need no second path: status 500 becomes
    // "res=500", and TransferItemValue then yields "500" for the refusal message.
    if (!StatusTaken(status)) answer = "res=" + std::to_string(status);
    return true;
}

CSysUpgrade::CSysUpgrade(int upgradeCaption)
    : CSysTransferPage(kTemplateId, kPathEditId), upgradeCaption_(upgradeCaption) {}

bool CSysUpgrade::OnInitDialog() {
    MakePathEdit(TemplateRect(50, 68, 227, 12));
    MakeTextButton(this, kBrowseId, QPoint(425, 108), kTransferChooseImages, LangString(318) + L"...");
    MakeTextButton(this, kUpgradeId, QPoint(540, 108), kTransferActionImages, LangString(upgradeCaption_));
    Bind(kBrowseId, ui::kClicked, [this] { ChooseFile(kUpgradeFilter); });
    Bind(kUpgradeId, ui::kClicked, [this] { Upgrade(); });
    return false;
}

void CSysUpgrade::Upgrade() {
    std::string answer;
    if (!UploadChosenFile("/update.php", "fimage", answer)) return;
    // Items are taken by position and their names are not checked: "res=200&ver=2.1" passes on
    // "200" and then shows "2.1" as the version.
    const std::vector<std::string> items = TransferAnswerItems(answer);
    const std::string first = items.empty() ? std::string() : TransferItemValue(items[0]);
    // A refused upgrade says so too, rather than showing nothing; a 200
    // without a version is a success all the same.
    if (!IsTransferDone(first))
        return TellText(LangString(kTransferUpgradeRefusedString) + ToWide(first) + L")");
    if (items.size() < 2) return Tell(kTransferUpgradedNoVersionString);
    TellText(FillPlaceholder(LangString(kTransferUpgradedString), ToWide(TransferItemValue(items[1]))));
}

// These texts are painted at fixed places, so they must be moved together with the controls laid
// out in OnInitDialog.
void CSysUpgrade::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintPageBackground(painter, rect());
    PaintPageGroup(painter, rect(), LangString(280), 20, 240);
    const std::wstring line = LangString(355);
    DrawTextRows(nullptr, 0, painter, &line, 1, 60, 600, 20, kLabelColor, Qt::AlignLeft);
    const std::wstring label = L"- " + LangString(356) + L" :";
    DrawTextRows(nullptr, 1, painter, &label, 1, 90, 600, 20, kLabelColor, Qt::AlignLeft);
    const std::wstring note = LangString(221);
    DrawTextRows(&SecondBoldFont(), 1, painter, &note, 1, 160, 600, 20, kTransferNoteColor, Qt::AlignLeft);
    const std::wstring notes[] = {LangString(357), LangString(358)};
    DrawTextRows(nullptr, 1, painter, notes, 2, 180, 600, 20, kLabelColor, Qt::AlignLeft);
}

CSysBkRst::CSysBkRst() : CSysTransferPage(kTemplateId, kPathEditId) {}

bool CSysBkRst::OnInitDialog() {
    MakePathEdit(TemplateRect(50, 170, 227, 12));
    // The bare ids 1 to 3 must agree with the Bind calls below: backup, choose file, restore.
    MakeTextButton(this, 1, QPoint(50, 90), kTransferActionImages, LangString(50) + L"...");
    MakeTextButton(this, 2, QPoint(425, 274), kTransferChooseImages, LangString(318) + L"...");
    MakeTextButton(this, 3, QPoint(540, 274), kTransferActionImages, LangString(315));
    Bind(1, ui::kClicked, [this] { Backup(); });
    Bind(2, ui::kClicked, [this] { ChooseFile(kConfigurationFilter); });
    Bind(3, ui::kClicked, [this] { Restore(); });
    return false;
}

void CSysBkRst::Backup() {
    std::string rawHeaders;
    CBuffer body;
    SetBusy(1);
    const int received = MainDialog()->HttpToBuffer("/backup.php", nullptr, &rawHeaders, &body, 1, 0);
    SetBusy(0);
    // Only a whole success becomes a file: an error page is no backup, and
    // the user's earlier file must not be replaced by one.
    if (!received || !StatusTaken(HttpStatus(rawHeaders))) return Tell(kTransferBackupFailedString);
    std::wstring path;
    // Cancelling here drops the downloaded bytes without a message. Without a "filename=" header
    // the dialog opens with an empty name.
    if (!BrowseFile(false, L"", ToWide(ProposedBackupName(rawHeaders)), kConfigurationFilter, path)) return;
    // A failed write is told with the same string as a failed download; success shows nothing.
    if (!WriteFileBytes(path, body.Data(), body.Length())) Tell(kTransferBackupFailedString);
}

// Only the first item of the answer is looked at; further ones are ignored.
void CSysBkRst::Restore() {
    std::string answer;
    if (!UploadChosenFile("/restore.php", "backupsaveformfile", answer)) return;
    const std::vector<std::string> items = TransferAnswerItems(answer);
    const std::string value = items.empty() ? std::string() : TransferItemValue(items[0]);
    if (IsTransferDone(value)) return Tell(kTransferRestoredString);
    // The language string has to supply the opening bracket that is closed here. A status of 500
    // ends the message with "500)".
    TellText(LangString(kTransferRestoreRefusedString) + ToWide(value) + L")");
}

void CSysBkRst::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintPageBackground(painter, rect());
    PaintPageGroup(painter, rect(), LangString(50), 20, 130);
    const std::wstring backupLine = LangString(314);
    DrawTextRows(nullptr, 0, painter, &backupLine, 1, 60, 600, 20, kLabelColor, Qt::AlignLeft);
    PaintPageGroup(painter, rect(), LangString(315), 180, 320);
    // The restore texts belong to the second group and follow the places of the edit and buttons 2
    // and 3.
    const std::wstring restoreLine = LangString(316);
    DrawTextRows(nullptr, 0, painter, &restoreLine, 1, 220, 600, 20, kLabelColor, Qt::AlignLeft);
    const std::wstring label = LangString(317) + L" :";
    DrawTextRows(nullptr, 1, painter, &label, 1, 250, 600, 20, kLabelColor, Qt::AlignLeft);
}

}  // namespace nvr
