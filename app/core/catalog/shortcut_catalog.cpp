/*
 * Holds the table of shortcut actions with their groups and default chords, and derives names,
 * default bindings and titles from it. The table and the lists made from it are built on first use
 * and then stay unchanged, so references and pointers into them remain valid. Numbered actions are
 * recognised by parsing the action text, not by a table lookup, so the family functions also
 * answer for names the table does not hold.
 */
#include "app/core/catalog/shortcut_catalog.h"

#include <string_view>

#include "app/core/localization/safe_format.h"

namespace korvix_app::catalog {

namespace {

// The number after a prefix: plain ASCII digits only, 1 to 9.
std::optional<int> familyNumberAfter(std::string_view action, std::string_view prefix) {
    if (!action.starts_with(prefix)) return std::nullopt;
    std::string_view rest = action.substr(prefix.size());
    // At most nine digits keeps the sum below within int. Leading zeros pass, so "focus-007" gives
    // 7, while "focus-10" parses and then fails the range check.
    if (rest.empty() || rest.size() > 9) return std::nullopt;
    int number = 0;
    for (char c : rest) {
        if (c < '0' || c > '9') return std::nullopt;
        number = number * 10 + (c - '0');
    }
    if (number < 1 || number > 9) return std::nullopt;
    return number;
}

// Row order matters: actionNames() and defaultBindings() list the actions in the same order.
std::vector<ShortcutActionInfo> buildShortcutActions() {
    using G = ShortcutGroup;
    std::vector<ShortcutActionInfo> rows = {
        {"focus-left", G::focus, {"ctrl+alt+h", "ctrl+alt+left"}},
        {"focus-down", G::focus, {"ctrl+alt+j", "ctrl+alt+down"}},
        {"focus-up", G::focus, {"ctrl+alt+k", "ctrl+alt+up"}},
        {"focus-right", G::focus, {"ctrl+alt+l", "ctrl+alt+right"}},
        {"focus-first", G::focus, {"ctrl+alt+cmd+left"}},
        {"focus-last", G::focus, {"ctrl+alt+cmd+right"}},
    };
    // For n = 3 this adds "focus-3" with the chord "ctrl+alt+3".
    for (int n = 1; n <= 9; ++n)
        rows.push_back({"focus-" + std::to_string(n), G::focus, {"ctrl+alt+" + std::to_string(n)}});
    // Kept as a separate list so that these rows follow the numbered jumps.
    const std::vector<ShortcutActionInfo> rest = {
        {"move-left", G::move, {"ctrl+alt+shift+h", "ctrl+alt+shift+left"}},
        {"move-right", G::move, {"ctrl+alt+shift+l", "ctrl+alt+shift+right"}},
        {"move-up", G::move, {"ctrl+alt+shift+k", "ctrl+alt+shift+up"}},
        {"move-down", G::move, {"ctrl+alt+shift+j", "ctrl+alt+shift+down"}},
        {"move-first", G::move, {"ctrl+alt+cmd+shift+left"}},
        {"move-last", G::move, {"ctrl+alt+cmd+shift+right"}},
        {"center", G::layout, {"ctrl+alt+c"}},
        {"resize-grow", G::layout, {"ctrl+alt+equal"}},
        {"resize-shrink", G::layout, {"ctrl+alt+minus"}},
        {"resize-taller", G::layout, {"ctrl+alt+shift+equal"}},
        {"resize-shorter", G::layout, {"ctrl+alt+shift+minus"}},
        {"cycle-width", G::layout, {"ctrl+alt+r"}},
        {"full-width", G::layout, {"ctrl+alt+f"}},
        {"equalize", G::layout, {"ctrl+alt+0"}},
        {"stack", G::windows, {"ctrl+alt+s"}},
        {"unstack", G::windows, {"ctrl+alt+u"}},
        {"toggle-tabs", G::windows, {"ctrl+alt+t"}},
        {"toggle-floating", G::windows, {"ctrl+alt+shift+f"}},
        {"next-display", G::windows, {"ctrl+alt+n"}},
        {"pause", G::windows, {"ctrl+alt+q"}},
    };
    rows.insert(rows.end(), rest.begin(), rest.end());
    // The two workspace families alternate: "workspace-1", "move-to-workspace-1", "workspace-2"
    // and so on. Code that wants one family has to filter by kind.
    for (int n = 1; n <= 9; ++n) {
        std::string digit = std::to_string(n);
        rows.push_back({"workspace-" + digit, G::workspaces, {"ctrl+alt+cmd+" + digit}});
        rows.push_back({"move-to-workspace-" + digit, G::workspaces, {"ctrl+alt+cmd+shift+" + digit}});
    }
    return rows;
}

}  // namespace

// Joins the chords into one binding text: "ctrl+alt+h" and "ctrl+alt+left" become
// "ctrl+alt+h;ctrl+alt+left". No chords give an empty text.
std::string bindingKey(const std::vector<std::string>& chords) {
    std::string key;
    for (const auto& chord : chords) {
        if (!key.empty()) key.push_back(';');
        key += chord;
    }
    return key;
}

std::string ShortcutActionInfo::title() const { return ShortcutCatalog::title(action); }

const std::vector<ShortcutActionInfo>& ShortcutCatalog::actions() {
    static const std::vector<ShortcutActionInfo> rows = buildShortcutActions();
    return rows;
}

const std::vector<std::string>& ShortcutCatalog::actionNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const auto& row : actions()) list.push_back(row.action);
        return list;
    }();
    return names;
}

// The transparent comparator lets callers look up a string_view without building a string. Both
// iterators come from the same static list, as the range constructor requires.
const std::set<std::string, std::less<>>& ShortcutCatalog::knownActions() {
    static const std::set<std::string, std::less<>> known(actionNames().begin(), actionNames().end());
    return known;
}

// Exact, case-sensitive scan of the table; nullptr for an unknown action. The pointer refers to
// the static table, so the caller must not free it.
const ShortcutActionInfo* ShortcutCatalog::info(std::string_view action) {
    for (const auto& row : actions())
        if (row.action == action) return &row;
    return nullptr;
}

const std::vector<settings::ShortcutBinding>& ShortcutCatalog::defaultBindings() {
    static const std::vector<settings::ShortcutBinding> bindings = [] {
        std::vector<settings::ShortcutBinding> list;
        for (const auto& row : actions()) list.push_back(settings::ShortcutBinding{row.action, bindingKey(row.defaults)});
        return list;
    }();
    return bindings;
}

// Turns an action into an English title, which displayTitle() uses as a localisation key:
// "move-to-workspace-2" becomes "Move To Workspace 2". Changing the capitalisation here therefore
// changes the keys looked up. Only ASCII letters change case; other bytes pass through.
std::string ShortcutCatalog::title(std::string_view action) {
    std::string title;
    bool wordStart = true;
    for (char c : action) {
        // Done before the test for a space, so that a hyphen also starts a new word.
        if (c == '-') c = ' ';
        if (c == ' ') {
            wordStart = true;
        } else if (wordStart) {
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            wordStart = false;
        } else if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        title.push_back(c);
    }
    return title;
}

std::string ShortcutCatalog::displayTitle(std::string_view action, const Localize& localize) {
    // Numbered actions come first because they share one key with a placeholder: "focus-3" looks
    // up "Focus window %d" and fills in 3, where the fallback would look up "Focus 3".
    if (auto jump = jumpNumber(action)) return localization::formatCount(localize("Focus window %d"), *jump);
    if (auto workspace = workspaceNumber(action)) {
        const char* key = workspace->kind == WorkspaceKind::moveTo ? "Move window to workspace %d"
                                                                  : "Switch to workspace %d";
        return localization::formatCount(localize(key), workspace->number);
    }
    return localize(title(action));
}

std::optional<int> ShortcutCatalog::jumpNumber(std::string_view action) {
    return familyNumberAfter(action, "focus-");
}

std::optional<ShortcutCatalog::WorkspaceNumber> ShortcutCatalog::workspaceNumber(std::string_view action) {
    // The two prefixes cannot be confused, since "move-to-workspace-3" does not start with
    // "workspace-". A bad number such as "workspace-12" ends the search here.
    if (action.starts_with("workspace-")) {
        auto number = familyNumberAfter(action, "workspace-");
        if (!number) return std::nullopt;
        return WorkspaceNumber{*number, WorkspaceKind::switchTo};
    }
    if (auto number = familyNumberAfter(action, "move-to-workspace-"))
        return WorkspaceNumber{*number, WorkspaceKind::moveTo};
    return std::nullopt;
}

std::optional<ShortcutCatalog::FamilySummary> ShortcutCatalog::familySummary(std::string_view action,
                                                                             const Localize& localize) {
    static const std::string kDigits = "1\u20139";
    // Matches the exact names, not the parsed number: "focus-01" counts as jump 1 but gets no
    // summary.
    if (action == "focus-1") return FamilySummary{localize("Jump to window 1\u20139"), kDigits};
    if (action == "move-to-workspace-1") return FamilySummary{localize("Move window to workspace 1\u20139"), kDigits};
    if (action == "workspace-1") return FamilySummary{localize("Switch to workspace 1\u20139"), kDigits};
    return std::nullopt;
}

// Number 1 stays visible to stand for its family, so "focus-1" gives false and "focus-2" true.
// Actions outside the families, such as "focus-left", are not folded.
bool ShortcutCatalog::isFoldedIntoFamily(std::string_view action) {
    if (auto jump = jumpNumber(action)) return *jump != 1;
    if (auto workspace = workspaceNumber(action)) return workspace->number != 1;
    return false;
}

}  // namespace korvix_app::catalog
