#pragma once
// The engine's own windows: the dimming overlay (one borderless window per screen
// that darkens everything but the focused window, optionally framed by a border)
// and the short flash messages. Both ignore the mouse and stay out of window cycling.

#include <optional>
#include <string>
#include <vector>

#include "engine/core/hex_color.h"
#include "engine/platform/macos/ports.h"

namespace korvix_engine::platform {

// The height of the screen at origin (0, 0), else of the first screen; 0 without screens.
double primary_screen_height(macos::DisplayPort& displays);

// A borderless, transparent, click-through window at the floating level that
// joins every Space (content rectangle in AppKit coordinates).
macos::OverlayWindowRef new_overlay_window(macos::UiPort& ui, const macos::Rect& content);

macos::DimViewSpec new_dim_view(const macos::Rect& frame, const config::Color& color, float opacity,
                                const std::optional<macos::Rect>& cutout,
                                const std::optional<macos::DimBorder>& border);
macos::FlashMessageViewSpec new_flash_message_view(const macos::Rect& frame, std::string text,
                                                   bool emphasized, float opacity);

class OverlayWindows {
public:
    explicit OverlayWindows(macos::Ports& ports) : ports_(ports) {}
    OverlayWindows(const OverlayWindows&) = delete;
    OverlayWindows& operator=(const OverlayWindows&) = delete;
    ~OverlayWindows() { clear(); }

    // Dims every screen but the cut-out (engine coordinates, top-left corner), with
    // an optional border around it. Unchanged parameters only re-apply the frames.
    void show(const config::Color& color, const std::optional<macos::Rect>& cutout,
              const std::optional<macos::DimBorder>& border, float opacity);
    // Orders the windows out and keeps them.
    void hide();
    // Orders the windows out and releases them.
    void clear();

    bool hidden() const { return hidden_; }
    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        macos::OverlayWindowRef window;
        std::optional<macos::Rect> cutout;
        std::optional<macos::DimBorder> border;
        config::Color color;
        float opacity = 0;
    };

    macos::Ports& ports_;
    std::vector<Entry> entries_;
    bool hidden_ = false;
};

}  // namespace korvix_engine::platform
