/*
 * Resolves the user's language once, loads its translation table and answers text lookups from it.
 * The stored choice is taken first, then the preferred languages, then English, and the result is
 * cached until reset() or setEnvironment() clears it. Environment and cache share one mutex, while
 * lookups work on a copy of the resolved value after the lock is released. A text with no
 * translation comes back as its key, so failures in loading show as English.
 */
#include "app/core/localization/localizer.h"

#include <fstream>
#include <sstream>

#include <spdlog/spdlog.h>

#include "app/core/identity/app_identity.h"
#include "app/core/localization/app_languages.h"
#include "app/core/localization/plural_rules.h"
#include "app/core/localization/safe_format.h"
#include "base/json/reader.h"

namespace korvix_app::localization {

namespace {

// Changes only A to Z, whatever the C locale is.
std::string lowerAscii(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

// The table of a language folder: its Localizable.json, texts only. A missing
// or unreadable file gives an empty table (so English), never a failure.
std::shared_ptr<const Localizer::Table> loadTable(const std::filesystem::path& folder) {
    auto table = std::make_shared<Localizer::Table>();
    std::ifstream in(folder / "Localizable.json", std::ios::binary);
    if (!in) return table;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    auto value = korvix::json::parse_value(bytes.str());
    if (!value || !value->is_object()) {
        spdlog::warn("translations in {} not read: {}", folder.string(),
                     value ? std::string("not an object") : value.error().text());
        return table;
    }
    for (const auto& [key, text] : value->as_object()) {
        // Values that are not strings are skipped, so one bad entry doesn't cost the rest of the
        // table.
        if (text.is_string()) table->emplace(key, text.as_string());
    }
    return table;
}

}  // namespace

Localizer::Localizer() : Localizer(Environment{}) {}

Localizer::Localizer(Environment environment) : environment_(std::move(environment)) {
    // resolved() calls through this pointer without a check, so it must never be null;
    // setEnvironment() keeps the same rule.
    if (!environment_.defaults) environment_.defaults = std::make_shared<defaults::MemoryUserDefaults>();
}

Localizer& Localizer::shared() {
    static Localizer instance;
    return instance;
}

void Localizer::setEnvironment(Environment environment) {
    if (!environment.defaults) environment.defaults = std::make_shared<defaults::MemoryUserDefaults>();
    std::lock_guard lock(mutex_);
    environment_ = std::move(environment);
    resolved_.reset();
}

// Returns a shared pointer, so the defaults stay alive for the caller even if the environment is
// replaced meanwhile.
std::shared_ptr<defaults::UserDefaults> Localizer::defaults() const {
    std::lock_guard lock(mutex_);
    return environment_.defaults;
}

void Localizer::reset() {
    std::lock_guard lock(mutex_);
    resolved_.reset();
}

// Returns a copy that shares the table, so a reset during a lookup can't take the table away. The
// preferredLanguages callback runs with the mutex held and must not call back into this Localizer,
// as the mutex is not recursive.
Localizer::Resolved Localizer::resolved() {
    // Held across the whole resolution, so concurrent first lookups resolve once.
    std::lock_guard lock(mutex_);
    if (resolved_) return *resolved_;
    // A missing or unknown stored code becomes "system" here and goes on to the preferred
    // languages.
    std::string code = AppLanguages::supported(environment_.defaults->string(AppLanguages::defaultsKey));
    if (code == AppLanguages::system) {
        std::vector<std::string> preferred;
        if (environment_.preferredLanguages) preferred = environment_.preferredLanguages();
        code = AppLanguages::bestMatch(preferred).value_or("en");
    }
    std::shared_ptr<const Table> table;
    const std::filesystem::path& resources =
        environment_.resources.empty() ? identity::ResourceBundle::current() : environment_.resources;
    if (!resources.empty()) {
        std::error_code ec;
        // For "pt-BR" this tries "pt-br.lproj" and then "pt-BR.lproj". The first folder found ends
        // the search, even if its table turns out empty. With the error code passed in, a failed
        // check counts as no folder and doesn't throw.
        for (const std::string& name : {lowerAscii(code), code}) {
            const std::filesystem::path folder = resources / (name + ".lproj");
            if (std::filesystem::is_directory(folder, ec)) {
                table = loadTable(folder);
                break;
            }
        }
    }
    // A null table is cached as well, so a language without a folder is not searched for at every
    // lookup.
    resolved_ = Resolved{std::move(code), std::move(table)};
    return *resolved_;
}

std::string Localizer::lookup(const Resolved& r, std::string_view key) {
    if (r.table) {
        if (auto found = r.table->find(key); found != r.table->end()) return found->second;
    }
    return std::string(key);
}

std::string Localizer::code() { return resolved().code; }

std::string Localizer::localized(std::string_view key) { return lookup(resolved(), key); }

std::string Localizer::localizedPlural(std::string_view key, std::int64_t count) {
    // One copy serves all the lookups below, so a change of language in between can't mix two
    // tables.
    const Resolved r = resolved();
    const std::string_view category = rawValue(PluralRules::category(count, r.code));
    // For the category "few", the keys tried are "<key>#few", "<key>#other" and finally the plain
    // key.
    for (std::string_view suffix : {category, std::string_view("other")}) {
        std::string variant = std::string(key) + "#" + std::string(suffix);
        std::string found = lookup(r, variant);
        // lookup() returns its key when nothing is found, so an equal text means that the variant
        // is missing.
        if (found != variant) return formatCount(found, count);
    }
    return formatCount(lookup(r, key), count);
}

std::string L(std::string_view key) { return Localizer::shared().localized(key); }

std::string LPlural(std::string_view key, std::int64_t count) {
    return Localizer::shared().localizedPlural(key, count);
}

}  // namespace korvix_app::localization
