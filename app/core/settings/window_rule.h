#pragma once
// How the engine treats the windows of one application: float them, give them
// a width, a position, a display or a workspace, keep them from taking focus,
// or limit the rule to some window titles.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/coding/decoding.h"
#include "app/core/ids/uuid.h"
#include "base/json/value.h"

namespace korvix_app::settings {

struct WindowRule {
    ids::Uuid id;
    std::string bundleIdentifier;
    bool floating = false;
    double preferredWidth = 0;            // width ratio when tiled
    std::optional<std::int64_t> index;    // fixed position in the strip
    std::optional<std::string> grid;      // "columns:rows:x:y:width:height" of a floating window
    std::optional<bool> dontFocus;
    std::optional<std::string> titleRegex;
    std::optional<std::uint32_t> displayId;
    std::optional<double> heightRatio;
    std::optional<std::int64_t> workspace;

    friend bool operator==(const WindowRule&, const WindowRule&) = default;

    // The four required keys must be there with their types; optional keys may
    // be missing or null; the id is read in either letter case.
    static coding::Decoded<WindowRule> decode(const coding::json::Node& node);
    // The required keys always, each optional key only when set.
    korvix::json::Value encode() const;
};

// The rules with the application's windows joining the strip: its rules
// without a title pattern stop floating and lose their grid; when it has none,
// a new tiled rule (width 0.6) is appended. The given list is not changed.
std::vector<WindowRule> enrolling(const std::vector<WindowRule>& rules, std::string_view bundleIdentifier);

}  // namespace korvix_app::settings
