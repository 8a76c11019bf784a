#pragma once
// What `korvix-sim windows` prints, read back: window id → frame, and as text.

#include <cstdint>
#include <map>
#include <string>

#include "base/json/reader.h"
#include "base/json/value.h"
#include "base/json/writer.h"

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

// The frames one window a line ("id {frame}"), to compare and to show in a failure.
inline std::string frames_text(const std::map<std::uint64_t, korvix::json::Value>& frames) {
    std::string text;
    for (const auto& [id, frame] : frames) text += std::to_string(id) + " " + korvix::json::to_compact(frame) + "\n";
    return text;
}

}  // namespace korvix::e2e
