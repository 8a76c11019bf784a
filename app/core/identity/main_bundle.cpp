#include "app/core/identity/main_bundle.h"

#include <mutex>

namespace korvix_app::identity {

namespace {

struct InstalledBundle {
    std::mutex mutex;
    std::optional<BundleInfo> info;
};

InstalledBundle& installedBundle() {
    static InstalledBundle bundle;
    return bundle;
}

}  // namespace

BundleInfo MainBundle::current() {
    InstalledBundle& installed = installedBundle();
    std::lock_guard lock(installed.mutex);
    if (installed.info) return *installed.info;
    std::error_code ec;
    return BundleInfo{std::filesystem::current_path(ec), std::nullopt, std::nullopt, nullptr};
}

void MainBundle::install(BundleInfo info) {
    InstalledBundle& installed = installedBundle();
    std::lock_guard lock(installed.mutex);
    installed.info = std::move(info);
}

}  // namespace korvix_app::identity
