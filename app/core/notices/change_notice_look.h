#pragma once
// How a change notice looks and reads: the tint of its glyph by the kind of
// change, the one sentence it is spoken or labelled with, and the panel's
// size from the width its content asks for.

#include <cstdint>
#include <string>

#include "app/core/geometry/geometry.h"
#include "app/core/notices/change_hud_event.h"

namespace korvix_app::notices {

struct ChangeNoticeLook {
    // The brand colour for news, caution for a refusal or a desk left
    // incomplete, muted for management stopping.
    enum class Tint : std::uint8_t { brand, caution, muted };

    static constexpr double minWidth = 140;
    static constexpr double maxWidth = 480;
    static constexpr double height = 44;

    static Tint tint(const ChangeHUDEvent& event);
    // The title, then ". " and the detail when there is one.
    static std::string spoken(const ChangeHUDEvent& event);
    // The content's own width rounded up and kept within 140...480; always 44 tall.
    static geometry::Size panelSize(double contentWidth);
};

}  // namespace korvix_app::notices
