#pragma once
// The observable models' one rule: a field takes a new value and announces it
// only when the value differs, so views redraw for real changes only.

#include <utility>

#include "app/core/signals/signal.h"

namespace korvix_app::signals {

// True when the field changed (and `changed` announced `name`).
template <class T, class U, class Field>
bool assignIfChanged(T& field, U&& value, Field name, const Signal<Field>& changed) {
    if (field == value) return false;
    field = std::forward<U>(value);
    changed.emit(name);
    return true;
}

}  // namespace korvix_app::signals
