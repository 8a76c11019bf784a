#pragma once
// The engine's files are replaced whole through the shared atomic writer.

#include "base/atomic_write.h"

namespace korvix_engine::formats {

using korvix::remove_leftover_staging;
using korvix::StagedFile;
using korvix::staging_path_for;
using korvix::write_atomically;
using korvix::write_atomically_if_changed;

}  // namespace korvix_engine::formats
