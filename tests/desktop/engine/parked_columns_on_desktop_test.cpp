// Columns parked off the display keep the width the layout gave them: the
// desktop holds a parked window's size short at the display's edge, and that
// clamp never becomes the column's width. Each window, focused and scrolled
// into view, shows on the desktop as wide as it started; a window partly in
// view shows as its column is, cut only by the display's edge. So do the new
// windows a width rule sizes at the strip's end, the windows an undo puts
// back while they wait off screen, and the windows a floating rule takes out
// of the strip.

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <algorithm>
#include <string>
#include <vector>

#include "base/json/reader.h"
#include "ecs/query.h"
#include "engine/ecs/arrange/display_usable_area.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/model/resources.h"
#include "engine/types/command.h"
#include "sim/input_script.h"
#include "tests/desktop/engine/assembled_engine.h"

namespace korvix_engine::testing {
namespace {

using namespace std::chrono_literals;
using model::Entity;
namespace macos = platform::macos;
using types::Command;
using types::Direction;
using types::Operation;

struct ParkedDesk : AssembledEngine {
    service::RequestSender requests = with_requests();
    std::map<std::string, std::int32_t> widths_at_start;

    explicit ParkedDesk(const std::string& toml = "[options]\n") : AssembledEngine(toml) {
        for (const auto& window : desktop.desktop->snapshot().windows)
            widths_at_start[window.title] = std::int32_t(window.frame.size.width);
        settle();
    }
    service::RequestSender with_requests() {
        auto [sender, receiver] = service::make_request_channel();
        service::ServiceState state{std::move(receiver)};
        // No gap, as the TOML above: a configuration a request commits gives
        // the windows no padding and changes no window's size.
        state.configuration.gap = 0;
        state.config_path = desktop.folder / "engine-config.json";
        app->insert_resource(std::move(state));
        return std::move(sender);
    }
    void settle() { frames(60, 20ms); }

    void request_json(const std::string& action, const std::string& args_text) {
        auto args = korvix::json::parse_value(args_text);
        ASSERT_TRUE(args) << args_text;
        request(action, std::move(*args));
    }
    void request(const std::string& action, korvix::json::Value args) {
        auto [reply, answer] = service::make_reply_channel();
        ASSERT_FALSE(requests.try_send(
            service::QueuedRequest{formats::Request{1, "1", action, std::move(args)}, std::move(reply)}));
        settle();
        auto answered = answer.try_receive().value;
        ASSERT_TRUE(answered) << action;
        ASSERT_TRUE(answered->response.ok) << action << ": " << answered->response.error.value_or("");
    }
    void press(Operation operation) {
        auto* handle = world().resource<model::PlatformHandle>();
        ASSERT_TRUE(handle->handlers->sender().send(platform::events::Command{Command::Window{std::move(operation)}}));
        settle();
    }
    std::optional<Entity> focused() { return ecs::Query<Entity, ecs::With<model::FocusedMarker>>(world()).first(); }
    std::string title(Entity window) { return handle(window).title().value_or(""); }
    const manager::WindowApi& handle(Entity window) { return *world().get<model::Window>(window)->window; }
    std::int32_t model_width(Entity window) { return world().get<model::Bounds>(window)->width; }
    // The window's frame on the desktop, as text.
    std::string shown_frame(Entity window) {
        const layout::Rect f = desktop.frame_of(handle(window).id());
        return std::to_string(f.min.x) + "," + std::to_string(f.min.y) + " " + std::to_string(layout::width_of(f)) +
               "x" + std::to_string(layout::height_of(f));
    }
    std::int32_t usable_width() {
        auto [entity, display] = *ecs::Query<Entity, model::Display>(world()).first();
        return layout::width_of(arrange::display_usable_area(world(), entity, display));
    }
    macos::Pid pid_of(const std::string& bundle) {
        for (const auto& process : desktop.desktop->snapshot().processes)
            if (process.bundle_id == bundle) return process.pid;
        return 0;
    }
    // Opens a window of `bundle` (framed, or placed by the desktop) and lets it settle.
    Entity open(const std::string& bundle, const std::string& title, std::optional<macos::Rect> frame) {
        korvix::sim::OpenWindowRequest request;
        request.spec.title = title;
        request.spec.frame = frame;
        const macos::WindowId id = desktop.desktop->open_window(pid_of(bundle), request);
        settle();
        return entity_of(id).value_or(Entity{});
    }

    // Focuses every column from the first to the last and reads each window's
    // width on the desktop once it is in view: the titles whose width is not
    // the one they started with (a window opened later: the one its column
    // has), or whose column is not as wide as the window shows.
    std::string squeezed_on_the_way_through() {
        std::string squeezed;
        press(Operation::Focus{Direction::first()});
        const std::size_t tiled =
            ecs::Query<Entity, ecs::With<model::Window>, ecs::Without<model::Unmanaged>>(world()).count();
        for (std::size_t i = 0; i < tiled; ++i) {
            const std::optional<Entity> window = focused();
            if (!window) return "no focused window";
            const std::string name = title(*window);
            const std::int32_t width = layout::width_of(desktop.frame_of(handle(*window).id()));
            const std::int32_t padding = 2 * handle(*window).horizontal_padding();
            const std::int32_t column = model_width(*window);
            const auto known = widths_at_start.find(name);
            const std::int32_t expected = known != widths_at_start.end() ? known->second : column - padding;
            if (width != expected || column != width + padding)
                squeezed += name + " " + std::to_string(width) + " (column " + std::to_string(column) + ", was " +
                            std::to_string(expected) + ")\n";
            press(Operation::Focus{Direction::east()});
        }
        return squeezed;
    }

    // Every tiled window that stands on the display with room for more than a
    // sliver and shows shorter than its column, or narrower than its column
    // cut at the display's right edge.
    std::string cut_short_on_screen() {
        std::string short_ones;
        const layout::Rect display = std::get<1>(*ecs::Query<Entity, model::Display>(world()).first()).bounds;
        for (auto [entity, window, bounds] :
             ecs::Query<Entity, model::Window, model::Bounds, ecs::Without<model::Unmanaged>>(world())) {
            const layout::Rect shown = desktop.frame_of(window->id());
            const std::int32_t room = display.max.x - shown.min.x;
            if (shown.min.x < display.min.x || room <= 100) continue;
            const std::int32_t width = bounds.width - 2 * window->horizontal_padding();
            const std::int32_t height = bounds.height - 2 * window->vertical_padding();
            if (layout::width_of(shown) < std::min(width, room) || layout::width_of(shown) > width ||
                layout::height_of(shown) != height)
                short_ones += window->title().value_or("") + " " + std::to_string(layout::width_of(shown)) + "x" +
                              std::to_string(layout::height_of(shown)) + " at " + std::to_string(shown.min.x) +
                              " (column " + std::to_string(width) + "x" + std::to_string(height) + ")\n";
        }
        return short_ones;
    }
};

korvix::json::Value args(std::initializer_list<std::pair<const char*, const char*>> members) {
    korvix::json::Object object;
    for (const auto& [key, value] : members) object.set(key, std::string(value));
    return object;
}

TEST(ParkedColumnsOnDesktop, EveryWindowComesIntoViewAsWideAsItStarted) {
    ParkedDesk desk;
    EXPECT_EQ(desk.squeezed_on_the_way_through(), "");

    desk.request("set-axis", args({{"axis", "vertical"}}));
    desk.request("save-profile", args({{"id", "tall"}, {"name", "Tall"}}));
    desk.request("set-axis", args({{"axis", "horizontal"}}));
    EXPECT_EQ(desk.squeezed_on_the_way_through(), "") << "after vertical and back";

    desk.request("apply-profile", args({{"id", "tall"}}));
    desk.request("undo", args({}));
    EXPECT_EQ(desk.squeezed_on_the_way_through(), "") << "after a profile and its undo";
}

// A swipe over the parked columns. While the strip moves under the fingers
// and glides on, no window is sent its size: each size costs round trips to
// its application (and a window partly in view, held short at the edge, is
// sized again from off screen), for a place the next frame leaves. Once the
// strip rests, every window on screen shows its column, cut only by the
// display's edge.
TEST(ParkedColumnsOnDesktop, AStripSizesTheWindowsItBroughtIntoViewOnceItRestsFromASwipe) {
    ParkedDesk desk("[options]\nswipe_gesture_fingers = 3\n");
    const Entity strip =
        *ecs::Query<Entity, ecs::With<model::LayoutStrip>, ecs::With<model::ActiveWorkspaceMarker>>(desk.world())
             .first();
    const auto sizes_now = [&] {
        std::map<Entity, std::string> sizes;
        for (auto [entity, window] : ecs::Query<Entity, model::Window>(desk.world())) {
            const layout::Rect shown = desk.desktop.frame_of(window->id());
            sizes[entity] = std::to_string(layout::width_of(shown)) + "x" + std::to_string(layout::height_of(shown));
        }
        return sizes;
    };
    std::map<Entity, std::string> before = sizes_now();
    std::string sized;
    bool came_short = false;
    const auto frame = [&] {
        desk.frames(1, 16ms);
        const std::map<Entity, std::string> now = sizes_now();
        if (desk.world().has<model::Scrolling>(strip)) {
            for (const auto& [window, size] : now)
                if (size != before.at(window))
                    sized += desk.title(window) + " " + before.at(window) + " to " + size + "\n";
            came_short = came_short || !desk.cut_short_on_screen().empty();
        }
        before = now;
    };
    for (const auto& event : korvix::sim::swipe(3, -0.5, 8)) {
        desk.desktop.desktop->inject(event);
        frame();
    }
    for (int i = 0; i < 400 && desk.world().has<model::Scrolling>(strip); ++i) frame();
    ASSERT_FALSE(desk.world().has<model::Scrolling>(strip)) << "the strip came to rest";
    EXPECT_TRUE(came_short) << "the swipe brought a window the edge held short into view";
    EXPECT_EQ(sized, "") << "sized while the strip moved";
    desk.frames(2, 16ms);
    EXPECT_EQ(desk.cut_short_on_screen(), "") << "at rest";
}

// A tiled width rule (the Apps pane's "Preferred size" 60 %) sizes the new
// windows of its application whatever they opened as: one opened 800 points
// wide and one the desktop placed itself both join the strip after the focused
// column, partly past the display's edge, and take 60 % of the usable width,
// in the model and on the desktop once in view.
TEST(ParkedColumnsOnDesktop, ANewWindowAtTheStripsEdgeTakesTheWidthItsRuleGives) {
    ParkedDesk desk;
    desk.request_json("configure", R"({"rules":[{"bundleId":"com.apple.Notes","floating":false,"widthRatio":0.6}]})");
    const std::int32_t wanted = layout::ratio_extent(0.6, desk.usable_width());
    for (const char* existing : {"Shopping", "Ideas", "Travel"}) {
        EXPECT_EQ(desk.model_width(desk.window(existing)), wanted) << existing;
        desk.widths_at_start.erase(existing);  // their column's width from now on
    }
    struct Opened {
        const char* title;
        std::optional<macos::Rect> frame;  // none: the desktop places it
    };
    for (const Opened& opened : {Opened{"Wide", macos::Rect{{200, 150}, {800, 500}}}, Opened{"Placed", std::nullopt}}) {
        const Entity window = desk.open("com.apple.Notes", opened.title, opened.frame);
        ASSERT_TRUE(desk.world().has<model::Window>(window)) << opened.title;
        EXPECT_EQ(desk.model_width(window), wanted) << opened.title;
        EXPECT_EQ(desk.focused(), window) << opened.title;
        EXPECT_EQ(desk.cut_short_on_screen(), "") << "after " << opened.title;
    }
    EXPECT_EQ(desk.squeezed_on_the_way_through(), "");
}

// Undo of layout focus in a three-slot grid puts the windows waiting off
// screen back at their corner with the sizes they had, which the desktop can
// hold there only as slivers: none of it becomes a window's size, and back in
// Scroll every window on screen shows its column's size, cut only by the
// display's edge, through a stack and a walk through the strip.
TEST(ParkedColumnsOnDesktop, UndoOfLayoutFocusLeavesEveryWindowItsSize) {
    ParkedDesk desk;
    desk.request_json("configure", "{}");
    desk.request_json("set-layout", R"({"mode":"grid","slots":3})");
    std::map<Entity, model::Bounds> sizes;
    std::map<Entity, std::string> shown;
    for (auto [entity, bounds, window] : ecs::Query<Entity, model::Bounds, model::Window>(desk.world())) {
        sizes.emplace(entity, bounds);
        shown.emplace(entity, desk.shown_frame(entity));
    }
    desk.request_json("toggle-focus", "{}");
    desk.request_json("undo", "{}");
    for (const auto& [window, size] : sizes) {
        const model::Bounds now = *desk.world().get<model::Bounds>(window);
        EXPECT_EQ(now.width, size.width) << desk.title(window);
        EXPECT_EQ(now.height, size.height) << desk.title(window);
        // Those waiting at the corner too, where a size sent again is cut to a sliver.
        EXPECT_EQ(desk.shown_frame(window), shown.at(window)) << desk.title(window);
    }

    desk.request_json("set-layout", R"({"mode":"scroll"})");
    EXPECT_EQ(desk.cut_short_on_screen(), "") << "back in Scroll";
    desk.press(Operation::Stack{true});
    EXPECT_EQ(desk.cut_short_on_screen(), "") << "after a stack";
    EXPECT_EQ(desk.squeezed_on_the_way_through(), "");
}

// A floating rule for Notes added while the engine runs, as the Apps pane
// sends it: the Notes columns stood parked at the display's right edge (the
// first column focused) or its left edge (the last one focused). Each Notes
// window floats wholly on the display as wide as it started, no two at one
// place, and the focused window stays in view.
TEST(ParkedColumnsOnDesktop, WindowsFloatedByARuleLandOnTheDisplayAtTheirOwnWidth) {
    for (const Direction& focus : {Direction::first(), Direction::last()}) {
        ParkedDesk desk;
        desk.press(Operation::Focus{focus});
        const std::string when = focus == Direction::first() ? "first column focused" : "last column focused";
        const std::optional<Entity> focused = desk.focused();
        ASSERT_TRUE(focused) << when;
        const std::vector<std::string> notes = {"Shopping", "Ideas", "Travel"};
        auto frame_titled = [&](const std::string& title) { return desk.desktop.frame_of(desk.desktop.id_of(title)); };
        const auto display = desk.desktop.desktop->snapshot().displays.front();
        const auto bounds = display.bounds;
        auto on_display = [&](const layout::Rect& frame) {
            return frame.min.x >= bounds.origin.x && frame.max.x <= bounds.origin.x + bounds.size.width &&
                   frame.min.y >= bounds.origin.y + display.menu_bar_height &&
                   frame.max.y <= bounds.origin.y + bounds.size.height;
        };
        std::size_t parked = 0;
        for (const std::string& title : notes) parked += !on_display(frame_titled(title));
        ASSERT_GT(parked, 0u) << when << ": a Notes column stands parked";

        desk.request_json(
            "configure", R"({"rules":[{"bundleId":"com.apple.Notes","floating":true}],"reapplyRules":"com.apple.Notes"})");

        std::vector<layout::Point> origins;
        for (const std::string& title : notes) {
            const layout::Rect frame = frame_titled(title);
            const std::string where = when + ": " + title + " at " + std::to_string(frame.min.x) + ", " +
                                      std::to_string(frame.min.y) + ", " + std::to_string(layout::width_of(frame)) +
                                      " wide";
            EXPECT_TRUE(on_display(frame)) << where;
            EXPECT_EQ(layout::width_of(frame), desk.widths_at_start.at(title)) << where;
            EXPECT_EQ(std::count(origins.begin(), origins.end(), frame.min), 0) << where << ": over another Notes window";
            origins.push_back(frame.min);
            EXPECT_EQ(desk.world().get<model::Unmanaged>(desk.window(title))->reason, model::Unmanaged::Floating)
                << where;
        }
        EXPECT_EQ(desk.focused(), focused) << when;
        EXPECT_TRUE(on_display(frame_titled(desk.title(*focused)))) << when << ": the focused window in view";
    }
}

}  // namespace
}  // namespace korvix_engine::testing
