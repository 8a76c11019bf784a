// Trackpad swipes, pixel scrolling and the wheel scroll the active strip;
// vertical swipes switch virtual rows. The per-frame motion is in
// scroll_physics_systems.cpp.

#include <cmath>
#include <vector>

#include "engine/ecs/scroll/scroll_systems.h"
#include "engine/ecs/model/triggered_events.h"
#include "engine/layout/neighbours.h"

namespace korvix_engine::scroll {

namespace swipe_detail {

namespace ev = platform::events;

// Both ends of this run in plain seconds, with the fraction kept.
double seconds_of(ecs::Duration d) { return std::chrono::duration<double>(d).count(); }

// A MouseMoved at the cursor, so the pointer systems see what now lies under it.
void forward_mouse_moved(const model::WindowManager& window_manager, ecs::Commands& commands) {
    // Without a platform api, or when the cursor position cannot be read, no event is sent.
    if (!window_manager.api) return;
    const auto cursor = window_manager.api->cursor_position();
    if (!cursor) return;
    commands.trigger(model::RequeueEvent{platform::Event(ev::MouseMoved{*cursor, {}})});
}

// An engaged fixed layout with an empty slot list does not count, so such a strip still scrolls.
bool has_fixed_slots(const layout::LayoutStrip& strip) { return strip.fixed && !strip.fixed->slots.empty(); }

}  // namespace swipe_detail

// Adds the frame's events into one SwipeInput, then moves the running Scrolling or starts a new
// one. The checks come before the first command, so a frame that is turned down leaves the strip's
// markers and any running snap as they were.
void swipe_gesture(ecs::MessageReader<platform::InputEvent> input, ActiveSwipeStrip strips,
                   ActiveDisplayQuery displays, OptionalDock dock, ecs::Res<config::Config> config, ecs::Res<ecs::Time> time,
                   ecs::Commands commands) {
    auto events = input.read();
    auto active = strips.single();
    if (!active) return;
    auto [entity, strip, position, scrolling, spring] = *active;
    const ScrollSettings settings = scroll_settings(*config);
    const bool vertical = strip.axis == core::LayoutAxis::Vertical;

    layout::SwipeInput swipe;
    for (const platform::InputEvent& event : events)
        add_swipe_event(swipe, event.event, settings.sensitivity, settings.finger_count, vertical);

    if (strip.layout_mode != core::LayoutMode::Strip || swipe_detail::has_fixed_slots(strip)) return;
    // Finger swipes with another finger count never set moved, so they end here. A bare touch goes
    // on, because it has to stop a strip in motion.
    if (!swipe.moved && !swipe.touch) return;
    const std::optional<ScrollDisplay> display = active_scroll_display(displays, dock, *config);
    if (!display) return;

    // The strip's offset is the user's now, and a new gesture cancels a running snap.
    commands.entity(entity).try_remove<model::ManualStripOffset>();
    if (spring) commands.entity(entity).try_remove<model::SpringSnap>();

    const ecs::Duration now = time->elapsed();
    // A touch halts a coasting strip where it is. Renewing last_update restarts the silence that
    // swiping_timeout measures; a strip at rest gets no Scrolling from a touch alone.
    if (swipe.touch && scrolling) {
        scrolling->velocity = 0;
        scrolling->is_swiping = true;
        scrolling->last_update = now;
    }
    if (swipe.moved) {
        const layout::SwipeMotion motion =
            layout::swipe_motion(swipe, settings.sensitivity, display->display_extent(strip.axis),
                                 settings.direction_factor(), time->delta_seconds());
        if (scrolling) {
            // Finger and pixel speed is smoothed over frames: an old 1.0 and a new 2.0 give 0.3 ·
            // 2.0 + 0.7 · 1.0 = 1.3. A wheel step sets 0, so it leaves no speed to coast on.
            scrolling->velocity = (swipe.finger || swipe.pixel) ? 0.3 * motion.velocity + 0.7 * scrolling->velocity : 0;
            scrolling->is_swiping = true;
            scrolling->last_update = now;
            scrolling->offset += motion.displacement;
        } else {
            // With no Scrolling yet, the offset starts from the strip's Position, so the strip
            // moves on from where it stands. The first speed is taken whole, having no earlier one
            // to blend with.
            const double origin = along(strip.axis, position.x, position.y);
            commands.entity(entity).try_insert(model::Scrolling{now, motion.velocity, origin + motion.displacement, true});
        }
    }
    // FingerSwipe hands the end of the gesture to release_swipe and makes swiping_timeout pass the
    // strip by. A wheel step or a bare touch takes it off again, which leaves the end to
    // swiping_timeout.
    if (settings.snap) {
        if (swipe.finger || swipe.pixel) {
            commands.entity(entity).try_insert(model::FingerSwipe{0});
        } else {
            commands.entity(entity).try_remove<model::FingerSwipe>();
        }
    }
}

// Ends a snapping swipe: it works out where the strip would coast to, lets layout::release_target
// choose the resting offset for that landing, and starts a spring towards it. Without snapping it
// does nothing, and swiping_timeout ends the scroll.
void release_swipe(ecs::MessageReader<platform::InputEvent> input, ReleasingSwipeStrips strips, HeadFrameQuery frames,
                   ActiveDisplayQuery displays, OptionalDock dock, ecs::Res<config::Config> config,
                   ecs::Res<ecs::Time> time, ecs::Commands commands) {
    bool touch_up = false;
    for (const platform::InputEvent& event : input.read()) touch_up |= event.event.is<swipe_detail::ev::TouchpadUp>();

    auto active = strips.single();
    if (!active) return;
    const ScrollSettings settings = scroll_settings(*config);
    if (!settings.snap) return;
    auto [entity, strip, scrolling] = *active;
    const ecs::Duration now = time->elapsed();
    const ecs::Duration silence = now - scrolling.get().last_update;
    // A lifted touch releases at once; otherwise the silence must be longer than the limit, and a
    // silence equal to it still waits.
    if (!touch_up && silence <= layout::kReleaseSilence) return;
    const std::optional<ScrollDisplay> display = active_scroll_display(displays, dock, *config);
    if (!display) return;

    const layout::AxisBounds usable = display->usable_along(strip.axis);
    // Fingers that rested before lifting leave an old speed behind. Past kReleaseSpeedAge it
    // counts as 0, so the landing is the current offset.
    const double speed = silence <= layout::kReleaseSpeedAge ? scrolling.get().velocity : 0.0;
    const double speed_points = settings.direction_factor() * speed * display->usable_extent(strip.axis);
    // A speed that decays at this rate covers speed / deceleration in all. With velocity 0.5,
    // factor −1 and extent 1440 the speed is −720 points a second; at deceleration 4 that is −180,
    // so offset −500 lands at −680.
    const double landing = scrolling.get().offset + speed_points / settings.deceleration;

    bool centred = settings.center_mode == core::CenterMode::Always;
    if (settings.center_mode == core::CenterMode::Overflow) {
        const auto far_edge = strip_far_edge(strip, [&](layout::Entity head) { return head_span(frames, head, strip.axis); });
        // Overflow centres only a strip longer than the usable extent: a far edge of 2200 against
        // 1440 does, one of exactly 1440 does not. Without a known far edge nothing is centred.
        centred = far_edge && *far_edge > usable.extent();
    }
    const std::vector<layout::AxisSpan> heads = head_spans(strip, frames, strip.axis);
    const std::optional<std::int32_t> target = layout::release_target(
        {heads, usable, centred, strip_viewport_range(strip, frames, usable, settings.continuous)}, landing);

    // The swipe ends before the target is checked, so a strip without one also leaves this
    // system's query and passes to swiping_timeout.
    scrolling->is_swiping = false;
    commands.entity(entity).try_remove<model::FingerSwipe>();
    if (!target) return;  // no column to settle on: the strip coasts
    // The spring takes the speed over in points per second. Left in Scrolling as well, it would
    // drive the strip a second time.
    scrolling->velocity = 0;
    commands.entity(entity).try_insert(model::SpringSnap{static_cast<double>(*target), scrolling.get().offset,
                                                         speed_points, false});
}

// Takes Scrolling off strips that have come to rest: sprung ones once their spring has settled,
// the others after a silence and only when they are almost still.
void swiping_timeout(ecs::Query<layout::Entity, ecs::Mut<model::Scrolling>, ecs::Maybe<model::SpringSnap>,
                                ecs::Maybe<model::FingerSwipe>>
                         strips,
                     ecs::Query<model::LayoutStrip, ecs::With<model::ActiveWorkspaceMarker>> active,
                     ActiveDisplayQuery displays, OptionalDock dock, ecs::Res<config::Config> config,
                     ecs::Res<model::WindowManager> window_manager, ecs::Res<ecs::Time> time, ecs::Commands commands) {
    if (strips.is_empty()) return;
    const ecs::Duration now = time->elapsed();
    // The step is capped because it scales the stop test below; one long frame would otherwise
    // make a nearly still strip look fast.
    const double step = std::min(time->delta_seconds(), layout::physics::kFrameStepCap);
    std::optional<double> extent;  // the display extent along the active strip's axis
    if (auto display = active_scroll_display(displays, dock, *config)) {
        const layout::LayoutStrip* active_strip = active.first();
        extent = display->display_extent(active_strip ? active_strip->axis : core::LayoutAxis::Horizontal);
    }
    for (auto [entity, scrolling, spring, finger] : strips) {
        if (spring) {
            // Until the spring settles, Scrolling has to stay, since apply_spring_snap moves the
            // strip through it.
            if (!spring->settled) continue;
            commands.entity(entity).try_remove<model::SpringSnap, model::FingerSwipe, model::Scrolling>();
            swipe_detail::forward_mouse_moved(*window_manager, commands);
            continue;
        }
        if (finger) continue;  // release_swipe ends those
        if (now - scrolling.get().last_update <= layout::kSwipeSilence) continue;
        if (scrolling.get().is_swiping) scrolling->is_swiping = false;
        // The product is the points moved in one frame, in either direction: 0.01 · 0.016 · 1440 ≈
        // 0.23. Without an active display there is no extent to measure by, and Scrolling stays.
        if (extent && std::abs(scrolling.get().velocity) * step * *extent < layout::kCoastStopPoints)
            commands.entity(entity).try_remove<model::Scrolling>();
        // Sent in each frame of a silent coast too, as windows keep sliding under a resting
        // cursor.
        swipe_detail::forward_mouse_moved(*window_manager, commands);
    }
}

void queue_vertical_swipe_command(double amount, bool direction_flag, ecs::Commands& commands) {
    types::Command command{
        types::Command::Window{types::Operation::Virtual{layout::vertical_swipe_direction(amount, direction_flag)}}};
    commands.trigger(model::RequeueEvent{platform::Event(swipe_detail::ev::Command{std::move(command)})});
}

void vertical_swipe_gesture(ecs::MessageReader<platform::InputEvent> input,
                            ecs::Query<model::LayoutStrip, ecs::With<model::ActiveWorkspaceMarker>> strips,
                            ecs::Res<config::Config> config, ecs::Res<ecs::Time> time,
                            ecs::Local<layout::VerticalSwipeTracker> tracker, ecs::Commands commands) {
    auto events = input.read();
    auto active = strips.single();
    // On a vertical strip these swipes scroll it through swipe_gesture, so they must not switch
    // rows as well.
    if (!active || (*active)->axis == core::LayoutAxis::Vertical) return;
    const ScrollSettings settings = scroll_settings(*config);
    const ecs::Duration now = time->elapsed();
    // The tracker lives across frames and learns the time before this frame's swipes are added to
    // it.
    tracker->begin_frame(now);
    for (const platform::InputEvent& event : events) {
        // A tick asks for its row switch directly, one command each, without going through the
        // tracker.
        if (const auto* tick = event.event.get_if<swipe_detail::ev::VerticalScrollTick>()) {
            queue_vertical_swipe_command(tick->delta, settings.direction_flag, commands);
        } else if (const auto* swipe = event.event.get_if<swipe_detail::ev::VerticalSwipe>()) {
            if (settings.finger_count && *settings.finger_count == swipe->fingers) tracker->add(swipe->delta, now);
        }
    }
    // Asked once after all events, so the swipes of one frame lead to one command at most.
    if (auto amount = tracker->take_switch(settings.sensitivity))
        queue_vertical_swipe_command(*amount, settings.direction_flag, commands);
}

}  // namespace korvix_engine::scroll
