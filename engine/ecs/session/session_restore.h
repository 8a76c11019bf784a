#pragma once
// Session restore: puts the windows still open back into the strips, columns,
// stacks, tab groups and virtual rows the previous engine saved, on the
// displays they were on, with their column widths.
//
// A pass (restore_window_state) runs when SessionRestoreTrigger is triggered:
// once at the end of start-up, then after every batch of new windows while the
// grace period lasts. Each pass rebuilds the whole saved arrangement from the
// windows open at that moment. When the grace period ends (end_restore_grace)
// the saved session is dropped.
//
// Window placement calls left_to_session_restore for each new window and
// leaves the ones it answers true for to the next pass.

#include <cstdint>
#include <optional>

#include "ecs/hierarchy.h"
#include "ecs/observer.h"
#include "ecs/query.h"
#include "ecs/resource.h"
#include "ecs/time.h"
#include "engine/core/option_handle.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/model/triggered_events.h"
#include "engine/formats/session_file.h"
#include "engine/layout/session_matching.h"

namespace korvix_engine::session {

using model::Entity;

// Present while restore is in its grace period.
struct SessionRestore {
    formats::OndrikState saved;  // a copy of the document read at start-up
    layout::WindowKeySet saved_keys;     // the exact identities of its windows
    ecs::Timer grace;            // one-shot, advanced by the frame time

    SessionRestore(formats::OndrikState state, std::uint64_t grace_ms);
};

// [restore] enabled: on unless the configuration turns it off.
bool restore_enabled(const config::Config* config);
// [restore] startup_grace_ms, 2000 by default.
std::uint64_t restore_grace_ms(const config::Config* config);

// For window placement: true when a new window with this exact identity is left
// to session restore (restore enabled, and the window is among the saved ones
// of the session held during the grace period, or, before the first pass, of
// the session read at start-up).
bool left_to_session_restore(const config::Config* config, const SessionRestore* restore,
                             const formats::OndrikState* saved, const layout::WindowKey& key);

// What a pass reads of the model: every window with whether it is unmanaged and
// its application; every strip with its display, whether it is the one shown
// and its position; every display with whether it is the active one.
using RestoreWindows = ecs::Query<Entity, model::Window, ecs::Maybe<model::Unmanaged>, ecs::Maybe<ecs::ChildOf>>;
using RestoreStrips = ecs::Query<Entity, ecs::Mut<model::LayoutStrip>, ecs::Maybe<ecs::ChildOf>,
                                 ecs::Maybe<model::ActiveWorkspaceMarker>, ecs::Maybe<model::Position>>;
using RestoreDisplays = ecs::Query<Entity, model::Display, ecs::Maybe<model::ActiveDisplayMarker>>;

// The observer of SessionRestoreTrigger: one restore pass.
void restore_window_state(ecs::Trigger<model::SessionRestoreTrigger> trigger, RestoreWindows windows,
                          ecs::Query<model::Application> applications, RestoreStrips strips, RestoreDisplays displays,
                          std::optional<ecs::Res<SessionRestore>> restore,
                          std::optional<ecs::Res<formats::OndrikState>> saved,
                          ecs::Res<config::Config> config, ecs::Commands commands);

// Every frame: advances the grace timer; when it has run out, drops the saved session.
void end_restore_grace(std::optional<ecs::ResMut<SessionRestore>> restore, ecs::Res<ecs::Time> time,
                       ecs::Commands commands);

}  // namespace korvix_engine::session
