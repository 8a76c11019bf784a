#pragma once
// Putting parked windows back, and the accessibility attribute the engine
// switched off back on, when the engine crashes: a window parked off screen must
// not stay there after the engine is gone.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "engine/formats/parked_frames.h"
#include "engine/manager/macos_alias.h"
#include "engine/platform/macos/ports.h"

namespace korvix_engine::manager {

// What putting parked windows back came to: the windows put back, and the
// records of applications that could not be asked for their windows (kept, so
// a later try can still put those back). Records of windows that are gone are in neither.
struct ParkedRestore {
    std::vector<std::int32_t> restored;
    std::vector<formats::ParkedFrame> unreachable;
};

// Puts each window of the records that is still open (same window id, same
// process) back at its recorded frame.
ParkedRestore restore_parked_windows(macos::Ports& ports, std::span<const formats::ParkedFrame> frames);

// The same from the parked-frames file an engine that did not stop cleanly
// left behind; the file then keeps only the unreachable records (it is deleted
// when there are none). An unreadable file is left as it is. The number of
// windows put back, or why the file could not be updated.
korvix::Result<std::size_t> restore_parked_windows_from(macos::Ports& ports, const std::filesystem::path& parked_file);

class PanicRestore {
public:
    PanicRestore(macos::Ports& ports, formats::ParkedFrameList& parked) : ports_(ports), parked_(parked) {}

    // The first call restores: every parked window at its frame (skipped when
    // another thread holds the list), and the accessibility attribute of every
    // application it was left off for. Later calls do nothing; true when it ran.
    bool run();

private:
    macos::Ports& ports_;
    formats::ParkedFrameList& parked_;
    std::atomic<bool> done_{false};
};

// Runs the restore with the engine's parked-frame list on std::terminate and on
// fatal signals, then hands over to the previous handler.
void install_panic_restore(macos::Ports& ports);

}  // namespace korvix_engine::manager
