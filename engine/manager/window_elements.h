#pragma once
// The windows an application's accessibility elements stand for, as the
// application's observed windows told them. A move, resize or focus
// notification about one of them then names its window without a window-id
// round trip to the application (each echo of the engine's own writes would
// cost one). An entry lives from the window's registration until the window
// is let go of or its element is destroyed: a dead element's number may be
// given to another window later. Written by whoever registers windows, read by
// the observer callback on the main thread.

#include <cstdint>
#include <mutex>
#include <unordered_map>

#include "engine/manager/macos_alias.h"
#include "engine/platform/macos/accessibility_port.h"

namespace korvix_engine::manager::app {

class WindowElements {
public:
    // `element` stands for `window` from now on (a window has one element).
    void remember(const macos::AxElement& element, macos::WindowId window);
    void forget(macos::WindowId window);
    // The window `element` stands for; 0 when it is no known window's.
    macos::WindowId window_of(const macos::AxElement& element) const;

private:
    mutable std::mutex mutex_;
    std::unordered_map<std::uint64_t, macos::WindowId> window_by_element_;
    std::unordered_map<macos::WindowId, macos::AxElement> element_by_window_;
};

}  // namespace korvix_engine::manager::app
