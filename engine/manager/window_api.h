#pragma once
// One window of another application, as the engine reaches it: its identity and
// cached facts, its last known frame, and every move, resize, focus and raise the
// engine makes on it. The Window component owns one.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/manager/frame_change_count.h"
#include "engine/manager/macos_alias.h"
#include "engine/manager/frame.h"
#include "engine/platform/engine_result.h"
#include "engine/platform/macos/accessibility_port.h"

namespace korvix_engine::manager {

using platform::EngineError;
using platform::EngineResult;
using platform::EngineStatus;

// What a window is asked once its notifications are registered: its frame and
// whether it is minimized or in native full screen.
struct WindowSnapshot {
    Frame frame{};
    bool minimized = false;
    bool full_screen = false;
};

class WindowApi {
public:
    virtual ~WindowApi() = default;

    virtual macos::WindowId id() const = 0;
    // The cached frame, padded; no system call.
    virtual Frame frame() const = 0;
    // The window's element, retained once more for the caller.
    virtual macos::AxElement element() const = 0;
    // Cached until invalidate_title; a failed read caches nothing.
    virtual EngineResult<std::string> title() const = 0;
    virtual void invalidate_title() = 0;
    virtual EngineResult<std::string> identifier() const = 0;
    virtual EngineResult<bool> is_drawer_or_sheet() const = 0;
    // Cached once the application answers something other than "AXUnknown".
    virtual EngineResult<std::string> role() const = 0;
    virtual EngineResult<std::string> subrole() const = 0;
    // Whether the element still answers for its role.
    virtual bool is_valid() const = 0;
    virtual bool is_minimized() const = 0;
    virtual bool is_full_screen() const = 0;
    // True while the question cannot be answered.
    virtual bool is_resizable() const = 0;
    virtual EngineStatus set_full_screen(bool full_screen) = 0;
    virtual EngineStatus set_minimized(bool minimized) = 0;
    // Padded coordinates; nothing happens when the cached frame already matches.
    virtual void reposition(std::int32_t x, std::int32_t y) = 0;
    // True when the size was written once, changed the window and was read back
    // into the cached frame: the window server then owes exactly one resize
    // notification, and that notification tells nothing the cache does not.
    virtual bool resize(std::int32_t width, std::int32_t height) = 0;
    // reposition in two halves: the cached frame moves now, on the caller's
    // thread, and the write to the window is returned, to be run once on any
    // thread while nothing else touches this window. Empty when the cached frame
    // is there already. By default the window moves at once and nothing is left.
    virtual std::function<void()> reposition_later(std::int32_t x, std::int32_t y) {
        reposition(x, y);
        return {};
    }
    // Writes the origin, then the size (padded), whatever the cached frame says,
    // and reads nothing back: for putting a window back, where the cache may be
    // stale and the caller reads the frame once itself.
    virtual void place(const Frame& frame) = 0;
    // Reads the frame from the window, caches and returns it.
    virtual EngineResult<Frame> update_frame() = 0;
    // The size the window last reported while no size was written to it since:
    // a resize that reads back leaves it so, and a move keeps it, as moving a
    // window does not change its size. Otherwise none, and only update_frame
    // can tell.
    virtual std::optional<core::Size> size_as_read() const { return std::nullopt; }
    // From now on every change of the cached frame is noted in `changes` (it
    // replaces a count given before). False when the window cannot report
    // them: its frame may change unnoted, so whoever keeps it must compare it.
    virtual bool report_frame_changes_to(const std::shared_ptr<FrameChangeCount>& /*changes*/) { return false; }
    // The frame as update_frame reads and caches it, with is_minimized and
    // is_full_screen; fails when the frame cannot be read.
    virtual EngineResult<WindowSnapshot> read_snapshot() {
        auto frame = update_frame();
        if (!frame) return korvix::fail(std::move(frame).error());
        return WindowSnapshot{*frame, is_minimized(), is_full_screen()};
    }
    virtual void focus_without_raise(macos::Psn psn, const WindowApi& focused, macos::Psn focused_psn) = 0;
    virtual void focus_with_raise(macos::Psn psn) = 0;
    virtual void raise_without_focus() = 0;
    virtual EngineResult<macos::Pid> pid() const = 0;
    // Side 1 sets the horizontal padding, any other side the vertical one; the
    // cached frame becomes the last frame read, seen with the new paddings.
    virtual void set_padding(int side, std::int32_t value) = 0;
    virtual std::int32_t horizontal_padding() const = 0;
    virtual std::int32_t vertical_padding() const = 0;
    virtual std::optional<double> border_radius() const = 0;
};

// A window found with its notifications registered first and its state read
// after that, so whatever changes later arrives as a notification.
struct ObservedWindow {
    std::unique_ptr<WindowApi> window;
    WindowSnapshot state;
};

}  // namespace korvix_engine::manager
