// The change notice with the real programs on the korvix-sim desktop: a
// profile applied by a script command brings up `overlay.change` with the
// profile's name, drawn over the desktop, and it goes by itself; under the
// desktop's reduce-motion option its content stands still; with VoiceOver on
// it is spoken instead of shown.

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>

#include "tests/e2e/korvix_on_desktop.h"

namespace korvix::e2e {
namespace {

using json::Value;
const std::string kNoticedProfile = "Deep Work";

// ApplyProfile over the session bus, as a script calls it; sent again while
// Korvix refuses it (its engine is not up yet).
bool applyProfile(KorvixOnDesktop& korvix, DesktopDaemon& desktop) {
    return eventually([&] {
        const Finished call =
            run_to_end({"/usr/bin/gdbus", "call", "--session", "--dest", "com.korvix.mac", "--object-path",
                        "/com/korvix/mac", "--method", "com.korvix.mac.Scripting.ApplyProfile",
                        "{'direct': <'" + kNoticedProfile + "'>}"},
                       desktop.folder / "gdbus", {"DBUS_SESSION_BUS_ADDRESS=" + korvix.bus_address()});
        return call.status == 0;
    });
}

bool namesTheProfile(KorvixOnDesktop& korvix) {
    const auto notice = korvix.window("overlay.change");
    if (!notice) return false;
    const Value* elements = notice->find("elements");
    if (elements == nullptr || !elements->is_array()) return false;
    for (const Value& element : elements->as_array())
        if (KorvixOnDesktop::text(element, "label").find(kNoticedProfile) != std::string::npos) return true;
    return false;
}

// The most pictures the desktop got of the notice while it showed.
double picturesWhileShown(KorvixOnDesktop& korvix) {
    double most = 0;
    eventually([&] {
        const auto notice = korvix.window("overlay.change");
        if (notice) most = std::max(most, KorvixOnDesktop::number(*notice, "images"));
        return !notice && most > 0;
    }, 60s, 10ms);
    return most;
}

TEST(ChangeNotice, AnAppliedProfileIsNoticedOverTheDesktopAndTheNoticeGoesByItself) {
    DesktopDaemon desktop;
    ASSERT_TRUE(desktop.ready()) << desktop.daemon_errors();
    KorvixOnDesktop korvix(desktop, settings_with_profile(kNoticedProfile), true);
    ASSERT_TRUE(korvix.started()) << korvix.log();
    const auto before = desktop.folder / "before.png";
    ASSERT_EQ(korvix.snapshot(before).status, 0);

    ASSERT_TRUE(applyProfile(korvix, desktop)) << korvix.log();
    const auto notice = korvix.wait_for_window("overlay.change");
    ASSERT_TRUE(notice) << korvix.log();
    EXPECT_EQ(KorvixOnDesktop::number(*notice, "level"), 6);
    EXPECT_TRUE(KorvixOnDesktop::flag(*notice, "clickThrough"));
    EXPECT_FALSE(KorvixOnDesktop::flag(*notice, "key"));
    EXPECT_TRUE(eventually([&] { return namesTheProfile(korvix); }, 10s, 10ms)) << korvix.log();

    // The desktop's picture shows it; a busy machine may let it go first, so it is asked for again.
    bool pictured = false;
    for (int attempt = 0; attempt < 5 && !pictured; ++attempt) {
        if (attempt > 0) {
            ASSERT_TRUE(applyProfile(korvix, desktop));
        }
        const auto whole = [](const Value& w) { return w.find("image") && KorvixOnDesktop::number(w, "alpha") == 1; };
        const auto shown = korvix.wait_for_window("overlay.change", whole, 10s);
        if (!shown) continue;
        const auto after = desktop.folder / ("after-" + std::to_string(attempt) + ".png");
        ASSERT_EQ(korvix.snapshot(after).status, 0);
        pictured = changed_share(QImage(QString::fromStdString(before.string())),
                                 QImage(QString::fromStdString(after.string())), *shown) > 0.3;
    }
    EXPECT_TRUE(pictured) << "the picture of the desktop shows the notice";

    // It fades out by itself; with full motion its content lands and sinks, so it is drawn many times.
    // Asked for once more, so that a slow machine's picture taking above cannot have outlasted it.
    ASSERT_TRUE(applyProfile(korvix, desktop));
    EXPECT_GT(picturesWhileShown(korvix), 3) << korvix.log();

    // Under the desktop's reduce-motion option the content stands still.
    ASSERT_EQ(desktop.drive({"display-options", "--reduce-motion"}).status, 0);
    ASSERT_TRUE(eventually([&] {
        const Value state = korvix.app_state();
        const Value* options = state.find("displayOptions");
        return options && KorvixOnDesktop::flag(*options, "reduceMotion");
    }));
    ASSERT_TRUE(applyProfile(korvix, desktop));
    ASSERT_TRUE(korvix.wait_for_window("overlay.change")) << korvix.log();
    EXPECT_LE(picturesWhileShown(korvix), 2) << korvix.log();
}

TEST(ChangeNotice, WithVoiceOverTheNoticeIsSpokenInsteadOfShown) {
    DesktopDaemon desktop;
    ASSERT_TRUE(desktop.ready()) << desktop.daemon_errors();
    ASSERT_EQ(desktop.drive({"voice-over", "on"}).status, 0);
    KorvixOnDesktop korvix(desktop, settings_with_profile(kNoticedProfile), true);
    ASSERT_TRUE(korvix.started()) << korvix.log();

    ASSERT_TRUE(applyProfile(korvix, desktop)) << korvix.log();
    std::optional<Value> spoken;
    ASSERT_TRUE(eventually([&] {
        const Value state = korvix.app_state();
        const Value* announcements = state.find("announcements");
        if (announcements == nullptr || !announcements->is_array()) return false;
        for (const Value& a : announcements->as_array())
            if (KorvixOnDesktop::text(a, "text").find(kNoticedProfile) != std::string::npos) spoken = a;
        return spoken.has_value();
    })) << korvix.log();
    EXPECT_EQ(KorvixOnDesktop::number(*spoken, "priority"), 90);
    EXPECT_EQ(KorvixOnDesktop::text(*spoken, "text").rfind("Profile: ", 0), 0u);
    for (const Value& w : korvix.windows()) EXPECT_NE(KorvixOnDesktop::text(w, "identifier"), "overlay.change");
}

}  // namespace
}  // namespace korvix::e2e
