/*
 * Tries element ids in turn: each becomes a token, the accessibility port makes an element from
 * it, and that element's window id is looked up among the unresolved ones. A match leaves the
 * unresolved list and, if a window object can be made for it, joins the result. The scan ends when
 * the list is empty, the ids run out or the deadline passes. It holds a gate permit throughout, so
 * a scan beyond the gate's limit blocks its calling thread.
 */
#include "engine/manager/bruteforce_windows.h"

#include <algorithm>
#include <cstring>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "base/spdlog.h"
#include "engine/manager/window_os.h"

namespace korvix_engine::manager {

void ScanGate::acquire() {
    std::unique_lock lock(mutex_);
    // The predicate is checked under the lock, so a waiter that wakes and finds the permit already
    // taken goes back to sleep.
    released_.wait(lock, [&] { return free_ > 0; });
    --free_;
}

void ScanGate::release() {
    {
        std::lock_guard lock(mutex_);
        ++free_;
    }
    released_.notify_one();
}

int ScanGate::free_permits() {
    std::lock_guard lock(mutex_);
    return free_;
}

ScanGate& bruteforce_scan_gate() {
    static ScanGate gate(2);
    return gate;
}

std::vector<std::uint8_t> remote_token(macos::Pid pid, std::uint64_t element_id) {
    std::vector<std::uint8_t> token(macos::remote_token_size, 0);
    const std::uint32_t magic = macos::remote_token_magic;
    std::memcpy(token.data(), &pid, sizeof pid);
    std::memcpy(token.data() + 8, &magic, sizeof magic);
    std::memcpy(token.data() + 12, &element_id, sizeof element_id);
    return token;
}

std::vector<std::unique_ptr<WindowApi>> bruteforce_windows(macos::Ports& ports, macos::Pid pid,
                                                           std::vector<macos::WindowId> unresolved,
                                                           const config::Config& config,
                                                           std::optional<std::string> bundle_id,
                                                           ScanGate& gate) {
    spdlog::debug("{} has unresolved window on other desktops, bruteforcing them.", pid);
    gate.acquire();
    // Built only after acquire has returned, so the permit is given back exactly once on every way
    // out, exceptions included.
    struct Permit {
        ScanGate& gate;
        ~Permit() { gate.release(); }
    } permit{gate};

    std::vector<std::unique_ptr<WindowApi>> found;
    auto& ax = ports.accessibility();
    // Taken after the permit is granted, so time spent waiting at the gate does not use up the
    // scan's own time.
    const auto deadline = ports.clock().now() + kScanDeadline;
    for (std::uint64_t element_id = 0; element_id <= kLastScannedElement && !unresolved.empty(); ++element_id) {
        if (element_id % 256 == 0 && ports.clock().now() > deadline) {
            spdlog::warn("{}: giving up the brute-force scan at element {} with {} window(s) unresolved: {}", pid,
                         element_id, unresolved.size(), fmt::join(unresolved, ", "));
            break;
        }
        const auto element = ax.create_with_remote_token(remote_token(pid, element_id));
        if (!element || !*element) continue;
        const auto id = ax.window_id(*element);
        if (id.error != macos::ax_error::success || id.window_id == 0) continue;
        const auto missing = std::find(unresolved.begin(), unresolved.end(), id.window_id);
        if (missing == unresolved.end()) continue;
        // Erased before the window object is made: a window that fails there is logged once, is
        // not tried again and does not keep the scan running.
        unresolved.erase(missing);
        spdlog::debug("Found window {}", id.window_id);
        auto window = windows::WindowOS::new_with_config(ports, *element, config, bundle_id);
        if (!window) {
            spdlog::warn("{}", window.error().display());
            continue;
        }
        found.push_back(std::move(*window));
    }
    return found;
}

}  // namespace korvix_engine::manager
