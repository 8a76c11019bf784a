#pragma once
// Every call a client's ports make over the daemon's socket, one line each, by
// port (the accessor of SimPorts) and method of that port's Sim class:
//   CALL(port, method)  a port call the client forwards as it is: the client's
//                       wire port gets the override, the daemon the entry;
//   STEP(port, method)  a call the client's own code sends (the desktop's half
//                       of a call that takes callbacks, or a call with work on
//                       the client's side too): only the daemon's entry is made.
// On the wire a call is named "port.method" (for example
// "accessibility.copy_attribute_value"). A port call on neither list leaves the
// client's wire port abstract, so it does not build.

#include <string_view>
#include <tuple>

#include "sim/sim_ports.h"

#define KORVIX_SIM_ACCESSIBILITY_CALLS(CALL, STEP)       \
    CALL(accessibility, is_process_trusted)              \
    CALL(accessibility, is_process_trusted_with_options) \
    CALL(accessibility, create_system_wide)              \
    CALL(accessibility, create_application)              \
    CALL(accessibility, set_messaging_timeout)           \
    CALL(accessibility, copy_attribute_value)            \
    CALL(accessibility, set_attribute_value)             \
    CALL(accessibility, is_attribute_settable)           \
    CALL(accessibility, perform_action)                  \
    CALL(accessibility, element_pid)                     \
    CALL(accessibility, window_id)                       \
    CALL(accessibility, create_with_remote_token)        \
    CALL(accessibility, observer_remove_notification)    \
    CALL(accessibility, observer_run_loop_source)        \
    CALL(accessibility, observer_release)                \
    STEP(accessibility, observer_create_with_token)      \
    STEP(accessibility, observer_add_notification_with_token)

#define KORVIX_SIM_WINDOW_SERVER_CALLS(CALL, STEP)               \
    CALL(window_server, main_connection_id)                      \
    CALL(window_server, connection_for_psn)                      \
    CALL(window_server, space_management_mode)                   \
    CALL(window_server, space_type)                              \
    CALL(window_server, copy_managed_display_spaces)             \
    CALL(window_server, managed_display_current_space)           \
    CALL(window_server, copy_active_menu_bar_display_identifier) \
    CALL(window_server, display_menubar_height)                  \
    CALL(window_server, copy_windows_with_options_and_tags)      \
    CALL(window_server, query_windows)                           \
    CALL(window_server, has_corner_radii)                        \
    CALL(window_server, copy_corner_radii)                       \
    CALL(window_server, copy_associated_windows)                 \
    CALL(window_server, find_window_and_owner)                   \
    CALL(window_server, window_is_ordered_in)                    \
    CALL(window_server, current_cursor_location)                 \
    CALL(window_server, set_window_list_brightness)              \
    CALL(window_server, front_process)                           \
    CALL(window_server, set_front_process_with_options)          \
    CALL(window_server, post_event_record_to)                    \
    CALL(window_server, copy_window_list_info)                   \
    STEP(window_server, register_connection_notify_proc_with_token)

#define KORVIX_SIM_DISPLAYS_CALLS(CALL, STEP)                    \
    CALL(displays, active_display_list)                          \
    CALL(displays, display_bounds)                               \
    CALL(displays, create_uuid_from_display_id)                  \
    CALL(displays, display_id_from_uuid)                         \
    CALL(displays, set_local_events_suppression_interval)        \
    CALL(displays, warp_mouse_cursor_position)                   \
    CALL(displays, associate_mouse_and_cursor_position)          \
    CALL(displays, screens)                                      \
    STEP(displays, register_reconfiguration_callback_with_token) \
    STEP(displays, remove_reconfiguration_callback_with_token)

#define KORVIX_SIM_INPUT_TAP_CALLS(CALL, STEP) \
    CALL(input_tap, tap_enable)                \
    CALL(input_tap, tap_is_enabled)            \
    CALL(input_tap, port_is_valid)             \
    CALL(input_tap, port_invalidate)           \
    CALL(input_tap, create_run_loop_source)    \
    CALL(input_tap, tap_release)               \
    CALL(input_tap, convert_to_gesture)        \
    STEP(input_tap, tap_create_with_token)     \
    STEP(input_tap, tap_verdict)

#define KORVIX_SIM_PROCESSES_CALLS(CALL, STEP)                    \
    CALL(processes, next_process)                                 \
    CALL(processes, process_pid)                                  \
    CALL(processes, copy_process_name)                            \
    CALL(processes, event_psn_parameter)                          \
    CALL(processes, running_application)                          \
    CALL(processes, running_applications_with_bundle_identifier)  \
    STEP(processes, install_application_event_handler_with_token) \
    STEP(processes, remove_event_handler)                         \
    STEP(processes, add_kvo_observer_with_token)                  \
    STEP(processes, remove_kvo_observer_with_token)

#define KORVIX_SIM_WORKSPACE_CALLS(CALL, STEP) \
    CALL(workspace, user_default_string)       \
    CALL(workspace, operating_system_version)  \
    CALL(workspace, low_power_mode_enabled)    \
    STEP(workspace, add_observer_with_token)   \
    STEP(workspace, remove_observer_with_token)

#define KORVIX_SIM_RUN_LOOP_CALLS(CALL, STEP) \
    CALL(run_loop, set_activation_policy)     \
    CALL(run_loop, finish_launching)          \
    CALL(run_loop, send_event)                \
    CALL(run_loop, update_windows)            \
    CALL(run_loop, make_other_event)          \
    STEP(run_loop, add_source)                \
    STEP(run_loop, remove_source)             \
    STEP(run_loop, invalidate_source)

#define KORVIX_SIM_UI_CALLS(CALL, STEP)       \
    CALL(ui, status_item_create)              \
    CALL(ui, status_bar_thickness)            \
    CALL(ui, status_item_set_visible)         \
    CALL(ui, status_item_has_button)          \
    CALL(ui, status_item_set_image)           \
    CALL(ui, status_item_set_image_position)  \
    CALL(ui, status_item_set_tool_tip)        \
    CALL(ui, status_item_set_length)          \
    CALL(ui, status_item_set_menu)            \
    CALL(ui, status_item_backing_scale)       \
    CALL(ui, menu_create)                     \
    CALL(ui, menu_set_autoenables_items)      \
    CALL(ui, menu_remove_all_items)           \
    CALL(ui, menu_item_set_enabled)           \
    CALL(ui, menu_item_set_state)             \
    CALL(ui, system_symbol_size)              \
    CALL(ui, measure_text)                    \
    CALL(ui, window_create)                   \
    CALL(ui, window_set_opaque)               \
    CALL(ui, window_set_background_color)     \
    CALL(ui, window_set_ignores_mouse_events) \
    CALL(ui, window_set_has_shadow)           \
    CALL(ui, window_set_level)                \
    CALL(ui, window_set_collection_behavior)  \
    CALL(ui, window_set_content_view)         \
    CALL(ui, window_set_frame)                \
    CALL(ui, window_order_front)              \
    CALL(ui, window_order_out)                \
    CALL(ui, window_release)                  \
    CALL(ui, pasteboard_clear_contents)       \
    CALL(ui, pasteboard_set_string)           \
    CALL(ui, run_modal_alert)                 \
    CALL(ui, activate_application)            \
    CALL(ui, spawn_tool)                      \
    STEP(ui, menu_add_item_with_token)

// Every list; the clock's calls never leave the client.
#define KORVIX_SIM_WIRE_CALLS(CALL, STEP)      \
    KORVIX_SIM_ACCESSIBILITY_CALLS(CALL, STEP) \
    KORVIX_SIM_WINDOW_SERVER_CALLS(CALL, STEP) \
    KORVIX_SIM_DISPLAYS_CALLS(CALL, STEP)      \
    KORVIX_SIM_INPUT_TAP_CALLS(CALL, STEP)     \
    KORVIX_SIM_PROCESSES_CALLS(CALL, STEP)     \
    KORVIX_SIM_WORKSPACE_CALLS(CALL, STEP)     \
    KORVIX_SIM_RUN_LOOP_CALLS(CALL, STEP)      \
    KORVIX_SIM_UI_CALLS(CALL, STEP)

namespace korvix::sim::wire {

// The Sim class behind an accessor of SimPorts: SimAccessibility for
// &SimPorts::accessibility.
template <class>
struct accessor_traits;
template <class Port>
struct accessor_traits<Port& (SimPorts::*)()> {
    using port = Port;
};
template <auto Accessor>
using sim_port_t = typename accessor_traits<decltype(Accessor)>::port;

// The result, arguments and function type of a method of a Sim class.
template <class>
struct method_traits;
template <class C, class R, class... A>
struct method_traits<R (C::*)(A...)> {
    using owner = C;
    using result = R;
    using arguments = std::tuple<A...>;
    using signature = R(A...);
};
template <auto Method>
using method_result_t = typename method_traits<decltype(Method)>::result;

// The name a call travels under; empty for a method that is on no list.
template <auto Method>
inline constexpr std::string_view wire_name{};

#define KORVIX_SIM_WIRE_NAME(port, method)                                              \
    template <>                                                                         \
    inline constexpr std::string_view wire_name<&sim_port_t<&SimPorts::port>::method> = \
        #port "." #method;
KORVIX_SIM_WIRE_CALLS(KORVIX_SIM_WIRE_NAME, KORVIX_SIM_WIRE_NAME)
#undef KORVIX_SIM_WIRE_NAME

}  // namespace korvix::sim::wire
