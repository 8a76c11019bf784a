/*
 * Gives all copies of a Config handle one shared cell and answers each option query from it. An
 * accessor passes a lambda to read, which takes the current snapshot, wraps it in an OptionView
 * and returns the lambda's result; the fallback and clamping rules are in OptionView. Two accessor
 * calls may straddle a replace and see different configurations, so code that needs several
 * matching values should take one snapshot() and read them all from that.
 */
#include "engine/core/option_handle.h"

#include "engine/core/snapshot_cell.h"

namespace korvix_engine::config {

// Readers load without a lock; a reload swaps the whole snapshot in.
struct Config::Cell {
    explicit Cell(InnerConfig inner) : current(std::move(inner)) {}
    core::SnapshotCell<InnerConfig> current;
};

// The cell is created here once; copying the Config afterwards copies only the shared_ptr, which
// is why a replace through one copy shows in the others.
Config::Config(InnerConfig inner) : cell_(std::make_shared<Cell>(std::move(inner))) {}

// Hands out shared ownership, so a later replace cannot free the configuration under a caller
// still reading it.
std::shared_ptr<const InnerConfig> Config::snapshot() const { return cell_->current.load(); }

// Const because it changes the shared cell, not the handle's pointer. The new configuration
// replaces the old one whole: nothing is merged, so a table absent from inner is unset afterwards.
void Config::replace(InnerConfig inner) const { cell_->current.store(std::move(inner)); }

// Returns a copy, as the accessors below do: read drops its snapshot on return, and a reference
// into it could dangle after a replace.
MainOptions Config::options() const {
    return read([](OptionView v) { return v.options(); });
}
CenterMode Config::center_mode() const {
    return read([](OptionView v) { return v.center_mode(); });
}
Color Config::border_color() const {
    return read([](OptionView v) { return v.border_color(); });
}
double Config::border_width() const {
    return read([](OptionView v) { return v.border_width(); });
}
double Config::border_opacity() const {
    return read([](OptionView v) { return v.border_opacity(); });
}
// Capturing by reference works here and below because read runs the lambda before it returns,
// while the arguments are still alive.
BorderRadiusSetting Config::border_radius_setting(unsigned macos_major_version) const {
    return read([&](OptionView v) { return v.border_radius_setting(macos_major_version); });
}
EdgePadding Config::padding() const {
    return read([](OptionView v) { return v.padding(); });
}
std::uint16_t Config::sliver_width() const {
    return read([](OptionView v) { return v.sliver_width(); });
}
double Config::animation_speed() const {
    return read([](OptionView v) { return v.animation_speed(); });
}
double Config::window_hidden_ratio() const {
    return read([](OptionView v) { return v.window_hidden_ratio(); });
}
std::optional<double> Config::new_window_width_ratio() const {
    return read([](OptionView v) { return v.new_window_width_ratio(); });
}
bool Config::window_resize_cycle() const {
    return read([](OptionView v) { return v.window_resize_cycle(); });
}
bool Config::virtual_workspace_animations() const {
    return read([](OptionView v) { return v.virtual_workspace_animations(); });
}
bool Config::create_virtual_workspace_automatically() const {
    return read([](OptionView v) { return v.create_virtual_workspace_automatically(); });
}
std::optional<std::uint16_t> Config::menubar_height() const {
    return read([](OptionView v) { return v.menubar_height(); });
}
std::optional<ModifierMask> Config::mouse_resize_modifier() const {
    return read([](OptionView v) { return v.mouse_resize_modifier(); });
}
std::vector<double> Config::preset_stack_heights() const {
    return read([](OptionView v) { return v.preset_stack_heights(); });
}
bool Config::continuous_swipe() const {
    return read([](OptionView v) { return v.continuous_swipe(); });
}
bool Config::swipe_gesture_vertical() const {
    return read([](OptionView v) { return v.swipe_gesture_vertical(); });
}
bool Config::scroll_window_step() const {
    return read([](OptionView v) { return v.scroll_window_step(); });
}
bool Config::workspace_popup_status() const {
    return read([](OptionView v) { return v.workspace_popup_status(); });
}
std::vector<Color> Config::menubar_colors() const {
    return read([](OptionView v) { return v.menubar_colors(); });
}
Color Config::dim_color() const {
    return read([](OptionView v) { return v.dim_color(); });
}
std::optional<float> Config::dim_opacity(bool dark_appearance) const {
    return read([&](OptionView v) { return v.dim_opacity(dark_appearance); });
}
std::vector<WindowParams> Config::find_window_params(std::string_view title, std::string_view bundle_id,
                                                     std::optional<std::string_view> role,
                                                     std::optional<std::string_view> subrole) const {
    return read([&](OptionView v) { return v.find_window_params(title, bundle_id, role, subrole); });
}
bool Config::bundle_has_window_params(std::optional<std::string_view> bundle_id) const {
    return read([&](OptionView v) { return v.bundle_has_window_params(bundle_id); });
}

}  // namespace korvix_engine::config
