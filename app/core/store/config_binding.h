#pragma once
// How a settings control writes the configuration: a copy of the store's
// configuration with the one change, handed to updateConfiguration (which
// validates, shows and commits it). A change that changes nothing is not
// handed on, so it records no undo step and schedules no commit.
//
//   store::editConfiguration(store, [](auto& c) { c.gap = 14; });
//   store::setField(store, &settings::AppConfiguration::dimInactive, true);

#include <functional>

#include "app/core/settings/app_configuration.h"
#include "app/core/store/app_store.h"

namespace korvix_app::store {

inline void editConfiguration(AppStore& store, const std::function<void(settings::AppConfiguration&)>& change) {
    settings::AppConfiguration next = store.settings().configuration;
    change(next);
    if (next == store.settings().configuration) return;
    store.updateConfiguration(next);
}

template <class T>
void setField(AppStore& store, T settings::AppConfiguration::*field, T value) {
    editConfiguration(store, [&](settings::AppConfiguration& c) { c.*field = std::move(value); });
}

}  // namespace korvix_app::store
