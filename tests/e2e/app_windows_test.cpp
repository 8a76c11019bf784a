// Korvix's own windows as windows of the korvix-sim desktop, with the real
// program: they are listed with their elements, drawn in the desktop's
// picture, and a person's clicks and keys reach their widgets.

#include <gtest/gtest.h>

#include <QImage>

#include "app/core/dock/profile_dock.h"
#include "tests/e2e/korvix_on_desktop.h"

namespace korvix::e2e {
namespace {

using json::Value;

QImage picture(KorvixOnDesktop& korvix, const std::filesystem::path& file) {
    EXPECT_EQ(korvix.snapshot(file).status, 0);
    return QImage(QString::fromStdString(file.string()));
}

TEST(KorvixWindows, TheCheatSheetIsAWindowOfTheDesktopThatTakesNoKeys) {
    DesktopDaemon desktop;
    ASSERT_TRUE(desktop.ready()) << desktop.daemon_errors();
    KorvixOnDesktop korvix(desktop);
    ASSERT_TRUE(korvix.started()) << korvix.log();
    ASSERT_TRUE(eventually([&] {
        const Value state = korvix.app_state();
        return state.find("hotKeys") && !state.find("hotKeys")->as_array().empty();
    })) << korvix.log();
    const QImage before = picture(korvix, desktop.folder / "before.png");

    ASSERT_EQ(korvix.key("ctrl+alt+slash").status, 0);
    const auto sheet = korvix.wait_for_window("overlay.cheatsheet", [](const Value& w) { return w.find("image"); });
    ASSERT_TRUE(sheet) << korvix.log();
    EXPECT_FALSE(KorvixOnDesktop::flag(*sheet, "key"));
    EXPECT_GE(KorvixOnDesktop::number(*sheet, "level"), 3);
    EXPECT_EQ(KorvixOnDesktop::text(*sheet, "label"), "Shortcut cheat sheet");
    EXPECT_TRUE(korvix.element("Focus Left")) << "its texts are elements";

    const QImage after = picture(korvix, desktop.folder / "after.png");
    EXPECT_GT(changed_share(before, after, *sheet), 0.5) << "the picture shows the sheet's own pixels";

    // The hot key again hides it.
    ASSERT_EQ(korvix.key("ctrl+alt+slash").status, 0);
    EXPECT_TRUE(korvix.wait_until_gone("overlay.cheatsheet")) << korvix.log();
}

TEST(KorvixWindows, ALinksConfirmationSheetTakesAClickAndKeys) {
    if (std::string answer; !engine_answers_status(answer)) GTEST_SKIP() << answer;
    DesktopDaemon desktop;
    ASSERT_TRUE(desktop.ready()) << desktop.daemon_errors();
    KorvixOnDesktop korvix(desktop, settings_with_profile("Deep Work", korvix_app::dock::ProfileDock{{"com.apple.Safari"}, std::nullopt, std::nullopt, true}));
    ASSERT_TRUE(korvix.started()) << korvix.log();
    // The link is refused while the engine does not run yet (or a profile is
    // being applied): it is sent once Korvix says it is on.
    auto ask = [&]() -> std::optional<Value> {
        if (!korvix.wait_until_on()) return std::nullopt;
        korvix.run_again({"korvix://profile?name=Deep%20Work"});
        return korvix.wait_for_window("confirmationSheet");
    };

    auto sheet = ask();
    ASSERT_TRUE(sheet) << korvix.log();
    EXPECT_TRUE(KorvixOnDesktop::flag(*sheet, "key")) << "a sheet that asks takes the keys";
    EXPECT_EQ(KorvixOnDesktop::number(*sheet, "level"), 8) << "a modal panel, above the windows it blocks";
    const auto message = korvix.element("sheet.message");
    ASSERT_TRUE(message);
    EXPECT_NE(KorvixOnDesktop::text(*message, "value").find("Deep Work"), std::string::npos);
    const auto cancel = korvix.click_element("Cancel");
    ASSERT_EQ(cancel.status, 0) << cancel.err;
    EXPECT_TRUE(korvix.wait_until_gone("confirmationSheet")) << korvix.log();

    // Escape cancels too; a typed Return goes ahead (and the Dock's own
    // question may follow: the question of the link is what goes).
    ASSERT_TRUE(ask()) << korvix.log();
    ASSERT_EQ(korvix.key("escape").status, 0);
    EXPECT_TRUE(korvix.wait_until_gone("confirmationSheet")) << korvix.log();
    ASSERT_TRUE(ask()) << korvix.log();
    ASSERT_EQ(korvix.type("\n").status, 0);
    EXPECT_TRUE(eventually([&] {
        const auto shown = korvix.window("confirmationSheet");
        return !shown || KorvixOnDesktop::text(*shown, "label") != "Apply this profile?";
    })) << korvix.log();

    // What no window shows cannot be clicked, and the command says what it looked for.
    const auto missing = desktop.drive({"click-element", "sheet.nothing"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("\"sheet.nothing\""), std::string::npos) << missing.err;
}

TEST(KorvixWindows, TypingReachesTheFieldClickedIn) {
    DesktopDaemon desktop("empty");  // no other application's window to come in front
    ASSERT_TRUE(desktop.ready()) << desktop.daemon_errors();
    KorvixOnDesktop korvix(desktop);
    ASSERT_TRUE(korvix.started()) << korvix.log();
    const bool notesDue = korvix.release_notes_due();
    ASSERT_EQ(korvix.run_again({"korvix://settings"}).status, 0);
    ASSERT_TRUE(korvix.wait_for_window("settings")) << korvix.log();
    ASSERT_TRUE(korvix.wait_for_element("settings.search")) << korvix.log();
    // A new version's first opening tells what is new, on a sheet over the window.
    ASSERT_TRUE(korvix.close_release_notes(notesDue)) << korvix.log();

    const auto clicked = korvix.click_element("settings.search");
    ASSERT_EQ(clicked.status, 0) << clicked.err;
    // The click returns before Korvix has handled it: keys typed before its
    // window is key would go to whatever was key before.
    ASSERT_TRUE(korvix.wait_for_window("settings", [](const Value& w) { return KorvixOnDesktop::flag(w, "key"); }))
        << korvix.log();
    ASSERT_EQ(korvix.type("Dock é").status, 0);
    EXPECT_TRUE(korvix.wait_for_element(
        "settings.search", [](const Value& field) { return KorvixOnDesktop::text(field, "value") == "Dock é"; }))
        << korvix.log();
    ASSERT_EQ(korvix.key("delete").status, 0);
    EXPECT_TRUE(korvix.wait_for_element(
        "settings.search", [](const Value& field) { return KorvixOnDesktop::text(field, "value") == "Dock "; }))
        << korvix.log();
}

}  // namespace
}  // namespace korvix::e2e
