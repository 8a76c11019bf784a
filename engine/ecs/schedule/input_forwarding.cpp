/*
 * Passes on just the events that is_input() accepts, each wrapped as an InputEvent; a frame
 * without input writes nothing.
 */
#include "engine/ecs/schedule/input_forwarding.h"

namespace korvix_engine::schedule {

void forward_input_events(ecs::MessageReader<platform::Event> events, ecs::MessageWriter<platform::InputEvent> input) {
    for (const platform::Event& event : events.read())
        if (event.is_input()) input.write(platform::InputEvent{event});
}

}  // namespace korvix_engine::schedule
