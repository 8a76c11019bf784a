#include "app/core/engine_link/engine_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <fstream>
#include <sstream>

#include "app/core/engine_link/log_rotation.h"
#include "app/core/logging/log.h"
#include "base/atomic_write.h"
#include "base/os_error.h"
#include "base/result.h"

namespace korvix_app::engine_link {

namespace {

using logging::Category;

korvix::Status createLogFolder(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return korvix::fail(folder.string() + ": " + error.message());
    return {};
}

korvix::Result<int> openForAppending(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) return korvix::fail(file.string() + ": " + korvix::os_error_text(errno));
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return korvix::fail(file.string() + " is not a regular file");
    }
    // Non-blocking was only for the open; writes of the engine must not fail with EAGAIN.
    ::fcntl(fd, F_SETFL, O_APPEND);
    return fd;
}

bool writeWhole(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

EngineLog::~EngineLog() { close(); }

int EngineLog::open() {
    close();
    // Private to the user: the engine logs window titles and application names.
    logging::attempt(Category::engine, "create engine log folder", [&] { return createLogFolder(file_.parent_path()); });
    LogRotation::rotateIfNeeded(file_);
    descriptor_ = logging::attempt(Category::engine, "open engine log", [&] { return openForAppending(file_); })
                      .value_or(-1);
    return descriptor_;
}

void EngineLog::append(std::string_view line) {
    if (descriptor_ < 0) return;
    std::string bytes(line);
    bytes.push_back('\n');
    writeWhole(descriptor_, bytes);
}

void EngineLog::close() {
    if (descriptor_ >= 0) ::close(descriptor_);
    descriptor_ = -1;
}

bool EngineLog::capIfNeeded() {
    struct stat info {};
    if (descriptor_ < 0 || ::fstat(descriptor_, &info) != 0) return false;
    if (!LogRotation::needsRotation(static_cast<std::uint64_t>(info.st_size))) return false;
    std::string content;
    {
        std::ifstream in(file_, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        content = text.str();
    }
    // The older generation is whole or the previous one.
    if (!korvix::write_atomically(LogRotation::olderGeneration(file_), content)) return false;
    // Appending descriptors (ours and the engine's) write at the new end.
    return ::ftruncate(descriptor_, 0) == 0;
}

std::string EngineLog::startingLine(runtime::WallTime now) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm utc{};
    ::gmtime_r(&seconds, &utc);
    char date[40];
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S +0000", &utc);
    return std::string("--- starting engine ") + date + " ---";
}

std::string EngineLog::exitedLine(std::int32_t status) {
    return "--- engine exited with status " + std::to_string(status) + " ---";
}

std::string EngineLog::takingOverLine(pid_t engine) { return "Taking over stale engine " + std::to_string(engine); }

std::string EngineLog::leavingAloneLine(pid_t engine, pid_t host) {
    return "Engine " + std::to_string(engine) + " belongs to a running host " + std::to_string(host) +
           "; leaving it alone";
}

}  // namespace korvix_app::engine_link
