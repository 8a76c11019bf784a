#pragma once
// JSON text written in a test, read into a value.

#include <gtest/gtest.h>

#include <string_view>

#include "engine/formats/json/reader.h"

namespace korvix_engine::service::testing {

inline json::Value json_of(std::string_view text) {
    auto value = json::parse_value(text);
    EXPECT_TRUE(value) << text;
    return value ? std::move(*value) : json::Value(json::Object{});
}

}  // namespace korvix_engine::service::testing
