#pragma once
// What the strip overview shows and how it reads the keyboard: the strip as a
// map with one highlighted window, the window search with its ranked results
// and highlighted result, the workspace chips, and the actions the controller
// installs for each opening. The views only read it and call its actions.
//
// The overview is in search mode while the query folds to something, and in
// map mode otherwise (a query of spaces only is map mode). Lives on the main
// thread; `changed` names each field after its value changed.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "app/core/overview/overview_navigator.h"
#include "app/core/overview/window_search.h"
#include "app/core/signals/signal.h"
#include "app/core/strip/strip_model.h"
#include "app/core/workspaces/workspace_summary.h"

namespace korvix_app::engine_link {
struct EngineState;
}

namespace korvix_app::overview {

// What the search field and the panel forward to the model.
enum class OverviewFieldCommand : std::uint8_t { left, right, up, down, tab, backtab, enter, cancel };

// A key press that reached the panel itself: the key's virtual key code and
// whether Shift was held.
struct OverviewKeyPress {
    static constexpr std::uint16_t returnKey = 36;
    static constexpr std::uint16_t keypadEnter = 76;
    static constexpr std::uint16_t tab = 48;
    static constexpr std::uint16_t space = 49;
    static constexpr std::uint16_t escape = 53;
    static constexpr std::uint16_t leftArrow = 123;
    static constexpr std::uint16_t rightArrow = 124;
    static constexpr std::uint16_t downArrow = 125;
    static constexpr std::uint16_t upArrow = 126;

    std::uint16_t keyCode = 0;
    bool shift = false;
};

class OverviewModel {
public:
    using Titles = WindowSearch::Titles;
    using MakeEntries = std::function<std::vector<WindowSearchEntry>(const Titles&)>;

    enum class Field : std::uint8_t {
        strip,
        titles,
        selected,
        shown,
        workspaces,
        query,
        entries,
        results,
        selection,
    };

    OverviewModel();

    signals::Signal<Field> changed;

    const strip::StripModel& strip() const { return strip_; }
    const Titles& titles() const { return titles_; }
    // The highlighted window of the map; 0 matches no window.
    std::int64_t selected() const { return selected_; }
    // False while the content waits to be revealed.
    bool shown() const { return shown_; }
    const std::optional<workspaces::WorkspaceSummary>& workspaces() const { return workspaces_; }
    // The application's own reduced-motion setting and language at the last opening.
    bool reducedMotion() const { return reducedMotion_; }
    const std::string& language() const { return language_; }
    const OverviewNavigator& navigator() const { return navigator_; }
    const std::string& query() const { return query_; }
    const std::vector<WindowSearchEntry>& entries() const { return index_.entries(); }
    const std::vector<WindowSearchEntry>& results() const { return results_; }
    const SearchSelection& selection() const { return selection_; }
    bool searchMode() const { return searchMode_; }

    void setShown(bool shown);
    void setWorkspaces(std::optional<workspaces::WorkspaceSummary> summary);
    void setReducedMotion(bool reduced) { reducedMotion_ = reduced; }
    void setLanguage(std::string language) { language_ = std::move(language); }
    // The search field's text; a different text recomputes the results.
    void setQuery(std::string query);

    // Installed by the controller on every opening.
    std::function<void(std::int64_t window)> onChoose = [](std::int64_t) {};
    std::function<void()> onClose = [] {};
    std::function<void(std::int64_t number)> onSwitchWorkspace = [](std::int64_t) {};

    // A new map: the highlight goes to the strip's focused window when the
    // map holds it, else to its first window.
    void load(strip::StripModel strip, Titles titles);
    // A new search over the windows of the state (a copy is kept), with an
    // empty query and no result highlighted.
    void beginSearch(const engine_link::EngineState* state, WindowSearch::DisplayName displayName,
                     std::map<std::int64_t, std::string> workspaceNames);
    // Titles that arrived later; the entries and results follow them.
    void updateTitles(Titles titles);
    // Forgets the search (and the titles); the map, its highlight, the chips
    // and `shown` stay for the next opening.
    void endSearch();

    // Whether the command was consumed; false tells the search field to do
    // what it would do by itself (Left and Right move its caret in search mode).
    bool handle(OverviewFieldCommand command);
    void handle(OverviewKeyPress key);

private:
    void refreshResults();
    void setEntries(std::vector<WindowSearchEntry> entries);
    void moveMap(OverviewMove move);
    template <class T>
    void assign(T& field, T value, Field name);

    strip::StripModel strip_;
    Titles titles_;
    std::int64_t selected_ = 0;
    bool shown_ = false;
    std::optional<workspaces::WorkspaceSummary> workspaces_;
    bool reducedMotion_ = false;
    std::string language_;
    OverviewNavigator navigator_{{}, false};
    std::string query_;
    bool searchMode_ = false;
    WindowSearchIndex index_{{}};
    std::vector<WindowSearchEntry> results_;
    SearchSelection selection_;
    MakeEntries makeEntries_;
};

}  // namespace korvix_app::overview
