#pragma once
// What `korvix-sim windows` prints, read back: window id → frame.

#include <cstdint>
#include <map>
#include <string>

#include "base/json/reader.h"
#include "base/json/value.h"

namespace korvix::e2e {

// Empty when the listing does not read.
inline std::map<std::uint64_t, korvix::json::Value> window_frames(const std::string& listing) {
    std::map<std::uint64_t, korvix::json::Value> frames;
    auto listed = korvix::json::parse_value(listing);
    if (!listed || !listed->is_array()) return frames;
    for (const korvix::json::Value& window : listed->as_array()) {
        const korvix::json::Value* id = window.find("id");
        const korvix::json::Value* frame = window.find("frame");
        if (id && frame && id->kind() == korvix::json::Value::Kind::Unsigned)
            frames[id->as_unsigned()] = *frame;
    }
    return frames;
}

}  // namespace korvix::e2e
