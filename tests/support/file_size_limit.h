#pragma once
// Stops the process's file writes past a size while it lives, as a full disk
// stops them (the write fails, SIGXFSZ ignored), without a mount or root.

#include <sys/resource.h>

#include <csignal>

namespace testsupport {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        held_ = getrlimit(RLIMIT_FSIZE, &previous_) == 0;
        handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = previous_;
        limited.rlim_cur = bytes;
        held_ = held_ && setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    // Whether the limit took hold.
    bool Held() const { return held_; }

private:
    rlimit previous_{};
    void (*handler_)(int) = SIG_DFL;
    bool held_ = false;
};

}  // namespace testsupport
