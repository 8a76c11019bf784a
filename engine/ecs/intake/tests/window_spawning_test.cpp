#include "engine/ecs/intake/window_spawning.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <ostream>
#include <vector>

#include "engine/ecs/session/session_restore.h"
#include "engine/ecs/tests/clocked_model_app.h"
#include "engine/ecs/tests/fake_windows.h"
#include "engine/ecs/window_state/marker_observers.h"

namespace korvix_engine::platform::events {
// Failures show the event as the logs do.
void PrintTo(const WindowSpawned& spawned, std::ostream* out) { *out << to_debug_string(Event(spawned)); }
}  // namespace korvix_engine::platform::events

namespace korvix_engine::intake {
namespace {

using namespace std::chrono_literals;

// A focus report for an id no application produces asks every application once;
// later reports for it are left alone, however late, until the set of such ids
// passes its limit and starts over.
TEST(ResolveUnknownFocus, AnIdNoApplicationProducesIsLookedIntoOnceUntilTheSetStartsOver) {
    testing::ClockedModelApp t;
    t.app.add_systems(ecs::Phase::Update, ecs::system("resolve_unknown_focus", resolve_unknown_focus));
    const auto& application =
        static_cast<const testing::FakeApplication&>(*t.world().get<model::Application>(t.application)->application);
    auto report = [&](std::int32_t id) { t.event(platform::events::WindowFocused{id}); };

    report(77);
    t.frame();
    EXPECT_EQ(application.window_list_reads, 1);
    report(77);
    t.frame(10s);
    EXPECT_EQ(application.window_list_reads, 1) << "not asked again, however late";

    for (std::int32_t id = 1000; id <= 2000; ++id) report(id);  // 1,001 more: the set passes 1,000
    t.frame();
    report(77);
    t.frame();
    EXPECT_EQ(application.window_list_reads, 1 + 1001 + 1) << "the set started over";
}

// Every window entity made is announced on the Event queue as WindowSpawned,
// with what the window and its application give; a text the window will not
// give is absent, and a window already in the model is not announced again.
TEST(SpawnWindowTrigger, EachWindowMadeIsAnnouncedAsWindowSpawned) {
    testing::ClockedModelApp t;
    t.model.display(1, testing::frame_of(0, 0, 1600, 1000), true, 25);
    t.app.add_observer("spawn_window_trigger", spawn_window_trigger);
    t.app.add_observer("requeue_event_trigger", window_state::forward_event_trigger);
    std::vector<platform::events::WindowSpawned> announced;
    t.app.add_systems(ecs::Phase::Update,
                      ecs::system("record_spawned", [&](ecs::MessageReader<platform::Event> events) {
                          for (const platform::Event& event : events.read())
                              if (const auto* spawned = event.get_if<platform::events::WindowSpawned>())
                                  announced.push_back(*spawned);
                      }));
    auto facts = std::make_shared<testing::WindowFacts>();
    facts->id = 9;
    facts->frame = testing::frame_of(680, 420, 560, 480);
    facts->actual = facts->frame;
    facts->title = "Ideas";
    facts->subrole = std::nullopt;
    auto spawn = [&] {
        model::SpawnWindows windows;
        windows.windows.push_back(std::make_unique<testing::FakeWindow>(facts));
        t.world().trigger(std::move(windows));
        t.frame();
        t.frame();
    };

    spawn();
    const std::vector<platform::events::WindowSpawned> expected = {
        {9, 100, "app", "com.example.app", "Ideas", "AXWindow", std::nullopt, {{680, 420}, {560, 480}}, false, true}};
    EXPECT_EQ(announced, expected);
    spawn();
    EXPECT_EQ(announced, expected) << "already in the model";
}

}  // namespace
}  // namespace korvix_engine::intake
