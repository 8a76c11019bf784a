/*
 * Chooses the window that commands act on, converts between width presets and ratios, and decides
 * whether an engine notice is new. The target and the notice tracker both move on from an earlier
 * result to the newest engine state, and give nothing when that state is null. The target is
 * rebuilt by a static function, whereas the tracker remembers in its own fields and so needs the
 * states in the order they arrive.
 */
#include "app/core/engine_link/window_target.h"

#include <cmath>

namespace korvix_app::engine_link {

std::optional<WindowTarget> WindowTarget::next(const std::optional<WindowTarget>& previous, const EngineState* state,
                                               std::string_view hostBundleID) {
    if (state == nullptr || !state->running) return std::nullopt;
    const EngineState::ManagedWindow* candidate = nullptr;
    for (const auto& window : state->windows) {
        if (window.focused && window.bundleId != hostBundleID) {
            candidate = &window;
            break;
        }
    }
    if (candidate == nullptr && previous) {
        for (const auto& window : state->windows) {
            // Only the id is carried over. A window missing from the new state leaves no
            // candidate, which ends the target.
            if (window.id == previous->id) {
                candidate = &window;
                break;
            }
        }
        if (candidate != nullptr && candidate->bundleId == hostBundleID) return std::nullopt;
    }
    if (candidate == nullptr) return std::nullopt;

    std::optional<double> sizeRatio;
    if (state->groups) {
        for (const auto& group : *state->groups) {
            bool holds = false;
            for (std::int64_t id : group.windowIds) holds = holds || id == candidate->id;
            if (!holds) continue;
            // A group's own axis wins over the state's; any word other than "vertical" selects the
            // width. The first group holding the window decides.
            const std::string& axis = group.axis ? *group.axis : state->axis;
            sizeRatio = axis == "vertical" ? group.heightRatio : group.widthRatio;
            break;
        }
    }
    return WindowTarget{candidate->id, candidate->appName, candidate->bundleId, candidate->floating == true,
                        sizeRatio};
}

double WidthPresets::rawValue(WidthPreset preset) {
    switch (preset) {
        case WidthPreset::half: return 0.5;
        case WidthPreset::twoThirds: return 0.667;
        case WidthPreset::full: return 1.0;
    }
    return 0;
}

std::optional<WidthPreset> WidthPresets::fromRawValue(double value) {
    // The comparison is exact: 0.667 gives twoThirds, 0.6667 gives nothing. Measured ratios belong
    // in matching.
    for (WidthPreset preset : {WidthPreset::half, WidthPreset::twoThirds, WidthPreset::full})
        if (rawValue(preset) == value) return preset;
    return std::nullopt;
}

std::optional<WidthPreset> WidthPresets::matching(std::optional<double> ratio) {
    if (!ratio) return std::nullopt;
    // 0.69 is 0.023 from 0.667 and gives twoThirds; 0.6 is 0.067 away and gives nothing. The
    // presets lie further apart than twice the tolerance, so at most one can match.
    for (WidthPreset preset : {WidthPreset::half, WidthPreset::twoThirds, WidthPreset::full})
        if (std::fabs(rawValue(preset) - *ratio) <= tolerance) return preset;
    return std::nullopt;
}

std::optional<EngineNotice::Code> NoticeTracker::fresh(const EngineState* state) {
    if (state == nullptr) {
        lastSerial.reset();
        connected = false;
        return std::nullopt;
    }
    const auto& notice = state->notice;
    // If the first state carries serial 7, it is only recorded below; 7 again stays quiet, and 8
    // is reported once. Serials are compared for difference, not for order.
    if (connected && notice && (!lastSerial || *lastSerial != notice->serial)) {
        lastSerial = notice->serial;
        return notice->known();
    }
    connected = true;
    // A state without a notice clears the serial, so the next notice counts as new whatever its
    // number.
    lastSerial = notice ? std::optional<std::int64_t>(notice->serial) : std::nullopt;
    return std::nullopt;
}

}  // namespace korvix_app::engine_link
