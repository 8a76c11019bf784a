/*
 * Turns the JSON arguments of a request into typed values, or into the sentence that tells the
 * requester what was wrong. Whole numbers pass through non_negative_integer before each reader
 * applies its own range, and words pass through string_member. No state is kept between calls, and
 * take_reapply_rules is the one function that changes its input: its result is what
 * parse_reapply_rules expects, nullopt included.
 */
#include "engine/service/request_args.h"

#include <cmath>
#include <limits>

#include "engine/core/size_ratios.h"

namespace korvix_engine::service {

namespace {

using types::Direction;

const std::string kReapplyRulesRefusal = "reapplyRules must be true, false, a bundle identifier or a list of them";

// Gives null both for a missing member and for one that isn't a string, so callers can't tell the
// two apart. The pointer borrows from `args` and lasts no longer than that member does.
const std::string* string_member(const korvix::json::Value& args, std::string_view key) {
    const korvix::json::Value* value = args.find(key);
    return value && value->is_string() ? &value->as_string() : nullptr;
}

// The length counts bytes, not characters; an empty string is refused.
bool is_bundle_id(const korvix::json::Value& value) {
    return value.is_string() && !value.as_string().empty() && value.as_string().size() <= 255;
}

}  // namespace

std::optional<std::uint64_t> non_negative_integer(const korvix::json::Value* value) {
    // The reader keeps an integer written without fraction or exponent as
    // unsigned when it is not negative; everything else is another kind.
    if (value == nullptr || value->kind() != korvix::json::Value::Kind::Unsigned) return std::nullopt;
    return value->as_unsigned();
}

korvix::Result<std::uint32_t> read_window_id(const korvix::json::Value& args) {
    auto id = non_negative_integer(args.find("id"));
    // The status document writes ids as signed 32-bit values; the same range comes back.
    if (!id || *id > std::uint64_t(std::numeric_limits<std::int32_t>::max())) return korvix::fail("Invalid window ID");
    // The range check above keeps the value within 2147483647, so narrowing loses nothing.
    return static_cast<std::uint32_t>(*id);
}

korvix::Result<Direction> direction_from_args(const korvix::json::Value& args) {
    const std::string* word = string_member(args, "direction");
    if (word == nullptr) return korvix::fail("Missing direction");
    if (*word == "up") return Direction::north();
    if (*word == "down") return Direction::south();
    if (*word == "left") return Direction::west();
    if (*word == "right") return Direction::east();
    if (*word == "first") return Direction::first();
    if (*word == "last") return Direction::last();
    // "3" gives nth(2). "0" and "10" fail this test and end as an invalid direction.
    if (word->size() == 1 && (*word)[0] >= '1' && (*word)[0] <= '9') return Direction::nth(std::size_t((*word)[0] - '1'));
    return korvix::fail("Invalid direction");
}

korvix::Result<std::uint32_t> parse_workspace_number(const korvix::json::Value& args) {
    auto number = non_negative_integer(args.find("number"));
    if (!number || *number < 1 || *number > 9) return korvix::fail("Workspace must be a number from 1 to 9");
    // The test for less than 1 has to come first: 0 - 1 would wrap round in unsigned arithmetic.
    // Workspace 1 gives 0 and 9 gives 8.
    return static_cast<std::uint32_t>(*number - 1);
}

std::optional<korvix::json::Value> take_reapply_rules(korvix::json::Value& args) {
    if (!args.is_object()) return std::nullopt;
    korvix::json::Object& members = args.as_object();
    korvix::json::Value* value = members.find("reapplyRules");
    if (value == nullptr) return std::nullopt;
    // Moved out before the erase, which destroys the member that `value` points to.
    korvix::json::Value taken = std::move(*value);
    members.erase("reapplyRules");
    return taken;
}

korvix::Result<ReapplyRules> parse_reapply_rules(const std::optional<korvix::json::Value>& value) {
    // After this line a boolean can only be true, which the next line relies on.
    if (!value || (value->is_bool() && !value->as_bool())) return ReapplyRules{};
    if (value->is_bool()) return ReapplyRules{ReapplyRules::Kind::Changed, {}};
    if (is_bundle_id(*value)) return ReapplyRules{ReapplyRules::Kind::Listed, {value->as_string()}};
    // A string that is empty or longer than 255 bytes also ends here, since it is neither a bundle
    // identifier nor an array.
    if (!value->is_array()) return korvix::fail(kReapplyRulesRefusal);
    ReapplyRules listed{ReapplyRules::Kind::Listed, {}};
    // One bad item refuses the whole list. Repeated identifiers are kept, and an empty list gives
    // Listed with no identifiers, which doesn't compare equal to None.
    for (const korvix::json::Value& item : value->as_array()) {
        if (!is_bundle_id(item)) return korvix::fail(kReapplyRulesRefusal);
        listed.bundle_ids.push_back(item.as_string());
    }
    return listed;
}

korvix::Result<ResizeArgs> read_resize_args(const korvix::json::Value& args) {
    if (const korvix::json::Value* ratio = args.find("ratio")) {
        // A ratio that isn't a number becomes NaN and so fails the check below. The isfinite test
        // is needed for that, because NaN compares false against both limits.
        const double value = ratio->is_number() ? ratio->as_double() : std::nan("");
        if (!std::isfinite(value) || value < core::kMinimumSizeRatio || value > core::kMaximumSizeRatio)
            return korvix::fail("Size ratio must be between 0.1 and 2.0");
        // A ratio that is present decides the outcome alone: `direction` isn't read, even if it is
        // invalid, and a bad ratio fails rather than falling back to it.
        return ResizeArgs{value, true};
    }
    auto grow = read_grow(args);
    if (!grow) return korvix::fail(std::move(grow).error());
    return ResizeArgs{std::nullopt, *grow};
}

korvix::Result<bool> read_grow(const korvix::json::Value& args) {
    const std::string* word = string_member(args, "direction");
    if (word == nullptr || *word == "grow") return true;
    if (*word == "shrink") return false;
    return korvix::fail("Invalid resize direction");
}

korvix::Result<CenterMode> read_center_mode(const korvix::json::Value& args) {
    const std::string* mode = string_member(args, "mode");
    if (mode == nullptr || *mode == "window") return CenterMode::Window;
    if (*mode == "strip") return CenterMode::Strip;
    return korvix::fail("Center mode must be window or strip");
}

korvix::Result<std::size_t> read_column_position(const korvix::json::Value& args) {
    auto position = non_negative_integer(args.find("position"));
    if (!position || *position < 1)
        return korvix::fail("Position must be 1 or more, counting from the first window");
    // The minimum is taken in 64 bits before the cast, so a huge position is clamped instead of
    // wrapping where size_t is narrower. Position 1 gives 0.
    return static_cast<std::size_t>(std::min<std::uint64_t>(*position - 1, std::numeric_limits<std::size_t>::max()));
}

korvix::Result<bool> read_stack_side(const korvix::json::Value& args, bool vertical) {
    const std::string* word = string_member(args, "direction");
    if (word == nullptr) return korvix::fail("Invalid direction");
    // A vertical strip's columns run top to bottom: its sides are up and down.
    std::string_view side = *word;
    // Vertical words are mapped to horizontal ones so that one pair of tests serves both axes:
    // "up" becomes "left" and gives false. A literal "left" is blanked so that it fails below, as
    // "up" does on a horizontal strip.
    if (vertical) {
        if (side == "up") side = "left";
        else if (side == "down") side = "right";
        else if (side == "left" || side == "right") side = "";
    }
    if (side == "left") return false;
    if (side == "right") return true;
    return korvix::fail("Stack direction must follow the strip axis");
}

}  // namespace korvix_engine::service
