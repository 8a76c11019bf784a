#pragma once
// What `korvix-sim windows` prints, read back: window id → frame, and as text;
// a window and the frames by title; and where the windows stand to each other,
// judged on one listing (the desktop keeps moving while it is read, so checks
// never mix frames from two reads).

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/json/reader.h"
#include "base/json/value.h"
#include "base/json/writer.h"

namespace korvix::e2e {

// Empty when the listing is none.
inline std::map<std::uint64_t, korvix::json::Value> window_frames(const korvix::json::Value& listed) {
    std::map<std::uint64_t, korvix::json::Value> frames;
    if (!listed.is_array()) return frames;
    for (const korvix::json::Value& window : listed.as_array()) {
        const korvix::json::Value* id = window.find("id");
        const korvix::json::Value* frame = window.find("frame");
        if (id && frame && id->kind() == korvix::json::Value::Kind::Unsigned)
            frames[id->as_unsigned()] = *frame;
    }
    return frames;
}

// The same of the listing's text; empty when it does not read.
inline std::map<std::uint64_t, korvix::json::Value> window_frames(const std::string& listing) {
    auto listed = korvix::json::parse_value(listing);
    return listed ? window_frames(*listed) : std::map<std::uint64_t, korvix::json::Value>{};
}

// The frames one window a line ("id {frame}"), to compare and to show in a failure.
inline std::string frames_text(const std::map<std::uint64_t, korvix::json::Value>& frames) {
    std::string text;
    for (const auto& [id, frame] : frames) text += std::to_string(id) + " " + korvix::json::to_compact(frame) + "\n";
    return text;
}

// A frame as the desktop lists it ({"x", "y", "w", "h"}, y down).
struct Box {
    double x = 0, y = 0, w = 0, h = 0;
    // All zero where the frame is missing, a number missing counts as zero.
    static Box of(const korvix::json::Value* frame) {
        if (frame == nullptr) return {};
        auto number = [&](const char* key) {
            const korvix::json::Value* v = frame->find(key);
            return v && v->is_number() ? v->as_double() : 0.0;
        };
        return {number("x"), number("y"), number("w"), number("h")};
    }
    double right() const { return x + w; }
    double bottom() const { return y + h; }
    double centre_x() const { return x + w / 2; }
    double centre_y() const { return y + h / 2; }
    bool overlaps(const Box& o) const { return x < o.right() && right() > o.x && y < o.bottom() && bottom() > o.y; }
    friend bool operator==(const Box&, const Box&) = default;
};

// The window with this title in a `windows` listing; null when there is none.
inline korvix::json::Value window_titled(const korvix::json::Value& windows, const std::string& title) {
    if (windows.is_array())
        for (const korvix::json::Value& w : windows.as_array())
            if (const korvix::json::Value* t = w.find("title"); t && *t == title) return w;
    return korvix::json::Value();
}

// Title → frame of every titled window in a `windows` listing.
inline std::map<std::string, Box> frames_by_title(const korvix::json::Value& windows) {
    std::map<std::string, Box> boxes;
    if (!windows.is_array()) return boxes;
    for (const korvix::json::Value& w : windows.as_array())
        if (const korvix::json::Value* title = w.find("title"); title && title->is_string())
            boxes[title->as_string()] = Box::of(w.find("frame"));
    return boxes;
}

// The titles ordered by the left edges of their frames; a window not listed counts as at 0.
inline std::vector<std::string> left_to_right(const std::map<std::string, Box>& frames,
                                              std::vector<std::string> titles) {
    auto x_of = [&](const std::string& title) {
        const auto it = frames.find(title);
        return it == frames.end() ? 0.0 : it->second.x;
    };
    std::stable_sort(titles.begin(), titles.end(),
                     [&](const std::string& a, const std::string& b) { return x_of(a) < x_of(b); });
    return titles;
}

// Whether every one of these windows is listed with a width and they stand
// side by side without overlapping, in this order.
inline bool in_order(const std::map<std::string, Box>& frames, const std::vector<std::string>& order) {
    for (std::size_t i = 0; i < order.size(); ++i) {
        const auto it = frames.find(order[i]);
        if (it == frames.end() || it->second.w <= 0) return false;
        if (i > 0 && frames.at(order[i - 1]).right() > it->second.x) return false;
    }
    return true;
}

// The same, in whatever order they stand.
inline bool side_by_side(const std::map<std::string, Box>& frames, const std::vector<std::string>& titles) {
    return in_order(frames, left_to_right(frames, titles));
}

}  // namespace korvix::e2e
