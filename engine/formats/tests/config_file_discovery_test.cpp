/*
 * Checks the order in which discover_configuration_file tries its candidates, what it logs, and
 * what it creates or reports when none exists. The fixture gives each test a new temporary folder
 * and a map of variables, and discover() looks names up in that map instead of the process
 * environment. Tests change the map or create files first, then search and compare the path, the
 * log lines or the error message.
 */
#include "engine/formats/config_file_discovery.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/formats/tests/log_capture.h"

namespace korvix_engine::config {
namespace {
namespace fs = std::filesystem;

class ConfigFileDiscovery : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "korvix-discovery-XXXXXX").string();
        // mkdtemp replaces the six X characters in the string itself, so root_ can be set only
        // after this call has succeeded.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        home_ = root_ / "home";
        fs::create_directories(home_);
        env_["HOME"] = home_.string();
        // etc-a is listed before etc-b and so takes precedence; neither folder exists until a test
        // creates it.
        env_["XDG_CONFIG_DIRS"] = (root_ / "etc-a").string() + ":" + (root_ / "etc-b").string();
    }
    void TearDown() override { fs::remove_all(root_); }

    korvix::Result<fs::path> discover() {
        // A name missing from the map gives nullopt, like an unset variable, so erasing an entry
        // unsets it for the next search.
        return discover_configuration_file([this](std::string_view name) -> std::optional<std::string> {
            auto found = env_.find(std::string(name));
            return found == env_.end() ? std::nullopt : std::optional(found->second);
        });
    }
    static void touch(const fs::path& path) {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "";
    }
    static std::string read(const fs::path& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path root_, home_;
    std::map<std::string, std::string> env_;
};

TEST_F(ConfigFileDiscovery, TheFirstExistingFileWinsInOrder) {
    const fs::path named = root_ / "named.toml";
    const fs::path dot = home_ / ".ondrik";
    const fs::path dot_toml = home_ / ".ondrik.toml";
    const fs::path xdg_home = home_ / ".config" / "ondrik" / "ondrik.toml";
    const fs::path xdg_b = root_ / "etc-b" / "ondrik" / "ondrik.toml";
    const fs::path xdg_a = root_ / "etc-a" / "ondrik" / "ondrik.toml";
    env_["ONDRIK_CONFIG"] = named.string();

    // Created from the least preferred up, each new file taking over.
    const fs::path order[] = {xdg_b, xdg_a, xdg_home, dot_toml, dot, named};
    // The xdg_b file exists before the first search, so no default file is created along the way.
    // A default would land on the xdg_home path and win before its turn. Until the last round the
    // named file is set but missing, and the search passes over it.
    for (const fs::path& path : order) {
        touch(path);
        // A failed search becomes "?", which equals none of the expected paths.
        EXPECT_EQ(discover().value_or(fs::path("?")), path);
    }
}

TEST_F(ConfigFileDiscovery, AMissingNamedFileIsReportedAndTheSearchGoesOn) {
    testing_support::LogCapture logs;
    env_["ONDRIK_CONFIG"] = (root_ / "gone.toml").string();
    touch(home_ / ".ondrik.toml");
    EXPECT_EQ(discover().value_or(fs::path("?")), home_ / ".ondrik.toml");
    EXPECT_EQ(logs.lines(), std::vector<std::string>{
                                "warning: korvix_engine::config::discover_configuration_file: $ONDRIK_CONFIG is set to " +
                                (root_ / "gone.toml").string() +
                                ", but the file does not exist. Falling back to default locations."});
}

TEST_F(ConfigFileDiscovery, CreatesTheDefaultFileWhenNoneExists) {
    testing_support::LogCapture logs;
    const fs::path created = home_ / ".config" / "ondrik" / "ondrik.toml";
    EXPECT_EQ(discover().value_or(fs::path("?")), created);
    EXPECT_EQ(read(created), "# Ondrik configuration\n\n[options]\n\n[bindings]\n");
    EXPECT_EQ(kDefaultConfigurationText.size(), 46u);
    EXPECT_EQ(logs.lines(), std::vector<std::string>{"info: Created default configuration at " + created.string()});

    // Found, not created again, next time; its contents are left alone.
    std::ofstream(created) << "[options]\n";
    EXPECT_EQ(discover().value_or(fs::path("?")), created);
    EXPECT_EQ(read(created), "[options]\n");
}

TEST_F(ConfigFileDiscovery, CreatesUnderXdgConfigHomeWhenSet) {
    // HOME is still set, so this also shows that XDG_CONFIG_HOME wins over the .config folder
    // under HOME.
    env_["XDG_CONFIG_HOME"] = (root_ / "xdg").string();
    EXPECT_EQ(discover().value_or(fs::path("?")), root_ / "xdg" / "ondrik" / "ondrik.toml");
}

TEST_F(ConfigFileDiscovery, FailsWhenNoFileCanBeHad) {
    // XDG_CONFIG_DIRS is still set, but its folders are only searched and not used as a place to
    // create the file.
    env_.erase("HOME");
    korvix::Result<fs::path> nowhere = discover();
    ASSERT_FALSE(nowhere);
    EXPECT_EQ(nowhere.error().message, "Unable to create default configuration: neither XDG_CONFIG_HOME nor HOME is set");

    env_["HOME"] = home_.string();
    // With a file at .config, creating the folder below it fails with ENOTDIR, which is error 20.
    touch(home_ / ".config");  // a file where the folder must go
    korvix::Result<fs::path> blocked = discover();
    ASSERT_FALSE(blocked);
    EXPECT_EQ(blocked.error().message, "Unable to create default configuration: Not a directory (os error 20)");
}

}  // namespace
}  // namespace korvix_engine::config
