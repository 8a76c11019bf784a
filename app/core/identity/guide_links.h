#pragma once
// The help guides on the product's website and the rule that makes a guide's
// web address.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace korvix_app::identity {

struct GuideLinks {
    struct Guide {
        std::string_view title;  // English; shown through L
        std::string_view slug;   // the page's path, relative to the language
        friend bool operator==(const Guide&, const Guide&) = default;
    };

    static std::span<const Guide> guides();

    // `base` followed by the language and the slug's pieces as path
    // components. None when the base is no absolute URL with a host, is not
    // "https" (unless its host is "localhost" or "127.0.0.1"), or when the
    // slug has no piece or a piece that is "." or "..".
    static std::optional<std::string> url(std::string_view base, std::string_view language,
                                          std::string_view slug);
};

}  // namespace korvix_app::identity
