/*
 * Holds the fixed list of guides and builds a guide's address in three steps. The base is checked
 * first, then the slug is split and checked, and last the language and pieces are escaped and put
 * between the base's path and its query or fragment. A failed check returns nothing before any
 * text is assembled.
 */
#include "app/core/identity/guide_links.h"

#include <array>
#include <cctype>
#include <vector>

namespace korvix_app::identity {

namespace {

constexpr std::array<GuideLinks::Guide, 6> kGuides = {{
    {"Getting started", "guides/installation"},
    {"Keyboard shortcuts", "guides/shortcuts"},
    {"Stacks and tabs", "guides/stacks-and-tabs"},
    {"Multiple displays", "guides/displays-and-spaces"},
    {"Trackpad gestures", "guides/gestures"},
    {"Troubleshooting", "guides/recovery"},
}};

// A path component with every byte that may not stand in one escaped.
std::string encodedPathComponent(std::string_view piece) {
    // The slash is left out on purpose, so one inside a component becomes "%2F" and cannot start a
    // new component.
    static constexpr std::string_view kAllowed = "-._~!$&'()*+,;=:@";
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : piece) {
        if (std::isalnum(c) || kAllowed.find(static_cast<char>(c)) != std::string_view::npos) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // The high four bits give the first digit and the low four the second: a space, 0x20,
            // becomes "%20".
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

std::string lowerAsciiText(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

std::span<const GuideLinks::Guide> GuideLinks::guides() { return kGuides; }

std::optional<std::string> GuideLinks::url(std::string_view base, std::string_view language,
                                           std::string_view slug) {
    // scheme "://" authority path ["?" query] ["#" fragment]
    const std::size_t schemeEnd = base.find("://");
    if (schemeEnd == std::string_view::npos || schemeEnd == 0) return std::nullopt;
    const std::string scheme = lowerAsciiText(base.substr(0, schemeEnd));
    for (char c : scheme) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return std::nullopt;
    }
    for (unsigned char c : base) {
        if (c <= 0x20 || c >= 0x7F) return std::nullopt;  // no raw spaces, controls or non-ASCII
    }
    const std::size_t authorityStart = schemeEnd + 3;
    // Without a path, query or fragment the search gives npos, which min turns into the end of the
    // base.
    const std::size_t authorityEnd = std::min(base.find_first_of("/?#", authorityStart), base.size());
    const std::string_view authority = base.substr(authorityStart, authorityEnd - authorityStart);
    // Anything up to the last '@' is user information, so "localhost@other" has the host "other"
    // and gets no localhost exception.
    std::string_view host = authority.substr(authority.rfind('@') == std::string_view::npos ? 0 : authority.rfind('@') + 1);
    // The port is cut off at the first colon, except for a bracketed IPv6 host, whose own colons
    // would cut it short.
    if (!host.starts_with('[')) host = host.substr(0, host.find(':'));
    if (host.empty()) return std::nullopt;
    const std::string lowerHost = lowerAsciiText(host);
    if (scheme != "https" && lowerHost != "localhost" && lowerHost != "127.0.0.1") return std::nullopt;

    std::vector<std::string_view> pieces;
    // The step past each slash ends the loop once start exceeds the size. "guides//gestures/"
    // gives "guides" and "gestures", its empty pieces being skipped.
    for (std::size_t start = 0; start <= slug.size();) {
        const std::size_t end = std::min(slug.find('/', start), slug.size());
        const std::string_view piece = slug.substr(start, end - start);
        // Escaping leaves dots as they are, so such a piece would reach the address and be
        // resolved there as a step within the path.
        if (piece == "." || piece == "..") return std::nullopt;
        if (!piece.empty()) pieces.push_back(piece);
        start = end + 1;
    }
    if (pieces.empty()) return std::nullopt;

    const std::size_t pathEnd = std::min(base.find_first_of("?#", authorityEnd), base.size());
    std::string path(base.substr(authorityEnd, pathEnd - authorityEnd));
    auto append = [&path](std::string_view component) {
        // Adds a slash just where one is lacking, so base paths "/docs" and "/docs/" give the same
        // result.
        if (!path.ends_with('/')) path += '/';
        path += encodedPathComponent(component);
    };
    append(language);
    for (std::string_view piece : pieces) append(piece);
    // With the path "/docs" and the query "?x=1", language "en" and slug "guides/gestures" end in
    // "/docs/en/guides/gestures?x=1".
    return std::string(base.substr(0, authorityEnd)) + path + std::string(base.substr(pathEnd));
}

}  // namespace korvix_app::identity
