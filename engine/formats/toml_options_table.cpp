/*
 * Reads the general settings into MainOptions from one long list that ties key names to readers
 * and members. read_main_options prepares a record that already holds the two preset lists, and
 * read_record then writes over it only what the text gives. The first value that its reader
 * refuses ends the whole read with that error.
 */
#include "engine/formats/toml_options_table.h"

#include "engine/formats/toml_config_values.h"

namespace korvix_engine::formats {
namespace {

using config::MainOptions;

// Row order matters as well as the names, because the array form assigns by position: element 0 is
// focus_follows_mouse, and a row inserted in the middle shifts every later element. In a table, a
// key without a row here is skipped silently. The reader must suit the member's type, since store
// assigns with ordinary conversions and could narrow a value unnoticed. The reader also sets what
// is accepted: animation_speed = 50 is fine for read_f64, but sliver_width = 10.0 is refused by
// read_u16.
constexpr TomlKey<MainOptions> kMainKeys[] = {
    {"focus_follows_mouse", read_into<&MainOptions::focus_follows_mouse, read_bool>},
    {"mouse_follows_focus", read_into<&MainOptions::mouse_follows_focus, read_bool>},
    {"horizontal_mouse_warp", read_into<&MainOptions::horizontal_mouse_warp, read_i16>},
    {"horizontal_mouse_warp_offset", read_into<&MainOptions::horizontal_mouse_warp_offset, read_i32>},
    {"preset_column_widths", read_into<&MainOptions::preset_column_widths, read_f64_list>},
    {"preset_stack_heights", read_into<&MainOptions::preset_stack_heights, read_f64_list>},
    {"animation_speed", read_into<&MainOptions::animation_speed, read_f64>},
    {"auto_center", read_into<&MainOptions::auto_center, read_bool>},
    {"center_mode", read_into<&MainOptions::center_mode, read_center_mode>},
    {"sliver_height", read_into<&MainOptions::sliver_height, read_f64>},
    {"sliver_width", read_into<&MainOptions::sliver_width, read_u16>},
    {"padding_top", read_into<&MainOptions::padding_top, read_u16>},
    {"padding_bottom", read_into<&MainOptions::padding_bottom, read_u16>},
    {"padding_left", read_into<&MainOptions::padding_left, read_u16>},
    {"padding_right", read_into<&MainOptions::padding_right, read_u16>},
    {"dim_inactive_windows", read_into<&MainOptions::dim_inactive_windows, read_f32>},
    {"dim_inactive_color", read_into<&MainOptions::dim_inactive_color, read_string>},
    {"border_active_window", read_into<&MainOptions::border_active_window, read_bool>},
    {"border_color", read_into<&MainOptions::border_color, read_string>},
    {"border_opacity", read_into<&MainOptions::border_opacity, read_f64>},
    {"border_width", read_into<&MainOptions::border_width, read_f64>},
    {"border_radius", read_into<&MainOptions::border_radius, read_border_radius>},
    {"swipe_gesture_fingers", read_into<&MainOptions::swipe_gesture_fingers, read_u64>},
    {"swipe_gesture_direction", read_into<&MainOptions::swipe_gesture_direction, read_swipe_direction>},
    {"continuous_swipe", read_into<&MainOptions::continuous_swipe, read_bool>},
    {"swipe_sensitivity", read_into<&MainOptions::swipe_sensitivity, read_f64>},
    {"swipe_deceleration", read_into<&MainOptions::swipe_deceleration, read_f64>},
    {"mouse_resize_modifier", read_into<&MainOptions::mouse_resize_modifier, read_modifier_mask>},
    {"menubar_height", read_into<&MainOptions::menubar_height, read_u16>},
    {"window_hidden_ratio", read_into<&MainOptions::window_hidden_ratio, read_f64>},
    {"window_resize_cycle", read_into<&MainOptions::window_resize_cycle, read_bool>},
    {"new_window_width_ratio", read_into<&MainOptions::new_window_width_ratio, read_f64>},
    {"reap_empty_workspaces", read_into<&MainOptions::reap_empty_workspaces, read_bool>},
    {"disable_native_tabs", read_into<&MainOptions::disable_native_tabs, read_bool>},
    {"virtual_workspace_animations", read_into<&MainOptions::virtual_workspace_animations, read_bool>},
    {"insert_windows_mid_strip", read_into<&MainOptions::insert_windows_mid_strip, read_bool>},
    {"create_virtual_workspace_automatically",
     read_into<&MainOptions::create_virtual_workspace_automatically, read_bool>},
};
// The required count follows the list's size, so an array must give a value for every row;
// elements past the last row are ignored.
constexpr TomlRecord<MainOptions> kMainRecord{"MainOptions", kMainKeys, std::size(kMainKeys)};

}  // namespace

TomlRead<MainOptions> read_main_options(const TomlField& field) {
    MainOptions defaults;
    // Both lists must be set before the read, because read_record leaves members alone when their
    // keys do not occur. A list in the text replaces the default as a whole and is not merged with
    // it.
    defaults.preset_column_widths = MainOptions::kDefaultColumnWidths;
    defaults.preset_stack_heights = MainOptions::kDefaultStackHeights;
    return read_record(field, kMainRecord, std::move(defaults));
}

}  // namespace korvix_engine::formats
