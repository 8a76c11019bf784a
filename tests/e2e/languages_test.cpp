// Korvix's texts and layout follow the user's languages as the desktop lists
// them while the language is System, and a language chosen in Korvix is kept in
// the application's own defaults on the desktop, where the next start finds it;
// an open window turns with the language at once.

#include <gtest/gtest.h>

#include "tests/e2e/korvix_on_desktop.h"
#include "tests/e2e/pop_up_buttons.h"

namespace korvix::e2e {
namespace {

using json::Value;

// The language stored in Korvix's defaults on the desktop (in `app-state`); empty when there is none.
std::string storedLanguage(const Value& state) {
    const Value* preferences = state.find("preferences");
    const Value* own = preferences ? preferences->find("com.korvix.mac") : nullptr;
    return own ? KorvixOnDesktop::text(*own, "korvix.language") : std::string();
}

// Whether the settings window stands right to left: its sidebar right of the pane.
std::optional<bool> settingsRightToLeft(KorvixOnDesktop& korvix) {
    if (korvix.run_again({"korvix://settings"}).status != 0) return std::nullopt;
    const auto sidebar = korvix.wait_for_element("settings.sidebar.general");
    const auto pane = korvix.wait_for_element("settings.pane.general");
    if (!sidebar || !pane) return std::nullopt;
    EXPECT_EQ(KorvixOnDesktop::text(*sidebar, "label"), "General") << "English where no table exists";
    return KorvixOnDesktop::number(*sidebar->find("frame"), "x") > KorvixOnDesktop::number(*pane->find("frame"), "x");
}

TEST(Languages, SystemFollowsTheDesktopsLanguagesAndAChosenLanguageStaysInTheDefaults) {
    DesktopDaemon desktop("empty");
    ASSERT_TRUE(desktop.ready()) << desktop.daemon_errors();
    ASSERT_EQ(desktop.drive({"languages", "ar-EG", "en-US"}).status, 0);
    {
        KorvixOnDesktop korvix(desktop, R"({"onboarded": true})");
        ASSERT_TRUE(korvix.started()) << korvix.log();
        EXPECT_EQ(settingsRightToLeft(korvix), std::optional<bool>(true)) << "Arabic comes first" << korvix.log();
        EXPECT_EQ(storedLanguage(korvix.app_state()), "system");
    }
    {
        // French, as the user chose it in Korvix: it beats the desktop's order.
        KorvixOnDesktop korvix(desktop, R"({"onboarded": true, "language": "fr"})");
        ASSERT_TRUE(korvix.started()) << korvix.log();
        EXPECT_EQ(settingsRightToLeft(korvix), std::optional<bool>(false)) << korvix.log();
        EXPECT_EQ(storedLanguage(korvix.app_state()), "fr");
    }
    // Korvix has quit; its defaults stay on the desktop for the next start.
    EXPECT_EQ(storedLanguage(desktop.view("app-state")), "fr");
}

// Whether the open settings window stands right to left now: its sidebar
// right of the pane; none while either is not listed.
std::optional<bool> openSettingsRightToLeft(KorvixOnDesktop& korvix) {
    const auto sidebar = korvix.element("settings.sidebar");
    const auto pane = korvix.element("settings.pane.general");
    if (!sidebar || !pane) return std::nullopt;
    return KorvixOnDesktop::number(*sidebar->find("frame"), "x") > KorvixOnDesktop::number(*pane->find("frame"), "x");
}

// The open settings window turns as soon as the language does, chosen in
// General or the desktop's own while it is System; it is never reopened.
TEST(Languages, TheOpenSettingsWindowTurnsWithTheLanguageAtOnce) {
    DesktopDaemon desktop("empty");
    ASSERT_TRUE(desktop.ready()) << desktop.daemon_errors();
    KorvixOnDesktop korvix(desktop, notes_seen());
    ASSERT_TRUE(korvix.started()) << korvix.log();
    ASSERT_TRUE(open_settings(korvix, "general", "General")) << korvix.log();
    ASSERT_TRUE(eventually([&] { return openSettingsRightToLeft(korvix) == std::optional<bool>(false); }))
        << korvix.log();
    auto turns = [&](bool rightToLeft) {
        return eventually([&] { return openSettingsRightToLeft(korvix) == std::optional<bool>(rightToLeft); });
    };

    ASSERT_TRUE(korvix.wait_until_still("settings.pane.general")) << korvix.log();
    ASSERT_TRUE(open_pop_up(desktop, korvix, "settings", "Language", "العربية")) << korvix.log();
    ASSERT_EQ(korvix.click_element("العربية").status, 0);
    EXPECT_TRUE(turns(true)) << korvix.log();
    EXPECT_EQ(pop_up_choice(korvix, "settings", "Language"), "العربية");

    ASSERT_TRUE(open_pop_up(desktop, korvix, "settings", "Language", "System")) << korvix.log();
    ASSERT_EQ(korvix.click_element("System").status, 0);
    EXPECT_TRUE(turns(false)) << korvix.log();
    ASSERT_EQ(desktop.drive({"languages", "ar-EG", "en-US"}).status, 0);
    EXPECT_TRUE(turns(true)) << "the desktop's first language is Arabic now" << korvix.log();
    EXPECT_EQ(storedLanguage(korvix.app_state()), "system");
}

}  // namespace
}  // namespace korvix::e2e
