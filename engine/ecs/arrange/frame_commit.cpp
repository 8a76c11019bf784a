#include "engine/ecs/arrange/frame_commit.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/spdlog.h"
#include "ecs/fan_out.h"
#include "engine/layout/frame_motion.h"

namespace korvix_engine::arrange {

namespace frame_commit_detail {

std::string point_text(layout::Point p) { return fmt::format("({}, {})", p.x, p.y); }

// The windows a commit system wrote, handed to the echo filter once at the end;
// nothing is collected when no filter listens.
class WrittenWindows {
public:
    enum class Kind { Positions, Sizes };
    WrittenWindows(const OwnWrites& own_writes, Kind kind)
        : sink_(own_writes && (*own_writes)->writes ? (*own_writes)->writes.get() : nullptr), kind_(kind) {}
    void add(platform::macos::WindowId window) {
        if (sink_ != nullptr) windows_.push_back(window);
    }
    void hand_over() {
        if (sink_ == nullptr) return;
        if (kind_ == Kind::Positions)
            sink_->note_moves(windows_);
        else
            sink_->note_resizes(windows_);
        windows_.clear();
    }

private:
    platform::OwnFrameWrites* sink_;
    Kind kind_;
    std::vector<platform::macos::WindowId> windows_;
};

// The application that answers a window's calls, one at a time.
Entity application_of(const ecs::ChildOf* parent) { return parent != nullptr ? parent->parent : Entity::placeholder(); }

// Steps every entity of `query` (entity, Mut<value>, target marker) one frame
// toward its target; `to_point`/`from_point` map the value to the two animated
// numbers.
// `jumps(entity, current, step, target)` tells a step that is better taken
// to the target at once.
// `taken_over(entity, value)` tells a change that someone else decided since
// the last step: its request is dropped and the value left as it is.
template <class Value, class Marker, class ToPoint, class FromPoint, class Jumps, class TakenOver>
void step_toward_targets(ecs::Query<Entity, ecs::Mut<Value>, Marker>& query, const ecs::Time& time,
                         const config::Config& config, ecs::Commands& commands, const char* verb, ToPoint to_point,
                         FromPoint from_point, Jumps jumps, TakenOver taken_over) {
    if (query.is_empty()) return;
    const float a = layout::blend_factor(config.animation_speed(), time.delta_seconds());
    const bool tracing = spdlog::should_log(spdlog::level::trace);
    for (auto [entity, value, marker] : query) {
        if (taken_over(entity, value)) {
            commands.entity(entity).template try_remove<Marker>();
            continue;
        }
        const layout::Point current = to_point(value.get());
        const layout::Point target = to_point(marker);
        layout::AnimationStep step = layout::animation_step(current, target, a);
        if (!step.arrived && jumps(entity, current, step.point, target)) step = {target, true};
        if (tracing)
            spdlog::trace("entity {} source {} dest {} t {:.3f} {} {}", entity.to_string(), point_text(current),
                          point_text(target), a, verb, point_text(step.point));
        // Each step that moves is committed; a step that stays (a frame without
        // time) sends nothing.
        value.set_if_neq(from_point(step.point));
        if (step.arrived) commands.entity(entity).template try_remove<Marker>();
    }
}

}  // namespace frame_commit_detail


void animate_entities(ecs::Query<Entity, ecs::Mut<model::Position>, model::RepositionMarker> moving,
                      ecs::Query<model::Bounds, ecs::With<model::Window>> sizes, model::DisplayBounds displays,
                      ecs::Res<ecs::Time> time, ecs::Res<config::Config> config, ecs::Commands commands) {
    using namespace frame_commit_detail;
    std::vector<layout::Rect> display_frames;
    if (!moving.is_empty())
        for (const model::Display& display : displays) display_frames.push_back(display.bounds);
    // A window's glide that would carry it mostly onto another display on its
    // way ends at once (strips, which have no size, glide on).
    const auto strays = [&](Entity entity, layout::Point current, layout::Point step, layout::Point target) {
        if (display_frames.size() < 2) return false;
        const model::Bounds* size = sizes.get(entity);
        if (size == nullptr) return false;
        const auto frame_at = [&](layout::Point p) {
            return layout::rect_at(p.x, p.y, std::abs(size->width), std::abs(size->height));
        };
        return layout::step_strays_onto_another_display(frame_at(current), frame_at(step), frame_at(target),
                                                        display_frames);
    };
    step_toward_targets(
        moving, *time, *config, commands, "moving to", [](const auto& p) { return layout::Point{p.x, p.y}; },
        [](layout::Point p) { return model::Position{p.x, p.y}; }, strays,
        [](Entity, const ecs::Mut<model::Position>&) { return false; });
}

void animate_resize_entities(ecs::Query<Entity, ecs::Mut<model::Bounds>, model::ResizeMarker> resizing,
                             ecs::Query<Entity, ecs::Changed<model::ResizeMarker>> retargeted,
                             ecs::Res<ecs::Time> time, ecs::Res<config::Config> config, ecs::Commands commands) {
    using namespace frame_commit_detail;
    // A size the layout wrote between two steps of the same resize is the one
    // it gives the window there (a tab of a tabbed stack is as tall as the
    // column, whatever it is asked): stepping on would undo it every frame and
    // the layout would write it back, without end.
    const auto taken_over = [&](Entity entity, const ecs::Mut<model::Bounds>& bounds) {
        return bounds.is_changed() && !retargeted.contains(entity);
    };
    step_toward_targets(
        resizing, *time, *config, commands, "resizing to",
        [](const auto& s) { return layout::Point{s.width, s.height}; },
        [](layout::Point p) { return model::Bounds{p.x, p.y}; },
        [](Entity, layout::Point, layout::Point, layout::Point) { return false; }, taken_over);
}

void commit_window_position(
    CommittableWindows<ecs::Changed<model::Position>, model::Window, model::Position, ecs::Maybe<ecs::ChildOf>> moved,
    ecs::Res<ecs::TaskPool> pool, OwnWrites own_writes, model::InFlightWrites in_flight) {
    using namespace frame_commit_detail;
    if (moved.is_empty()) return;
    std::vector<model::PositionWrite> writes;
    // Noted before the calls, whose echoes may come back before the last call returns.
    // A window already where it goes is not written (reposition), so no echo comes.
    WrittenWindows written(own_writes, WrittenWindows::Kind::Positions);
    for (auto [window, position, parent] : moved) {
        // The cached frame moves here, on this thread, so whatever reads it next
        // sees where the window goes.
        if (window->frame().min != layout::Point{position.x, position.y}) written.add(window->id());
        std::function<void()> write = window->reposition_later(position.x, position.y);
        if (!write) continue;
        writes.push_back({application_of(parent), window->id(), std::move(write)});
    }
    written.hand_over();
    // They go after the writes sent before, without this frame waiting for
    // those; a write of an earlier frame still waiting for its turn is dropped
    // for this one, and so is the echo it was owed.
    if (in_flight) {
        const std::vector<platform::macos::WindowId> dropped =
            (*in_flight).bypass_change_detection().send(&*pool, std::move(writes));
        if (own_writes && (*own_writes)->writes) (*own_writes)->writes->forget_moves(dropped);
        return;
    }
    std::vector<Entity> owners;
    for (const model::PositionWrite& write : writes) owners.push_back(write.application);
    ecs::fan_out_by_group<Entity>(&*pool, owners, [&](std::size_t i) { writes[i].write(); });
}

void commit_window_size(CommittableWindows<Entity, ecs::Changed<model::Bounds>, model::Window, model::Bounds,
                                           ecs::Mut<model::WidthRatio>, ecs::Maybe<ecs::ChildOf>>
                            resized,
                        MovedWindowSizes moved, SizedWindows sized, StripMotion strip_motion,
                        ecs::RemovedComponents<model::Scrolling> came_to_rest, StripDisplays strips,
                        DisplayWidths displays, ecs::Res<ecs::TaskPool> pool, OwnWrites own_writes,
                        model::InFlightWrites in_flight) {
    std::vector<Entity> owed;
    std::vector<layout::Rect> display_bounds;
    // The windows of the strips still scrolling, gathered once a window needs them.
    std::optional<std::unordered_set<Entity>> scrolled;
    const auto strip_scrolls = [&](Entity window) {
        if (!scrolled) {
            scrolled.emplace();
            for (auto [strip_entity, strip, scrolling] : strip_motion)
                if (scrolling != nullptr)
                    for (const layout::StripColumn& column : strip.columns())
                        column.for_each_window([&](Entity w) { scrolled->insert(w); });
        }
        return scrolled->contains(window);
    };
    const auto owes_size = [&](Entity entity, const model::Window& window, const model::Position& position,
                               const model::Bounds& bounds) {
        const manager::Frame cached = window->frame();
        const layout::Size real{layout::width_of(cached), layout::height_of(cached)};
        const layout::Size wanted{std::abs(bounds.width), std::abs(bounds.height)};
        // A strip still scrolling owes nothing yet: each size sent costs round
        // trips (a staged one several, and the frame read back), for a place
        // the next frame leaves.
        if (!layout::held_short(wanted, real) || strip_scrolls(entity)) return false;
        if (display_bounds.empty())
            for (auto [display_entity, display, active] : displays) display_bounds.push_back(display.bounds);
        const layout::Point origin = layout::spanned_origin({position.x, position.y}, {bounds.width, bounds.height});
        // The display cuts the window itself, not its padding around it: a
        // window cut at the far edge has its padding past that edge, so the
        // room it is owed is measured from where the window itself starts.
        const std::int32_t px = window->horizontal_padding(), py = window->vertical_padding();
        return layout::size_owed(
            layout::rect_at(origin.x + px, origin.y + py, wanted.width - 2 * px, wanted.height - 2 * py),
            {real.width - 2 * px, real.height - 2 * py}, display_bounds);
    };
    for (auto [entity, window, position, bounds, parent] : moved)
        if (owes_size(entity, window, position, bounds)) owed.push_back(entity);
    // A strip come to rest owes its windows what waited while it scrolled,
    // whether they moved in this frame or not.
    for (Entity strip_entity : came_to_rest.read()) {
        auto rested = strip_motion.get(strip_entity);
        if (!rested || std::get<2>(*rested) != nullptr) continue;
        for (const layout::StripColumn& column : std::get<1>(*rested).columns())
            column.for_each_window([&](Entity w) {
                auto found = sized.get(w);
                if (!found || std::find(owed.begin(), owed.end(), w) != owed.end()) return;
                auto [e, window, position, bounds, parent] = *found;
                if (owes_size(w, window, position, bounds)) owed.push_back(w);
            });
    }
    if (resized.is_empty() && owed.empty()) return;
    // A size goes after the position sent to the same window.
    model::wait_for_position_writes(in_flight);
    std::optional<std::int32_t> active_width;
    for (auto [display_entity, display, active] : displays)
        if (active) {
            active_width = layout::width_of(display.bounds);
            break;
        }
    if (!active_width) return;

    // A window on another display is measured against that display, not the
    // active one, so its share means the same wherever it is read.
    std::unordered_map<Entity, std::int32_t> width_of_window;
    for (auto [strip, parent] : strips) {
        auto display = displays.get(parent.parent);
        if (!display) continue;
        const std::int32_t width = layout::width_of(std::get<1>(*display).bounds);
        for (const layout::StripColumn& column : strip.columns())
            column.for_each_window([&](Entity w) { width_of_window.emplace(w, width); });
    }

    struct Resize {
        manager::WindowApi* window;
        model::Bounds to;
        bool echo_owed = false;  // the write changed the size and was read back
    };
    std::vector<Resize> resizes;
    std::vector<Entity> owners;
    frame_commit_detail::WrittenWindows written(own_writes, frame_commit_detail::WrittenWindows::Kind::Sizes);
    for (auto [entity, window, bounds, ratio, parent] : resized) {
        const auto found = width_of_window.find(entity);
        const std::int32_t display_width = found == width_of_window.end() ? *active_width : found->second;
        ratio.set_if_neq(model::WidthRatio{layout::width_share(bounds.width, display_width)});
        resizes.push_back({window.window.get(), bounds});
        owners.push_back(frame_commit_detail::application_of(parent));
        written.add(window->id());
    }
    for (Entity entity : owed) {
        if (resized.contains(entity)) continue;  // its size is sent already
        auto [e, window, position, bounds, parent] = *sized.get(entity);
        resizes.push_back({window.window.get(), bounds});
        owners.push_back(frame_commit_detail::application_of(parent));
        written.add(window->id());
    }
    written.hand_over();
    ecs::fan_out_by_group<Entity>(&*pool, owners, [&](std::size_t i) {
        resizes[i].echo_owed = resizes[i].window->resize(resizes[i].to.width, resizes[i].to.height);
    });
    // Noted after the calls and before the next run-loop wait, in which the
    // desktop's notifications reach the engine at the earliest.
    if (own_writes && (*own_writes)->writes) {
        std::vector<platform::macos::WindowId> echoes;
        for (const Resize& resize : resizes)
            if (resize.echo_owed) echoes.push_back(resize.window->id());
        (*own_writes)->writes->note_resize_echoes(echoes);
    }
}

void verify_window_position(CommittableWindows<Entity, model::Window, model::Position,
                                               ecs::Mut<model::VerifyWindowPosition>, ecs::Maybe<ecs::ChildOf>>
                                checked,
                            ecs::Res<ecs::TaskPool> pool, ecs::Commands commands, OwnWrites own_writes,
                            model::InFlightWrites in_flight) {
    if (checked.is_empty()) return;
    // The frames read back are those of the writes sent, not of the windows before.
    model::wait_for_position_writes(in_flight);
    struct Check {
        Entity entity;
        manager::WindowApi* window;
        model::Position position;
        std::uint8_t attempts;
        layout::VerifyStep step{};
        bool written = false;  // the re-send moved the window (reposition skips one already there)
    };
    std::vector<Check> checks;
    std::vector<Entity> owners;
    for (auto [entity, window, position, verify, parent] : checked) {
        checks.push_back({entity, window.window.get(), position, verify.get().attempts});
        owners.push_back(frame_commit_detail::application_of(parent));
    }
    if (checks.empty()) return;
    ecs::fan_out_by_group<Entity>(&*pool, owners, [&](std::size_t i) {
        Check& check = checks[i];
        std::optional<layout::Point> real;
        if (auto frame = check.window->update_frame()) real = frame->min;
        check.step = layout::verify_step(real, {check.position.x, check.position.y}, check.attempts);
        if (!check.step.resend) return;
        check.written = check.window->frame().min != layout::Point{check.position.x, check.position.y};
        check.window->reposition(check.position.x, check.position.y);
    });
    frame_commit_detail::WrittenWindows written(own_writes, frame_commit_detail::WrittenWindows::Kind::Positions);
    for (const Check& check : checks) {
        if (check.written) written.add(check.window->id());
        if (check.step.done) {
            commands.entity(check.entity).try_remove<model::VerifyWindowPosition>();
        } else if (auto found = checked.get(check.entity)) {
            std::get<3>(*found).set_if_neq(model::VerifyWindowPosition{check.step.remaining});
        }
    }
    written.hand_over();
}

}  // namespace korvix_engine::arrange
