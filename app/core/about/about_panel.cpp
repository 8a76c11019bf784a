#include "app/core/about/about_panel.h"

#include "app/core/identity/app_identity.h"
#include "app/core/localization/safe_format.h"
#include "base/json/value.h"

namespace korvix_app::about {

namespace {

// A text of the information dictionary; absent when missing, empty or not text.
std::optional<std::string> infoText(const identity::BundleInfo& bundle, std::string_view key) {
    const korvix::json::Value* value = bundle.info.find(key);
    if (!value || !value->is_string() || value->as_string().empty()) return std::nullopt;
    return value->as_string();
}

}  // namespace

AboutPanel AboutPanel::make(const identity::BundleInfo& bundle, const catalog::Localize& localize) {
    AboutPanel panel;
    panel.name = identity::AppIdentity::displayName(bundle);
    panel.title = localization::formatText(localize("About %@"), panel.name);
    const std::string shortVersion = identity::AppIdentity::shortVersion(bundle);
    const auto build = identity::AppIdentity::buildVersion(bundle);
    if (build && *build != shortVersion) {
        const std::string_view parts[] = {shortVersion, *build};
        panel.version = localization::formatTexts(localize("Version %@ (%@)"), parts);
    } else {
        panel.version = localization::formatText(localize("Version %@"), shortVersion);
    }
    panel.copyright = infoText(bundle, "NSHumanReadableCopyright");
    return panel;
}

}  // namespace korvix_app::about
