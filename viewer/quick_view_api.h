#pragma once
// libLumari.so's entry points, as the program binds them by name.

extern "C" {

// mode 1: address is a device's "http(s)://host:port/config.txt"; 0x10000000: an
// ONVIF device service address; -1: the given stream addresses. Opens the
// modeless viewer window and returns 0 at once; any other mode returns 50 and
// opens nothing. The window lives in the caller's event loop.
__attribute__((visibility("default"))) int Open_QuickView(const char* address, const char* user,
                                                          const char* password, int mode,
                                                          const wchar_t* modelListFile);
// As Open_QuickView, through an HTTP proxy when proxyHost is not empty; uris is
// a null-terminated list of stream addresses, read in mode -1 only. A null
// pointer leaves its field empty.
__attribute__((visibility("default"))) int Open_QuickViewProxy(const char* address, const char* user,
                                                               const char* password, int mode,
                                                               const wchar_t* modelListFile,
                                                               const char* proxyHost, int proxyPort,
                                                               const char* proxyUser,
                                                               const char* proxyPassword, const char** uris);
}
