/*
 * Checks how a configuration reported by the engine is folded into the one the application kept.
 * Each test builds a kept configuration, adjusts a common engine report, folds the two with
 * appConfiguration and compares the outcome. Together they cover which side wins for each setting,
 * how rules find their earlier ids, and how shortcuts are merged. The last test closes the circle
 * by building the report from the document the application sends and expecting the kept
 * configuration back unchanged.
 */
#include <gtest/gtest.h>

#include "app/core/engine_link/engine_configuration.h"
#include "app/core/engine_link/engine_document.h"

namespace korvix_app::engine_link {
namespace {

using settings::AppConfiguration;
using settings::ShortcutBinding;
using settings::WindowRule;

// Each rule gets a fresh random id, so an equal id after folding can only have been carried over
// from the kept rule.
WindowRule rule(std::string bundle, std::optional<std::string> title = std::nullopt) {
    WindowRule r;
    r.id = ids::Uuid::random();
    r.bundleIdentifier = std::move(bundle);
    r.preferredWidth = 0.5;
    r.titleRegex = std::move(title);
    return r;
}

// The common report sets just these fields; the others stay at their defaults, and each test fills
// in what it is about.
EngineConfiguration reported() {
    EngineConfiguration e;
    e.axis = settings::LayoutAxis::vertical;
    e.gap = 20;
    e.animationMs = 250;
    e.borderEnabled = true;
    e.displayAxes = {{"1", settings::LayoutAxis::vertical}};
    return e;
}

TEST(EngineConfigurationFold, TheEnginesValuesWinAndWhatItDoesNotReportIsKept) {
    AppConfiguration kept;
    kept.layoutMode = settings::LayoutMode::grid;
    kept.layoutSlots = 2;
    kept.centerMode = settings::CenterMode::always;
    kept.workspaceAxes = {{"1:2", settings::LayoutAxis::vertical}};
    kept.enabledDisplays = {{"2", false}};
    kept.dragModifier = settings::DragModifier::controlOption;

    EngineConfiguration e = reported();
    e.enabledDisplays = {1};
    // A modifier name that cannot be read leaves the kept controlOption in place; the readable
    // name further down replaces it.
    e.dragModifier = "bogus";
    AppConfiguration folded = e.appConfiguration(kept);
    EXPECT_EQ(folded.axis, settings::LayoutAxis::vertical);
    EXPECT_EQ(folded.gap, 20);
    EXPECT_EQ(folded.animationMilliseconds, 250);
    EXPECT_TRUE(folded.focusBorder);
    EXPECT_EQ(folded.layoutMode, settings::LayoutMode::strip) << "absent: the strip";
    EXPECT_EQ(folded.layoutSlots, 4);
    EXPECT_EQ(folded.centerMode, settings::CenterMode::always);
    EXPECT_EQ(folded.workspaceAxes, kept.workspaceAxes);
    EXPECT_EQ(folded.enabledDisplays, kept.enabledDisplays) << "the engine's display list is not folded back";
    EXPECT_EQ(folded.dragModifier, settings::DragModifier::controlOption);

    e.dragModifier = "altCmd";
    EXPECT_EQ(e.appConfiguration(kept).dragModifier, settings::DragModifier::optionCommand);
}

TEST(EngineConfigurationFold, ReducedMotionKeepsTheUsersAnimationTime) {
    AppConfiguration kept;
    kept.animationMilliseconds = 180;
    kept.reducedMotion = true;
    EngineConfiguration e = reported();
    e.reducedMotion = true;
    e.animationMs = 0;  // what the engine is sent and reports under reduced motion
    AppConfiguration folded = e.appConfiguration(kept);
    EXPECT_TRUE(folded.reducedMotion);
    EXPECT_EQ(folded.animationMilliseconds, 180);
}

TEST(EngineConfigurationFold, RulesKeepTheirIdsByApplicationAndTitlePattern) {
    AppConfiguration kept;
    // The third rule has no counterpart in the report, so it must vanish from the result and its
    // id must not be handed to another rule.
    kept.rules = {rule("com.mail"), rule("com.mail", "Inbox"), rule("com.gone")};
    EngineConfiguration e = reported();
    // The first two match kept rules by application and title. "Sent" matches none, and the last
    // repeats the first one's application without a title, after that kept id has been taken.
    e.rules = {{"com.mail", true}, {"com.mail", false, 0.7, {}, {}, {}, std::string("Inbox")},
               {"com.mail", false, 0.4, {}, {}, {}, std::string("Sent")}, {"com.mail", false}};
    const auto folded = e.appConfiguration(kept).rules;
    ASSERT_EQ(folded.size(), 4u);
    EXPECT_EQ(folded[0].id, kept.rules[0].id);
    EXPECT_TRUE(folded[0].floating);
    // The kept rule's 0.5 is not carried over; a rule reported without a width comes back with
    // 0.6.
    EXPECT_EQ(folded[0].preferredWidth, 0.6) << "a floating rule reports no width";
    EXPECT_EQ(folded[1].id, kept.rules[1].id);
    EXPECT_EQ(folded[1].preferredWidth, 0.7);
    EXPECT_NE(folded[2].id, kept.rules[1].id) << "another title pattern is another rule";
    EXPECT_NE(folded[3].id, folded[0].id) << "two rules never share an id";
    EXPECT_NE(folded[3].id, kept.rules[2].id);
}

TEST(EngineConfigurationFold, ShortcutsKeepTheirOrderAndChordsTheEngineDoesNotReport) {
    AppConfiguration kept;
    kept.shortcuts = {{"stack", "ctrl+alt+s"}, {"focus-left", "ctrl+alt+h"}, {"focus-right", "ctrl+alt+l"}};
    EngineConfiguration e = reported();
    // "focus-right" is left out of the report and keeps its chord, while "stack" is reported with
    // no chords and is cleared.
    e.shortcuts = {{"focus-left", {{"ctrl + alt + shift - h", "alt - j"}}},
                   {"zoom", {{"ctrl - z"}}},
                   {"center", {{}}},
                   {"stack", {{}}}};
    const auto folded = e.appConfiguration(kept).shortcuts;
    // Kept actions come first in their kept order, then the new ones by name, so "center" precedes
    // "zoom" although the report lists it later.
    const std::vector<ShortcutBinding> expected = {{"stack", ""},
                                                   {"focus-left", "ctrl+alt+shift+h;alt+j"},
                                                   {"focus-right", "ctrl+alt+l"},
                                                   {"center", ""},
                                                   {"zoom", "ctrl+z"}};
    EXPECT_EQ(folded, expected);
}

TEST(EngineConfigurationFold, TheDocumentSentFoldsBackToTheSameConfiguration) {
    AppConfiguration kept;
    kept.rules = {rule("com.mail"), rule("com.notes", "x")};
    kept.gap = 16;
    kept.displayLayouts = {{"1", {settings::LayoutMode::columns, 3}}};
    // What the engine would report after reading the document it was sent.
    const auto document = engineDictionary(kept, {1});
    EngineConfiguration e = reported();
    e.axis = kept.axis;
    // The document holds whole numbers for the gap, so the round trip is exact only because 16 has
    // no fraction to lose.
    e.gap = document.find("gap")->as_double();
    e.animationMs = document.find("animationMs")->as_double();
    e.borderEnabled = kept.focusBorder;
    e.modifierScroll = kept.modifierScroll;
    e.layoutMode = kept.layoutMode;
    e.layoutSlots = kept.layoutSlots;
    e.displayLayouts = kept.displayLayouts;
    // The common report gives display 1 a vertical axis, which the kept configuration does not
    // set, so it has to be cleared here.
    e.displayAxes = {};
    // Reported rules carry no id, so the final comparison also proves that ids are found again by
    // application and title.
    for (const auto& r : kept.rules) e.rules.push_back({r.bundleIdentifier, r.floating, r.preferredWidth, {}, {}, {}, r.titleRegex});
    for (const auto& b : kept.shortcuts) {
        EngineConfiguration::Bindings values;
        // Chords are put into the engine's notation here, and folding has to turn them back into
        // the application's.
        for (const auto& chord : b.chords()) values.values.push_back(engineChord(chord));
        e.shortcuts[b.action] = values;
    }
    EXPECT_EQ(e.appConfiguration(kept), kept);
}

}  // namespace
}  // namespace korvix_app::engine_link
