#pragma once
// The Date / Time page's table as the simulated recorder holds it.

#include "tests/nvr/nvr_fixture.h"

namespace nvrtest {

// The recorder's table, in reply order, with some values replaced (an empty
// value with a key that is not there yet removes nothing; "-" removes the key).
inline Pairs DateTimeTable(const Pairs& changes = {}) {
    Pairs table = {
        {"dt", "2026-12-14"},     {"tm", "10:20:30"},   {"tzone", "26"},     {"dst_enable", "0"},
        {"dst_user_enable", "0"}, {"dst_smonth", "4"},  {"dst_sweek", "1"},  {"dst_sdayofweek", "2"},
        {"dst_stm", "02:00"},     {"dst_emonth", "11"}, {"dst_eweek", "1"},  {"dst_edayofweek", "2"},
        {"dst_etm", "03:00"},     {"dst_tm", "60"},     {"tsyncmode", "1"},  {"ntp_server", "ntp.lan"},
        {"ntp_interval", "720"},  {"date_format", "1"}, {"time_format", "1"}};
    for (const auto& [key, value] : changes)
        for (auto it = table.begin(); it != table.end(); ++it)
            if (it->first == key) {
                if (value == "-")
                    table.erase(it);
                else
                    it->second = value;
                break;
            }
    return table;
}

}  // namespace nvrtest
