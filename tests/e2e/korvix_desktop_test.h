#pragma once
// The fixture of the tests that run the real Korvix on a desktop of their own
// (the default world): skipped where this machine's engine cannot answer, and
// failed at once when the desktop or Korvix do not come up. A test names it
// for its own suite and starts Korvix when its desktop is set up:
//
//   using MenuPanel = KorvixDesktopTest;
//   TEST_F(MenuPanel, ...) {
//       ASSERT_EQ(desktop.drive({"set-trust", "off"}).status, 0);
//       KorvixOnDesktop& korvix = start_korvix(notes_seen());
//       ...
//   }

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "tests/e2e/korvix_on_desktop.h"

namespace korvix::e2e {

class KorvixDesktopTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::string answer; !engine_answers_status(answer)) GTEST_SKIP() << answer;
        ASSERT_TRUE(desktop.ready()) << desktop.daemon_errors();
    }

    // Korvix started on the desktop, up once its status item shows; a Korvix
    // that never came up ends the test with its log. Starting it again quits
    // the one before first.
    KorvixOnDesktop& start_korvix(const std::string& settings = R"({"onboarded": true})", bool bus = false,
                                  const KorvixOnDesktop::Start& start = {}) {
        korvix_.reset();
        korvix_.emplace(desktop, settings, bus, start);
        if (!korvix_->started()) throw std::runtime_error("Korvix did not come up:\n" + korvix_->log());
        return *korvix_;
    }
    // Quits Korvix (SIGTERM) and waits for it to end.
    void quit_korvix() { korvix_.reset(); }

    DesktopDaemon desktop;

private:
    std::optional<KorvixOnDesktop> korvix_;
};

}  // namespace korvix::e2e
