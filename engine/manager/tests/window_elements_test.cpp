// Which window an application's accessibility element stands for, as its
// observed windows told it: what is remembered, what is forgotten, and an
// element number passed on to a newer window.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/manager/window_elements.h"

namespace korvix_engine::manager::app {
namespace {

using Kind = macos::AxElement::Kind;

// The default process is 42; the first case asks for the same element number under 43 to show that
// the process is part of the identity.
macos::AxElement window_element(std::uint64_t number, macos::Pid pid = 42) { return {Kind::Window, pid, number}; }

TEST(WindowElements, AnElementNamesTheWindowThatLastRegisteredItAndNothingElse) {
    using Named = std::vector<std::pair<macos::AxElement, macos::WindowId>>;
    // Each case plays a history and then lists elements with the window expected for them, where 0
    // stands for no window.
    const struct {
        std::string what;
        std::function<void(WindowElements&)> history;
        Named named;
    } cases[] = {
        {"registered",
         [](WindowElements& w) { w.remember(window_element(7), 100); },
         {{window_element(7), 100}, {window_element(7, 43), 0}, {{Kind::Other, 42, 7}, 0}, {window_element(8), 0}}},
        {"let go of",
         [](WindowElements& w) {
             w.remember(window_element(7), 100);
             w.forget(100);
         },
         {{window_element(7), 0}}},
        {"registered again with a new element",
         [](WindowElements& w) {
             // Window 100 takes a new element, so its old element 7 must stop naming it.
             w.remember(window_element(7), 100);
             w.remember(window_element(8), 100);
         },
         {{window_element(7), 0}, {window_element(8), 100}}},
        {"a number passed on to a newer window, the older one let go of",
         [](WindowElements& w) {
             // Element 7 now belongs to window 200. Forgetting window 100 must not remove an entry
             // that has changed hands.
             w.remember(window_element(7), 100);
             w.remember(window_element(7), 200);
             w.forget(100);
         },
         {{window_element(7), 200}}},
        {"a number passed on to a newer window, that one let go of",
         [](WindowElements& w) {
             // Forgetting the newer window leaves element 7 with no window; it does not fall back
             // to window 100.
             w.remember(window_element(7), 100);
             w.remember(window_element(7), 200);
             w.forget(200);
         },
         {{window_element(7), 0}}},
        {"window id 0", [](WindowElements& w) { w.remember(window_element(7), 0); }, {{window_element(7), 0}}},
    };
    for (const auto& c : cases) {
        // A fresh object for each case, so no history leaks into the next.
        WindowElements windows;
        c.history(windows);
        for (const auto& [element, window] : c.named)
            EXPECT_EQ(windows.window_of(element), window) << c.what << ", element " << element.element_id;
    }
}

}  // namespace
}  // namespace korvix_engine::manager::app
