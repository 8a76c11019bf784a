#include "app/ui/desktop/pointer_monitor.h"

namespace korvix_ui::desktop {

PointerMonitor& PointerMonitor::instance() {
    static PointerMonitor* monitor = new PointerMonitor;  // lives as long as the process
    return *monitor;
}

}  // namespace korvix_ui::desktop
