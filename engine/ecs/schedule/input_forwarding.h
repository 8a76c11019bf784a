#pragma once
// forward_input_events: copies every unread Event of the twelve input variants
// (MouseDown to TouchpadUp) into the InputEvent queue, in arrival order, for the
// pointer and gesture systems and the input_pending conditions.

#include "ecs/messages.h"
#include "engine/platform/event.h"

namespace korvix_engine::schedule {

void forward_input_events(ecs::MessageReader<platform::Event> events, ecs::MessageWriter<platform::InputEvent> input);

}  // namespace korvix_engine::schedule
