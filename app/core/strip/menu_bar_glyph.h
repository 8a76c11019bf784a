#pragma once
// Which side of its strip the focused column lies on, as the status glyph
// shows it: the first column, the last, or somewhere between.

#include "app/core/engine_link/engine_state.h"

namespace korvix_app::strip {

struct MenuBarGlyph {
    // −1 when the focused column is the first of the columns on its display
    // and workspace (ordered by x + y), 1 when it is the last, 0 otherwise; 0
    // without a state, a column that says it is focused, or a second column.
    static int shift(const engine_link::EngineState* state);
};

}  // namespace korvix_app::strip
