/*
 * Catches fatal signals and writes a text report with the registers and a backtrace before the
 * process ends by the same signal. The work is split in two: the constructor and SetDumpFolder do
 * everything that may allocate or lock, and leave names, descriptors and the UTC offset in one
 * global state. The handler then only reads that state, formats with its own small helpers and
 * writes through system calls. Until a folder is set, the report goes to standard error.
 */
#include "app/shell/core/mini_dumper.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace corvexa {

namespace {

// SIGABRT brings in abort(), and with it failed asserts and uncaught exceptions. Both the
// installation and the blocking in SetDumpFolder loop over this list, while SignalName needs its
// own case for a new entry.
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGSYS};

// Everything the handler reads, prepared in advance: it may not allocate,
// lock or format with the C library.
struct CrashState {
    char program[256] = "corvexa";
    char folder[4096] = "";
    int dirFd = -1;
    int tmpFd = -1;      // an unnamed file in the folder, linked in at the crash
    long utcOffset = 0;  // seconds east of UTC when the folder was set
    std::atomic<int> entered{0};
};

CrashState state;
// Set once and not cleared again, so a single MiniDumper per process owns the handlers and the
// global state.
bool installed = false;
// Lets the handler run even when the normal stack has overflowed. It has to hold two Name objects
// of 4400 bytes, the output buffers and the unwinder's own frames.
alignas(16) char altStack[64 * 1024];

void CopyText(char* dst, size_t size, const std::string& src) {
    // Longer text is cut so that the terminator fits: 256 bytes keep 255 characters. The size must
    // be at least 1.
    const size_t n = src.size() < size - 1 ? src.size() : size - 1;
    std::memcpy(dst, src.data(), n);
    dst[n] = '\0';
}

long LocalOffsetNow() {
    const std::time_t now = std::time(nullptr);
    // localtime_r may lock and read time zone data, so it is called here, ahead of time, and not
    // in the handler.
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_gmtoff;
}

// ---- async-signal-safe output ----

class Out {
public:
    explicit Out(int fd) : fd_(fd) {}
    // Ending the object's scope is what sends the last part of the text.
    ~Out() { Flush(); }
    Out& Text(const char* s) {
        while (*s)
            Put(*s++);
        return *this;
    }
    Out& Dec(long long v, int width = 0, char pad = ' ') {
        char digits[24];
        int n = 0;
        const bool negative = v < 0;
        // Subtracting from zero as unsigned gives the magnitude even of the smallest long long,
        // whose plain negation would overflow.
        unsigned long long u =
            negative ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
        do {
            digits[n++] = static_cast<char>('0' + u % 10);
            u /= 10;
        } while (u);
        // The minus sign counts towards the width, so 7 in width 2 gets one pad character and -7
        // gets none.
        for (int i = n + (negative ? 1 : 0); i < width; ++i)
            Put(pad);
        if (negative) Put('-');
        while (n)
            Put(digits[--n]);
        return *this;
    }
    Out& Hex(std::uint64_t v) {
        Text("0x");
        // Runs from the top four bits down and keeps leading zeros, so 42 prints as
        // 0x000000000000002a and the register columns line up.
        for (int shift = 60; shift >= 0; shift -= 4)
            Put("0123456789abcdef"[(v >> shift) & 0xF]);
        return *this;
    }
    void Flush() {
        size_t done = 0;
        while (done < len_) {
            const ssize_t n = write(fd_, buf_ + done, len_ - done);
            // A short write continues from where it stopped and an interrupted one is retried.
            // After another error the rest of the buffer is dropped, so a full disk cannot hold up
            // the handler.
            if (n <= 0 && errno != EINTR) break;
            if (n > 0) done += static_cast<size_t>(n);
        }
        len_ = 0;
    }

private:
    void Put(char c) {
        if (len_ == sizeof buf_) Flush();
        buf_[len_++] = c;
    }
    int fd_;
    char buf_[512];
    size_t len_ = 0;
};

// Fixed-size text builder for names, without the C library.
struct Name {
    char text[4400];
    size_t len = 0;
    void Add(const char* s) {
        // Text that does not fit is cut, with one byte kept for the terminator.
        while (*s && len + 1 < sizeof text)
            text[len++] = *s++;
        text[len] = '\0';
    }
    // For values of zero or more only, as no sign is handled. Num(7, 2, '0') adds "07".
    void Num(long v, int width, char pad) {
        char digits[24];
        int n = 0;
        do {
            digits[n++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v > 0);
        for (int i = n; i < width; ++i)
            Add(pad == ' ' ? " " : "0");
        while (n) {
            const char one[2] = {digits[--n], '\0'};
            Add(one);
        }
    }
};

struct Civil {
    long year;
    int month, day, hour, minute, second;
};

// Local time from the clock and the offset noted in advance.
Civil LocalNow() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    long long t = now.tv_sec + state.utcOffset;
    long long days = t / 86400;
    long long secs = t % 86400;
    // Division rounds towards zero, so a time before 1970 leaves a negative remainder: -1 second
    // becomes day -1, second 86399.
    if (secs < 0) {
        secs += 86400;
        --days;
    }
    // Days since 1970-01-01 to a civil date (proleptic Gregorian).
    days += 719468;
    // Years start on 1 March here, which puts the leap day last, and 400 of them make an era of
    // 146097 days. Day 0 of 1970 has become 719468, giving era 4, day 135080 of the era, year 369
    // of the era and day 306 of that year.
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long doe = days - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0. Day 306 gives mp 10 and day 1, hence January; January and
    // February belong to the March year before, so the year is 369 + 1600 + 1 = 1970.
    const long long mp = (5 * doy + 2) / 153;
    Civil c{};
    c.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    c.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    c.year = static_cast<long>(yoe + era * 400 + (c.month <= 2 ? 1 : 0));
    c.hour = static_cast<int>(secs / 3600);
    c.minute = static_cast<int>(secs / 60 % 60);
    c.second = static_cast<int>(secs % 60);
    return c;
}

// "<program>-%4d%02d%02d-%02d%02d%02d.dmp": the year padded with blanks.
void FileNameFor(Name& name, const char* program, const Civil& c) {
    // Must keep the same pattern as DumpFileName, which builds the name with snprintf outside the
    // handler.
    name.Add(program);
    name.Add("-");
    name.Num(c.year, 4, ' ');
    name.Num(c.month, 2, '0');
    name.Num(c.day, 2, '0');
    name.Add("-");
    name.Num(c.hour, 2, '0');
    name.Num(c.minute, 2, '0');
    name.Num(c.second, 2, '0');
    name.Add(".dmp");
}

const char* SignalName(int sig) {
    switch (sig) {
        case SIGSEGV:
            return "SIGSEGV";
        case SIGBUS:
            return "SIGBUS";
        case SIGILL:
            return "SIGILL";
        case SIGFPE:
            return "SIGFPE";
        case SIGABRT:
            return "SIGABRT";
        case SIGSYS:
            return "SIGSYS";
        default:
            return "?";
    }
}

void WriteRegisters(Out& out, void* context) {
    if (!context) return;
    const auto* uc = static_cast<const ucontext_t*>(context);
    out.Text("registers:\n");
#if defined(__x86_64__)
    static const struct {
        const char* name;
        int index;
    } kRegs[] = {{"rip", REG_RIP}, {"rsp", REG_RSP}, {"rbp", REG_RBP}, {"eflags", REG_EFL}, {"rax", REG_RAX},
                 {"rbx", REG_RBX}, {"rcx", REG_RCX}, {"rdx", REG_RDX}, {"rsi", REG_RSI},    {"rdi", REG_RDI},
                 {"r8", REG_R8},   {"r9", REG_R9},   {"r10", REG_R10}, {"r11", REG_R11},    {"r12", REG_R12},
                 {"r13", REG_R13}, {"r14", REG_R14}, {"r15", REG_R15}};
    int column = 0;
    for (const auto& reg : kRegs) {
        out.Text("  ").Text(reg.name).Text(" ").Hex(
            static_cast<std::uint64_t>(uc->uc_mcontext.gregs[reg.index]));
        if (++column % 4 == 0) out.Text("\n");
    }
    // The 18 registers leave two on the last row, which still needs its line end.
    if (column % 4) out.Text("\n");
#elif defined(__aarch64__)
    // The last row holds only x28 to x30 and stays open, so sp and pc follow on the same line.
    for (int i = 0; i < 31; ++i) {
        out.Text("  x").Dec(i).Text(" ").Hex(uc->uc_mcontext.regs[i]);
        if (i % 4 == 3) out.Text("\n");
    }
    out.Text("  sp ").Hex(uc->uc_mcontext.sp).Text("  pc ").Hex(uc->uc_mcontext.pc).Text("\n");
#else
    out.Text("  (not available on this processor)\n");
#endif
}

void WriteReport(int fd, int sig, const siginfo_t* info, void* context, const Civil& when) {
    {
        // The block ends before the backtrace because backtrace_symbols_fd writes straight to the
        // descriptor; text still buffered here would otherwise land after the frames.
        Out out(fd);
        out.Text("Corvexa crash report\n");
        out.Text("program: ").Text(state.program).Text("\n");
        out.Text("process: ").Dec(getpid()).Text("\n");
        out.Text("time: ")
            .Dec(when.year, 4, '0')
            .Text("-")
            .Dec(when.month, 2, '0')
            .Text("-")
            .Dec(when.day, 2, '0');
        out.Text(" ")
            .Dec(when.hour, 2, '0')
            .Text(":")
            .Dec(when.minute, 2, '0')
            .Text(":")
            .Dec(when.second, 2, '0');
        out.Text(" (UTC");
        // Only the plus is added by hand, since Dec writes a minus itself: 7200 gives UTC+2 and
        // -18000 gives UTC-5.
        if (state.utcOffset >= 0) out.Text("+");
        out.Dec(state.utcOffset / 3600).Text(")\n");
        out.Text("signal: ")
            .Dec(sig)
            .Text(" (")
            .Text(SignalName(sig))
            .Text("), code ")
            .Dec(info ? info->si_code : 0);
        out.Text("\nfault address: ")
            .Hex(info ? reinterpret_cast<std::uintptr_t>(info->si_addr) : 0)
            .Text("\n");
        WriteRegisters(out, context);
        out.Text("backtrace:\n");
    }
    void* frames[64];
    const int count = backtrace(frames, 64);
    // Unlike backtrace_symbols, this variant does not allocate its result with malloc.
    backtrace_symbols_fd(frames, count, fd);
}

void OnFatalSignal(int sig, siginfo_t* info, void* context) {
    const int saved = errno;
    // The exchange lets exactly one thread through, so two crashes at once cannot mix their
    // reports.
    if (state.entered.exchange(1) == 0) {
        // Read once, so the time in the file name and the time in the report agree.
        const Civil when = LocalNow();
        Name file;
        FileNameFor(file, state.program, when);

        int fd = state.tmpFd;
        // Used when the folder's file system gave no unnamed file. The named file is then created
        // directly, without following a symbolic link of that name.
        if (fd < 0 && state.dirFd >= 0)
            fd = openat(state.dirFd, file.text, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
        WriteReport(fd >= 0 ? fd : STDERR_FILENO, sig, info, context, when);
        bool written = fd >= 0;
        if (fd >= 0 && fd == state.tmpFd) {
            // Give the unnamed file its name; a report of the same second is replaced.
            Name proc;
            proc.Add("/proc/self/fd/");
            // With descriptor 5 this gives /proc/self/fd/5, and AT_SYMLINK_FOLLOW makes linkat
            // link the open file behind that entry instead of the entry itself.
            proc.Num(fd, 0, '0');
            // linkat does not overwrite an existing name, so an old one has to go first; usually
            // there is none and the failure is ignored.
            unlinkat(state.dirFd, file.text, 0);
            written = linkat(AT_FDCWD, proc.text, state.dirFd, file.text, AT_SYMLINK_FOLLOW) == 0;
        }
        Out note(STDERR_FILENO);
        note.Text(state.program).Text(": fatal signal ").Dec(sig).Text(" (").Text(SignalName(sig)).Text(")");
        if (written) note.Text("; report written to ").Text(state.folder).Text("/").Text(file.text);
        note.Text("\n");
    } else {
        // Another thread is writing the report; the process ends when it is done.
        for (;;)
            pause();
    }
    // End by the same signal: default action, raised again (it is delivered
    // when the handler returns; a fault repeats at its instruction anyway).
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(sig, &fallback, nullptr);
    raise(sig);
    errno = saved;
}

void Install() {
    // The first backtrace loads the unwinder; do it now, not in the handler.
    void* warm[2];
    backtrace(warm, 2);

    stack_t stack{};
    stack.ss_sp = altStack;
    stack.ss_size = sizeof altStack;
    // Set up before the handlers, because SA_ONSTACK refers to it.
    sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_sigaction = OnFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int sig : kFatalSignals)
        sigaction(sig, &action, nullptr);
}

}  // namespace

MiniDumper::MiniDumper(const std::string& programPath) {
    // Keeps what follows the last slash, or the whole text without one. A path that ends in a
    // slash leaves nothing, and the default name steps in.
    const size_t slash = programPath.rfind('/');
    program_ = slash == std::string::npos ? programPath : programPath.substr(slash + 1);
    if (program_.empty()) program_ = "corvexa";
    if (installed) return;
    installed = true;
    registered_ = true;
    // The state is filled before Install, so a signal right after it already finds the program
    // name and the offset.
    CopyText(state.program, sizeof state.program, program_);
    state.utcOffset = LocalOffsetNow();
    Install();
}

// The handlers stay installed after the object is gone; they read only the global state, not its
// members.
MiniDumper::~MiniDumper() = default;

bool MiniDumper::SetDumpFolder(const std::string& folder) {
    struct stat info {};
    // A longer path is refused instead of cut, since a cut one would name another folder in the
    // handler's note.
    if (folder.empty() || folder.size() >= sizeof state.folder) return false;
    // lstat does not follow a symbolic link, so a link to a folder is refused, as is a folder that
    // belongs to another user.
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid()) return false;
    if ((info.st_mode & 0777) != 0700 && chmod(folder.c_str(), 0700) != 0) return false;
    folder_ = folder;
    // An object that did not install the handlers only remembers the folder for its own file
    // names.
    if (!registered_) return true;

    const int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirFd < 0) return false;
    // May fail where the file system has no unnamed files. The -1 is kept as it is and sends the
    // handler to the named file instead.
    const int tmpFd = openat(dirFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    // Swap under blocked fatal signals, so the handler never sees half a change.
    sigset_t block, old;
    sigemptyset(&block);
    for (int sig : kFatalSignals)
        sigaddset(&block, sig);
    pthread_sigmask(SIG_BLOCK, &block, &old);
    const int oldDir = state.dirFd, oldTmp = state.tmpFd;
    state.dirFd = dirFd;
    state.tmpFd = tmpFd;
    CopyText(state.folder, sizeof state.folder, folder);
    state.utcOffset = LocalOffsetNow();
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    // Closed only after the swap, so the state does not point at closed descriptors. The old
    // unnamed file was never linked and vanishes with its descriptor.
    if (oldTmp >= 0) close(oldTmp);
    if (oldDir >= 0) close(oldDir);
    return true;
}

std::string MiniDumper::BuildDumpFileName() const {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return DumpFileName(folder_, program_, local);
}

std::string MiniDumper::DumpFileName(const std::string& folder, const std::string& program,
                                     const std::tm& local) {
    char stamp[64];
    // tm_year counts from 1900 and tm_mon from 0, so 124, 2, 5 at 07:09:10 gives
    // -20240305-070910.dmp.
    std::snprintf(stamp, sizeof stamp, "-%4d%02d%02d-%02d%02d%02d.dmp", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return folder + "/" + program + stamp;
}

}  // namespace corvexa
