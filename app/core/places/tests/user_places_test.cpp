/*
 * Checks where the application puts its files, using made-up environments in place of the
 * process's own. The data and log folders are pure path arithmetic and are compared as tables,
 * with no disk access. The runtime folder depends on real owners and permission bits, so those
 * tests build folders in a scratch folder and point XDG_RUNTIME_DIR or TMPDIR at them.
 */
#include "app/core/places/user_places.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>

#include "base/testing/scratch_folder.h"

namespace korvix_app::places {
namespace {

namespace fs = std::filesystem;
using korvix::testing::ScratchFolder;

UserEnvironment environmentOf(std::map<std::string, std::string> variables) {
    UserEnvironment environment;
    // The map is captured by value because the returned environment outlives this function's
    // parameter.
    environment.variable = [variables](std::string_view name) -> std::optional<std::string> {
        auto found = variables.find(std::string(name));
        if (found == variables.end()) return std::nullopt;
        return found->second;
    };
    // The real user id is needed: the privacy check compares it with the owner of folders this
    // process creates.
    environment.uid = ::getuid();
    // Differs from the HOME used in the cases, so an expected path shows which of the two homes
    // was taken.
    environment.accountHome = "/home/account";
    return environment;
}

TEST(UserPlaces, LogFolderFollowsTheXdgStateFolderOrFallsBackUnderHome) {
    struct Case {
        std::map<std::string, std::string> variables;
        fs::path logs;
    };
    const Case cases[] = {
        {{{"HOME", "/home/ada"}}, "/home/ada/.local/state/Korvix"},
        {{{"HOME", "/home/ada"}, {"XDG_STATE_HOME", "/s"}}, "/s/Korvix"},
        // Relative or empty XDG values are ignored, as the base-directory rules say.
        {{{"HOME", "/home/ada"}, {"XDG_STATE_HOME", "rel"}}, "/home/ada/.local/state/Korvix"},
        {{{"HOME", "/home/ada"}, {"XDG_STATE_HOME", ""}}, "/home/ada/.local/state/Korvix"},
        {{}, "/home/account/.local/state/Korvix"},
    };
    for (const Case& c : cases) EXPECT_EQ(logFolder(environmentOf(c.variables)), c.logs);
}

TEST(UserPlaces, DataFolderFollowsTheXdgDataFolderOrFallsBackUnderHome) {
    struct Case {
        std::map<std::string, std::string> variables;
        fs::path data;
    };
    const Case cases[] = {
        {{{"HOME", "/home/ada"}}, "/home/ada/.local/share/Korvix"},
        {{{"HOME", "/home/ada"}, {"XDG_DATA_HOME", "/d"}}, "/d/Korvix"},
        {{{"HOME", "/home/ada"}, {"XDG_DATA_HOME", "data"}}, "/home/ada/.local/share/Korvix"},
        {{}, "/home/account/.local/share/Korvix"},
    };
    for (const Case& c : cases) EXPECT_EQ(dataFolder(environmentOf(c.variables)), c.data);
}

TEST(UserPlaces, RuntimeFolderIsThePrivateXdgFolderOrOurOwn) {
    ScratchFolder scratch;
    const fs::path xdg = scratch / "run";
    // Created with mkdir and an explicit mode, since the folder is accepted only without any group
    // or other permission bits.
    ASSERT_EQ(::mkdir(xdg.c_str(), 0700), 0);
    // TMPDIR is set as well, so the result proves that a private XDG folder wins over the
    // fallback.
    auto chosen = runtimeFolder(environmentOf({{"XDG_RUNTIME_DIR", xdg}, {"TMPDIR", scratch.path()}}));
    ASSERT_TRUE(chosen.ok()) << chosen.error().message;
    EXPECT_EQ(*chosen, xdg);
    const uid_t uid = ::getuid();
    EXPECT_EQ(engineSocketPath(*chosen, uid), xdg / ("korvix-" + std::to_string(uid) + ".sock"));
    EXPECT_EQ(instanceLockPath(*chosen, uid), xdg / ("korvix-" + std::to_string(uid) + ".lock"));

    // An XDG folder open to others is not used: our own private folder is made.
    ASSERT_EQ(::chmod(xdg.c_str(), 0755), 0);
    // Mode 0755 leaves 055 for group and others, so the same XDG folder is now passed over without
    // an error.
    chosen = runtimeFolder(environmentOf({{"XDG_RUNTIME_DIR", xdg}, {"TMPDIR", scratch.path()}}));
    ASSERT_TRUE(chosen.ok()) << chosen.error().message;
    EXPECT_EQ(*chosen, scratch / ("korvix-" + std::to_string(uid)));
    EXPECT_EQ(korvix::testing::mode_of(*chosen), 0700u);
    // Asked again, the same folder serves.
    EXPECT_EQ(runtimeFolder(environmentOf({{"TMPDIR", scratch.path()}})).value_or(fs::path()), *chosen);
}

TEST(UserPlaces, AnUnsafeFallbackFolderIsRefusedNotUsed) {
    ScratchFolder scratch;
    const fs::path own = scratch / ("korvix-" + std::to_string(::getuid()));
    const auto environment = environmentOf({{"TMPDIR", scratch.path()}});

    // Planted open to everyone.
    ASSERT_EQ(::mkdir(own.c_str(), 0777), 0);
    // The umask can strip bits from the mode given to mkdir (022 turns 0777 into 0755), so chmod
    // sets the exact mode.
    ASSERT_EQ(::chmod(own.c_str(), 0777), 0);
    auto chosen = runtimeFolder(environment);
    ASSERT_FALSE(chosen.ok());
    EXPECT_NE(chosen.error().message.find("open to other users"), std::string::npos);
    EXPECT_EQ(korvix::testing::mode_of(own), 0777u) << "a folder found is never changed";

    // A link to a private folder is not followed.
    ASSERT_EQ(::rmdir(own.c_str()), 0);
    // The target is itself private and owned by this user, so only the link can be the reason for
    // the refusal.
    const fs::path elsewhere = scratch / "elsewhere";
    ASSERT_EQ(::mkdir(elsewhere.c_str(), 0700), 0);
    fs::create_directory_symlink(elsewhere, own);
    chosen = runtimeFolder(environment);
    ASSERT_FALSE(chosen.ok());
    // The link makes mkdir report that the name exists, and the check then looks at the link and
    // not at its target.
    EXPECT_NE(chosen.error().message.find("is not a folder"), std::string::npos);
}

TEST(UserPlaces, PrivateFolderCheckNamesTheOwner) {
    ScratchFolder scratch;
    EXPECT_TRUE(checkPrivateFolder(scratch.path(), ::getuid()).ok());
    // Expecting a different user id tests the ownership rule without needing a folder that another
    // account owns.
    auto check = checkPrivateFolder(scratch.path(), ::getuid() + 1);
    ASSERT_FALSE(check.ok());
    EXPECT_NE(check.error().message.find("belongs to another user"), std::string::npos);
    EXPECT_FALSE(checkPrivateFolder(scratch / "missing", ::getuid()).ok());
}

}  // namespace
}  // namespace korvix_app::places
