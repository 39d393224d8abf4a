#pragma once
// The quick viewer's exports as the program calls them.

extern "C" {

// mode 1: address is a device's "http(s)://host:port/config.txt"; 0x10000000: an
// ONVIF device service address; -1: a list of stream addresses. Opens a modeless
// viewer and returns 0 at once; any other mode returns 50 and opens nothing.
__attribute__((visibility("default"))) int Open_QuickView(const char* address, const char* user,
                                                          const char* password, int mode,
                                                          const wchar_t* modelListFile);
__attribute__((visibility("default"))) int Open_QuickViewProxy(
    const char* address, const char* user, const char* password, int mode, const wchar_t* modelListFile,
    const char* proxyHost, int proxyPort, const char* proxyUser, const char* proxyPassword);

typedef int (*OpenQuickViewProc)(const char*, const char*, const char*, int, const wchar_t*);
}
