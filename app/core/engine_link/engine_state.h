#pragma once
// The engine's state document and the reply envelope around it, as the
// application reads them. Reading is strict: a required key missing or null, a
// value of the wrong JSON type (a fraction where an integer belongs) or an
// unknown layout word anywhere fails the whole reply; unknown keys are ignored.
// No partial document is ever produced.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/coding/decoding.h"
#include "app/core/engine_link/engine_configuration.h"

namespace korvix_app::engine_link {

struct EngineNotice {
    enum class Code : std::uint8_t { nothingToStack, stackFirst, columnFull };

    std::string code;  // as the engine sent it, known or not
    std::int64_t serial = 0;

    // The case whose word equals `code` exactly.
    std::optional<Code> known() const;
    static std::string_view word(Code code);
    // The sentence shown for a notice, in the user's language.
    static std::string message(Code code);

    friend bool operator==(const EngineNotice&, const EngineNotice&) = default;
};

struct EngineState {
    // A rectangle in global display coordinates (top-left origin, y down).
    struct Frame {
        double x = 0;
        double y = 0;
        double width = 0;
        double height = 0;
        friend bool operator==(const Frame&, const Frame&) = default;
    };

    // One column of a strip: one window, a stack, or tabs.
    struct Group {
        std::string id;
        std::vector<std::int64_t> windowIds;
        bool tabbed = false;
        bool focused = false;
        Frame frame;
        std::int64_t displayId = 0;
        std::optional<std::int64_t> spaceId;
        std::optional<std::string> axis;
        std::optional<bool> visible;
        std::optional<std::int64_t> workspace;
        std::optional<double> widthRatio;
        std::optional<double> heightRatio;
        std::optional<settings::LayoutMode> layoutMode;
        std::optional<std::int64_t> slot;
        std::optional<std::int64_t> selectedWindowId;
        friend bool operator==(const Group&, const Group&) = default;
    };

    struct ManagedWindow {
        std::int64_t id = 0;
        std::string appName;
        std::string bundleId;
        bool focused = false;
        std::optional<Frame> frame;
        std::optional<std::int64_t> workspace;
        std::optional<std::int64_t> displayId;
        std::optional<bool> floating;
        std::optional<bool> floatedByEngine;

        // A window the user floated, of a known application: it can go back into the strip.
        bool canBeAddedToStrip() const { return floating == true && floatedByEngine != true && !bundleId.empty(); }
        friend bool operator==(const ManagedWindow&, const ManagedWindow&) = default;
    };

    struct Display {
        std::int64_t id = 0;
        std::string name;
        double width = 0;
        double height = 0;
        std::string axis;
        bool enabled = false;
        std::optional<std::int64_t> spaceId;
        std::optional<bool> active;
        std::optional<double> x;
        std::optional<double> y;
        std::optional<std::int64_t> workspace;
        std::optional<std::vector<std::int64_t>> workspaces;
        std::optional<settings::LayoutMode> layoutMode;
        std::optional<std::int64_t> layoutSlots;
        friend bool operator==(const Display&, const Display&) = default;
    };

    std::optional<std::int64_t> revision;
    bool running = false;
    bool paused = false;
    std::string axis;
    std::optional<settings::LayoutMode> layoutMode;
    std::optional<std::int64_t> layoutSlots;
    std::optional<std::vector<std::string>> capabilities;
    std::optional<std::int64_t> focusWindowId;
    std::int64_t undoCount = 0;
    bool permissionGranted = false;
    std::vector<ManagedWindow> windows;
    std::vector<Display> displays;
    std::optional<EngineConfiguration> config;
    std::optional<std::vector<Group>> groups;
    std::optional<std::vector<Group>> captureGroups;
    std::optional<EngineNotice> notice;

    bool supportsFixedLayouts() const { return hasCapability("fixed-layouts"); }
    bool supportsLayoutFocus() const { return hasCapability("focus-layout"); }
    bool hasCapability(std::string_view word) const;

    friend bool operator==(const EngineState&, const EngineState&) = default;
};

// The reply to one request.
struct EngineReply {
    std::string id;
    std::int64_t version = 0;
    bool ok = false;
    std::optional<EngineState> state;
    std::optional<std::string> error;
    friend bool operator==(const EngineReply&, const EngineReply&) = default;
};

// A document that does not read fails with where ("windows[3].frame.width") and what.
coding::Decoded<EngineReply> decodeEngineReply(std::string_view line);
coding::Decoded<EngineState> decodeEngineState(std::string_view text);

}  // namespace korvix_app::engine_link
