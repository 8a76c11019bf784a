#pragma once
// Watching the configuration file for changes, each change delivered as
// Event::ConfigRefresh from the watcher's own thread. A plain file is watched
// through its folder, filtered by the file's name (a watch on the file itself
// would lose it after an atomic rename); a symbolic link is polled, the link and
// its target both.

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>

#include "engine/platform/engine_result.h"
#include "engine/platform/event_channel.h"

namespace korvix_engine::platform {

inline constexpr std::chrono::milliseconds kSymlinkPollInterval{3000};

class ConfigFileWatcher {
public:
    // Watches `path`; with `symlink_target`, polls the target and the link every
    // `poll_interval`. Fails with ConfigurationWatcher and the system's error text.
    static EngineResult<std::unique_ptr<ConfigFileWatcher>> start(
        const std::filesystem::path& path, EventSender sender,
        std::optional<std::filesystem::path> symlink_target = std::nullopt,
        std::chrono::milliseconds poll_interval = kSymlinkPollInterval);

    ConfigFileWatcher(const ConfigFileWatcher&) = delete;
    ConfigFileWatcher& operator=(const ConfigFileWatcher&) = delete;
    // Ends the watch and joins the thread.
    ~ConfigFileWatcher();

    bool polling() const;

    struct Impl;

private:
    explicit ConfigFileWatcher(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace korvix_engine::platform
