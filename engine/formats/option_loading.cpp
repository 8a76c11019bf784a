/*
 * Turns TOML text into engine options, either as a fresh handle or by replacing what an existing
 * handle holds. Both entry points go through formats::parse_config_toml with the caller's keyboard
 * layouts and pass its error on. The file route first reads the bytes with plain POSIX calls, and
 * the handle is touched only after both reading and parsing have succeeded.
 */
#include "engine/formats/option_loading.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "base/os_error.h"
#include "engine/formats/config_toml_reader.h"

namespace korvix_engine::config {
namespace {

korvix::Result<std::string, core::EngineError> read_whole_file(const std::filesystem::path& path) {
    const auto io_failure = [] { return korvix::fail(core::EngineError::io(korvix::os_error_text(errno))); };
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return io_failure();
    std::string text;
    char buffer[1 << 14];
    while (true) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        // read() may return fewer bytes than asked for, so only a count of 0 ends the file; a
        // short count just loops again.
        if (count == 0) break;
        if (count < 0) {
            if (errno == EINTR) continue;
            // close() may overwrite errno, so the read error is saved first and the text is made
            // from the copy.
            const int code = errno;
            ::close(fd);
            return korvix::fail(core::EngineError::io(korvix::os_error_text(code)));
        }
        text.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(fd);
    return text;
}

}  // namespace

korvix::Result<Config, core::EngineError> parse_config_toml_text(std::string_view text,
                                                                 KeyboardLayoutService& layouts) {
    korvix::Result<InnerConfig, core::EngineError> inner = formats::parse_config_toml(text, layouts);
    if (!inner) return korvix::fail(std::move(inner).error());
    return Config(std::move(*inner));
}

korvix::Result<void, core::EngineError> load_config_file(const Config& handle, const std::filesystem::path& path,
                                                         KeyboardLayoutService& layouts) {
    korvix::Result<std::string, core::EngineError> text = read_whole_file(path);
    if (!text) return korvix::fail(std::move(text).error());
    korvix::Result<InnerConfig, core::EngineError> inner = formats::parse_config_toml(*text, layouts);
    if (!inner) return korvix::fail(std::move(inner).error());
    handle.replace(std::move(*inner));
    return {};
}

}  // namespace korvix_engine::config
