// What a killed run leaves behind: the application killed with SIGKILL while
// it wrote (a scratch copy of the configuration for the engine's check, the
// staging copies of files it and its engine replace whole) finds those at its
// next start and removes them, and only them.

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "tests/e2e/korvix_on_desktop.h"

namespace korvix::e2e {
namespace {

namespace fs = std::filesystem;

TEST(LeftoverFiles, WhatAKilledRunLeftIsRemovedAtTheNextStartAndNothingElse) {
    if (std::string answer; !engine_answers_status(answer)) GTEST_SKIP() << answer;
    DesktopDaemon desktop;
    ASSERT_TRUE(desktop.ready()) << desktop.daemon_errors();
    const fs::path data = desktop.folder / "data" / "Korvix";
    auto korvix = std::make_unique<KorvixOnDesktop>(desktop, notes_seen());
    ASSERT_TRUE(korvix->started()) << korvix->log();
    ASSERT_TRUE(eventually([&] { return !korvix->engine_status().empty(); })) << korvix->log();
    ::kill(korvix->pid(), SIGKILL);
    korvix.reset();

    // Written part-way when the run was killed: the files themselves are whole.
    const char* leftovers[] = {"validate-E621E1F8-C36C-495A-93FC-0C247A3E6E5F.json",
                               "validate-0B6E0B5A-4C4F-4C3E-9A53-2D5A1C1A7C11.json.tmp", "settings.json.tmp",
                               "session.json.tmp", "engine-config.json.tmp", "engine-config.toml.tmp"};
    for (const char* name : leftovers) std::ofstream(data / name) << "{\"half\": ";
    // The user's and other programs' files stay.
    const char* others[] = {"settings-unreadable-E621E1F8-C36C-495A-93FC-0C247A3E6E5F.json", "notes.tmp",
                            "validate-mine.json"};
    for (const char* name : others) std::ofstream(data / name) << "{}";

    KorvixOnDesktop again(desktop, "");
    ASSERT_TRUE(again.started()) << again.log();
    ASSERT_TRUE(eventually([&] { return !again.engine_status().empty(); })) << again.log();
    for (const char* name : leftovers) EXPECT_FALSE(fs::exists(data / name)) << name;
    for (const char* name : others) EXPECT_TRUE(fs::exists(data / name)) << name;
    EXPECT_NE(again.settings_text().find("\"onboarded\""), std::string::npos) << "the settings a run before left";
}

}  // namespace
}  // namespace korvix::e2e
