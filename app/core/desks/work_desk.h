#pragma once
// A desk: a saved arrangement of application windows over displays (per
// display a row of columns, each with window slots), the applications to open
// and to quit when it is applied, and two flags.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/coding/decoding.h"
#include "app/core/coding/enum_words.h"
#include "app/core/settings/configuration_error.h"
#include "base/result.h"
#include "base/json/value.h"

namespace korvix_app::desks {

enum class DeskLayout : std::uint8_t { single, stack, tabs };

struct DeskSlot {
    static constexpr std::size_t titleLimit = 300;  // user-perceived characters

    std::string bundleID;
    std::string appName;               // for showing only
    std::optional<std::string> title;  // the slot takes only a window whose title contains it

    // A title as stored: trimmed at both ends and cut to the limit; none when nothing is left.
    static std::optional<std::string> cleanTitle(const std::optional<std::string>& typed);

    friend bool operator==(const DeskSlot&, const DeskSlot&) = default;
    static coding::Decoded<DeskSlot> decode(const coding::json::Node& node);
    korvix::json::Value encode() const;
};

struct DeskColumn {
    DeskLayout layout = DeskLayout::single;
    std::optional<double> sizeRatio;  // along the strip; absent: the engine's choice
    std::vector<DeskSlot> slots;

    friend bool operator==(const DeskColumn&, const DeskColumn&) = default;
    static coding::Decoded<DeskColumn> decode(const coding::json::Node& node);
    korvix::json::Value encode() const;
};

struct DeskDisplay {
    std::vector<DeskColumn> columns;

    friend bool operator==(const DeskDisplay&, const DeskDisplay&) = default;
    static coding::Decoded<DeskDisplay> decode(const coding::json::Node& node);
    korvix::json::Value encode() const;
};

struct WorkDesk {
    static constexpr std::size_t maxDisplays = 8;
    static constexpr std::size_t maxColumns = 64;  // per display
    static constexpr std::size_t maxSlotsPerColumn = 32;
    static constexpr std::size_t maxApps = 60;     // in launch, and separately in quit
    static constexpr double minRatio = 0.1;
    static constexpr double maxRatio = 2.0;

    std::vector<DeskDisplay> displays;
    std::vector<std::string> launch;
    std::vector<std::string> quit;
    bool applies = true;
    bool confirmed = false;

    friend bool operator==(const WorkDesk&, const WorkDesk&) = default;

    // Every slot, display by display, column by column.
    std::vector<DeskSlot> slots() const;
    std::size_t slotCount() const;
    std::size_t columnCount() const;
    // No slot and nothing to open or quit.
    bool isEmpty() const;
    // The slots' distinct bundle identifiers in order of first appearance.
    std::vector<std::string> appIdentifiers() const;

    // The desk's limits; every failure is invalidValues. Nothing is repaired.
    korvix::Result<void, settings::ConfigurationError> validated() const;

    // Missing lists are empty, "applies" true, "confirmed" false; inside the
    // columns and slots the required keys must be there.
    static coding::Decoded<WorkDesk> decode(const coding::json::Node& node);
    // All five keys always.
    korvix::json::Value encode() const;
};

}  // namespace korvix_app::desks

namespace korvix_app::coding {
template <>
struct EnumWords<desks::DeskLayout> {
    static constexpr std::array<std::string_view, 3> words = {"single", "stack", "tabs"};
};
}  // namespace korvix_app::coding
