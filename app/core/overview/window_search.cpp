/*
 * Turns an engine state into a sorted list of searchable windows, ranks that list against a query,
 * and keeps track of the selected result. WindowSearch::entries works out each window's place and
 * sorts by it. WindowSearchIndex folds the names and titles once, so that each query only has to
 * compare them. Equal scores keep the order of the entries, so the first sort still shows in the
 * results. SearchSelection stores an id and not a position, and is handed the current results on
 * each call.
 */
#include "app/core/overview/window_search.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "app/core/engine_link/engine_state.h"
#include "app/core/localization/localizer.h"
#include "app/core/text/text.h"
#include "app/core/workspaces/workspace_names.h"

namespace korvix_app::overview {

using engine_link::EngineState;

namespace {

// Windows that no group lists sort after every grouped one.
constexpr std::int64_t kUngroupedOrder = 4611686018427387903;  // 2^62 - 1

// An empty title counts as not distinct, so callers fall back to the application name.
bool titleIsDistinct(const WindowSearchEntry& e) {
    return !e.title.empty() && WindowSearch::fold(e.title) != WindowSearch::fold(e.appName);
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (const std::string& part : parts) {
        // The separator goes in only once there is text before it, so an empty list gives an empty
        // string.
        if (!out.empty()) out += separator;
        out += part;
    }
    return out;
}

bool startsAWord(const std::string& text, const std::vector<std::size_t>& wordStarts, std::string_view word) {
    // compare() stops at the end of the text, so a start too close to the end simply fails to
    // match. Each start must lie within the text, or compare() throws.
    for (std::size_t start : wordStarts)
        if (text.compare(start, word.size(), word) == 0) return true;
    return false;
}

}  // namespace

std::string WindowSearchEntry::heading() const { return titleIsDistinct(*this) ? title : appName; }

std::string WindowSearchEntry::subtitle() const {
    std::vector<std::string> parts;
    // The application name appears only when the heading is the title; otherwise it would be shown
    // twice.
    if (titleIsDistinct(*this)) parts.push_back(text::composable(appName));
    for (const std::string& place : location) parts.push_back(text::composable(place));
    return joined(parts, " \u00b7 ");
}

// Joins the heading, the application if it differs, and the places into one line. Each part goes
// through text::composable by itself, so direction marks in one cannot affect the next.
std::string WindowSearchEntry::accessibilityLabel() const {
    const bool distinct = titleIsDistinct(*this);
    std::vector<std::string> parts = {text::composable(distinct ? title : appName)};
    if (distinct) parts.push_back(text::composable(appName));
    for (const std::string& place : location) parts.push_back(text::composable(place));
    return joined(parts, ", ");
}

std::string WindowSearch::fold(std::string_view text) { return text::trimmed(text::fold(text)); }

// Builds one entry per window in three steps: find the active display and current workspaces, read
// each window's place from the groups, then sort by a key made of ranks. A missing or stopped
// engine gives an empty list.
std::vector<WindowSearchEntry> WindowSearch::entries(const EngineState* state, const Titles& titles,
                                                     const DisplayName& displayName,
                                                     const std::map<std::int64_t, std::string>& workspaceNames) {
    if (!state || !state->running) return {};
    const auto& displays = state->displays;

    std::optional<std::int64_t> activeDisplay;
    for (const auto& d : displays) {
        if (d.active == true) {
            activeDisplay = d.id;
            break;
        }
    }
    // With no display marked active, the first one stands in. With no displays at all,
    // activeDisplay stays empty.
    if (!activeDisplay && !displays.empty()) activeDisplay = displays.front().id;

    // Display ids are unique in a document; should two share one, the first counts.
    std::unordered_map<std::int64_t, std::int64_t> currentWorkspace;
    std::unordered_map<std::int64_t, std::int64_t> displayPosition;
    for (std::size_t i = 0; i < displays.size(); ++i) {
        if (displays[i].workspace) currentWorkspace.emplace(displays[i].id, *displays[i].workspace);
        displayPosition.emplace(displays[i].id, static_cast<std::int64_t>(i));
    }

    // Workspace labels appear only if some window or display is on a workspace other than 1. A
    // window without a workspace counts as being on 1.
    bool workspacesInUse = false;
    for (const auto& w : state->windows) workspacesInUse = workspacesInUse || w.workspace.value_or(1) != 1;
    for (const auto& [display, workspace] : currentWorkspace) workspacesInUse = workspacesInUse || workspace != 1;

    struct Placement {
        std::int64_t display;
        std::optional<std::int64_t> workspace;
        std::int64_t order;
    };
    std::unordered_map<std::int64_t, Placement> placements;
    if (state->groups) {
        std::int64_t order = 0;
        for (const auto& g : *state->groups) {
            for (std::int64_t id : g.windowIds) {
                // emplace() refuses an id it already holds, so a window listed twice keeps its
                // first place and the counter does not advance.
                if (placements.emplace(id, Placement{g.displayId, g.workspace, order}).second) ++order;
            }
        }
    }

    struct Row {
        // Compared from left to right: display, workspace, floating, strip order, then position in
        // the state. The last number is unique, so no two keys are equal and std::sort need not be
        // stable.
        std::array<std::int64_t, 5> key;
        WindowSearchEntry entry;
    };
    std::vector<Row> rows;
    rows.reserve(state->windows.size());
    for (std::size_t i = 0; i < state->windows.size(); ++i) {
        const EngineState::ManagedWindow& w = state->windows[i];
        std::optional<std::int64_t> display = w.displayId;
        std::optional<std::int64_t> workspace = w.workspace;
        std::int64_t order = kUngroupedOrder;
        if (auto placed = placements.find(w.id); placed != placements.end()) {
            // The group's display replaces the window's own, but its workspace does so only if it
            // has one.
            display = placed->second.display;
            workspace = placed->second.workspace ? placed->second.workspace : w.workspace;
            order = placed->second.order;
        }
        const bool floating = w.floating.value_or(false);

        WindowSearchEntry entry;
        entry.id = w.id;
        entry.appName = w.appName;
        entry.bundleID = w.bundleId;
        if (auto title = titles.find(w.id); title != titles.end()) entry.title = title->second;
        // A floating window carries no workspace, even if the state gives it one.
        entry.workspace = floating ? std::nullopt : workspace;
        entry.isFloating = floating;
        entry.isFocused = w.focused;
        if (displays.size() >= 2 && display && displayName) entry.location.push_back(displayName(*display));
        if (floating) {
            entry.location.push_back(localization::L("Floating"));
        } else if (workspace && workspacesInUse) {
            entry.location.push_back(workspaces::WorkspaceNames::label(*workspace, workspaceNames));
        }

        // Rank 0 is for the active display and for windows without a display. With two displays,
        // the others get 1 or 2 by position, and a display missing from the list gets 3, after the
        // known ones.
        std::int64_t displayRank = 0;
        if (display && displays.empty()) {
            displayRank = 1;
        } else if (display && display != activeDisplay) {
            auto position = displayPosition.find(*display);
            displayRank = position != displayPosition.end() ? 1 + position->second
                                                            : static_cast<std::int64_t>(displays.size()) + 1;
        }
        // Rank 0 is for floating windows, windows without a workspace and those on their display's
        // current one. Others rank by number: with workspace 2 showing, a window on 3 gets 3.
        // Without a known display there is no current workspace, so the number counts.
        std::int64_t workspaceRank = 0;
        if (!floating && workspace) {
            auto current = display ? currentWorkspace.find(*display) : currentWorkspace.end();
            if (current == currentWorkspace.end() || current->second != *workspace) workspaceRank = *workspace;
        }
        rows.push_back({{displayRank, workspaceRank, floating ? 1 : 0, order, static_cast<std::int64_t>(i)},
                        std::move(entry)});
    }
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.key < b.key; });

    std::vector<WindowSearchEntry> result;
    result.reserve(rows.size());
    for (Row& row : rows) result.push_back(std::move(row.entry));
    return result;
}

WindowSearchIndex::WindowSearchIndex(std::vector<WindowSearchEntry> entries) : entries_(std::move(entries)) {
    // folded_ runs parallel to entries_: matches() uses a position in one to read the other, so
    // both must keep the same length and order. The loop reads entries_ because the parameter has
    // been moved from.
    folded_.reserve(entries_.size());
    for (const WindowSearchEntry& e : entries_) {
        Folded f{WindowSearch::fold(e.appName), WindowSearch::fold(e.title), {}, {}};
        f.appWordStarts = text::alphanumericRunStarts(f.appName);
        f.titleWordStarts = text::alphanumericRunStarts(f.title);
        folded_.push_back(std::move(f));
    }
}

// Each word of the query must occur in the application name or title. A word adds 0 as a prefix of
// the application name, 1 at the start of any word and 2 elsewhere, and the lowest total comes
// first.
std::vector<WindowSearchEntry> WindowSearchIndex::matches(std::string_view query) const {
    const std::vector<std::string> words = text::whitespaceWords(WindowSearch::fold(query));
    if (words.empty()) return entries_;
    std::vector<bool> wordIsAlphanumeric;
    for (const std::string& word : words) wordIsAlphanumeric.push_back(text::isAlphanumeric(word));

    struct Scored {
        int score;
        std::size_t index;
    };
    std::vector<Scored> kept;
    for (std::size_t i = 0; i < folded_.size(); ++i) {
        const Folded& f = folded_[i];
        int score = 0;
        bool matchesAll = true;
        for (std::size_t k = 0; k < words.size() && matchesAll; ++k) {
            const std::string& word = words[k];
            // Only the beginning of the application name earns 0; a title that begins with the
            // word goes on to the next test and scores 1.
            if (f.appName.starts_with(word)) continue;
            // Only a word of letters and digits can begin one of the text's words.
            if (wordIsAlphanumeric[k] &&
                (startsAWord(f.appName, f.appWordStarts, word) || startsAWord(f.title, f.titleWordStarts, word))) {
                score += 1;
            } else if (f.appName.find(word) != std::string::npos || f.title.find(word) != std::string::npos) {
                score += 2;
            } else {
                // Ends the loop at once, since the remaining words cannot bring the entry back.
                matchesAll = false;
            }
        }
        if (matchesAll) kept.push_back({score, i});
    }
    // The stable sort keeps entries with equal scores in list order, which lets the current
    // workspace stay ahead.
    std::stable_sort(kept.begin(), kept.end(), [](const Scored& a, const Scored& b) { return a.score < b.score; });
    std::vector<WindowSearchEntry> results;
    results.reserve(kept.size());
    for (const Scored& s : kept) results.push_back(entries_[s.index]);
    return results;
}

std::vector<WindowSearchEntry> matches(const std::vector<WindowSearchEntry>& entries, std::string_view query) {
    // Copies and folds the whole list on each call; for several queries on one list, a
    // WindowSearchIndex does that work once.
    return WindowSearchIndex(entries).matches(query);
}

// Keeps a selection the user moved to while its window is still among the results. Otherwise it
// takes the top result, or none if the list is empty, and clears moved so that the selection
// follows the top again.
void SearchSelection::refresh(const std::vector<WindowSearchEntry>& results) {
    if (moved && id && std::any_of(results.begin(), results.end(), [&](const auto& e) { return e.id == *id; }))
        return;
    id = results.empty() ? std::nullopt : std::optional<std::int64_t>(results.front().id);
    moved = false;
}

void SearchSelection::move(SearchStep step, const std::vector<WindowSearchEntry>& results) {
    if (results.empty()) {
        reset();
        return;
    }
    std::size_t index = 0;
    // A missing id, or one no longer in the results, leaves the index at 0, so a step down then
    // leads to the second result.
    if (id) {
        auto found = std::find_if(results.begin(), results.end(), [&](const auto& e) { return e.id == *id; });
        if (found != results.end()) index = static_cast<std::size_t>(found - results.begin());
    }
    // Subtracting 1 needs the early return above, because size() is unsigned and an empty list
    // would wrap around.
    const std::size_t last = results.size() - 1;
    switch (step) {
        // The test for 0 keeps the unsigned index from wrapping below the first result.
        case SearchStep::up: index = index == 0 ? 0 : index - 1; break;
        case SearchStep::down: index = std::min(index + 1, last); break;
        case SearchStep::first: index = 0; break;
        case SearchStep::last: index = last; break;
    }
    id = results[index].id;
    // Set even when the step hit an end and the id stayed the same, so the next refresh() holds on
    // to this window.
    moved = true;
}

}  // namespace korvix_app::overview
