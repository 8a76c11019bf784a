#pragma once
// Keeping the engine log from growing without bound: one older generation,
// "engine.log.1", is kept beside the current file.

#include <cstdint>
#include <filesystem>

namespace korvix_app::engine_link {

class LogRotation {
public:
    static constexpr std::uint64_t maxBytes = 1'000'000;

    static bool needsRotation(std::uint64_t currentSize) { return currentSize > maxBytes; }
    // "<log>.1" beside the log.
    static std::filesystem::path olderGeneration(const std::filesystem::path& log);
    // Before the log is opened: when it is larger than maxBytes, the older
    // generation is removed and the log moved there. True when it moved; a
    // missing or unreadable file, or a failed move, gives false.
    static bool rotateIfNeeded(const std::filesystem::path& log);
};

}  // namespace korvix_app::engine_link
