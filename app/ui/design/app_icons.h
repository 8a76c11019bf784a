#pragma once
// The one way the application shows another application: its installed icon
// when the desktop has one, else a drawn tile (AppIconTile). AppIcons keeps
// the desktop's answers for the life of the process, asking at most once per
// bundle identifier between application launches.
//
//   AppIcons::setLookup(lookup);        // at start: where icons come from
//   AppIcons::forgetMisses();           // when an application finished launching
//   auto* icon = new AppIconView("com.apple.Safari", "safari", 32, parent);
//   paintAppIcon(painter, rect, bundleID, symbol);  // inside a painted view

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <string>
#include <string_view>

#include "app/core/icons/app_icon_cache.h"

namespace korvix_ui::design {

struct AppIcons {
    using Cache = korvix_app::icons::AppIconCache<QImage>;
    // {image, name}; a miss has no image.
    using Entry = Cache::Entry;
    // Asks the desktop for one non-empty bundle identifier.
    using Lookup = Cache::Lookup;

    // Without a lookup every identifier is a miss. Installing one drops what
    // was kept.
    static void setLookup(Lookup lookup);
    static Entry entry(const std::string& bundleID);
    // Drops the misses, so applications launched since get their real icon
    // at the next redraw; hits stay.
    static void forgetMisses();
};

// An application's name as the Mac knows it, else (no name, or an empty
// one) its bundle identifier.
QString applicationName(const std::string& bundleID);

// Paints the application's icon (stretched to `frame`, which should be
// square) or its drawn tile, for views that paint their own content.
void paintAppIcon(QPainter& painter, const QRectF& frame, const std::string& bundleID,
                  std::string_view fallbackSymbol);

// A fixed `size` x `size` point square showing an application's icon.
// Decorative: no identifier or label, since the row or tile around it names
// the application. Never mirrored.
class AppIconView : public QWidget {
    Q_OBJECT

public:
    AppIconView(std::string bundleID, std::string fallbackSymbol, double size, QWidget* parent = nullptr);

    const std::string& bundleID() const { return bundleID_; }
    void setApplication(std::string bundleID, std::string fallbackSymbol);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string bundleID_;
    std::string fallbackSymbol_;
    double size_;
};

}  // namespace korvix_ui::design
