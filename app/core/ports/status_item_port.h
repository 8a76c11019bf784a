#pragma once
// The application's own status item in the menu bar (NSStatusBar): its image,
// how strongly it is drawn, what assistive technologies read, and the click
// on its button, which calls the action on the main thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/geometry/geometry.h"
#include "app/core/ports/port_types.h"

namespace korvix_app::ports {

struct StatusItemTag;
using StatusItemRef = Handle<StatusItemTag>;

// The button's image as it was drawn: its size in points and its pixels, one
// coverage byte per pixel, rows from the top. A template image is coloured by
// the menu bar; only its coverage counts.
struct StatusItemImage {
    double width = 0;
    double height = 0;
    std::int32_t pixelWidth = 0;
    std::int32_t pixelHeight = 0;
    bool isTemplate = true;
    std::vector<std::uint8_t> alpha;
    friend bool operator==(const StatusItemImage&, const StatusItemImage&) = default;
};

// The button's action, called with its target.
using StatusItemAction = void (*)(void* target);

// NSVariableStatusItemLength.
inline constexpr double variableStatusItemLength = -1;

class StatusItemPort {
public:
    virtual ~StatusItemPort() = default;
    virtual StatusItemRef statusItemCreate(double length) = 0;
    virtual void statusItemRemove(StatusItemRef item) = 0;
    virtual void setImage(StatusItemRef item, const StatusItemImage& image) = 0;
    // The button's alphaValue (0 to 1).
    virtual void setAlphaValue(StatusItemRef item, double alpha) = 0;
    virtual void setAccessibilityLabel(StatusItemRef item, std::string_view label) = 0;
    virtual void setToolTip(StatusItemRef item, std::string_view tip) = 0;
    virtual void setAction(StatusItemRef item, StatusItemAction action, void* target) = 0;
    // The button's frame on its screen (application screen coordinates); none
    // when the item is not shown.
    virtual std::optional<geometry::Rect> buttonFrame(StatusItemRef item) = 0;
};

}  // namespace korvix_app::ports
