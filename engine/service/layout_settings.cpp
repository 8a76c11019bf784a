/*
 * Applies axis and layout requests to a copy of the configuration, so a refusal at any step leaves
 * the caller's own unchanged. Both edits first resolve the display and Space they are aimed at,
 * then write either the global fields or one map entry, keyed by display alone or by display and
 * Space together.
 */
#include "engine/service/layout_settings.h"

#include <limits>
#include <optional>
#include <string>

#include "engine/formats/envelope.h"
#include "engine/service/request_args.h"

namespace korvix_engine::service {

namespace {

struct Scope {
    std::optional<std::uint32_t> display;
    std::optional<std::uint64_t> space;
};

// `displayId` and `spaceId`, each checked when present. A value given in the
// wrong form is refused, never taken as "no display": a global edit would drop
// the user's per-display and per-Space choices.
korvix::Result<Scope> read_scope(const korvix::json::Value& args) {
    Scope scope;
    if (const korvix::json::Value* display = args.find("displayId")) {
        auto id = non_negative_integer(display);
        // The range is checked before the cast narrows the value: 4294967296 would otherwise
        // become display 0.
        if (!id || *id > std::numeric_limits<std::uint32_t>::max()) return korvix::fail("Invalid display ID");
        scope.display = static_cast<std::uint32_t>(*id);
    }
    if (const korvix::json::Value* space = args.find("spaceId")) {
        auto id = non_negative_integer(space);
        if (!id) return korvix::fail("Invalid Space ID");
        scope.space = *id;
    }
    return scope;
}

}  // namespace

korvix::Result<core::Config> set_axis(const core::Config& config, const korvix::json::Value& args) {
    const korvix::json::Value* axis_value = args.find("axis");
    if (axis_value == nullptr) return korvix::fail("Missing axis");
    auto axis = formats::axis_from_value(*axis_value);
    if (!axis) return korvix::fail(axis.error().text());
    auto scope = read_scope(args);
    if (!scope) return korvix::fail(std::move(scope).error());

    core::Config edited = config;
    if (!scope->display) {
        // A Space without its display names nothing: the whole configuration.
        edited.axis = *axis;
        edited.display_axes.clear();
        edited.workspace_axes.clear();
    } else if (scope->space) {
        edited.workspace_axes[core::workspace_key(*scope->display, *scope->space)] = *axis;
    } else {
        // Only the display's own entry changes; entries for its Spaces stay in `workspace_axes`.
        edited.display_axes[std::to_string(*scope->display)] = *axis;
    }
    return edited;
}

korvix::Result<core::Config> set_layout(const core::Config& config, const korvix::json::Value& args, LayoutEdit edit) {
    auto scope = read_scope(args);
    if (!scope) return korvix::fail(std::move(scope).error());
    // Stricter than `set_axis`, which takes a Space without a display as a global edit.
    if (scope->space && !scope->display) return korvix::fail("Space layout requires displayId");

    const korvix::json::Value* inherit = args.find("inherit");
    // Only a boolean true inherits. With `"inherit":1` the request counts as an ordinary edit and
    // still needs a mode.
    const bool remove = edit == LayoutEdit::Reset || (inherit && inherit->is_bool() && inherit->as_bool());

    core::Config edited = config;
    // Points into `edited`, so it is taken after the copy is made; null stands for the global
    // layout.
    core::LayoutPolicyMap* entries = nullptr;
    std::string key;
    if (scope->space) {
        entries = &edited.workspace_layouts;
        key = core::workspace_key(*scope->display, *scope->space);
    } else if (scope->display) {
        entries = &edited.display_layouts;
        key = std::to_string(*scope->display);
    }

    if (remove) {
        if (entries == nullptr) return korvix::fail("Global layout cannot inherit");
        // Erasing a key that has no entry does nothing, so resetting a display without one
        // succeeds. Mode and slots are not read on this path.
        entries->erase(key);
        return edited;
    }

    const korvix::json::Value* mode_value = args.find("mode");
    if (mode_value == nullptr) return korvix::fail("Missing layout mode");
    auto mode = formats::layout_mode_from_value(*mode_value);
    if (!mode) return korvix::fail(mode.error().text());

    // Slots not given keep what the scope uses now.
    std::uint8_t slots = config.layout_slots;
    if (scope->space) {
        slots = config.layout_for_workspace(*scope->display, *scope->space).slots;
    } else if (scope->display) {
        // Say the global count is 2 and display 5 has an entry with 3: a new mode without slots
        // keeps 3 there, while a display without an entry gets 2.
        if (auto found = config.display_layouts.find(key); found != config.display_layouts.end())
            slots = found->second.slots;
    }
    if (const korvix::json::Value* slots_value = args.find("slots")) {
        auto given = non_negative_integer(slots_value);
        // Checked at full width, since 260 would become 4 in eight bits.
        if (!given || *given < 1 || *given > 4) return korvix::fail("Slots must be between 1 and 4");
        slots = static_cast<std::uint8_t>(*given);
    }

    if (entries == nullptr) {
        // Unlike a global axis edit, this leaves the display and Space entries in place.
        edited.layout_mode = *mode;
        edited.layout_slots = slots;
    } else {
        (*entries)[key] = core::LayoutPolicy{*mode, slots};
    }
    return edited;
}

}  // namespace korvix_engine::service
