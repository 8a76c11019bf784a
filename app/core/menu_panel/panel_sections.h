#pragma once
// What the panel shows above and around its rows, as values: the header with
// the on/off switch, the Layout section for the display in use (or the
// blocked state when management cannot run), the banner area, how one row is
// drawn and read aloud, and the panel's height limit.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/engine_link/engine_state.h"
#include "app/core/engine_link/status_banner.h"
#include "app/core/geometry/geometry.h"
#include "app/core/menu_panel/menu_popover_item.h"
#include "app/core/settings/app_configuration.h"
#include "app/core/workspaces/workspace_summary.h"

namespace korvix_app::store {
class AppStore;
}

namespace korvix_app::menu_panel {

inline constexpr double panelWidth = 300;

struct PanelHeader {
    double markOpacity = 1;
    std::string statusLine;  // localised by the store
    bool showsSwitch = false;
    bool switchOn = false;
    bool switchEnabled = true;
    std::string switchLabel;  // "Pause" or "Turn On", the accessibility label
    std::string switchHelp;
    friend bool operator==(const PanelHeader&, const PanelHeader&) = default;

    static PanelHeader make(const store::AppStore& store);
};

// Where the orientation row reads and writes: the axis in force on the
// display (and Space) the Layout section names, from the entry that sets it.
struct OrientationScope {
    enum class Source : std::uint8_t { global, display, space };
    Source source = Source::global;
    std::string key;  // the display id, or "<display>:<space>"; empty for the global axis
    settings::LayoutAxis axis = settings::LayoutAxis::horizontal;
    friend bool operator==(const OrientationScope&, const OrientationScope&) = default;

    static OrientationScope inForce(const settings::AppConfiguration& configuration,
                                    const engine_link::EngineState::Display* display);
    // The configuration with the axis written where it is in force.
    settings::AppConfiguration writing(settings::AppConfiguration configuration, settings::LayoutAxis axis) const;
};

struct LayoutSection {
    // The display the controls act on: the active one (else the first) while running.
    std::optional<engine_link::EngineState::Display> activeDisplay;
    // The display's name beside "Layout", with two displays or more.
    std::optional<std::string> displayName;
    bool layoutIsStrip = true;
    // The layout picker's scope: none edits the default layout.
    std::optional<std::int64_t> pickerDisplay;
    std::optional<std::int64_t> pickerSpace;
    std::optional<OrientationScope> orientation;  // only on a strip
    std::optional<workspaces::WorkspaceSummary> workspaces;  // two or more in use, while running
    std::optional<std::string> tipKeys;  // the next-window chord, until the tip is closed
    friend bool operator==(const LayoutSection&, const LayoutSection&) = default;

    // `screenName` gives the screen's name for an engine display id, none
    // when no screen matches it.
    static LayoutSection make(const store::AppStore& store, bool tipSeen,
                              const std::function<std::optional<std::string>(std::int64_t)>& screenName);
    // The caps of the first chord bound to focus the next window along
    // `axis`, joined; none without a binding.
    static std::optional<std::string> nextWindowKeys(const settings::AppConfiguration& configuration,
                                                     settings::LayoutAxis axis);
};

// The tip's sentence for the next-window keys.
std::string tipSentence(const std::string& keys);

struct BlockedState {
    std::string sentence;
    std::optional<std::string> buttonTitle;  // none when ready
    friend bool operator==(const BlockedState&, const BlockedState&) = default;

    // Shown in place of the Layout section while management cannot run.
    static bool shown(const store::AppStore& store);
    static BlockedState make(const store::AppStore& store);
    // Grant Access (asks for the permission, and lets the store start by
    // itself once it arrives) or the repair.
    static void perform(store::AppStore& store);
};

// The banner area: the store's banner, else its notice, else nothing.
struct BannerArea {
    enum class Kind : std::uint8_t { none, banner, notice };
    Kind kind = Kind::none;
    std::optional<engine_link::StatusBanner> banner;
    friend bool operator==(const BannerArea&, const BannerArea&) = default;

    // A notice shows as an info banner without action, under `noticeID`.
    static BannerArea make(const store::AppStore& store, const ids::Uuid& noticeID);
    // How long a notice stays before the panel clears it.
    static constexpr double noticeSeconds = 6;
};

// How one row is drawn and read aloud.
struct RowPresentation {
    enum class Leading : std::uint8_t { symbol, check, glyph };
    enum class Trailing : std::uint8_t { none, check, chevron };
    bool lit = false;
    Leading leading = Leading::glyph;
    bool leadingVisible = true;  // the check column shows only on checked rows
    double leadingIndent = 0;
    Trailing trailing = Trailing::none;
    bool chevronOpen = false;
    std::optional<std::string> keycaps;  // joined, drawn left to right
    std::string tooltip;
    std::string accessibilityLabel;
    std::string accessibilityValue;
    std::string identifier;
    friend bool operator==(const RowPresentation&, const RowPresentation&) = default;

    static RowPresentation make(const MenuPopoverItem& item, const std::optional<std::string>& highlighted);
};

// The panel's height limit from the visible height of the status item's
// screen (none: no screen): that less 60, between 420 and 900; 740 without a screen.
double panelMaxHeight(std::optional<double> visibleHeight);

// Where the panel hangs: below the status item's button, its top on the menu
// bar's lower edge (the top of the screen's visible area; the button's bottom
// when the button is not above it), its left edge on the button's, kept
// inside the screen. Screen coordinates (y up).
geometry::Rect panelFrame(const geometry::Rect& button, double width, double height, const geometry::Rect& screen,
                          const geometry::Rect& visible);

}  // namespace korvix_app::menu_panel
