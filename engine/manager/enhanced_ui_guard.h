#pragma once
// While the engine moves or resizes a window through Accessibility, the owning
// application's "AXEnhancedUserInterface" is switched off; the last guard of the
// application switches it back on. Applications that do not use the attribute
// are found out on the first attempt and never asked again.

#include <memory>

#include "engine/manager/macos_alias.h"
#include "engine/core/enhanced_ui_registry.h"
#include "engine/platform/engine_result.h"
#include "engine/platform/macos/accessibility_port.h"

namespace korvix_engine::manager {

using platform::EngineResult;
using platform::EngineStatus;

namespace windows {
class WindowOS;
}

class EnhancedUiGuard {
public:
    // Empty when the application does not use the attribute, or when its process
    // id, its element or the attribute cannot be read; the move goes on regardless.
    static EnhancedUiGuard acquire(windows::WindowOS& window);

    EnhancedUiGuard(EnhancedUiGuard&& other) noexcept;
    EnhancedUiGuard& operator=(EnhancedUiGuard&&) = delete;
    EnhancedUiGuard(const EnhancedUiGuard&) = delete;
    ~EnhancedUiGuard() { release(); }

    bool acquired() const { return state_ != nullptr; }
    // Switches the attribute back on when this was the process's last guard.
    void release();

private:
    EnhancedUiGuard() = default;

    std::shared_ptr<core::EnhancedUiState> state_;
    macos::AxElement element_;
    macos::Pid pid_ = 0;
    macos::WindowId window_id_ = 0;
    macos::AccessibilityPort* ax_ = nullptr;
};

// The attribute's value; "no value" and "unsupported" read as off.
EngineResult<bool> read_enhanced_ui(macos::AccessibilityPort& ax, const macos::AxElement& application);
// Writes the attribute; a write that reports an error but reads back as requested succeeds.
EngineStatus write_enhanced_ui(macos::AccessibilityPort& ax, const macos::AxElement& application,
                               bool requested, macos::Pid pid, macos::WindowId window_id);

// While alive, guards and the crash record on this thread take only locks that are
// free: a thread restoring after a crash may itself hold any of them.
class CrashRestoreScope {
public:
    CrashRestoreScope();
    ~CrashRestoreScope();
    CrashRestoreScope(const CrashRestoreScope&) = delete;
    CrashRestoreScope& operator=(const CrashRestoreScope&) = delete;

private:
    bool outer_;
};

// After a crash: switches the attribute back on for every application the engine
// left it off for. Waits for no lock.
void restore_enhanced_ui_after_crash(macos::AccessibilityPort& ax);
// Drops the crash-restore record of a process (its application terminated).
void forget_switched_off_enhanced_ui(macos::Pid pid);

}  // namespace korvix_engine::manager
