#pragma once
// How automation names a profile (by id or by name), how that name finds the
// one profile it means, and the one-line summary of a profile.

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/core/ids/uuid.h"
#include "app/core/settings/layout_profile.h"

namespace korvix_app::settings {

class ProfileSelector {
public:
    static constexpr std::size_t maximumNameLength = 100;

    // From a link's query or a script's parameters: exactly one of the two.
    // The id must be a UUID as given; the name is trimmed and must be left
    // non-empty, at most 100 characters and free of control characters.
    static std::optional<ProfileSelector> make(std::optional<std::string_view> id,
                                               std::optional<std::string_view> name);

    const ids::Uuid* id() const { return std::get_if<ids::Uuid>(&value_); }
    const std::string* name() const { return std::get_if<std::string>(&value_); }

    friend bool operator==(const ProfileSelector&, const ProfileSelector&) = default;

private:
    explicit ProfileSelector(std::variant<ids::Uuid, std::string> value) : value_(std::move(value)) {}
    std::variant<ids::Uuid, std::string> value_;
};

struct ProfileLookup {
    struct Result {
        enum class Kind : std::uint8_t { found, notFound, ambiguous };
        Kind kind = Kind::notFound;
        std::optional<LayoutProfile> profile;  // when found

        static Result found(LayoutProfile p) { return {Kind::found, std::move(p)}; }
        static Result notFound() { return {Kind::notFound, std::nullopt}; }
        static Result ambiguous() { return {Kind::ambiguous, std::nullopt}; }
        friend bool operator==(const Result&, const Result&) = default;
    };

    // By id: the first with that id. By name: an exact match (under canonical
    // equivalence) wins; failing that, a match that ignores case, diacritics
    // and width; two or more fits are ambiguous.
    static Result find(const ProfileSelector& selector, const std::vector<LayoutProfile>& profiles);
    // The names a profile answers to: a starter also to its localised name.
    static std::vector<std::string> names(const LayoutProfile& profile);
};

struct ProfileSummary {
    // "Vertical · ⁦12 pt⁩ · 3 rules": the axis, the gap, and the rules when any.
    static std::string line(const LayoutProfile& profile);
};

}  // namespace korvix_app::settings
