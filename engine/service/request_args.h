#pragma once
// Readers of the argument shapes that recur across socket actions. Each gives a
// value or the fixed sentence the requester sees. Numbers count only as JSON
// numbers (never as strings), and where an integer is needed, only one written
// without a fraction or an exponent: 3 is an integer, 3.0 and 3e0 are not.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "base/json/value.h"
#include "engine/types/command.h"

namespace korvix_engine::service {

// A JSON integer that is not negative.
std::optional<std::uint64_t> non_negative_integer(const korvix::json::Value* value);

// `id`: a window-server window id from 0 to 2^31 - 1, the ids the status
// document writes. Fails with "Invalid window ID".
korvix::Result<std::uint32_t> read_window_id(const korvix::json::Value& args);

// `direction`: "up", "down", "left", "right", "first", "last", or one digit
// from 1 to 9 (the position counted from 1). Fails with "Missing direction"
// when it is not a string, else "Invalid direction".
korvix::Result<types::Direction> direction_from_args(const korvix::json::Value& args);

// `number`: an integer from 1 to 9; gives the row counted from 0. Fails with
// "Workspace must be a number from 1 to 9".
korvix::Result<std::uint32_t> parse_workspace_number(const korvix::json::Value& args);

// Which window rules a configuration change applies again.
struct ReapplyRules {
    enum class Kind : std::uint8_t { None, Changed, Listed };
    Kind kind = Kind::None;
    std::vector<std::string> bundle_ids;  // Listed only
    friend bool operator==(const ReapplyRules&, const ReapplyRules&) = default;
};

// Takes `reapplyRules` out of the arguments, leaving the rest a configuration patch.
std::optional<korvix::json::Value> take_reapply_rules(korvix::json::Value& args);

// Absent or false: none; true: the applications whose rules changed; a bundle
// identifier or a list of them (each 1 to 255 bytes): exactly those. Anything
// else fails with "reapplyRules must be true, false, a bundle identifier or a
// list of them".
korvix::Result<ReapplyRules> parse_reapply_rules(const std::optional<korvix::json::Value>& value);

// `resize`: a `ratio` (any JSON number from 0.1 to 2.0) or else a `direction`
// ("grow" or "shrink"; absent or not a string means grow).
struct ResizeArgs {
    std::optional<double> ratio;
    bool grow = true;
    friend bool operator==(const ResizeArgs&, const ResizeArgs&) = default;
};
korvix::Result<ResizeArgs> read_resize_args(const korvix::json::Value& args);

// `direction` "grow" or "shrink"; absent or not a string means grow. Fails
// with "Invalid resize direction".
korvix::Result<bool> read_grow(const korvix::json::Value& args);

// `mode` of `center`: "strip" centres the strip; absent, not a string or
// "window" centres the window. Another string fails with "Center mode must be
// window or strip".
enum class CenterMode : std::uint8_t { Window, Strip };
korvix::Result<CenterMode> read_center_mode(const korvix::json::Value& args);

// `position` of `move-to`: an integer of at least 1, given back counted from 0.
korvix::Result<std::size_t> read_column_position(const korvix::json::Value& args);

// `direction` of a directional stack or unstack, towards the next column
// (true) or the previous one. On a vertical strip "up" and "down" name the
// sides and "left" and "right" do not. Fails with "Invalid direction" when it
// is not a string, else "Stack direction must follow the strip axis".
korvix::Result<bool> read_stack_side(const korvix::json::Value& args, bool vertical);

}  // namespace korvix_engine::service
