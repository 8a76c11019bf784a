#pragma once
// What one row of the Mac setup section shows of a finding: open (its fix
// buttons), working (a defaults write runs) or fixed ("Fixed", with Undo
// when the fix wrote a preference), the detail line (a rival tool's names
// as found, with advice after them), a refused write's message, and the
// titles of its fixes and their confirmations, all localised.

#include <cstdint>
#include <optional>
#include <string>

#include "app/core/setup_check/setup_findings.h"
#include "app/core/setup_check/setup_outcomes.h"

namespace korvix_app::setup_check {

enum class SetupRowForm : std::uint8_t { open, working, fixed };

struct SetupRow {
    SetupRowForm form = SetupRowForm::open;
    std::string title;
    std::string detail;                  // empty on a fixed row
    std::optional<std::string> failure;  // a refused write's message; never on a fixed row
    bool undoable = false;               // fixed, with a write to take back

    friend bool operator==(const SetupRow&, const SetupRow&) = default;
    static SetupRow of(const SetupFinding& finding, const SetupOutcomes& outcomes);
};

// A fix's button title: its title, filled with its argument when it has one.
std::string fixTitle(const SetupFix& fix);
// The question asked before the fix runs; none when it runs at once.
std::optional<std::string> fixConfirmation(const SetupFix& fix);

}  // namespace korvix_app::setup_check
