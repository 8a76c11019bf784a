/*
 * Builds the panel's texts from a bundle's info, passing each text pattern through the caller's
 * lookup before the values are filled in, so a translation decides the wording around them.
 */
#include "app/core/about/about_panel.h"

#include "app/core/identity/app_identity.h"
#include "app/core/localization/safe_format.h"

namespace korvix_app::about {

AboutPanel AboutPanel::make(const identity::BundleInfo& bundle, const catalog::Localize& localize) {
    AboutPanel panel;
    panel.name = identity::AppIdentity::displayName(bundle);
    panel.title = localization::formatText(localize("About %@"), panel.name);
    const std::string shortVersion = identity::AppIdentity::shortVersion(bundle);
    const auto build = identity::AppIdentity::buildVersion(bundle);
    // The build is compared only when there is one: version 1.2 with build 345 takes the two-value
    // pattern, with build 1.2 the short one.
    if (build && *build != shortVersion) {
        const std::string_view parts[] = {shortVersion, *build};
        panel.version = localization::formatTexts(localize("Version %@ (%@)"), parts);
    } else {
        panel.version = localization::formatText(localize("Version %@"), shortVersion);
    }
    panel.copyright = bundle.text("NSHumanReadableCopyright");
    return panel;
}

}  // namespace korvix_app::about
