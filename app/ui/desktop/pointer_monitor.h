#pragma once
// The pointer outside Korvix's windows, as a global event monitor hears it
// (NSEvent addGlobalMonitorForEvents): the desktop tells the application of
// every press on another application's window, the desktop or the menu bar,
// and the bridge passes it on here. The menu-bar panel closes on it.
//
//   connect(&desktop::PointerMonitor::instance(), &desktop::PointerMonitor::pressedOutside,
//           panel, [panel](QPointF) { panel->dismiss(); });

#include <QObject>
#include <QPointF>

namespace korvix_ui::desktop {

class PointerMonitor final : public QObject {
    Q_OBJECT
public:
    static PointerMonitor& instance();

Q_SIGNALS:
    // `global`: where, in the desktop's global coordinates.
    void pressedOutside(QPointF global);

private:
    friend class DesktopBridge;
    PointerMonitor() = default;
};

}  // namespace korvix_ui::desktop
