// A program that opens the viewer through libLumari.so on one stream, for the
// screenshot under Xvfb: viewer_sample RTSP-URL SHOWN-FILE. Writes SHOWN-FILE
// once the picture's centre is on the screen, then runs until it is ended.

#include <dlfcn.h>

#include <QApplication>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <filesystem>

#include "tests/ui/sample_window.h"
#include "viewer/quick_view_api.h"

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    QApplication app(argc, argv);
    const auto folder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    void* module = dlopen((folder / "libLumari.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    auto open = module
                    ? reinterpret_cast<decltype(&Open_QuickViewProxy)>(dlsym(module, "Open_QuickViewProxy"))
                    : nullptr;
    if (open == nullptr) return 3;
    const char* uris[] = {argv[1], nullptr};
    if (open("", "", "", -1, L"ModelList.xml", nullptr, 0, nullptr, nullptr, uris) != 0) return 4;
    const std::string shown = argv[2];
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* view = window->findChild<QWidget*>("live view");
            if (view == nullptr) continue;
            const QImage picture = view->grab().toImage();
            const QRgb centre = picture.pixel(picture.width() / 2, picture.height() / 2);
            if (qRed(centre) > 180 && qGreen(centre) < 70) {
                poll.stop();
                guitest::MarkShown(*window, shown);
            }
        }
    });
    poll.start(100);
    return app.exec();
}
