/*
 * Reduces the configuration and the focused window's state to at most one call on the overlay
 * windows per run: show, hide or clear. The helpers resolve each option by trying the decoration
 * settings first and the general option second. update_overlays runs the checks that need no
 * focused window, then those that do, and only then builds the hole and the border. A return
 * without a call leaves the last drawing in place, which is the answer wherever something cannot
 * be read.
 */
#include "engine/ecs/focus/focus_decorations.h"

#include <algorithm>
#include <string>

#include "engine/ecs/focus/decoration_layout.h"
#include "engine/manager/window_manager_api.h"

namespace korvix_engine::focus {

namespace focus_decorations_detail {

namespace macos = platform::macos;

// The result points into the argument, so the optional has to outlive it. The lookups below chain
// on it, each level passing a null on.
template <class T>
const T* present(const std::optional<T>& value) {
    return value ? &*value : nullptr;
}

// Null as soon as one level of the section is left out, which sends the callers to the general
// options.
const config::GeneralBorderOptions* active_border(const config::InnerConfig& inner) {
    const auto* decorations = present(inner.decorations);
    const auto* active = decorations ? present(decorations->active) : nullptr;
    return active ? present(active->border) : nullptr;
}

const config::GeneralDimOptions* inactive_dim(const config::InnerConfig& inner) {
    const auto* decorations = present(inner.decorations);
    const auto* inactive = decorations ? present(decorations->inactive) : nullptr;
    return inactive ? present(inactive->dim) : nullptr;
}

// The overlay's dim opacity, only with a dim colour: without one the inactive
// windows' brightness is lowered instead, and the overlay would dim them twice.
// The decoration's opacity, else the general option; the night value plays no part.
std::optional<float> overlay_dim(const config::InnerConfig& inner) {
    const auto* dim = inactive_dim(inner);
    // Either colour is enough: the one in the inactive decoration or the general one.
    if (!(dim && dim->color) && !inner.options.dim_inactive_color) return std::nullopt;
    if (dim && dim->opacity) return dim->opacity;
    return inner.options.dim_inactive_windows;
}

bool border_enabled(const config::InnerConfig& inner) {
    const auto* border = active_border(inner);
    // This tests whether the setting is present, not its value: an explicit false in the
    // decoration wins over border_active_window set to true.
    if (border && border->enabled) return *border->enabled;
    return inner.options.border_active_window.value_or(false);
}

// A radius in points given in the configuration ("auto" or nothing: none).
std::optional<double> configured_radius(const config::InnerConfig& inner) {
    const auto* border = active_border(inner);
    // A radius in the decoration hides the general one even when it is "auto": with "auto" there
    // and 8 in the general options the result is none, not 8.
    const config::BorderRadiusValue* value =
        border && border->radius ? &*border->radius : present(inner.options.border_radius);
    return value ? value->points : std::nullopt;
}

// The error is queued as a command because the system has no direct access to the world.
void report_missing_resource(ecs::Commands& commands) {
    commands.queue([](ecs::World& world) { world.report_error("Resource does not exist"); });
}

using RuleRadius = std::optional<double>;

// The first matching window rule's corner radius (none when no rule sets one);
// nothing at all when the window's application or title cannot be read.
std::optional<RuleRadius> rule_radius(const config::Config& config, const manager::WindowApi& window,
                                                 const model::Application* application) {
    if (application == nullptr || !application->application) return std::nullopt;
    auto title = window.title();
    if (!title) return std::nullopt;
    // Only the application and the title are required. A missing bundle id is matched as an empty
    // string, and an unreadable role or subrole is passed on as absent.
    const std::optional<std::string> bundle = (*application)->bundle_id();
    auto role = window.role();
    auto subrole = window.subrole();
    const auto rules = config.find_window_params(
        *title, bundle.value_or(std::string()), role ? std::optional<std::string_view>(*role) : std::nullopt,
        subrole ? std::optional<std::string_view>(*subrole) : std::nullopt);
    // Matching rules without a radius are passed over: if the first match sets none and the second
    // sets 12, the result is 12.
    for (const config::WindowParams& rule : rules)
        if (rule.border_radius) return std::optional<RuleRadius>(std::in_place, *rule.border_radius);
    // The outer optional is filled and the inner one empty, meaning "read, but no rule sets a
    // radius". Returning std::nullopt here would say "could not be read" and keep update_overlays
    // from drawing.
    return std::optional<RuleRadius>(std::in_place);
}

}  // namespace focus_decorations_detail


void update_overlays(ActiveStripForDecorations active, FocusedForDecorations focused,
                              ecs::Query<model::Application> applications,
                              ecs::Res<config::Config> config, ecs::Res<model::WindowManager> window_manager,
                              ecs::Res<model::MissionControlActive> mission_control,
                              ecs::Res<model::UnmanagedFront> unmanaged_front,
                              ecs::Res<model::OverlayWindowsHandle> overlays, ecs::Local<DecorationCache> cache,
                              ecs::Commands commands) {
    using namespace focus_decorations_detail;
    auto strip_item = active.first();
    if (!strip_item) return;
    if (!window_manager->api || !overlays->overlays) {
        report_missing_resource(commands);
        return;
    }
    const auto& [strip, scrolling] = *strip_item;
    platform::OverlayWindows& drawn = *overlays->overlays;
    // The option helpers return pointers into this snapshot, so it is held for the whole run.
    const std::shared_ptr<const config::InnerConfig> inner = config->snapshot();
    const float dim = dim_amount(overlay_dim(*inner));
    const bool border_on = border_enabled(*inner);

    const bool full_screen_space = strip.is_fullscreen();
    if (scrolling != nullptr || mission_control->active || full_screen_space || unmanaged_front->in_front) {
        drawn.hide();
        return;
    }
    // One of the two is enough to go on: a border is still drawn with a dim amount of 0, and the
    // dim without a border.
    if (dim == 0.0f && !border_on) {
        drawn.clear();
        return;
    }

    auto focus = focused.first();
    if (!focus) return;
    const auto& [entity, window, position, bounds, parent] = *focus;
    const manager::WindowApi& api = *window.window;
    if (api.is_full_screen()) {
        drawn.hide();
        return;
    }
    // A focused window outside the strip, a floating one for instance, may still be on this Space,
    // so the window manager's list decides before the overlays are hidden.
    if (!strip.contains(entity)) {
        auto on_space = window_manager->api->windows_in_space(strip.id);
        if (!on_space) return;  // unknown: leave the overlays as they are
        if (std::find(on_space->begin(), on_space->end(), api.id()) == on_space->end()) {
            drawn.hide();
            return;
        }
    }

    // The padding is taken off on both sides: with x 100, width 800 and a horizontal padding of 5,
    // the hole starts at 105 and is 790 wide.
    const double hpad = api.horizontal_padding(), vpad = api.vertical_padding();
    const macos::Rect hole{{position.x + hpad, position.y + vpad},
                           {bounds.width - 2 * hpad, bounds.height - 2 * vpad}};

    std::optional<macos::DimBorder> border;
    if (border_on) {
        // The rule and system radii are read again only for the first border, another window or a
        // changed configuration. The configured radius is not cached; it comes from the snapshot
        // on each run.
        if (!cache->valid || cache->window_id != api.id() || config.is_changed()) {
            const model::Application* application = parent ? applications.get(parent->parent) : nullptr;
            const auto from_rule = rule_radius(*config, api, application);
            // The cache stays as it was, so the next run that gets this far tries the lookup
            // again.
            if (!from_rule) return;
            *cache = DecorationCache{true, api.id(), *from_rule, api.border_radius()};
        }
        const config::Color colour = config->border_color();
        border = macos::DimBorder{{colour.red, colour.green, colour.blue, config->border_opacity()},
                                  config->border_width(),
                                  border_corner_radius(cache->rule_radius, configured_radius(*inner),
                                                       cache->system_radius)};
    }
    drawn.show(config->dim_color(), hole, border, dim);
}

}  // namespace korvix_engine::focus
