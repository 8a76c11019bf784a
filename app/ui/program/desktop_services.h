#pragma once
// What the program takes from the desktop for every view, kept where the views
// read it: the look (dark appearance, increased contrast, reduced transparency
// and motion) in theme::SystemLookCenter, renewed whenever the desktop says its
// display options or its appearance changed; and other applications' icons
// and names for design::AppIcons, asked once per bundle identifier, the misses
// forgotten when an application has launched (its icon may be there now); and
// the displays, given to the toolkit as its screens whenever they change.

#include "app/core/ports/notifications_port.h"
#include "app/core/ports/screens_port.h"
#include "app/core/ports/workspace_port.h"
#include "app/ui/desktop/qt_screens.h"

namespace korvix_ui::program {

class DesktopServices {
public:
    DesktopServices(korvix_app::ports::WorkspacePort& workspace, korvix_app::ports::NotificationsPort& notifications,
                    korvix_app::ports::ScreensPort& screens);
    ~DesktopServices();
    DesktopServices(const DesktopServices&) = delete;
    DesktopServices& operator=(const DesktopServices&) = delete;

    // Reads the display options again and applies the look they give.
    void refreshLook();

private:
    static void onNotification(void* self, const korvix_app::ports::Notification& notification);

    korvix_app::ports::WorkspacePort& workspace_;
    korvix_app::ports::NotificationsPort& notifications_;
    korvix_app::ports::ScreensPort& screens_;
    desktop::QtScreens qtScreens_;
};

}  // namespace korvix_ui::program
