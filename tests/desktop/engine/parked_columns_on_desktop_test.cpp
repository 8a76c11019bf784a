// Columns parked off the display keep the width the layout gave them: the
// desktop holds a parked window's size short at the display's edge, and that
// clamp never becomes the column's width. Each window, focused and scrolled
// into view, shows on the desktop as wide as it started.

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>

#include "ecs/query.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/model/resources.h"
#include "engine/types/command.h"
#include "tests/desktop/engine/assembled_engine.h"

namespace korvix_engine::testing {
namespace {

using namespace std::chrono_literals;
using model::Entity;
using types::Command;
using types::Direction;
using types::Operation;

struct ParkedDesk : AssembledEngine {
    service::RequestSender requests = with_requests();
    std::map<std::string, std::int32_t> widths_at_start;

    ParkedDesk() {
        for (const auto& window : desktop.desktop->snapshot().windows)
            widths_at_start[window.title] = std::int32_t(window.frame.size.width);
        settle();
    }
    service::RequestSender with_requests() {
        auto [sender, receiver] = service::make_request_channel();
        service::ServiceState state{std::move(receiver)};
        state.config_path = desktop.folder / "engine-config.json";
        app->insert_resource(std::move(state));
        return std::move(sender);
    }
    void settle() { frames(60, 20ms); }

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
    std::string title(Entity window) { return world().get<model::Window>(window)->window->title().value_or(""); }

    // Focuses every column from the first to the last and reads each window's
    // width on the desktop once it is in view: the titles whose width is not
    // the one they started with.
    std::string squeezed_on_the_way_through() {
        std::string squeezed;
        press(Operation::Focus{Direction::first()});
        for (std::size_t i = 0; i < widths_at_start.size(); ++i) {
            const std::optional<Entity> window = focused();
            if (!window) return "no focused window";
            const std::string name = title(*window);
            const std::int32_t width = layout::width_of(desktop.frame_of(world().get<model::Window>(*window)->window->id()));
            const std::int32_t model_width = world().get<model::Bounds>(*window)->width;
            if (width != widths_at_start.at(name) || model_width != width)
                squeezed += name + " " + std::to_string(width) + " (model " + std::to_string(model_width) + ", was " +
                            std::to_string(widths_at_start.at(name)) + ")\n";
            press(Operation::Focus{Direction::east()});
        }
        return squeezed;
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

}  // namespace
}  // namespace korvix_engine::testing
