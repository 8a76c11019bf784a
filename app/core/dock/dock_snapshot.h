#pragma once
// The macOS Dock as the application reads and writes it: its tiles, kept as
// opaque property lists and written back unchanged; the icon size, the hiding
// setting and the screen edge, each absent when the Dock has no such
// preference.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/coding/decoding.h"
#include "app/core/coding/enum_words.h"
#include "base/json/value.h"

namespace korvix_app::dock {

// One entry of "persistent-apps" or "persistent-others": its property-list
// value in XML form.
struct DockTile {
    std::string data;

    // Nothing when the value has no property-list form.
    static std::optional<DockTile> fromPlist(const korvix::json::Value& plist);
    // A tile for an installed application, as the Dock itself makes them.
    static DockTile app(std::string_view bundleIdentifier, std::string_view path, std::string_view name);

    // Nothing when the bytes are no readable property list.
    std::optional<korvix::json::Value> plist() const;
    std::optional<std::string> bundleIdentifier() const;

    friend bool operator==(const DockTile&, const DockTile&) = default;
};

enum class DockEdge : std::uint8_t { bottom, left, right };

// An absent edge is the bottom one.
constexpr DockEdge effectiveEdge(std::optional<DockEdge> edge) { return edge.value_or(DockEdge::bottom); }

struct DockSnapshot {
    std::optional<std::vector<DockTile>> apps;    // "persistent-apps"
    std::optional<std::vector<DockTile>> others;  // "persistent-others"
    std::optional<double> tileSize;
    std::optional<bool> autoHide;
    std::optional<DockEdge> orientation;

    // The bundle identifiers of the application tiles in order, repeats kept,
    // tiles without one skipped.
    std::vector<std::string> appIdentifiers() const;
    DockSnapshot withoutEdge() const;

    // Only what is present is written; tiles as {"data": <Base64>}.
    korvix::json::Value encode() const;
    static coding::Decoded<DockSnapshot> decode(const coding::json::Node& node);

    friend bool operator==(const DockSnapshot&, const DockSnapshot&) = default;
};

// An application installed on this Mac.
struct DockApplication {
    std::string path;
    std::string name;  // as the user sees it, without ".app"
    friend bool operator==(const DockApplication&, const DockApplication&) = default;
};

}  // namespace korvix_app::dock

namespace korvix_app::coding {
template <>
struct EnumWords<dock::DockEdge> {
    static constexpr std::array<std::string_view, 3> words = {"bottom", "left", "right"};
};
}  // namespace korvix_app::coding
