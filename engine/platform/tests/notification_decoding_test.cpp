// Decoding the system's notifications into events: window-server connection
// notifications, display reconfiguration flags and Mission Control names.

#include <gtest/gtest.h>

#include <cstring>

#include "engine/platform/display_handler.h"
#include "engine/platform/mission_control_handler.h"
#include "engine/platform/notify_handler.h"

namespace korvix_engine::platform {
namespace {

// Lays out the bytes as the decoder reads them: the Space id in bytes 0 to 7, then the window id,
// if given, in bytes 8 to 11. Both are in the machine's own byte order. Leaving out the window
// gives an 8-byte payload, which is how the cases below present a notification that is too short
// for a window id.
std::vector<std::uint8_t> payload(std::uint64_t space, std::optional<std::int32_t> window = std::nullopt) {
    std::vector<std::uint8_t> bytes(8);
    std::memcpy(bytes.data(), &space, 8);
    if (window) {
        bytes.resize(12);
        std::memcpy(bytes.data() + 8, &*window, 4);
    }
    return bytes;
}

TEST(NotifyDecoding, SpaceAndWindowNotificationsBecomeEventsOnlyWithEnoughData) {
    // Space 7 is a user Space, 8 a full-screen one.
    const notify::SpaceTypeLookup space_type = [](SpaceId space) { return space == 7 ? 0 : 4; };
    // A case may expect an event, a log line, both or neither. No event is std::nullopt and no log
    // line is an empty string. Type 1326 with 8 bytes yields neither because the window id is
    // absent, and so does 1328 with 3 bytes, too few for a Space id. Creating Space 8 yields just
    // a log line, since the lookup gives it type 4 and not 0.
    const struct {
        std::uint32_t type;
        std::vector<std::uint8_t> data;
        std::optional<Event> event;
        std::string log;
    } cases[] = {
        {1326, payload(7, 42), events::WindowDestroyed{42, WindowDestroySource::SpaceNotification},
         "SpaceWindowDestroyed space = 7, window_id = 42"},
        {1326, payload(7), std::nullopt, ""},
        {1327, payload(7), events::SpaceCreated{7}, ""},
        {1327, payload(8), std::nullopt, "SpaceCreated space = 8, space_type = 4"},
        {1329, payload(7), std::nullopt, "SpaceChanged space = 7, space_type = 0"},
        {1328, payload(8), events::SpaceDestroyed{8}, ""},
        {1328, {1, 2, 3}, std::nullopt, ""},
        {1325, {5, 0, 0, 0}, std::nullopt, "WindowMovedToSpace window_id = Some(5)"},
        {811, {}, std::nullopt, "WindowBoundsChanged window_id = None"},
        {1400, {9}, std::nullopt, "Unhandled event DisplayAdded: Some([9])"},
        {1700, {}, std::nullopt, "Unhandled event SessionChanged: None"},
        {999, {1}, std::nullopt, "Unknown event received: 999"},
    };
    // The type number is printed on failure, but several types occur more than once, so the
    // compared values tell those cases apart.
    for (const auto& c : cases) {
        const auto outcome = notify::decode_notification(c.type, c.data, space_type);
        EXPECT_EQ(outcome.event, c.event) << c.type;
        EXPECT_EQ(outcome.log_line, c.log) << c.type;
    }
}

// Flags are tested in the order 0x10, 0x20, 0x2, 0x1000, and the first one set decides. For
// example 0x20 | 0x2 is a removal although the move bit is set as well. Without any of these four
// bits, the result is DisplayConfigured, as for 0x0 and 0x8. The display id 3 is carried into the
// event unchanged.
TEST(DisplayFlags, TheFirstFlagInPriorityOrderChoosesTheEvent) {
    const struct {
        std::uint32_t flags;
        Event event;
    } cases[] = {
        {0x10 | 0x2, events::DisplayAdded{3}},
        {0x10 | 0x20, events::DisplayAdded{3}},
        {0x20 | 0x2, events::DisplayRemoved{3}},
        {0x2 | 0x1000, events::DisplayMoved{3}},
        {0x1000, events::DisplayResized{3}},
        {0x1, events::DisplayConfigured{3}},
        {0x0, events::DisplayConfigured{3}},
        {0x8, events::DisplayConfigured{3}},
    };
    for (const auto& c : cases) EXPECT_EQ(display_event_for_flags(3, c.flags), c.event) << c.flags;
}

TEST(MissionControl, EachNotificationNameHasItsEvent) {
    using mission_control::mission_control_event;
    EXPECT_EQ(mission_control_event("AXExposeShowAllWindows"), Event(events::MissionControlShowAllWindows{}));
    EXPECT_EQ(mission_control_event("AXExposeShowFrontWindows"), Event(events::MissionControlShowFrontWindows{}));
    EXPECT_EQ(mission_control_event("AXExposeShowDesktop"), Event(events::MissionControlShowDesktop{}));
    EXPECT_EQ(mission_control_event("AXExposeExit"), Event(events::MissionControlExit{}));
    // A name outside the four known ones gives no event, not a default one, even when it shares
    // their prefix.
    EXPECT_EQ(mission_control_event("AXExposeSomethingElse"), std::nullopt);
}

}  // namespace
}  // namespace korvix_engine::platform
