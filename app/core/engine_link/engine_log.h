#pragma once
// The engine's log file. The engine child writes its standard output and error
// into it, and the application adds short marker lines of its own (an engine
// starts, ends, or is found stale at the socket).
//
// The file is opened for appending (every write lands at the end, whoever
// writes), created 0600, never through a link. It is rotated when opened, and
// capped while an engine runs: once it has grown past the limit its content
// moves to "engine.log.1" and it starts empty again in place, so the engine's
// open descriptor keeps working.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/core/runtime/clock.h"

namespace korvix_app::engine_link {

class EngineLog {
public:
    explicit EngineLog(std::filesystem::path file) : file_(std::move(file)) {}
    ~EngineLog();
    EngineLog(const EngineLog&) = delete;
    EngineLog& operator=(const EngineLog&) = delete;

    const std::filesystem::path& file() const { return file_; }
    bool isOpen() const { return descriptor_ >= 0; }
    // The open descriptor (for the child's output), or -1.
    int descriptor() const { return descriptor_; }

    // Closes what is open, creates the folder, rotates, opens. The descriptor,
    // or -1 when the file cannot be opened (failures are logged, never fatal).
    int open();
    // One line, a line feed added; dropped when no log is open.
    void append(std::string_view line);
    void close();
    // While the engine runs: moves an oversized log's content to the older
    // generation and empties the file. True when it did.
    bool capIfNeeded();

    static std::string startingLine(runtime::WallTime now);
    static std::string exitedLine(std::int32_t status);
    static std::string takingOverLine(pid_t engine);
    static std::string leavingAloneLine(pid_t engine, pid_t host);

private:
    std::filesystem::path file_;
    int descriptor_ = -1;
};

}  // namespace korvix_app::engine_link
