#include "nvr/core/recorder_facts.h"

#include <cstdlib>

#include "nvr/core/tokens.h"

namespace nvr {

namespace {

int CountOrTwo(const std::string& text) {
    const int count = std::atoi(text.c_str());
    return count == 0 ? 2 : count;
}

void ReadOptions(const std::string& options, RecorderFacts& facts) {
    CStrListA words;
    words.Split(options, " ");
    for (const std::string& word : words.Items()) {
        if (EqualsNoCase(word, "WIRELESS")) facts.wireless = 1;
        if (word == "NOARCHIVE") facts.archive = facts.archivePage = 0;
        if (word == "UNMOUNTBUTTON") facts.unmountButton = 1;
    }
}

}  // namespace

RecorderFacts ReadRecorderFacts(const std::string& configText) {
    CStrListA lines;
    lines.Split(configText, "\r\n");
    TokenTable table;
    for (const std::string& line : lines.Items())
        table.emplace_back(line);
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
    if (!channels.empty()) facts.channelCount = std::atoi(channels.c_str());
    return facts;
}

}  // namespace nvr
