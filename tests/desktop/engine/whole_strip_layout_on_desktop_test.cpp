// A strip laid out anew as a whole, in the engine as `run` assembles it with
// the configuration Korvix writes by default, on the simulated desktop's
// default world, judged by what the desktop shows: switching the axis back,
// leaving the layout focus, a pause and resume, a reload of the engine's
// configuration file, a column closed and a window sent to a new display each
// leave the focused window in view, the columns side by side and the widths
// the strip had.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/json/reader.h"
#include "ecs/query.h"
#include "engine/core/config.h"
#include "engine/ecs/arrange/display_usable_area.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/model/platform_resources.h"
#include "sim/input_script.h"
#include "tests/desktop/engine/assembled_engine.h"
#include "tests/desktop/engine/configured_engine.h"

namespace korvix_engine::testing {
namespace {

using namespace std::chrono_literals;
namespace macos = platform::macos;

// The default world's windows.
constexpr macos::WindowId kShopping = 103, kIdeas = 104, kStartPage = 106, kDocumentation = 107;
constexpr macos::Pid kNotes = 504;

// The engine with Korvix's default configuration, keys pressed on the
// desktop's keyboard and requests handed over as the socket server does.
struct KorvixDefaults : AssembledEngine {
    core::Config configuration = core::Config::default_config();
    service::RequestSender requests = with_requests();

    KorvixDefaults() : AssembledEngine(rendered_configuration(core::Config::default_config())) { settle(); }

    // The service state start-up filled (the frames windows had before the
    // engine among it), now answering requests with this configuration.
    service::RequestSender with_requests() {
        auto [sender, receiver] = service::make_request_channel();
        service::ServiceState& state = world().resource_mut<service::ServiceState>().bypass_change_detection();
        state.requests = std::move(receiver);
        state.configuration = configuration;
        state.config_path = desktop.folder / "engine-config.json";
        return std::move(sender);
    }

    bool moving() {
        return !ecs::Query<ecs::Entity, ecs::With<model::RepositionMarker>>(world()).is_empty() ||
               !ecs::Query<ecs::Entity, ecs::With<model::ResizeMarker>>(world()).is_empty() ||
               !ecs::Query<ecs::Entity, ecs::With<model::Scrolling>>(world()).is_empty();
    }
    // Until nothing moves, and a little longer for the echoes of the last moves.
    void settle() {
        frames(10, 20ms);
        for (int i = 0; i < 300 && moving(); ++i) frames(1, 20ms);
        frames(20, 20ms);
    }
    void key(const std::string& chord) {
        const auto parsed = korvix::sim::parse_chord(chord);
        ASSERT_TRUE(parsed) << chord;
        for (const auto& event : korvix::sim::key_press(*parsed)) desktop.desktop->inject(event);
        settle();
    }
    void request(const std::string& action, const std::string& args_text = "{}") {
        auto args = korvix::json::parse_value(args_text);
        ASSERT_TRUE(args) << args_text;
        auto [reply, answer] = service::make_reply_channel();
        ASSERT_FALSE(requests.try_send(
            service::QueuedRequest{formats::Request{1, "1", action, std::move(*args)}, std::move(reply)}));
        (void)world().resource<model::PlatformHandle>()->handlers->sender().send(platform::events::KorvixWake{});
        settle();
        auto answered = answer.try_receive().value;
        ASSERT_TRUE(answered) << action;
        ASSERT_TRUE(answered->response.ok) << action << ": " << answered->response.error.value_or("");
    }

    layout::Rect shown(macos::WindowId id) { return desktop.frame_of(id); }
    std::optional<macos::WindowId> focused() {
        for (auto [window, marker] : ecs::Query<model::Window, model::FocusedMarker>(world())) return window->id();
        return std::nullopt;
    }
    // The first display's usable area, as the engine lays it out now.
    layout::Rect usable(std::size_t display = 0) {
        std::vector<layout::Rect> areas;
        for (auto [entity, info] : ecs::Query<ecs::Entity, model::Display>(world()))
            areas.push_back(arrange::display_usable_area(world(), entity, info));
        std::sort(areas.begin(), areas.end(), [](const auto& a, const auto& b) { return a.min.x < b.min.x; });
        return areas.at(display);
    }
    // Where the window shows, when it shows outside the usable area: along
    // each axis it lies inside, or covers the area when larger, with the
    // padding the layout gives every window around it.
    std::string out_of_view(macos::WindowId id, std::size_t display = 0) {
        const layout::Rect area = usable(display), frame = shown(id);
        std::int32_t across = 0, along = 0;
        for (const model::Window& window : ecs::Query<model::Window>(world()))
            if (window->id() == id) {
                across = window->horizontal_padding();
                along = window->vertical_padding();
            }
        const auto fits = [](std::int32_t low, std::int32_t high, std::int32_t from, std::int32_t to) {
            return to - from <= high - low ? from >= low && to <= high : from <= low && to >= high;
        };
        if (fits(area.min.x, area.max.x, frame.min.x - across, frame.max.x + across) &&
            fits(area.min.y, area.max.y, frame.min.y - along, frame.max.y + along))
            return "";
        return "window " + std::to_string(id) + " shows at " + frame_text(frame) + ", out of " + frame_text(area);
    }
    std::string focused_out_of_view() {
        const auto window = focused();
        if (!window) return "no focused window";
        return out_of_view(*window);
    }
    // Every window that shows on the first display with some of it in its
    // usable area, with its frame.
    std::map<macos::WindowId, layout::Rect> showing() {
        std::map<macos::WindowId, layout::Rect> windows;
        const layout::Rect area = usable();
        for (const auto& window : desktop.desktop->snapshot().windows) {
            const layout::Rect frame = shown(window.id);
            if (frame.max.x > area.min.x && frame.min.x < area.max.x && frame.min.y < area.max.y)
                windows.emplace(window.id, frame);
        }
        return windows;
    }
    // Those of them wholly in view.
    std::map<macos::WindowId, layout::Rect> in_view() {
        std::map<macos::WindowId, layout::Rect> windows = showing();
        std::erase_if(windows, [&](const auto& entry) { return !out_of_view(entry.first).empty(); });
        return windows;
    }
    // The size the layout gives every tiled window.
    std::map<macos::WindowId, std::string> layout_sizes() {
        std::map<macos::WindowId, std::string> sizes;
        for (auto [window, bounds] :
             ecs::Query<model::Window, model::Bounds, ecs::Without<model::Unmanaged>>(world()))
            sizes.emplace(window->id(), std::to_string(bounds.width) + "x" + std::to_string(bounds.height));
        return sizes;
    }
};

TEST(WholeStripLayoutOnDesktop, SwitchingTheAxisBackKeepsTheFocusedWindowInViewBelowTheTopGap) {
    KorvixDefaults engine;
    const std::int32_t top = engine.shown(kDocumentation).min.y;
    engine.request("set-axis", R"({"axis":"vertical"})");
    for (int i = 0; i < 3; ++i) engine.key("ctrl+alt+j");
    ASSERT_EQ(engine.focused(), kIdeas);

    engine.request("set-axis", R"({"axis":"horizontal"})");
    EXPECT_EQ(engine.focused_out_of_view(), "");
    for (const auto& [id, frame] : engine.showing())
        EXPECT_EQ(frame.min.y, top) << "window " << id << " at " << frame_text(frame);
}

TEST(WholeStripLayoutOnDesktop, LeavingTheLayoutFocusLeavesTheColumnsSideBySide) {
    struct Case {
        const char* name;
        std::vector<const char*> keys;      // pressed first
        std::vector<const char*> requests;  // then asked for
    };
    const Case cases[] = {
        {"the toggle key, then the exit key", {"ctrl+alt+g", "ctrl+alt+shift+g"}, {}},
        {"the toggle key twice", {"ctrl+alt+g", "ctrl+alt+g"}, {}},
        {"requests on the second column", {"ctrl+alt+l"}, {"toggle-focus", "exit-focus"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KorvixDefaults engine;
        const std::int32_t gap = engine.shown(kStartPage).min.x - engine.shown(kDocumentation).max.x;
        for (const char* key : c.keys) engine.key(key);
        for (const char* action : c.requests) engine.request(action);

        EXPECT_EQ(engine.focused_out_of_view(), "");
        const layout::Rect left = engine.shown(kDocumentation), right = engine.shown(kStartPage);
        EXPECT_EQ(right.min.x - left.max.x, gap) << frame_text(left) << " then " << frame_text(right);
        EXPECT_EQ(left.min.y, right.min.y) << frame_text(left) << " beside " << frame_text(right);
    }
}

TEST(WholeStripLayoutOnDesktop, ResumeBringsBackTheStripAsItWasBeforeThePause) {
    struct Step {
        const char* action;  // a request, or a key chord when it has a '+'
        const char* args = "{}";
    };
    struct Case {
        const char* name;
        std::vector<Step> before;
        bool by_key;  // the pause key twice, else the pause and resume requests
    };
    const Case cases[] = {
        {"a narrowed column", {{"resize", R"({"ratio":0.3})"}}, false},
        {"a column wider than the display, alone in a row",
         {{"focus-window", R"({"id":101})"}, {"move-to-workspace", R"({"number":2})"}, {"resize", R"({"ratio":1.5})"}},
         true},
        {"two widened columns, the focus back on the first",
         {{"resize", R"({"ratio":0.75})"},
          {"ctrl+alt+l"},
          {"resize", R"({"ratio":0.75})"},
          {"ctrl+alt+l"},
          {"ctrl+alt+h"}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KorvixDefaults engine;
        for (const Step& step : c.before) {
            if (std::string(step.action).find('+') != std::string::npos) {
                engine.key(step.action);
            } else {
                engine.request(step.action, step.args);
            }
        }
        const auto focused = engine.focused();
        ASSERT_EQ(engine.focused_out_of_view(), "");
        const std::map<macos::WindowId, layout::Rect> before = engine.in_view();
        const std::map<macos::WindowId, std::string> sizes = engine.layout_sizes();
        if (c.by_key) {
            engine.key("ctrl+alt+q");
            engine.key("ctrl+alt+q");
        } else {
            engine.request("pause");
            engine.request("resume");
        }

        EXPECT_EQ(engine.focused(), focused);
        EXPECT_EQ(engine.focused_out_of_view(), "");
        EXPECT_EQ(engine.layout_sizes(), sizes);
        for (const auto& [id, frame] : before)
            EXPECT_EQ(frame_text(engine.shown(id)), frame_text(frame)) << "window " << id;
    }
}

TEST(WholeStripLayoutOnDesktop, ANewConfigurationLaysEveryColumnOutInTheNewUsableAreaWithTheNewPadding) {
    struct Case {
        const char* name;
        std::uint16_t edge_padding;
        std::uint16_t gap;
        bool by_file;  // the engine's configuration file changed, else a configure request
    };
    const Case cases[] = {
        {"the file's edge padding from 12 to 60", 60, 12, true},
        {"a configure request's gap of 37", 0, 37, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KorvixDefaults engine;
        if (c.by_file) {
            core::Config wider = engine.configuration;
            wider.edge_padding = c.edge_padding;
            wider.gap = c.gap;
            DesktopFixture::write(engine.desktop.toml, rendered_configuration(wider));
            ASSERT_TRUE(engine.world().resource<model::PlatformHandle>()->handlers->sender().send(
                platform::events::ConfigRefresh{
                    {platform::ConfigChange::Kind::Modified, {engine.desktop.toml.string()}}}));
            engine.settle();
        } else {
            engine.request("configure", R"({"gap":)" + std::to_string(c.gap) + "}");
        }
        engine.key("ctrl+alt+l");

        const std::int32_t edge = c.edge_padding != 0 ? c.edge_padding : c.gap, padding = c.gap / 2;
        const layout::Rect area = engine.usable();
        ASSERT_EQ(area.min.x, edge) << "the new configuration is in force";
        EXPECT_EQ(engine.focused_out_of_view(), "");
        for (const auto& [id, frame] : engine.showing()) {
            EXPECT_GE(frame.min.y, area.min.y + padding) << "window " << id << " at " << frame_text(frame);
            EXPECT_LE(frame.max.y, area.max.y - padding) << "window " << id << " at " << frame_text(frame);
        }
        // A window in view is drawn where the layout has it, less the new padding.
        for (const auto& [id, frame] : engine.in_view()) {
            for (auto [window, position, bounds] :
                 ecs::Query<model::Window, model::Position, model::Bounds>(engine.world())) {
                if (window->id() != id) continue;
                EXPECT_EQ(frame_text(frame), frame_text(layout::Rect{{position.x + padding, position.y + padding},
                                                               {position.x + bounds.width - padding,
                                                                position.y + bounds.height - padding}}))
                    << "window " << id;
            }
        }
    }
}

TEST(WholeStripLayoutOnDesktop, ClosingAColumnBeforeTheFocusedWindowKeepsItInView) {
    KorvixDefaults engine;
    engine.key("ctrl+alt+cmd+shift+right");
    korvix::sim::OpenWindowRequest opened;
    opened.spec.title = "New";
    opened.spec.frame = macos::Rect{{452, 675}, {665, 175}};
    const macos::WindowId fresh = engine.desktop.desktop->open_window(kNotes, opened);
    engine.settle();
    engine.key("ctrl+alt+equal");
    ASSERT_EQ(engine.focused(), fresh);
    const layout::Rect before = engine.shown(fresh);

    engine.desktop.desktop->close_window(kShopping);
    engine.settle();
    EXPECT_EQ(engine.focused(), fresh);
    EXPECT_EQ(engine.focused_out_of_view(), "");
    EXPECT_EQ(frame_text(engine.shown(fresh)), frame_text(before)) << "the focused window stays where it showed";
}

TEST(WholeStripLayoutOnDesktop, ALoneWindowSentToAWiderDisplayStandsCentredThere) {
    KorvixDefaults engine;
    korvix::sim::DisplaySpec wide;
    wide.bounds = macos::Rect{{1728, 0}, {2560, 1440}};
    wide.menu_bar_height = 24;
    engine.desktop.desktop->add_display(wide);
    engine.settle();
    engine.key("ctrl+alt+n");
    engine.run_for(500ms);
    engine.settle();

    ASSERT_EQ(engine.focused(), kDocumentation);
    EXPECT_EQ(engine.out_of_view(kDocumentation, 1), "");
    const layout::Rect frame = engine.shown(kDocumentation);
    const std::int32_t left = frame.min.x - 1728, right = 1728 + 2560 - frame.max.x;
    EXPECT_LE(std::abs(left - right), 1) << frame_text(frame) << " on the display from 1728 to 4288";
}

}  // namespace
}  // namespace korvix_engine::testing
