#pragma once
// Logging set-up: text lines on standard error (standard output is kept for
// the results of request and validate-config), filtered by the logging
// facility's environment variable when it holds a valid filter, else by the
// subcommand's default level.
//
// A filter is comma-separated directives, each a level ("debug") or a target
// and a level ("korvix_engine::manager=trace"). A target directive applies to
// the logger of that name and the loggers below it ("target::..."); the most
// specific directive wins; loggers no directive names take the bare level, or
// log nothing when the filter has none.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvix_engine::main {

inline constexpr const char* kLogFilterVariable = "SPDLOG_LEVEL";
// The engine's default logger.
inline constexpr const char* kEngineLogTarget = "korvix_engine";

enum class LogLevel { Trace, Debug, Info, Warn, Error, Off };

struct LogFilter {
    struct Directive {
        std::string target;
        LogLevel level;
    };
    LogLevel default_level = LogLevel::Off;
    std::vector<Directive> directives;

    LogLevel level_for(std::string_view target) const;
};

// None when the text is not a filter (an unknown level, an empty directive
// list, a target without a level, ...).
std::optional<LogFilter> parse_log_filter(std::string_view text);

// The filter in force: the variable's when it parses, else `default_level`
// for everything.
LogFilter effective_log_filter(const char* variable_value, LogLevel default_level);

// Installs the engine's logger on standard error with the effective filter.
void set_up_logging(LogLevel default_level);

}  // namespace korvix_engine::main
