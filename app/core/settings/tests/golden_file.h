#pragma once
// Compares output with a golden file of this folder's "golden/" directory.
// Run the tests with KORVIX_UPDATE_GOLDEN=1 to write the files from the
// current output (then review the difference before committing it).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace korvix_app::settings::testing {

inline void expectGolden(const std::string& name, const std::string& actual) {
    const std::filesystem::path file =
        std::filesystem::path(KORVIX_APP_CORE_TEST_DIR) / "settings" / "tests" / "golden" / name;
    if (std::getenv("KORVIX_UPDATE_GOLDEN") != nullptr) {
        std::ofstream(file, std::ios::binary) << actual;
        return;
    }
    std::ifstream in(file, std::ios::binary);
    ASSERT_TRUE(in) << "missing golden file " << file;
    std::stringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(actual, expected.str()) << "differs from " << file;
}

}  // namespace korvix_app::settings::testing
