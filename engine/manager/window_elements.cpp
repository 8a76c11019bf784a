/*
 * Ties accessibility elements to window ids with two maps that mirror each other under one mutex,
 * so every change has to touch both.
 */
#include "engine/manager/window_elements.h"

namespace korvix_engine::manager::app {

void WindowElements::remember(const macos::AxElement& element, macos::WindowId window) {
    if (element.kind != macos::AxElement::Kind::Window || window == 0) return;
    std::lock_guard lock(mutex_);
    auto [known, fresh] = element_by_window_.try_emplace(window, element);
    if (!fresh) {
        // A window registered again with a new element must lose its old number here. If window 7
        // moves from number 3 to 5, a leftover 3 would still lead to 7.
        window_by_element_.erase(known->second.element_id);
        known->second = element;
    }
    // An element number another window held is the newer window's now.
    if (auto held = window_by_element_.find(element.element_id);
        held != window_by_element_.end() && held->second != window)
        element_by_window_.erase(held->second);
    window_by_element_.insert_or_assign(element.element_id, window);
}

void WindowElements::forget(macos::WindowId window) {
    std::lock_guard lock(mutex_);
    const auto known = element_by_window_.find(window);
    // Forgetting an unknown window, or the same one twice, does nothing.
    if (known == element_by_window_.end()) return;
    window_by_element_.erase(known->second.element_id);
    element_by_window_.erase(known);
}

macos::WindowId WindowElements::window_of(const macos::AxElement& element) const {
    if (element.kind != macos::AxElement::Kind::Window) return 0;
    std::lock_guard lock(mutex_);
    const auto found = window_by_element_.find(element.element_id);
    if (found == window_by_element_.end()) return 0;
    // Same number, another process's element: not ours to name.
    const auto known = element_by_window_.find(found->second);
    // The full element is compared, since the lookup above went by number alone.
    return known != element_by_window_.end() && known->second == element ? found->second : 0;
}

}  // namespace korvix_engine::manager::app
