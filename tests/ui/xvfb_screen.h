#pragma once
// Tests that run a real program under Xvfb: start the server on a display it
// picks itself, and save its screen as a picture for people to look at
// (build*/screenshots/, never compared).

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>
#include <QString>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/process.h"

namespace guitest {

// The display Xvfb names on its -displayfd descriptor within 10 s, as ":N";
// empty when it names none. Closes fd.
inline std::string ReadXvfbDisplay(int fd) {
    std::string number;
    pollfd p{fd, POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + testsupport::kPeerStarts;
    while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        if (poll(&p, 1, 100) <= 0) continue;
        char buf[16];
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        number.append(buf, static_cast<size_t>(n));
    }
    close(fd);
    if (number.find('\n') == std::string::npos) return {};
    return ":" + number.substr(0, number.find('\n'));
}

// Starts Xvfb writing its screen into fbdir; returns the display name.
inline std::string StartXvfb(std::unique_ptr<testsupport::ChildProcess>& server, const std::string& fbdir) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    // -displayfd needs a descriptor the child inherits: 3 after the shell's redirection.
    server = std::make_unique<testsupport::ChildProcess>(std::vector<std::string>{
        "sh", "-c",
        "exec Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x800x24 -fbdir \"$0\" 3>&" +
            std::to_string(fds[1]),
        fbdir});
    close(fds[1]);
    return ReadXvfbDisplay(fds[0]);
}

// The 32-bit screen dump that Xvfb keeps in its -fbdir file (XWD format) as
// a picture; null when the file is not such a dump.
inline QImage ReadXwd(const std::string& path) {
    const std::string data = testsupport::ReadFile(path);
    auto word = [&](size_t offset) -> uint32_t {
        if (offset + 4 > data.size()) return 0;
        const auto* b = reinterpret_cast<const unsigned char*>(data.data() + offset);
        return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
    };
    const uint32_t headerSize = word(0), width = word(16), height = word(20), byteOrder = word(28);
    const uint32_t bitsPerPixel = word(44), bytesPerLine = word(48), colours = word(76);
    const size_t offset = size_t(headerSize) + size_t(colours) * 12;
    if (bitsPerPixel != 32 || byteOrder != 0 || width == 0 || width > 8192 || height > 8192 ||
        bytesPerLine < width * 4 || offset + size_t(bytesPerLine) * height > data.size())
        return {};
    QImage image(reinterpret_cast<const uchar*>(data.data() + offset), int(width), int(height),
                 int(bytesPerLine), QImage::Format_RGB32);
    return image.copy();
}

// The folder of the test programs (build*/bin).
inline std::filesystem::path TestBinDir() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

// Saves the X server's screen as build*/screenshots/<name>.png; the raw dump
// when it cannot be read. Returns the file written, empty on failure.
inline std::string SaveScreenshot(const std::string& fbdir, const std::string& name) {
    namespace fs = std::filesystem;
    const fs::path out = TestBinDir().parent_path() / "screenshots";
    std::error_code ec;
    fs::create_directories(out, ec);
    const std::string dump = fbdir + "/Xvfb_screen0";
    const QImage image = ReadXwd(dump);
    const fs::path png = out / (name + ".png");
    if (!image.isNull() && image.save(QString::fromStdString(png.string()), "PNG")) return png.string();
    const fs::path xwd = out / (name + ".xwd");
    fs::copy_file(dump, xwd, fs::copy_options::overwrite_existing, ec);
    return ec ? std::string() : xwd.string();
}

// What a sample program showed under Xvfb.
struct SampleShot {
    bool skipped = false;  // no Xvfb here
    std::string problem;   // why there is no picture
    std::string file;      // the screenshot saved
    QImage screen;
};

// Runs build*/bin/<sample> under a new Xvfb with args and then the name of a
// file to write once its window is on the screen (tests/ui/sample_window.h),
// then saves the screen as build*/screenshots/<name>.png.
inline SampleShot ShowSampleUnderXvfb(const std::string& sample, const std::string& name,
                                      const std::vector<std::string>& args = {}) {
    namespace fs = std::filesystem;
    SampleShot shot;
    const std::string program = (TestBinDir() / sample).string();
    if (!fs::exists(program)) {
        shot.problem = "no " + program;
        return shot;
    }
    testsupport::TempDir dir;
    const std::string fbdir = dir.File("fb");
    mkdir(fbdir.c_str(), 0700);
    std::unique_ptr<testsupport::ChildProcess> xvfb;
    const std::string display = StartXvfb(xvfb, fbdir);
    if (display.empty()) {
        shot.skipped = true;
        shot.problem = "Xvfb did not start: " + (xvfb ? xvfb->Log() : std::string());
        return shot;
    }
    const std::string shown = dir.File("shown");
    std::vector<std::string> argv = {"env", "QT_QPA_PLATFORM=xcb", "DISPLAY=" + display, program};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.push_back(shown);
    testsupport::ChildProcess window(argv);
    const auto deadline = std::chrono::steady_clock::now() + testsupport::kPeerStarts;
    while (!fs::exists(shown) && window.Running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!fs::exists(shown)) {
        shot.problem = "the window did not show: " + window.Log();
        return shot;
    }
    shot.file = SaveScreenshot(fbdir, name);
    shot.screen = QImage(QString::fromStdString(shot.file));
    if (shot.screen.isNull()) shot.problem = "no picture in " + shot.file;
    window.Stop();
    return shot;
}

// Pixels of exactly that colour.
inline int CountColour(const QImage& image, QRgb colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return count;
}

}  // namespace guitest
