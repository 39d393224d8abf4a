#pragma once
// What one open NVR dialog knows of its recorder (address, account, Basic
// credential, language table, recorder facts) and the pages' only way to talk
// to it: the request operations, each one CHttp with the current credential.

#include <string>

#include "nvr/core/buffer.h"
#include "nvr/core/multi_lang.h"
#include "platform/ui/dialog.h"

namespace nvr {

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

    // 1 when the dialog may close.
    virtual int QueryLeave() { return 1; }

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
    virtual int HttpUpload(const char* path, const char* field, const CBuffer& file, std::string* rawHeaders,
                           std::string* reply, int read, int secure);

    // Recorder facts the pages read.
    int logoBitmapId = 1004;
    int archiveFlag = 1;
    int unmountButtonFlag = 0;
    int channelCount = 16;

protected:
    std::string host_;
    int port_ = 0;
    std::string user_;
    std::string password_;
    std::string credential_;
    CMultiLang lang_;
};

}  // namespace nvr
