// The Dock's values: tiles as property lists, the snapshot's JSON form, the
// system store over a preference domain, and the edge decision.

#include <gtest/gtest.h>

#include "app/core/coding/base64.h"
#include "app/core/dock/dock_edge_plan.h"
#include "app/core/dock/dock_error.h"
#include "app/core/dock/dock_snapshot.h"
#include "app/core/dock/dock_store.h"
#include "app/core/dock/property_list.h"
#include "base/json/reader.h"
#include "base/json/writer.h"

namespace korvix_app::dock {
namespace {

namespace json = korvix::json;

// Dereferences the parse result unchecked, so the text must be valid JSON; the callers pass
// literals only.
json::Value parsed(std::string_view text) { return *json::parse_value(text); }

TEST(PropertyList, RoundTripsEveryKindItHolds) {
    // The sample covers a negative number, a fraction, both booleans, markup characters, empty and
    // nested containers and a non-ASCII letter. 18446744073709551615 is the largest unsigned
    // 64-bit value, so it would not survive a detour through a signed integer or a double.
    const json::Value value = parsed(
        R"({"a":[1,-2,2.5,true,false,"x & <y>"],"b":{},"c":[],"d":{"nested":{"deep":"é"}},"big":18446744073709551615})");
    const auto xml = xmlPropertyList(value);
    ASSERT_TRUE(xml);
    // Looks at the escaped text itself, because the round trip below only shows that writer and
    // reader agree with each other.
    EXPECT_NE(xml->find("<string>x &amp; &lt;y&gt;</string>"), std::string::npos);
    EXPECT_EQ(readXmlPropertyList(*xml), value);
    // A null has no property-list form, and one nested in an array makes the whole conversion fail
    // instead of being dropped.
    EXPECT_FALSE(xmlPropertyList(parsed(R"({"a":[null]})")));
    // In order: empty input, no markup, a key without a value, a value without a key, an element
    // kind that is not held, an integer with trailing text, two root values and a wrong root
    // element.
    for (std::string_view bad : {"", "not xml", "<plist><dict><key>a</key></dict></plist>",
                                 "<plist><dict><string>no key</string></dict></plist>",
                                 "<plist><data>AAAA</data></plist>", "<plist><integer>1x</integer></plist>",
                                 "<plist><true/><false/></plist>", "<html><true/></html>"}) {
        EXPECT_FALSE(readXmlPropertyList(bad)) << bad;
    }
}

TEST(DockTile, ApplicationTileAndIdentifiers) {
    const DockTile tile = DockTile::app("com.apple.Safari", "/Applications/My Safari.app", "Safari");
    const auto plist = tile.plist();
    ASSERT_TRUE(plist);
    const json::Value* data = plist->as_object().find("tile-data");
    ASSERT_NE(data, nullptr);
    // Comparing the compact text pins the URL form as well as the values: the space in the path
    // becomes %20 and a slash is added after ".app".
    EXPECT_EQ(json::to_compact(*data),
              R"({"bundle-identifier":"com.apple.Safari","file-data":{"_CFURLString":)"
              R"("file:///Applications/My%20Safari.app/","_CFURLStringType":15},"file-label":"Safari","file-type":41})");
    EXPECT_EQ(tile.bundleIdentifier(), "com.apple.Safari");

    // A spacer is a valid property list that has no bundle identifier, whereas the tile after it
    // holds text that is no property list at all.
    const DockTile spacer = *DockTile::fromPlist(parsed(R"({"tile-type":"spacer-tile","tile-data":{}})"));
    const DockTile broken{"garbage"};
    const DockSnapshot snapshot{std::vector<DockTile>{tile, spacer, broken, tile}, std::nullopt, std::nullopt,
                                std::nullopt, DockEdge::left};
    // Both of those tiles are passed over, while order and duplicates are kept: four tiles give
    // the same identifier twice.
    EXPECT_EQ(snapshot.appIdentifiers(), (std::vector<std::string>{"com.apple.Safari", "com.apple.Safari"}));
    // A tile can be built from any text; the failure shows only when its property list is asked
    // for.
    EXPECT_FALSE(broken.plist());
    EXPECT_FALSE(snapshot.withoutEdge().orientation);
    EXPECT_TRUE(DockSnapshot{}.appIdentifiers().empty());
}

TEST(DockSnapshot, JsonForm) {
    // Absent fields are left out of the JSON, not written as null.
    EXPECT_EQ(json::to_compact(DockSnapshot{}.encode()), "{}");
    // The empty list of others must stay distinct from an absent one, so it has to appear as
    // "others":[] in the text and come back as an empty list.
    const DockSnapshot full{std::vector<DockTile>{DockTile{"<plist/>"}}, std::vector<DockTile>{}, 48.5, true,
                            DockEdge::right};
    const std::string text = json::to_compact(full.encode());
    EXPECT_EQ(text, R"({"apps":[{"data":")" + coding::base64Encoded("<plist/>") +
                        R"("}],"autoHide":true,"orientation":"right","others":[],"tileSize":48.5})");
    auto document = coding::parseDocument(text);
    ASSERT_TRUE(document);
    EXPECT_EQ(*DockSnapshot::decode(*document), full);
    // One bad field rejects the whole snapshot: text that is not base64, an unknown edge, a number
    // given as a string, or a tile without its data.
    for (std::string_view bad : {R"({"apps":[{"data":"not base64!"}]})", R"({"orientation":"top"})",
                                 R"({"tileSize":"48"})", R"({"apps":[{}]})"}) {
        EXPECT_FALSE(DockSnapshot::decode(*coding::parseDocument(bad))) << bad;
    }
}

TEST(DockError, TextsCarryTheTypographicApostrophe) {
    EXPECT_EQ(englishDescription(DockError::cannotRead), "Korvix could not read your Dock, so the Dock was not changed.");
    EXPECT_NE(englishDescription(DockError::empty).find("profile\u2019s"), std::string_view::npos);
}

struct SystemStoreFixture : ::testing::Test {
    // Declared before the store because members are initialised in declaration order and the store
    // is built from it.
    preferences::MemoryPreferenceDomains domains;
    std::vector<std::vector<std::string>> runs;
    // What the stubbed tool returns on its next run. The lambda reads it at call time, so a test
    // can change it between restarts.
    DockToolRun nextRun{0, "", false};
    SystemDockStore store{domains, DockMachine{
                                       [this](std::string_view path, const std::vector<std::string>& arguments,
                                              std::int64_t timeoutMs) {
                                           // These expectations sit inside the stub, so each
                                           // restart a test makes checks the tool's path and its
                                           // time-out.
                                           EXPECT_EQ(path, "/usr/bin/killall");
                                           EXPECT_EQ(timeoutMs, SystemDockStore::restartTimeoutMs);
                                           runs.push_back(arguments);
                                           return nextRun;
                                       },
                                       [](std::string_view id) -> std::optional<std::string> {
                                           // The name holds ".app" in the middle as well as at the
                                           // end, to show that only the ending is cut off. The
                                           // stub below drops the 14 characters of
                                           // "/Applications/", leaving "My.apps Tool.app".
                                           if (id == "com.tool") return "/Applications/My.apps Tool.app";
                                           return std::nullopt;
                                       },
                                       [](std::string_view path) { return std::string(path.substr(14)); }}};
};

TEST_F(SystemStoreFixture, ReadsWhatTheDomainHolds) {
    domains.set("com.apple.dock", "persistent-apps", parsed(R"([{"tile-data":{"bundle-identifier":"a"}},null])"));
    // A string is not taken as a number, so the tile size reads as absent, while the integer 1
    // below does count as true for autohide. Unlike decoding a snapshot from JSON, a value that
    // does not fit leaves only its own field empty.
    domains.set("com.apple.dock", "tilesize", "48");
    domains.set("com.apple.dock", "autohide", 1);
    domains.set("com.apple.dock", "orientation", "top");
    auto snapshot = store.read();
    ASSERT_TRUE(snapshot);
    ASSERT_TRUE(snapshot->apps);
    EXPECT_EQ(snapshot->apps->size(), 1u);  // the element with no property-list form is skipped
    EXPECT_EQ(snapshot->appIdentifiers(), std::vector<std::string>{"a"});
    EXPECT_FALSE(snapshot->others);
    EXPECT_FALSE(snapshot->tileSize);
    EXPECT_EQ(snapshot->autoHide, true);
    EXPECT_FALSE(snapshot->orientation);
}

TEST_F(SystemStoreFixture, WritesNeverMoveTheEdge) {
    domains.set("com.apple.dock", "orientation", "right");
    // Set beforehand so that its removal by the write can be seen; the snapshot written below has
    // no apps.
    domains.set("com.apple.dock", "persistent-apps", parsed("[]"));
    DockSnapshot snapshot;
    snapshot.others = std::vector<DockTile>{*DockTile::fromPlist(parsed(R"({"tile-type":"directory-tile"})"))};
    snapshot.tileSize = 40;
    // Asks for another edge than the domain holds; the write has to ignore it and leave "right" in
    // place.
    snapshot.orientation = DockEdge::left;
    ASSERT_TRUE(store.write(snapshot));
    // Here the key comes first and the domain second, the reverse of the order that set takes.
    EXPECT_FALSE(domains.copyValue("persistent-apps", "com.apple.dock"));  // absent removes the key
    EXPECT_EQ(domains.copyValue("persistent-others", "com.apple.dock"), parsed(R"([{"tile-type":"directory-tile"}])"));
    EXPECT_EQ(domains.copyValue("tilesize", "com.apple.dock"), json::Value(40.0));
    EXPECT_EQ(domains.copyValue("orientation", "com.apple.dock"), json::Value("right"));

    ASSERT_TRUE(store.writeOrientation(DockEdge::left));
    EXPECT_EQ(domains.copyValue("orientation", "com.apple.dock"), json::Value("left"));
    // No edge means removing the key, not storing an empty value.
    ASSERT_TRUE(store.writeOrientation(std::nullopt));
    EXPECT_FALSE(domains.copyValue("orientation", "com.apple.dock"));

    // From here on synchronising fails, and both ways of writing must report that as the same
    // error.
    domains.setSynchronizeFails(true);
    EXPECT_EQ(store.write(snapshot).error(), DockError::cannotWrite);
    EXPECT_EQ(store.writeOrientation(DockEdge::left).error(), DockError::cannotWrite);
}

TEST_F(SystemStoreFixture, RestartAndApplications) {
    EXPECT_TRUE(store.restartDock());
    EXPECT_EQ(runs, (std::vector<std::vector<std::string>>{{"Dock"}}));
    // A non-zero exit status, a run that has no status at all, and a status of 9 with the flag set
    // all end in the same error.
    for (DockToolRun failed : {DockToolRun{1, "", false}, DockToolRun{std::nullopt, "no such file", false},
                               DockToolRun{9, "", true}}) {
        nextRun = failed;
        EXPECT_EQ(store.restartDock().error(), DockError::cannotRestart);
    }
    EXPECT_EQ(store.application("com.tool"), (DockApplication{"/Applications/My.apps Tool.app", "My.apps Tool"}));
    EXPECT_FALSE(store.application("com.none"));
    EXPECT_EQ(withoutAppExtension("Notes"), "Notes");
    // The extension is removed once, not repeatedly, and text without it comes back unchanged.
    EXPECT_EQ(withoutAppExtension(".app.app"), ".app");
}

TEST(InertDockStore, KeepsItsEdgeAndCountsRestarts) {
    InertDockStore store(DockSnapshot{std::nullopt, std::nullopt, std::nullopt, std::nullopt, DockEdge::right});
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(store.restartDock());
    EXPECT_EQ(store.restarts(), 3);
    ASSERT_TRUE(store.write(DockSnapshot{std::nullopt, std::nullopt, 30.0, false, DockEdge::left}));
    // Everything written is taken over except the edge, which stays right although the write said
    // left.
    EXPECT_EQ(*store.read(), (DockSnapshot{std::nullopt, std::nullopt, 30.0, false, DockEdge::right}));
    EXPECT_FALSE(store.application("com.apple.Safari"));
}

TEST(DockEdgePlan, Decisions) {
    using Want = DockEdgePlan::Want;
    struct Case {
        bool running, paused, moveDock, vertical;
        Want want;
    };
    // The first row shows that an engine that is not running wins over a pause. Paused leaves the
    // Dock as it is even on a vertical display, and left needs running, not paused, moving
    // switched on and a vertical display together.
    for (const Case& c : std::vector<Case>{{false, true, true, true, Want::original},
                                           {true, false, false, true, Want::original},
                                           {true, true, true, true, Want::leave},
                                           {true, false, true, true, Want::left},
                                           {true, false, true, false, Want::original}}) {
        EXPECT_EQ(DockEdgePlan::want(c.running, c.paused, c.moveDock, c.vertical), c.want);
    }
    // Having no state at all counts like an engine that is not running.
    EXPECT_EQ(DockEdgePlan::want(nullptr, true), Want::original);

    engine_link::EngineState state;
    state.running = true;
    state.axis = "vertical";
    EXPECT_TRUE(DockEdgePlan::mainDisplayIsVertical(state));
    // With no displays listed, the state's own axis and layout mode decide; under grid a vertical
    // axis does not count.
    state.layoutMode = settings::LayoutMode::grid;
    EXPECT_FALSE(DockEdgePlan::mainDisplayIsVertical(state));
    state.layoutMode.reset();

    // The display at the origin is listed second, so picking the first entry would give horizontal
    // and fail the check.
    engine_link::EngineState::Display side, origin;
    side.x = 1920;
    side.enabled = true;
    side.axis = "horizontal";
    origin.x = 0;
    origin.enabled = true;
    origin.axis = "vertical";
    state.displays = {side, origin};
    EXPECT_TRUE(DockEdgePlan::mainDisplayIsVertical(state));
    state.displays[1].x.reset();  // absent coordinates lie at the origin too
    EXPECT_TRUE(DockEdgePlan::mainDisplayIsVertical(state));
    // A disabled display is not taken as the main one. The state's own axis is still vertical
    // here, so the false result shows that it does not stand in once displays are listed.
    state.displays[1].enabled = false;
    EXPECT_FALSE(DockEdgePlan::mainDisplayIsVertical(state));
    state.displays[1].enabled = true;
    // The display's own layout mode counts as well: with columns, its vertical axis no longer
    // makes it vertical.
    state.displays[1].layoutMode = settings::LayoutMode::columns;
    EXPECT_FALSE(DockEdgePlan::mainDisplayIsVertical(state));
    state.displays[1].layoutMode.reset();
    state.layoutMode = settings::LayoutMode::grid;  // inherited from the state
    EXPECT_FALSE(DockEdgePlan::mainDisplayIsVertical(state));
}

}  // namespace
}  // namespace korvix_app::dock
