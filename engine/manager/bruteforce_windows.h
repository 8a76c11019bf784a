#pragma once
// Finding an application's windows on other Spaces, which its accessibility
// window list leaves out: accessibility elements are made from remote tokens,
// element id by element id, until every missing window id is found.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/option_handle.h"
#include "engine/manager/window_api.h"
#include "engine/platform/macos/ports.h"

namespace korvix_engine::manager {

// At most two scans run at once; a third waits for a permit.
class ScanGate {
public:
    explicit ScanGate(int permits) : free_(permits) {}
    void acquire();
    void release();
    int free_permits();

private:
    std::mutex mutex_;
    std::condition_variable released_;
    int free_ = 0;
};

// The process-wide gate, with two permits, made on first use.
ScanGate& bruteforce_scan_gate();

inline constexpr std::uint64_t kLastScannedElement = 32766;
inline constexpr std::chrono::milliseconds kScanDeadline{250};

// The remote token of element `element_id` of process `pid`: pid, 0, 0x636f636f
// and the element id, in the machine's byte order.
std::vector<std::uint8_t> remote_token(macos::Pid pid, std::uint64_t element_id);

// The window objects found for the unresolved ids, in the order found. Bounded by
// the element ids, 250 ms (the clock is read every 256 ids) and the gate.
std::vector<std::unique_ptr<WindowApi>> bruteforce_windows(macos::Ports& ports, macos::Pid pid,
                                                           std::vector<macos::WindowId> unresolved,
                                                           const config::Config& config,
                                                           std::optional<std::string> bundle_id,
                                                           ScanGate& gate = bruteforce_scan_gate());

}  // namespace korvix_engine::manager
