/*
 * Folds platform events into a SwipeInput that the caller keeps for one frame. Wheel and finger
 * deltas share one sum, pixel deltas have their own, and flags record which kinds came. Events of
 * other types change nothing.
 */
#include "engine/ecs/scroll/swipe_input.h"

namespace korvix_engine::scroll {

void add_swipe_event(layout::SwipeInput& input, const platform::Event& event, double sensitivity,
                     std::optional<std::uint64_t> finger_count, bool vertical_strip) {
    namespace ev = platform::events;
    const auto finger_swipe = [&](double delta, std::uint32_t fingers) {
        // Without a configured finger count no finger swipe is taken.
        if (!finger_count || *finger_count != fingers) return;
        input.accumulated += delta;
        input.finger_sum += delta;
        input.finger = true;
        input.moved = true;
    };
    if (const auto* wheel = event.get_if<ev::Scroll>()) {
        input.accumulated += (sensitivity * layout::kWheelGainPerSensitivity + layout::kWheelGainBase) * wheel->delta;
        input.moved = true;
    } else if (const auto* pixels = event.get_if<ev::PixelScroll>()) {
        input.pixels += pixels->delta;
        input.pixel = true;
        input.moved = true;
    } else if (event.is<ev::TouchpadDown>()) {
        input.touch = true;
        // A new touch drops what was summed before it in the frame, so event order matters;
        // finger_sum, pixels and the flags stay.
        input.accumulated = 0;
    } else if (const auto* swipe = event.get_if<ev::Swipe>()) {
        finger_swipe(swipe->delta, swipe->fingers);
    } else if (const auto* vertical = event.get_if<ev::VerticalSwipe>()) {
        if (vertical_strip) finger_swipe(vertical->delta, vertical->fingers);
    }
}

}  // namespace korvix_engine::scroll
