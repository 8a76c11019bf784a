#pragma once
// Screens for the overlay tests: a main screen with a menu bar and a Dock,
// and optionally a second one to its right.

#include <vector>

#include "app/core/ports/screens_port.h"

namespace korvix_ui::overlays {

class FakeScreens final : public korvix_app::ports::ScreensPort {
public:
    static korvix_app::ports::Screen main() { return {1, "Built-in", {0, 0, 1440, 900}, {0, 70, 1440, 805}, 2}; }
    static korvix_app::ports::Screen right() {
        return {2, "Studio", {1440, 0, 1920, 1080}, {1440, 0, 1920, 1055}, 2};
    }

    std::vector<korvix_app::ports::Screen> list{main()};
    korvix_app::geometry::Point pointer;

    std::vector<korvix_app::ports::Screen> screens() override { return list; }
    korvix_app::ports::OnlineDisplays onlineDisplayList() override { return {}; }
    korvix_app::geometry::Point mouseLocation() override { return pointer; }
};

}  // namespace korvix_ui::overlays
