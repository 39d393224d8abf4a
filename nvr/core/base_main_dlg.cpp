/*
 * Runs the setup dialog's talk with the recorder: it holds the address and account, sends requests
 * while the window stays live, and tells the user how a save ended. Open stores the account and
 * texts, then runs the dialog. A save goes through SaveTelling, which can ask for a new login and
 * try a second time. When the user gives up a save, the outcome is noted in givenUpSave_ and told
 * later by TellUnconfirmedSave, once no wait is running; saveWrote_, set by Request, decides which
 * of two messages that is.
 */
#include "nvr/core/base_main_dlg.h"

#include "nvr/core/http.h"
#include "nvr/core/painting.h"
#include "nvr/core/setup_protocol.h"
#include "nvr/core/sub_setup.h"
#include "nvr/core/text.h"
#include "nvr/core/url_codec.h"
#include "platform/ui/live_wait.h"
#include "platform/ui/prompts.h"
#include "platform/ui/wait_texts.h"

#include <QTimer>

#include <atomic>
#include <utility>

namespace nvr {

namespace {

constexpr int kLoginRefusedString = 29;
constexpr int kSaveUnconfirmedString = 487;
constexpr int kSaveNotMadeString = 520;
constexpr int kWaitMessageString = 521;
constexpr int kWaitSignHintString = 522;
constexpr int kWaitCancelString = 32;
// While the window still waits, the word waits for the wait's end.
constexpr int kUnconfirmedRetryMs = 50;

}  // namespace

CBaseMainDlg::CBaseMainDlg(ui::DialogTemplate tpl, QWidget* parent) : ui::Dialog(std::move(tpl), parent) {
    CreateSharedFonts();
}

CBaseMainDlg::~CBaseMainDlg() {
    DeleteSharedFonts();
}

void CBaseMainDlg::SetRecorder(const std::string& host, int port, const std::string& user,
                               const std::string& password) {
    host_ = host;
    port_ = port;
    user_ = user;
    password_ = password;
    // Derived from the account, so it must change with it: HttpRequest, HttpToBuffer and
    // HttpUpload send this value, not user_ and password_.
    credential_ = Base64EncodeText(user + ":" + password);
}

int CBaseMainDlg::Open(const std::string& host, int port, const std::string& user,
                       const std::string& password, SetupHostCallback callback, int context) {
    // The account has to be in place before DoModal, since requests made by the dialog use it. The
    // return value is 1 however the dialog was closed.
    SetRecorder(host, port, user, password);
    SetHostCallback(callback, context);
    lang_.Load(std::wstring());
    // The window's waits say so in its own language.
    const auto text = [this](int id) { return QString::fromStdWString(GetString(id)); };
    ui::WaitWindowTexts waitTexts;
    waitTexts.title.clear();  // none in the table: the program's
    waitTexts.message = text(kWaitMessageString);
    waitTexts.cancel = text(kWaitCancelString);
    waitTexts.hint.clear();  // the opening's wait window: the program's
    waitTexts.signHint = text(kWaitSignHintString);
    ui::SetWindowWaitTexts(this, waitTexts);
    DoModal();
    return 1;
}

RecorderFacts CBaseMainDlg::ReadConfigFacts() {
    RecorderFacts facts;
    std::string rawHeaders;
    std::string config;
    // When the request fails, facts keeps its defaults, and these still overwrite the four members
    // below.
    if (HttpRequest("/config.txt", nullptr, &rawHeaders, &config, 1, 0)) facts = ReadRecorderFacts(config);
    logoBitmapId = facts.logoBitmapId;
    archiveFlag = facts.archive;
    unmountButtonFlag = facts.unmountButton;
    channelCount = facts.channelCount;
    return facts;
}

void CBaseMainDlg::SetHostCallback(SetupHostCallback callback, int context) {
    callback_ = callback;
    context_ = context;
}

// Strings travel as integers holding their addresses, with 0 for one that is absent. The addresses
// point into the caller's strings and hold good just for the call. Without a callback the answer
// is 1, as if the host had agreed.
int CBaseMainDlg::CallHost(int code, const std::string& value1, const std::string* value2,
                           const std::string* value3) {
    if (callback_ == nullptr) return 1;
    const auto text = [](const std::string* value) {
        return value != nullptr ? reinterpret_cast<std::intptr_t>(value->c_str()) : std::intptr_t{0};
    };
    return callback_(code, text(&value1), text(value2), text(value3), 0, context_);
}

// Asks until an account is accepted or the user cancels. The stored account is replaced after
// acceptance, so cancelling leaves the old one in use. The same two strings go back into AskLogin
// after a refusal.
int CBaseMainDlg::Relogin() {
    std::wstring user;
    std::wstring password;
    for (;;) {
        if (AskLogin(user, password) != ui::kIdOk) return 0;
        const std::string narrowUser = ToNarrow(user);
        const std::string narrowPassword = ToNarrow(password);
        if (CheckLogin(narrowUser, narrowPassword)) {
            SetRecorder(host_, port_, narrowUser, narrowPassword);
            return 1;
        }
        ShowMessage(kLoginRefusedString, ui::kMbOk);
    }
}

int CBaseMainDlg::CheckLogin(const std::string& user, const std::string& password) {
    // The typed account only; an empty user name sends no credential.
    std::string credential;
    // Built apart from credential_, so trying an account leaves the stored one untouched if it is
    // refused.
    MakeBasicCredential(user, password, credential);
    std::string rawHeaders;
    std::string reply;
    if (!Request(credential, BuildLoginPath(user, password).c_str(), nullptr, &rawHeaders, &reply, 1, 0))
        return 0;
    return IsLoginAccepted(rawHeaders, reply) ? 1 : 0;
}

// This base answer cancels, so Relogin gives up without sending anything unless the method is
// overridden.
int CBaseMainDlg::AskLogin(std::wstring&, std::wstring&) {
    return ui::kIdCancel;
}

void CBaseMainDlg::ShowMessage(int stringId, unsigned type) {
    ui::MessageBox(this, QString::fromStdWString(GetString(stringId)), QString(), type);
}

// The page supplies a lead text and its lines; two conflicts give a message of three lines.
void CBaseMainDlg::TellConflict(const CSubSetup& page, QWidget* over) {
    std::wstring text = GetString(page.ConflictLead());
    for (const std::wstring& line : page.Conflicts())
        text += L"\n" + line;
    ui::MessageBox(over != nullptr ? over : this, QString::fromStdWString(text), QString(), ui::kMbOk);
}

// Saves the page and returns its result, having told the user of a failure or seen to it that he
// is told later. A refusal leads to one new login and one more try; a second refusal is treated
// like other failures.
int CBaseMainDlg::SaveTelling(CSubSetup& page, int failedString, QWidget* over) {
    QWidget* window = over != nullptr ? over : this;
    BeginSave(window);
    int result = page.SaveSetup();
    if (result == kReplyRefused) {
        // Nothing was stored: the change goes again under the account the user gives, or the user hears
        // that it was not saved.
        if (!Relogin()) {
            ui::MessageBox(window, QString::fromStdWString(GetString(failedString)), QString(), ui::kMbOk);
            return result;
        }
        // Relogin has already stored the new account, so the host receives the one that was just
        // accepted.
        CallHost(1, user_, &password_, &credential_);
        // A refused write may have set the page's values back: the controls still show the user's.
        if (!page.ApplyControls()) return result;
        // The refused write stored nothing: the second try is told by what it sends itself.
        BeginSave(window);
        result = page.SaveSetup();
    }
    // Nothing was written; the page holds the user's edits over what the recorder holds now.
    if (result == kSaveConflict) TellConflict(page, window);
    // Success needs no message, and a conflict has had its own above.
    if (result == kReplyOk || result == kSaveConflict) return result;
    // Given up, it may still reach the recorder: the user hears whether a write had gone, and the page
    // stays modified.
    if (!NoteSaveGivenUp())
        ui::MessageBox(window, QString::fromStdWString(GetString(failedString)), QString(), ui::kMbOk);
    return result;
}

void CBaseMainDlg::NoteWriteSent() {
    // Given up already, it fails unsent.
    if (!ui::WaitGivenUp(SaveWindow())) saveWrote_ = true;
}

// Returns true when the save was given up and its message is queued, which tells SaveTelling to
// leave out the ordinary failure text. A wait that was not given up changes nothing.
bool CBaseMainDlg::NoteSaveGivenUp() {
    if (!ui::WaitGivenUp(SaveWindow())) return false;
    givenUpSave_ = saveWrote_ ? GivenUpSave::Unconfirmed : GivenUpSave::NotMade;
    // After what the user pressed has been handed back (queued before this).
    QTimer::singleShot(0, this, [this] { TellUnconfirmedSave(); });
    return true;
}

void CBaseMainDlg::TellUnconfirmedSave() {
    if (givenUpSave_ == GivenUpSave::None && untoldWords_.empty()) return;
    QWidget* window = SaveWindow();
    // Both windows are checked because the save may run over another window than this dialog.
    // While either is busy the message is put off by 50 ms at a time.
    if (ui::WaitInHand(window) || ui::WaitGivenUp(window) || ui::WaitInHand(this) || ui::WaitGivenUp(this)) {
        QTimer::singleShot(kUnconfirmedRetryMs, this, [this] { TellUnconfirmedSave(); });
        return;
    }
    std::vector<std::pair<int, QPointer<QWidget>>> words;
    if (givenUpSave_ != GivenUpSave::None) {
        // Taken and reset in one step before a box opens, as is untoldWords_ below, so a call
        // arriving while a box is up finds nothing to tell twice.
        const bool sent = std::exchange(givenUpSave_, GivenUpSave::None) == GivenUpSave::Unconfirmed;
        words.emplace_back(sent ? kSaveUnconfirmedString : kSaveNotMadeString, window);
    }
    for (auto& word : std::exchange(untoldWords_, {}))
        words.push_back(std::move(word));
    // Lets SaveToldFirst see that a box is still open although the pending state is already empty.
    tellingSave_ = true;
    // The window may be destroyed while an earlier box is up; its QPointer is then null and this
    // dialog takes its place.
    for (const auto& [stringId, over] : words)
        ui::MessageBox(over ? over.data() : this, QString::fromStdWString(GetString(stringId)), QString(),
                       ui::kMbOk);
    tellingSave_ = false;
}

void CBaseMainDlg::TellOnceWaitEnds(int stringId, QWidget* window) {
    // Queued through the timer even when no wait runs, so the caller returns before the box
    // appears.
    untoldWords_.emplace_back(stringId, window);
    QTimer::singleShot(0, this, [this] { TellUnconfirmedSave(); });
}

// Returns true when nothing is left to tell and the caller may go on. On false the caller must
// stop there: retry runs after 50 ms and is expected to come through here again. The timer is tied
// to this dialog, so retry is dropped if the dialog is destroyed first.
bool CBaseMainDlg::SaveToldFirst(const std::function<void()>& retry) {
    TellUnconfirmedSave();
    if (!tellingSave_ && givenUpSave_ == GivenUpSave::None && untoldWords_.empty()) return true;
    QTimer::singleShot(kUnconfirmedRetryMs, this, retry);
    return false;
}

int CBaseMainDlg::HttpToBufferW(const std::wstring& path, const std::wstring& body, std::string* rawHeaders,
                                CBuffer* buffer, int read, int secure) {
    // The narrowed strings are temporaries that live until the whole call has returned, so their
    // pointers hold throughout it.
    return HttpToBuffer(ToNarrow(path).c_str(), ToNarrow(body).c_str(), rawHeaders, buffer, read, secure);
}

int CBaseMainDlg::HttpToBuffer(const char* path, const char* body, std::string* rawHeaders, CBuffer* buffer,
                               int read, int secure) {
    return ui::WaitLiveFor(
        this,
        [&] {
            CHttp http;
            if (!http.Connect(host_.c_str(), port_)) return 0;
            return http.RequestToBuffer(secure, path, FormatRequestHeaders(credential_).c_str(), body,
                                        rawHeaders, buffer, read);
        },
        0);
}

int CBaseMainDlg::HttpRequestW(const std::wstring& path, const std::wstring& body, std::string* rawHeaders,
                               std::string* reply, int read, int secure) {
    // An empty wide body arrives as an empty string, not as null; Request counts both as no write.
    return HttpRequest(ToNarrow(path).c_str(), ToNarrow(body).c_str(), rawHeaders, reply, read, secure);
}

int CBaseMainDlg::HttpRequest(const char* path, const char* body, std::string* rawHeaders, std::string* reply,
                              int read, int secure) {
    return Request(credential_, path, body, rawHeaders, reply, read, secure);
}

// Takes the credential as a parameter so that CheckLogin can try an account that is not stored
// yet.
int CBaseMainDlg::Request(const std::string& credential, const char* path, const char* body,
                          std::string* rawHeaders, std::string* reply, int read, int secure) {
    // A request with a body writes; a given-up one may still reach the recorder.
    if (body != nullptr && *body != '\0') NoteWriteSent();
    return ui::WaitLiveFor(
        this,
        [&] {
            return RequestRecorder(host_, port_, credential, path, body, rawHeaders, reply, read, secure);
        },
        0);
}

// Reports the file's sending apart from the result, so that on a return of 0 the caller can tell
// whether the file had gone out.
int CBaseMainDlg::HttpUpload(const char* path, const char* field, const CBuffer& file,
                             std::string* rawHeaders, std::string* reply, int read, int secure,
                             bool* fileSent) {
    // Set on the worker, read once the wait has ended (given up or not).
    std::atomic<bool> sent{false};
    const int done = ui::WaitLiveFor(
        this,
        [&] {
            CHttp http;
            if (!http.Connect(host_.c_str(), port_)) return 0;
            const int uploaded = http.Upload(path, FormatRequestHeaders(credential_).c_str(), field, file,
                                             rawHeaders, reply, read, secure);
            // Asked after Upload and before http is destroyed; if the connection fails, this is
            // not reached and sent stays false.
            sent = http.BodySent();
            return uploaded;
        },
        0);
    if (fileSent != nullptr) *fileSent = sent;
    return done;
}

}  // namespace nvr
