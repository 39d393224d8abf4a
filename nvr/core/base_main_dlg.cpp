#include "nvr/core/base_main_dlg.h"

#include "nvr/core/http.h"
#include "nvr/core/painting.h"
#include "nvr/core/text.h"
#include "nvr/core/url_codec.h"

namespace nvr {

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
    credential_ = Base64EncodeText(user + ":" + password);
}

int CBaseMainDlg::HttpToBufferW(const std::wstring& path, const std::wstring& body, std::string* rawHeaders,
                                CBuffer* buffer, int read, int secure) {
    return HttpToBuffer(ToNarrow(path).c_str(), ToNarrow(body).c_str(), rawHeaders, buffer, read, secure);
}

int CBaseMainDlg::HttpToBuffer(const char* path, const char* body, std::string* rawHeaders, CBuffer* buffer,
                               int read, int secure) {
    CHttp http;
    if (!http.Connect(host_.c_str(), port_)) return 0;
    return http.RequestToBuffer(secure, path, FormatRequestHeaders(credential_).c_str(), body, rawHeaders,
                                buffer, read);
}

int CBaseMainDlg::HttpRequestW(const std::wstring& path, const std::wstring& body, std::string* rawHeaders,
                               std::string* reply, int read, int secure) {
    return HttpRequest(ToNarrow(path).c_str(), ToNarrow(body).c_str(), rawHeaders, reply, read, secure);
}

int CBaseMainDlg::HttpRequest(const char* path, const char* body, std::string* rawHeaders, std::string* reply,
                              int read, int secure) {
    CHttp http;
    if (!http.Connect(host_.c_str(), port_)) return 0;
    return http.Request(secure, path, FormatRequestHeaders(credential_).c_str(), body, rawHeaders, reply,
                        read);
}

int CBaseMainDlg::HttpUpload(const char* path, const char* field, const CBuffer& file,
                             std::string* rawHeaders, std::string* reply, int read, int secure) {
    CHttp http;
    if (!http.Connect(host_.c_str(), port_)) return 0;
    return http.Upload(path, FormatRequestHeaders(credential_).c_str(), field, file, rawHeaders, reply, read,
                       secure);
}

}  // namespace nvr
