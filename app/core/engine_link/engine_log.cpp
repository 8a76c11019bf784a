#include "app/core/engine_link/engine_log.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <system_error>
#include <thread>

#include "app/core/engine_link/log_rotation.h"
#include "app/core/logging/log.h"
#include "base/os_error.h"
#include "base/result.h"
#include "base/spdlog.h"

namespace korvix_app::engine_link {

namespace {

using logging::Category;
using logging::Log;

// Bytes of one line the writer holds back waiting for its end; a longer line
// is written in pieces.
constexpr std::size_t longestHeldLine = 64 * 1024;
// What one catch-up (before a marker line, at close) copies at most, so a
// child that writes without pause cannot keep the caller copying forever.
constexpr std::size_t catchUpLimit = 8 * 1024 * 1024;
// Room the pipe asks for, so a burst of output does not stall the engine.
constexpr int pipeRoom = 1024 * 1024;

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
    // Non-blocking was only for the open.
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

void closeIfOpen(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

}  // namespace

// Owns the file and the pipe. Everything that writes the file (the copying
// thread, marker lines, rotation) holds the mutex, so bytes land in the order
// they were read and a rotation falls between two writes.
struct EngineLog::Writer {
    std::filesystem::path path;
    std::mutex mutex;
    int file = -1;
    std::uint64_t size = 0;
    int fromChild = -1;  // the pipe's reading end, non-blocking; -1 without a pipe
    int childEnd = -1;   // what the child is given, until it has its copy
    int stopPipe[2] = {-1, -1};
    std::string heldLine;  // the start of a line whose end has not arrived
    bool childDone = false;
    std::thread thread;

    ~Writer() {
        stopCopying();
        std::lock_guard lock(mutex);
        catchUp();
        finishHeldLine();
        closeIfOpen(file);
        closeIfOpen(fromChild);
        closeIfOpen(childEnd);
        for (int& fd : stopPipe) closeIfOpen(fd);
    }

    // With the mutex: the file gives way to a fresh one once it is past the
    // limit; the older generation it replaces is dropped.
    void rotateIfFull() {
        // A child writing into the file itself would lose lines to a move.
        if (fromChild < 0 || !LogRotation::needsRotation(size)) return;
        // Measured again only from here, whether or not the move succeeds.
        size = 0;
        if (std::rename(path.c_str(), LogRotation::olderGeneration(path).c_str()) != 0) return;
        auto fresh = logging::attempt(Category::engine, "reopen rotated engine log", [&] { return openForAppending(path); });
        // Without a new file the lines go on into the moved one: late, but not lost.
        if (!fresh) return;
        ::close(file);
        file = *fresh;
    }

    void write(std::string_view bytes) {
        if (file < 0 || bytes.empty()) return;
        rotateIfFull();
        if (writeWhole(file, bytes)) size += bytes.size();
    }

    // With the mutex: copies what the child has written, whole lines only.
    void catchUp(std::size_t limit = catchUpLimit) {
        if (fromChild < 0 || childDone) return;
        char buffer[64 * 1024];
        std::size_t copied = 0;
        while (copied < limit) {
            const ssize_t got = ::read(fromChild, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) break;  // nothing more for now
            if (got == 0) {
                childDone = true;
                break;
            }
            copied += static_cast<std::size_t>(got);
            heldLine.append(buffer, static_cast<std::size_t>(got));
            if (const auto end = heldLine.rfind('\n'); end != std::string::npos) {
                write(std::string_view(heldLine).substr(0, end + 1));
                heldLine.erase(0, end + 1);
            } else if (heldLine.size() >= longestHeldLine) {
                write(heldLine);
                heldLine.clear();
            }
        }
        if (childDone) finishHeldLine();
    }

    // With the mutex: a line the child left unfinished ends before anything else.
    void finishHeldLine() {
        if (heldLine.empty()) return;
        heldLine.push_back('\n');
        write(heldLine);
        heldLine.clear();
    }

    void copyUntilStopped() {
        for (;;) {
            pollfd watched[2] = {{fromChild, POLLIN, 0}, {stopPipe[0], POLLIN, 0}};
            if (::poll(watched, 2, -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            if (watched[1].revents != 0) return;
            // A turn at a time, so a marker line never waits long for the mutex.
            std::lock_guard lock(mutex);
            catchUp(1024 * 1024);
            if (childDone) return;
        }
    }

    void stopCopying() {
        if (!thread.joinable()) return;
        const char byte = 1;
        while (::write(stopPipe[1], &byte, 1) < 0 && errno == EINTR) {
        }
        thread.join();
    }
};

EngineLog::EngineLog(std::filesystem::path file) : file_(std::move(file)) {}

EngineLog::~EngineLog() { close(); }

bool EngineLog::isOpen() const {
    if (!writer_) return false;
    std::lock_guard lock(writer_->mutex);
    return writer_->file >= 0;
}

int EngineLog::open() {
    close();
    // Private to the user: the engine logs window titles and application names.
    logging::attempt(Category::engine, "create engine log folder", [&] { return createLogFolder(file_.parent_path()); });
    LogRotation::rotateIfNeeded(file_);
    auto opened = logging::attempt(Category::engine, "open engine log", [&] { return openForAppending(file_); });
    if (!opened) return -1;
    auto writer = std::make_unique<Writer>();
    writer->path = file_;
    writer->file = *opened;
    struct stat info {};
    if (::fstat(writer->file, &info) == 0) writer->size = static_cast<std::uint64_t>(info.st_size);

    int pipeEnds[2] = {-1, -1};
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0 || ::pipe2(writer->stopPipe, O_CLOEXEC) != 0) {
        const int code = errno;
        for (int& fd : pipeEnds) closeIfOpen(fd);
        // Without a pipe the child writes into the file itself; it is then rotated only when opened.
        Log::engine().warn("engine log pipe: {}; the engine writes into the file", korvix::os_error_text(code));
        writer->childEnd = ::dup(writer->file);
        writer_ = std::move(writer);
        return writer_->childEnd;
    }
#ifdef F_SETPIPE_SZ
    ::fcntl(pipeEnds[1], F_SETPIPE_SZ, pipeRoom);
#endif
    ::fcntl(pipeEnds[0], F_SETFL, O_NONBLOCK);
    writer->fromChild = pipeEnds[0];
    writer->childEnd = pipeEnds[1];
    try {
        writer->thread = std::thread([raw = writer.get()] { raw->copyUntilStopped(); });
    } catch (const std::system_error& error) {
        Log::engine().warn("engine log copier: {}; the engine writes into the file", error.what());
        closeIfOpen(writer->fromChild);
        closeIfOpen(writer->childEnd);
        writer->childEnd = ::dup(writer->file);
    }
    writer_ = std::move(writer);
    return writer_->childEnd;
}

void EngineLog::childStarted() {
    if (!writer_) return;
    std::lock_guard lock(writer_->mutex);
    closeIfOpen(writer_->childEnd);
}

void EngineLog::append(std::string_view line) {
    if (!writer_) return;
    std::lock_guard lock(writer_->mutex);
    if (writer_->file < 0) return;
    writer_->catchUp();
    writer_->finishHeldLine();
    std::string bytes(line);
    bytes.push_back('\n');
    writer_->write(bytes);
}

void EngineLog::close() { writer_.reset(); }

bool EngineLog::capIfNeeded() {
    if (!writer_) return false;
    std::lock_guard lock(writer_->mutex);
    writer_->catchUp();
    if (writer_->file < 0 || writer_->fromChild < 0 || !LogRotation::needsRotation(writer_->size)) return false;
    writer_->rotateIfFull();
    return writer_->size == 0;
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
