#pragma once
// What one open NVR dialog knows of its recorder (address, account, Basic
// credential, language table, recorder facts) and the pages' only way to talk
// to it: the request operations, each one CHttp with the current credential.

#include <QPointer>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/shell/pluginhost/plugin_entry_points.h"
#include "nvr/core/buffer.h"
#include "nvr/core/multi_lang.h"
#include "nvr/core/recorder_facts.h"
#include "platform/ui/dialog.h"

namespace nvr {

class CSubSetup;

class CBaseMainDlg : public ui::Dialog {
    Q_OBJECT
public:
    explicit CBaseMainDlg(ui::DialogTemplate tpl, QWidget* parent = nullptr);
    ~CBaseMainDlg() override;

    // Keeps the address and account and makes the credential from them.
    void SetRecorder(const std::string& host, int port, const std::string& user, const std::string& password);
    const std::string& Host() const { return host_; }
    int Port() const { return port_; }
    const std::string& User() const { return user_; }
    const std::string& Password() const { return password_; }
    const std::string& Credential() const { return credential_; }

    CMultiLang& Lang() { return lang_; }
    const CMultiLang& Lang() const { return lang_; }
    std::wstring GetString(int id) const { return lang_.GetString(id); }

    // Keeps the recorder, account, callback and context, loads the language
    // table from the program's folder and runs the dialog modally: 1 once it
    // has closed.
    virtual int Open(const std::string& host, int port, const std::string& user, const std::string& password,
                     SetupHostCallback callback, int context);
    void SetHostCallback(SetupHostCallback callback, int context);
    bool HasHostCallback() const { return callback_ != nullptr; }
    // Tells the host (texts living for the call only, the fourth value 0);
    // the host's answer, or 1 without a callback.
    int CallHost(int code, const std::string& value1, const std::string* value2 = nullptr,
                 const std::string* value3 = nullptr);

    // 1 when the dialog may close.
    virtual int QueryLeave() { return 1; }

    // After the recorder refused the credential: asks for an account until
    // the recorder takes one (1: it is now the dialog's) or the user cancels (0).
    int Relogin();
    // The log-in check with that account in its own header: 1 when accepted.
    int CheckLogin(const std::string& user, const std::string& password);

    // One request each through its own CHttp: 0 when the recorder
    // cannot be reached. The wide forms always POST (a missing body is empty).
    virtual int HttpToBufferW(const std::wstring& path, const std::wstring& body, std::string* rawHeaders,
                              CBuffer* buffer, int read, int secure);
    virtual int HttpToBuffer(const char* path, const char* body, std::string* rawHeaders, CBuffer* buffer,
                             int read, int secure);
    virtual int HttpRequestW(const std::wstring& path, const std::wstring& body, std::string* rawHeaders,
                             std::string* reply, int read, int secure);
    virtual int HttpRequest(const char* path, const char* body, std::string* rawHeaders, std::string* reply,
                            int read, int secure);
    // fileSent, where given, tells whether the whole file went out (a given-up upload may still be
    // carried out).
    virtual int HttpUpload(const char* path, const char* field, const CBuffer& file, std::string* rawHeaders,
                           std::string* reply, int read, int secure, bool* fileSent = nullptr);

    // A write goes now (a request with a body counts itself; a write sent as a GET query says so), so a
    // save given up from here on is told as not confirmed.
    void NoteWriteSent();

    // GET "/config.txt" with the current credential: the recorder's facts (the
    // defaults when it cannot be read, silently); the ones the pages read
    // below become the dialog's.
    RecorderFacts ReadConfigFacts();

    // Recorder facts the pages read.
    int logoBitmapId = 1004;
    int archiveFlag = 1;
    int unmountButtonFlag = 0;
    int channelCount = 16;

    // Says that another client changed what the user edited, what the user
    // can do next (the page's ConflictLead) and what the recorder holds now,
    // one line per unit, whole.
    void TellConflict(const CSubSetup& page, QWidget* over = nullptr);

    // An Apply's save of page, told whatever becomes of it, over the window that waits (this when null):
    // a write refused for the credential goes once more, the page's controls taken again, under the
    // account the user then gives (its save reads the recorder again before it writes); a conflict says
    // what the recorder holds now; a save whose wait was given up says whether a write had gone
    // (NoteSaveGivenUp); any other failure, a log-in not given among them, says failedString.
    // The last try's result.
    int SaveTelling(CSubSetup& page, int failedString, QWidget* over = nullptr);
    // Says what became of a given-up save that is still untold, then TellOnceWaitEnds' strings.
    void TellUnconfirmedSave();
    // For a request given up after it went out (an upload): says string stringId over window (this when
    // null) once the wait has unwound, or first thing when the window is left (SaveToldFirst).
    void TellOnceWaitEnds(int stringId, QWidget* window = nullptr);
    // For a way out of a window (its close, its Cancel; this one's or a pop-up's): says what became of a
    // given-up save first and true once that is answered; false while it cannot be said yet (a wait still
    // unwinding) or is still on the screen (the way out came in under it), and then runs retry a moment
    // later, tied to this window.
    bool SaveToldFirst(const std::function<void()>& retry);

protected:
    // Asks for a user name and password, showing the values given: 1 (OK)
    // with both filled, or 2 (cancel). Windows that can re-login show the
    // log-in popup; the base cannot.
    virtual int AskLogin(std::wstring& user, std::wstring& password);
    void ShowMessage(int stringId, unsigned type);
    // Starts a save waited on by window (this when null): NoteSaveGivenUp then knows whether it sent a write.
    void BeginSave(QWidget* window = nullptr) {
        saveWrote_ = false;
        saveWindow_ = window;
    }
    // After a save that failed: true when it failed because the user gave its wait up (Escape, Cancel or
    // a close). The user then hears, once the wait has unwound or at the start of the close
    // (TellUnconfirmedSave), never nothing: string 487 when a write had gone, so the recorder may still
    // store it; string 520 when the save stopped before any write (its read just before, given up).
    bool NoteSaveGivenUp();

    std::string host_;
    int port_ = 0;
    std::string user_;
    std::string password_;
    std::string credential_;
    SetupHostCallback callback_ = nullptr;
    int context_ = 0;
    CMultiLang lang_;

private:
    enum class GivenUpSave { None, NotMade, Unconfirmed };
    GivenUpSave givenUpSave_ = GivenUpSave::None;
    bool saveWrote_ = false;    // a write went since BeginSave
    bool tellingSave_ = false;  // TellUnconfirmedSave's message is on the screen
    std::vector<std::pair<int, QPointer<QWidget>>> untoldWords_;  // TellOnceWaitEnds' not yet said
    // The window the save waits on, and the one the word about a given-up save stands over.
    QPointer<QWidget> saveWindow_;
    QWidget* SaveWindow() const {
        return saveWindow_ != nullptr ? saveWindow_.data() : const_cast<CBaseMainDlg*>(this);
    }
    int Request(const std::string& credential, const char* path, const char* body, std::string* rawHeaders,
                std::string* reply, int read, int secure);
};

}  // namespace nvr
