/*
 * Keeps one dimming window per screen in step with the screens and the requested cut-out, colour,
 * border and opacity. show pairs entries_ with the screens by index, rebuilds the set when their
 * number changes, and otherwise replaces only the views whose parameters differ from those stored
 * in the entry. hide keeps the windows for the next show, while clear, also run by the destructor,
 * releases them. The free functions build the windows and view descriptions.
 */
#include "engine/platform/overlay_windows.h"

#include "engine/platform/overlay_geometry.h"

namespace korvix_engine::platform {

namespace {

constexpr std::uint64_t kBorderless = 0;
constexpr int kBuffered = 2;
constexpr int kFloatingLevel = 3;
// Joins all Spaces (1), transient (8), stationary (16), ignores cycling (64),
// no full-screen (512).
constexpr std::uint64_t kCollectionBehavior = 1 | 8 | 16 | 64 | 512;

}  // namespace

// AppKit coordinates start at the bottom-left corner of the screen at (0, 0), so its height is the
// one needed to flip y in to_appkit.
double primary_screen_height(macos::DisplayPort& displays) {
    const auto screens = displays.screens();
    for (const auto& screen : screens)
        if (screen.frame.origin == macos::Point{0, 0}) return screen.frame.size.height;
    return screens.empty() ? 0 : screens.front().frame.size.height;
}

// The caller owns the window and must release it; OverlayWindows does so in clear. It is not on
// screen until window_order_front is called.
macos::OverlayWindowRef new_overlay_window(macos::UiPort& ui, const macos::Rect& content) {
    const auto window = ui.window_create(content, kBorderless, kBuffered, false);
    // The window is non-opaque with a clear background, so the cleared hole in the dim view lets
    // the content below show through.
    ui.window_set_opaque(window, false);
    ui.window_set_background_color(window, macos::Rgba{0, 0, 0, 0});
    ui.window_set_ignores_mouse_events(window, true);
    ui.window_set_has_shadow(window, false);
    ui.window_set_level(window, kFloatingLevel);
    ui.window_set_collection_behavior(window, kCollectionBehavior);
    return window;
}

macos::DimViewSpec new_dim_view(const macos::Rect& frame, const config::Color& color, float opacity,
                                const std::optional<macos::Rect>& cutout,
                                const std::optional<macos::DimBorder>& border) {
    // The colour's alpha is fixed at 1; how dark the overlay gets is passed separately as opacity.
    return macos::DimViewSpec{frame, macos::Rgba{color.red, color.green, color.blue, 1}, opacity,
                              cutout, border};
}

macos::FlashMessageViewSpec new_flash_message_view(const macos::Rect& frame, std::string text,
                                                   bool emphasized, float opacity) {
    return macos::FlashMessageViewSpec{frame, std::move(text), opacity, emphasized};
}

void OverlayWindows::show(const config::Color& color, const std::optional<macos::Rect>& cutout,
                          const std::optional<macos::DimBorder>& border, float opacity) {
    auto& ui = ports_.ui();
    const double height = primary_screen_height(ports_.displays());
    const auto screens = ports_.displays().screens();
    std::optional<macos::Rect> appkit_cutout;
    if (cutout) appkit_cutout.emplace(to_appkit(*cutout, height));

    // Entries match screens only by index, so a different count makes all of them start over.
    // clear also resets hidden_, and the loop then creates and shows every window.
    if (entries_.size() != screens.size()) clear();
    for (std::size_t i = 0; i < screens.size(); ++i) {
        const macos::Rect frame = screens[i].frame;
        std::optional<macos::Rect> view_cutout;
        // A screen the cut-out doesn't touch gets no hole and is dimmed entirely. The cut-out is
        // kept in that screen's view coordinates, so moving it within one screen leaves the
        // entries of the others unchanged.
        if (appkit_cutout && overlaps_strictly(*appkit_cutout, frame))
            view_cutout = to_view(*appkit_cutout, frame);

        if (i < entries_.size()) {
            Entry& entry = entries_[i];
            const bool unchanged = entry.opacity == opacity && entry.color == color &&
                                   entry.cutout == view_cutout && entry.border == border;
            if (unchanged) {
                // The frame is applied even when nothing else changed, since a screen may have
                // moved while the number of screens stayed the same.
                ui.window_set_frame(entry.window, frame, false);
            } else {
                ui.window_set_content_view(entry.window,
                                           new_dim_view(frame, color, opacity, view_cutout, border));
                ui.window_set_frame(entry.window, frame, true);
                // Stored for the comparison in the next call; a parameter left out here would make
                // the view be replaced each time or keep an outdated one.
                entry.cutout = view_cutout;
                entry.border = border;
                entry.color = color;
                entry.opacity = opacity;
            }
            // Shown again after hide, whether or not the view changed.
            if (hidden_) ui.window_order_front(entry.window);
        } else {
            const auto window = new_overlay_window(ui, frame);
            ui.window_set_content_view(window, new_dim_view(frame, color, opacity, view_cutout, border));
            ui.window_order_front(window);
            entries_.push_back(Entry{window, view_cutout, border, color, opacity});
        }
    }
    // Reset only after the loop, because each reused window reads it to decide whether to come to
    // the front.
    hidden_ = false;
}

void OverlayWindows::hide() {
    if (hidden_) return;
    for (const auto& entry : entries_) ports_.ui().window_order_out(entry.window);
    hidden_ = true;
}

void OverlayWindows::clear() {
    auto& ui = ports_.ui();
    // Also covers windows that hide has already ordered out, as they are kept in entries_ until
    // here.
    for (const auto& entry : entries_) {
        ui.window_order_out(entry.window);
        ui.window_release(entry.window);
    }
    entries_.clear();
    hidden_ = false;
}

}  // namespace korvix_engine::platform
