/*
 * Finds the profile that an id or a name stands for, and sums a profile up in one line.
 * ProfileSelector::make() is the gate: it turns raw text into a selector holding either a parsed
 * id or a trimmed name. ProfileLookup::find() then searches by that, and for names tries exact
 * matches before looser ones. A found profile is returned as a copy, so it does not depend on the
 * list that was searched.
 */
#include "app/core/settings/profile_lookup.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/core/localization/localizer.h"
#include "app/core/localization/safe_format.h"
#include "app/core/text/text.h"

namespace korvix_app::settings {

std::optional<ProfileSelector> ProfileSelector::make(std::optional<std::string_view> id,
                                                     std::optional<std::string_view> name) {
    if (id && name) return std::nullopt;
    if (id) {
        auto parsed = ids::Uuid::parse(*id);
        if (!parsed) return std::nullopt;
        return ProfileSelector(*parsed);
    }
    if (!name) return std::nullopt;
    // The length is checked on the trimmed text, so spaces around a name of 100 characters do not
    // count against it.
    std::string trimmed = text::trimmed(*name);
    if (trimmed.empty() || text::graphemeCount(trimmed) > maximumNameLength || text::hasControlCharacter(trimmed)) {
        return std::nullopt;
    }
    return ProfileSelector(std::move(trimmed));
}

std::vector<std::string> ProfileLookup::names(const LayoutProfile& profile) {
    std::vector<std::string> names{profile.name};
    if (profile.starter) {
        // The stored name stays in the list beside the translated one, so a script that asks for
        // "Coding" works in whatever language the application runs.
        std::string localized = localization::L(profile.name);
        if (localized != profile.name) names.push_back(std::move(localized));
    }
    return names;
}

ProfileLookup::Result ProfileLookup::find(const ProfileSelector& selector, const std::vector<LayoutProfile>& profiles) {
    // An id is never ambiguous: if two profiles shared one, the first in the list would win.
    if (const ids::Uuid* id = selector.id()) {
        for (const LayoutProfile& profile : profiles) {
            if (profile.id == *id) return Result::found(profile);
        }
        return Result::notFound();
    }
    // The selector holds either an id or a name, so the pointer cannot be null once the id is
    // ruled out.
    const std::string wanted = text::trimmed(*selector.name());
    if (wanted.empty()) return Result::notFound();

    // One pass: each profile fits at most once, when any of its names matches.
    auto fitting = [&](auto&& matches) {
        // Pointers into the caller's list, used only during this call; the verdict copies the one
        // profile it returns.
        std::vector<const LayoutProfile*> fits;
        for (const LayoutProfile& profile : profiles) {
            for (const std::string& name : names(profile)) {
                if (matches(name)) {
                    fits.push_back(&profile);
                    // Without this, a starter whose stored and translated names both match would
                    // be counted twice and make itself ambiguous.
                    break;
                }
            }
        }
        return fits;
    };
    auto verdict = [](const std::vector<const LayoutProfile*>& fits) {
        if (fits.empty()) return Result::notFound();
        return fits.size() == 1 ? Result::found(*fits.front()) : Result::ambiguous();
    };

    // With profiles "Work" and "work", asking for "work" finds the second, as the exact round has
    // one match. Asking for "WORK" has no exact match, and the looser round fits both, so it is
    // ambiguous.
    auto exact = fitting([&](const std::string& name) { return text::canonicallyEqual(name, wanted); });
    if (!exact.empty()) return verdict(exact);
    // Both sides are folded first and trimmed afterwards; they must be treated alike for the
    // comparison to mean anything.
    const std::string key = text::trimmed(text::fold(wanted));
    return verdict(fitting([&](const std::string& name) { return text::trimmed(text::fold(name)) == key; }));
}

std::string ProfileSummary::line(const LayoutProfile& profile) {
    const AppConfiguration& c = profile.configuration;
    // The axis's raw value with a capital first letter is the translation key, so changing the raw
    // value changes the key that is looked up.
    std::string line = localization::L(text::capitalizedFirst(coding::rawValue(c.axis)));
    // A gap no valid configuration holds is still shown, never a failure.
    const double gap = std::isfinite(c.gap) ? std::trunc(c.gap) : 0;
    // Converting a double beyond the 64-bit range is undefined, and 9.2e18 lies just below the
    // limit of about 9.223e18. A gap of 12.7 shows as 12, and an infinite one as 0.
    const auto whole = static_cast<std::int64_t>(
        std::clamp(gap, -9.2e18, 9.2e18));  // inside the 64-bit range
    line += " \u00b7 ";
    line += text::isolatedLeftToRight(localization::formatCount(localization::L("%d pt"), whole));
    if (!c.rules.empty()) {
        line += " \u00b7 ";
        line += localization::LPlural("%d rules", static_cast<std::int64_t>(c.rules.size()));
    }
    return line;
}

}  // namespace korvix_app::settings
