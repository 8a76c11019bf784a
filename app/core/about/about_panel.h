#pragma once
// What the application-information panel shows, the one the application
// menu's first item ("About Korvix") opens: as the system's standard panel,
// the application's mark and name, its version with the build in parentheses
// when the bundle names a different one, and the bundle's copyright line when
// it has one. Its texts are plain.

#include <optional>
#include <string>
#include <string_view>

#include "app/core/catalog/localize.h"
#include "app/core/identity/main_bundle.h"

namespace korvix_app::about {

struct AboutPanel {
    static constexpr std::string_view windowID = "about";
    static constexpr std::string_view iconID = "about.icon";
    static constexpr std::string_view nameID = "about.name";
    static constexpr std::string_view versionID = "about.version";
    static constexpr std::string_view copyrightID = "about.copyright";

    // The menu item's title, and the panel's label: "About Korvix".
    std::string title;
    std::string name;
    // "Version 1.2 (345)"; "Version 1.2" without a build, or with the same one.
    std::string version;
    std::optional<std::string> copyright;

    // The name is the bundle's display name, else its name, else the product's.
    static AboutPanel make(const identity::BundleInfo& bundle, const catalog::Localize& localize);

    friend bool operator==(const AboutPanel&, const AboutPanel&) = default;
};

}  // namespace korvix_app::about
