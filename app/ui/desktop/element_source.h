#pragma once
// How a widget that paints its items itself (miniature window tiles, a
// layout picker drawn with QPainter) shows those items on the desktop as
// elements of its window, so that `korvix-sim app-state` lists them and
// `korvix-sim click-element` can click them, without a child widget each.
//
// Derive the widget from ElementSource as well and list what it painted:
//
//     class StripPreview final : public QWidget, public desktop::ElementSource {
//         std::vector<desktop::PaintedElement> paintedElements() const override {
//             std::vector<desktop::PaintedElement> out;
//             for (const Tile& tile : model_.tiles)
//                 out.push_back({.identifier = "strip.window." + std::to_string(tile.id),
//                                .role = "button", .label = tile.title, .frame = tile.rect,
//                                .selected = tile.focused});
//             return out;
//         }
//     };
//
// The desktop bridge asks after every repaint of the widget (change the items,
// repaint, and they are listed again). Frames are in the widget's own
// coordinates; the bridge maps them to global ones and drops items outside the
// widget's visible part. A click on an item arrives as an ordinary mouse press
// at its centre: the widget finds the item under the pointer as it always does.
//
// Ordinary widgets need nothing of this: the bridge lists every visible widget
// with an objectName (the identifier) or an accessible name (the label), with
// a role from its accessibility role. Two dynamic properties refine that:
// "korvix.role" (a role word such as "switch") and "korvix.value" (the value
// text), for a custom control the accessibility role describes badly.

#include <QRectF>
#include <optional>
#include <string>
#include <vector>

namespace korvix_ui::desktop {

struct PaintedElement {
    std::string identifier;
    std::string role = "group";  // "button", "switch", "row", "image" ... (app_windows_port.h)
    std::string label;
    std::string value;
    QRectF frame;  // in the widget's coordinates
    bool enabled = true;
    std::optional<bool> checked;
    std::optional<bool> selected;
};

class ElementSource {
public:
    virtual ~ElementSource() = default;
    virtual std::vector<PaintedElement> paintedElements() const = 0;
};

}  // namespace korvix_ui::desktop
