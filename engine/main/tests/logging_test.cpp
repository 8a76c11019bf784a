/*
 * Tests how a filter text becomes log levels and how loggers then take them. The first tests work
 * on the parsed filter alone: which directive applies to a target, which texts are refused, and
 * what level stands in for a refused one. The last test puts filters in the environment and calls
 * set_up_logging, which changes spdlog's process-wide default logger, so its steps build on each
 * other and must stay in order.
 */
#include "engine/main/logging.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "base/spdlog.h"

namespace korvix_engine::main {
namespace {

TEST(LogFilter, ReadsLevelsAndTargetDirectives) {
    // The space after the comma and the capitals in WARN are both accepted. The longer directive
    // stands before the shorter one, so the manager checks below show that the more specific name
    // wins, not the last one written.
    auto filter = parse_log_filter("info, korvix_engine::manager=trace,korvix_engine=WARN");
    ASSERT_TRUE(filter);
    EXPECT_EQ(filter->default_level, LogLevel::Info);
    EXPECT_EQ(filter->level_for("korvix_engine"), LogLevel::Warn);
    EXPECT_EQ(filter->level_for("korvix_engine::service"), LogLevel::Warn);
    EXPECT_EQ(filter->level_for("korvix_engine::manager"), LogLevel::Trace);
    EXPECT_EQ(filter->level_for("korvix_engine::manager::windows"), LogLevel::Trace);
    // A directive covers its own name and what follows it after "::". This name merely begins with
    // the same letters, so it falls back to the bare level, info.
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
    // An empty piece is tolerated when a level stands beside it, so "debug," is a filter while ","
    // is not. One bad directive refuses the whole text: "info,x=loud" does not keep its info.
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
    // A null text gives the same result as a text that does not parse: the level passed in is used
    // for every target asked about here.
    EXPECT_EQ(effective_log_filter(nullptr, LogLevel::Warn).level_for("korvix_engine"), LogLevel::Warn);
    EXPECT_EQ(effective_log_filter("bogus", LogLevel::Info).level_for("korvix_engine"), LogLevel::Info);
    EXPECT_EQ(effective_log_filter("debug", LogLevel::Warn).level_for("korvix_engine"), LogLevel::Debug);
}

// Sets one environment variable for the scope, then puts the old value back.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        // The old value is copied because the pointer from getenv may no longer be valid after
        // setenv changes the variable.
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value, 1);
    }
    ~ScopedVariable() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

private:
    // Kept as a bare pointer and used again in the destructor, so the name must outlive this
    // object.
    const char* name_;
    std::optional<std::string> old_;
};

// Named log targets are made later, by cloning the engine's logger; each must
// still take the level the filter gives its name.
TEST(LoggingSetUp, LoggersMadeLaterFollowTheFilter) {
    {
        // The variable is put back when this block ends, before any logger is cloned below. The
        // levels seen there therefore come from what set_up_logging kept, not from a fresh look at
        // the environment.
        ScopedVariable filter(kLogFilterVariable, "warn,ondrik::ax_diagnostics=debug,korvix_engine::manager=error");
        set_up_logging(LogLevel::Info);
    }
    auto engine = spdlog::default_logger();
    EXPECT_EQ(engine->level(), spdlog::level::warn);
    EXPECT_EQ(engine->clone("ondrik::ax_diagnostics")->level(), spdlog::level::debug);
    EXPECT_EQ(engine->clone("korvix_engine::manager::windows")->level(), spdlog::level::err);
    EXPECT_EQ(engine->clone("korvix_engine::service")->level(), spdlog::level::warn);
    // A clone of a clone goes by its own name: the logger in between is at error, yet the last one
    // is at debug.
    EXPECT_EQ(engine->clone("korvix_engine::manager")->clone("ondrik::ax_diagnostics")->level(),
              spdlog::level::debug);

    {
        ScopedVariable filter(kLogFilterVariable, "ondrik::ax_diagnostics=trace");
        set_up_logging(LogLevel::Info);
    }
    // With no bare level the default logger is off, but a clone whose name has a directive must
    // still come out at trace and not inherit off.
    EXPECT_EQ(spdlog::default_logger()->level(), spdlog::level::off);
    EXPECT_EQ(spdlog::default_logger()->clone("ondrik::ax_diagnostics")->level(), spdlog::level::trace);

    // The text does not parse, so the level passed in applies. The trace directive from the
    // previous set-up must be gone as well, or the clone would still be at trace.
    ScopedVariable unparsable(kLogFilterVariable, "not a filter");
    set_up_logging(LogLevel::Warn);
    EXPECT_EQ(spdlog::default_logger()->clone("ondrik::ax_diagnostics")->level(), spdlog::level::warn);
}

}  // namespace
}  // namespace korvix_engine::main
