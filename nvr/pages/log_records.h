#pragma once
// The recorder's system log as the Log page reads it: one record a line,
// fields found by their markers, and the few facts the export's heading
// takes from the information reply by the positions of its "=" signs.
// Nothing here reads outside a line or a reply: a missing marker gives
// empty fields.

#include <cstddef>
#include <string>
#include <vector>

namespace nvr {

struct LogRecord {
    std::string number;  // from 1, by the line's place in the reply
    std::string date;
    std::string address;
    std::string user;
    std::string menu;
    std::string message;
};

// The most records a log reply is read for: far more than a recorder's log
// keeps, while 16 MiB of line feeds (the most a reply may hold) would
// otherwise become 16.8 million records.
inline constexpr size_t kMaxLogRecords = 100000;

// Every line ended by "\n" (text after the last one is not a line), the first
// kMaxLogRecords of them (*cut, when given, tells that more followed): the date
// is the 20 characters after the first ">", the menu the first "[...]",
// then after one blank the address up to the next blank, the user up to the
// next, and the rest (a carriage return included) the message.
std::vector<LogRecord> ParseLogRecords(const std::string& reply, bool* cut = nullptr);

// The records in which text occurs (letter case counts) in the date,
// address, user, menu or message, in order and keeping their numbers.
std::vector<LogRecord> FilterLogRecords(const std::vector<LogRecord>& records, const std::string& text);

struct LogHeader {
    std::string model;
    std::string firmware;
    std::string mac;  // "aa:bb:cc:dd:ee:ff" of the twelve characters given
};

// By the k-th "=" of the reply: the firmware after the 7th up to six
// characters before the 8th, the model after the 8th up to eleven before
// the 9th, the MAC address after the 12th up to thirteen before the 13th.
LogHeader ParseLogHeaderText(const std::string& reply);

}  // namespace nvr
