// The whole test program runs with the session file in a private folder, so
// that no test saving the session on exit writes into the user's state folder.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

namespace {

class PrivateStateFolder : public ::testing::Environment {
public:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "korvix-engine-tests-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) return;
        folder_ = pattern;
        ::setenv("KORVIX_STATE_PATH", (folder_ / "session.json").c_str(), 1);
        ::setenv("XDG_STATE_HOME", folder_.c_str(), 1);
    }
    void TearDown() override {
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    }

private:
    std::filesystem::path folder_;
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new PrivateStateFolder);

}  // namespace
