// The short texts the menu-bar panel shows, the actions of status banners, and
// what the store does in the system for the user: the permission prompt, the
// login item, the engine log, the product website.

#include "app/core/identity/guide_links.h"
#include "app/core/identity/main_bundle.h"
#include "app/core/localization/app_languages.h"
#include "app/core/localization/localizer.h"
#include "app/core/logging/log.h"
#include "app/core/settings/debounced_file_writer.h"
#include "app/core/store/app_store.h"
#include "app/core/store/app_store_parts.h"
#include "base/spdlog.h"

namespace korvix_app::store {

using engine_link::StatusBanner;
using localization::L;
using logging::Log;

// The order decides: work in progress hides the engine's state, and a connected engine that is not
// running counts as paused.
std::string AppStore::statusText() const {
    if (busyOperations_ >= 1 || quitting_) return L("Working\u2026");
    if (live_.running()) return L("Korvix is on");
    if (live_.connected()) return L("Paused");
    return L("Korvix is off");
}

// Gives more detail than statusText. A permission problem is named before "Paused", because the
// user has to solve it first.
std::string AppStore::statusLine() const {
    if (busyOperations_ >= 1 || quitting_) return L("Working\u2026");
    // A count of zero is left to the next line, so "Arranging 0 windows" is not shown; with 3
    // windows the plural form gets 3.
    if (live_.running() && live_.windowCount() != 0)
        return localization::LPlural("Arranging %d windows", live_.windowCount());
    if (live_.running()) return L("No windows yet");
    switch (readiness()) {
        case Readiness::needsAccessibility: return L("Allow Korvix to arrange your windows");
        case Readiness::accessibilityRefused: return L("macOS is holding an old permission");
        // Leaves the switch, so that the connection alone decides between paused and off.
        case Readiness::ready: break;
    }
    if (live_.connected()) return L("Paused");
    return L("Off");
}

void AppStore::performBannerAction(const StatusBanner& banner) {
    switch (banner.action) {
        // Returns instead of breaking, so a banner without an action is not dismissed by the call
        // at the end.
        case StatusBanner::Action::none: return;
        case StatusBanner::Action::restartEngine:
            startTask([](AppStore& store) { return store.enable(false); });
            break;
        case StatusBanner::Action::openAccessibility: requestAccessibility(); break;
        case StatusBanner::Action::repairAccessibility: repairAccessibility(); break;
        case StatusBanner::Action::revealLog: revealEngineLog(); break;
    }
    // Runs after the action, so a banner that the action sets directly would be wiped here.
    setBanner(std::nullopt);
}

// Prompts and records the answer in one go. The settings pane opens only when trust is still
// lacking.
void AppStore::requestAccessibility() {
    const bool trusted = environment_.promptForTrust();
    setAccessibilityGranted(trusted);
    if (!trusted) environment_.open(std::string(accessibilityPaneURL));
}

void AppStore::refreshLoginItem() {
    // Read once for both flags, so they cannot both be true; any other status leaves both false.
    const LoginItemStatus status = environment_.loginItemStatus();
    assign(launchAtLogin_, status == LoginItemStatus::enabled, StoreField::loginItem);
    assign(loginItemNeedsApproval_, status == LoginItemStatus::requiresApproval, StoreField::loginItem);
}

void AppStore::setLaunchAtLogin(bool on) {
    if (!environment_.touchesSystem) {
        Log::app().info("login item left alone: sandboxed");
        return;
    }
    const korvix::Status done = environment_.setLoginItem(on);
    // Refreshed before the error is looked at, so the switch shows what the system really holds
    // even when the change failed.
    refreshLoginItem();
    if (!done) {
        reportRecoverable(done.error().message);
        return;
    }
    // The system accepted the item but waits for the user's consent, which can only be given in
    // its settings.
    if (loginItemNeedsApproval_) openLoginItems();
}

void AppStore::openLoginItems() {
    if (!environment_.touchesSystem) {
        Log::app().info("Login Items settings not opened: sandboxed");
        return;
    }
    environment_.openLoginItemsSettings();
}

void AppStore::revealEngineLog() {
    const std::filesystem::path& log = environment_.engineLog;
    std::error_code missing;
    // This overload reports trouble through the error code instead of throwing, and an unreadable
    // path then counts as missing.
    if (!log.empty() && std::filesystem::exists(log, missing)) {
        environment_.revealInFileViewer(log);
        return;
    }
    // Without a log file its folder is shown instead, created first so that there is something to
    // open.
    const std::filesystem::path folder = log.parent_path();
    logging::attempt(logging::Category::app, "create log folder",
                     [&] { return settings::createPrivateFolders(folder); });
    environment_.open("file://" + folder.string());
}

void AppStore::openWebsite(std::string_view page) {
    // Held by value, because base points into it and is used further down.
    const auto info = identity::MainBundle::current().info;
    const auto* base = info.find("KorvixWebsiteURL");
    if (base && base->is_string() && !base->as_string().empty()) {
        if (auto url = identity::GuideLinks::url(base->as_string(), localization::AppLanguages::currentCode(), page)) {
            environment_.open(*url);
            return;
        }
    }
    // Reached when the address is missing, empty or not a string, and also when no page address
    // can be built from it.
    setBanner(StatusBanner::make(StatusBanner::Severity::error, L("The website is not configured in this build.")));
}

}  // namespace korvix_app::store
