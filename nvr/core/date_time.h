#pragma once
// Date and time fields, their conversions to and from seconds since 1970,
// and the text in the user's date order.

#include <cstdint>
#include <string>

class QString;

namespace nvr {

struct SystemTime {
    int year = 0;
    int month = 0;  // 1..12
    int dayOfWeek = 0;
    int day = 0;  // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int milliseconds = 0;
};

// 1 year-month-day, 2 month-day-year, 3 day-month-year, from the first
// character of a short date format ("y", "M", "d"; anything else 2; case counts).
int DateOrderOfFormat(const QString& shortDateFormat);
// The order of the locale's short date format.
int GetLocaleDateOrder();
// "YYYY-MM-DD hh:mm:ss", "MM-DD-YYYY hh:mm:ss" or "DD-MM-YYYY hh:mm:ss" by the
// order; with no time given, the current local time.
int FormatDateTimeText(std::wstring& out, const SystemTime* time, int order);
int FormatDateTimeText(std::wstring& out, const SystemTime* time);

// Year, month, day, hour, minute and second of seconds since 1970 (UTC or
// local); a value the calendar refuses (before 1970 or past the year 3000)
// gives 1900-01-00 00:00:00.
void TimeToSystemTimeUtc(int64_t seconds, SystemTime& out);
void TimeToSystemTimeLocal(int64_t seconds, SystemTime& out);
// The fields taken as UTC, as seconds since 1970.
int64_t SystemTimeToTimeUtc(const SystemTime& time);

// This computer's local date and time now as a wall-clock count: its fields
// taken as UTC, the form the recorder's clock is kept in.
int64_t LocalWallClockNow();
// Fixes what LocalWallClockNow gives (tests); 0 goes back to the real clock.
void SetWallClockForTest(int64_t seconds);

}  // namespace nvr
