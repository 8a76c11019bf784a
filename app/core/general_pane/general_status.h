#pragma once
// What the General pane decides from the store and the engine's state, apart
// from drawing: the two lines of the status label, when the blocked state
// (permission missing or stale) replaces the on/off switch and what its
// button does, when "Waiting for permission…" shows, which search anchors
// open the Advanced disclosure, the health rows of that disclosure and when
// its recovery buttons can be used, and the tutorial row of Learn. Every text
// is localised here.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/core/settings/configuration_types.h"

namespace korvix_app::store {
enum class Readiness : std::uint8_t;
}

namespace korvix_app::general_pane {

struct StatusFacts {
    bool running = false;    // a state is held, it runs and is not paused
    bool connected = false;  // a state is held at all
    std::int64_t windowCount = 0;
    store::Readiness readiness{};
};

struct StatusTexts {
    std::string title;
    std::string detail;
    friend bool operator==(const StatusTexts&, const StatusTexts&) = default;
};

StatusTexts statusTexts(const StatusFacts& facts);

// The switch gives way to the blocked state only while nothing runs and the
// permission is missing or stale.
bool showsBlockedState(bool running, store::Readiness readiness);

enum class BlockedAction : std::uint8_t {
    grantAccess,  // "Grant Access": start once the permission arrives, and ask for it
    repair,       // the store's repair action under its own title
};
std::optional<BlockedAction> blockedAction(store::Readiness readiness);

// The store watches for the permission to start by itself exactly then.
bool waitsForPermission(bool hostTrusted, bool enableWhenTrusted, bool onboarded);

// Whether a search jump to `anchor` opens the Advanced disclosure (it never closes it).
bool revealsAdvanced(const std::optional<std::string>& anchor);

// A health row's value: its text, its symbol and whether it is drawn in the caution colour.
struct HealthLabel {
    std::string text;
    std::string symbol;
    bool caution = false;
    friend bool operator==(const HealthLabel&, const HealthLabel&) = default;
};
HealthLabel accessibilityHealth(bool hostTrusted);
HealthLabel engineHealth(bool connected, bool running);

bool canPauseAndRestore(bool connected);
bool canRestartEngine(int busyOperations, bool running);
// The label of the "Check This Mac" row.
std::string macCheckLabel(bool hasFindings);
// The rival tools' names as the row shows them; empty: no row.
std::string conflictsText(const std::vector<std::string>& names);

// The tutorial row of Learn: the strip offers the tutorial, the fixed
// layouts the practice sheet.
struct TutorialRow {
    std::string detail;  // English key: the settings row localises it
    std::string button;  // localised
    bool practice = false;
    friend bool operator==(const TutorialRow&, const TutorialRow&) = default;
};
TutorialRow tutorialRow(settings::LayoutMode mode);

}  // namespace korvix_app::general_pane
