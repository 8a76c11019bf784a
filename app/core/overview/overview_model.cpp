/*
 * Keeps the overview's state and turns commands into changes of it or into calls of the installed
 * actions. Titles, together with the state captured when a search begins, produce the entries; the
 * entries are indexed, the query picks the results from the index, and the highlighted result is
 * refreshed against them. The map side runs apart from this: loading a strip builds the navigator,
 * which answers each move with the next window id. Whether the folded query is empty decides which
 * of the two sides a command reaches.
 */
#include "app/core/overview/overview_model.h"

#include "app/core/engine_link/engine_state.h"
#include "app/core/localization/app_languages.h"
#include "app/core/signals/assign_if_changed.h"

namespace korvix_app::overview {

namespace {

std::vector<WindowSearchEntry> noEntries(const OverviewModel::Titles&) { return {}; }

}  // namespace

OverviewModel::OverviewModel()
    : language_(localization::AppLanguages::currentCode()), makeEntries_(noEntries) {}

template <class T>
void OverviewModel::assign(T& field, T value, Field name) {
    signals::assignIfChanged(field, std::move(value), name, changed);
}

void OverviewModel::setShown(bool shown) { assign(shown_, shown, Field::shown); }

void OverviewModel::setWorkspaces(std::optional<workspaces::WorkspaceSummary> summary) {
    assign(workspaces_, std::move(summary), Field::workspaces);
}

void OverviewModel::setQuery(std::string query) {
    if (query == query_) return;
    query_ = std::move(query);
    // The mode is settled before the signal, so a listener to Field::query reads a searchMode()
    // that fits the new text. The results are still the old ones until refreshResults has run.
    searchMode_ = !WindowSearch::fold(query_).empty();
    changed.emit(Field::query);
    refreshResults();
}

void OverviewModel::load(strip::StripModel strip, Titles titles) {
    assign(strip_, std::move(strip), Field::strip);
    assign(titles_, std::move(titles), Field::titles);
    std::vector<std::vector<std::int64_t>> ids;
    ids.reserve(strip_.columns.size());
    std::optional<std::int64_t> focused;
    for (const auto& column : strip_.columns) {
        auto& column_ids = ids.emplace_back();
        column_ids.reserve(column.windows.size());
        for (const auto& window : column.windows) {
            column_ids.push_back(window.id);
            // If several windows are marked focused, the first in column order wins.
            if (window.focused && !focused) focused = window.id;
        }
    }
    navigator_ = OverviewNavigator(std::move(ids), strip_.vertical);
    // The navigator has to be rebuilt first, since it picks the start. Without windows it returns
    // nothing and the highlight becomes 0.
    assign(selected_, navigator_.start(focused).value_or(0), Field::selected);
}

void OverviewModel::beginSearch(const engine_link::EngineState* state, WindowSearch::DisplayName displayName,
                                std::map<std::int64_t, std::string> workspaceNames) {
    std::optional<engine_link::EngineState> kept;
    if (state) kept = *state;
    // The closure outlives this call and runs again when titles arrive later, so it owns a copy of
    // the state instead of holding the caller's pointer.
    makeEntries_ = [kept = std::move(kept), displayName = std::move(displayName),
                    names = std::move(workspaceNames)](const Titles& titles) {
        return WindowSearch::entries(kept ? &*kept : nullptr, titles, displayName, names);
    };
    setQuery({});
    assign(selection_, SearchSelection{}, Field::selection);
    setEntries(makeEntries_(titles_));
    refreshResults();
}

void OverviewModel::updateTitles(Titles titles) {
    if (titles == titles_) return;
    titles_ = std::move(titles);
    changed.emit(Field::titles);
    setEntries(makeEntries_(titles_));
    refreshResults();
}

void OverviewModel::endSearch() {
    // Replacing the closure releases the state and names it captured; titles arriving after this
    // produce no entries until the next beginSearch.
    makeEntries_ = noEntries;
    setEntries({});
    assign(results_, std::vector<WindowSearchEntry>{}, Field::results);
    assign(titles_, Titles{}, Field::titles);
    assign(selection_, SearchSelection{}, Field::selection);
    setQuery({});
}

void OverviewModel::setEntries(std::vector<WindowSearchEntry> entries) {
    // An equal list keeps the present index and sends no signal.
    if (entries == index_.entries()) return;
    index_ = WindowSearchIndex(std::move(entries));
    changed.emit(Field::entries);
}

void OverviewModel::refreshResults() {
    assign(results_, searchMode_ ? index_.matches(query_) : std::vector<WindowSearchEntry>{}, Field::results);
    // Works on a copy so that assign can compare it with the old selection. The results must
    // already be the new ones here, because the highlight is refreshed against them.
    SearchSelection selection = selection_;
    selection.refresh(results_);
    assign(selection_, selection, Field::selection);
}

void OverviewModel::moveMap(OverviewMove move) {
    // A move blocked at an end returns the same id, so the highlight stays; no value comes back
    // only when the map has no windows.
    if (auto next = navigator_.moving(move, selected_)) assign(selected_, *next, Field::selected);
}

bool OverviewModel::handle(OverviewFieldCommand command) {
    using C = OverviewFieldCommand;
    if (searchMode_) {
        SearchSelection selection = selection_;
        switch (command) {
            case C::left:
            case C::right:
                return false;
            case C::up:
            case C::backtab:
                selection.move(SearchStep::up, results_);
                break;
            case C::down:
            case C::tab:
                selection.move(SearchStep::down, results_);
                break;
            case C::enter:
                // With no result highlighted Enter does nothing, yet it still counts as consumed.
                if (selection_.id) onChoose(*selection_.id);
                return true;
            case C::cancel:
                // Clearing the query also leaves search mode, so a second cancel reaches the map
                // branch below and closes the overview.
                setQuery({});
                return true;
        }
        assign(selection_, selection, Field::selection);
        return true;
    }
    switch (command) {
        case C::left: moveMap(OverviewMove::left); break;
        case C::right: moveMap(OverviewMove::right); break;
        case C::up: moveMap(OverviewMove::up); break;
        case C::down: moveMap(OverviewMove::down); break;
        case C::tab: moveMap(OverviewMove::next); break;
        case C::backtab: moveMap(OverviewMove::previous); break;
        case C::enter:
            // 0 is no window: a map without windows has nothing to choose.
            if (selected_ != 0) onChoose(selected_);
            break;
        case C::cancel: onClose(); break;
    }
    // Map mode consumes every command, Left and Right included, even while the field holds a query
    // of spaces.
    return true;
}

void OverviewModel::handle(OverviewKeyPress key) {
    using K = OverviewKeyPress;
    using C = OverviewFieldCommand;
    switch (key.keyCode) {
        case K::returnKey:
        case K::keypadEnter: handle(C::enter); break;
        case K::tab: handle(key.shift ? C::backtab : C::tab); break;
        case K::space:
            // In map mode Space chooses the highlighted window like Enter; in search mode it is
            // ignored here.
            if (!searchMode_) handle(C::enter);
            break;
        case K::escape: handle(C::cancel); break;
        case K::leftArrow: handle(C::left); break;
        case K::rightArrow: handle(C::right); break;
        case K::downArrow: handle(C::down); break;
        case K::upArrow: handle(C::up); break;
        default: break;
    }
}

}  // namespace korvix_app::overview
