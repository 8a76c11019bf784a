/*
 * Turns a link's text into one command value, or into nothing as soon as one part does not fit.
 * The URL's shape is checked first, then the query becomes a map, and then the host decides the
 * kind of link. Hosts with a meaning of their own are tried before the automation table, which
 * gets whatever is left. `profileURL` goes the other way and writes a profile link.
 */
#include "app/core/automation/deep_link.h"

#include "app/core/automation/url_components.h"
#include "app/core/identity/app_identity.h"

namespace korvix_app::automation {

namespace {

using Query = std::map<std::string, std::string>;

// The query as a map; none when an item has no value, an empty value or a
// name seen before (after decoding).
std::optional<Query> linkQuery(const UrlComponents& url) {
    Query query;
    // A link without a query gives an empty map, not none, so it can still be valid.
    if (!url.query) return query;
    auto items = url.queryItems();
    if (!items) return std::nullopt;
    for (auto& item : *items) {
        if (!item.value || item.value->empty()) return std::nullopt;
        // emplace reports false for a name already in the map, so "id=a&id=b" is refused instead
        // of one value winning.
        if (!query.emplace(std::move(item.name), std::move(*item.value)).second) return std::nullopt;
    }
    return query;
}

// A selector from "id" and "name" only; none for any other name or a bad value.
std::optional<settings::ProfileSelector> linkSelector(const Query& query) {
    // The views point into the query's own strings, which outlive the call to make below. Either
    // may still be unset there.
    std::optional<std::string_view> id;
    std::optional<std::string_view> name;
    for (const auto& [key, value] : query) {
        if (key == "id")
            id = value;
        else if (key == "name")
            name = value;
        else
            return std::nullopt;
    }
    return settings::ProfileSelector::make(id, name);
}

}  // namespace

std::optional<KorvixDeepLink::Command> KorvixDeepLink::Command::make(std::string_view verb, Query query) {
    auto invocation = AutomationTable::invocation(verb, std::move(query));
    if (!invocation) return std::nullopt;
    // Taken before the invocation is moved from. It cannot be null, since `invocation` succeeds
    // only for a verb of the table, and it points into that lasting table.
    const AutomationTable::Verb* definition = invocation->definition();
    return Command(std::move(*invocation), definition);
}

std::optional<KorvixDeepLink::Command> KorvixDeepLink::Command::make(const AutomationTable::Invocation& invocation) {
    // An Invocation is a plain struct that can hold any text, so it goes through the full
    // validation again.
    return make(invocation.verb, invocation.arguments);
}

std::optional<KorvixDeepLink> KorvixDeepLink::parse(std::string_view text, std::string_view scheme) {
    // Tested before parsing: 512 bytes pass, 513 do not.
    if (text.size() > maximumLength) return std::nullopt;
    auto url = UrlComponents::parse(text);
    if (!url || url->scheme != scheme || !url->host) return std::nullopt;
    if (url->hasUserInfo || url->hasPort || url->hasFragment) return std::nullopt;
    if (!url->path.empty() && url->path != "/") return std::nullopt;
    auto query = linkQuery(*url);
    if (!query) return std::nullopt;
    const std::string& host = *url->host;

    // Only "settings" with a query is handled here; without one it falls through to the
    // destinations below.
    if (host == "settings" && !query->empty()) {
        if (query->size() != 1 || !query->contains("pane")) return std::nullopt;
        auto section = settings_index::settingsSectionFromLegacy(query->at("pane"));
        if (!section) return std::nullopt;
        return KorvixDeepLink{SettingsPane{*section}};
    }
    if (auto destination = coding::fromRawValue<Destination>(host)) {
        if (!query->empty()) return std::nullopt;
        return KorvixDeepLink{Navigate{*destination}};
    }
    // "pause" is also a verb of the table. Catching it here makes the link a Pause and not an
    // Automation.
    if (host == "pause") {
        if (!query->empty()) return std::nullopt;
        return KorvixDeepLink{Pause{}};
    }
    if (host == "restore-desk") {
        if (query->empty()) return KorvixDeepLink{RestoreDesk{std::nullopt}};
        auto selector = linkSelector(*query);
        if (!selector) return std::nullopt;
        return KorvixDeepLink{RestoreDesk{std::move(*selector)}};
    }
    if (host == "profile") {
        // An empty query has no special meaning here, unlike for "restore-desk"; it goes on with
        // neither id nor name.
        auto selector = linkSelector(*query);
        if (!selector) return std::nullopt;
        return KorvixDeepLink{Profile{std::move(*selector)}};
    }
    const AutomationTable::Verb* verb = AutomationTable::verb(host);
    // Command::make does not look at the url flag, so it is tested here; "resize-cross" is a known
    // verb but stops at this line.
    if (!verb || !verb->url) return std::nullopt;
    auto command = Command::make(host, std::move(*query));
    if (!command) return std::nullopt;
    return KorvixDeepLink{Automation{std::move(*command)}};
}

std::optional<KorvixDeepLink> KorvixDeepLink::parse(std::string_view url) {
    return parse(url, identity::AppIdentity::urlScheme());
}

std::optional<std::string> KorvixDeepLink::profileURL(const settings::ProfileSelector& selector) {
    return profileURL(selector, identity::AppIdentity::urlScheme());
}

std::optional<std::string> KorvixDeepLink::profileURL(const settings::ProfileSelector& selector,
                                                      std::string_view scheme) {
    // An id is preferred over a name. Without an id the selector must have a name, which the next
    // line dereferences.
    if (const ids::Uuid* id = selector.id()) return makeUrl(scheme, "profile", {{"id", id->text()}});
    return makeUrl(scheme, "profile", {{"name", *selector.name()}});
}

}  // namespace korvix_app::automation
