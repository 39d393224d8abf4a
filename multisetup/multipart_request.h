#pragma once
// This library's request object: the common client plus uploads of queued
// files as one multipart/form-data POST, streamed from the disk in pieces,
// with progress messages to a window when one is given.

#include "common/http_request.h"
#include "platform/ui/window.h"

#include <cstdint>
#include <string>
#include <vector>

namespace multisetup {

// wParam: percent of the current file sent (truncated); lParam 0.
constexpr unsigned kWmUploadProgress = 1054;
// After a complete reply; wParam and lParam 0.
constexpr unsigned kWmUploadDone = 1055;

class MultipartRequest : public common::CHTTPRequest {
public:
    static constexpr uint32_t kReplyTimeoutMs = 60000;
    // Send buffer for the file pieces; each piece is one byte less.
    static constexpr uint32_t kSendBufferBytes = 65537;

    void ClearFormParts();
    // 1 when the file opens for reading (its size is taken now), else 0 with nothing queued.
    int AddFormPart(const std::wstring& field, const std::wstring& path);
    // 1 when every byte went out and a whole reply came back (its status and
    // body are then read from this object); 0 otherwise. path carries its query.
    int PostMultipart(const std::wstring& user, const std::wstring& password, const ui::WndHandle& window,
                      const std::wstring& host, const std::wstring& path, uint16_t port, int https);
    // Whether every byte of the last PostMultipart went out (whatever came back).
    bool BodySent() const { return bodySent_; }

private:
    struct FormPart {
        std::string header;
        std::string field;
        std::string path;
        uint64_t size = 0;
    };
    bool SendPart(const FormPart& part, const ui::WndHandle& window);
    int SendText(const std::string& text) { return Send(text.data(), static_cast<uint32_t>(text.size())); }

    std::vector<FormPart> parts_;
    uint64_t fileBytes_ = 0;
    bool bodySent_ = false;
    std::vector<uint8_t> sendBuffer_;
};

}  // namespace multisetup
