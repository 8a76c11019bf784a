// The application's menu commands against the engine's own dispatcher: every
// command of the catalog that asks the engine for something becomes a request
// the engine takes, in the form the application sends it (the targeted ones
// with the window the application targets), on a small desktop in a
// scrolling strip.

#include <gtest/gtest.h>

#include <string>

#include "app/core/catalog/command_catalog.h"
#include "app/core/catalog/command_request.h"
#include "ecs/query.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/service/request_dispatch.h"
#include "engine/formats/envelope.h"
#include "sim/world.h"
#include "tests/desktop/engine/assembled_engine.h"

namespace korvix_engine::service {
namespace {

namespace catalog = korvix_app::catalog;

korvix::sim::WorldSpec catalog_request_world() {
    korvix::sim::WorldSpec world = korvix::sim::empty_world();
    korvix::sim::AppSpec app;
    app.bundle_id = "com.example.notes";
    app.name = "Notes";
    for (const char* title : {"One", "Two", "Three"}) {
        korvix::sim::WindowSpec window;
        window.title = title;
        window.frame = platform::macos::Rect{{100, 100}, {500, 400}};
        app.windows.push_back(std::move(window));
    }
    world.apps.push_back(std::move(app));
    return world;
}

TEST(CatalogRequestsOnDesktop, EveryEngineCommandOfTheMenusIsARequestTheEngineTakes) {
    int asked = 0;
    for (const catalog::AppCommand& command : catalog::CommandCatalog::all()) {
        const auto request = catalog::CommandRequest::of(command);
        if (!command.engineAction()) continue;
        SCOPED_TRACE(command.id);
        ASSERT_TRUE(request) << "an engine command without a request";
        ++asked;

        // A fresh desktop for each, so that no command sees what another did.
        korvix_engine::testing::AssembledEngine engine("[options]\n", catalog_request_world());
        engine.run_for(std::chrono::milliseconds(500));
        korvix::json::Object args = request->args;
        if (request->targeted) {
            const auto focused = ecs::Query<ecs::Entity, ecs::With<model::FocusedMarker>>(engine.world()).first();
            ASSERT_TRUE(focused) << "no focused window to target";
            args.set("id", korvix::json::Value(engine.world().get<model::Window>(*focused)->window->id()));
        }
        const korvix::Status taken =
            dispatch_request(engine.world(), formats::Request{1, command.id, request->action, std::move(args)});
        EXPECT_TRUE(taken) << request->action << ": " << (taken ? std::string() : taken.error().message);
        engine.run_for(std::chrono::milliseconds(200));
    }
    EXPECT_EQ(asked, 52);
}

}  // namespace
}  // namespace korvix_engine::service
