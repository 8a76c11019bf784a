#pragma once
// The panel's section for the window the user works with: the eight action
// tiles, which of them can be pressed now, what a press sends, and the width
// control. A press acts on the window that was shown when it was pressed,
// even when another window became the target while the store was busy.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/engine_link/window_target.h"

namespace korvix_app::store {
class AppStore;
}

namespace korvix_app::menu_panel {

struct WindowTile {
    std::string id;  // "popover.window." + id identifies it
    std::string glyph;  // the glyph kind's name
    std::string title;
    std::string help;
    bool selected = false;
    bool needsStrip = false;  // only for a window in the strip
    bool dismisses = false;  // the panel closes first
    std::string action;  // the engine action
    bool disabled = false;
    friend bool operator==(const WindowTile&, const WindowTile&) = default;

    // The tooltip: title, an em dash, the help text.
    std::string tooltip() const;
};

struct FocusedWindow {
    static std::vector<WindowTile> tiles(const engine_link::WindowTarget& target, bool busy);
    // The segment shown selected: the preset within 0.03 of the column's ratio.
    static std::optional<engine_link::WidthPreset> widthSelection(const engine_link::WindowTarget& target);
    static std::string widthTitle(engine_link::WidthPreset preset);
    // "Height" for a vertical strip, else "Width".
    static std::string widthLabel(bool vertical);
    // The width control shows for a window in the strip.
    static bool showsWidth(const engine_link::WindowTarget& target) { return !target.floating; }

    // Closes the panel first when the tile says so, then sends the tile's
    // action for the target's window; nothing for a disabled tile.
    static void press(store::AppStore& store, const engine_link::WindowTarget& target, const WindowTile& tile,
                      const std::function<void()>& dismiss);
    // Sends "resize" with the preset's ratio for the target's window.
    static void chooseWidth(store::AppStore& store, const engine_link::WindowTarget& target,
                            std::optional<engine_link::WidthPreset> preset);
};

}  // namespace korvix_app::menu_panel
