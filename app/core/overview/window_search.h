#pragma once
// The strip overview's window search: one searchable row per managed window
// of every display and workspace, in a fixed order, and the ranking of the
// rows that match a query. Matching ignores case, diacritics and character
// width; the application's name and the window title take part, nothing else.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvix_app::engine_link {
struct EngineState;
}

namespace korvix_app::overview {

struct WindowSearchEntry {
    std::int64_t id = 0;
    std::string appName;
    std::string bundleID;
    std::string title;  // empty when none was fetched
    std::optional<std::int64_t> workspace;  // none for floating windows
    bool isFloating = false;
    bool isFocused = false;
    // At most two short place descriptions: the display's name, then
    // "Floating" or the workspace's label.
    std::vector<std::string> location;

    // The title, unless it is empty or folds to the application's name.
    std::string heading() const;
    // The application's name (when the title is shown) and the location, joined by " · ".
    std::string subtitle() const;
    // The heading, the application's name (when the title is shown) and the location, joined by ", ".
    std::string accessibilityLabel() const;

    friend bool operator==(const WindowSearchEntry&, const WindowSearchEntry&) = default;
};

struct WindowSearch {
    using Titles = std::map<std::int64_t, std::string>;
    using DisplayName = std::function<std::string(std::int64_t displayID)>;

    // Folded for case, diacritics and width, and trimmed of white space.
    static std::string fold(std::string_view text);

    // Windows of the active display first (and those without a display), then
    // the other displays in order; within a display the current workspace and
    // floating windows, then each other workspace by number; inside each,
    // strip order, then the engine's order. Empty without a running state.
    // Without a display-naming function no display is named.
    static std::vector<WindowSearchEntry> entries(const engine_link::EngineState* state, const Titles& titles,
                                                  const DisplayName& displayName,
                                                  const std::map<std::int64_t, std::string>& workspaceNames);
};

// A list of entries ready to be searched on every keystroke: the folded names
// and titles and where their words start are worked out once.
class WindowSearchIndex {
public:
    explicit WindowSearchIndex(std::vector<WindowSearchEntry> entries);

    const std::vector<WindowSearchEntry>& entries() const { return entries_; }
    // The entries matching every word of the query, best first (an application
    // name starting with a word scores 0, a word of the name or title starting
    // with it 1, containing it anywhere 2; the scores add up), ties in list
    // order. A query without words gives the whole list.
    std::vector<WindowSearchEntry> matches(std::string_view query) const;

private:
    struct Folded {
        std::string appName;
        std::string title;
        std::vector<std::size_t> appWordStarts;
        std::vector<std::size_t> titleWordStarts;
    };
    std::vector<WindowSearchEntry> entries_;
    std::vector<Folded> folded_;
};

std::vector<WindowSearchEntry> matches(const std::vector<WindowSearchEntry>& entries, std::string_view query);

enum class SearchStep : std::uint8_t { up, down, first, last };

// The keyboard selection in the result list. Until the user moves it, it
// follows the top result; after a move it stays on the chosen window while
// that window remains among the results.
struct SearchSelection {
    std::optional<std::int64_t> id;
    bool moved = false;

    void refresh(const std::vector<WindowSearchEntry>& results);
    // Clamps at both ends, never wraps; from no selection it counts from the first result.
    void move(SearchStep step, const std::vector<WindowSearchEntry>& results);
    void reset() { *this = {}; }

    friend bool operator==(const SearchSelection&, const SearchSelection&) = default;
};

}  // namespace korvix_app::overview
