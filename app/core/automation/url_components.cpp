/*
 * Splits a URL text into its raw parts and builds query URLs from plain strings.
 * UrlComponents::parse first sweeps the whole text for illegal bytes and broken escapes, then cuts
 * parts off in turn: scheme, fragment, query, authority, and the path as what remains. Later
 * checks that admit "%" rely on that sweep and do not look at the digits again. The stored parts
 * stay percent-encoded until queryItems splits the query and decodes each piece. makeUrl goes the
 * other way and passes names and values through percentEncode.
 */
#include "app/core/automation/url_components.h"

#include <cstdint>

#include "base/utf8/utf8.h"

namespace korvix_app::automation {

namespace {

bool isUrlAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isUrlDigit(char c) { return c >= '0' && c <= '9'; }
bool isUrlUnreserved(char c) {
    return isUrlAlpha(c) || isUrlDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}
bool isUrlSubDelim(char c) {
    switch (c) {
        case '!': case '$': case '&': case '\'': case '(': case ')':
        case '*': case '+': case ',': case ';': case '=':
            return true;
        default:
            return false;
    }
}
// Returns -1 for a character that is not a hex digit, so callers test for a negative result before
// doing arithmetic with it.
int urlHexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// pchar without the escapes, which are checked once for the whole text.
bool isUrlPathChar(char c) {
    return isUrlUnreserved(c) || isUrlSubDelim(c) || c == ':' || c == '@' || c == '%';
}

// An empty text passes, which is why "x:?" and "x:#" parse; a part that may not be empty needs its
// own test, as the host has in makeUrl.
bool allUrlChars(std::string_view text, bool (*allowed)(char)) {
    for (char c : text)
        if (!allowed(c)) return false;
    return true;
}

// Percent-decodes a text, then insists on well-formed UTF-8 (no overlong forms,
// no surrogates).
std::optional<std::string> percentDecodeUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        // Both digits must exist: "%4" has size 2 and fails at i = 0 because 2 >= 2. The size test
        // stands first so that the two reads after it stay inside the text.
        if (i + 2 >= text.size() || urlHexValue(text[i + 1]) < 0 || urlHexValue(text[i + 2]) < 0)
            return std::nullopt;
        // "%C3" becomes 12 * 16 + 3 = 195, one raw byte of the output.
        out.push_back(static_cast<char>(urlHexValue(text[i + 1]) * 16 + urlHexValue(text[i + 2])));
        i += 2;
    }
    // Checked only on the complete output, because one character may be spread over several
    // escapes: "%C3%A9" is valid as a pair, while "%C3" alone is not.
    if (!korvix::utf8::is_valid(out)) return std::nullopt;
    return out;
}

}  // namespace

std::optional<UrlComponents> UrlComponents::parse(std::string_view text) {
    // Every byte must be a URI character, every "%" start an escape.
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            if (i + 2 >= text.size() || urlHexValue(text[i + 1]) < 0 || urlHexValue(text[i + 2]) < 0)
                return std::nullopt;
            // Skips the two digits; the loop's own increment steps past the "%".
            i += 2;
            continue;
        }
        // The delimiters are let through anywhere here; whether each stands in a permitted place
        // is settled by the checks on the separate parts below.
        bool genDelim = c == ':' || c == '/' || c == '?' || c == '#' || c == '@';
        if (!isUrlUnreserved(c) && !isUrlSubDelim(c) && !genDelim) return std::nullopt;  // also [ ]
    }

    UrlComponents url;
    std::size_t colon = text.find(':');
    // An empty text has no colon and leaves at the first test, so text[0] is read only when it
    // exists.
    if (colon == std::string_view::npos || colon == 0 || !isUrlAlpha(text[0])) return std::nullopt;
    url.scheme = std::string(text.substr(0, colon));
    for (char c : url.scheme)
        if (!isUrlAlpha(c) && !isUrlDigit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
    std::string_view rest = text.substr(colon + 1);

    // The fragment goes first because a "?" after "#" belongs to it: "x:a#b?c" has no query. Its
    // text is checked but only its presence is kept, and a second "#" fails the check.
    if (std::size_t hash = rest.find('#'); hash != std::string_view::npos) {
        std::string_view fragment = rest.substr(hash + 1);
        if (!allUrlChars(fragment, [](char c) { return isUrlPathChar(c) || c == '/' || c == '?'; }))
            return std::nullopt;
        url.hasFragment = true;
        rest = rest.substr(0, hash);
    }
    // The first "?" starts the query; further ones are ordinary query characters.
    if (std::size_t question = rest.find('?'); question != std::string_view::npos) {
        std::string_view query = rest.substr(question + 1);
        if (!allUrlChars(query, [](char c) { return isUrlPathChar(c) || c == '/' || c == '?'; }))
            return std::nullopt;
        url.query = std::string(query);
        rest = rest.substr(0, question);
    }

    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        std::size_t slash = rest.find('/');
        // Without a slash the length is npos, so the authority takes all that is left and the path
        // becomes empty.
        std::string_view authority = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash);
        // Splitting at the last "@" leaves any earlier one in the user info, where it is not
        // allowed, so "a@b@host" is refused.
        if (std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
            std::string_view userInfo = authority.substr(0, at);
            if (!allUrlChars(userInfo, [](char c) { return isUrlUnreserved(c) || isUrlSubDelim(c) || c == ':' || c == '%'; }))
                return std::nullopt;
            url.hasUserInfo = true;
            authority = authority.substr(at + 1);
        }
        // Splitting at the first colon makes "h:1:2" fail, since "1:2" is not all digits. "h:"
        // passes with an empty port, and the number itself is not kept.
        if (std::size_t portColon = authority.find(':'); portColon != std::string_view::npos) {
            std::string_view port = authority.substr(portColon + 1);
            if (!allUrlChars(port, isUrlDigit)) return std::nullopt;
            url.hasPort = true;
            authority = authority.substr(0, portColon);
        }
        if (!allUrlChars(authority, [](char c) { return isUrlUnreserved(c) || isUrlSubDelim(c) || c == '%'; }))
            return std::nullopt;
        url.host = std::string(authority);
    }
    if (!allUrlChars(rest, [](char c) { return isUrlPathChar(c) || c == '/'; })) return std::nullopt;
    // Without an authority a path may not begin with "//"; with one it is empty or absolute.
    if (url.host && !rest.empty() && rest.front() != '/') return std::nullopt;
    url.path = std::string(rest);
    return url;
}

std::optional<std::vector<QueryItem>> UrlComponents::queryItems() const {
    if (!query) return std::nullopt;
    std::vector<QueryItem> items;
    std::string_view rest = *query;
    // The end test comes after the item is stored, so "a&" yields two items, the second with an
    // empty name and no value.
    while (true) {
        std::size_t amp = rest.find('&');
        std::string_view piece = rest.substr(0, amp);
        QueryItem item;
        // The split happens before decoding, so escaped separators stay data: "a=x%26y" gives the
        // value "x&y". Only the first "=" counts, so "a=b=c" gives the value "b=c".
        std::size_t equals = piece.find('=');
        auto name = percentDecodeUtf8(piece.substr(0, equals));
        if (!name) return std::nullopt;
        item.name = std::move(*name);
        if (equals != std::string_view::npos) {
            auto value = percentDecodeUtf8(piece.substr(equals + 1));
            if (!value) return std::nullopt;
            item.value = std::move(*value);
        }
        items.push_back(std::move(item));
        if (amp == std::string_view::npos) break;
        rest.remove_prefix(amp + 1);
    }
    return items;
}

std::string percentEncode(std::string_view text) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (isUrlUnreserved(c)) {
            out.push_back(c);
        } else {
            // The unsigned byte keeps both table indexes between 0 and 15 even where char is
            // signed.
            auto byte = static_cast<std::uint8_t>(c);
            out.push_back('%');
            out.push_back(kDigits[byte >> 4]);
            out.push_back(kDigits[byte & 0xF]);
        }
    }
    return out;
}

std::optional<std::string> makeUrl(std::string_view scheme, std::string_view host,
                                   const std::vector<std::pair<std::string, std::string>>& query) {
    if (scheme.empty() || !isUrlAlpha(scheme.front())) return std::nullopt;
    for (char c : scheme)
        if (!isUrlAlpha(c) && !isUrlDigit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
    // A colon is not an unreserved character, so a host with a port attached is refused.
    if (host.empty() || !allUrlChars(host, isUrlUnreserved)) return std::nullopt;
    std::string url;
    url.append(scheme).append("://").append(host);
    char separator = '?';
    for (const auto& [name, value] : query) {
        url.push_back(separator);
        url.append(percentEncode(name)).push_back('=');
        url.append(percentEncode(value));
        separator = '&';
    }
    return url;
}

}  // namespace korvix_app::automation
