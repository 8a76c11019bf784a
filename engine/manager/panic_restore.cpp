/*
 * Puts parked windows back at their recorded frames, either from a file of records or when the
 * process is crashing. For a crash, install_panic_restore hooks the terminate handler and the
 * fatal signals, and both lead to PanicRestore::run, which works at most once. It moves the
 * windows, then switches the enhanced interface back on, after which the earlier handler gets its
 * turn.
 */
#include "engine/manager/panic_restore.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <iterator>
#include <optional>
#include <set>

#include "engine/manager/ax_attributes.h"
#include "engine/manager/enhanced_ui_guard.h"
#include "engine/manager/window_os.h"

namespace korvix_engine::manager {

ParkedRestore restore_parked_windows(macos::Ports& ports, std::span<const formats::ParkedFrame> frames) {
    ParkedRestore outcome;
    std::set<macos::Pid> pids;
    // A set, so each application's window list is fetched once however many of its windows are
    // parked.
    for (const auto& frame : frames) pids.insert(frame.pid);
    auto& ax = ports.accessibility();
    for (const macos::Pid pid : pids) {
        const auto application = ax.create_application(pid);
        std::optional<std::vector<macos::AxElement>> elements;
        if (application && *application)
            if (auto listed = get_element_list_attribute(ax, *application, "AXWindows")) elements = std::move(*listed);
        // Only an application whose list cannot be had makes its frames unreachable. A frame whose
        // application answers but whose window is missing or cannot be wrapped lands in neither
        // list.
        if (!elements) {
            for (const auto& frame : frames)
                if (frame.pid == pid) outcome.unreachable.push_back(frame);
            continue;
        }
        for (const auto& element : *elements) {
            const auto id = ax.window_id(element);
            if (id.error != macos::ax_error::success || id.window_id == 0) continue;
            const auto parked = std::find_if(frames.begin(), frames.end(), [&](const formats::ParkedFrame& frame) {
                return static_cast<macos::WindowId>(frame.window_id) == id.window_id && frame.pid == pid;
            });
            if (parked == frames.end()) continue;
            auto window = windows::WindowOS::new_window(ports, element);
            if (!window) continue;
            // Negative sizes span left of or above the recorded corner. The window is
            // moved first: resized where it is parked, at a screen edge, the system
            // would hold it short.
            const core::Rect rect = formats::parked_rect(*parked);
            (void)(*window)->update_frame();
            (*window)->reposition(rect.min.x, rect.min.y);
            (*window)->resize(core::width_of(rect), core::height_of(rect));
            outcome.restored.push_back(parked->window_id);
        }
    }
    return outcome;
}

korvix::Result<std::size_t> restore_parked_windows_from(macos::Ports& ports, const std::filesystem::path& parked_file) {
    const formats::ParkedFrames parked = formats::load_parked_frames(parked_file);
    if (parked.empty()) return std::size_t{0};
    std::vector<formats::ParkedFrame> records;
    records.reserve(parked.size());
    for (const auto& [id, record] : parked) records.push_back(record);
    const ParkedRestore outcome = restore_parked_windows(ports, records);
    // The file is rewritten with the unreachable frames alone, so those can be tried again later
    // while all others are dropped. If storing fails, the error replaces the count although
    // windows have already moved.
    if (auto stored = formats::store_parked_frames(parked_file, outcome.unreachable); !stored)
        return korvix::fail(std::move(stored).error());
    return outcome.restored.size();
}

bool PanicRestore::run() {
    // The exchange lets one caller through, even with several threads crashing or a fault during
    // the restore itself. After an uncaught exception, abort raises SIGABRT and the signal handler
    // comes here again, to no effect.
    if (done_.exchange(true)) return false;
    // The crash may have come while this thread held an enhanced-interface lock:
    // the moves below must not wait for it.
    const CrashRestoreScope scope;
    // Without a copy of the frames the windows stay where they are, but the attribute is still
    // restored.
    if (const auto frames = parked_.try_copy()) (void)restore_parked_windows(ports_, *frames);
    restore_enhanced_ui_after_crash(ports_.accessibility());
    return true;
}

namespace {

PanicRestore* installed = nullptr;
std::terminate_handler previous_terminate = nullptr;
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
struct sigaction previous_actions[std::size(kFatalSignals)];

void on_terminate() {
    if (installed) installed->run();
    if (previous_terminate) previous_terminate();
    std::abort();
}

void on_fatal_signal(int signal) {
    // Best effort: the accessibility calls are not async-signal-safe, but a crashed
    // engine that leaves windows off screen is worse.
    if (installed) installed->run();
    // The earlier action is put back before raising, so the signal goes to it and not to this
    // handler again. The signal is blocked while its handler runs, so the raised one arrives once
    // this function returns.
    for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) {
        if (kFatalSignals[i] == signal) sigaction(signal, &previous_actions[i], nullptr);
    }
    std::raise(signal);
}

}  // namespace

// Call it once: a second call would save these handlers as the previous ones. The restore object
// is set before any handler is hooked, so a handler that runs finds it in place.
void install_panic_restore(macos::Ports& ports) {
    static PanicRestore restore(ports, formats::process_parked_frames());
    installed = &restore;
    previous_terminate = std::set_terminate(&on_terminate);
    for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) {
        struct sigaction action {};
        action.sa_handler = &on_fatal_signal;
        sigemptyset(&action.sa_mask);
        sigaction(kFatalSignals[i], &action, &previous_actions[i]);
    }
}

}  // namespace korvix_engine::manager
