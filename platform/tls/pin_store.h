#pragma once
// Certificates trusted on first use, one line per host and port:
//   host port sha256hex
// Several processes may share the file: readers and writers take a lock file
// beside it, and a change is written to a fresh file that replaces it.

#include <cstdint>
#include <string>

namespace platform::tls {

class PinStore {
public:
    enum class Result {
        kUnknown,   // no pin for host and port
        kSame,      // the pin equals the digest
        kChanged,   // another digest is pinned
        kRecorded,  // the digest was added
        kFailed,    // the file could not be read or written; see Error()
    };

    explicit PinStore(std::string path);

    Result Check(const std::string& host, uint16_t port, const std::string& sha256Hex);
    // Adds the pin unless one exists; an existing different pin is kept and reported.
    Result Remember(const std::string& host, uint16_t port, const std::string& sha256Hex);
    // The user's own change of a peer's certificate: Replace makes digest the
    // pin of host and port whatever was pinned; Forget drops the pin, so the
    // next connection pins anew. False when the file could not be read or
    // written (see Error()); other lines are kept as they are.
    bool Replace(const std::string& host, uint16_t port, const std::string& sha256Hex);
    bool Forget(const std::string& host, uint16_t port);
    const std::string& Error() const { return error_; }

private:
    // Under the exclusive lock: content without the pin lines of host and
    // port, plus the line of sha256Hex unless it is empty, replaces the file
    // (left alone when nothing changes).
    bool Rewrite(const std::string& host, uint16_t port, const std::string& sha256Hex);
    Result Find(const std::string& host, uint16_t port, const std::string& sha256Hex, std::string* content);

    std::string path_;
    std::string error_;
};

}  // namespace platform::tls
