#include "app/core/settings/settings_repository.h"

#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include "app/core/ids/uuid.h"
#include "app/core/localization/localizer.h"
#include "base/atomic_write.h"
#include "base/os_error.h"
#include "base/json/writer.h"

namespace korvix_app::settings {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> readWholeFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(bytes).str();
}

// No file at all (not even a dangling link) at the path.
bool isAbsent(const fs::path& file) {
    struct stat info {};
    return ::lstat(file.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

bool isUnreadableCopyName(const fs::path& file) {
    const std::string name = file.filename().string();
    return name.starts_with("settings-unreadable-") && name.ends_with(".json");
}

fs::path freshCopyPath(const fs::path& directory) {
    return directory / ("settings-unreadable-" + ids::Uuid::random().text() + ".json");
}

}  // namespace

SettingsRepository::SettingsRepository(fs::path directory, CopyWriter writeCopy)
    : directory_(std::move(directory)), writeCopy_(std::move(writeCopy)) {
    if (!writeCopy_) writeCopy_ = [](const fs::path& file, std::string_view bytes) {
        return korvix::write_atomically(file, bytes);
    };
}

korvix::Status SettingsRepository::keepCopy(const std::string& bytes) const {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(directory_, ec)) {
        if (!isUnreadableCopyName(entry.path()) || !entry.is_regular_file(ec)) continue;
        if (entry.file_size(ec) != bytes.size()) continue;
        if (readWholeFile(entry.path()) == bytes) return {};  // this file was kept before
    }
    return writeCopy_(freshCopyPath(directory_), bytes);
}

korvix::Status SettingsRepository::keepCopyOfFile() const {
    if (auto bytes = readWholeFile(settingsFile())) return keepCopy(*bytes);
    // Bytes that cannot be read are copied by the file system.
    std::error_code ec;
    fs::copy_file(settingsFile(), freshCopyPath(directory_), ec);
    if (ec) return korvix::fail(korvix::os_error_text(ec.value()));
    return {};
}

korvix::Result<PersistedSettings, SettingsLoadError> SettingsRepository::load() {
    const fs::path file = settingsFile();
    if (isAbsent(file)) return PersistedSettings();

    SettingsLoadError failure;
    std::optional<std::string> bytes = readWholeFile(file);
    if (!bytes) {
        failure = {SettingsLoadError::Kind::unreadable,
                   localization::L("The settings file could not be opened.")};
    } else if (auto document = coding::parseDocument(*bytes); !document) {
        failure = {SettingsLoadError::Kind::undecodable, document.error().text()};
    } else if (auto settings = PersistedSettings::decode(*document); !settings) {
        failure = {SettingsLoadError::Kind::undecodable, settings.error().text()};
    } else if (auto verdict = settings->configuration.validated(); !verdict) {
        failure = {SettingsLoadError::Kind::invalid, errorDescription(verdict.error())};
    } else {
        return std::move(*settings);
    }

    korvix::Status copied = bytes ? keepCopy(*bytes) : keepCopyOfFile();
    std::lock_guard lock(guard_->mutex);
    guard_->uncopiedUnreadableFile = !copied;
    if (!copied) return korvix::fail(SettingsLoadError{SettingsLoadError::Kind::backupFailed, copied.error().message});
    return korvix::fail(std::move(failure));
}

korvix::Result<std::string, ConfigurationError> SettingsRepository::encode(const PersistedSettings& settings) const {
    if (auto verdict = settings.configuration.validated(); !verdict) return korvix::fail(verdict.error());
    for (const LayoutProfile& profile : settings.profiles) {
        if (!hasOnlyFiniteNumbers(profile)) return korvix::fail(ConfigurationError::invalidValues);
    }
    return korvix::json::to_compact(settings.encode());
}

std::unique_ptr<DebouncedFileWriter> SettingsRepository::makeSettingsWriter(
    runtime::Executor& queue, DebouncedFileWriter::ErrorHandler onError) {
    auto check = [guard = guard_, repository = SettingsRepository(*this)]() -> korvix::Status {
        std::lock_guard lock(guard->mutex);
        if (!guard->uncopiedUnreadableFile) return {};
        if (isAbsent(repository.settingsFile())) {
            guard->uncopiedUnreadableFile = false;  // nothing left to protect
            return {};
        }
        // The unreadable file is still the only copy of the user's settings:
        // copy it now, or write nothing.
        if (auto copied = repository.keepCopyOfFile(); !copied) {
            return korvix::fail(localization::L("Settings were not saved, so that the unreadable settings file "
                                                "is not replaced before a copy of it is kept.") +
                                " " + copied.error().message);
        }
        guard->uncopiedUnreadableFile = false;
        return {};
    };
    return std::make_unique<DebouncedFileWriter>(settingsFile(), writerDelay, queue, std::move(onError),
                                                 std::move(check));
}

}  // namespace korvix_app::settings
