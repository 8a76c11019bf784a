#pragma once
// Window rules of the application-facing configuration, applied once to every
// window right after placement, and again to the windows of the applications a
// configuration change names: float or tile, size, display, virtual workspace
// row, column index and grid cell. Matching and the floating frame are pure
// functions; apply_window_rules only moves windows between strips around them.

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ecs/world.h"
#include "engine/core/config.h"
#include "engine/core/title_pattern.h"
#include "engine/layout/geometry.h"

namespace korvix_engine::model {

// The window has been through apply_window_rules.
struct RulesApplied {};

// Bundle identifiers whose windows get the rules again; written by the
// service's configure action and consumed by apply_window_rules.
struct ApplyRules {
    std::set<std::string> bundles;
};

}  // namespace korvix_engine::model

namespace korvix_engine::intake {

// The rules with their title patterns compiled once.
class CompiledRules {
public:
    CompiledRules() = default;
    explicit CompiledRules(std::vector<core::Rule> rules);

    const std::vector<core::Rule>& rules() const { return rules_; }
    // The first rule for the bundle (compared byte for byte) whose pattern, if
    // it has one, finds a match in the title; a pattern that does not compile
    // never matches.
    const core::Rule* find(std::string_view bundle_id, std::string_view title) const;

private:
    std::vector<core::Rule> rules_;
    // Per rule: none without a pattern; a pattern that failed to compile is
    // remembered as a rule that never matches.
    std::vector<std::optional<config::TitlePattern>> patterns_;
    std::vector<bool> usable_;
};

// One axis of a frame pulled into an area: wholly inside when it fits, else
// between the area's end less the size and the area's start.
std::int32_t clamp_into(std::int32_t origin, std::int32_t size, std::int32_t start, std::int32_t end);

// The frame a floating rule gives a window with frame `current` on a display
// with usable area `usable`; none when the rule sets no grid, display, width or
// height (the window keeps its frame).
std::optional<layout::Rect> floating_rule_frame(const core::Rule& rule, const layout::Rect& current,
                                                const layout::Rect& usable);

// The exclusive system. It keeps the compiled form of the last rules it saw.
// A window a rule floats out of a strip without a frame of the rule's keeps
// the strip's frame while that is on its display, and otherwise comes wholly
// onto it at its own size (frame_out_of_strip); rules applied again keep the
// focused column in view.
struct ApplyWindowRules {
    void operator()(ecs::World& world);
    CompiledRules compiled;
};

}  // namespace korvix_engine::intake
