// A parameterised test's row name as gtest takes it: the row's own words,
// each begun with a capital, everything but letters and digits dropped
// ("not sub-block 1" gives "NotSubBlock1"), numbers kept apart by '_'
// ("rgb 255 0 0" gives "Rgb255_0_0").
#pragma once
#include <cctype>
#include <string>

inline std::string TestCaseName(const std::string& words) {
    std::string name;
    bool start = true;
    for (unsigned char c : words) {
        if (std::isalnum(c)) {
            if (start && std::isdigit(c) && !name.empty() && std::isdigit(static_cast<unsigned char>(name.back())))
                name += '_';
            name += static_cast<char>(start ? std::toupper(c) : c);
            start = false;
        } else {
            start = true;
        }
    }
    return name.empty() ? "Unnamed" : name;
}

// For INSTANTIATE_TEST_SUITE_P over rows with a `name` member.
struct NamedRow {
    template <class Info>
    std::string operator()(const Info& info) const {
        return TestCaseName(info.param.name);
    }
};
