#pragma once
// The workspace minimap's content: the strip in miniature, the workspace
// number its badge shows, whether it takes clicks, the commands behind its
// menu and the reduced-motion choice; and what it offers from them. Main
// thread only; `changed` names each field after it was assigned a new value
// (the commands every time they are handed over).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/core/signals/signal.h"
#include "app/core/store/service_interfaces.h"
#include "app/core/strip/strip_model.h"

namespace korvix_app::workspace_overlays {

class MinimapModel {
public:
    enum class Field : std::uint8_t { strip, workspace, clickable, controls, reducedMotion };

    struct MenuItem {
        enum class Command : std::uint8_t { pause, openApp, separator, quit };
        Command command;
        std::string title;
        friend bool operator==(const MenuItem&, const MenuItem&) = default;
    };

    signals::Signal<Field> changed;

    const strip::StripModel& strip() const { return strip_; }
    const std::optional<std::int64_t>& workspace() const { return workspace_; }
    bool clickable() const { return clickable_; }
    const std::optional<store::MinimapControls>& controls() const { return controls_; }
    bool reducedMotion() const { return reducedMotion_; }

    // Each assigns and announces only a value that differs; true when it did.
    bool setStrip(const strip::StripModel& strip);
    bool setWorkspace(std::optional<std::int64_t> workspace);
    bool setClickable(bool clickable);
    bool setReducedMotion(bool reduced);
    void setControls(std::optional<store::MinimapControls> controls);

    // Clicking a window focuses it only on a minimap that takes clicks; the
    // options button, the menus and dragging columns also need the commands.
    bool selects() const { return clickable_; }
    bool offersMenu() const { return clickable_ && controls_.has_value(); }
    bool reorders() const { return offersMenu() && controls_->move != nullptr; }
    // Hidden from accessibility unless a window can be chosen in it.
    bool accessible() const { return clickable_; }

    // Pause (or "Turn On" while management is off), Settings…, Quit Korvix.
    std::vector<MenuItem> menu() const;
    void perform(MenuItem::Command command) const;

private:
    strip::StripModel strip_;
    std::optional<std::int64_t> workspace_;
    bool clickable_ = false;
    std::optional<store::MinimapControls> controls_;
    bool reducedMotion_ = false;
};

}  // namespace korvix_app::workspace_overlays
