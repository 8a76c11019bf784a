#pragma once
// The seeded walk (tests/walk/walk.h) in process on virtual time: the engine
// as `run` assembles it, with the configuration Korvix writes by default (the
// trackpad's gestures on), on the simulated desktop's default world. It sees
// the engine's own model beside the desktop's frames.

#include <memory>

#include "tests/walk/walk.h"

namespace korvix::walk {

std::unique_ptr<Desk> desk_in_process();

}  // namespace korvix::walk
