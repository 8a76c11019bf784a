// The hot-key registry over a recording system: numbers, masks, replacement,
// refusals, chords that cannot be hot keys, and presses that race an unregister.

#include <gmock/gmock.h>

#include "app/core/hotkeys/hot_key_center.h"
#include "app/core/runtime/manual_scheduler.h"

namespace korvix_app::hotkeys {
namespace {

using ::testing::ElementsAre;

// What the system was asked, and a press handler to call as it would.
class RecordingHotKeys final : public ports::HotKeysPort {
public:
    struct Registration {
        std::uint32_t keyCode;
        std::uint32_t modifiers;
        ports::HotKeyID identity;
        ports::HotKeyRef ref;
    };
    ports::OsStatus installHotKeyHandler(ports::HotKeyPressHandler h, void* c) override {
        ++installs;
        handler = h;
        context = c;
        return ports::os_status::noError;
    }
    ports::HotKeyRegistration registerEventHotKey(std::uint32_t keyCode, std::uint32_t modifiers,
                                                  ports::HotKeyID identity, std::uint32_t) override {
        if (refuseNext) {
            refuseNext = false;
            return {ports::os_status::eventHotKeyExistsError, {}};
        }
        ports::HotKeyRef ref{++nextRef};
        live.push_back({keyCode, modifiers, identity, ref});
        return {ports::os_status::noError, ref};
    }
    ports::OsStatus unregisterEventHotKey(ports::HotKeyRef ref) override {
        unregistered.push_back(ref.id);
        std::erase_if(live, [&](const Registration& r) { return r.ref == ref; });
        return ports::os_status::noError;
    }
    void press(std::uint32_t number) { handler(ports::HotKeyID{HotKeyCenter::signature, number}, context); }

    int installs = 0;
    bool refuseNext = false;
    ports::HotKeyPressHandler handler = nullptr;
    void* context = nullptr;
    std::uint64_t nextRef = 0;
    std::vector<Registration> live;
    std::vector<std::uint64_t> unregistered;
};

keys::KeyChord chord(std::string_view text) { return *keys::KeyChord::parsing(text); }

class HotKeyCenterTest : public ::testing::Test {
protected:
    runtime::ManualScheduler main;
    RecordingHotKeys system;
    HotKeyCenter center{system, main};
    std::vector<std::string> calls;
    std::function<void()> records(std::string name) {
        return [this, name] { calls.push_back(name); };
    }
};

TEST_F(HotKeyCenterTest, ChordsBecomeCodesAndMasksUnderNumbersNeverHandedOutTwice) {
    struct Case {
        std::string_view chord;
        std::uint32_t keyCode;
        std::uint32_t mask;
    };
    for (const Case& c : {Case{"ctrl+alt+space", 49, 0x1800}, Case{"cmd+shift+f5", 96, 0x0300},
                          // A sided modifier counts as its plain one: never a bare key.
                          Case{"lctrl+h", 4, 0x1000}}) {
        SCOPED_TRACE(std::string(c.chord));
        ASSERT_TRUE(center.registerHotKey(std::string(c.chord), chord(c.chord), [] {}));
        EXPECT_EQ(system.live.back().keyCode, c.keyCode);
        EXPECT_EQ(system.live.back().modifiers, c.mask);
        EXPECT_EQ(system.live.back().identity.signature, 0x4B565848u);
    }
    EXPECT_EQ(system.installs, 1);  // the first registration installs the handler, once
    EXPECT_EQ(center.number("ctrl+alt+space"), 1u);
    EXPECT_EQ(center.number("lctrl+h"), 3u);

    // Re-registering an id drops the old hot key first and takes the next number.
    ASSERT_TRUE(center.registerHotKey("ctrl+alt+space", chord("ctrl+alt+z"), [] {}));
    EXPECT_EQ(system.unregistered, (std::vector<std::uint64_t>{1}));
    EXPECT_EQ(center.number("ctrl+alt+space"), 4u);

    // A refusal uses up its number and leaves the id without a registration.
    system.refuseNext = true;
    EXPECT_FALSE(center.registerHotKey("cmd+shift+f5", chord("ctrl+alt+x"), [] {}));
    EXPECT_EQ(center.number("cmd+shift+f5"), std::nullopt);
    EXPECT_EQ(center.nextID(), 6u);

    // unregisterAll keeps the numbering going; unknown ids change nothing.
    center.unregister("never-registered");
    center.unregisterAll();
    EXPECT_TRUE(system.live.empty());
    ASSERT_TRUE(center.registerHotKey("again", chord("ctrl+alt+a"), [] {}));
    EXPECT_EQ(center.number("again"), 6u);
    EXPECT_EQ(system.installs, 1);
}

TEST_F(HotKeyCenterTest, AChordThatCannotBeAHotKeyIsRefusedAndDropsTheIdsOldOne) {
    ASSERT_TRUE(center.registerHotKey("undo-layout", chord("ctrl+alt+z"), [] {}));
    // A shift-only chord registers as shift alone: fine. No modifier at all: refused.
    keys::KeyChord bare({}, "h");
    EXPECT_FALSE(center.registerHotKey("undo-layout", bare, [] {}));
    EXPECT_TRUE(system.live.empty());
    EXPECT_EQ(center.number("undo-layout"), std::nullopt);
    EXPECT_EQ(center.nextID(), 2u);  // refused before the system was asked
}

TEST_F(HotKeyCenterTest, APressCallsItsHandlerOnALaterTurnAndARacingUnregisterWins) {
    ASSERT_TRUE(center.registerHotKey("cheat-sheet", chord("ctrl+alt+slash"), records("cheat-sheet")));
    ASSERT_TRUE(center.registerHotKey("strip-overview", chord("ctrl+alt+space"), records("overview")));
    system.press(1);
    EXPECT_TRUE(calls.empty());  // not inside the system's callback
    main.runUntilIdle();
    EXPECT_THAT(calls, ElementsAre("cheat-sheet"));

    // Pressed, then unregistered and re-registered before the call runs: the
    // old number finds nothing, and never the new registration's handler.
    system.press(2);
    center.registerHotKey("strip-overview", chord("ctrl+alt+o"), records("overview again"));
    main.runUntilIdle();
    system.press(0);  // an identity that could not be read
    system.press(3);
    main.runUntilIdle();
    EXPECT_THAT(calls, ElementsAre("cheat-sheet", "overview again"));
}

}  // namespace
}  // namespace korvix_app::hotkeys
