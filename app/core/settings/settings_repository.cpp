#include "app/core/settings/settings_repository.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "app/core/ids/uuid.h"
#include "app/core/localization/localizer.h"
#include "app/core/places/leftover_files.h"
#include "base/atomic_write.h"
#include "base/os_error.h"
#include "base/json/writer.h"

namespace korvix_app::settings {

namespace fs = std::filesystem;

namespace {

// The bytes of a regular file (a link to one is followed). Anything else at
// the path (a pipe, a device, a folder) is not read: opening a pipe would wait
// for a writer and reading a device might never end.
std::optional<std::string> readWholeFile(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    std::string bytes;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) return bytes;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

// Something other than a regular file: it holds none of the user's settings,
// so there is nothing to keep a copy of.
bool isSpecialFile(const fs::path& file) {
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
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

bool SettingsRepository::isLeftover(std::string_view name) { return places::isStagingCopyOf(name, fileName); }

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

    korvix::Status copied = bytes ? keepCopy(*bytes) : isSpecialFile(file) ? korvix::Status() : keepCopyOfFile();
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
