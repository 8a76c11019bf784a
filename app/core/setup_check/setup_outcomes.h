#pragma once
// What became of the setup check's fixes, in memory only: the findings that
// were worked on and are gone now ("Fixed"), the preference writes that can
// be undone, the fixes tried and not yet settled, the writes running now and
// the messages of writes macOS refused. Every key is a finding kind's raw value.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/core/setup_check/setup_findings.h"

namespace korvix_app::setup_check {

struct SetupOutcomes {
    // One preference write that succeeded, with what undoing it needs.
    struct Undo {
        DefaultsChange change;
        std::optional<bool> previous;  // none: the key was not set before
        bool restartWindowManager = false;
        friend bool operator==(const Undo&, const Undo&) = default;
    };

    std::vector<SetupFinding> fixed;  // at most one per kind
    std::map<std::string, Undo, std::less<>> undo;
    std::map<std::string, SetupFinding, std::less<>> attempted;  // as the finding was when its fix started
    std::set<std::string, std::less<>> working;
    std::map<std::string, std::string, std::less<>> failed;

    // After a check found `findings`: a tried kind that is gone moves to
    // `fixed` and loses its failure; a fixed kind that came back is open
    // again. Undo records and running writes are left as they are.
    SetupOutcomes settled(const std::vector<SetupFinding>& findings) const;
    // Whether a finding of that kind is shown as fixed.
    bool isFixed(SetupFinding::Kind kind) const;

    friend bool operator==(const SetupOutcomes&, const SetupOutcomes&) = default;
};

}  // namespace korvix_app::setup_check
