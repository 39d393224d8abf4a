#pragma once
// COnvifSwivant: PTZ of ONVIF devices through the five flat functions of
// onvif.so, loaded by its absolute path from one folder (never through the
// library search path). Used from its owner's thread only; never registered
// for keep-alive.

#include <cstdint>
#include <string>

#include "ptz/ptz_types.h"

class COnvifSwivant final : public CPTZInterface {
public:
    static constexpr char kModuleName[] = "onvif.so";

    // Loads onvif.so from the folder of the module that holds moduleAddress
    // (any address inside it), or of the running program when it is null.
    explicit COnvifSwivant(const void* moduleAddress = nullptr);
    // Loads folder + "/onvif.so".
    explicit COnvifSwivant(const std::string& folder);
    ~COnvifSwivant();
    COnvifSwivant(const COnvifSwivant&) = delete;
    COnvifSwivant& operator=(const COnvifSwivant&) = delete;

    // Close first; 0 without the module or InitializeOnvifLib; else a handle
    // opened on address (OpenOnvif's answer is not looked at), the profile
    // token kept, and 1.
    int Open(const char* address, const char* profile, const char* user, const char* password,
             const char* proxyHost, uint16_t proxyPort, const char* proxyUser, const char* proxyPassword);
    void Close();
    // Velocities -1 to 1; the device moves until Stop. -1 without a handle or
    // the entry point, else the module's result (0 success).
    int Move(float pan, float tilt);
    int Zoom(float zoom);
    int Stop();
    int DoKeepAlive() override;

    // The folder of the module holding address (of the program when null).
    static std::string FolderOf(const void* address);

private:
    using InitializeFn = intptr_t (*)();
    using DestroyFn = void (*)(intptr_t);
    using OpenFn = int (*)(intptr_t, const char*, const char*, const char*, const char*, unsigned short,
                           const char*, const char*);
    using MoveFn = int (*)(intptr_t, const char*, float, float, float);
    using StopFn = int (*)(intptr_t, const char*);

    void Load(const std::string& path);

    static constexpr size_t kTokenLimit = 63;
    std::string profileToken_;
    void* module_ = nullptr;
    intptr_t handle_ = 0;
    InitializeFn initialize_ = nullptr;
    DestroyFn destroy_ = nullptr;
    OpenFn open_ = nullptr;
    MoveFn move_ = nullptr;
    StopFn stop_ = nullptr;
};
