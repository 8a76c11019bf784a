// The overlays over the strip with the real programs on a korvix-sim desktop:
// a tabbed column's tab strip takes a click, the minimap comes while the user
// navigates and leaves again, and the strip overview finds a window by a few
// letters, clears and closes with Escape, and stays shut while management is
// paused.

#include <gtest/gtest.h>
#include <unistd.h>

#include "base/json/reader.h"
#include "tests/e2e/korvix_on_desktop.h"

namespace korvix::e2e {
namespace {

using json::Value;

// The engine Korvix runs, asked for its status on Korvix's own socket.
class EngineStatus {
public:
    explicit EngineStatus(DesktopDaemon& desktop)
        : desktop_(desktop), socket_(desktop.folder / "run" / ("korvix-" + std::to_string(::getuid()) + ".sock")) {}

    // The state document; null while the engine does not answer.
    Value state() {
        const Finished asked = run_to_end(
            {KORVIX_ENGINE_PROGRAM, "request", "--socket", socket_.string(), "--action", "status"},
            desktop_.folder / "status");
        auto reply = json::parse_value(asked.out);
        if (!reply) return {};
        const Value* state = reply->find("state");
        return state ? *state : Value();
    }
    bool managing(std::size_t windows) {
        return eventually([&] {
            const Value s = state();
            const Value* list = s.find("windows");
            return KorvixOnDesktop::flag(s, "running") && !KorvixOnDesktop::flag(s, "paused") && list &&
                   list->is_array() && list->as_array().size() == windows;
        }, kBoundToCome, 50ms);
    }
    // The focused window's record; null when none is.
    Value focused() {
        const Value s = state();
        if (const Value* list = s.find("windows"); list && list->is_array())
            for (const Value& w : list->as_array())
                if (KorvixOnDesktop::flag(w, "focused")) return w;
        return {};
    }
    std::int64_t focusedID() { return std::int64_t(KorvixOnDesktop::number(focused(), "id")); }

private:
    DesktopDaemon& desktop_;
    std::filesystem::path socket_;
};

// The default world's seven windows, managed.
struct Running {
    DesktopDaemon desktop;
    std::unique_ptr<KorvixOnDesktop> korvix;
    std::unique_ptr<EngineStatus> engine;

    bool start() {
        if (!desktop.ready()) return false;
        korvix = std::make_unique<KorvixOnDesktop>(desktop);
        engine = std::make_unique<EngineStatus>(desktop);
        return korvix->started() && engine->managing(7);
    }
    std::string log() { return korvix ? korvix->log() : desktop.daemon_errors(); }
};

TEST(OverlaysOnDesktop, ATabStripTakesAClickAndTheMinimapComesWithNavigation) {
    if (std::string answer; !engine_answers_status(answer)) GTEST_SKIP() << answer;
    Running run;
    ASSERT_TRUE(run.start()) << run.log();
    KorvixOnDesktop& korvix = *run.korvix;

    // Stack the focused window onto its neighbour and show the column as tabs.
    ASSERT_EQ(korvix.key("ctrl+alt+s").status, 0);
    ASSERT_EQ(korvix.key("ctrl+alt+t").status, 0);
    // The strip, faded in, with its two tabs and the one in front marked.
    std::optional<Value> strip;
    std::string behind, front;
    ASSERT_TRUE(eventually([&] {
        for (const Value& w : korvix.windows()) {
            if (!KorvixOnDesktop::text(w, "identifier").starts_with("overlay.tabs.") ||
                !KorvixOnDesktop::flag(w, "visible") || KorvixOnDesktop::number(w, "alpha") < 1)
                continue;
            int tabs = 0, inFront = 0;
            std::string back;
            for (const Value& e : w.find("elements")->as_array()) {
                const std::string id = KorvixOnDesktop::text(e, "identifier");
                if (!id.starts_with("overlay.tabs.")) continue;
                ++tabs;
                if (KorvixOnDesktop::flag(e, "checked")) {
                    ++inFront;
                    front = id;
                } else {
                    back = id;
                }
            }
            if (tabs == 2 && inFront == 1) {
                strip = w;
                behind = back;
            }
        }
        return strip.has_value();
    }, kBoundToCome, 20ms)) << korvix.log();
    EXPECT_FALSE(KorvixOnDesktop::flag(*strip, "key")) << "a tab strip never takes the keys";
    EXPECT_EQ(KorvixOnDesktop::number(*(strip->find("frame")), "h"), 28);
    // It stands right on the window in front, as wide as that window (not its padded slot).
    const std::uint64_t frontID = std::stoull(front.substr(std::string("overlay.tabs.").size()));
    const std::string stripID = KorvixOnDesktop::text(*strip, "identifier");
    Box band, shown;
    EXPECT_TRUE(eventually([&] {
        const auto now = korvix.window(stripID);
        const auto frames = run.desktop.frames();
        if (!now || !frames.contains(frontID)) return false;
        band = Box::of(now->find("frame"));
        shown = Box::of(&frames.at(frontID));
        return band.x == shown.x && band.w == shown.w && band.bottom() == shown.y;
    }, kBoundToCome, 50ms)) << band.x << "," << band.y << " " << band.w << " over " << shown.x << "," << shown.y << " " << shown.w;

    // The tab behind: a click brings its window forward.
    const std::int64_t behindID = std::stoll(behind.substr(std::string("overlay.tabs.").size()));
    ASSERT_NE(run.engine->focusedID(), behindID);
    const auto clicked = korvix.click_element(behind);
    ASSERT_EQ(clicked.status, 0) << clicked.err;
    EXPECT_TRUE(eventually([&] { return run.engine->focusedID() == behindID; }, kBoundToCome, 50ms)) << korvix.log();

    // Navigating shows the minimap; it leaves once the user stops. (A click
    // is no navigation, but wait out any minimap the keys above brought.) It
    // may come and go before a busy machine lets the test look.
    ASSERT_TRUE(korvix.wait_until_gone("overlay.minimap")) << korvix.log();
    const std::uint64_t mark = korvix.mark();
    ASSERT_EQ(korvix.key("ctrl+alt+l").status, 0);
    EXPECT_TRUE(korvix.wait_for_gone("overlay.minimap", mark)) << korvix.log();
}

TEST(OverlaysOnDesktop, TheOverviewFindsAWindowByAFewLettersAndStaysShutWhilePaused) {
    if (std::string answer; !engine_answers_status(answer)) GTEST_SKIP() << answer;
    Running run;
    ASSERT_TRUE(run.start()) << run.log();
    KorvixOnDesktop& korvix = *run.korvix;
    // The default world brings Safari forward last; start from another window.
    for (int step = 0; step < 4 && KorvixOnDesktop::text(run.engine->focused(), "appName") == "Safari"; ++step) {
        const std::int64_t before = run.engine->focusedID();
        ASSERT_EQ(korvix.key("ctrl+alt+l").status, 0);
        eventually([&] { return run.engine->focusedID() != before; }, kBoundToCome, 50ms);
    }
    ASSERT_NE(KorvixOnDesktop::text(run.engine->focused(), "appName"), "Safari");
    // The engine's model moves the focus before the desktop has brought that
    // application forward; the hot key waits for the desktop, or the activation
    // coming in after it would take the keys from the overview just opened.
    const auto frontShowsFocus = [&] {
        return std::int64_t(run.desktop.front_focused_window()) == run.engine->focusedID();
    };
    ASSERT_TRUE(eventually(frontShowsFocus, kBoundToCome, 50ms)) << run.desktop.drive({"apps"}).out;

    auto openOverview = [&] {
        EXPECT_EQ(korvix.key("ctrl+alt+space").status, 0);
        return korvix.wait_for_window("overlay.overview", [](const Value& w) { return KorvixOnDesktop::flag(w, "key"); });
    };
    const auto overview = openOverview();
    ASSERT_TRUE(overview) << "the overview is the key window\n" << korvix.log();
    ASSERT_EQ(korvix.type("saf").status, 0);
    ASSERT_TRUE(korvix.wait_for_element("overlay.overview.search",
                                        [](const Value& e) { return KorvixOnDesktop::text(e, "value") == "saf"; }))
        << korvix.log();
    ASSERT_EQ(korvix.key("return").status, 0);
    EXPECT_TRUE(korvix.wait_until_gone("overlay.overview")) << korvix.log();
    EXPECT_TRUE(eventually([&] { return KorvixOnDesktop::text(run.engine->focused(), "appName") == "Safari"; },
                           kBoundToCome, 50ms))
        << korvix.log();

    // Escape clears the search, then closes.
    ASSERT_TRUE(openOverview()) << korvix.log();
    ASSERT_EQ(korvix.type("mail").status, 0);
    ASSERT_TRUE(korvix.wait_for_element("overlay.overview.search",
                                        [](const Value& e) { return KorvixOnDesktop::text(e, "value") == "mail"; }))
        << korvix.log();
    ASSERT_EQ(korvix.key("escape").status, 0);
    EXPECT_TRUE(korvix.wait_for_element("overlay.overview.search",
                                        [](const Value& e) { return KorvixOnDesktop::text(e, "value").empty(); }));
    EXPECT_TRUE(korvix.window("overlay.overview")) << "still open";
    ASSERT_EQ(korvix.key("escape").status, 0);
    EXPECT_TRUE(korvix.wait_until_gone("overlay.overview")) << korvix.log();

    // Paused: the hot key shows the "off" notice instead (which may have gone
    // by itself before a busy machine lets the test look).
    ASSERT_EQ(korvix.run_again({"korvix://pause"}).status, 0);
    ASSERT_TRUE(eventually([&] { return KorvixOnDesktop::flag(run.engine->state(), "paused"); }, kBoundToCome, 50ms));
    const std::uint64_t mark = korvix.mark();
    ASSERT_EQ(korvix.key("ctrl+alt+space").status, 0);
    EXPECT_TRUE(korvix.wait_for_shown("overlay.change", mark,
                                      [](const Value& w) { return KorvixOnDesktop::has_element(w, "Korvix is off"); }))
        << korvix.log();
    EXPECT_FALSE(korvix.window("overlay.overview"));
}

}  // namespace
}  // namespace korvix::e2e
