#include "app/core/places/leftover_files.h"

#include <algorithm>
#include <array>
#include <system_error>

#include "app/core/desks/last_desk.h"
#include "app/core/dock/dock_manager.h"
#include "app/core/engine_link/engine_service.h"
#include "app/core/ids/uuid.h"
#include "app/core/settings/settings_repository.h"
#include "base/atomic_write.h"

namespace korvix_app::places {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view stagingSuffix = ".tmp";

// The request id as the engine link writes it: a UUID's upper-case text.
bool isRequestId(std::string_view text) {
    const auto uuid = ids::Uuid::parse(text);
    return uuid && uuid->text() == text;
}

bool isValidationScratch(std::string_view name) {
    constexpr std::string_view prefix = engine_link::EngineService::validationScratchPrefix;
    constexpr std::string_view extension = ".json";
    if (name.ends_with(stagingSuffix)) name.remove_suffix(stagingSuffix.size());
    if (!name.starts_with(prefix) || !name.ends_with(extension)) return false;
    name.remove_prefix(prefix.size());
    name.remove_suffix(extension.size());
    return isRequestId(name);
}

bool isStagingOfOwnFile(std::string_view name) {
    static constexpr std::array<std::string_view, 4> replacedWhole = {
        settings::SettingsRepository::fileName, dock::DockManager::backupFileName, dock::DockManager::leaseFileName,
        desks::LastDesk::fileName};
    if (!name.ends_with(stagingSuffix)) return false;
    name.remove_suffix(stagingSuffix.size());
    return std::find(replacedWhole.begin(), replacedWhole.end(), name) != replacedWhole.end();
}

}  // namespace

bool isApplicationLeftover(std::string_view name) { return isValidationScratch(name) || isStagingOfOwnFile(name); }

std::vector<std::string> removeApplicationLeftovers(const fs::path& folder) {
    std::vector<std::string> removed;
    std::error_code unreadable;
    for (fs::directory_iterator entry(folder, unreadable), end; !unreadable && entry != end;
         entry.increment(unreadable)) {
        std::string name = entry->path().filename().string();
        if (isApplicationLeftover(name) && korvix::remove_own_file(entry->path())) removed.push_back(std::move(name));
    }
    std::sort(removed.begin(), removed.end());
    return removed;
}

}  // namespace korvix_app::places
