/*
 * Hooks into spdlog's default logger for as long as a LogCapture object lives, so the object must
 * be created before the code whose messages a test wants to see.
 */
#pragma once
// Collects what the engine logs while a test runs: "<level>: <message>" lines.

#include <spdlog/sinks/base_sink.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/spdlog.h"

namespace korvix_engine::testing_support {

class LogCapture {
public:
    LogCapture() : sink_(std::make_shared<Sink>()) { spdlog::default_logger()->sinks().push_back(sink_); }
    ~LogCapture() {
        auto& sinks = spdlog::default_logger()->sinks();
        sinks.erase(std::remove(sinks.begin(), sinks.end(), sink_), sinks.end());
    }
    // A copy would share the sink, and destroying either object would end the capture for both.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const {
        std::lock_guard lock(sink_->lines_mutex);
        return sink_->lines;
    }

private:
    struct Sink : spdlog::sinks::base_sink<std::mutex> {
        void sink_it_(const spdlog::details::log_msg& message) override {
            std::lock_guard lock(lines_mutex);
            // The raw payload is used instead of formatted text, so no timestamp or logger name
            // gets into the line.
            const auto level = spdlog::level::to_string_view(message.level);
            lines.push_back(std::string(level.data(), level.size()) + ": " +
                            std::string(message.payload.data(), message.payload.size()));
        }
        void flush_() override {}
        // lines() reads without the lock that base_sink holds while logging, so the list needs its
        // own.
        mutable std::mutex lines_mutex;
        std::vector<std::string> lines;
    };
    std::shared_ptr<Sink> sink_;
};

}  // namespace korvix_engine::testing_support
