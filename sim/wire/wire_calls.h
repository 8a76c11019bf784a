/*
 * Keeps the port calls as macro lists and turns each entry, at compile time, into the name it has
 * on the wire. A list does nothing by itself: whoever expands it passes two macros, and each entry
 * goes through the first or the second, so different pieces of code can be made from the same
 * lines. The traits after the lists take member pointers apart, from an accessor of SimPorts to
 * the class it returns and from a method to its result and arguments. The last macro puts both
 * together and specialises wire_name for every entry. Code that looks up a name must include this
 * header first, or it has no specialisation to find.
 */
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

// Creating an observer and adding a notification are STEPs, since a callback has to become a token
// first. Removing a notification and releasing the observer need no such work and are forwarded.
// Every line but the last must end in a backslash, or the list is cut short there.
#define KORVIX_SIM_ACCESSIBILITY_CALLS(CALL, STEP)       \
    CALL(accessibility, is_process_trusted)              \
    CALL(accessibility, is_process_trusted_with_options) \
    CALL(accessibility, create_system_wide)              \
    CALL(accessibility, create_application)              \
    CALL(accessibility, set_messaging_timeout)           \
    CALL(accessibility, copy_attribute_value)            \
    CALL(accessibility, copy_multiple_attribute_values)  \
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

// The notify procedure is the only STEP, and the list has no entry that takes it back: once
// registered, it cannot be removed over the wire.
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

// Both halves of the reconfiguration callback are STEPs, unlike the accessibility observer's
// removal: the client has to find the token for the callback it is given before it can ask for the
// removal.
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

// tap_verdict is the client's answer about an event and has its counterpart in ClientSide::Desk,
// where a desk with taps sends it and one without taps leaves it empty.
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

// What makes an entry a STEP is who sends it, not its name: remove_event_handler has no token in
// its name, yet no override is generated for it and the client's port must write one.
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

// Not to be confused with app_workspace below. The port is part of the name on the wire, so two
// ports may have methods of the same name without a clash.
#define KORVIX_SIM_WORKSPACE_CALLS(CALL, STEP) \
    CALL(workspace, user_default_string)       \
    CALL(workspace, operating_system_version)  \
    CALL(workspace, low_power_mode_enabled)    \
    STEP(workspace, add_observer_with_token)   \
    STEP(workspace, remove_observer_with_token)

// The three calls on sources carry no token in their names but are STEPs all the same, so their
// overrides have to be written by hand on the client. The others get theirs from this list.
#define KORVIX_SIM_RUN_LOOP_CALLS(CALL, STEP) \
    CALL(run_loop, set_activation_policy)     \
    CALL(run_loop, finish_launching)          \
    CALL(run_loop, send_event)                \
    CALL(run_loop, update_windows)            \
    CALL(run_loop, make_other_event)          \
    STEP(run_loop, add_source)                \
    STEP(run_loop, remove_source)             \
    STEP(run_loop, invalidate_source)

// Only adding a menu item needs client code, because the item comes with a callback. A new call
// that takes a callback or a caller's buffer belongs under STEP as well, with an override written
// on the client.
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

// Has no STEP entry, but still takes both parameters, because the combined list below hands the
// same pair to every list.
#define KORVIX_SIM_TEXT_INPUT_CALLS(CALL, STEP)                              \
    CALL(text_input, copy_current_ascii_capable_keyboard_layout_input_source) \
    CALL(text_input, unicode_key_layout_data)                                 \
    CALL(text_input, release_input_source)                                    \
    CALL(text_input, data_byte_ptr)                                           \
    CALL(text_input, keyboard_type)                                           \
    CALL(text_input, key_translate)

// The menu-bar application's ports (sim/app/).
#define KORVIX_SIM_APP_SCREENS_CALLS(CALL, STEP) \
    CALL(app_screens, screens)                   \
    CALL(app_screens, onlineDisplayList)         \
    CALL(app_screens, mouseLocation)

// The reverse case: CALL is not used, so this list gives the client no override at all.
// WireAppNotifications writes both and turns observer pointers into tokens.
#define KORVIX_SIM_APP_NOTIFICATIONS_CALLS(CALL, STEP)     \
    STEP(app_notifications, add_observer_with_token)       \
    STEP(app_notifications, remove_observer_with_token)

// Registering and unregistering a key are plain calls; only the handler that receives the presses
// has to stay in the client, under a token.
#define KORVIX_SIM_APP_HOT_KEYS_CALLS(CALL, STEP) \
    CALL(app_hot_keys, registerEventHotKey)       \
    CALL(app_hot_keys, unregisterEventHotKey)     \
    STEP(app_hot_keys, install_handler_with_token)

// Entries are spelled exactly as the methods of the Sim class, hence the camel case here and the
// underscores in the lists above. The same word is used to find the member and to make the text of
// the name, so a misspelt entry does not compile.
#define KORVIX_SIM_APP_ACCESSIBILITY_CALLS(CALL, STEP)    \
    CALL(app_accessibility, isProcessTrusted)             \
    CALL(app_accessibility, isProcessTrustedWithOptions)  \
    CALL(app_accessibility, createApplication)            \
    CALL(app_accessibility, setMessagingTimeout)          \
    CALL(app_accessibility, copyAttributeValue)           \
    CALL(app_accessibility, windowNumberLookupAvailable)  \
    CALL(app_accessibility, windowNumber)                 \
    CALL(app_accessibility, postAnnouncement)

// Several entries differ only in their endings, such as runningApplication and
// runningApplications. Each is a call of its own, and the whole word is compared on the wire.
#define KORVIX_SIM_APP_WORKSPACE_CALLS(CALL, STEP)                 \
    CALL(app_workspace, openURL)                                   \
    CALL(app_workspace, activateFileViewerSelecting)               \
    CALL(app_workspace, runningApplications)                       \
    CALL(app_workspace, runningApplication)                        \
    CALL(app_workspace, runningApplicationsWithBundleIdentifier)   \
    CALL(app_workspace, urlForApplication)                         \
    CALL(app_workspace, openApplication)                           \
    CALL(app_workspace, terminate)                                 \
    CALL(app_workspace, displayOptions)                            \
    CALL(app_workspace, isVoiceOverEnabled)                        \
    CALL(app_workspace, applicationName)                           \
    CALL(app_workspace, applicationIcon)                           \
    CALL(app_workspace, bundleIdentifier)

#define KORVIX_SIM_APP_TOOLS_CALLS(CALL, STEP) CALL(app_tools, runTool)

#define KORVIX_SIM_APP_PASTEBOARD_CALLS(CALL, STEP) \
    CALL(app_pasteboard, clearContents)             \
    CALL(app_pasteboard, setString)                 \
    CALL(app_pasteboard, stringForType)

#define KORVIX_SIM_APP_SYSTEM_CALLS(CALL, STEP) \
    CALL(app_system, bootTime)                  \
    CALL(app_system, operatingSystemVersion)    \
    CALL(app_system, preferredLanguages)        \
    CALL(app_system, beep)

#define KORVIX_SIM_APP_LOGIN_ITEM_CALLS(CALL, STEP) \
    CALL(app_login_item, status)                    \
    CALL(app_login_item, registerItem)              \
    CALL(app_login_item, unregisterItem)            \
    CALL(app_login_item, openSystemSettingsLoginItems)

// The STEP carries the item along with the token, so each status item can have its own action;
// token 0 says that it has none.
#define KORVIX_SIM_APP_STATUS_ITEM_CALLS(CALL, STEP) \
    CALL(app_status_item, statusItemCreate)          \
    CALL(app_status_item, statusItemRemove)          \
    CALL(app_status_item, setImage)                  \
    CALL(app_status_item, setAlphaValue)             \
    CALL(app_status_item, setAccessibilityLabel)     \
    CALL(app_status_item, setToolTip)                \
    CALL(app_status_item, buttonFrame)               \
    STEP(app_status_item, set_action_with_token)

#define KORVIX_SIM_APP_APPLICATION_CALLS(CALL, STEP)      \
    CALL(app_application, setActivationPolicy)            \
    CALL(app_application, activationPolicy)               \
    CALL(app_application, isActive)                       \
    CALL(app_application, activate)                       \
    CALL(app_application, setMainMenu)                    \
    CALL(app_application, currentAppleEvent)              \
    STEP(app_application, set_menu_action_handler_with_token)

// The port behind this list is PreferenceDomains, which lives outside the ports namespace. That
// makes no difference here, as an entry refers to the accessor of SimPorts and not to the
// interface.
#define KORVIX_SIM_APP_PREFERENCES_CALLS(CALL, STEP) \
    CALL(app_preferences, synchronize)               \
    CALL(app_preferences, copyValue)                 \
    CALL(app_preferences, setValue)

#define KORVIX_SIM_APP_DEFAULTS_CALLS(CALL, STEP) \
    CALL(app_defaults, string)                    \
    CALL(app_defaults, setString)                 \
    CALL(app_defaults, remove)

// These two are STEPs because of buffers, not callbacks. The port's methods fill memory of the
// caller, so the desktop's versions return the pids and the name as values and WireAppSetupSystem
// copies them.
#define KORVIX_SIM_APP_SETUP_SYSTEM_CALLS(CALL, STEP)  \
    CALL(app_setup_system, operatingSystemMajorVersion) \
    STEP(app_setup_system, list_all_pids)               \
    STEP(app_setup_system, process_name_text)

// The event handler is set once for the port and not for each window, so its STEP carries nothing
// but a token.
#define KORVIX_SIM_APP_WINDOWS_CALLS(CALL, STEP) \
    CALL(app_windows, setWindow)                 \
    CALL(app_windows, setWindowImage)            \
    CALL(app_windows, removeWindow)              \
    CALL(app_windows, postFocusChange)           \
    STEP(app_windows, set_event_handler_with_token)

#define KORVIX_SIM_APP_FILE_PANELS_CALLS(CALL, STEP) CALL(app_file_panels, runModal)

// The observer is sent with its controller, and the client remembers the pair so that values
// queued for a replaced observer can be dropped.
#define KORVIX_SIM_APP_UPDATER_CALLS(CALL, STEP)          \
    CALL(app_updater, createStandardUpdaterController)   \
    CALL(app_updater, checkForUpdates)                   \
    STEP(app_updater, observe_with_token)

// A new list for the application must be added here too. Otherwise its methods keep the empty
// wire_name, although the client's overrides may already be generated from the list itself. The
// application's run loop has no list, as it runs on the client.
#define KORVIX_SIM_APP_CALLS(CALL, STEP)           \
    KORVIX_SIM_APP_SCREENS_CALLS(CALL, STEP)       \
    KORVIX_SIM_APP_NOTIFICATIONS_CALLS(CALL, STEP) \
    KORVIX_SIM_APP_HOT_KEYS_CALLS(CALL, STEP)      \
    KORVIX_SIM_APP_ACCESSIBILITY_CALLS(CALL, STEP) \
    KORVIX_SIM_APP_WORKSPACE_CALLS(CALL, STEP)     \
    KORVIX_SIM_APP_TOOLS_CALLS(CALL, STEP)         \
    KORVIX_SIM_APP_PASTEBOARD_CALLS(CALL, STEP)    \
    KORVIX_SIM_APP_SYSTEM_CALLS(CALL, STEP)        \
    KORVIX_SIM_APP_LOGIN_ITEM_CALLS(CALL, STEP)    \
    KORVIX_SIM_APP_STATUS_ITEM_CALLS(CALL, STEP)   \
    KORVIX_SIM_APP_APPLICATION_CALLS(CALL, STEP)   \
    KORVIX_SIM_APP_PREFERENCES_CALLS(CALL, STEP)   \
    KORVIX_SIM_APP_DEFAULTS_CALLS(CALL, STEP)      \
    KORVIX_SIM_APP_SETUP_SYSTEM_CALLS(CALL, STEP)  \
    KORVIX_SIM_APP_WINDOWS_CALLS(CALL, STEP)       \
    KORVIX_SIM_APP_FILE_PANELS_CALLS(CALL, STEP)   \
    KORVIX_SIM_APP_UPDATER_CALLS(CALL, STEP)

// Every list; the clock's calls never leave the client.
#define KORVIX_SIM_WIRE_CALLS(CALL, STEP)      \
    KORVIX_SIM_ACCESSIBILITY_CALLS(CALL, STEP) \
    KORVIX_SIM_WINDOW_SERVER_CALLS(CALL, STEP) \
    KORVIX_SIM_DISPLAYS_CALLS(CALL, STEP)      \
    KORVIX_SIM_INPUT_TAP_CALLS(CALL, STEP)     \
    KORVIX_SIM_PROCESSES_CALLS(CALL, STEP)     \
    KORVIX_SIM_WORKSPACE_CALLS(CALL, STEP)     \
    KORVIX_SIM_RUN_LOOP_CALLS(CALL, STEP)      \
    KORVIX_SIM_UI_CALLS(CALL, STEP)            \
    KORVIX_SIM_TEXT_INPUT_CALLS(CALL, STEP)    \
    KORVIX_SIM_APP_CALLS(CALL, STEP)

namespace korvix::sim::wire {

// The Sim class behind an accessor of SimPorts: SimAccessibility for
// &SimPorts::accessibility.
template <class>
struct accessor_traits;
// Matches only a member of SimPorts that takes nothing, is not const and returns a reference. For
// any other accessor the undefined primary template is chosen, and the build stops there.
template <class Port>
struct accessor_traits<Port& (SimPorts::*)()> {
    using port = Port;
};
// Takes the accessor as a value and looks at its type alone, so nothing is called:
// &SimPorts::app_updater gives SimAppUpdater.
template <auto Accessor>
using sim_port_t = typename accessor_traits<decltype(Accessor)>::port;

// The result, arguments and function type of a method of a Sim class.
template <class>
struct method_traits;
// The arguments keep their declared types, references included, so code that needs to store them
// while reading a call has to strip those first. For an inherited method the owner is the class
// that declares it. A noexcept method has another type and does not match.
template <class C, class R, class... A>
struct method_traits<R (C::*)(A...)> {
    using owner = C;
    using result = R;
    using arguments = std::tuple<A...>;
    using signature = R(A...);
    // Kept apart from signature, which is the same for const and non-const methods.
    static constexpr bool is_const = false;
};
// Takes everything else from the non-const form. For example, int f(char) const gives result int,
// arguments std::tuple<char> and signature int(char).
template <class C, class R, class... A>
struct method_traits<R (C::*)(A...) const> : method_traits<R (C::*)(A...)> {
    // Hides the false of the base, so the answer is right when asked through the const form.
    static constexpr bool is_const = true;
};
// The declared result type, with any reference or const left on it; the method is not called.
template <auto Method>
using method_result_t = typename method_traits<decltype(Method)>::result;

// The name a call travels under; empty for a method that is on no list.
template <auto Method>
inline constexpr std::string_view wire_name{};

// For CALL(app_tools, runTool) the accessor leads to the Sim class, the address of its runTool
// becomes the key, and the literals "app_tools", "." and "runTool" join into "app_tools.runTool".
// Taking the address this way needs a method that is not overloaded. Renaming an accessor or a
// method also renames the call on the wire, so the client and the daemon must be built from the
// same lists.
#define KORVIX_SIM_WIRE_NAME(port, method)                                              \
    template <>                                                                         \
    inline constexpr std::string_view wire_name<&sim_port_t<&SimPorts::port>::method> = \
        #port "." #method;
// The same macro is passed twice because a name is needed whether the call is a CALL or a STEP. A
// method listed twice would be specialised twice, which does not compile. Each expansion brings
// its own semicolon, so none follows here.
KORVIX_SIM_WIRE_CALLS(KORVIX_SIM_WIRE_NAME, KORVIX_SIM_WIRE_NAME)
#undef KORVIX_SIM_WIRE_NAME

}  // namespace korvix::sim::wire
