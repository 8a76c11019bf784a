#pragma once
// What the shortcut cheat sheet lists: one column per shortcut group, in
// catalog order, each action with the key caps of its first chord; a numbered
// family stands in one row ("Jump to window 1–9") and its later members are
// left out, as are actions without a binding or a chord.

#include <string>
#include <vector>

#include "app/core/catalog/localize.h"
#include "app/core/catalog/shortcut_catalog.h"
#include "app/core/settings/shortcut_binding.h"

namespace korvix_app::overlays {

struct CheatSheetContent {
    struct Row {
        std::string action;
        std::string title;
        std::vector<std::string> keycaps;
        friend bool operator==(const Row&, const Row&) = default;
    };
    struct Column {
        catalog::ShortcutGroup group;
        std::string title;
        std::vector<Row> rows;
        friend bool operator==(const Column&, const Column&) = default;
    };

    static constexpr double width = 760;
    static std::vector<Column> columns(const std::vector<settings::ShortcutBinding>& bindings,
                                       const catalog::Localize& localize);
    // Four groups a row on a sheet at least 700 points wide, else two.
    static int columnsPerRow(double sheetWidth) { return sheetWidth >= 700 ? 4 : 2; }
};

}  // namespace korvix_app::overlays
