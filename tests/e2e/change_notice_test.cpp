// The change notice with the real programs on the korvix-sim desktop: a
// profile applied by a script command brings up `overlay.change` with the
// profile's name, drawn over the desktop, and it goes by itself; under the
// desktop's reduce-motion option its content stands still; with VoiceOver on
// it is spoken instead of shown.

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <optional>
#include <string>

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

bool namesTheProfile(const Value& notice) {
    const Value* elements = notice.find("elements");
    if (elements == nullptr || !elements->is_array()) return false;
    for (const Value& element : elements->as_array())
        if (KorvixOnDesktop::text(element, "label").find(kNoticedProfile) != std::string::npos) return true;
    return false;
}

// The pictures the desktop got of a notice that came after `mark`, once it has gone.
double picturesOnceGone(KorvixOnDesktop& korvix, std::uint64_t mark) {
    const auto gone = korvix.wait_for_gone("overlay.change", mark);
    return gone ? KorvixOnDesktop::number(*gone, "images") : 0;
}

TEST(ChangeNotice, AnAppliedProfileIsNoticedOverTheDesktopAndTheNoticeGoesByItself) {
    DesktopDaemon desktop;
    ASSERT_TRUE(desktop.ready()) << desktop.daemon_errors();
    KorvixOnDesktop korvix(desktop, settings_with_profile(kNoticedProfile), true);
    ASSERT_TRUE(korvix.started()) << korvix.log();
    const auto before = desktop.folder / "before.png";
    ASSERT_EQ(korvix.snapshot(before).status, 0);

    // The notice may go by itself before a busy machine lets the test look:
    // the desktop keeps it as it last showed.
    std::uint64_t mark = korvix.mark();
    ASSERT_TRUE(applyProfile(korvix, desktop)) << korvix.log();
    const auto notice = korvix.wait_for_shown("overlay.change", mark, namesTheProfile);
    ASSERT_TRUE(notice) << korvix.log();
    EXPECT_EQ(KorvixOnDesktop::number(*notice, "level"), 6);
    EXPECT_TRUE(KorvixOnDesktop::flag(*notice, "clickThrough"));
    EXPECT_FALSE(KorvixOnDesktop::flag(*notice, "key"));

    // The desktop's picture shows it; a busy machine may let it go first, so it is asked for again.
    bool pictured = false;
    for (int attempt = 0; attempt < 5 && !pictured; ++attempt) {
        if (attempt > 0) {
            mark = korvix.mark();
            ASSERT_TRUE(applyProfile(korvix, desktop));
        }
        // Showing whole now, or gone already: then it is applied again.
        std::optional<Value> shown;
        ASSERT_TRUE(eventually([&] {
            const Value state = korvix.app_state();
            for (const Value& w : state.find("windows")->as_array())
                if (KorvixOnDesktop::text(w, "identifier") == "overlay.change" && KorvixOnDesktop::flag(w, "visible") &&
                    w.find("image") && KorvixOnDesktop::number(w, "alpha") == 1) {
                    shown = w;
                    return true;
                }
            const json::Array& gone = state.find("windowsGone")->as_array();
            return std::any_of(gone.begin(), gone.end(), [&](const Value& w) {
                return KorvixOnDesktop::text(w, "identifier") == "overlay.change" &&
                       KorvixOnDesktop::number(w, "goneAt") > double(mark);
            });
        }, kBoundToCome, 20ms)) << korvix.log();
        if (!shown) continue;
        const auto after = desktop.folder / ("after-" + std::to_string(attempt) + ".png");
        ASSERT_EQ(korvix.snapshot(after).status, 0);
        pictured = changed_share(QImage(QString::fromStdString(before.string())),
                                 QImage(QString::fromStdString(after.string())), *shown) > 0.3;
    }
    EXPECT_TRUE(pictured) << "the picture of the desktop shows the notice";

    // It fades out by itself; with full motion its content lands and sinks, so it is drawn many times.
    ASSERT_TRUE(korvix.wait_until_gone("overlay.change")) << korvix.log();
    mark = korvix.mark();
    ASSERT_TRUE(applyProfile(korvix, desktop));
    EXPECT_GT(picturesOnceGone(korvix, mark), 3) << korvix.log();

    // Under the desktop's reduce-motion option the content stands still.
    ASSERT_EQ(desktop.drive({"display-options", "--reduce-motion"}).status, 0);
    ASSERT_TRUE(eventually([&] {
        const Value state = korvix.app_state();
        const Value* options = state.find("displayOptions");
        return options && KorvixOnDesktop::flag(*options, "reduceMotion");
    }));
    mark = korvix.mark();
    ASSERT_TRUE(applyProfile(korvix, desktop));
    const double stillPictures = picturesOnceGone(korvix, mark);
    EXPECT_GE(stillPictures, 1) << korvix.log();
    EXPECT_LE(stillPictures, 2) << korvix.log();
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
