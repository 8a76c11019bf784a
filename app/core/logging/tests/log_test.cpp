/*
 * Checks logger names and the behaviour of attempt by reading what a category really writes.
 * CapturedCategory adds a string sink to the shared logger for its lifetime and takes it off
 * again, so later tests don't write into a stream that is gone.
 */
#include "app/core/logging/log.h"

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>

#include <sstream>

#include "base/result.h"
#include "base/spdlog.h"

namespace korvix_app::logging {
namespace {

// Captures what one category writes while the test runs.
class CapturedCategory {
public:
    explicit CapturedCategory(Category category) : logger_(Log::get(category)) {
        sink_ = std::make_shared<spdlog::sinks::ostream_sink_mt>(text_);
        // Level, logger name and message without a timestamp, so whole lines can be compared.
        sink_->set_pattern("%l|%n|%v");
        logger_.sinks().push_back(sink_);
    }
    // Removes whichever sink is last, so captures of one category must end in the reverse order of
    // their creation.
    ~CapturedCategory() { logger_.sinks().pop_back(); }
    std::string text() const { return text_.str(); }

private:
    spdlog::logger& logger_;
    // The sink keeps a reference to this stream, hence the stream is declared first and destroyed
    // last.
    std::ostringstream text_;
    std::shared_ptr<spdlog::sinks::ostream_sink_mt> sink_;
};

TEST(Log, EveryCategoryLogsUnderTheApplicationIdentifier) {
    EXPECT_EQ(Log::engine().name(), "com.korvix.mac.engine");
    EXPECT_EQ(Log::hotkeys().name(), "com.korvix.mac.hotkeys");
    EXPECT_EQ(&Log::get(Category::settings), &Log::settings()) << "one logger per category";
}

TEST(Log, AttemptPassesTheValueOnOrLogsOneErrorLine) {
    CapturedCategory captured(Category::engine);
    const auto value = attempt(Category::engine, "open engine log", [] { return korvix::Result<int>(7); });
    EXPECT_EQ(value, 7);
    EXPECT_EQ(captured.text(), "");

    const auto failed =
        attempt(Category::engine, "open engine log", [] { return korvix::Result<int>(korvix::fail("disk full")); });
    EXPECT_FALSE(failed.has_value());
    // Comparing the whole text also proves that exactly one line was written.
    EXPECT_EQ(captured.text(), "error|com.korvix.mac.engine|open engine log failed: disk full\n");

    const bool done = attempt(Category::engine, "remove socket", [] { return korvix::Status(korvix::fail("busy")); });
    EXPECT_FALSE(done);
    // A search, because the captured text still holds the previous failure.
    EXPECT_NE(captured.text().find("remove socket failed: busy"), std::string::npos);
}

}  // namespace
}  // namespace korvix_app::logging
