// The entry points of libLumari.so. Nothing unwinds into the caller.

#include "viewer/quick_view_api.h"
#include "viewer/quick_viewer.h"

namespace {

constexpr int kUnknownMode = 50;

// Building a std::string from a null pointer is undefined, so null becomes empty text here.
std::string Copy(const char* text) {
    return text != nullptr ? text : "";
}

// The result tells only whether the mode is known; an exception while the window is built ends
// here and still gives 0.
int Open(viewer::QuickViewSettings settings) {
    if (!viewer::IsQuickViewMode(settings.mode)) return kUnknownMode;
    try {
        auto* window = new viewer::QuickViewer(std::move(settings));
        // The pointer is not kept or returned, so the window has to delete itself.
        window->SetAutoDelete(true);
        window->Create();
        window->raise();
        window->activateWindow();
    } catch (...) {
    }
    return 0;
}

// Copies the texts into the settings, because the window lives on after the export has returned
// and the caller's buffers may be gone by then.
viewer::QuickViewSettings Settings(const char* address, const char* user, const char* password, int mode,
                                   const wchar_t* modelListFile) {
    viewer::QuickViewSettings settings;
    settings.address = Copy(address);
    settings.user = Copy(user);
    settings.password = Copy(password);
    settings.mode = mode;
    settings.modelListFile = modelListFile != nullptr ? modelListFile : L"";
    return settings;
}

}  // namespace

extern "C" int Open_QuickView(const char* address, const char* user, const char* password, int mode,
                              const wchar_t* modelListFile) {
    // The proxy and the address list keep their defaults on this path, so the list mode starts
    // with no addresses.
    return Open(Settings(address, user, password, mode, modelListFile));
}

extern "C" int Open_QuickViewProxy(const char* address, const char* user, const char* password, int mode,
                                   const wchar_t* modelListFile, const char* proxyHost, int proxyPort,
                                   const char* proxyUser, const char* proxyPassword, const char** uris) {
    viewer::QuickViewSettings settings = Settings(address, user, password, mode, modelListFile);
    settings.proxy = {Copy(proxyHost), proxyPort, Copy(proxyUser), Copy(proxyPassword)};
    // Reads up to the first null pointer: {a, b, null} gives two addresses, and a null list gives
    // none.
    if (mode == viewer::kQuickViewUriList)
        for (size_t i = 0; uris != nullptr && uris[i] != nullptr; ++i)
            settings.givenUris.emplace_back(uris[i]);
    return Open(std::move(settings));
}
