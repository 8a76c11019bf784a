/*
 * Finds the configuration file the process uses, and creates a default one when no candidate
 * exists. Discovery reads its variables through a lookup the caller passes in: a file named by the
 * environment is tried first, then a list of candidate paths in order, and creation comes last.
 * Only configuration_file ties this to the real process environment, and it keeps the outcome for
 * the life of the process.
 */
#include "engine/formats/config_file_discovery.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "base/os_error.h"
#include "base/spdlog.h"
#include "engine/types/text_escape.h"

namespace korvix_engine::config {
namespace {
namespace fs = std::filesystem;

// Any file-system entry counts, a dangling link included.
bool entry_exists(const fs::path& path) {
    // The error code is dropped, so an entry whose status cannot be read counts as missing and the
    // search moves on.
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

// An XDG folder variable counts only when it holds an absolute path.
std::optional<fs::path> absolute_folder(const std::optional<std::string>& value) {
    if (!value || value->empty() || (*value)[0] != '/') return std::nullopt;
    return fs::path(*value);
}

std::optional<fs::path> config_home(const EnvironmentLookup& environment) {
    // A relative XDG_CONFIG_HOME is treated as unset and HOME takes over; HOME itself only has to
    // be non-empty.
    if (auto home = absolute_folder(environment("XDG_CONFIG_HOME"))) return home;
    if (auto home = environment("HOME"); home && !home->empty()) return fs::path(*home) / ".config";
    return std::nullopt;
}

std::vector<fs::path> candidates(const EnvironmentLookup& environment) {
    std::vector<fs::path> paths;
    if (auto home = environment("HOME"); home && !home->empty()) {
        paths.push_back(fs::path(*home) / ".ondrik");
        paths.push_back(fs::path(*home) / ".ondrik.toml");
    }
    if (auto home = config_home(environment)) paths.push_back(*home / "ondrik" / "ondrik.toml");
    // The fallback applies only when the variable is unset. Set but empty, it gives one empty
    // piece, which absolute_folder drops, so no system folder is searched.
    const std::string dirs = environment("XDG_CONFIG_DIRS").value_or("/etc/xdg");
    std::size_t start = 0;
    // With "/a:/b" (size 5) the first pass takes 0 to 2, the second starts at 3 and is capped at
    // 5, and start becomes 6, which ends the loop. The cap also keeps end + 1 from wrapping when
    // no colon is left.
    while (start <= dirs.size()) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        if (auto dir = absolute_folder(dirs.substr(start, end - start))) {
            paths.push_back(*dir / "ondrik" / "ondrik.toml");
        }
        start = end + 1;
    }
    return paths;
}

korvix::Failure<korvix::Error> cannot_create(const std::string& reason) {
    return korvix::fail("Unable to create default configuration: " + reason);
}

korvix::Result<fs::path> create_default_file(const EnvironmentLookup& environment) {
    const std::optional<fs::path> home = config_home(environment);
    if (!home) return cannot_create("neither XDG_CONFIG_HOME nor HOME is set");
    const fs::path path = *home / "ondrik" / "ondrik.toml";

    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    if (error) return cannot_create(korvix::os_error_text(error.value()));
    // O_EXCL keeps the default text from overwriting a file that appeared after the search.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (errno == EEXIST) return path;  // another process was first: use its file
        return cannot_create(korvix::os_error_text(errno));
    }
    std::string_view rest = kDefaultConfigurationText;
    while (!rest.empty()) {
        const ssize_t written = ::write(fd, rest.data(), rest.size());
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) {
            // close may change errno, so the code of the failed write is saved first.
            const int code = errno;
            ::close(fd);
            return cannot_create(korvix::os_error_text(code));
        }
        rest.remove_prefix(static_cast<std::size_t>(written));
    }
    ::close(fd);
    spdlog::info("Created default configuration at {}", types::escape_control_characters(path.string()));
    return path;
}

}  // namespace

korvix::Result<fs::path> discover_configuration_file(const EnvironmentLookup& environment) {
    if (std::optional<std::string> named = environment("ONDRIK_CONFIG")) {
        if (entry_exists(*named)) return fs::path(*named);
        spdlog::warn(
            "korvix_engine::config::discover_configuration_file: $ONDRIK_CONFIG is set to {}, but the file does not "
            "exist. Falling back to default locations.",
            types::escape_control_characters(*named));
    }
    for (const fs::path& path : candidates(environment)) {
        if (entry_exists(path)) return path;
    }
    return create_default_file(environment);
}

const korvix::Result<fs::path>& configuration_file() {
    // The static is initialised once even when several threads call, and a failure is kept just
    // like a path: later calls do not search again.
    static const korvix::Result<fs::path> file = discover_configuration_file([](std::string_view name) {
        const char* value = std::getenv(std::string(name).c_str());
        return value ? std::optional<std::string>(value) : std::nullopt;
    });
    return file;
}

}  // namespace korvix_engine::config
