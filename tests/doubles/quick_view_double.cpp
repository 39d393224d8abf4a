// The quick viewer double: records each open, opens nothing.

#include "tests/doubles/double_record.h"
#include "tests/doubles/quick_view_api.h"

namespace {

// The whole chain of comparisons is the condition, as || binds tighter than the question mark.
// Mode -1 gives 0, while modes 0 and 2 give 50.
int Result(int mode) {
    return mode == 1 || mode == 0x10000000 || mode == -1 ? 0 : 50;
}

}  // namespace

// The call is recorded before the mode is judged, so a refused open leaves a record as well. The
// address has no influence on the result.
extern "C" int Open_QuickView(const char* address, const char* user, const char* password, int mode,
                              const wchar_t* modelListFile) {
    doubles::Record("Lumari", "Open_QuickView",
                    {{"address", doubles::Text(address)},
                     {"user", doubles::Text(user)},
                     {"password", doubles::Text(password)},
                     {"mode", doubles::Number(mode)},
                     {"models", doubles::Text(modelListFile)}});
    return Result(mode);
}

// Records under its own function name, which tells a test which of the two exports was used. The
// proxy fields are logged as given and change nothing: the result depends on the mode alone, as
// without a proxy.
extern "C" int Open_QuickViewProxy(const char* address, const char* user, const char* password, int mode,
                                   const wchar_t* modelListFile, const char* proxyHost, int proxyPort,
                                   const char* proxyUser, const char* proxyPassword) {
    doubles::Record("Lumari", "Open_QuickViewProxy",
                    {{"address", doubles::Text(address)},
                     {"user", doubles::Text(user)},
                     {"password", doubles::Text(password)},
                     {"mode", doubles::Number(mode)},
                     {"models", doubles::Text(modelListFile)},
                     {"proxy", doubles::Text(proxyHost)},
                     {"proxy_port", doubles::Number(proxyPort)},
                     {"proxy_user", doubles::Text(proxyUser)},
                     {"proxy_password", doubles::Text(proxyPassword)}});
    return Result(mode);
}
