// Rows of a parameterised test, named after their `name` field so that a
// failing row reads as what it stands for.
#pragma once
#include <gtest/gtest.h>

#include <string>

struct RowName {
    template <class Row>
    std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
        return info.param.name;
    }
};
