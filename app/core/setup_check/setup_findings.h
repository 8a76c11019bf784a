#pragma once
// What the setup check tells the user: the problems found in a snapshot, in a
// fixed order, each with the one-click fixes offered for it; and the writes of
// a macOS preference that some fixes make, with their undo. Titles, details and
// confirmations are English localisation keys; "%@" in a title takes its argument.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/core/process/child_process.h"
#include "app/core/runtime/task.h"
#include "app/core/setup_check/mac_setup_snapshot.h"
#include "base/result.h"

namespace korvix_app::setup_check {

// One Boolean preference a fix writes.
struct DefaultsChange {
    std::string domain;
    std::string key;
    bool value = false;

    // ["write", domain, key, "-bool", "true" or "false"]
    std::vector<std::string> writeArguments() const;
    // Puts the earlier value back, or deletes the key when it was not set.
    std::vector<std::string> undoArguments(std::optional<bool> previous) const;

    friend bool operator==(const DefaultsChange&, const DefaultsChange&) = default;
};

struct SetupFix {
    struct Quit {
        std::vector<std::string> bundleIdentifiers;
        friend bool operator==(const Quit&, const Quit&) = default;
    };
    struct OpenSettings {
        std::string url;
        friend bool operator==(const OpenSettings&, const OpenSettings&) = default;
    };
    struct WriteDefaults {
        DefaultsChange change;
        bool restartWindowManager = false;
        friend bool operator==(const WriteDefaults&, const WriteDefaults&) = default;
    };
    struct SetGestureFingers {
        std::int64_t fingers = 0;
        friend bool operator==(const SetGestureFingers&, const SetGestureFingers&) = default;
    };
    struct Ignore {
        friend bool operator==(const Ignore&, const Ignore&) = default;
    };
    // Trackpad gestures off, modifier + scroll on.
    struct UseModifierScroll {
        friend bool operator==(const UseModifierScroll&, const UseModifierScroll&) = default;
    };
    using Action = std::variant<Quit, OpenSettings, WriteDefaults, SetGestureFingers, Ignore, UseModifierScroll>;

    Action action;
    std::string title;
    std::optional<std::string> titleArgument;
    std::optional<std::string> confirmation;  // asked before the fix runs

    // The title followed directly by its argument ("Quit %@Moom").
    std::string id() const { return title + titleArgument.value_or(""); }
    bool isUndoable() const { return std::holds_alternative<WriteDefaults>(action); }

    friend bool operator==(const SetupFix&, const SetupFix&) = default;
};

struct SetupFinding {
    enum class Kind : std::uint8_t { competitor, separateSpaces, edgeTiling, stageManager, swipeGestures };
    static std::string_view rawValue(Kind kind);
    static std::optional<Kind> kindFromRawValue(std::string_view rawValue);

    Kind kind;
    std::string title;
    std::string detail;
    std::optional<std::string> settingsURL;
    std::vector<SetupFix> fixes;

    // At most one finding of each kind: its kind's raw value.
    std::string id() const { return std::string(rawValue(kind)); }

    friend bool operator==(const SetupFinding&, const SetupFinding&) = default;
};

struct MacSetupCheck {
    static constexpr std::string_view desktopAndDock = "x-apple.systempreferences:com.apple.Desktop-Settings.extension";
    static constexpr std::string_view trackpad = "x-apple.systempreferences:com.apple.Trackpad-Settings.extension";
    static constexpr std::string_view windowManagerDomain = "com.apple.WindowManager";

    // Rival tools, shared Spaces, edge tiling, Stage Manager and clashing
    // swipes, in that order, less the kinds the user chose to ignore.
    static std::vector<SetupFinding> findings(const MacSetupSnapshot& snapshot, bool trackpadGestures,
                                              std::int64_t gestureFingers, bool usesVerticalGestures,
                                              const std::set<std::string, std::less<>>& ignored);
};

enum class DefaultsRun : std::uint8_t { done, writeFailed, restartFailed };

struct SetupFixRunner {
    // Runs a program (path, arguments) to its end, off the caller's executor:
    // its exit status or why it could not start.
    using Tool = std::function<runtime::Task<korvix::Result<std::int32_t, process::LaunchFailure>>(
        std::filesystem::path program, std::vector<std::string> arguments)>;

    // "/usr/bin/defaults" with the arguments, then, when asked and only after
    // it succeeded, "/usr/bin/killall WindowManager".
    static runtime::Task<DefaultsRun> run(std::vector<std::string> defaultsArguments, bool restartWindowManager,
                                          Tool tool);
};

}  // namespace korvix_app::setup_check
