#pragma once
// Every SimDesktop call a client's ports make, by name: the daemon answers exactly
// these. A port call missing here answers "unknown call" over the wire.

#define KORVIX_SIM_DESKTOP_METHODS(X)                                                            \
    X(ax_is_process_trusted) X(ax_is_process_trusted_with_options) X(ax_create_system_wide)     \
    X(ax_create_application) X(ax_set_messaging_timeout) X(ax_copy_attribute_value)             \
    X(ax_set_attribute_value) X(ax_is_attribute_settable) X(ax_perform_action)                  \
    X(ax_element_pid) X(ax_window_id) X(ax_create_with_remote_token) X(ax_observer_create)      \
    X(ax_observer_add_notification) X(ax_observer_remove_notification)                          \
    X(ax_observer_run_loop_source) X(ax_observer_release)                                       \
    X(ws_main_connection_id) X(ws_connection_for_psn) X(ws_space_management_mode)               \
    X(ws_register_connection_notify_proc) X(ws_space_type) X(ws_copy_managed_display_spaces)    \
    X(ws_managed_display_current_space) X(ws_copy_active_menu_bar_display_identifier)           \
    X(ws_display_menubar_height) X(ws_copy_windows_with_options_and_tags) X(ws_query_windows)   \
    X(ws_has_corner_radii) X(ws_copy_corner_radii) X(ws_copy_associated_windows)                \
    X(ws_find_window_and_owner) X(ws_window_is_ordered_in) X(ws_current_cursor_location)        \
    X(ws_set_window_list_brightness) X(ws_front_process) X(ws_set_front_process_with_options)   \
    X(ws_post_event_record_to) X(ws_copy_window_list_info)                                      \
    X(dp_active_display_list) X(dp_display_bounds) X(dp_create_uuid_from_display_id)            \
    X(dp_display_id_from_uuid) X(dp_register_reconfiguration_callback)                          \
    X(dp_remove_reconfiguration_callback) X(dp_set_local_events_suppression_interval)           \
    X(dp_warp_mouse_cursor_position) X(dp_associate_mouse_and_cursor_position) X(dp_screens)    \
    X(tap_create) X(tap_enable) X(tap_is_enabled) X(tap_port_is_valid) X(tap_port_invalidate)   \
    X(tap_create_run_loop_source) X(tap_release) X(tap_convert_to_gesture) X(tap_verdict)       \
    X(pr_next_process) X(pr_process_pid) X(pr_copy_process_name)                                \
    X(pr_install_application_event_handler) X(pr_remove_event_handler)                         \
    X(pr_running_application) X(pr_running_applications_with_bundle_identifier)                 \
    X(pr_add_kvo_observer) X(pr_remove_kvo_observer)                                            \
    X(wk_add_observer) X(wk_remove_observer) X(wk_user_default_string)                          \
    X(wk_operating_system_version) X(wk_low_power_mode_enabled)                                 \
    X(rl_set_activation_policy) X(rl_finish_launching) X(rl_send_event) X(rl_update_windows)    \
    X(rl_make_other_event) X(rl_add_source) X(rl_remove_source) X(rl_invalidate_source)         \
    X(ui_status_item_create) X(ui_status_bar_thickness) X(ui_status_item_set_visible)           \
    X(ui_status_item_has_button) X(ui_status_item_set_image) X(ui_status_item_set_image_position) \
    X(ui_status_item_set_tool_tip) X(ui_status_item_set_length) X(ui_status_item_set_menu)      \
    X(ui_status_item_backing_scale) X(ui_menu_create) X(ui_menu_set_autoenables_items)          \
    X(ui_menu_remove_all_items) X(ui_menu_add_item) X(ui_menu_item_set_enabled)                 \
    X(ui_menu_item_set_state) X(ui_system_symbol_size) X(ui_measure_text) X(ui_window_create)   \
    X(ui_window_set_opaque) X(ui_window_set_background_color)                                   \
    X(ui_window_set_ignores_mouse_events) X(ui_window_set_has_shadow) X(ui_window_set_level)    \
    X(ui_window_set_collection_behavior) X(ui_window_set_content_view) X(ui_window_set_frame)   \
    X(ui_window_order_front) X(ui_window_order_out) X(ui_window_release)                        \
    X(ui_pasteboard_clear_contents) X(ui_pasteboard_set_string) X(ui_run_modal_alert)           \
    X(ui_activate_application) X(ui_spawn_tool)
