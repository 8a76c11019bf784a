/*
 * Hands out one spdlog logger per category and builds all four the first time one is asked for.
 * Intervals and failure lines go through the same lookup. The sinks and level of a new logger are
 * copied from the default logger at that moment, so the default has to be configured before the
 * first log call.
 */
#include "app/core/logging/log.h"

#include <array>
#include <mutex>

#include "base/spdlog.h"

namespace korvix_app::logging {

namespace {

// Indexed by the Category value, so the order must follow the enum.
constexpr std::array<const char*, 4> categoryNames = {"app", "engine", "settings", "hotkeys"};

}  // namespace

spdlog::logger& Log::get(Category category) {
    static std::once_flag once;
    static std::array<std::shared_ptr<spdlog::logger>, 4> loggers;
    // Concurrent first callers wait here until the array is filled; afterwards it is only read and
    // needs no lock.
    std::call_once(once, [] {
        for (std::size_t i = 0; i < categoryNames.size(); ++i) {
            const std::string name = std::string(subsystem) + "." + categoryNames[i];
            loggers[i] = spdlog::get(name);
            // An existing logger is reused, since registering a second one under its name would
            // throw.
            if (!loggers[i]) {
                // Same sinks as the default logger, so whatever the program
                // chose for its output holds for every category.
                auto defaultSinks = spdlog::default_logger()->sinks();
                loggers[i] = std::make_shared<spdlog::logger>(name, defaultSinks.begin(), defaultSinks.end());
                loggers[i]->set_level(spdlog::default_logger()->level());
                spdlog::register_logger(loggers[i]);
            }
        }
    });
    return *loggers[static_cast<std::size_t>(category)];
}

Log::Interval::Interval(Category category, std::string_view name) : category_(category), name_(name) {
    get(category_).trace("begin {}", name_);
}

Log::Interval::~Interval() { get(category_).trace("end {}", name_); }

void logFailure(Category category, std::string_view label, std::string_view description) {
    Log::get(category).error("{} failed: {}", label, description);
}

}  // namespace korvix_app::logging
