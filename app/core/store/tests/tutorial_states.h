#pragma once
// Engine states for tutorial tests: a strip of three windows, and the five
// moves made one after the other from it.

#include <vector>

#include "app/core/engine_link/tests/state_builder.h"

namespace korvix_app::store::testing {

// Three windows in three columns; the first focused unless another is named.
inline engine_link::EngineState tutorialStrip(std::int64_t focused = 1) {
    using engine_link::testing::window;
    return engine_link::testing::running({window(1, "A", "com.a", focused == 1), window(2, "B", "com.b", focused == 2),
                                          window(3, "C", "com.c", focused == 3)});
}

// The five moves, each made from the state before it.
inline std::vector<engine_link::EngineState> fiveTutorialMoves() {
    using engine_link::testing::column;
    std::vector<engine_link::EngineState> states;
    engine_link::EngineState s = tutorialStrip(2);  // focus
    states.push_back(s);
    // move: the second window's column goes first, in the strip and on screen
    std::swap((*s.groups)[0], (*s.groups)[1]);
    (*s.groups)[0].frame.x = 0;
    (*s.groups)[1].frame.x = 600;
    states.push_back(s);
    (*s.groups)[0].frame.width = 900;  // resize
    states.push_back(s);
    s.groups = {{column("g2", {2, 1}, 0, 900), column("g3", {3}, 900)}};  // stack
    states.push_back(s);
    (*s.groups)[0].tabbed = true;  // tabs
    states.push_back(s);
    return states;
}

}  // namespace korvix_app::store::testing
