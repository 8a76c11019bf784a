/*
 * Checks a profile's Dock and turns it into JSON and back. Decoding judges only the types and
 * leaves the limits to validated, so a tile size of 500 decodes and is refused only there.
 */
#include "app/core/dock/profile_dock.h"

namespace korvix_app::dock {

namespace json = korvix::json;

bool ProfileDock::isBundleIdentifier(std::string_view text) {
    if (text.empty() || text.size() > 155) return false;
    // Explicit ranges keep the locale out of it, and a byte of a multi-byte UTF-8 character is
    // refused.
    for (char c : text) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                             c == '.' || c == '-' || c == '_';
        if (!allowed) return false;
    }
    return true;
}

korvix::Result<void, settings::ConfigurationError> ProfileDock::validated() const {
    constexpr auto invalid = settings::ConfigurationError::invalidValues;
    if (apps.size() > maxApps) return korvix::fail(invalid);
    for (const std::string& app : apps) {
        if (!isBundleIdentifier(app)) return korvix::fail(invalid);
    }
    // Both limits are included: 16 and 128 pass, 15 and 129 fail, and an absent size passes.
    if (tileSize && (*tileSize < minTileSize || *tileSize > maxTileSize)) return korvix::fail(invalid);
    return {};
}

coding::Decoded<ProfileDock> ProfileDock::decode(const json::Node& node) {
    if (auto object = coding::expectObject(node); !object) return korvix::fail(std::move(object).error());
    ProfileDock dock;
    auto texts = [](const json::Node& n) { return coding::readArray(n, coding::readString); };
    // The braced list runs all the reads before the loop looks at a status, so of several errors
    // the first in this order is reported.
    for (auto status : {
             coding::readField(node, "apps", dock.apps, texts),
             coding::readOptionalField(node, "tileSize", dock.tileSize, coding::readInteger),
             coding::readOptionalField(node, "autoHide", dock.autoHide, coding::readBool),
             coding::readField(node, "applies", dock.applies, coding::readBool),
         }) {
        if (!status) return korvix::fail(std::move(status).error());
    }
    return dock;
}

json::Value ProfileDock::encode() const {
    json::Array list;
    for (const std::string& app : apps) list.emplace_back(app);
    json::Object object;
    object.set("apps", std::move(list));
    if (tileSize) object.set("tileSize", *tileSize);
    // Tests presence, not the value, so a hiding setting of false is still written.
    if (autoHide) object.set("autoHide", *autoHide);
    object.set("applies", applies);
    return object;
}

}  // namespace korvix_app::dock
