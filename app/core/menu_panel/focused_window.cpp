/*
 * Builds the tiles and width control for the focused window and turns presses into engine
 * commands. tiles settles what can be pressed from the target and the busy flag; press and
 * chooseWidth then start a store task that sends the command. The tasks carry the window's id,
 * taken at the press, so a later change of focus does not redirect them.
 */
#include "app/core/menu_panel/focused_window.h"

#include "app/core/localization/localizer.h"
#include "app/core/menu_panel/panel_tasks.h"
#include "app/core/store/app_store.h"

namespace korvix_app::menu_panel {

using localization::L;

std::string WindowTile::tooltip() const { return title + " \u2014 " + help; }

std::vector<WindowTile> FocusedWindow::tiles(const engine_link::WindowTarget& target, bool busy) {
    const bool floating = target.floating;
    // The values are positional: id, glyph, title, help, selected, needsStrip, dismisses, action.
    // The disabled flag is left at its default and set in the loop below.
    std::vector<WindowTile> tiles = {
        {"float", "floatWindow", L("Float"),
         floating ? L("Put back in the strip") : L("Let it float above the strip"), floating, false, false,
         "toggle-floating"},
        {"full-width", "fullWidth", L("Full width"), L("Make it as wide as the display, or put it back"), false,
         true, false, "full-width"},
        {"stack", "stack", L("Stack"), L("Stack it with its neighbour"), false, true, false, "stack"},
        {"unstack", "unstack", L("Unstack"), L("Take it out of its stack"), false, true, false, "unstack"},
        {"tabs", "tabs", L("Tabs"), L("Show its group as tabs, or as a stack"), false, true, false, "toggle-tabs"},
        {"fullscreen", "fullScreen", L("Full screen"), L("Enter Full Screen"), false, false, true,
         "toggle-native-fullscreen"},
        {"minimize", "minimize", L("Minimize"), L("Minimize"), false, false, true, "minimize"},
        {"center", "center", L("Center"), L("Center it on the screen"), false, true, false, "center"},
    };
    // For a floating window in an idle store, full width, stack, unstack, tabs and center are
    // disabled, while float, full screen and minimize stay available.
    for (auto& tile : tiles) tile.disabled = busy || (tile.needsStrip && floating);
    return tiles;
}

std::optional<engine_link::WidthPreset> FocusedWindow::widthSelection(const engine_link::WindowTarget& target) {
    return engine_link::WidthPresets::matching(target.sizeRatio);
}

std::string FocusedWindow::widthTitle(engine_link::WidthPreset preset) {
    switch (preset) {
        case engine_link::WidthPreset::half: return L("Half");
        case engine_link::WidthPreset::twoThirds: return L("Two thirds");
        case engine_link::WidthPreset::full: return L("Full");
    }
    // Reached for a value that no case names, which gets an empty title.
    return {};
}

std::string FocusedWindow::widthLabel(bool vertical) { return vertical ? L("Height") : L("Width"); }

void FocusedWindow::press(store::AppStore& store, const engine_link::WindowTarget& target, const WindowTile& tile,
                          const std::function<void()>& dismiss) {
    if (tile.disabled) return;
    // The panel closes before the command is started. An empty callback is allowed and skipped.
    if (tile.dismisses && dismiss) dismiss();
    // The id and action are copied, so the task holds no reference to target or tile, and the
    // store is passed weakly so that a pending task doesn't keep it alive.
    startStoreTask(store.weak_from_this(), [window = target.id, action = tile.action](store::AppStore& s) {
        return ignoring(s.commandForWindow(window, action));
    });
}

void FocusedWindow::chooseWidth(store::AppStore& store, const engine_link::WindowTarget& target,
                                std::optional<engine_link::WidthPreset> preset) {
    // An absent preset means no segment was chosen, so nothing is sent.
    if (!preset) return;
    const double ratio = engine_link::WidthPresets::rawValue(*preset);
    startStoreTask(store.weak_from_this(), [window = target.id, ratio](store::AppStore& s) {
        korvix::json::Object args;
        args.set("ratio", korvix::json::Value(ratio));
        return ignoring(s.commandForWindow(window, "resize", std::move(args)));
    });
}

}  // namespace korvix_app::menu_panel
