/*
 * Guides the user through granting the Accessibility permission. The instructions alert is built
 * from the system version and the program's path, its button response is mapped to an answer, and
 * that answer decides whether the permission entry is reset and the system prompt raised. Opening
 * the settings pane is a separate entry point. Failures of the external tools are logged and not
 * returned to the caller.
 */
#include "engine/platform/accessibility_permission.h"

#include <fmt/format.h>

#include "base/spdlog.h"
#include "engine/platform/main_thread.h"

namespace korvix_engine::platform {

namespace {

constexpr std::string_view kOpen = "/usr/bin/open";
constexpr std::string_view kTccutil = "/usr/bin/tccutil";
constexpr std::string_view kPrivacyPaneUrl =
    "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";

// Text of nothing but whitespace gives an empty string; the early return keeps npos from reaching
// substr, which would throw.
std::string trimmed(std::string text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

}  // namespace

// The trust result is dropped, so a caller does not learn here whether permission is already
// granted.
void prompt_accessibility_trust(macos::AccessibilityPort& ax) {
    (void)ax.is_process_trusted_with_options(true);
}

// The name is for display only, in the alert and the log: major version 26 gives "Accessibility",
// 27 the longer name. The tccutil service name below stays "Accessibility" on either.
std::string accessibility_pane_name(macos::WorkspacePort& workspace) {
    return workspace.operating_system_version().major >= 27 ? "Device Control and Data Access"
                                                            : "Accessibility";
}

void open_accessibility_settings(macos::Ports& ports) {
    // A fixed argument vector: nothing outside the engine shapes the command.
    const auto result = ports.ui().spawn_tool(kOpen, {std::string(kPrivacyPaneUrl)}, false);
    // Only a failure to start is noticed here; the exit status is not looked at.
    if (!result.started) {
        spdlog::warn("unable to open permission settings error={} pane={}", result.error,
                     accessibility_pane_name(ports.workspace()));
    }
}

// The pane name fills both {0} places, so the permission and the settings entry always read the
// same.
std::string accessibility_instructions_text(std::string_view pane, std::string_view program) {
    return fmt::format(
        "Ondrik needs {0} permission to move, resize, and arrange windows.\n\n"
        "In System Settings, open Privacy & Security \u2192 {0}, then turn on {1}.\n\n"
        "If Ondrik is already enabled there after an update or after switching between "
        "installation methods, its code signature changed: click \"Reset Permission & Retry\", "
        "or remove the old entry with the \"\u2013\" button and add the program again with the "
        "\"+\" button.",
        pane, program);
}

void show_accessibility_instructions(macos::Ports& ports) {
    // AppKit alerts must run on the main thread. From another thread nothing is shown and no
    // prompt is raised.
    if (!is_main_thread()) {
        spdlog::warn("unable to show setup instructions outside the main thread");
        return;
    }
    auto& ui = ports.ui();
    const bool modern = ports.workspace().operating_system_version().major >= 14;
    ui.activate_application(!modern);
    const auto path = ui.executable_path();
    // Without a known path the bare program name still completes the sentence.
    const std::string program = path ? fmt::format("ondrik ({})", *path) : std::string("ondrik");
    macos::AlertSpec alert;
    alert.message = "Allow Ondrik to Control Windows";
    alert.informative = accessibility_instructions_text(accessibility_pane_name(ports.workspace()), program);
    // The order matters: the response is matched by position below, so moving a button means
    // changing that mapping too.
    alert.buttons = {"Continue", "Reset Permission & Retry", "Not Now"};
    const long response = ui.run_modal_alert(alert);
    // The first button's code means Continue and the next one Reset; any other response, not just
    // the third button, counts as NotNow.
    const AlertAnswer answer = response == macos::alert_first_button       ? AlertAnswer::Continue
                               : response == macos::alert_first_button + 1 ? AlertAnswer::Reset
                                                                           : AlertAnswer::NotNow;
    answer_accessibility_alert(ports, answer);
}

void answer_accessibility_alert(macos::Ports& ports, AlertAnswer answer) {
    switch (answer) {
        case AlertAnswer::NotNow: return;
        case AlertAnswer::Continue: break;
        // The reset runs before the prompt so that the old entry is gone when permission is
        // requested again.
        case AlertAnswer::Reset: {
            const auto result = ports.ui().spawn_tool(
                kTccutil, {"reset", "Accessibility", std::string(kEngineBundleId)}, true);
            if (!result.started) {
                spdlog::warn("unable to run tccutil to reset Accessibility entry error={}", result.error);
            } else if (result.exit_status != 0) {
                spdlog::warn("tccutil reset Accessibility failed status={} stderr={}",
                             result.exit_status, trimmed(result.standard_error));
            } else {
                spdlog::info("reset TCC Accessibility entry bundle_id={}", kEngineBundleId);
            }
            // Reached after a failed reset too, so the prompt still follows; only NotNow skips it.
            break;
        }
    }
    prompt_accessibility_trust(ports.accessibility());
}

}  // namespace korvix_engine::platform
