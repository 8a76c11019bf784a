#pragma once
// Putting parked windows back, and the accessibility attribute the engine
// switched off back on, when the engine crashes: a window parked off screen must
// not stay there after the engine is gone.

#include <atomic>
#include <vector>

#include "engine/formats/parked_frames.h"
#include "engine/manager/macos_alias.h"
#include "engine/platform/macos/ports.h"

namespace korvix_engine::manager {

class PanicRestore {
public:
    PanicRestore(macos::Ports& ports, formats::ParkedFrameList& parked) : ports_(ports), parked_(parked) {}

    // The first call restores: every parked window at its frame (skipped when
    // another thread holds the list), and the accessibility attribute of every
    // application it was left off for. Later calls do nothing; true when it ran.
    bool run();

private:
    void restore_frames(const std::vector<formats::ParkedFrame>& frames);

    macos::Ports& ports_;
    formats::ParkedFrameList& parked_;
    std::atomic<bool> done_{false};
};

// Runs the restore with the engine's parked-frame list on std::terminate and on
// fatal signals, then hands over to the previous handler.
void install_panic_restore(macos::Ports& ports);

}  // namespace korvix_engine::manager
