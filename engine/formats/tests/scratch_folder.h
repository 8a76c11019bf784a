#pragma once
// The shared scratch folder of the tests, under the names the engine's tests use.

#include "base/testing/scratch_folder.h"

namespace korvix_engine::formats::testing {

using korvix::testing::file_text;
using korvix::testing::mode_of;
using korvix::testing::put_file;
using korvix::testing::ScratchFolder;

}  // namespace korvix_engine::formats::testing
