/*
 * Reads a whole file into a string in chunks, returning either all of its bytes or the system
 * error, never a partial result.
 */
#include "engine/formats/file_bytes.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "base/os_error.h"

namespace korvix_engine::formats {

namespace {
korvix::Failure<FileError> failure(int code) { return korvix::fail(FileError{code, korvix::os_error_text(code)}); }
}  // namespace

korvix::Result<std::string, FileError> read_file_bytes(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return failure(errno);
    std::string bytes;
    char buffer[64 * 1024];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Saved before close, which may overwrite errno.
            int code = errno;
            ::close(fd);
            return failure(code);
        }
        // Only a zero-length read means the end; a short read just adds what came and the loop
        // goes on.
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

}  // namespace korvix_engine::formats
