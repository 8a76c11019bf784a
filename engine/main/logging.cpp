/*
 * Sets up spdlog for the engine from a filter text such as "warn,net=debug", read from an
 * environment variable. parse_log_filter turns the text into a default level and directives, and
 * LogFilter::level_for picks the level for a logger's name. set_up_logging installs a
 * FilteredLogger on standard error as the default logger, then brings the registry and the loggers
 * already in it into line with the same filter.
 */
#include "engine/main/logging.h"

#include <spdlog/details/registry.h>
#include <spdlog/sinks/stdout_sinks.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "base/spdlog.h"

namespace korvix_engine::main {

namespace {

std::optional<LogLevel> level_named(std::string_view word) {
    std::string lower(word);
    // The lambda takes unsigned char because tolower is undefined for negative values, which bytes
    // above 0x7F can be as plain char.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower == "trace") return LogLevel::Trace;
    if (lower == "debug") return LogLevel::Debug;
    if (lower == "info") return LogLevel::Info;
    if (lower == "warn" || lower == "warning") return LogLevel::Warn;
    if (lower == "error") return LogLevel::Error;
    if (lower == "off") return LogLevel::Off;
    return std::nullopt;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

bool valid_target(std::string_view target) {
    return !target.empty() && std::all_of(target.begin(), target.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '_' || c == ':' || c == '-' || c == '.';
    });
}

spdlog::level::level_enum spdlog_level(LogLevel level) {
    switch (level) {
        case LogLevel::Trace: return spdlog::level::trace;
        case LogLevel::Debug: return spdlog::level::debug;
        case LogLevel::Info: return spdlog::level::info;
        case LogLevel::Warn: return spdlog::level::warn;
        case LogLevel::Error: return spdlog::level::err;
        case LogLevel::Off: return spdlog::level::off;
    }
    return spdlog::level::off;
}

// `target` is `prefix` or lies below it ("prefix::...").
bool names_or_contains(std::string_view prefix, std::string_view target) {
    if (target.substr(0, prefix.size()) != prefix) return false;
    // Demanding "::" after the prefix keeps `net` from matching `network`, while `net::http`
    // matches.
    return target.size() == prefix.size() || target.substr(prefix.size(), 2) == "::";
}

// The engine's logger. Named log targets are made later by cloning it, so its
// clones (and theirs) take the level the filter gives their own name.
class FilteredLogger final : public spdlog::logger {
public:
    FilteredLogger(std::string name, spdlog::sink_ptr sink, LogFilter filter)
        : spdlog::logger(std::move(name), std::move(sink)), filter_(std::move(filter)) {
        // Runs after the base class and filter_ have been built, both of which it reads.
        set_level(spdlog_level(filter_.level_for(name_)));
    }

    std::shared_ptr<spdlog::logger> clone(std::string name) override {
        // The copy shares the sinks but also has this logger's level, so the level is worked out
        // again once the new name is in place.
        auto cloned = std::make_shared<FilteredLogger>(*this);
        cloned->name_ = std::move(name);
        cloned->set_level(spdlog_level(filter_.level_for(cloned->name_)));
        return cloned;
    }

private:
    LogFilter filter_;
};

}  // namespace

LogLevel LogFilter::level_for(std::string_view target) const {
    const Directive* best = nullptr;
    for (const Directive& directive : directives) {
        if (names_or_contains(directive.target, target) &&
            (best == nullptr || directive.target.size() >= best->target.size())) {
            best = &directive;
        }
    }
    return best != nullptr ? best->level : default_level;
}

std::optional<LogFilter> parse_log_filter(std::string_view text) {
    LogFilter filter;
    bool any = false;
    // Takes one piece per pass up to the next comma. Empty pieces are skipped, so a trailing comma
    // does no harm, and a later bare level replaces an earlier one.
    while (true) {
        std::size_t comma = text.find(',');
        std::string_view directive = trimmed(text.substr(0, comma));
        if (!directive.empty()) {
            any = true;
            std::size_t equals = directive.find('=');
            if (equals == std::string_view::npos) {
                auto level = level_named(directive);
                // One unreadable piece rejects the whole text; no part of it is applied.
                if (!level) return std::nullopt;
                filter.default_level = *level;
            } else {
                std::string_view target = trimmed(directive.substr(0, equals));
                auto level = level_named(trimmed(directive.substr(equals + 1)));
                if (!level || !valid_target(target)) return std::nullopt;
                filter.directives.push_back({std::string(target), *level});
            }
        }
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    // A text of only blanks and commas counts as no filter, so the caller's default applies.
    if (!any) return std::nullopt;
    return filter;
}

LogFilter effective_log_filter(const char* variable_value, LogLevel default_level) {
    if (variable_value != nullptr) {
        // A filter that parses is used whole; `default_level` matters only when the variable is
        // unset or cannot be parsed.
        if (auto filter = parse_log_filter(variable_value)) return *filter;
    }
    return LogFilter{.default_level = default_level, .directives = {}};
}

void set_up_logging(LogLevel default_level) {
    LogFilter filter = effective_log_filter(std::getenv(kLogFilterVariable), default_level);

    auto sink = std::make_shared<spdlog::sinks::stderr_sink_mt>();
    auto logger = std::make_shared<FilteredLogger>(kEngineLogTarget, std::move(sink), filter);
    // The Z is literal text in the pattern and is true only because the time type is UTC.
    logger->set_pattern("%Y-%m-%dT%H:%M:%S.%fZ %l %n: %v", spdlog::pattern_time_type::utc);
    spdlog::set_default_logger(logger);

    // Loggers the registry makes later by name take the level of that exact
    // name; those cloned from the engine's logger follow the whole filter.
    spdlog::details::registry& registry = spdlog::details::registry::instance();
    spdlog::details::registry::log_levels levels;
    for (const LogFilter::Directive& directive : filter.directives) {
        // A repeated target overwrites the earlier level, in keeping with level_for, where the
        // last one wins.
        levels[directive.target] = spdlog_level(directive.level);
    }
    auto global = spdlog_level(filter.default_level);
    registry.set_levels(std::move(levels), &global);
    // Has to follow set_levels, which matches exact names and gives other loggers the global
    // level. This pass applies the prefix rule, so with "net=debug" an existing logger net::http
    // ends at debug.
    spdlog::apply_all([&](const std::shared_ptr<spdlog::logger>& each) {
        each->set_level(spdlog_level(filter.level_for(each->name())));
    });
}

}  // namespace korvix_engine::main
