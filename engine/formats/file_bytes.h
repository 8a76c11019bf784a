#pragma once
// Reading a whole file for the engine's readers.

#include <filesystem>
#include <string>

#include "base/result.h"

namespace korvix_engine::formats {

struct FileError {
    int code;             // errno
    std::string message;  // "No such file or directory (os error 2)"
};

// The file's bytes, or why they cannot be read (a folder fails with EISDIR).
korvix::Result<std::string, FileError> read_file_bytes(const std::filesystem::path& path);

}  // namespace korvix_engine::formats
