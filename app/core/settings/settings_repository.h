#pragma once
// The settings file of the application's data folder: loading settings.json
// (defaults when there is none, a kept copy of one that cannot be used), the
// bytes a document is stored as, and the writer that stores them.
//
// An unreadable settings.json is the user's only copy of their settings, so
// it is never replaced before a copy of it exists: when the copy fails at
// load, the settings writer holds every write (keeping the bytes and trying
// again) until a copy can be made. The same unreadable file is copied once,
// however often it is loaded.

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "app/core/runtime/executor.h"
#include "app/core/settings/configuration_error.h"
#include "app/core/settings/debounced_file_writer.h"
#include "app/core/settings/persisted_settings.h"
#include "base/result.h"

namespace korvix_app::settings {

struct SettingsLoadError {
    enum class Kind : std::uint8_t { unreadable, undecodable, invalid, backupFailed };
    Kind kind = Kind::unreadable;
    std::string description;  // for the user, after the banner's sentence
    friend bool operator==(const SettingsLoadError&, const SettingsLoadError&) = default;
};

class SettingsRepository {
public:
    static constexpr std::string_view fileName = "settings.json";
    // What a write of the settings killed part-way leaves in the data folder.
    static bool isLeftover(std::string_view name);
    static constexpr runtime::Duration writerDelay = std::chrono::milliseconds(300);

    // Writes a kept copy of an unreadable settings file (atomically, by default).
    using CopyWriter = std::function<korvix::Status(const std::filesystem::path& file, std::string_view bytes)>;

    explicit SettingsRepository(std::filesystem::path directory, CopyWriter writeCopy = nullptr);

    const std::filesystem::path& directory() const { return directory_; }
    std::filesystem::path settingsFile() const { return directory_ / fileName; }

    // The stored settings, or the defaults when there is no file (nothing is
    // written). A file that cannot be read, decoded or validated is copied to
    // "settings-unreadable-<UUID>.json" beside it and the failure returned;
    // settings.json stays as it is. When the copy fails, its error is returned.
    korvix::Result<PersistedSettings, SettingsLoadError> load();

    // The validated document as compact JSON; nothing is encoded when the
    // configuration fails validation (or a profile holds a number JSON cannot).
    korvix::Result<std::string, ConfigurationError> encode(const PersistedSettings& settings) const;

    // The writer for settings.json (0.3 s delay) on the given queue, which
    // refuses to replace an unreadable settings.json that has no copy yet.
    std::unique_ptr<DebouncedFileWriter> makeSettingsWriter(runtime::Executor& queue,
                                                            DebouncedFileWriter::ErrorHandler onError);

private:
    // Copies the unreadable bytes once: none when an identical copy exists.
    korvix::Status keepCopy(const std::string& bytes) const;
    korvix::Status keepCopyOfFile() const;

    std::filesystem::path directory_;
    CopyWriter writeCopy_;
    struct Guard {
        std::mutex mutex;
        bool uncopiedUnreadableFile = false;
    };
    std::shared_ptr<Guard> guard_ = std::make_shared<Guard>();
};

}  // namespace korvix_app::settings
