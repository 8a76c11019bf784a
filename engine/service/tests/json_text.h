#pragma once
// JSON text written in a test, read into a value.

#include <gtest/gtest.h>

#include <string_view>

#include "base/json/reader.h"

namespace korvix_engine::service::testing {

inline korvix::json::Value json_of(std::string_view text) {
    auto value = korvix::json::parse_value(text);
    EXPECT_TRUE(value) << text;
    return value ? std::move(*value) : korvix::json::Value(korvix::json::Object{});
}

}  // namespace korvix_engine::service::testing
