#pragma once
// The toolkit's own screens made to match the desktop's displays, so that what
// Qt places by its screens (a pop-up menu kept on screen under its button, a
// tool tip, a dialog's first place) lands where macOS would put it. Only the
// offscreen platform, which the simulated desktop runs Qt on, can be told its
// screens; elsewhere this does nothing. What the platform had is put back when
// this goes.
//
//   QtScreens screens;
//   screens.match(port.screens());  // at start and whenever the displays change

#include <QJsonObject>
#include <optional>
#include <vector>

#include "app/core/ports/screens_port.h"

namespace korvix_ui::desktop {

class QtScreens {
public:
    QtScreens();
    ~QtScreens();
    QtScreens(const QtScreens&) = delete;
    QtScreens& operator=(const QtScreens&) = delete;

    // One toolkit screen per display, at its place on the desktop (top-left
    // origin, y down), the first with the menu bar first. No screens: left as is.
    void match(const std::vector<korvix_app::ports::Screen>& screens);

private:
    std::optional<QJsonObject> original_;
};

}  // namespace korvix_ui::desktop
