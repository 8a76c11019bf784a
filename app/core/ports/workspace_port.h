#pragma once
// What NSWorkspace and NSRunningApplication offer the application: opening
// URLs and revealing files, the installed and running applications, launching
// one without activating it, asking one to quit, and the display options the
// user chose in the accessibility settings.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/ports/port_types.h"

namespace korvix_app::ports {

// A snapshot of NSRunningApplication, read afresh on every call.
struct RunningApplication {
    Pid pid = 0;
    std::optional<std::string> bundleIdentifier;
    std::optional<std::string> localizedName;
    std::optional<std::string> bundleURL;  // the application's folder
    ActivationPolicy activationPolicy = ActivationPolicy::regular;
    bool finishedLaunching = true;
    bool active = false;
    bool terminated = false;
    friend bool operator==(const RunningApplication&, const RunningApplication&) = default;
};

// openApplicationAtURL:configuration:completionHandler:, reported at once.
struct OpenApplicationResult {
    std::optional<Pid> pid;            // the running application, when it launched
    std::optional<std::string> error;  // the error's description otherwise
    friend bool operator==(const OpenApplicationResult&, const OpenApplicationResult&) = default;
};

// accessibilityDisplayShouldReduceMotion and its neighbours, and whether the
// system draws in its dark appearance.
struct DisplayOptions {
    bool reduceMotion = false;
    bool increaseContrast = false;
    bool reduceTransparency = false;
    bool darkAppearance = false;
    friend bool operator==(const DisplayOptions&, const DisplayOptions&) = default;
};

// An application's icon (NSWorkspace iconForFile:), drawn at one size: rows of
// RGBA pixels from the top, not premultiplied.
struct ApplicationIcon {
    std::int32_t pixelWidth = 0;
    std::int32_t pixelHeight = 0;
    std::vector<std::uint8_t> rgba;
    friend bool operator==(const ApplicationIcon&, const ApplicationIcon&) = default;
};

class WorkspacePort {
public:
    virtual ~WorkspacePort() = default;

    // openURL: (a web page, mailto:, a System Settings pane, a folder); false
    // when no application could open it.
    virtual bool openURL(std::string_view url) = 0;
    // activateFileViewerSelectingURLs:.
    virtual void activateFileViewerSelecting(const std::vector<std::string>& paths) = 0;

    virtual std::vector<RunningApplication> runningApplications() = 0;
    // runningApplicationWithProcessIdentifier:.
    virtual std::optional<RunningApplication> runningApplication(Pid pid) = 0;
    virtual std::vector<RunningApplication> runningApplicationsWithBundleIdentifier(std::string_view bundleID) = 0;
    // URLForApplicationWithBundleIdentifier: the installed application's folder.
    virtual std::optional<std::string> urlForApplication(std::string_view bundleID) = 0;
    // Launches (or finds) the application at the folder; `activates` false leaves
    // the front application in front.
    virtual OpenApplicationResult openApplication(std::string_view url, bool activates) = 0;
    // NSRunningApplication terminate: the application is asked to quit and
    // decides itself (it may quit, refuse, or quit later); false when the
    // request could not be sent.
    virtual bool terminate(Pid pid) = 0;

    virtual DisplayOptions displayOptions() = 0;
    // NSWorkspace.isVoiceOverEnabled.
    virtual bool isVoiceOverEnabled() = 0;

    // The installed application's name as the Finder shows it; none when no
    // application has the identifier.
    virtual std::optional<std::string> applicationName(std::string_view bundleID) = 0;
    // Its icon; none when it has none or is not installed.
    virtual std::optional<ApplicationIcon> applicationIcon(std::string_view bundleID) = 0;
    // Bundle(url:).bundleIdentifier of the application folder at `path`.
    virtual std::optional<std::string> bundleIdentifier(std::string_view applicationPath) = 0;
};

}  // namespace korvix_app::ports
