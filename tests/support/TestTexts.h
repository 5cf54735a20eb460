#pragma once
// A text table for tests: text n is "text n", except the texts given.
#include <map>
#include <string>

#include "text/TextTable.h"

inline void LoadTestTexts(const std::map<int, std::string>& overrides = {})
{
    std::string data;
    for (int n = 0; n < TEXT_COUNT; ++n) {
        auto it = overrides.find(n);
        data += it != overrides.end() ? it->second : "text " + std::to_string(n);
        data += "\r\n";
    }
    TextTable::LoadTexts(data.data(), data.size());
}
