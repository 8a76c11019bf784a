#include "engine/ecs/intake/window_spawning.h"

#include <gtest/gtest.h>

#include <chrono>

#include "engine/ecs/tests/clocked_model_app.h"
#include "engine/ecs/tests/fake_windows.h"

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

}  // namespace
}  // namespace korvix_engine::intake
