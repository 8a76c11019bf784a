#pragma once
// L and LPlural: every text the user sees passes through them. The key of a
// text is its English wording, so a missing translation shows English.
// Translations are tables "<code>.lproj/Localizable.json" (an object from
// English text to translation) in the application's resource folder; counted
// texts have variants under "<key>#<plural category>".

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/defaults/user_defaults.h"

namespace korvix_app::localization {

class Localizer {
public:
    using Table = std::map<std::string, std::string, std::less<>>;

    struct Environment {
        // Where the chosen language is stored (AppLanguages::defaultsKey).
        std::shared_ptr<defaults::UserDefaults> defaults;
        // The user's preferred languages, most wanted first ("system" follows them).
        std::function<std::vector<std::string>()> preferredLanguages;
        // The folder holding the "<code>.lproj" folders; empty: the core
        // library's resource bundle (identity::ResourceBundle::current()).
        std::filesystem::path resources;
    };

    // In-memory defaults, no preferred languages (so English), the core
    // library's resources.
    Localizer();
    explicit Localizer(Environment environment);
    Localizer(const Localizer&) = delete;
    Localizer& operator=(const Localizer&) = delete;

    // The one the application uses; the program gives it its environment at start.
    static Localizer& shared();

    // Replaces the environment and forgets the resolved language.
    void setEnvironment(Environment environment);
    std::shared_ptr<defaults::UserDefaults> defaults() const;
    // Forgets the resolved language and table; the next lookup resolves again.
    void reset();

    // The resolved language code (never "system").
    std::string code();
    // The translation of the key, or the key itself.
    std::string localized(std::string_view key);
    // The counted text for the count, with the count put in (see LPlural).
    std::string localizedPlural(std::string_view key, std::int64_t count);

private:
    struct Resolved {
        std::string code;
        std::shared_ptr<const Table> table;  // null: no language folder, so English
    };
    Resolved resolved();
    static std::string lookup(const Resolved& r, std::string_view key);

    mutable std::mutex mutex_;
    Environment environment_;
    std::optional<Resolved> resolved_;
};

// The translation of `key` in the shared localiser's language, or `key`.
std::string L(std::string_view key);
// The variant of a counted text for the count's plural category, falling back
// to "<key>#other" and then to the key itself; the count replaces the integer
// placeholders (only those: see safe_format.h).
std::string LPlural(std::string_view key, std::int64_t count);

}  // namespace korvix_app::localization
