/*
 * Writes one profile as a versioned JSON document and reads such a document back under checks.
 * Reading goes from the cheapest test to the dearest, then changes the decoded profile in place:
 * it cleans the name, drops the ties to the sender's setup, validates the parts and settles the
 * id. Failures on the way leave as one error type, which holds either a configuration error or the
 * JSON reader's own.
 */
#include "app/core/settings/profile_document.h"

#include <algorithm>

#include "app/core/localization/localizer.h"
#include "app/core/text/text.h"
#include "base/json/writer.h"

namespace korvix_app::settings {

namespace json = korvix::json;

std::string ProfileFileError::localizedDescription() const {
    if (const auto* error = std::get_if<ConfigurationError>(&reason)) return errorDescription(*error);
    // The variant has just these two alternatives, so std::get finds its type here. A third one
    // would make this line throw.
    return std::get<coding::DecodeError>(reason).text();
}

korvix::Result<std::string> ProfileDocument::encoded() const {
    if (!hasOnlyFiniteNumbers(profile)) {
        return korvix::fail(localization::L("The profile holds a number that cannot be saved."));
    }
    json::Object object;  // objects keep their keys sorted
    object.set("version", version);
    object.set("profile", profile.encode());
    return json::to_indented(object);
}

korvix::Result<ProfileDocument, ProfileFileError> ProfileDocument::decode(std::string_view bytes,
                                                                        std::span<const LayoutProfile> existing) {
    auto refuse = [](ConfigurationError error) { return korvix::fail(ProfileFileError{error}); };
    // A document of 1,048,575 bytes is the largest that passes; one of exactly 1,048,576 is
    // refused.
    if (bytes.size() >= sizeLimit) return refuse(ConfigurationError::oversizedImport);

    auto document = coding::parseDocument(bytes);
    if (!document) return korvix::fail(ProfileFileError{std::move(document).error()});
    if (auto object = coding::expectObject(*document); !object) {
        return korvix::fail(ProfileFileError{std::move(object).error()});
    }
    auto version = coding::readRequiredField(*document, "version", coding::readInteger);
    if (!version) return korvix::fail(ProfileFileError{std::move(version).error()});
    auto profile = coding::readRequiredField(*document, "profile", LayoutProfile::decode);
    if (!profile) return korvix::fail(ProfileFileError{std::move(profile).error()});
    // Compared only after the profile was read, so a document with another version and an
    // unreadable profile reports the profile's error, not the version.
    if (*version != 1) return refuse(ConfigurationError::unsupportedVersion);

    // The name came from a file: no line breaks, control characters or
    // direction overrides get into the library.
    profile->name = text::cleanedName(profile->name);
    // Measured after cleaning, so a name that cleaning leaves empty is refused. The limit counts
    // graphemes, not bytes, and equals the one in ProfileSelector, so automation can ask for a
    // name of full length.
    if (profile->name.empty() || text::graphemeCount(profile->name) > 100) {
        return refuse(ConfigurationError::invalidValues);
    }
    // A hot key kept here would count among the profiles' hot keys and could take a chord from one
    // of the user's workspaces.
    profile->hotkey.reset();
    profile->arrangement.reset();
    // A file's name is the user's text, never a key into this build's translations.
    profile->starter = false;
    if (auto verdict = profile->configuration.validated(); !verdict) return refuse(verdict.error());
    // The configuration passes on its own error, while a failing Dock or desk is reported as
    // invalid values.
    if (profile->dock) {
        if (auto verdict = profile->dock->validated(); !verdict) return refuse(ConfigurationError::invalidValues);
    }
    if (profile->desk) {
        if (auto verdict = profile->desk->validated(); !verdict) return refuse(ConfigurationError::invalidValues);
        profile->desk->confirmed = false;
    }
    // An id that is not taken is kept from the file. A replacement is tested in the same way
    // before it is accepted.
    auto taken = [&](const ids::Uuid& id) {
        return std::any_of(existing.begin(), existing.end(), [&](const LayoutProfile& p) { return p.id == id; });
    };
    while (taken(profile->id)) profile->id = ids::Uuid::random();
    return ProfileDocument(std::move(*profile));
}

}  // namespace korvix_app::settings
