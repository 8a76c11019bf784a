// Widths the session restore leaves on windows are applied once: the column
// width on a horizontal strip, only the ratio and preferred width on a vertical one.

#include <gtest/gtest.h>

#include "ecs/app.h"
#include "ecs/schedule.h"
#include "engine/ecs/session/restored_widths.h"
#include "engine/ecs/tests/model_fixture.h"

namespace korvix_engine::session {
namespace {

using namespace model;
using testing::frame_of;

// Three windows cover the three cases: in a horizontal strip, in a vertical strip and in no strip.
// All start 400 wide and get the same marker, so a difference in the result comes from where the
// window stands.
TEST(ApplyRestoredWidths, TheWidthIsAppliedOnceAndTheMarkerGoes) {
    ecs::App app;
    app.add_plugin(ecs::MinimalPlugins{std::make_shared<ecs::ManualClock>(), 1});
    app.add_systems(ecs::Phase::Update, ecs::system("apply_restored_widths", apply_restored_widths));
    testing::ModelBuilder model{app.world()};
    Entity display = model.display(1, frame_of(0, 0, 1000, 800), true);
    Entity owner = model.application(5);
    auto [tiled, tiled_facts] = model.window(owner, 1, frame_of(0, 0, 400, 600));
    auto [stacked, stacked_facts] = model.window(owner, 2, frame_of(0, 0, 400, 600));
    auto [loose, loose_facts] = model.window(owner, 3, frame_of(0, 0, 400, 600));
    model.strip(display, 7, 0, {layout::StripColumn::single(tiled)}, true);
    Entity vertical = model.strip(display, 8, 0, {layout::StripColumn::single(stacked)});
    // The axis is changed before the update, since the system looks at the strip while it runs.
    app.world().get_mut<LayoutStrip>(vertical)->axis = core::LayoutAxis::Vertical;
    // The two values agree: 0.5 of the display's width of 1000 is 500.
    for (Entity w : {tiled, stacked, loose}) app.world().insert(w, RestoredWidth{0.5, 500});

    app.update();
    for (Entity w : {tiled, stacked, loose}) {
        EXPECT_FALSE(app.world().has<RestoredWidth>(w));
        // The ratio is taken over in all three cases; only the frame below depends on the axis.
        EXPECT_EQ(app.world().get<WidthRatio>(w)->ratio, 0.5);
    }
    EXPECT_EQ(app.world().get<Bounds>(tiled)->width, 500);
    EXPECT_EQ(app.world().get<Bounds>(stacked)->width, 400) << "a vertical strip keeps the frame";
    EXPECT_EQ(app.world().get<Bounds>(loose)->width, 500) << "in no strip counts as horizontal";
}

}  // namespace
}  // namespace korvix_engine::session
