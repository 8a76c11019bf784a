// The update service is configured only by an https feed, a 32-byte signing
// key and an application bundle, and stays inert on this platform.

#include <gtest/gtest.h>

#include "app/ui/updates/update_service.h"

namespace korvix_ui::updates {
namespace {

korvix_app::identity::BundleInfo bundle(std::string feed, std::string key, std::string path = "/Applications/Korvix.app") {
    korvix_app::identity::BundleInfo info;
    info.bundlePath = path;
    info.info = korvix::json::Object::from_members(
        {{UpdateService::feedKey, korvix::json::Value(feed)}, {UpdateService::publicKeyKey, korvix::json::Value(key)}});
    return info;
}

TEST(UpdateService, IsConfiguredOnlyWithAnHttpsFeedAThirtyTwoByteKeyAndABundle) {
    const std::string key32 = QByteArray(32, 'k').toBase64().toStdString();
    struct Case {
        const char* name;
        korvix_app::identity::BundleInfo info;
        bool configured;
    };
    Case cases[] = {
        {"complete", bundle("https://korvix.example/appcast.xml", key32), true},
        {"http feed", bundle("http://korvix.example/appcast.xml", key32), false},
        {"no scheme", bundle("korvix.example/appcast.xml", key32), false},
        {"upper-case scheme", bundle("HTTPS://korvix.example/appcast.xml", key32), false},
        {"31-byte key", bundle("https://korvix.example/a", QByteArray(31, 'k').toBase64().toStdString()), false},
        {"33-byte key", bundle("https://korvix.example/a", QByteArray(33, 'k').toBase64().toStdString()), false},
        {"key not base64", bundle("https://korvix.example/a", "***not base64***"), false},
        {"empty key", bundle("https://korvix.example/a", ""), false},
        {"not a bundle", bundle("https://korvix.example/a", key32, "/usr/bin/Korvix"), false},
        {"no information", korvix_app::identity::BundleInfo{"/Applications/Korvix.app", {}, {}, {}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UpdateService::isConfigured(c.info), c.configured);
        UpdateService service(c.info);
        EXPECT_EQ(service.configured(), c.configured);
        // No updater here: a check is never possible and asking does nothing.
        EXPECT_FALSE(service.canCheck());
        service.checkForUpdates();
    }
}

}  // namespace
}  // namespace korvix_ui::updates
