/*
 * Rewrites the screen list of Qt's offscreen platform and restores it at the end. The
 * configuration read at construction is both the template for each match and what the destructor
 * writes back. When none could be read, both do nothing.
 */
#include "app/ui/desktop/qt_screens.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <qpa/qplatformnativeinterface.h>

#include "app/core/geometry/desktop_coordinates.h"

namespace korvix_ui::desktop {

namespace {

// The offscreen platform's two calls, found by name as its tests find them.
using Read = QJsonObject (*)(QPlatformNativeInterface*);
using Write = void (*)(const QJsonObject&, QPlatformNativeInterface*);

QPlatformNativeInterface* offscreen() {
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) return nullptr;
    return QGuiApplication::platformNativeInterface();
}

// Empty on another platform, or when the platform does not know the resource name; the null check
// must come before the call.
std::optional<QJsonObject> readConfiguration() {
    QPlatformNativeInterface* native = offscreen();
    auto read = native ? reinterpret_cast<Read>(native->nativeResourceForIntegration("configuration")) : nullptr;
    if (!read) return std::nullopt;
    return read(native);
}

void writeConfiguration(const QJsonObject& configuration) {
    QPlatformNativeInterface* native = offscreen();
    if (auto write = native ? reinterpret_cast<Write>(native->nativeResourceForIntegration("setConfiguration")) : nullptr)
        write(configuration, native);
}

}  // namespace

// Needs a running QGuiApplication: before that the platform has no name, and this object stays
// inert for good.
QtScreens::QtScreens() : original_(readConfiguration()) {}

QtScreens::~QtScreens() {
    if (original_) writeConfiguration(*original_);
}

void QtScreens::match(const std::vector<korvix_app::ports::Screen>& screens) {
    if (!original_ || screens.empty()) return;
    // Text keeps the platform's own sizes (dots per inch, pixel ratio): only the places change.
    const QJsonArray before = original_->value(QLatin1String("screens")).toArray();
    QJsonObject model = before.isEmpty() ? QJsonObject() : before.first().toObject();
    // The top edge of the first screen anchors the conversion for all of them, so the order of the
    // list matters.
    const korvix_app::geometry::DesktopCoordinates desktop{screens.front().frame.maxY()};
    QJsonArray list;
    for (const auto& screen : screens) {
        const auto at = desktop.toDesktop(screen.frame);
        // Each entry starts as a copy of the platform's first screen, so fields not set below
        // carry over.
        QJsonObject entry = model;
        entry[QLatin1String("name")] = QStringLiteral("Display %1").arg(screen.displayID);
        // The conversion to int cuts off fractions: 100.5 becomes 100.
        entry[QLatin1String("x")] = int(at.x);
        entry[QLatin1String("y")] = int(at.y);
        entry[QLatin1String("width")] = int(at.width);
        entry[QLatin1String("height")] = int(at.height);
        list.append(entry);
    }
    // Starting from the original rather than the last written configuration keeps repeated calls
    // from piling up.
    QJsonObject configuration = *original_;
    configuration[QLatin1String("screens")] = list;
    writeConfiguration(configuration);
}

}  // namespace korvix_ui::desktop
