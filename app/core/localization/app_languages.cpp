/*
 * Holds the table of offered languages and maps stored codes and system language tags onto it.
 * supported() accepts only exact codes, while bestMatch() takes the looser tags of an operating
 * system and reduces them to a code of the table. The user's choice and the resolved language live
 * in the shared Localizer: select() writes the choice to its defaults and resets it, and
 * currentCode() asks it for the result.
 */
#include "app/core/localization/app_languages.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "app/core/localization/localizer.h"

namespace korvix_app::localization {

namespace {

// The codes also name the translation folders. bestMatch() returns "zh-Hans", "zh-Hant", "pt-BR"
// and "nb" as literals, so those entries must keep their spelling.
constexpr std::array<AppLanguage, 25> kAppLanguages = {{
    {"en", "English"},
    {"es", "Espa\u00f1ol"},
    {"fr", "Fran\u00e7ais"},
    {"de", "Deutsch"},
    {"it", "Italiano"},
    {"pt-BR", "Portugu\u00eas (Brasil)"},
    {"nl", "Nederlands"},
    {"sv", "Svenska"},
    {"nb", "Norsk bokm\u00e5l"},
    {"da", "Dansk"},
    {"fi", "Suomi"},
    {"pl", "Polski"},
    {"cs", "\u010ce\u0161tina"},
    {"uk", "\u0423\u043a\u0440\u0430\u0457\u043d\u0441\u044c\u043a\u0430"},
    {"ru", "\u0420\u0443\u0441\u0441\u043a\u0438\u0439"},
    {"tr", "T\u00fcrk\u00e7e"},
    {"ar", "\u0627\u0644\u0639\u0631\u0628\u064a\u0629"},
    {"hi", "\u0939\u093f\u0928\u094d\u0926\u0940"},
    {"id", "Bahasa Indonesia"},
    {"vi", "Ti\u1ebfng Vi\u1ec7t"},
    {"th", "\u0e44\u0e17\u0e22"},
    {"ja", "\u65e5\u672c\u8a9e"},
    {"ko", "\ud55c\uad6d\uc5b4"},
    {"zh-Hans", "\u7b80\u4f53\u4e2d\u6587"},
    {"zh-Hant", "\u7e41\u9ad4\u4e2d\u6587"},
}};

std::string asciiLower(std::string_view s) {
    std::string out(s);
    // std::tolower is undefined for negative values, which a plain char may hold, hence the cast.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// "pt_PT.UTF-8@euro" → the subtags "pt", "pt" lower-cased: {"pt", "pt"}.
std::vector<std::string> languageSubtags(std::string_view tag) {
    // Cuts off the encoding and the modifier; without either, find_first_of gives npos and the
    // whole tag stays.
    tag = tag.substr(0, tag.find_first_of(".@"));
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Running up to and including size() means that an empty tag still gives one empty part, so
    // the result is never empty.
    while (start <= tag.size()) {
        const std::size_t end = std::min(tag.find_first_of("-_", start), tag.size());
        parts.push_back(asciiLower(tag.substr(start, end - start)));
        start = end + 1;
    }
    return parts;
}

}  // namespace

std::span<const AppLanguage> AppLanguages::all() { return kAppLanguages; }

std::string AppLanguages::supported(std::optional<std::string_view> code) {
    if (code) {
        for (const AppLanguage& language : kAppLanguages) {
            if (language.code == *code) return std::string(*code);
        }
    }
    return std::string(system);
}

std::string AppLanguages::currentCode() { return Localizer::shared().code(); }

std::string AppLanguages::currentLocale() { return currentCode(); }

// Stores the code as given; an unknown one is treated as "system" when the Localizer resolves. The
// write comes before the reset, or a lookup in between could resolve the old choice again and keep
// it.
void AppLanguages::select(std::string_view code) {
    Localizer& localizer = Localizer::shared();
    if (auto defaults = localizer.defaults()) defaults->setString(defaultsKey, std::string(code));
    localizer.reset();
}

bool AppLanguages::isRTL(std::string_view code) {
    if (code == system) return currentCode() == "ar";
    return code == "ar";
}

// The user's order decides before the quality of the match: for "pt-PT" followed by "de", the
// result is "pt-BR", since the first tag can be served. Each tag is tried as a whole and then by
// its language alone, so "de-DE" ends up as "de".
std::optional<std::string> AppLanguages::bestMatch(const std::vector<std::string>& preferred) {
    for (const std::string& tag : preferred) {
        const std::vector<std::string> parts = languageSubtags(tag);
        if (parts.empty() || parts[0].empty()) continue;
        const std::string joined = asciiLower(tag.substr(0, tag.find_first_of(".@")));
        for (const AppLanguage& language : kAppLanguages) {
            std::string code = asciiLower(language.code);
            std::string dashed = joined;
            // Both sides are lower-cased and dashed, so "pt_BR.UTF-8" equals the code "pt-BR". The
            // table's own spelling is returned.
            std::replace(dashed.begin(), dashed.end(), '_', '-');
            if (code == dashed) return std::string(language.code);
        }
        const std::string& lang = parts[0];
        // Chinese is chosen by script or region, as the table has no plain "zh". "zh-TW" gives
        // "zh-Hant"; with none of these four subtags the result is "zh-Hans".
        if (lang == "zh") {
            const bool traditional =
                std::any_of(parts.begin() + 1, parts.end(), [](const std::string& p) {
                    return p == "hant" || p == "tw" || p == "hk" || p == "mo";
                });
            return std::string(traditional ? "zh-Hant" : "zh-Hans");
        }
        if (lang == "pt") return std::string("pt-BR");
        // The general Norwegian code and Nynorsk are both served by the Bokmål entry.
        if (lang == "nb" || lang == "no" || lang == "nn") return std::string("nb");
        for (const AppLanguage& language : kAppLanguages) {
            if (language.code == lang) return std::string(language.code);
        }
    }
    return std::nullopt;
}

}  // namespace korvix_app::localization
