#pragma once
// The application-information panel ("about"), as the system's standard one:
// the application's mark over its name, version and copyright line, centred
// in a small window that closes (its close button, command W) but does not
// resize. Its texts are those of the moment it was made.

#include <QWidget>

namespace korvix_app::about {
struct AboutPanel;
}

namespace korvix_ui::about {

class AboutWindow final : public QWidget {
public:
    static constexpr int panelWidth = 280;

    explicit AboutWindow(const korvix_app::about::AboutPanel& panel, Qt::LayoutDirection direction);
};

}  // namespace korvix_ui::about
