#pragma once
// The configuration a fixture starts from, read from TOML text with the US
// keyboard layout; a text that does not read fails the test and gives the defaults.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/keyboard_layout.h"
#include "engine/formats/option_loading.h"

namespace korvix_engine::testing {

inline config::Config config_from_toml(const std::string& toml) {
    config::FixedKeyboardLayoutService us(std::make_shared<config::TableKeyboardLayout>(config::us_keyboard_layout()));
    auto parsed = config::parse_config_toml_text(toml, us);
    EXPECT_TRUE(parsed) << (parsed ? std::string() : parsed.error().display());
    return parsed ? *parsed : config::Config{};
}

}  // namespace korvix_engine::testing
