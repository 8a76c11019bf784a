#pragma once
// The engine's log file. The engine child writes its standard output and error
// into a pipe; a thread of ours copies what arrives into the file, and the
// application adds short marker lines of its own (an engine starts, ends, or is
// found stale at the socket) through the same writer.
//
// The application alone writes the file, so it can rotate it at any moment
// without losing or doubling a line: when the file has grown past the limit,
// it becomes "engine.log.1" between two whole lines and a fresh file takes its
// place. The file is opened for appending, created 0600, never through a link.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "app/core/runtime/clock.h"

namespace korvix_app::engine_link {

class EngineLog {
public:
    explicit EngineLog(std::filesystem::path file);
    ~EngineLog();
    EngineLog(const EngineLog&) = delete;
    EngineLog& operator=(const EngineLog&) = delete;

    const std::filesystem::path& file() const { return file_; }
    bool isOpen() const;

    // Closes what is open, creates the folder, rotates, opens. The descriptor
    // the child writes to (its standard output and error), or -1 when the file
    // cannot be opened (failures are logged, never fatal).
    int open();
    // Once the child has its copy (or could not be started): lets go of ours,
    // so the copying ends when the child and its own children have closed theirs.
    void childStarted();
    // One line, a line feed added, after everything the child wrote before it;
    // dropped when no log is open.
    void append(std::string_view line);
    // Copies what the child has written so far, then stops copying and closes.
    void close();
    // Copies what the child has written so far and rotates when the file has
    // grown past the limit. True when it rotated. (Copying does this by itself;
    // this is the same step on the caller's thread.)
    bool capIfNeeded();

    static std::string startingLine(runtime::WallTime now);
    static std::string exitedLine(std::int32_t status);
    static std::string takingOverLine(pid_t engine);
    static std::string leavingAloneLine(pid_t engine, pid_t host);

private:
    struct Writer;

    std::filesystem::path file_;
    std::unique_ptr<Writer> writer_;
};

}  // namespace korvix_app::engine_link
