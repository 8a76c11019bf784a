#pragma once
// Short messages (a workspace number, a notice) in a small borderless window at
// the top-right corner of the active display, fading out over their duration
// (post-update). Only the newest message shows; the window is made for the
// first message, reused for the next and released when none is left.

#include "ecs/commands.h"
#include "ecs/query.h"
#include "ecs/resource.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/model/platform_resources.h"

namespace korvix_engine::service {

using model::Entity;

void show_flash_messages(ecs::Query<Entity, ecs::Ref<model::FlashMessage>, model::Timeout> messages,
                         ecs::Query<model::Display, ecs::With<model::ActiveDisplayMarker>> active_display,
                         ecs::ResMut<model::FlashMessageWindow> slot, ecs::Commands commands);

}  // namespace korvix_engine::service
