#pragma once
// The window interface on the ports: wraps the window's accessibility element,
// keeps its last known frame, caches what cannot change, and performs the moves,
// resizes, focus changes and raises, moves and resizes inside the
// enhanced-interface guard.

#include <atomic>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/manager/application_api.h"
#include "engine/manager/macos_alias.h"
#include "engine/core/enhanced_ui_registry.h"
#include "engine/core/option_handle.h"
#include "engine/manager/once_cell.h"
#include "engine/manager/window_api.h"
#include "engine/platform/macos/ports.h"

namespace korvix_engine::manager::windows {

class WindowOS final : public WindowApi {
public:
    // The window of an accessibility element under `config`: refused with
    // InvalidWindow unless a matching rule sets `manage` or it is a real window
    // (an "AXUnknown" subrole only by a rule).
    static EngineResult<std::unique_ptr<WindowOS>> new_with_config(
        macos::Ports& ports, const macos::AxElement& element, const config::Config& config,
        std::optional<std::string> bundle_id);
    // A window being discovered: `application` registers its notifications
    // before anything is read from it, then one read brings its title, role and
    // subrole (deciding, as for new_with_config, whether it is managed) with its
    // frame and whether it is minimized or in full screen. A refused window is
    // unobserved again; one whose state cannot be read fails with that error.
    struct Observed {
        std::unique_ptr<WindowOS> window;
        WindowSnapshot state;
    };
    static EngineResult<Observed> new_observed(macos::Ports& ports, const macos::AxElement& element,
                                               const config::Config& config, std::optional<std::string> bundle_id,
                                               ApplicationApi& application);
    // The same under a default configuration without rules.
    static EngineResult<std::unique_ptr<WindowOS>> new_window(macos::Ports& ports,
                                                              const macos::AxElement& element);
    // Its application already knows the window's process and holds an element
    // for it: the window takes both instead of asking again.
    void adopt_owner(macos::Pid pid, const macos::AxElement& application);

    macos::WindowId id() const override { return id_; }
    Frame frame() const override { return frame_; }
    macos::AxElement element() const override { return element_; }
    EngineResult<std::string> title() const override;
    void invalidate_title() override;
    EngineResult<std::string> identifier() const override;
    EngineResult<bool> is_drawer_or_sheet() const override;
    EngineResult<std::string> role() const override;
    EngineResult<std::string> subrole() const override;
    bool is_valid() const override;
    bool is_minimized() const override;
    bool is_full_screen() const override;
    bool is_resizable() const override;
    EngineStatus set_full_screen(bool full_screen) override;
    EngineStatus set_minimized(bool minimized) override;
    void reposition(std::int32_t x, std::int32_t y) override;
    bool resize(std::int32_t width, std::int32_t height) override;
    std::function<void()> reposition_later(std::int32_t x, std::int32_t y) override;
    void place(const Frame& frame) override;
    EngineResult<Frame> update_frame() override;
    std::optional<core::Size> size_as_read() const override {
        if (!size_is_read_) return std::nullopt;
        return core::Size{core::width_of(frame_), core::height_of(frame_)};
    }
    bool report_frame_changes_to(const std::shared_ptr<FrameChangeCount>& changes) override;
    // Frame, minimized and full screen in one round trip.
    EngineResult<WindowSnapshot> read_snapshot() override;
    void focus_without_raise(macos::Psn psn, const WindowApi& focused, macos::Psn focused_psn) override;
    void focus_with_raise(macos::Psn psn) override;
    void raise_without_focus() override;
    EngineResult<macos::Pid> pid() const override;
    void set_padding(int side, std::int32_t value) override;
    std::int32_t horizontal_padding() const override { return horizontal_padding_; }
    std::int32_t vertical_padding() const override { return vertical_padding_; }
    std::optional<double> border_radius() const override;

    // The raw writers behind resize and reposition (padded values).
    void set_size(std::int32_t width, std::int32_t height);
    void set_position(std::int32_t x, std::int32_t y);
    EngineStatus set_ax_bool(std::string_view attribute, bool value);
    void make_key_window(macos::Psn psn);

    // What the enhanced-interface guard needs of the window.
    std::optional<macos::AxElement> app_reference() const;
    std::shared_ptr<core::EnhancedUiState> enhanced_ui_state(macos::Pid pid) const;
    bool enhanced_ui_absent() const { return enhanced_ui_absent_.load(); }
    void mark_enhanced_ui_absent() { enhanced_ui_absent_.store(true); }
    macos::AccessibilityPort& accessibility() const { return ports_.accessibility(); }

private:
    struct WindowIdentity {
        EngineResult<std::string> title;
        EngineResult<std::string> role;
        EngineResult<std::string> subrole;
    };
    // Title, role and subrole in one read, cached as title(), role() and subrole() cache them.
    WindowIdentity read_identity();
    WindowIdentity remember(WindowIdentity identity);
    // InvalidWindow unless the identity admits the window (see new_with_config).
    EngineStatus admit(const WindowIdentity& identity, const config::Config& config,
                       const std::optional<std::string>& bundle_id) const;
    // The frame out of a position and a size answered from `first` on, cached as update_frame caches it.
    EngineResult<Frame> frame_from(const macos::AxAttributeValues& answers, std::size_t first);
    // The frame (cached), minimized and full screen from the four answers at `first`.
    EngineResult<WindowSnapshot> snapshot_from(const macos::AxAttributeValues& answers, std::size_t first);
    // Every write of the cached frame goes through here, so no change goes unnoted.
    void cache_frame(const Frame& frame);

    WindowOS(macos::Ports& ports, macos::WindowId id, macos::AxElement element)
        : ports_(ports), id_(id), element_(std::move(element)) {}

    // The displays' bounds, for a resize staged beside the window.
    std::vector<Frame> display_frames() const;
    // The system's major version, read once; one that does not fit in 32 bits counts as 16.
    std::int64_t os_major_version() const;
    // role and subrole: cached once the answer is not "AXUnknown".
    EngineResult<std::string> cached_text(OnceCell<std::string>& cell, std::string_view attribute) const;

    macos::Ports& ports_;
    macos::WindowId id_;
    macos::AxElement element_;
    Frame frame_{};
    bool size_is_read_ = false;  // frame_'s size came from a read, with no size written since
    std::shared_ptr<FrameChangeCount> frame_changes_;
    std::int32_t vertical_padding_ = 0;
    std::int32_t horizontal_padding_ = 0;
    mutable OnceCell<std::optional<double>> border_radius_;
    mutable OnceCell<EngineResult<macos::Pid>> pid_;  // the first answer, a failure too
    mutable OnceCell<std::optional<macos::AxElement>> app_reference_;
    mutable OnceCell<std::shared_ptr<core::EnhancedUiState>> enhanced_ui_state_;
    std::atomic<bool> enhanced_ui_absent_{false};
    mutable std::shared_mutex title_mutex_;
    mutable std::optional<std::string> title_;
    mutable OnceCell<std::string> role_;
    mutable OnceCell<std::string> subrole_;
    mutable OnceCell<bool> resizable_;
    mutable OnceCell<std::int64_t> os_major_version_;
};

}  // namespace korvix_engine::manager::windows
