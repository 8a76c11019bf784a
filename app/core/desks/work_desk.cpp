/*
 * Turns desks into JSON and back, answers questions about their content, and checks their limits.
 * Decoding runs top down, from desk to display to column to slot, and an error at a lower level is
 * passed up unchanged, so one bad slot refuses the whole desk. Encoding walks the same tree and
 * leaves absent optional values out. Decoding checks shape only, so a caller that needs the limits
 * kept must call validated() on the result.
 */
#include "app/core/desks/work_desk.h"

#include <cmath>
#include <set>

#include "app/core/dock/profile_dock.h"
#include "app/core/text/text.h"

namespace korvix_app::desks {

namespace json = korvix::json;

namespace {

json::Value textArray(const std::vector<std::string>& texts) {
    json::Array array;
    for (const std::string& t : texts) array.emplace_back(t);
    return array;
}

// Works for any element type with a const encode(), which lets displays, columns and slots nest
// through the same helper. The order of the items is kept, and an empty list becomes an empty
// array.
template <class T>
json::Value encodedDeskArray(const std::vector<T>& items) {
    json::Array array;
    for (const T& item : items) array.push_back(item.encode());
    return array;
}

}  // namespace

std::optional<std::string> DeskSlot::cleanTitle(const std::optional<std::string>& typed) {
    if (!typed) return std::nullopt;
    // Trimming comes before the cut so that leading blanks don't use up the limit. "  Inbox "
    // becomes "Inbox", and a title of blanks alone becomes none, the same as no title typed.
    std::string trimmed = text::trimmed(*typed);
    if (trimmed.empty()) return std::nullopt;
    // Cutting by graphemes keeps a character made of several code points whole.
    return text::truncateGraphemes(trimmed, titleLimit);
}

coding::Decoded<DeskSlot> DeskSlot::decode(const json::Node& node) {
    // Rules out anything but an object before its fields are looked up; the other decoders below
    // start the same way.
    if (auto object = coding::expectObject(node); !object) return korvix::fail(std::move(object).error());
    DeskSlot slot;
    auto bundle = coding::readRequiredField(node, "bundleID", coding::readString);
    if (!bundle) return korvix::fail(std::move(bundle).error());
    auto name = coding::readRequiredField(node, "appName", coding::readString);
    if (!name) return korvix::fail(std::move(name).error());
    slot.bundleID = std::move(*bundle);
    slot.appName = std::move(*name);
    // The value goes straight into slot.title, and the result only tells whether reading worked.
    // The title is taken as stored, without passing through cleanTitle.
    if (auto title = coding::readOptionalField(node, "title", slot.title, coding::readString); !title) {
        return korvix::fail(std::move(title).error());
    }
    return slot;
}

json::Value DeskSlot::encode() const {
    json::Object object;
    object.set("bundleID", bundleID);
    object.set("appName", appName);
    // Leaving the key out lets decode restore the title as absent, so a slot without one survives
    // the round trip.
    if (title) object.set("title", *title);
    return object;
}

coding::Decoded<DeskColumn> DeskColumn::decode(const json::Node& node) {
    if (auto object = coding::expectObject(node); !object) return korvix::fail(std::move(object).error());
    DeskColumn column;
    // The word must be one of those listed in EnumWords<DeskLayout>; "grid", for example, is
    // refused rather than replaced by a default.
    auto layout = coding::readRequiredField(node, "layout", coding::readEnum<DeskLayout>);
    if (!layout) return korvix::fail(std::move(layout).error());
    column.layout = *layout;
    if (auto ratio = coding::readOptionalField(node, "sizeRatio", column.sizeRatio, coding::readNumber); !ratio) {
        return korvix::fail(std::move(ratio).error());
    }
    // The key must be present, but its array may be empty: a column without slots is valid.
    auto slots = coding::readRequiredField(node, "slots",
                                           [](const json::Node& n) { return coding::readArray(n, DeskSlot::decode); });
    if (!slots) return korvix::fail(std::move(slots).error());
    column.slots = std::move(*slots);
    return column;
}

json::Value DeskColumn::encode() const {
    json::Object object;
    object.set("layout", coding::rawValue(layout));
    if (sizeRatio) object.set("sizeRatio", *sizeRatio);
    object.set("slots", encodedDeskArray(slots));
    return object;
}

coding::Decoded<DeskDisplay> DeskDisplay::decode(const json::Node& node) {
    if (auto object = coding::expectObject(node); !object) return korvix::fail(std::move(object).error());
    // Unlike the desk's own lists, this key has no default, so {} is refused as a display.
    auto columns = coding::readRequiredField(
        node, "columns", [](const json::Node& n) { return coding::readArray(n, DeskColumn::decode); });
    if (!columns) return korvix::fail(std::move(columns).error());
    return DeskDisplay{std::move(*columns)};
}

json::Value DeskDisplay::encode() const {
    json::Object object;
    object.set("columns", encodedDeskArray(columns));
    return object;
}

// Returns copies, so the result stays valid when the desk changes later, and editing it does not
// alter the desk.
std::vector<DeskSlot> WorkDesk::slots() const {
    std::vector<DeskSlot> all;
    for (const DeskDisplay& display : displays) {
        for (const DeskColumn& column : display.columns) all.insert(all.end(), column.slots.begin(), column.slots.end());
    }
    return all;
}

// Adds up the sizes directly instead of calling slots(), which would copy every string just to
// count.
std::size_t WorkDesk::slotCount() const {
    std::size_t count = 0;
    for (const DeskDisplay& display : displays) {
        for (const DeskColumn& column : display.columns) count += column.slots.size();
    }
    return count;
}

std::size_t WorkDesk::columnCount() const {
    std::size_t count = 0;
    for (const DeskDisplay& display : displays) count += display.columns.size();
    return count;
}

bool WorkDesk::isEmpty() const { return slotCount() == 0 && launch.empty() && quit.empty(); }

std::vector<std::string> WorkDesk::appIdentifiers() const {
    std::vector<std::string> ids;
    std::set<std::string, std::less<>> seen;
    for (const DeskSlot& slot : slots()) {
        // insert reports true only the first time an identifier is seen. The set does the testing
        // and the vector keeps the order: slots a, b, a give a, b.
        if (seen.insert(slot.bundleID).second) ids.push_back(slot.bundleID);
    }
    return ids;
}

// Stops at the first broken limit and changes nothing. The counts of displays and applications
// come first, then the identifiers to launch and quit, then the column counts of all displays, and
// only then the slots, which cost most to check.
korvix::Result<void, settings::ConfigurationError> WorkDesk::validated() const {
    constexpr auto invalid = settings::ConfigurationError::invalidValues;
    if (displays.size() > maxDisplays) return korvix::fail(invalid);
    if (launch.size() > maxApps || quit.size() > maxApps) return korvix::fail(invalid);
    // Iterating over pointers applies one check to both lists without copying them.
    for (const auto* list : {&launch, &quit}) {
        for (const std::string& id : *list) {
            if (!dock::ProfileDock::isBundleIdentifier(id)) return korvix::fail(invalid);
        }
    }
    for (const DeskDisplay& display : displays) {
        if (display.columns.size() > maxColumns) return korvix::fail(invalid);
    }
    for (const DeskDisplay& display : displays) {
        for (const DeskColumn& column : display.columns) {
            if (column.slots.size() > maxSlotsPerColumn) return korvix::fail(invalid);
            // An absent ratio is allowed. A present one must be finite and within bounds that
            // include their ends: 0.1 and 2.0 pass, 0.0999 and NaN fail.
            if (column.sizeRatio && !(std::isfinite(*column.sizeRatio) && *column.sizeRatio >= minRatio &&
                                      *column.sizeRatio <= maxRatio)) {
                return korvix::fail(invalid);
            }
            for (const DeskSlot& slot : column.slots) {
                // The identifier must be well formed, while the name may be empty since it has
                // only an upper limit. Lengths are counted in graphemes, so 200 accented letters
                // pass even though they take more than 200 bytes.
                if (!dock::ProfileDock::isBundleIdentifier(slot.bundleID) ||
                    text::graphemeCount(slot.appName) > 200 ||
                    (slot.title && text::graphemeCount(*slot.title) > DeskSlot::titleLimit)) {
                    return korvix::fail(invalid);
                }
            }
        }
    }
    return {};
}

coding::Decoded<WorkDesk> WorkDesk::decode(const json::Node& node) {
    if (auto object = coding::expectObject(node); !object) return korvix::fail(std::move(object).error());
    WorkDesk desk;
    auto texts = [](const json::Node& n) { return coding::readArray(n, coding::readString); };
    auto displays = [](const json::Node& n) { return coding::readArray(n, DeskDisplay::decode); };
    // The braces run all five reads, in order, before the loop looks at any result; the first
    // failure in that order is the one returned, and the partly filled desk is dropped. Each
    // status is copied because the elements of an initializer list are const and could not be
    // moved from.
    for (auto status : {
             coding::readField(node, "displays", desk.displays, displays),
             coding::readField(node, "launch", desk.launch, texts),
             coding::readField(node, "quit", desk.quit, texts),
             coding::readField(node, "applies", desk.applies, coding::readBool),
             coding::readField(node, "confirmed", desk.confirmed, coding::readBool),
         }) {
        if (!status) return korvix::fail(std::move(status).error());
    }
    return desk;
}

// Empty lists and default flags are written too, so the stored text does not depend on the
// defaults decode would fill in.
json::Value WorkDesk::encode() const {
    json::Object object;
    object.set("displays", encodedDeskArray(displays));
    object.set("launch", textArray(launch));
    object.set("quit", textArray(quit));
    object.set("applies", applies);
    object.set("confirmed", confirmed);
    return object;
}

}  // namespace korvix_app::desks
