#pragma once
// A strict reader and writer of absolute URLs of the form
//   scheme://host[/][?name=value&...]
// the only shape the application's links take. Reading never resolves, guesses
// or repairs: raw text outside the URI character set (spaces, controls,
// non-ASCII), a malformed percent escape, or a query whose decoded bytes are
// not UTF-8 all fail. Scheme and host keep their letter case, and present but
// empty parts (a lone "@", ":", "#" or "?") are reported as present.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvix_app::automation {

struct QueryItem {
    std::string name;
    std::optional<std::string> value;  // absent when the item has no "="
    friend bool operator==(const QueryItem&, const QueryItem&) = default;
};

struct UrlComponents {
    std::string scheme;
    std::optional<std::string> host;  // absent without "//"; never percent-decoded
    bool hasUserInfo = false;         // any "@" in the authority
    bool hasPort = false;             // any ":" after the host
    std::string path;                 // raw, as written
    std::optional<std::string> query;  // raw text after "?", absent without "?"
    bool hasFragment = false;

    // Splits an absolute URL; absent when the text is not one.
    static std::optional<UrlComponents> parse(std::string_view text);

    // The query split at "&" and each item at its first "=", names and values
    // percent-decoded ("+" stays "+"). Absent when there is no query or when
    // a decoded name or value is not well-formed UTF-8. An empty query is one
    // item with an empty name and no value, so callers that refuse valueless
    // items refuse it too.
    std::optional<std::vector<QueryItem>> queryItems() const;
};

// Every byte but the unreserved characters (letters, digits, "-", ".", "_",
// "~") as %XX with upper-case digits, so a value survives any query reader.
std::string percentEncode(std::string_view text);

// The text of scheme://host?name=value&..., names and values percent-encoded,
// no "?" without items. Absent when the scheme or the host cannot stand in a
// URL as they are (host: unreserved characters only, not empty).
std::optional<std::string> makeUrl(std::string_view scheme, std::string_view host,
                                   const std::vector<std::pair<std::string, std::string>>& query);

}  // namespace korvix_app::automation
