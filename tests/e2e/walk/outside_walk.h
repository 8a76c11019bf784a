#pragma once
// The seeded walk (tests/walk/walk.h) from outside, against the real programs
// in real time: korvix-engine run on a korvix-sim daemon of its own with the
// default world, the walk driving the desktop through the daemon's socket as
// korvix-sim's commands do and the engine through its own socket, and seeing
// the engine's state document beside the desktop's listings.

#include <memory>

#include "tests/walk/walk.h"

namespace korvix::e2e {

std::unique_ptr<korvix::walk::Desk> desk_from_outside();

}  // namespace korvix::e2e
