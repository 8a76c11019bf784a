/*
 * Counts, per application, the operations that need AXEnhancedUserInterface off: the first guard
 * writes false, later ones only raise the count, and the last release writes true. The count and
 * flags live in a shared EnhancedUiState under its own mutex. Beside it, a process-wide map keeps
 * each switched-off application's element, so that the crash path can restore the attribute
 * without any guard. On a thread inside a CrashRestoreScope, the guards and the map's bookkeeping
 * try their locks instead of waiting.
 */
#include "engine/manager/enhanced_ui_guard.h"

#include <map>
#include <mutex>

#include "base/spdlog.h"
#include "engine/manager/window_os.h"
#include "engine/platform/error_texts.h"
#include "engine/platform/log_target.h"

namespace korvix_engine::manager {

namespace {

constexpr std::string_view kAttribute = "AXEnhancedUserInterface";

spdlog::logger& diagnostics() {
    static const auto logger = platform::log_target(platform::kAxDiagnosticsTarget);
    return *logger;
}

spdlog::logger& windows_log() {
    static const auto logger = platform::log_target(platform::kWindowsTarget);
    return *logger;
}

// The applications the engine switched the attribute off for and has not yet
// switched back on, for the crash path.
struct SwitchedOff {
    // Weak, so the crash record does not keep an application's state alive; an expired entry is
    // skipped when restoring.
    std::weak_ptr<core::EnhancedUiState> state;
    macos::AxElement element;
};

// Protects the map below. Guards take it while holding a record's lock, so code that already holds
// it may only try for a record's lock, as the crash path does; waiting there could deadlock.
std::mutex switched_off_mutex;
std::map<macos::Pid, SwitchedOff>& switched_off() {
    static std::map<macos::Pid, SwitchedOff> map;
    return map;
}
// Set on the thread that restores after a crash, for as long as it restores: it
// may itself hold any of the locks below, so it never waits for one. Other threads
// keep locking as usual.
thread_local bool crash_restoring = false;

void note_switched_off(macos::Pid pid, const std::shared_ptr<core::EnhancedUiState>& state,
                       const macos::AxElement& element) {
    std::unique_lock lock(switched_off_mutex, std::defer_lock);
    if (crash_restoring) {
        if (!lock.try_lock()) return;
    } else {
        lock.lock();
    }
    switched_off()[pid] = SwitchedOff{state, element};
}

void note_switched_on(macos::Pid pid, const std::shared_ptr<core::EnhancedUiState>& state) {
    std::unique_lock lock(switched_off_mutex, std::defer_lock);
    if (crash_restoring) {
        if (!lock.try_lock()) return;
    } else {
        lock.lock();
    }
    const auto found = switched_off().find(pid);
    // The entry is erased only if it belongs to this state; one stored since under the same pid by
    // another state stays.
    if (found != switched_off().end() && found->second.state.lock() == state) switched_off().erase(found);
}

// A record's lock; after a crash only taken when free, never waited for.
std::unique_lock<std::mutex> lock_record(core::EnhancedUiState& state) {
    // Outside a crash restore the returned lock is always held. During one it may come back empty,
    // so callers must check owns_lock before touching the record.
    if (!crash_restoring) return std::unique_lock(state.mutex);
    std::unique_lock lock(state.mutex, std::try_to_lock);
    return lock;
}

}  // namespace

EngineResult<bool> read_enhanced_ui(macos::AccessibilityPort& ax, const macos::AxElement& application) {
    const auto result = ax.copy_attribute_value(application, kAttribute);
    if (result.error == macos::ax_error::no_value || result.error == macos::ax_error::attribute_unsupported)
        return false;
    if (result.error != macos::ax_error::success)
        return korvix::fail(platform::macos_error("read AXEnhancedUserInterface", result.error));
    // A successful read can still carry something other than a boolean; that is an error, not off,
    // so acquire does not cache it as known_off.
    if (const auto* value = std::get_if<bool>(&result.value)) return *value;
    return korvix::fail(platform::EngineError::invalid_input(
        "nullptr while getting attribute AXEnhancedUserInterface."));
}

EngineStatus write_enhanced_ui(macos::AccessibilityPort& ax, const macos::AxElement& application,
                               bool requested, macos::Pid pid, macos::WindowId window_id) {
    const macos::AxError error = ax.set_attribute_value(application, kAttribute, requested);
    diagnostics().trace("AXEnhancedUserInterface write pid={} window_id={} requested={} ax_error={}", pid,
                        window_id, requested, error);
    if (error == macos::ax_error::success) return {};
    const auto failure = platform::macos_error("set AXEnhancedUserInterface", error);
    // The reported error is not taken as final: if the attribute reads back as requested, the
    // write counts as done. Otherwise the caller gets the error of the write, even when the read
    // failed too.
    const auto observed = read_enhanced_ui(ax, application);
    if (observed && *observed == requested) {
        windows_log().debug(
            "AXEnhancedUserInterface changed despite reported error pid={} window_id={} requested={} "
            "ax_error={} observed={}",
            pid, window_id, requested, error, *observed);
        return {};
    }
    windows_log().warn(
        "AXEnhancedUserInterface write failed verification pid={} window_id={} requested={} ax_error={} "
        "observed={}",
        pid, window_id, requested, error, observed ? (*observed ? "true" : "false") : "unknown");
    return korvix::fail(failure);
}

// Moving empties the other guard's state_, so its destructor releases nothing and the count drops
// once for the pair.
EnhancedUiGuard::EnhancedUiGuard(EnhancedUiGuard&& other) noexcept
    : state_(std::move(other.state_)),
      element_(other.element_),
      pid_(other.pid_),
      window_id_(other.window_id_),
      ax_(other.ax_) {}

EnhancedUiGuard EnhancedUiGuard::acquire(windows::WindowOS& window) {
    EnhancedUiGuard guard;
    if (window.enhanced_ui_absent()) return guard;
    const auto pid = window.pid();
    if (!pid) return guard;
    auto state = window.enhanced_ui_state(*pid);
    const auto element = window.app_reference();
    if (!element) return guard;
    auto& ax = window.accessibility();
    const macos::WindowId window_id = window.id();

    bool acquired = false;
    {
        auto lock = lock_record(*state);
        if (!lock.owns_lock()) return guard;
        // Known from an earlier read through this state, so the attribute is neither read nor
        // written again.
        if (state->known_off) {
            acquired = false;
        } else if (state->guard_count > 0) {
            ++state->guard_count;
            acquired = true;
        } else {
            // Still set with no guards left when an earlier restore failed. The attribute is then
            // switched off without reading it, since a read could return the engine's own false
            // and wrongly mark the application as known_off.
            bool switch_off = state->switched_off;
            if (!switch_off) {
                const auto enabled = read_enhanced_ui(ax, *element);
                if (!enabled) {
                    lock.unlock();
                    windows_log().warn("error reading enhanced UI: {} pid={}", enabled.error().display(), *pid);
                    return guard;
                }
                diagnostics().debug("read AXEnhancedUserInterface pid={} window_id={} enabled={}", *pid,
                                    window_id, *enabled);
                if (*enabled)
                    switch_off = true;
                else
                    state->known_off = true;
            }
            if (switch_off) {
                // Marked and recorded before the write, so a crash during the write still finds
                // the application in the map.
                state->switched_off = true;
                note_switched_off(*pid, state, *element);
                // A failed write still yields a guard: the attribute may have changed all the
                // same, and only a guard's release writes it back to true.
                if (const auto written = write_enhanced_ui(ax, *element, false, *pid, window_id); !written) {
                    windows_log().warn(
                        "error disabling enhanced UI; retaining restoration guard: {} pid={} window_id={}",
                        written.error().display(), *pid, window_id);
                }
                state->guard_count = 1;
                acquired = true;
            }
        }
        diagnostics().trace(
            "acquired enhanced UI guard pid={} acquired={} active_operations={} absent={} "
            "restore_pending={}",
            *pid, acquired, state->guard_count, state->known_off, state->switched_off);
    }

    if (!acquired) {
        diagnostics().debug("permanently caching false; skipping enhanced UI workaround pid={} window_id={}",
                            *pid, window_id);
        // Remembered on the window too, so its next acquire returns at the first check without
        // looking up the process or its state.
        window.mark_enhanced_ui_absent();
        return guard;
    }
    guard.state_ = std::move(state);
    guard.element_ = *element;
    guard.pid_ = *pid;
    guard.window_id_ = window_id;
    guard.ax_ = &ax;
    return guard;
}

void EnhancedUiGuard::release() {
    if (!state_) return;
    // Taking the state out first makes a second release, or the destructor after an explicit one,
    // do nothing.
    auto state = std::move(state_);
    state_.reset();
    std::optional<platform::EngineError> failure;
    {
        auto lock = lock_record(*state);
        if (!lock.owns_lock()) return;
        const std::uint64_t before = state->guard_count;
        if (before > 0) --state->guard_count;
        // Only the step from 1 to 0 writes: with two guards the first release takes 2 to 1 and
        // leaves the attribute off for the other.
        if (before == 1) {
            if (const auto written = write_enhanced_ui(*ax_, element_, true, pid_, window_id_); written) {
                state->switched_off = false;
                note_switched_on(pid_, state);
            } else {
                // switched_off and the map entry stay set, so a later guard or the crash path can
                // still restore the attribute. The warning is logged after the lock is dropped.
                failure = written.error();
            }
        }
        diagnostics().trace("released enhanced UI guard pid={} active_operations={} restore_pending={}", pid_,
                            state->guard_count, state->switched_off);
    }
    if (failure) windows_log().warn("error restoring enhanced UI: {} pid={}", failure->display(), pid_);
}

// The previous value is kept because scopes nest: PanicRestore::run opens one and
// restore_enhanced_ui_after_crash another, and leaving the inner one must not end the outer.
CrashRestoreScope::CrashRestoreScope() : outer_(crash_restoring) { crash_restoring = true; }
CrashRestoreScope::~CrashRestoreScope() { crash_restoring = outer_; }

void restore_enhanced_ui_after_crash(macos::AccessibilityPort& ax) {
    const CrashRestoreScope scope;
    std::unique_lock lock(switched_off_mutex, std::try_to_lock);
    if (!lock.owns_lock()) return;
    for (auto& [pid, entry] : switched_off()) {
        const auto state = entry.state.lock();
        if (!state) continue;
        std::unique_lock record(state->mutex, std::try_to_lock);
        // A record held by the thread that failed is switched on all the same.
        if (record.owns_lock() && !state->switched_off) continue;
        // The write needs no lock, but the flag may change only while the record is held. Window
        // id 0 stands for no particular window, as the id is only logged.
        if (write_enhanced_ui(ax, entry.element, true, pid, 0) && record.owns_lock())
            state->switched_off = false;
    }
    // Entries are dropped even where the write failed, so a second call does not repeat the
    // attempt.
    switched_off().clear();
}

void forget_switched_off_enhanced_ui(macos::Pid pid) {
    std::lock_guard lock(switched_off_mutex);
    switched_off().erase(pid);
}

}  // namespace korvix_engine::manager
