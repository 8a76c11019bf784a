/*
 * Keeps the UI's look, screen matching and application icons in step with the desktop.
 * Construction subscribes to the followed notifications, reads display options and screens once,
 * then installs the icon lookup. After that, a notification only signals that something changed,
 * and the handler reads the current state again through the ports. The look and the icon lookup
 * are reached through shared design and theme classes, so they are not tied to one instance.
 */
#include "app/ui/program/desktop_services.h"

#include <QImage>

#include "app/ui/design/app_icons.h"
#include "app/ui/theme/system_look.h"

namespace korvix_ui::program {

namespace ports = korvix_app::ports;
namespace names = ports::notification_name;

namespace {

// A name added here without its own branch in onNotification ends up refreshing the look.
constexpr std::pair<ports::NotificationCenter, std::string_view> followed[] = {
    {ports::NotificationCenter::workspace, names::displayOptionsChanged},
    {ports::NotificationCenter::distributed, names::interfaceThemeChanged},
    {ports::NotificationCenter::workspace, names::didLaunchApplication},
    {ports::NotificationCenter::application, names::screenParametersChanged},
};

QImage imageOf(const ports::ApplicationIcon& icon) {
    // The buffer must be exactly four bytes per pixel, so 32 by 32 needs 4096; anything else gives
    // a null image.
    if (icon.pixelWidth <= 0 || icon.pixelHeight <= 0 ||
        icon.rgba.size() != std::size_t(icon.pixelWidth) * std::size_t(icon.pixelHeight) * 4)
        return {};
    // QImage only wraps the icon's bytes here, so the deep copy lets the result outlive the icon.
    return QImage(icon.rgba.data(), icon.pixelWidth, icon.pixelHeight, icon.pixelWidth * 4, QImage::Format_RGBA8888)
        .copy();
}

}  // namespace

DesktopServices::DesktopServices(ports::WorkspacePort& workspace, ports::NotificationsPort& notifications,
                                 ports::ScreensPort& screens)
    : workspace_(workspace), notifications_(notifications), screens_(screens) {
    for (const auto& [center, name] : followed) notifications_.addObserver(center, name, &onNotification, this);
    refreshLook();
    qtScreens_.match(screens_.screens());
    // The lambda holds the workspace by reference, so the workspace must outlive the installed
    // lookup.
    design::AppIcons::setLookup([&workspace](const std::string& bundleID) {
        design::AppIcons::Entry entry;
        if (auto icon = workspace.applicationIcon(bundleID))
            if (QImage image = imageOf(*icon); !image.isNull()) entry.image = std::move(image);
        // A miss has no name either: the views then show the identifier.
        if (entry.image) entry.name = workspace.applicationName(bundleID);
        return entry;
    });
}

DesktopServices::~DesktopServices() {
    design::AppIcons::setLookup({});
    for (auto center : {ports::NotificationCenter::workspace, ports::NotificationCenter::distributed,
                        ports::NotificationCenter::application})
        notifications_.removeObserver(center, this);
}

void DesktopServices::refreshLook() {
    const ports::DisplayOptions options = workspace_.displayOptions();
    theme::SystemLookCenter::instance().apply(
        {options.darkAppearance, options.increaseContrast, options.reduceTransparency, options.reduceMotion});
}

// The observer registration passes the instance as a plain pointer, which comes back here as self.
void DesktopServices::onNotification(void* self, const ports::Notification& notification) {
    auto* services = static_cast<DesktopServices*>(self);
    if (notification.name == names::didLaunchApplication)
        design::AppIcons::forgetMisses();
    else if (notification.name == names::screenParametersChanged)
        services->qtScreens_.match(services->screens_.screens());
    else
        services->refreshLook();
}

}  // namespace korvix_ui::program
