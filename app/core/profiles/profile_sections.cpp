/*
 * Turns a profile's optional Dock and desk into section states, texts and picker choices, and
 * applies the edits made there. Each picker works as a set: the choices function lists the tags,
 * the Tag function picks the selected one from the stored value, and the Of function turns a
 * picked tag back into a value. These three must agree on the tags, with 0 standing for no stored
 * value.
 */
#include "app/core/profiles/profile_sections.h"

#include <algorithm>

#include "app/core/localization/localizer.h"
#include "app/core/localization/safe_format.h"

namespace korvix_app::profiles {

using localization::L;

namespace {

// The pointer refers into settings.profiles, so it must not be kept across a change to that
// vector.
settings::LayoutProfile* find(settings::PersistedSettings& settings, const ids::Uuid& id) {
    for (auto& profile : settings.profiles)
        if (profile.id == id) return &profile;
    return nullptr;
}

// These serve both as stored sizes and as picker tags. After changing one, profiles stored with
// the old number show it as an extra choice.
constexpr std::int64_t small = 36;
constexpr std::int64_t medium = 48;
constexpr std::int64_t large = 64;

}  // namespace

SectionState dockState(const settings::LayoutProfile& profile) {
    if (!profile.dock) return SectionState::none;
    return profile.dock->applies ? SectionState::changes : SectionState::off;
}

SectionState deskState(const settings::LayoutProfile& profile) {
    if (!profile.desk) return SectionState::none;
    return profile.desk->applies ? SectionState::changes : SectionState::off;
}

std::string dockStateText(SectionState state) {
    switch (state) {
        case SectionState::none: return L("Leaves the Dock as it is");
        case SectionState::changes: return L("Changes with this profile");
        // Leaves the switch for the shared return below, which also answers for a value outside
        // the enum.
        case SectionState::off: break;
    }
    return L("Saved, turned off");
}

std::string deskStateText(SectionState state) {
    switch (state) {
        case SectionState::none: return L("Leaves your windows and apps as they are");
        case SectionState::changes: return L("Changes with this profile");
        case SectionState::off: break;
    }
    return L("Saved, turned off");
}

std::vector<std::string> headerApps(const std::vector<std::string>& apps) {
    // The minimum keeps the end iterator inside short lists: 2 apps give both, 9 give the first 6.
    return {apps.begin(), apps.begin() + std::ptrdiff_t(std::min<std::size_t>(apps.size(), 6))};
}

std::vector<Choice> tileSizeChoices(const std::optional<std::int64_t>& tileSize) {
    std::vector<Choice> choices = {
        {L("Keep Current"), 0}, {L("Small"), int(small)}, {L("Medium"), int(medium)}, {L("Large"), int(large)}};
    // Without this entry a stored 40 would have tag 40 but no choice to select.
    if (tileSize && *tileSize != small && *tileSize != medium && *tileSize != large)
        choices.push_back({localization::formatCount(L("%lld pt"), *tileSize), int(*tileSize)});
    return choices;
}

int tileSizeTag(const std::optional<std::int64_t>& tileSize) { return tileSize ? int(*tileSize) : 0; }

std::optional<std::int64_t> tileSizeOf(int tag) {
    if (tag == 0) return std::nullopt;
    return std::int64_t(tag);
}

std::vector<Choice> autoHideChoices() {
    return {{L("Keep Current"), 0}, {L("Hide automatically"), 1}, {L("Always show"), 2}};
}

int autoHideTag(const std::optional<bool>& autoHide) { return !autoHide ? 0 : *autoHide ? 1 : 2; }

std::optional<bool> autoHideOf(int tag) {
    if (tag == 1) return true;
    if (tag == 2) return false;
    // Tag 0 and unknown tags both mean that nothing is stored.
    return std::nullopt;
}

void moveDockApp(std::vector<std::string>& apps, std::string_view dragged, std::string_view target) {
    const auto from = std::find(apps.begin(), apps.end(), dragged);
    const auto to = std::find(apps.begin(), apps.end(), target);
    if (from == apps.end() || to == apps.end() || from == to) return;
    // Taken out and put back so that it ends at the target's index.
    const auto toIndex = to - apps.begin();
    // toIndex is a plain offset because erase invalidates the iterators. With [a, b, c, d],
    // dragging a onto c gives index 2: erasing leaves [b, c, d] and inserting gives [b, c, a, d].
    // Dragging d onto b gives index 1 and [a, d, b, c]. The names must not be read from here on,
    // as they may view strings inside apps.
    std::string moving = std::move(*from);
    apps.erase(from);
    apps.insert(apps.begin() + toIndex, std::move(moving));
}

bool editProfileDock(settings::PersistedSettings& settings, const ids::Uuid& id,
                     const std::function<void(dock::ProfileDock&)>& edit) {
    settings::LayoutProfile* profile = find(settings, id);
    if (!profile || !profile->dock) return false;
    edit(*profile->dock);
    // True means there was a Dock to hand to edit, even if edit left it unchanged.
    return true;
}

bool setDeskApplies(settings::PersistedSettings& settings, const ids::Uuid& id, bool applies) {
    settings::LayoutProfile* profile = find(settings, id);
    if (!profile || !profile->desk) return false;
    profile->desk->applies = applies;
    return true;
}

}  // namespace korvix_app::profiles
