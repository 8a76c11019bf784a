/*
 * Puts windows where the first matching configuration rule wants them. A run of the system first
 * gathers the windows that are due, with their bundle and title, and then applies the rules one
 * window at a time. For each match the current strip is looked up, then the target strip and
 * display are chosen, and the window is either taken out of the strips and given a frame of its
 * own or placed in the target strip. CompiledRules and the frame arithmetic do not touch the
 * world. The origins of windows floated out of strips are shared across one run.
 */
#include "engine/ecs/intake/window_rules.h"

#include <algorithm>

#include "base/spdlog.h"
#include "ecs/hierarchy.h"
#include "ecs/query.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/arrange/desk_widths.h"
#include "engine/ecs/arrange/display_usable_area.h"
#include "engine/ecs/model/platform_resources.h"
#include "engine/ecs/model/resources.h"
#include "engine/ecs/intake/window_placement.h"
#include "engine/layout/floating_frame.h"
#include "engine/manager/display.h"
#include "engine/ecs/service/service_state.h"

namespace korvix_engine::intake {

// ---- Pure parts ----------------------------------------------------------------------

CompiledRules::CompiledRules(std::vector<core::Rule> rules) : rules_(std::move(rules)) {
    // The three vectors run in parallel, so index i must mean the same rule in each; every path
    // through the loop therefore pushes once to both patterns_ and usable_. The loop reads the
    // member, since the parameter has been moved from.
    for (const auto& rule : rules_) {
        if (!rule.title_regex) {
            patterns_.emplace_back();
            usable_.push_back(true);
            continue;
        }
        // A failed compile leaves no pattern, which looks the same as a rule that asks for no
        // title. The flag in usable_ tells the two apart, and without it a broken pattern would
        // match every title of its bundle.
        auto compiled = config::TitlePattern::compile(*rule.title_regex);
        usable_.push_back(compiled.ok());
        patterns_.push_back(compiled ? std::optional(std::move(*compiled)) : std::nullopt);
    }
}

// Rules are tried in configuration order, so an earlier rule hides later ones for the same bundle
// and title. The returned pointer points into rules_ and is good until this object is assigned
// again or destroyed.
const core::Rule* CompiledRules::find(std::string_view bundle_id, std::string_view title) const {
    for (std::size_t i = 0; i < rules_.size(); ++i) {
        if (rules_[i].bundle_id != bundle_id || !usable_[i]) continue;
        if (patterns_[i] && !patterns_[i]->finds_match_in(title)) continue;
        return &rules_[i];
    }
    return nullptr;
}

// With start 0 and end 1920, a size of 400 gives last 1520, so an origin of 1800 becomes 1520. A
// size of 2500 gives last -580, and an origin of 100 becomes 0. Taking the min and max of start
// and last keeps the lower bound at or below the upper, which std::clamp requires.
std::int32_t clamp_into(std::int32_t origin, std::int32_t size, std::int32_t start, std::int32_t end) {
    const std::int32_t last = layout::sub_sat(end, size);
    return std::clamp(origin, std::min(start, last), std::max(start, last));
}

std::optional<layout::Rect> floating_rule_frame(const core::Rule& rule, const layout::Rect& current,
                                                const layout::Rect& usable) {
    // Having one of the four settings is enough to go on. A grid text that turns out unusable
    // still yields a frame, made from the ratios or current size and pulled into the usable area.
    if (!rule.grid && !rule.display_id && !rule.width_ratio && !rule.height_ratio) return std::nullopt;
    const std::int32_t usable_width = layout::width_of(usable), usable_height = layout::height_of(usable);
    std::int32_t width = rule.width_ratio ? layout::ratio_extent(*rule.width_ratio, usable_width) : layout::width_of(current);
    std::int32_t height =
        rule.height_ratio ? layout::ratio_extent(*rule.height_ratio, usable_height) : layout::height_of(current);
    // A rule that names a display starts from that display's usable corner, because the current
    // origin may belong to another display's coordinates.
    layout::Point origin = rule.display_id ? usable.min : current.min;
    // A usable grid cell replaces both the origin and the size, so it wins over any width or
    // height ratio in the same rule.
    if (const auto cell = rule.grid ? grid_cell_of(*rule.grid) : std::nullopt) {
        const layout::Rect frame = grid_cell_frame(*cell, usable);
        origin = frame.min;
        width = layout::width_of(frame);
        height = layout::height_of(frame);
    }
    // The clamp comes after the size is final, because the furthest allowed origin depends on it.
    origin.x = clamp_into(origin.x, width, usable.min.x, usable.max.x);
    origin.y = clamp_into(origin.y, height, usable.min.y, usable.max.y);
    return layout::Rect{origin, {layout::add_sat(origin.x, width), layout::add_sat(origin.y, height)}};
}

// ---- The system -----------------------------------------------------------------------

namespace window_rules_detail {

using model::Entity;

// The two belong together: display is the parent of strip. When a rule picks a virtual row, strip
// is swapped for another strip of the same display.
struct RuleTarget {
    Entity strip;
    Entity display;
};

// The first strip holding the window, with its display.
std::optional<RuleTarget> current_place(ecs::World& world, Entity window) {
    for (auto [strip_entity, strip, parent] : ecs::Query<Entity, model::LayoutStrip, ecs::Maybe<ecs::ChildOf>>(world)) {
        if (!strip.contains(window)) continue;
        // A strip without a parent has no display to measure against, so its window counts as
        // having no current place.
        if (!parent) return std::nullopt;
        return RuleTarget{strip_entity, parent->parent};
    }
    return std::nullopt;
}

// The strip shown now on the display the rule names.
std::optional<RuleTarget> strip_on_display(ecs::World& world, std::uint32_t display_id) {
    // The window manager says which Space the display shows, and the strip with that id is looked
    // for. Strips with PreviousStripPosition are left out: workspace_row gives that component to
    // the rows it creates parked, so a Space with several rows does not resolve to one of those.
    auto* window_manager = world.resource<model::WindowManager>();
    if (!window_manager || !window_manager->api) return std::nullopt;
    const auto space = window_manager->api->active_display_space(display_id);
    if (!space) return std::nullopt;
    ecs::Query<Entity, model::LayoutStrip, ecs::ChildOf, ecs::Without<model::PreviousStripPosition>> strips(world);
    for (auto [strip_entity, strip, parent] : strips) {
        if (strip.id != *space) continue;
        const auto* display = world.get<model::Display>(parent.parent);
        if (display && display->id == display_id) return RuleTarget{strip_entity, parent.parent};
    }
    return std::nullopt;
}

// The fallback for a window that no strip holds, when its rule names no display.
std::optional<RuleTarget> active_place(ecs::World& world) {
    ecs::Query<Entity, ecs::ChildOf, ecs::With<model::LayoutStrip>, ecs::With<model::ActiveWorkspaceMarker>> active(
        world);
    if (auto first = active.first()) return RuleTarget{std::get<0>(*first), std::get<1>(*first).parent};
    return std::nullopt;
}

// The virtual row of the target's Space on the target's display, created
// parked at the lower-right corner when it does not exist yet.
Entity workspace_row(ecs::World& world, const RuleTarget& target, std::uint32_t virtual_index,
                     const layout::Rect& usable) {
    // The target strip must still exist here, as its id is read without a check. Rows of one Space
    // share that id and differ in virtual_index.
    const std::uint64_t space = world.get<model::LayoutStrip>(target.strip)->id;
    for (auto [strip_entity, strip, parent] : ecs::Query<Entity, model::LayoutStrip, ecs::ChildOf>(world))
        if (strip.id == space && strip.virtual_index == virtual_index && parent.parent == target.display)
            return strip_entity;
    // With a usable area from (0, 0) to (1920, 1080) the new row is parked at (1910, 1070), and
    // PreviousStripPosition keeps (0, 0), the area's own corner.
    return world.spawn(model::LayoutStrip::for_space(space, virtual_index),
                       model::Position{layout::sub_sat(usable.max.x, 10), layout::sub_sat(usable.max.y, 10)},
                       ecs::ChildOf{target.display},
                       model::PreviousStripPosition{model::Position{usable.min.x, usable.min.y}});
}

// Takes the window out of every strip that holds it; whether one did.
bool remove_from_strips(ecs::World& world, Entity window) {
    // The search goes on after the first hit, so a window held by two strips leaves both.
    bool held = false;
    for (auto strip : ecs::Query<ecs::Mut<model::LayoutStrip>>(world)) {
        if (!strip.get().contains(window)) continue;
        strip->remove_window(window);
        held = true;
    }
    return held;
}

// Owned copies, taken while the candidates are iterated, so that applying a rule can change the
// world without relying on that query.
struct Collected {
    Entity window;
    std::string bundle_id;
    std::string title;
};

// `floated` holds the origins of the windows this pass floated out of a strip.
void float_by_rule(ecs::World& world, Entity window, const core::Rule& rule, const layout::Rect& usable,
                   std::vector<layout::Point>& floated) {
    // Whether the window came out of a strip decides below if it needs a frame although the rule
    // sets none.
    const bool was_tiled = remove_from_strips(world, window);
    world.insert(window, model::Unmanaged{model::Unmanaged::Floating});
    // Requests left over from the strip are dropped, since the window's frame is now its own.
    world.remove<model::RepositionMarker>(window);
    world.remove<model::ResizeMarker>(window);
    world.remove<model::ReshuffleAroundMarker>(window);

    // A missing position counts as (0, 0) and missing bounds as an empty size.
    const auto* position = world.get<model::Position>(window);
    const auto* bounds = world.get<model::Bounds>(window);
    const layout::Point origin = position ? layout::Point{position->x, position->y} : layout::Point{};
    const layout::Rect current{origin, {layout::add_sat(origin.x, bounds ? bounds->width : 0),
                                        layout::add_sat(origin.y, bounds ? bounds->height : 0)}};
    std::optional<layout::Rect> frame = floating_rule_frame(rule, current, usable);
    if (frame) {
        // Marks a frame that came from the rule. A window that merely left its strip does not get
        // this component.
        world.insert(window, model::RulePlacedWindow{});
    } else if (was_tiled) {
        // A column parked past the display's edge (the model kept its own size
        // there) comes wholly onto the display.
        frame = layout::frame_out_of_strip(current, usable, floated);
        // Recorded so that the next window floated out of a strip in this run is placed with this
        // origin known.
        floated.push_back(frame->min);
    }
    // A window that was already outside the strips, under a rule without a frame, stays where it
    // is.
    if (!frame) return;
    if (const auto* handle = world.get<model::Window>(window); handle && handle->window) {
        (*handle)->resize(layout::width_of(*frame), layout::height_of(*frame));
        (*handle)->reposition(frame->min.x, frame->min.y);
    }
    // The model takes the same frame that the platform window was asked for, including when there
    // is no window handle to ask.
    world.insert(window, model::Bounds{layout::width_of(*frame), layout::height_of(*frame)},
                 model::Position{frame->min.x, frame->min.y});
}

// The window is made tileable, put in the target strip, sized, and finally moved if it changes
// display. `current` is the place it had before the rule, and `target` may already be a virtual
// row.
void tile_by_rule(ecs::World& world, Entity window, const core::Rule& rule, const std::optional<RuleTarget>& current,
                  const RuleTarget& target, const layout::Rect& usable) {
    // Only the floating reason is lifted; a window unmanaged for another reason, such as being
    // minimized, keeps that state.
    if (const auto* unmanaged = world.get<model::Unmanaged>(window);
        unmanaged && unmanaged->reason == model::Unmanaged::Floating)
        world.remove<model::Unmanaged>(window);

    // A window already in the target strip keeps its column unless the rule names an index. The
    // index is compared with the column count after the removal: with two columns left, index 1
    // inserts and index 2 appends.
    if (!current || current->strip != target.strip || rule.index) {
        remove_from_strips(world, window);
        if (auto strip = world.get_mut<model::LayoutStrip>(target.strip)) {
            if (rule.index && *rule.index < strip->columns().size()) {
                strip->insert_window_at(*rule.index, window);
            } else {
                strip->append_window(window);
            }
        }
    }

    if (rule.width_ratio) {
        // The axis is read from the target strip, as the strip the window left may run the other
        // way.
        const auto* strip = world.get<model::LayoutStrip>(target.strip);
        const bool vertical = strip && strip->axis == core::LayoutAxis::Vertical;
        arrange::apply_desk_widths(world, window, vertical, layout::ratio_extent(*rule.width_ratio, layout::width_of(usable)),
                                  *rule.width_ratio);
    }

    // Starting from the existing component keeps its other preferences when the rule sets only the
    // height.
    model::PreferredDimensions preferred;
    if (const auto* existing = world.get<model::PreferredDimensions>(window)) preferred = *existing;
    if (rule.height_ratio) preferred.height = layout::ratio_extent(*rule.height_ratio, layout::height_of(usable));
    world.insert(window, preferred);

    // Crossing displays moves the window to the new display's usable corner, in the platform and
    // in the model alike. A move between strips of one display leaves its position alone.
    if (current && current->display != target.display) {
        if (const auto* handle = world.get<model::Window>(window); handle && handle->window)
            (*handle)->reposition(usable.min.x, usable.min.y);
        world.insert(window, model::Position{usable.min.x, usable.min.y});
    }
}

void apply_rule(ecs::World& world, const Collected& window, const core::Rule& rule,
                const core::Config& configuration, std::vector<layout::Point>& floated) {
    // Taken before anything moves, because tile_by_rule compares it with the target to see whether
    // strip or display changes.
    const auto current = current_place(world, window.window);
    std::optional<RuleTarget> target;
    // A named display has no fallback: if no shown strip is found there, the rule leaves the
    // window as it is.
    if (rule.display_id) {
        target = strip_on_display(world, *rule.display_id);
    } else {
        target = current ? current : active_place(world);
    }
    if (!target) return;
    const auto* display = world.get<model::Display>(target->display);
    if (!display) return;
    const layout::Rect usable = arrange::display_usable_area(world, target->display, *display);
    if (!configuration.display_enabled(display->id)) return;

    // Floating is settled before the row is looked at, so a workspace number in a floating rule
    // creates no row.
    if (rule.floating) {
        float_by_rule(world, window.window, rule, usable, floated);
        return;
    }
    // Configured rows count from 1 and virtual_index from 0, so workspace 3 is row 2. Numbers
    // outside 1 to 9 leave the strip as chosen above.
    if (rule.workspace && *rule.workspace >= 1 && *rule.workspace <= 9)
        target->strip = workspace_row(world, *target, *rule.workspace - 1u, usable);
    tile_by_rule(world, window.window, rule, current, *target, usable);
}

// The focused window, when a strip holds it, is kept in view by its strip.
void keep_focus_in_view(ecs::World& world) {
    const auto focused = ecs::Query<Entity, ecs::With<model::FocusedMarker>>(world).first();
    if (!focused) return;
    for (const model::LayoutStrip& strip : ecs::Query<model::LayoutStrip>(world))
        if (strip.contains(*focused)) {
            // The function returns straight after this insert, so the strips are not iterated
            // further once the world has changed.
            world.insert(*focused, model::ReshuffleAroundMarker{});
            return;
        }
}

}  // namespace window_rules_detail

void ApplyWindowRules::operator()(ecs::World& world) {
    using namespace window_rules_detail;
    const auto* state = world.resource<service::ServiceState>();
    // While paused or starting up nothing is consumed: a pending ApplyRules request stays in the
    // world, and new windows stay unmarked until a later run.
    if (!state || state->paused || world.has_resource<model::Initializing>()) return;
    const bool reapply = world.has_resource<model::ApplyRules>();
    if (!reapply) {
        // With no rules, windows are not marked either, so they become candidates once the list
        // has an entry.
        if (state->configuration.rules.empty()) return;
        if (ecs::Query<Entity, ecs::With<model::Window>, ecs::Without<model::RulesApplied>>(world).is_empty()) return;
    }
    // Removing the resource makes a request count once. Windows not yet marked are handled in the
    // same run, whatever bundles it names.
    const std::set<std::string> again =
        reapply ? std::move(world.remove_resource<model::ApplyRules>()->bundles) : std::set<std::string>{};
    const core::Config configuration = state->configuration;
    // Patterns are compiled again only when the rules differ from the last ones seen. This must
    // come before the loop below, which holds pointers into `compiled`.
    if (compiled.rules() != configuration.rules) compiled = CompiledRules(configuration.rules);

    std::vector<Collected> windows;
    ecs::Query<Entity, model::Window, ecs::ChildOf, ecs::Maybe<model::RulesApplied>,
               ecs::Maybe<model::FullscreenSeen>, ecs::Without<model::FullscreenExclusion>>
        candidates(world);
    for (auto [entity, window, parent, applied, seen] : candidates) {
        // Windows skipped in this loop do not get RulesApplied here, so a new one lacking its
        // handle or application is looked at again on the next run.
        if (!window.window) continue;
        const auto* application = world.get<model::Application>(parent.parent);
        if (!application || !application->application) continue;
        std::string bundle = (*application)->bundle_id().value_or("");
        // Asked only of the windows the rules will look at: a round trip to the
        // application each, so not of every window each time one arrives.
        if (applied && !again.contains(bundle)) continue;
        // As the full-screen tracker last saw it, which every new window passes.
        if (seen ? seen->full_screen : window->is_full_screen()) continue;
        // A title that cannot be read becomes empty, which still lets rules without a pattern
        // match.
        const auto title = window->title();
        windows.push_back(Collected{entity, std::move(bundle), title ? *title : std::string()});
    }

    std::vector<layout::Point> floated;
    bool matched = false;
    for (const Collected& window : windows) {
        // Marked before the lookup, so a window that no rule matches is not asked for its title
        // again on later runs. A title that changes afterwards does not bring the rules back by
        // itself.
        world.insert(window.window, model::RulesApplied{});
        const core::Rule* rule = compiled.find(window.bundle_id, window.title);
        if (!rule) continue;
        spdlog::debug("applying window rule for {} ({})", window.window.to_string(), window.bundle_id);
        apply_rule(world, window, *rule, configuration, floated);
        matched = true;
    }
    // Rules applied again take windows the user sees out of strips or into
    // them, which moves the other columns: the focused window stays in view.
    // (A new window is focused once placed, and brought into view then.)
    if (reapply && matched) keep_focus_in_view(world);
}

}  // namespace korvix_engine::intake
