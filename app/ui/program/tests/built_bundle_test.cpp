// The program the build makes runs from its Korvix.app: its information
// dictionary names the link scheme, the website, the version and build, the
// copyright and a complete update configuration, and the engine and the core
// library's resources are where the program looks for them.

#include <gtest/gtest.h>

#include <filesystem>

#include "app/core/identity/app_identity.h"
#include "app/core/identity/guide_links.h"
#include "app/core/identity/main_bundle.h"
#include "app/ui/updates/update_service.h"

namespace korvix_ui::program {
namespace {

using korvix_app::identity::AppIdentity;
using korvix_app::identity::MainBundle;

TEST(BuiltBundle, CarriesEveryKeyTheProgramReads) {
    const auto described = MainBundle::describe(KORVIX_PROGRAM);
    ASSERT_FALSE(described.problem) << *described.problem;
    const auto& bundle = described.bundle;
    EXPECT_EQ(bundle.bundlePath.filename(), "Korvix.app");
    EXPECT_EQ(AppIdentity::bundleID(bundle), "com.korvix.mac");
    EXPECT_EQ(AppIdentity::urlScheme(bundle), "korvix");
    EXPECT_EQ(AppIdentity::displayName(bundle), "Korvix");
    EXPECT_FALSE(AppIdentity::shortVersion(bundle).empty());
    EXPECT_TRUE(AppIdentity::buildVersion(bundle));
    const auto* copyright = bundle.info.find("NSHumanReadableCopyright");
    ASSERT_TRUE(copyright && copyright->is_string());
    EXPECT_NE(copyright->as_string().find("Korvix"), std::string::npos);
    const auto* website = bundle.info.find("KorvixWebsiteURL");
    ASSERT_TRUE(website && website->is_string());
    EXPECT_TRUE(korvix_app::identity::GuideLinks::url(website->as_string(), "en", "download"))
        << "the website makes page addresses: " << website->as_string();
    EXPECT_TRUE(updates::UpdateService::isConfigured(bundle));

    // The engine beside the program, the resources in the bundle's own place.
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(KORVIX_PROGRAM).parent_path() / "korvix-engine"));
    const auto resources = *bundle.resourcesPath / korvix_app::identity::ResourceBundle::bundleName;
    EXPECT_TRUE(std::filesystem::exists(resources / "en.lproj"));
}

}  // namespace
}  // namespace korvix_ui::program
