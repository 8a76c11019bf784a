#pragma once
// The languages the application offers, and the user's choice among them.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvix_app::localization {

struct AppLanguage {
    std::string_view code;
    std::string_view nativeName;
};

struct AppLanguages {
    // The 25 offered languages, in the picker's order; "system" is not among them.
    static std::span<const AppLanguage> all();
    // The user-defaults key holding the chosen code or "system".
    static constexpr std::string_view defaultsKey = "korvix.language";
    static constexpr std::string_view system = "system";

    // The code when it is one of the 25, letter for letter; otherwise "system".
    static std::string supported(std::optional<std::string_view> code);
    // The resolved language of the shared localiser (never "system").
    static std::string currentCode();
    // The locale identifier made from currentCode ("pt-BR").
    static std::string currentLocale();
    // Stores the code under defaultsKey and makes the shared localiser resolve anew.
    static void select(std::string_view code);
    // Written right to left; "system" stands for currentCode. Only Arabic is.
    static bool isRTL(std::string_view code);
    // The first of the user's preferred languages ("de-DE", "pt_PT.UTF-8",
    // "zh-TW") that one of the 25 serves, as that code; none when none does.
    static std::optional<std::string> bestMatch(const std::vector<std::string>& preferred);
};

}  // namespace korvix_app::localization
