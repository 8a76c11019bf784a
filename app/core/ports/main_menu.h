#pragma once
// The application's menus in the menu bar (NSApp.mainMenu) and the item the
// user chooses there, by a click or by its key equivalent. The menu bar shows
// them while the application is the active one with the regular activation
// policy; the choice comes back on the main thread, like every callback of
// the ports (see run_loop_port.h).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/core/ports/app_windows_port.h"

namespace korvix_app::ports {

// NSEventModifierFlags of a key equivalent (the same bits as CGEventFlags).
namespace menu_modifier {
inline constexpr std::uint64_t shift = 1ull << 17;
inline constexpr std::uint64_t control = 1ull << 18;
inline constexpr std::uint64_t option = 1ull << 19;
inline constexpr std::uint64_t command = 1ull << 20;
}  // namespace menu_modifier

// NSMenuItem: a divider, an item the application performs (its `tag`), or the
// title of a submenu (its `submenu`, tag 0).
struct MenuItem {
    std::uint64_t tag = 0;
    std::string title;
    bool separator = false;
    bool enabled = true;
    bool checked = false;  // NSControlStateValueOn
    // keyEquivalent: the key's character as it types without shift (",", "z"),
    // the special keys as the characters AppKit gives them (NSUpArrowFunctionKey
    // and its kin, "\r", "\x1b", "\b" …); empty for none.
    std::string keyEquivalent;
    std::uint64_t keyEquivalentModifierMask = 0;  // menu_modifier bits
    std::vector<MenuItem> submenu;
    friend bool operator==(const MenuItem&, const MenuItem&) = default;
};

// One menu of the menu bar; the first is the application menu, whose title the
// menu bar shows as the application's name.
struct Menu {
    std::string title;
    std::vector<MenuItem> items;
    friend bool operator==(const Menu&, const Menu&) = default;
};

struct MenuChoice {
    std::uint64_t tag = 0;
    // Chosen by its key equivalent: the key press. The key window's focused
    // view may take such a key for itself first (performKeyEquivalent:); none
    // for a click on the item.
    std::optional<AppWindowEvent> key;
    friend bool operator==(const MenuChoice&, const MenuChoice&) = default;
};

using MenuActionHandler = void (*)(const MenuChoice& choice, void* context);

// An Apple event as the Apple-event manager hands it: its class and id, and
// its property-data parameter ('prdt') when it has one, as four-character codes.
struct AppleEvent {
    std::string eventClass;
    std::string eventID;
    std::optional<std::string> propertyData;
    friend bool operator==(const AppleEvent&, const AppleEvent&) = default;
};

namespace apple_event {
inline constexpr const char* coreClass = "aevt";           // kCoreEventClass
inline constexpr const char* openApplication = "oapp";    // kAEOpenApplication
inline constexpr const char* launchedAsLoginItem = "lgit";  // keyAELaunchedAsLogInItem
}  // namespace apple_event

}  // namespace korvix_app::ports
