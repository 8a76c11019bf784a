#pragma once
// What the store answers when automation asks it to apply a profile, restore
// a profile's desk or capture a desk into a profile. The case with a payload
// means the action was started; every other case but `unavailable` has
// already told the user why through the store's notice.

#include <string>
#include <variant>

namespace korvix_app::profiles {

struct ProfileOutcomeNotFound {
    friend bool operator==(ProfileOutcomeNotFound, ProfileOutcomeNotFound) { return true; }
};
struct ProfileOutcomeAmbiguous {
    friend bool operator==(ProfileOutcomeAmbiguous, ProfileOutcomeAmbiguous) { return true; }
};
// Quitting, the engine not running, or a store operation in progress.
struct ProfileOutcomeUnavailable {
    friend bool operator==(ProfileOutcomeUnavailable, ProfileOutcomeUnavailable) { return true; }
};

struct ProfileRequestOutcome {
    struct Applied {
        std::string name;  // the profile's display name
        friend bool operator==(const Applied&, const Applied&) = default;
    };
    std::variant<Applied, ProfileOutcomeNotFound, ProfileOutcomeAmbiguous, ProfileOutcomeUnavailable> value;
    friend bool operator==(const ProfileRequestOutcome&, const ProfileRequestOutcome&) = default;
};

struct DeskRestoreOutcome {
    struct Restored {
        std::string name;
        friend bool operator==(const Restored&, const Restored&) = default;
    };
    struct NoDesk {
        friend bool operator==(NoDesk, NoDesk) { return true; }
    };
    // No profile was named and no desk was applied yet.
    struct NothingApplied {
        friend bool operator==(NothingApplied, NothingApplied) { return true; }
    };
    std::variant<Restored, ProfileOutcomeNotFound, ProfileOutcomeAmbiguous, ProfileOutcomeUnavailable, NoDesk,
                 NothingApplied>
        value;
    friend bool operator==(const DeskRestoreOutcome&, const DeskRestoreOutcome&) = default;
};

struct DeskCaptureOutcome {
    struct Captured {
        std::string name;
        int slots = 0;
        friend bool operator==(const Captured&, const Captured&) = default;
    };
    struct AlreadyHasDesk {
        friend bool operator==(AlreadyHasDesk, AlreadyHasDesk) { return true; }
    };
    struct NoWindows {
        friend bool operator==(NoWindows, NoWindows) { return true; }
    };
    std::variant<Captured, ProfileOutcomeNotFound, ProfileOutcomeAmbiguous, ProfileOutcomeUnavailable, AlreadyHasDesk,
                 NoWindows>
        value;
    friend bool operator==(const DeskCaptureOutcome&, const DeskCaptureOutcome&) = default;
};

}  // namespace korvix_app::profiles
