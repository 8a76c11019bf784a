#pragma once
// The engine's own user interface: the status item and its menu, the label
// image, overlay windows with their two views, the pasteboard, alerts,
// activation and the tools the engine starts.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/platform/macos/types.h"

namespace korvix_engine::platform::macos {

struct Font {
    double size = 13;
    bool bold = false;
    bool menu_bar = false;  // menuBarFontOfSize: rather than systemFontOfSize:
    friend bool operator==(const Font&, const Font&) = default;
};

// One laid-out piece of the status item's label, in the label's point coordinates.
struct LabelElement {
    enum class Kind : std::uint8_t { Symbol, Text };
    Kind kind = Kind::Text;
    std::string content;  // symbol name or text
    Font font;
    Rect frame;
    bool tint_white = false;
    friend bool operator==(const LabelElement&, const LabelElement&) = default;
};

// The bitmap image set on the status item's button, kept as what it shows.
struct LabelImage {
    Size size;            // points
    int pixel_width = 0;  // round(width × scale)
    int pixel_height = 0;
    bool is_template = true;
    std::vector<LabelElement> elements;
    std::vector<Rgba> fill_colors;  // empty: template image; one: flat fill; more: gradient
    double fill_angle = 90;
    friend bool operator==(const LabelImage&, const LabelImage&) = default;
};

// Called on the main thread when a menu item with an action is chosen.
using MenuActionCallback = void (*)(void* target, std::string_view selector, std::int64_t tag);

struct MenuItemSpec {
    std::string title;
    std::string action;  // selector name; empty for no action
    std::string key_equivalent;
    std::int64_t tag = 0;
    bool separator = false;
    MenuActionCallback callback = nullptr;  // the target's method table
    void* target = nullptr;
};

// menu item states (setState:)
namespace menu_item_state {
inline constexpr int off = 0;
inline constexpr int on = 1;
}  // namespace menu_item_state

struct DimBorder {
    Rgba color;
    double line_width = 0;
    double corner_radius = 0;
    friend bool operator==(const DimBorder&, const DimBorder&) = default;
};

// The dimming view: fills its bounds, clears the cut-out, strokes the border.
// Coordinates are the view's own, flipped (origin top left).
struct DimViewSpec {
    Rect frame;
    Rgba color;  // alpha unused: opacity applies
    float opacity = 0;
    std::optional<Rect> cutout;
    std::optional<DimBorder> border;
    friend bool operator==(const DimViewSpec&, const DimViewSpec&) = default;
};

struct FlashMessageViewSpec {
    Rect frame;
    std::string text;
    float opacity = 1;
    bool emphasized = false;
    friend bool operator==(const FlashMessageViewSpec&, const FlashMessageViewSpec&) = default;
};

using ViewSpec = std::variant<DimViewSpec, FlashMessageViewSpec>;

struct AlertSpec {
    std::string message;
    std::string informative;
    std::vector<std::string> buttons;
};

// NSAlert responses: the first button answers 1000, the second 1001, …
inline constexpr long alert_first_button = 1000;

struct ToolResult {
    bool started = false;
    int exit_status = 0;
    std::string standard_error;
    std::string error;  // why it could not start
};

class UiPort {
public:
    virtual ~UiPort() = default;

    // Status item (NSStatusBar systemStatusBar).
    virtual StatusItemRef status_item_create(double length) = 0;
    virtual double status_bar_thickness() = 0;
    virtual void status_item_set_visible(StatusItemRef item, bool visible) = 0;
    virtual bool status_item_has_button(StatusItemRef item) = 0;
    virtual void status_item_set_image(StatusItemRef item,
                                       const std::optional<LabelImage>& image) = 0;
    virtual void status_item_set_image_position(StatusItemRef item, int position) = 0;
    virtual void status_item_set_tool_tip(StatusItemRef item, std::string_view tip) = 0;
    virtual void status_item_set_length(StatusItemRef item, double length) = 0;
    virtual void status_item_set_menu(StatusItemRef item, MenuRef menu) = 0;
    // Backing scale of the item's window; none when it has none.
    virtual std::optional<double> status_item_backing_scale(StatusItemRef item) = 0;

    // Menus.
    virtual MenuRef menu_create() = 0;
    virtual void menu_set_autoenables_items(MenuRef menu, bool autoenables) = 0;
    virtual void menu_remove_all_items(MenuRef menu) = 0;
    virtual MenuItemRef menu_add_item(MenuRef menu, const MenuItemSpec& spec) = 0;
    virtual void menu_item_set_enabled(MenuItemRef item, bool enabled) = 0;
    virtual void menu_item_set_state(MenuItemRef item, int state) = 0;

    // Label drawing: system symbols and text measurement.
    virtual std::optional<Size> system_symbol_size(std::string_view name) = 0;
    virtual Size measure_text(std::string_view text, const Font& font) = 0;

    // The engine's overlay windows.
    virtual OverlayWindowRef window_create(Rect content_rect, std::uint64_t style_mask, int backing,
                                           bool defer) = 0;
    virtual void window_set_opaque(OverlayWindowRef window, bool opaque) = 0;
    virtual void window_set_background_color(OverlayWindowRef window, Rgba color) = 0;
    virtual void window_set_ignores_mouse_events(OverlayWindowRef window, bool ignores) = 0;
    virtual void window_set_has_shadow(OverlayWindowRef window, bool shadow) = 0;
    virtual void window_set_level(OverlayWindowRef window, int level) = 0;
    virtual void window_set_collection_behavior(OverlayWindowRef window,
                                                std::uint64_t behavior) = 0;
    // Views are replaced, never changed: every call is a new view.
    virtual void window_set_content_view(OverlayWindowRef window, const ViewSpec& view) = 0;
    virtual void window_set_frame(OverlayWindowRef window, Rect frame, bool display) = 0;
    virtual void window_order_front(OverlayWindowRef window) = 0;
    virtual void window_order_out(OverlayWindowRef window) = 0;
    virtual void window_release(OverlayWindowRef window) = 0;

    // NSPasteboard generalPasteboard.
    virtual void pasteboard_clear_contents() = 0;
    virtual bool pasteboard_set_string(std::string_view text, std::string_view type) = 0;

    // Modal NSAlert; answers the response code.
    virtual long run_modal_alert(const AlertSpec& alert) = 0;
    // NSApp activate (macOS 14 and later) / activateIgnoringOtherApps:.
    virtual void activate_application(bool ignoring_other_apps) = 0;

    // Starts a tool; with `wait` also waits and captures its status and error output.
    virtual ToolResult spawn_tool(std::string_view path, const std::vector<std::string>& arguments,
                                  bool wait) = 0;
    virtual std::optional<std::string> executable_path() = 0;
};

}  // namespace korvix_engine::platform::macos
