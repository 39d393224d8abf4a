/*
 * Turns a PTZ action number into the query string a device's CGI expects. HttpQueryFor checks the
 * action, picks its row in a constant table indexed by action, and Format fills in the channel and
 * whichever other values that row calls for. No state is kept, and values are written as given,
 * without range checks.
 */
#include "ptz/http/http_queries.h"

#include "platform/text/helpers.h"
#include "ptz/ptz_types.h"

namespace ptz::http {

namespace {

// Which values follow the channel in a format: none, pan speed then tilt speed, or the single
// value.
enum class QueryArgs { kChannel, kSpeeds, kValue };
// args must agree with the conversions in format in number, type and order. The compiler cannot
// check this, because the format is not a literal where it is used.
struct Query {
    const char* format;
    QueryArgs args;
};
// By action, from 0 to 42; null: no query.
constexpr Query kQueries[] = {
    {"ch=%u&move=stop", QueryArgs::kChannel},
    {"ch=%u&pspd=%d&tspd=%d&move=up", QueryArgs::kSpeeds},
    {"ch=%u&pspd=%d&tspd=%d&move=down", QueryArgs::kSpeeds},
    {"ch=%u&pspd=%d&tspd=%d&move=left", QueryArgs::kSpeeds},
    {"ch=%u&pspd=%d&tspd=%d&move=right", QueryArgs::kSpeeds},
    {"ch=%u&focus=far", QueryArgs::kChannel},
    {"ch=%u&focus=near", QueryArgs::kChannel},
    {"ch=%u&zoom=tele", QueryArgs::kChannel},
    {"ch=%u&zoom=wide", QueryArgs::kChannel},
    {"ch=%u&iris=open", QueryArgs::kChannel},
    {"ch=%u&iris=close", QueryArgs::kChannel},
    {"ch=%u&preset=%d", QueryArgs::kValue},
    {"ch=%u&presetsave=%d", QueryArgs::kValue},
    {"ch=%u&ascan=%d", QueryArgs::kValue},
    {"ch=%u&tour=%d", QueryArgs::kValue},
    {"ch=%u&pattern=%d", QueryArgs::kValue},
    {"ch=%u&menu=camera", QueryArgs::kChannel},
    {"ch=%u&move=home", QueryArgs::kChannel},
    {"ch=%u&menu=preset", QueryArgs::kChannel},
    {"ch=%u&menu=ascan", QueryArgs::kChannel},
    {"ch=%u&menu=tour", QueryArgs::kChannel},
    {"ch=%u&menu=pattern", QueryArgs::kChannel},
    {"ch=%u&menu=esc", QueryArgs::kChannel},
    {"ch=%u&ctrl=%d", QueryArgs::kValue},
    {"ch=%u&move=upleft&pspd=%d&tspd=%d", QueryArgs::kSpeeds},
    {"ch=%u&move=downleft&pspd=%d&tspd=%d", QueryArgs::kSpeeds},
    {"ch=%u&move=upright&pspd=%d&tspd=%d", QueryArgs::kSpeeds},
    {"ch=%u&move=downright&pspd=%d&tspd=%d", QueryArgs::kSpeeds},
    {nullptr, QueryArgs::kChannel},
    {"ch=%u&menu=alarm", QueryArgs::kChannel},
    {"ch=%u&focus=stop", QueryArgs::kChannel},
    {"ch=%u&zoom=stop", QueryArgs::kChannel},
    {"ch=%u&iris=stop", QueryArgs::kChannel},
    {"ch=%u&move=enter", QueryArgs::kChannel},
    {"ch=%u&menu=left", QueryArgs::kChannel},
    {"ch=%u&menu=right", QueryArgs::kChannel},
    {"ch=%u&menu=up", QueryArgs::kChannel},
    {"ch=%u&menu=down", QueryArgs::kChannel},
    {"ch=%u&menu=stop", QueryArgs::kChannel},
    {"ch=%u&menu=enter", QueryArgs::kChannel},
    {"ch=%u&shortcut_on=%d", QueryArgs::kValue},
    {"ch=%u&shortcut_off=%d", QueryArgs::kValue},
    {"ch=%u&smartfocus=start", QueryArgs::kChannel},
};
// Proves the number of rows only, not their order: a new action needs its row at the index equal
// to its value, or later actions would send their neighbour's query.
static_assert(sizeof kQueries / sizeof kQueries[0] == PTZ_SMART_FOCUS + 1);

// The formats come from the table above, each with the arguments its kind names.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
std::string Format(const Query& query, const QueryValues& v) {
    std::string out;
    // With channel 2, pan speed 5 and tilt speed 3, action 1 gives "ch=2&pspd=5&tspd=3&move=up";
    // action 11 with value 7 gives "ch=2&preset=7". Values the row does not use are ignored.
    switch (query.args) {
        case QueryArgs::kChannel:
            platform::text::FormatStdString(out, query.format, v.channel);
            break;
        case QueryArgs::kSpeeds:
            platform::text::FormatStdString(out, query.format, v.channel, v.panSpeed, v.tiltSpeed);
            break;
        case QueryArgs::kValue:
            platform::text::FormatStdString(out, query.format, v.channel, v.value);
            break;
    }
    return out;
}
#pragma GCC diagnostic pop

}  // namespace

std::optional<std::string> HttpQueryFor(int action, const QueryValues& values) {
    // The range tests come first, so the table is never indexed outside 0 to 42; the null test
    // then catches the row without a query.
    if (action < 0 || action > PTZ_SMART_FOCUS || kQueries[action].format == nullptr) return std::nullopt;
    return Format(kQueries[action], values);
}

}  // namespace ptz::http
