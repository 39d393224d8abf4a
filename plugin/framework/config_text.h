#pragma once
// The device's "/config.txt": key=value lines, and the identity every build reads from it.

#include "plugin/framework/setup_interface.h"
#include "plugin/framework/setup_types.h"

#include <QString>

namespace setup {

class ConfigText {
public:
    explicit ConfigText(const wchar_t* text) : reply_(text, L'=', L'\n') {}
    // The value without a trailing CR (lines may end in CR LF); empty when absent.
    QString Value(const char* key) const;
    // The options text with every CR removed.
    QString Options() const { return reply_.Text("options").remove(u'\r'); }

private:
    SetupReply reply_;
};

// Name, model, mac, addresses, firmware, customers, options (text and words)
// and https_mode, in that order.
void ReadIdentity(const ConfigText& text, DeviceConfig& config);

// The host as the device would see it: a name is resolved to its first IPv4
// address; anything else (or a name that does not resolve) stays as given.
QString ResolvedHost(const QString& host);

}  // namespace setup
