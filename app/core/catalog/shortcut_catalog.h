#pragma once
// The 53 window actions the user can bind to key chords, in catalog order, with
// their groups and default chords; the titles shown for them, and the numbered
// families (window 1-9, workspace 1-9, move to workspace 1-9) that views fold
// into one row.

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/catalog/localize.h"
#include "app/core/coding/enum_words.h"
#include "app/core/settings/shortcut_binding.h"

namespace korvix_app::catalog {

// The word of a group is also its English title (a localisation key).
enum class ShortcutGroup : std::uint8_t { focus, move, layout, windows, workspaces };

// The key text of a binding: its chords joined with ";".
std::string bindingKey(const std::vector<std::string>& chords);

struct ShortcutActionInfo {
    std::string action;
    ShortcutGroup group;
    std::vector<std::string> defaults;  // serialised chords, in the order shown

    std::string title() const;
    friend bool operator==(const ShortcutActionInfo&, const ShortcutActionInfo&) = default;
};

class ShortcutCatalog {
public:
    ShortcutCatalog() = delete;

    enum class WorkspaceKind { switchTo, moveTo };
    struct WorkspaceNumber {
        int number;
        WorkspaceKind kind;
        friend bool operator==(const WorkspaceNumber&, const WorkspaceNumber&) = default;
    };
    struct FamilySummary {
        std::string title;
        std::string digits;
        friend bool operator==(const FamilySummary&, const FamilySummary&) = default;
    };

    static const std::vector<ShortcutActionInfo>& actions();
    static const std::vector<std::string>& actionNames();
    static const std::set<std::string, std::less<>>& knownActions();
    // Exact, case-sensitive lookup; nullptr for an unknown id.
    static const ShortcutActionInfo* info(std::string_view action);
    // One binding per action, its default chords joined with ";".
    static const std::vector<settings::ShortcutBinding>& defaultBindings();

    // "focus-left" -> "Focus Left"; not localised.
    static std::string title(std::string_view action);
    static std::string displayTitle(std::string_view action, const Localize& localize);
    // N for "focus-N", N from 1 to 9.
    static std::optional<int> jumpNumber(std::string_view action);
    // N and its kind for "workspace-N" and "move-to-workspace-N", N from 1 to 9.
    static std::optional<WorkspaceNumber> workspaceNumber(std::string_view action);
    // Only for the number-1 member of a family.
    static std::optional<FamilySummary> familySummary(std::string_view action, const Localize& localize);
    // The members 2 to 9 of a numbered family.
    static bool isFoldedIntoFamily(std::string_view action);
};

}  // namespace korvix_app::catalog

namespace korvix_app::coding {
template <>
struct EnumWords<catalog::ShortcutGroup> {
    static constexpr std::array<std::string_view, 5> words = {"Focus", "Move", "Layout", "Windows", "Workspaces"};
};
}  // namespace korvix_app::coding
