/*
 * Drives an ONVIF device through entry points looked up by name in a shared module. A constructor
 * maps the module and binds the pointers; Open obtains a handle, and Move, Zoom and Stop pass that
 * handle on with the stored profile token until Close gives it back. A module or entry point that
 * was not found is a null pointer, tested before each call through it, so a failed load shows up
 * later as a failing result.
 */
#include "ptz/onvif/onvif_swivant.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

namespace {

template <typename T>
T Bind(void* module, const char* name) {
    // On Linux a null handle is RTLD_DEFAULT: dlsym would then search the whole process instead of
    // this module.
    return module ? reinterpret_cast<T>(dlsym(module, name)) : nullptr;
}

std::string FolderOfPath(const std::string& path) {
    size_t slash = path.rfind('/');
    // "/opt/ptz/app" gives "/opt/ptz"; "/app" gives an empty text, which still forms a valid path
    // once the caller adds "/" and the name.
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

}  // namespace

COnvifSwivant::COnvifSwivant(const void* moduleAddress) {
    Load(FolderOf(moduleAddress) + "/" + kModuleName);
}

COnvifSwivant::COnvifSwivant(const std::string& folder) {
    Load(folder + "/" + kModuleName);
}

COnvifSwivant::~COnvifSwivant() {
    // Close calls into the module, so it has to come before dlclose.
    Close();
    if (module_) dlclose(module_);
}

std::string COnvifSwivant::FolderOf(const void* address) {
    Dl_info info{};
    if (address && dladdr(address, &info) != 0 && info.dli_fname && info.dli_fname[0] == '/')
        return FolderOfPath(info.dli_fname);
    char path[PATH_MAX] = {};
    // readlink writes no terminating zero, so the text is built from the returned length.
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? FolderOfPath(std::string(path, static_cast<size_t>(n))) : std::string(".");
}

void COnvifSwivant::Load(const std::string& path) {
    // Only an absolute path: a bare name would go through the search path.
    if (path.empty() || path[0] != '/') return;
    // The module keeps process-wide HTTP state (its shared connection cache) to the end of the
    // process, so it stays mapped after the last close.
    module_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    initialize_ = Bind<InitializeFn>(module_, "InitializeOnvifLib");
    destroy_ = Bind<DestroyFn>(module_, "DestroyOnvifLib");
    open_ = Bind<OpenFn>(module_, "OpenOnvif");
    move_ = Bind<MoveFn>(module_, "OnvifPTZMove");
    stop_ = Bind<StopFn>(module_, "OnvifPTZStop");
}

int COnvifSwivant::Open(const char* address, const char* profile, const char* user, const char* password,
                        const char* proxyHost, uint16_t proxyPort, const char* proxyUser,
                        const char* proxyPassword) {
    Close();
    if (!module_ || !initialize_) return 0;
    handle_ = initialize_();
    if (open_) open_(handle_, address, user, password, proxyHost, proxyPort, proxyUser, proxyPassword);
    // A copy cut to 63 characters; a null profile becomes an empty token.
    profileToken_ = std::string(profile ? profile : "").substr(0, kTokenLimit);
    return 1;
}

void COnvifSwivant::Close() {
    if (handle_ == 0 || !destroy_) return;
    destroy_(handle_);
    handle_ = 0;
}

int COnvifSwivant::Move(float pan, float tilt) {
    if (handle_ == 0 || !move_) return -1;
    return move_(handle_, profileToken_.c_str(), pan, tilt, 0);
}

int COnvifSwivant::Zoom(float zoom) {
    if (handle_ == 0 || !move_) return -1;
    return move_(handle_, profileToken_.c_str(), 0, 0, zoom);
}

int COnvifSwivant::Stop() {
    if (handle_ == 0 || !stop_) return -1;
    return stop_(handle_, profileToken_.c_str());
}

int COnvifSwivant::DoKeepAlive() {
    return 0;
}
