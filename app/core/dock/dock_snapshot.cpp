/*
 * Holds the state of a Dock and its tiles. A tile is kept as the bytes of an XML property list,
 * and plist and bundleIdentifier parse them on demand, so a tile is not reduced to the few keys
 * used here. For the backup, encode wraps each tile's bytes as Base64 text inside JSON, and decode
 * reverses that.
 */
#include "app/core/dock/dock_snapshot.h"

#include "app/core/coding/base64.h"
#include "app/core/dock/property_list.h"

namespace korvix_app::dock {

namespace json = korvix::json;

std::optional<DockTile> DockTile::fromPlist(const json::Value& plist) {
    auto data = xmlPropertyList(plist);
    if (!data) return std::nullopt;
    return DockTile{std::move(*data)};
}

DockTile DockTile::app(std::string_view bundleIdentifier, std::string_view path, std::string_view name) {
    std::string url = "file://";
    // A file URL of the folder: its path, percent-encoded where a URL needs it.
    static constexpr std::string_view kept = "/-._~!$&'()*+,;=:@";
    static constexpr char hex[] = "0123456789ABCDEF";
    // Unsigned, so that the shift below gives an index from 0 to 15 also for bytes above 127, as
    // in UTF-8 names.
    for (unsigned char c : path) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || kept.find(static_cast<char>(c)) != std::string_view::npos) {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    // The trailing slash marks a folder; one already in the path is not doubled.
    if (url.back() != '/') url += '/';
    json::Object file;
    file.set("_CFURLString", url);
    file.set("_CFURLStringType", 15);
    json::Object tileData;
    tileData.set("file-data", std::move(file));
    tileData.set("file-label", std::string(name));
    tileData.set("bundle-identifier", std::string(bundleIdentifier));
    tileData.set("file-type", 41);
    json::Object tile;
    tile.set("tile-type", "file-tile");
    tile.set("tile-data", std::move(tileData));
    return *fromPlist(json::Value(std::move(tile)));
}

std::optional<json::Value> DockTile::plist() const { return readXmlPropertyList(data); }

// Parses the whole property list at each call. A tile that cannot be parsed or lacks the key gives
// none, not an error.
std::optional<std::string> DockTile::bundleIdentifier() const {
    const auto value = plist();
    if (!value || !value->is_object()) return std::nullopt;
    const json::Value* tileData = value->as_object().find("tile-data");
    if (tileData == nullptr || !tileData->is_object()) return std::nullopt;
    const json::Value* identifier = tileData->as_object().find("bundle-identifier");
    if (identifier == nullptr || !identifier->is_string()) return std::nullopt;
    return identifier->as_string();
}

// Keeps the Dock's order and its repeats but skips tiles without an identifier, so the result can
// be shorter than apps.
std::vector<std::string> DockSnapshot::appIdentifiers() const {
    std::vector<std::string> identifiers;
    if (!apps) return identifiers;
    for (const DockTile& tile : *apps) {
        if (auto identifier = tile.bundleIdentifier()) identifiers.push_back(std::move(*identifier));
    }
    return identifiers;
}

DockSnapshot DockSnapshot::withoutEdge() const {
    DockSnapshot copy = *this;
    copy.orientation.reset();
    return copy;
}

namespace {

json::Value encodedTiles(const std::vector<DockTile>& tiles) {
    json::Array list;
    for (const DockTile& tile : tiles) {
        json::Object object;
        object.set("data", coding::base64Encoded(tile.data));
        list.emplace_back(std::move(object));
    }
    return list;
}

coding::Decoded<DockTile> decodeTile(const json::Node& node) {
    if (auto object = coding::expectObject(node); !object) return korvix::fail(std::move(object).error());
    auto text = coding::readRequiredField(node, "data", coding::readString);
    if (!text) return korvix::fail(std::move(text).error());
    auto bytes = coding::base64Decoded(*text);
    // The required read above succeeded, so the key exists and the result of find can be
    // dereferenced.
    if (!bytes) return korvix::fail(coding::atKey(coding::valueError(*node.find("data"), "Base64 data"), "data"));
    // Whether the bytes form a property list is not checked here; decodeBackup does that for each
    // tile.
    return DockTile{std::move(*bytes)};
}

}  // namespace

json::Value DockSnapshot::encode() const {
    json::Object object;
    // An absent list writes no key while an empty one writes an empty array, so the JSON keeps the
    // two apart.
    if (apps) object.set("apps", encodedTiles(*apps));
    if (others) object.set("others", encodedTiles(*others));
    if (tileSize) object.set("tileSize", *tileSize);
    if (autoHide) object.set("autoHide", *autoHide);
    if (orientation) object.set("orientation", coding::rawValue(*orientation));
    return object;
}

coding::Decoded<DockSnapshot> DockSnapshot::decode(const json::Node& node) {
    if (auto object = coding::expectObject(node); !object) return korvix::fail(std::move(object).error());
    DockSnapshot snapshot;
    auto tiles = [](const json::Node& n) { return coding::readArray(n, decodeTile); };
    // The braces run all five reads, in this order, before the loop starts, so with several bad
    // fields the first one listed is reported.
    for (auto status : {
             coding::readOptionalField(node, "apps", snapshot.apps, tiles),
             coding::readOptionalField(node, "others", snapshot.others, tiles),
             coding::readOptionalField(node, "tileSize", snapshot.tileSize, coding::readNumber),
             coding::readOptionalField(node, "autoHide", snapshot.autoHide, coding::readBool),
             coding::readOptionalField(node, "orientation", snapshot.orientation, coding::readEnum<DockEdge>),
         }) {
        if (!status) return korvix::fail(std::move(status).error());
    }
    return snapshot;
}

}  // namespace korvix_app::dock
