/*
 * Works out which hot keys should exist and how that differs from those registered. wanted()
 * builds a set of id and chord pairs, and changes() compares two such sets without registering
 * anything itself. Two ids asking for the same chord both stay in the plan, since the id is part
 * of the pair.
 */
#include "app/core/catalog/hotkey_plan.h"

#include <algorithm>
#include <iterator>

#include "app/core/keys/key_chord.h"

namespace korvix_app::catalog {

std::string HotkeyPlan::profileID(const ids::Uuid& profile) { return "profile:" + profile.text(); }

std::set<HotkeyAssignment> HotkeyPlan::wanted(std::string_view cheatSheet, std::string_view overview,
                                              std::string_view undo,
                                              const std::vector<settings::LayoutProfile>& profiles) {
    std::set<HotkeyAssignment> plan;
    auto want = [&](std::string id, std::string_view chord) {
        // Parsed only to test it; the assignment keeps the text as written.
        if (keys::KeyChord::parsing(chord)) plan.insert({std::move(id), std::string(chord)});
    };
    want(std::string(cheatSheetID), cheatSheet);
    want(std::string(overviewID), overview);
    want(std::string(undoID), undo);
    for (const auto& profile : profiles)
        if (profile.hotkey) want(profileID(profile.id), *profile.hotkey);
    return plan;
}

HotkeyPlan::Changes HotkeyPlan::changes(const std::set<HotkeyAssignment>& registered,
                                        const std::set<HotkeyAssignment>& wantedNow) {
    Changes result;
    // Both sets share the order by id, then chord, which set_difference relies on. A hot key whose
    // chord changed differs as a pair, so its id appears in remove with the old text and in add
    // with the new.
    std::set_difference(registered.begin(), registered.end(), wantedNow.begin(), wantedNow.end(),
                        std::inserter(result.remove, result.remove.end()));
    std::set_difference(wantedNow.begin(), wantedNow.end(), registered.begin(), registered.end(),
                        std::inserter(result.add, result.add.end()));
    return result;
}

}  // namespace korvix_app::catalog
