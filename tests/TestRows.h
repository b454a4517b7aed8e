// Rows of a parameterised test, named after their `name` field so that a
// failing row reads as what it stands for.
#pragma once
#include <gtest/gtest.h>

#include <cctype>
#include <string>

// For rows whose name is already an identifier gtest takes.
struct RowName {
    template <class Row>
    std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
        return info.param.name;
    }
};

// A row name as gtest takes it from the row's own words: each begun with a
// capital, everything but letters and digits dropped ("not sub-block 1"
// gives "NotSubBlock1"), numbers kept apart by '_' ("rgb 255 0 0" gives
// "Rgb255_0_0").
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

// For rows whose `name` is words.
struct NamedRow {
    template <class Info>
    std::string operator()(const Info& info) const {
        return TestCaseName(info.param.name);
    }
};
