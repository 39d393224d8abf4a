/*
 * Converts between seconds since 1970 and SystemTime fields, and writes the fields as text in a
 * chosen date order. Both directions out of seconds share one range-checked Convert, while the way
 * back, SystemTimeToTimeUtc, checks no range. LocalWallClockNow chains the two: it takes the local
 * fields and reads them back as if they were UTC, unless a process-wide override is set.
 */
#include "nvr/core/date_time.h"

#include <QLocale>
#include <QString>

#include <ctime>

#include "nvr/core/text.h"

namespace nvr {

namespace {

// The last second of the year 3000, the end of the calendar's range.
constexpr int64_t kLastSecond = 32535215999;

// Leaves dayOfWeek and milliseconds as the caller had them.
void FromTm(const std::tm& tm, SystemTime& out) {
    out.year = tm.tm_year + 1900;
    out.month = tm.tm_mon + 1;
    out.day = tm.tm_mday;
    out.hour = tm.tm_hour;
    out.minute = tm.tm_min;
    out.second = tm.tm_sec;
}

void Convert(int64_t seconds, SystemTime& out, bool local) {
    std::tm tm{};
    const auto t = static_cast<time_t>(seconds);
    const bool ok =
        seconds >= 0 && seconds <= kLastSecond && (local ? localtime_r(&t, &tm) : gmtime_r(&t, &tm));
    // A refused value must not leave half-filled fields. Through FromTm these zeros become year
    // 1900, month 1, day 0, and day 0 cannot be mistaken for a real date.
    if (!ok) {
        tm = std::tm{};
        tm.tm_year = 0;
        tm.tm_mon = 0;
        tm.tm_mday = 0;
    }
    FromTm(tm, out);
}

}  // namespace

int DateOrderOfFormat(const QString& shortDateFormat) {
    if (shortDateFormat.startsWith(u'y')) return 1;
    if (shortDateFormat.startsWith(u'd')) return 3;
    return 2;
}

int GetLocaleDateOrder() {
    return DateOrderOfFormat(QLocale().dateFormat(QLocale::ShortFormat));
}

int FormatDateTimeText(std::wstring& out, const SystemTime* time, int order) {
    SystemTime now;
    if (time == nullptr) {
        TimeToSystemTimeLocal(static_cast<int64_t>(std::time(nullptr)), now);
        time = &now;
    }
    const SystemTime& t = *time;
    std::string text;
    if (order == 1) {
        FormatStringA(text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                      t.second);
    } else {
        // For 5 March 2024, order 3 starts the text with 05-03-2024 and any order other than 1 or
        // 3 with 03-05-2024.
        const int first = order == 3 ? t.day : t.month;
        const int second = order == 3 ? t.month : t.day;
        FormatStringA(text, "%02d-%02d-%04d %02d:%02d:%02d", first, second, t.year, t.hour, t.minute,
                      t.second);
    }
    out = std::wstring(text.begin(), text.end());
    return 1;
}

int FormatDateTimeText(std::wstring& out, const SystemTime* time) {
    return FormatDateTimeText(out, time, GetLocaleDateOrder());
}

void TimeToSystemTimeUtc(int64_t seconds, SystemTime& out) {
    Convert(seconds, out, false);
}

void TimeToSystemTimeLocal(int64_t seconds, SystemTime& out) {
    Convert(seconds, out, true);
}

namespace {

// Zero means not fixed, so the first second of 1970 cannot itself be fixed.
int64_t fixedWallClock = 0;

}  // namespace

int64_t LocalWallClockNow() {
    if (fixedWallClock != 0) return fixedWallClock;
    SystemTime now;
    TimeToSystemTimeLocal(static_cast<int64_t>(std::time(nullptr)), now);
    // At 14:00 in a zone two hours ahead of UTC this gives the count of 14:00 UTC, 7200 more than
    // std::time.
    return SystemTimeToTimeUtc(now);
}

void SetWallClockForTest(int64_t seconds) {
    fixedWallClock = seconds;
}

// timegm normalizes fields out of range instead of refusing them: 1900-01-00 is counted as
// 1899-12-31.
int64_t SystemTimeToTimeUtc(const SystemTime& time) {
    std::tm tm{};
    tm.tm_year = time.year - 1900;
    tm.tm_mon = time.month - 1;
    tm.tm_mday = time.day;
    tm.tm_hour = time.hour;
    tm.tm_min = time.minute;
    tm.tm_sec = time.second;
    return static_cast<int64_t>(timegm(&tm));
}

}  // namespace nvr
