/*
 * Draws a widget into two PNG files by switching the shared system look to light, then dark, and
 * rendering after each switch. The look that was in force is applied again at the end, but a size
 * given to an empty view stays.
 */
#include "app/ui/tests/gallery.h"

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <algorithm>

#include "app/ui/theme/system_look.h"
#include "app/ui/theme/theme.h"

namespace korvix_ui::testing {

std::filesystem::path galleryFolder() { return KORVIX_GALLERY_DIR; }

std::vector<std::filesystem::path> saveToGallery(QWidget& view, const std::string& name) {
    auto& center = theme::SystemLookCenter::instance();
    const theme::SystemLook before = center.look();
    std::string file = name;
    std::replace(file.begin(), file.end(), '/', '-');
    std::filesystem::create_directories(galleryFolder());

    std::vector<std::filesystem::path> written;
    for (bool dark : {false, true}) {
        theme::SystemLook look = before;
        look.dark = dark;
        center.apply(look);
        view.ensurePolished();
        if (view.size().isEmpty()) view.resize(view.sizeHint().expandedTo(QSize(1, 1)));
        // The new look and size may have posted layout events; undelivered, they would leave the
        // old layout in the picture.
        QCoreApplication::sendPostedEvents();
        const qreal ratio = 2;
        // A view of 300 by 200 gets 600 by 400 pixels and is still painted in its own coordinates.
        QImage image(view.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        // Translucent panels are seen over the desk, as on the desktop.
        const theme::Appearance appearance = dark ? theme::Appearance::dark() : theme::Appearance::light();
        image.fill(theme::Theme::desk().resolve(appearance));
        view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        auto path = galleryFolder() / (file + (dark ? "-dark.png" : "-light.png"));
        if (image.save(QString::fromStdString(path.string()))) written.push_back(path);
    }
    center.apply(before);
    return written;
}

}  // namespace korvix_ui::testing
