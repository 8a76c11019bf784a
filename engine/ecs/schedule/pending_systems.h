#pragma once
// PENDING: the systems and observers of the lifecycle, layout, focus and
// service subsystems whose bodies are not written yet. Each is registered under
// its final name, in its phase, with its run conditions and ordering, so the
// schedule is complete now; its body does nothing. Whoever writes a body
// replaces the pending(...) or observe_pending<...>(...) call at its one
// registration site with the real function.

#include <string>

#include "ecs/app.h"
#include "ecs/schedule.h"
#include "engine/ecs/schedule/observer_directory.h"

namespace korvix_engine::schedule {

// A system that does nothing yet.
ecs::Entry pending(std::string name);

// An observer of `What` (ecs::OnAdd<T>, ecs::OnRemove<T> or ecs::Trigger<E>)
// that does nothing yet.
template <class What>
void observe_pending(ecs::App& app, std::string name) {
    observe(app, std::move(name), [](What) {});
}

}  // namespace korvix_engine::schedule
