#pragma once
// The multipart/form-data texts and the file streaming that both request
// clients' uploads send: the device learns a file's name, never the local
// folders, and a file is sent in pieces straight from the disk.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace platform::http {

// Quotes and line ends escaped as browsers do, so a name cannot end the header early.
std::string DispositionText(const std::string& text);
// The part after the last "/".
std::string BaseName(const std::string& path);

// "--boundary", the Content-Disposition of a file (its base name) and its type, then the empty line.
std::string FilePartHead(const std::string& boundary, const std::string& field, const std::string& path);
// "--boundary", the Content-Disposition of a text field, the empty line and the text.
std::string TextPartHead(const std::string& boundary, const std::string& field, const std::string& text);
// "--boundary--" and CR LF.
std::string MultipartTrailer(const std::string& boundary);
// The POST head of a multipart body of contentLength bytes; the authorization
// line comes whole, with its CR LF, or empty.
std::string MultipartHead(const std::string& path, const std::string& userAgent, const std::string& hostText,
                          const std::string& authorizationLine, const std::string& boundary,
                          uint64_t contentLength);

// The size of a regular file that opens for reading, or -1.
int64_t UploadFileSize(const std::string& path);

// Sends exactly size bytes of the file at path through send, read into buffer
// (capacity bytes) a piece at a time; progress(sent) follows each piece.
// False when the file cannot be opened, ends before size bytes (it shrank) or
// a send fails (send answers non-zero).
bool SendFileBytes(const std::string& path, uint64_t size, uint8_t* buffer, size_t capacity,
                   const std::function<int(const uint8_t* data, size_t length)>& send,
                   const std::function<void(uint64_t sent)>& progress);

}  // namespace platform::http
