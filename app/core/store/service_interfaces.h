#pragma once
// The services the store reaches the desktop through, each a small interface
// the program implements with Qt and the simulated desktop, and tests with
// recording fakes: the overlays drawn over the managed windows, the global hot
// keys, the on-screen controllers (cheat sheet, strip overview, change notice,
// tutorial coach) and the system's notifications.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/engine_link/engine_state.h"
#include "app/core/keys/key_chord.h"
#include "app/core/notices/change_hud_event.h"
#include "app/core/runtime/clock.h"
#include "app/core/settings/shortcut_binding.h"

namespace korvix_app::store {

class AppStore;

using WindowTitles = std::map<std::int64_t, std::string>;

// What the minimap's menu offers.
struct MinimapControls {
    std::function<void()> pause;
    std::function<void()> openApp;
    std::function<void()> quit;
    std::function<void(std::int64_t window, std::int64_t position)> move;
    // Whether window management runs now, so the pause command can say what it will do.
    std::function<bool()> running;
};

// What the tab strips offer: perform an action on a window, and the keycaps
// of an action's first chord.
struct TabActions {
    std::function<void(const std::string& action, std::int64_t window)> perform;
    std::function<std::optional<std::string>(const std::string& action)> keys;
};

// The tab strips and the minimap over the managed windows.
class OverlayPresenting {
public:
    virtual ~OverlayPresenting() = default;
    virtual void update(const engine_link::EngineState* state, bool minimapVisible, bool minimapClickable,
                        const WindowTitles& titles) = 0;
    // Off the screen while management stops; the next update draws them anew.
    virtual void hide() = 0;
    // Off the screen for good: the application quits.
    virtual void close() = 0;
    virtual void setReducedMotion(bool reduced) = 0;
    virtual void setControls(std::optional<MinimapControls> controls) = 0;
    // Presenters without tab strips ignore them.
    virtual void setTabActions(std::optional<TabActions>) {}
};

class NoOverlays final : public OverlayPresenting {
public:
    void update(const engine_link::EngineState*, bool, bool, const WindowTitles&) override {}
    void hide() override {}
    void close() override {}
    void setReducedMotion(bool) override {}
    void setControls(std::optional<MinimapControls>) override {}
};

// The application's global hot keys.
class HotKeyRegistering {
public:
    virtual ~HotKeyRegistering() = default;
    // Registers the chord under the id, replacing what the id had; false when
    // the system refused it. The handler runs on the main executor.
    virtual bool registerHotKey(const std::string& id, const keys::KeyChord& chord, std::function<void()> handler) = 0;
    virtual void unregister(const std::string& id) = 0;
    virtual void unregisterAll() = 0;
};

class NoHotKeys final : public HotKeyRegistering {
public:
    bool registerHotKey(const std::string&, const keys::KeyChord&, std::function<void()>) override { return true; }
    void unregister(const std::string&) override {}
    void unregisterAll() override {}
};

// The shortcut cheat sheet.
class CheatSheetPresenting {
public:
    virtual ~CheatSheetPresenting() = default;
    // Shows the sheet on the screen of the state's focused strip (or under
    // the pointer), or hides it when it shows; `onVisibilityChange` hears both.
    virtual void toggle(const std::vector<settings::ShortcutBinding>& bindings, bool reducedMotion,
                        const engine_link::EngineState* state, std::function<void()> onVisibilityChange) = 0;
    virtual void hide() = 0;
};

// The strip overview with its window search.
class StripOverviewPresenting {
public:
    virtual ~StripOverviewPresenting() = default;
    virtual bool isShowing() const = 0;
    virtual void close() = 0;
    // Opens the overview of the store's strip, or closes it.
    virtual void toggle(AppStore& store) = 0;
    // Gone at once, without fading: the application quits.
    virtual void hide() { close(); }
};

// The change notice panel (it speaks the notice when a screen reader runs).
class ChangeNoticePresenting {
public:
    virtual ~ChangeNoticePresenting() = default;
    virtual void show(const notices::ChangeHUDEvent& event, const engine_link::EngineState* state, bool reducedMotion,
                      runtime::WallTime now) = 0;
    virtual void hide() = 0;
};

// The tutorial's coach panel.
class CoachPresenting {
public:
    virtual ~CoachPresenting() = default;
    // Makes the panel when needed and places it for the current move.
    virtual void show() {}
    // Places an existing panel again for the current move; never makes one.
    virtual void update() {}
    // The finished content, then the panel hides itself a few seconds later.
    virtual void showFinished() {}
    virtual void hide() = 0;
};

// The controllers a store builds on first use; a missing factory gives one
// that shows nothing.
struct ControllerFactories {
    std::function<std::shared_ptr<CheatSheetPresenting>()> cheatSheet;
    std::function<std::shared_ptr<StripOverviewPresenting>()> overview;
    std::function<std::shared_ptr<ChangeNoticePresenting>()> changeHUD;
    std::function<std::shared_ptr<CoachPresenting>(AppStore& store)> coach;
};

// The system notifications the store follows.
enum class SystemNotification : std::uint8_t {
    screenParametersChanged,
    applicationDidBecomeActive,
    currentLocaleChanged,
    willSleep,
    sessionDidResignActive,
    sessionDidBecomeActive,
    didWake,
    didLaunchApplication,
    didTerminateApplication,
};

class SystemNotifications {
public:
    using Token = std::uint64_t;
    virtual ~SystemNotifications() = default;
    // The handler runs on the main executor each time the notification is posted.
    virtual Token addObserver(SystemNotification notification, std::function<void()> handler) = 0;
    virtual void removeObserver(Token token) = 0;
};

}  // namespace korvix_app::store
