#pragma once
// The application's loggers, one per category, all under the application's
// identifier; and `attempt`, for operations whose failure is worth a log line
// but not worth stopping for.
//
// Include "base/spdlog.h" in the .cpp file that writes to a logger.

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace spdlog {
class logger;
}

namespace korvix_app::logging {

enum class Category { app, engine, settings, hotkeys };

class Log {
public:
    // The application's identifier, under which every category logs.
    static constexpr std::string_view subsystem = "com.korvix.mac";

    // Created on first use, once per process, from any thread.
    static spdlog::logger& get(Category category);
    static spdlog::logger& app() { return get(Category::app); }
    static spdlog::logger& engine() { return get(Category::engine); }
    static spdlog::logger& settings() { return get(Category::settings); }
    static spdlog::logger& hotkeys() { return get(Category::hotkeys); }

    // Marks the start and end of a named interval ("config-commit") at trace level.
    class Interval {
    public:
        Interval(Category category, std::string_view name);
        ~Interval();
        Interval(const Interval&) = delete;
        Interval& operator=(const Interval&) = delete;

    private:
        Category category_;
        std::string name_;
    };
};

// Writes "<label> failed: <description>" at error level.
void logFailure(Category category, std::string_view label, std::string_view description);

// The text of an error value, whichever way its type spells it.
template <class E>
std::string describeError(const E& error) {
    if constexpr (requires { error.errorDescription(); })
        return error.errorDescription();
    else if constexpr (requires { error.message; })
        return std::string(error.message);
    else if constexpr (requires { error.reason; })
        return std::string(error.reason);
    else
        return std::string(error);
}

// Runs an operation that returns a result (value or error): the value, or
// absent with one error line naming the label. For a result without a value
// the answer is whether it succeeded.
template <class Operation>
auto attempt(Category category, std::string_view label, Operation&& operation) {
    auto result = std::forward<Operation>(operation)();
    if constexpr (requires { result.value(); }) {
        using T = std::remove_cvref_t<decltype(result.value())>;
        if (!result.ok()) {
            logFailure(category, label, describeError(result.error()));
            return std::optional<T>();
        }
        return std::optional<T>(std::move(result).value());
    } else {
        static_assert(requires { result.ok(); }, "attempt takes an operation that returns a result");
        if (!result.ok()) logFailure(category, label, describeError(result.error()));
        return result.ok();
    }
}

}  // namespace korvix_app::logging
