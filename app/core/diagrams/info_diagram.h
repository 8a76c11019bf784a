#pragma once
// The settings that come with a small before-and-after picture in their
// information popover. A row, switch or label carries at most one.

#include <cstdint>

namespace korvix_app::diagrams {

enum class InfoDiagram : std::uint8_t {
    floating,
    centre,
    gap,
    edgePadding,
    dimInactive,
    focusBorder,
    newWindowWidth,
    snap,
    focusFollowsMouse,
    mouseFollowsFocus,
    background,
};

}  // namespace korvix_app::diagrams
