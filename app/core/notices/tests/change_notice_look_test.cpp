/*
 * Checks the look derived from a change event, namely its tint and its spoken sentence, and the
 * panel size derived from a content width.
 */
#include "app/core/notices/change_notice_look.h"

#include <gtest/gtest.h>

#include <limits>

namespace korvix_app::notices {
namespace {

using Event = ChangeHUDEvent;
using Tint = ChangeNoticeLook::Tint;

TEST(ChangeNoticeLook, TintsByKindOfChange) {
    struct Case {
        Event event;
        Tint tint;
    };
    // The two desks show that the tint depends on the payload as well as the kind: 3 of 3 is
    // brand, 2 of 3 is caution.
    const Case cases[] = {
        {{Event::Desk{3, 3, {}}, std::nullopt}, Tint::brand},
        {{Event::Desk{2, 3, {"Mail"}}, std::nullopt}, Tint::caution},
        {{Event::Notice{engine_link::EngineNotice::Code::columnFull}, std::nullopt}, Tint::caution},
        {{Event::Paused{}, std::nullopt}, Tint::muted},
        {{Event::Off{}, std::nullopt}, Tint::muted},
        {{Event::Resumed{}, Event::DockNote::changed}, Tint::brand},
        {{Event::Profile{"Work"}, std::nullopt}, Tint::brand},
        {{Event::FeedbackSent{}, std::nullopt}, Tint::brand},
    };
    for (const Case& c : cases) EXPECT_EQ(ChangeNoticeLook::tint(c.event), c.tint) << c.event.title();
}

TEST(ChangeNoticeLook, SpeaksTheTitleThenTheDetail) {
    EXPECT_EQ(ChangeNoticeLook::spoken({Event::Paused{}, std::nullopt}), "Paused");
    // A dock note reaches the sentence through the event's detail; without a detail there is no
    // trailing full stop.
    EXPECT_EQ(ChangeNoticeLook::spoken({Event::Paused{}, Event::DockNote::restored}), "Paused. Dock restored");
    EXPECT_EQ(ChangeNoticeLook::spoken({Event::Desk{1, 2, {"Mail"}}, std::nullopt}),
              "Desk: 1 of 2 placed. Missing: Mail");
}

TEST(ChangeNoticeLook, PanelWidthIsRoundedUpAndKeptBetweenItsBounds) {
    // 200.1 rounds up to 201, 0 is raised to 140 and 900 is cut to 480. NaN must come out as the
    // maximum, because a NaN width would not even equal itself.
    const std::pair<double, double> cases[] = {
        {0, 140}, {139.2, 140}, {200.1, 201}, {480, 480}, {900, 480}, {std::numeric_limits<double>::quiet_NaN(), 480},
    };
    for (auto [content, width] : cases) {
        EXPECT_EQ(ChangeNoticeLook::panelSize(content), (geometry::Size{width, 44})) << content;
    }
}

}  // namespace
}  // namespace korvix_app::notices
