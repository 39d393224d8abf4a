#pragma once
// What a storage save sends of each share, out of a storage list table: the
// tests compare it with what the simulated recorder holds after the save.

#include <cstring>
#include <string>

#include "tests/nvr/nvr_fixture.h"

namespace nvrtest {

// The name, address, path, id and password of every storage in table.
inline Pairs SentShareFields(const Pairs& table) {
    Pairs kept;
    for (const auto& [key, value] : table)
        for (const char* field : {"_name", "_address", "_path", "_id", "_pw"})
            if (key.size() > std::strlen(field) &&
                key.compare(key.size() - std::strlen(field), std::string::npos, field) == 0)
                kept.emplace_back(key, value);
    return kept;
}

}  // namespace nvrtest
