/*
 * Keeps what a tab strip shows and works out its texts, its tab rectangles and its menu. The
 * model's setters announce a field through `changed` only when its value differs. The layout and
 * the tooltip and menu texts don't use the model: they depend on their arguments alone. Titles
 * come from other applications, so they are made composable before being joined with other text.
 */
#include "app/core/workspace_overlays/tab_strip_model.h"

#include <algorithm>
#include <array>

#include "app/core/localization/localizer.h"
#include "app/core/localization/safe_format.h"
#include "app/core/signals/assign_if_changed.h"
#include "app/core/text/text.h"

namespace korvix_app::workspace_overlays {

using localization::formatText;
using localization::L;
using signals::assignIfChanged;

bool TabStripModel::setWindows(std::vector<Window> windows) {
    return assignIfChanged(windows_, windows, Field::windows, changed);
}

bool TabStripModel::setSelectedWindowID(std::optional<std::int64_t> id) {
    return assignIfChanged(selectedWindowID_, id, Field::selectedWindowID, changed);
}

bool TabStripModel::setTitles(const Titles& titles) { return assignIfChanged(titles_, titles, Field::titles, changed); }

bool TabStripModel::setReducedMotion(bool reduced) {
    return assignIfChanged(reducedMotion_, reduced, Field::reducedMotion, changed);
}

// A title that is missing or empty falls back to the application's name.
std::string TabStripModel::label(const Window& window) const {
    auto title = titles_.find(window.id);
    return title != titles_.end() && !title->second.empty() ? title->second : window.appName;
}

// Empty parts are left out together with their comma. The first of three tabs, in Editor with the
// title Report, reads "Editor, Report, tab 1 of 3" in English; without a title it reads "Editor,
// tab 1 of 3". The index counts from 0 and the spoken number from 1.
std::string TabStripModel::accessibilityLabel(const Window& window, std::size_t index) const {
    std::string parts;
    auto add = [&parts](const std::string& part) {
        if (part.empty()) return;
        if (!parts.empty()) parts += ", ";
        // Outside text: an override in a title must not reorder the rest.
        parts += text::composable(part);
    };
    add(window.appName);
    if (auto title = titles_.find(window.id); title != titles_.end()) add(title->second);
    const std::array<std::int64_t, 2> numbers{static_cast<std::int64_t>(index) + 1,
                                              static_cast<std::int64_t>(windows_.size())};
    // The numbers first: the names are outside text and may hold a "%d".
    return formatText(localization::formatCounts(L("%@, tab %d of %d"), numbers), parts);
}

// In a compact row only the selected tab keeps its label and takes what the icons leave. With 10
// tabs and a room of 400, each icon gets min(36, 40) = 36 and the selected tab 400 - 9 * 36 = 76.
// With a room of 200, all ten get 20. A row that isn't compact splits the room evenly.
std::vector<TabStripLayout::Tab> TabStripLayout::layout(std::size_t count, std::optional<std::size_t> selected,
                                                        double width) {
    std::vector<Tab> tabs(count);
    if (count == 0) return tabs;
    const double n = static_cast<double>(count);
    const bool compact = width / n < compactWidth;
    // Stops at 0, so a very narrow strip gives tabs of zero width and not of negative width.
    const double room = std::max(0.0, width - 2 * padding - spacing * (n - 1));
    std::size_t sharing = count;
    // A selection past the end counts as none. Every tab is then icon-only, and the zero is caught
    // below before it could become a divisor.
    if (compact) sharing = selected && *selected < count ? 1 : 0;
    // Crowded rows give each icon-only tab up to 36 points; the rest is shared.
    const double iconWidth = std::min(iconOnlyWidth, room / n);
    const double iconOnlyCount = n - static_cast<double>(sharing);
    const double shared = sharing == 0 ? 0 : (room - iconWidth * iconOnlyCount) / static_cast<double>(sharing);
    double x = padding;
    for (std::size_t i = 0; i < count; ++i) {
        const bool iconOnly = compact && (!selected || *selected != i);
        const double w = iconOnly ? iconWidth : shared;
        tabs[i] = {{x, padding, w, height - 2 * padding}, iconOnly};
        x += w + spacing;
    }
    return tabs;
}

std::string TabStripTexts::tooltip(const std::string& label, const store::TabActions* actions) {
    // Without actions the label is returned alone and unchanged, as no lines are added to it.
    if (!actions) return label;
    // The lines below must not be reordered by an override in the title.
    std::string text = text::composable(label);
    if (actions->keys) {
        // Each of these lines appears only when its action has keys to show.
        if (auto keys = actions->keys("unstack")) text += "\n" + formatText(L("Release tab: %@"), *keys);
        if (auto keys = actions->keys("toggle-tabs")) text += "\n" + formatText(L("Tabs or stack: %@"), *keys);
    }
    text += "\n" + L("Right-click for more");
    return text;
}

std::vector<TabStripTexts::MenuItem> TabStripTexts::menu(const store::TabActions& actions) {
    auto titled = [&](std::string title, const std::string& action) {
        if (actions.keys) {
            // The isolate marks keep the keys in left-to-right order inside a right-to-left title.
            if (auto keys = actions.keys(action)) title += "    \u2066" + *keys + "\u2069";
        }
        return MenuItem{std::move(title), action};
    };
    return {{L("Show This Tab"), ""}, {"", "-"}, titled(L("Release Tab"), "unstack"),
            titled(L("Show Group as Stack"), "toggle-tabs")};
}

}  // namespace korvix_app::workspace_overlays
