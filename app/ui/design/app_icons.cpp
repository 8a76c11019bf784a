/*
 * Answers for other applications' icons and names from one process-wide cache, to which the
 * AppIcons functions forward. paintAppIcon asks that cache on every call and falls back to a drawn
 * tile, so views keep no image of their own. AppIconView holds only the identifier, symbol and
 * size and paints through it.
 */
#include "app/ui/design/app_icons.h"

#include <cmath>

#include "app/core/icons/app_icon_kind.h"
#include "app/ui/design/app_icon_tile.h"

namespace korvix_ui::design {

namespace {

// The process's one cache, made on first use; the interface runs on the main
// thread only, so it needs no lock.
AppIcons::Cache& appIconsCache() {
    static AppIcons::Cache cache;
    return cache;
}

}  // namespace

void AppIcons::setLookup(Lookup lookup) { appIconsCache().setLookup(std::move(lookup)); }

AppIcons::Entry AppIcons::entry(const std::string& bundleID) { return appIconsCache().entry(bundleID); }

void AppIcons::forgetMisses() { appIconsCache().forgetMisses(); }

QString applicationName(const std::string& bundleID) {
    const auto entry = AppIcons::entry(bundleID);
    // Tests for an empty name as well as a missing one, so a label is blank only if the identifier
    // is.
    return QString::fromStdString(entry.name && !entry.name->empty() ? *entry.name : bundleID);
}

void paintAppIcon(QPainter& painter, const QRectF& frame, const std::string& bundleID,
                  std::string_view fallbackSymbol) {
    AppIcons::Entry entry = AppIcons::entry(bundleID);
    if (entry.image && !entry.image->isNull()) {
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(frame, *entry.image);
        painter.restore();
        return;
    }
    // The tile only views the caller's symbol text, which is enough as it ends with this call. A
    // 40 x 32 frame gets a tile of 32, centred.
    AppIconTile tile{korvix_app::icons::appIconKind(bundleID, fallbackSymbol), fallbackSymbol,
                     std::min(frame.width(), frame.height())};
    tile.paint(painter, frame);
}

AppIconView::AppIconView(std::string bundleID, std::string fallbackSymbol, double size, QWidget* parent)
    : QWidget(parent), bundleID_(std::move(bundleID)), fallbackSymbol_(std::move(fallbackSymbol)), size_(size) {
    // A size of 18.5 gives a 19-point widget, while painting still uses 18.5; a negative size
    // becomes 0.
    const int side = int(std::ceil(std::max(size_, 0.0)));
    setFixedSize(side, side);
    setLayoutDirection(Qt::LeftToRight);
    setAttribute(Qt::WA_TranslucentBackground);
}

void AppIconView::setApplication(std::string bundleID, std::string fallbackSymbol) {
    if (bundleID == bundleID_ && fallbackSymbol == fallbackSymbol_) return;
    bundleID_ = std::move(bundleID);
    fallbackSymbol_ = std::move(fallbackSymbol);
    update();
}

QSize AppIconView::sizeHint() const { return size(); }

void AppIconView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintAppIcon(painter, QRectF(0, 0, size_, size_), bundleID_, fallbackSymbol_);
}

}  // namespace korvix_ui::design
