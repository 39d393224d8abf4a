#include "nvr/core/recorder_facts.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "nvr/core/tokens.h"

namespace nvr {

namespace {

// The decimal count at the start of text when it lies in low..high, cut to int.
bool ReadFactCount(const std::string& text, long low, long high, int& count) {
    errno = 0;
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (errno == ERANGE || value < low || value > high) return false;
    count = static_cast<int>(std::min<long>(value, INT_MAX));
    return true;
}

int CountOrTwo(const std::string& text) {
    int count = 0;
    return ReadFactCount(text, INT_MIN, INT_MAX, count) && count != 0 ? count : 2;
}

void ReadOptions(const std::string& options, RecorderFacts& facts) {
    // Word by word, none kept: a long line of words costs no list of them.
    ForEachReplyPiece(options, " ", [&facts](std::string&& word) {
        if (EqualsNoCase(word, "WIRELESS")) facts.wireless = 1;
        if (word == "NOARCHIVE") facts.archive = facts.archivePage = 0;
        if (word == "UNMOUNTBUTTON") facts.unmountButton = 1;
    });
}

}  // namespace

RecorderFacts ReadRecorderFacts(const std::string& configText) {
    TokenTable table;
    // A text of more lines than any recorder's is no read: the defaults stand.
    if (ForEachReplyPiece(configText, "\r\n", [&table](std::string&& line) { table.Add(line); }) < 0)
        return RecorderFacts();
    const auto value = [&table](const char* key) -> const std::string& { return TokenTableGet(&table, key); };

    RecorderFacts facts;
    const std::string& customer = value("customer");
    if (EqualsNoCase(customer, "TARVO"))
        facts.logoBitmapId = kTarvoLogoId;
    else if (EqualsNoCase(customer, "PELSKAR"))
        facts.logoBitmapId = kPelskarLogoId;
    facts.lanPortCount = CountOrTwo(value("network_port"));
    facts.alarmInCount = CountOrTwo(value("alarm_in"));
    facts.alarmOutCount = CountOrTwo(value("alarm_out"));
    ReadOptions(value("options"), facts);
    // A text without the key leaves the count as it was rather than zero.
    const std::string& channels = value("total_ch");
    int count = 0;
    if (!channels.empty() && ReadFactCount(channels, 0, LONG_MAX, count))
        facts.channelCount = std::min(count, kMostRecorderChannels);
    return facts;
}

}  // namespace nvr
