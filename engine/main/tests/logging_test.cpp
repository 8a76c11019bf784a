#include "engine/main/logging.h"

#include <gtest/gtest.h>

namespace korvix_engine::main {
namespace {

TEST(LogFilter, ReadsLevelsAndTargetDirectives) {
    auto filter = parse_log_filter("info, korvix_engine::manager=trace,korvix_engine=WARN");
    ASSERT_TRUE(filter);
    EXPECT_EQ(filter->default_level, LogLevel::Info);
    EXPECT_EQ(filter->level_for("korvix_engine"), LogLevel::Warn);
    EXPECT_EQ(filter->level_for("korvix_engine::service"), LogLevel::Warn);
    EXPECT_EQ(filter->level_for("korvix_engine::manager"), LogLevel::Trace);
    EXPECT_EQ(filter->level_for("korvix_engine::manager::windows"), LogLevel::Trace);
    EXPECT_EQ(filter->level_for("korvix_engine_other"), LogLevel::Info);
    EXPECT_EQ(filter->level_for("ondrik::ax_diagnostics"), LogLevel::Info);

    // Without a bare level, what no directive names logs nothing.
    auto targets_only = parse_log_filter("ondrik::ax_diagnostics=debug");
    ASSERT_TRUE(targets_only);
    EXPECT_EQ(targets_only->level_for("ondrik::ax_diagnostics"), LogLevel::Debug);
    EXPECT_EQ(targets_only->level_for("korvix_engine"), LogLevel::Off);

    struct Case {
        const char* text;
        std::optional<LogLevel> default_level;  // none: not a filter
    };
    const Case cases[] = {
        {"trace", LogLevel::Trace}, {"debug", LogLevel::Debug}, {"Info", LogLevel::Info},
        {"warn", LogLevel::Warn},   {"warning", LogLevel::Warn}, {"error", LogLevel::Error},
        {"off", LogLevel::Off},     {"debug,", LogLevel::Debug}, {"", std::nullopt},
        {",", std::nullopt},        {"verbose", std::nullopt},   {"x=", std::nullopt},
        {"=debug", std::nullopt},   {"a b=debug", std::nullopt}, {"info,x=loud", std::nullopt},
    };
    for (const auto& c : cases) {
        auto parsed = parse_log_filter(c.text);
        EXPECT_EQ(parsed ? std::optional<LogLevel>(parsed->default_level) : std::nullopt, c.default_level) << c.text;
    }
}

TEST(LogFilter, AFilterThatDoesNotParseLeavesTheDefault) {
    EXPECT_EQ(effective_log_filter(nullptr, LogLevel::Warn).level_for("korvix_engine"), LogLevel::Warn);
    EXPECT_EQ(effective_log_filter("bogus", LogLevel::Info).level_for("korvix_engine"), LogLevel::Info);
    EXPECT_EQ(effective_log_filter("debug", LogLevel::Warn).level_for("korvix_engine"), LogLevel::Debug);
}

}  // namespace
}  // namespace korvix_engine::main
