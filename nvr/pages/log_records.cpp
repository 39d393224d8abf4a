#include "nvr/pages/log_records.h"

#include <algorithm>

#include "nvr/core/text.h"

namespace nvr {

namespace {

constexpr size_t kLogDateLength = 20;

// [from, to) of text, or "" when either end is missing or they cross.
std::wstring LogSpan(const std::wstring& text, size_t from, size_t to) {
    if (from == std::wstring::npos || to == std::wstring::npos || from >= to || from > text.size())
        return std::wstring();
    return text.substr(from, to - from);
}

// The first blank at or after from (npos when from is).
size_t LogBlankFrom(const std::wstring& line, size_t from) {
    return from == std::wstring::npos ? std::wstring::npos : line.find(L' ', from);
}

size_t LogAfter(size_t position, size_t step) {
    return position == std::wstring::npos ? std::wstring::npos : position + step;
}

LogRecord ParseLogLine(const std::wstring& line, int number) {
    const size_t gt = line.find(L'>');
    const size_t lb = line.find(L'[');
    const size_t rb = line.find(L']');
    const size_t s1 = LogBlankFrom(line, LogAfter(rb, 2));
    const size_t s2 = LogBlankFrom(line, LogAfter(s1, 2));
    LogRecord record;
    record.number = std::to_string(number);
    if (gt != std::wstring::npos) record.date = ToNarrow(line.substr(gt + 1, kLogDateLength));
    record.address = ToNarrow(LogSpan(line, LogAfter(rb, 2), s1));
    record.user = ToNarrow(LogSpan(line, LogAfter(s1, 1), s2));
    record.menu = ToNarrow(LogSpan(line, lb, LogAfter(rb, 1)));
    record.message = ToNarrow(LogSpan(line, LogAfter(s2, 1), line.size()));
    return record;
}

// Position of the k-th (from 1) "=", or npos.
size_t LogNthEquals(const std::string& text, int k) {
    size_t at = std::string::npos;
    for (int i = 0; i < k; ++i) {
        at = text.find('=', at == std::string::npos ? 0 : at + 1);
        if (at == std::string::npos) break;
    }
    return at;
}

// LogAfter the from-th "=" up to back characters before the to-th.
std::string LogHeaderValue(const std::string& reply, int from, int to, size_t back) {
    const size_t start = LogNthEquals(reply, from);
    const size_t end = LogNthEquals(reply, to);
    if (start == std::string::npos || end == std::string::npos || end < back || end - back <= start + 1)
        return std::string();
    return reply.substr(start + 1, end - back - start - 1);
}

}  // namespace

std::vector<LogRecord> ParseLogRecords(const std::string& reply, bool* cut) {
    // The lines are counted in the reply as it came, so only the kept ones are
    // converted: a line feed is never part of a character in the encodings in
    // use. The text ends at a zero byte, as the conversion reads it.
    const size_t textEnd = std::min(reply.find('\0'), reply.size());
    size_t keptEnd = 0;
    size_t lines = 0;
    for (size_t feed = reply.find('\n'); feed < textEnd && lines < kMaxLogRecords;
         feed = reply.find('\n', keptEnd)) {
        keptEnd = feed + 1;
        ++lines;
    }
    if (cut != nullptr) *cut = lines == kMaxLogRecords && reply.find('\n', keptEnd) < textEnd;
    const std::wstring text = ToWide(reply.substr(0, keptEnd));
    std::vector<LogRecord> records;
    size_t start = 0;
    for (size_t end = text.find(L'\n'); end != std::wstring::npos; end = text.find(L'\n', start)) {
        if (records.size() == kMaxLogRecords) break;
        records.push_back(
            ParseLogLine(text.substr(start, end - start), static_cast<int>(records.size()) + 1));
        start = end + 1;
    }
    return records;
}

std::vector<LogRecord> FilterLogRecords(const std::vector<LogRecord>& records, const std::string& text) {
    std::vector<LogRecord> kept;
    for (const LogRecord& r : records)
        for (const std::string* field : {&r.date, &r.address, &r.user, &r.menu, &r.message})
            if (field->find(text) != std::string::npos) {
                kept.push_back(r);
                break;
            }
    return kept;
}

LogHeader ParseLogHeaderText(const std::string& reply) {
    LogHeader header;
    header.firmware = LogHeaderValue(reply, 7, 8, 6);
    header.model = LogHeaderValue(reply, 8, 9, 11);
    const std::string mac = LogHeaderValue(reply, 12, 13, 13);
    for (size_t i = 0; i < 12 && i < mac.size(); i += 2)
        header.mac += (i == 0 ? "" : ":") + mac.substr(i, 2);
    return header;
}

}  // namespace nvr
