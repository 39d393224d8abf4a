#pragma once
// The device's "/ptz/control.php" query of each PTZ action, shared by the
// library's CSwivant and the setup plug-ins' PTZ remote.

#include <optional>
#include <string>

namespace ptz::http {

// The values a query carries.
struct QueryValues {
    unsigned int channel;
    int panSpeed, tiltSpeed, value;
};
// The CGI query of an action, or none (28 and any value outside 0 to 42).
std::optional<std::string> HttpQueryFor(int action, const QueryValues& values);

}  // namespace ptz::http
