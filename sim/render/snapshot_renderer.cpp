/*
 * Draws a snapshot of the simulated desktop into one PNG held in memory. render_png sets up Qt,
 * takes a lock, fits the union of the displays' bounds into an image, then runs the drawing
 * helpers back to front for one display after another, clipped to that display. The helpers share
 * one painter working in desktop coordinates with the origin at the top left; overlay frames count
 * from the bottom left and are converted first. Pen, brush and font carry over from one helper to
 * the next, so a helper sets its own before it draws.
 */
#include "sim/render/snapshot_renderer.h"

#include "sim/app/status_item_layout.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace korvix::sim::render {

namespace {

// Held by render_png through drawing and encoding, so concurrent callers take turns.
std::mutex render_mutex;

QRectF to_q(const macos::Rect& r) {
    return {r.origin.x, r.origin.y, r.size.width, r.size.height};
}

QRectF to_q(const korvix_app::geometry::Rect& r) { return {r.x, r.y, r.width, r.height}; }

// Reads 0xRRGGBB: 0xFF8000 gives red 255, green 128, blue 0. Bits above the lowest 24 are ignored;
// opacity comes only from the argument.
QColor from_rgb(std::uint32_t rgb, int alpha = 255) {
    return QColor(int((rgb >> 16) & 0xff), int((rgb >> 8) & 0xff), int(rgb & 0xff), alpha);
}

// The opacity is the argument, not c.alpha, so a caller can pair a colour with a separate opacity.
// It is clamped because QColor rejects values outside 0 to 1.
QColor from_rgba(const macos::Rgba& c, double alpha) {
    return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue),
                            float(std::clamp(alpha, 0.0, 1.0)));
}

QFont font(double pixels, bool bold = false) {
    QFont f("DejaVu Sans");
    // Fractions are cut off, so 10.8 becomes 10. The floor of 1 is there because Qt refuses a
    // pixel size of zero or less.
    f.setPixelSize(std::max(1, int(pixels)));
    f.setBold(bold);
    return f;
}

// A window counts as visible if its space is current on some display, not necessarily the one
// being drawn; the clip in render_png decides which part shows where. A window whose process is
// not in the snapshot is left out.
bool on_screen(const WorldSnapshot& world, const SimWindow& w) {
    if (!w.ordered_in || w.minimized) return false;
    bool current = std::any_of(world.displays.begin(), world.displays.end(),
                               [&](const SimDisplay& d) { return d.current_space == w.space; });
    auto p = std::find_if(world.processes.begin(), world.processes.end(),
                          [&](const SimProcess& process) { return process.pid == w.pid; });
    return current && p != world.processes.end() && !p->hidden;
}

// The result points into world.processes, so it is good only while the snapshot stays alive and
// unchanged. Null if no process has the pid.
const SimProcess* process_of(const WorldSnapshot& world, macos::Pid pid) {
    for (const SimProcess& p : world.processes)
        if (p.pid == pid) return &p;
    return nullptr;
}

// AppKit coordinates (origin bottom left of the main display) to top-left ones.
QRectF from_appkit(const WorldSnapshot& world, const macos::Rect& r) {
    // The flip needs the height of the main display, recognised by its origin at (0, 0).
    double primary = 0;
    for (const SimDisplay& d : world.displays)
        if (d.bounds.origin.x == 0 && d.bounds.origin.y == 0) primary = d.bounds.size.height;
    // AppKit's y is the bottom edge, so the height comes off too: on a main display 900 high, a
    // frame at y 100 and 200 high has its top at 900 - 100 - 200 = 600.
    return {r.origin.x, primary - r.origin.y - r.size.height, r.size.width, r.size.height};
}

void draw_desktop(QPainter& p, const WorldSnapshot& world, const SimDisplay& d) {
    QRectF area = to_q(d.bounds);
    QLinearGradient wallpaper(area.topLeft(), area.bottomRight());
    wallpaper.setColorAt(0, world.dark ? QColor(24, 36, 64) : QColor(90, 140, 200));
    wallpaper.setColorAt(1, world.dark ? QColor(48, 24, 64) : QColor(150, 110, 190));
    p.fillRect(area, wallpaper);
}

// A template image: its coverage painted in the menu bar's ink.
void draw_app_status_item(QPainter& p, const korvix_app::ports::StatusItemImage& image, const QRectF& slot,
                          const QColor& ink, double alpha) {
    // The drawing loop indexes alpha by width and height, so a buffer of any other size is not
    // drawn at all. The sides are widened before multiplying so the product is not computed in
    // int.
    if (image.pixelWidth <= 0 || image.pixelHeight <= 0 ||
        image.alpha.size() != std::size_t(image.pixelWidth) * std::size_t(image.pixelHeight))
        return;
    QImage pixels(image.pixelWidth, image.pixelHeight, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.pixelHeight; ++y)
        for (int x = 0; x < image.pixelWidth; ++x) {
            QColor c = ink;
            // The coverage replaces the ink's own alpha. setPixelColor takes a plain colour and
            // premultiplies it for the image's format.
            c.setAlpha(image.alpha[std::size_t(y) * std::size_t(image.pixelWidth) + std::size_t(x)]);
            pixels.setPixelColor(x, y, c);
        }
    p.save();
    // Multiplies with the coverage of each pixel; the save and restore around it keep the opacity
    // from reaching later drawing.
    p.setOpacity(std::clamp(alpha, 0.0, 1.0));
    p.drawImage(slot, pixels);
    p.restore();
}

void draw_menu_bar(QPainter& p, const WorldSnapshot& world, const SimDisplay& d) {
    if (world.menu_bar_hidden || d.menu_bar_height <= 0) return;
    QRectF bar(d.bounds.origin.x, d.bounds.origin.y, d.bounds.size.width, d.menu_bar_height);
    p.fillRect(bar, world.dark ? QColor(30, 30, 30, 220) : QColor(245, 245, 245, 210));
    QColor ink = world.dark ? Qt::white : Qt::black;
    p.setPen(ink);
    // 45% of the bar's height, capped at 15: a bar 24 high gets 10.8, and the cap takes over from
    // about 33.
    double text_size = std::min(15.0, d.menu_bar_height * 0.45);
    // The active application's name in bold, then its menus' titles.
    std::vector<std::string> titles;
    for (const auto& menu : world.app_menus) titles.push_back(menu.title);
    const SimProcess* front = process_of(world, world.front_pid);
    // With no menus to list, the front process's name alone stands in the bar.
    if (titles.empty() && front) titles.push_back(front->name);
    if (d.id == world.active_display) {
        double x = bar.left() + 18;
        for (std::size_t i = 0; i < titles.size(); ++i) {
            // The same font object draws and measures the title; measuring the bold first title
            // with the plain font would misplace the ones after it.
            const QFont f = font(text_size, i == 0);
            p.setFont(f);
            const QString title = QString::fromStdString(titles[i]);
            p.drawText(QRectF(x, bar.top(), bar.right() - x, bar.height()), Qt::AlignVCenter | Qt::AlignLeft, title);
            x += QFontMetricsF(f).horizontalAdvance(title) + text_size * 1.4;
        }
    }
    // The menu-bar application's items first (it starts before the engine),
    // from the right edge leftwards, as the system lays them out.
    macos::Rect bar_rect{d.bounds.origin, {d.bounds.size.width, d.menu_bar_height}};
    // The right edge of the next item to place; it moves leftwards as items are drawn.
    double right = bar.right() - status_bar_right_margin;
    // The application's items appear on the main display only. There the engine's items begin
    // where the layout says those end; on other displays they begin at the margin.
    if (d.id == world.main_display) {
        auto places = app_status_item_slots(bar_rect, world.app_status_items);
        std::size_t slot = 0;
        for (const AppStatusItem& item : world.app_status_items) {
            // Items without an image take no slot. The counter advances only for drawn items, so
            // this relies on app_status_item_slots returning one place for each item with an
            // image, in the same order.
            if (!item.image) continue;
            draw_app_status_item(p, *item.image, to_q(places[slot++]), ink, item.alpha);
        }
        right = engine_status_items_right(bar_rect, world.app_status_items);
    }
    for (const SimStatusItem& item : world.status_items) {
        if (!item.visible || !item.image) continue;
        const macos::LabelImage& image = *item.image;
        double width = image.size.width;
        double height = std::min(image.size.height, bar.height());
        // Centred vertically: an image 18 high in a bar 24 high starts 3 below its top.
        QRectF slot(right - width, bar.top() + (bar.height() - height) / 2, width, height);
        right -= width + status_item_spacing;
        // Template images follow the bar's ink, as does an image that names no fill colour.
        // Otherwise the first fill colour is used for the whole label, fully opaque.
        QColor label_ink = image.is_template || image.fill_colors.empty()
                               ? ink
                               : from_rgba(image.fill_colors.front(), 1);
        for (const macos::LabelElement& element : image.elements) {
            // Element frames are relative to the image, hence the shift to the slot's corner.
            QRectF r = to_q(element.frame).translated(slot.topLeft());
            p.setPen(label_ink);
            // A symbol is shown as a filled rounded block, inset by 2, rather than as its glyph.
            if (element.kind == macos::LabelElement::Kind::Symbol) {
                p.setBrush(label_ink);
                p.drawRoundedRect(r.adjusted(2, 2, -2, -2), 3, 3);
                p.setBrush(Qt::NoBrush);
            } else {
                p.setFont(font(element.font.size, element.font.bold));
                p.drawText(r, Qt::AlignCenter, QString::fromStdString(element.content));
            }
        }
    }
}

void draw_dock(QPainter& p, const SimDisplay& display) {
    if (display.dock_edge == DockEdge::Hidden || display.dock_size <= 0) return;
    const macos::Rect& b = display.bounds;
    QRectF dock;
    double s = display.dock_size;
    // The Dock takes the middle 60% of its edge: on a display 1000 wide with the Dock at the
    // bottom, it runs from 200 to 800.
    switch (display.dock_edge) {
        case DockEdge::Bottom:
            dock = QRectF(b.origin.x + b.size.width * 0.2, b.max_y() - s, b.size.width * 0.6, s);
            break;
        case DockEdge::Left:
            dock = QRectF(b.origin.x, b.origin.y + b.size.height * 0.2, s, b.size.height * 0.6);
            break;
        case DockEdge::Right:
            dock = QRectF(b.max_x() - s, b.origin.y + b.size.height * 0.2, s, b.size.height * 0.6);
            break;
        case DockEdge::Hidden:
            return;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 90));
    p.drawRoundedRect(dock.adjusted(4, 4, -4, -4), 14, 14);
}

void draw_window(QPainter& p, const WorldSnapshot& world, const SimWindow& w, bool focused) {
    const SimProcess* process = process_of(world, w.pid);
    // Grey when no process has the window's pid.
    QColor accent = from_rgb(process ? process->color : 0x808080);
    QRectF frame = to_q(w.frame);
    double radius = double(w.corner_radius.value_or(10));
    p.setPen(Qt::NoPen);
    // The shadow is the frame moved down by 6. It must come before the body, which covers all but
    // its lower rim.
    p.setBrush(QColor(0, 0, 0, 60));
    p.drawRoundedRect(frame.translated(0, 6), radius, radius);
    p.setBrush(world.dark ? QColor(44, 44, 48) : QColor(250, 250, 250));
    p.drawRoundedRect(frame, radius, radius);

    double bar_height = std::min(28.0, frame.height());
    QPainterPath bar;
    bar.addRoundedRect(frame, radius, radius);
    QPainterPath clip;
    clip.addRect(QRectF(frame.left(), frame.top(), frame.width(), bar_height));
    p.setBrush(accent);
    // Cutting the full rounded frame with the top strip rounds the bar's upper corners and leaves
    // its lower edge straight. Rounding the strip itself would round all four.
    p.drawPath(bar.intersected(clip));
    const QColor lights[] = {QColor(255, 95, 87), QColor(254, 188, 46), QColor(40, 200, 64)};
    for (int i = 0; i < 3; ++i) {
        p.setBrush(lights[i]);
        p.drawEllipse(QPointF(frame.left() + 16 + 20 * i, frame.top() + bar_height / 2), 6, 6);
    }
    // Black text on light accents, white on dark ones, to keep the title readable.
    p.setPen(accent.lightness() > 150 ? Qt::black : Qt::white);
    p.setFont(font(13, focused));
    // The last button ends at 16 + 40 + 6 = 62, so the title starts clear of it at 76. The 92 is
    // that 76 plus 16 on the right; narrow windows get an empty area instead of a negative width.
    QRectF title_area(frame.left() + 76, frame.top(), std::max(0.0, frame.width() - 92),
                      bar_height);
    p.drawText(title_area, Qt::AlignCenter,
               p.fontMetrics().elidedText(QString::fromStdString(w.title), Qt::ElideRight,
                                          int(title_area.width())));
    if (process && frame.height() > 80) {
        p.setPen(QColor(accent.red(), accent.green(), accent.blue(), 120));
        // A sixth of the window's height, capped at 40, which is reached at 240.
        p.setFont(font(std::min(40.0, frame.height() / 6), true));
        p.drawText(frame.adjusted(0, bar_height, 0, 0), Qt::AlignCenter,
                   QString::fromStdString(process->name));
    }
    // Negative brightness darkens the window with a black layer: -0.5 gives alpha 127, and -1 or
    // below is solid black. Zero and above change nothing.
    if (w.brightness < 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, int(std::min(1.0f, -w.brightness) * 255)));
        p.drawRoundedRect(frame, radius, radius);
    }
    if (focused) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(10, 132, 255), 3));
        // The pen is 3 wide and centred on its path, so an inset of 1.5 keeps the ring inside the
        // frame. The empty brush keeps it from filling the window.
        p.drawRoundedRect(frame.adjusted(1.5, 1.5, -1.5, -1.5), radius, radius);
    }
}

// The height of a document window's title bar, above its content.
constexpr double title_bar_height = 28;

// The title bar macOS draws over a document window of the application: the
// window buttons (grey while another window is key) and the title, centred.
void draw_title_bar(QPainter& p, const app_ports::AppWindowRecord& r, const QRectF& content, bool dark) {
    // The record's frame covers the content only; the title bar lies outside it, directly above.
    const QRectF bar(content.left(), content.top() - title_bar_height, content.width(), title_bar_height);
    const double radius = 10;
    QPainterPath shape;
    // The shape reaches 10 below the bar so that its lower rounded corners fall outside the clip,
    // leaving only the upper ones.
    shape.addRoundedRect(bar.adjusted(0, 0, 0, radius), radius, radius);
    QPainterPath clip;
    clip.addRect(bar);
    p.setPen(Qt::NoPen);
    p.setBrush(dark ? QColor(56, 56, 58) : QColor(234, 234, 236));
    p.drawPath(shape.intersected(clip));
    p.setPen(dark ? QColor(0, 0, 0, 140) : QColor(0, 0, 0, 40));
    p.drawLine(QPointF(bar.left(), bar.bottom() - 0.5), QPointF(bar.right(), bar.bottom() - 0.5));
    const QColor lights[] = {QColor(255, 95, 87), QColor(254, 188, 46), QColor(40, 200, 64)};
    const QColor idle = dark ? QColor(90, 90, 94) : QColor(200, 200, 204);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        p.setBrush(r.key ? lights[i] : idle);
        p.drawEllipse(QPointF(bar.left() + 20 + 20 * i, bar.center().y()), 6, 6);
    }
    p.setPen(dark ? QColor(235, 235, 240, r.key ? 230 : 130) : QColor(30, 30, 32, r.key ? 220 : 110));
    p.setFont(font(13, true));
    // Equal margins keep the title centred on the window, and 84 clears the buttons, which end at
    // 66.
    const QRectF title_area = bar.adjusted(84, 0, -84, 0);
    p.drawText(title_area, Qt::AlignCenter,
               p.fontMetrics().elidedText(QString::fromStdString(r.title), Qt::ElideRight, int(title_area.width())));
}

// The update framework's window, as the framework draws it from what it
// lists: the application's mark, the heading, the detail wrapped below it and
// the buttons, the last one the default.
void draw_updater_window(QPainter& p, const app_ports::AppWindowRecord& r, const QRectF& frame, bool dark) {
    const double radius = 10;
    // Its shadow, under the title bar and the body, as a window in front has.
    QPainterPath shadow;
    shadow.addRoundedRect(frame.adjusted(0, -title_bar_height, 0, 0).translated(0, 6), radius, radius);
    QPainterPath whole;
    whole.addRoundedRect(frame.adjusted(0, -title_bar_height, 0, 0), radius, radius);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, dark ? 110 : 60));
    // The shadow is translucent, so the window's own area is cut out of it.
    p.drawPath(shadow.subtracted(whole));
    QPainterPath body;
    // Extended upwards by the radius and then clipped to the frame: the top stays square where it
    // meets the title bar, and only the bottom corners are rounded.
    body.addRoundedRect(frame.adjusted(0, -radius, 0, 0), radius, radius);
    QPainterPath clip;
    clip.addRect(frame);
    p.setPen(Qt::NoPen);
    p.setBrush(dark ? QColor(40, 40, 42) : QColor(246, 246, 248));
    p.drawPath(body.intersected(clip));
    const QColor ink = dark ? QColor(235, 235, 240) : QColor(28, 28, 30);
    const QColor accent(10, 122, 255);
    // The role picks the drawing; an element with a role not handled here is skipped.
    for (const app_ports::WindowElement& e : r.elements) {
        const QRectF area = to_q(e.frame);
        const QString text = QString::fromStdString(e.label);
        if (e.role == "image") {
            QLinearGradient mark(area.topLeft(), area.bottomRight());
            mark.setColorAt(0, QColor(64, 156, 255));
            mark.setColorAt(1, QColor(88, 86, 214));
            p.setPen(Qt::NoPen);
            p.setBrush(mark);
            p.drawRoundedRect(area, area.width() * 0.22, area.width() * 0.22);
            p.setPen(Qt::white);
            p.setFont(font(area.height() * 0.5, true));
            p.drawText(area, Qt::AlignCenter, text.left(1));
        } else if (e.role == "heading") {
            p.setPen(ink);
            p.setFont(font(13, true));
            p.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                       p.fontMetrics().elidedText(text, Qt::ElideRight, int(area.width())));
        } else if (e.role == "staticText") {
            p.setPen(dark ? QColor(200, 200, 206) : QColor(60, 60, 64));
            p.setFont(font(11));
            p.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
        } else if (e.role == "button") {
            // e refers into r.elements, so comparing addresses finds the list's last element. A
            // button is the default only if no element of any role follows it.
            const bool default_button = &e == &r.elements.back();
            p.setPen(default_button ? Qt::NoPen : QPen(dark ? QColor(90, 90, 96) : QColor(196, 196, 200), 1));
            p.setBrush(default_button ? accent : dark ? QColor(72, 72, 76) : QColor(255, 255, 255));
            p.drawRoundedRect(area.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
            p.setPen(default_button ? QColor(Qt::white) : ink);
            p.setFont(font(12));
            p.drawText(area, Qt::AlignCenter, p.fontMetrics().elidedText(text, Qt::ElideRight, int(area.width()) - 8));
        }
    }
}

// One of the menu-bar application's own windows: its pixels over its frame at
// its alpha (a document window with its title bar), or, before its first
// picture arrived, a faint outline with its name. The update framework's
// windows the desktop draws itself.
void draw_app_window(QPainter& p, const AppWindow& window, bool dark) {
    const auto& r = window.record;
    const QRectF frame = to_q(r.frame);
    p.save();
    // Applies to the title bar and the content alike until the restore, which the early return
    // below has to make as well.
    p.setOpacity(std::clamp(r.alpha, 0.0, 1.0));
    if (window.updater) {
        draw_updater_window(p, r, frame, dark);
        draw_title_bar(p, r, frame, dark);
        p.restore();
        return;
    }
    if (r.titled) draw_title_bar(p, r, frame, dark);
    QImage pixels;
    if (window.image)
        pixels.loadFromData(window.image->png.data(), int(window.image->png.size()), "PNG");
    // The image stays null both when no picture has arrived and when its data cannot be decoded,
    // so either case gets the outline.
    if (!pixels.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(frame, pixels);
    } else {
        p.setPen(QPen(QColor(255, 255, 255, 160), 1, Qt::DashLine));
        p.setBrush(QColor(40, 40, 44, 120));
        p.drawRoundedRect(frame, 8, 8);
        p.setPen(Qt::white);
        p.setFont(font(12));
        p.drawText(frame, Qt::AlignCenter, QString::fromStdString(r.identifier));
    }
    p.restore();
}

// The menu bar's window level: windows of a higher level are drawn over it.
constexpr int menu_bar_level = 24;

void draw_overlay(QPainter& p, const WorldSnapshot& world, const SimOverlay& overlay) {
    if (!overlay.ordered_in || !overlay.view) return;
    QRectF frame = from_appkit(world, overlay.frame);
    // Two kinds of view are handled: a dim view here, and below a flash message. std::get throws
    // if the view holds anything else.
    if (const auto* dim = std::get_if<macos::DimViewSpec>(&*overlay.view)) {
        QPainterPath shade;
        shade.addRect(frame);
        if (dim->cutout) {
            double w = dim->border ? dim->border->line_width : 0;
            double r = dim->border ? dim->border->corner_radius : 0;
            // The cutout is relative to the overlay's frame. The border is stroked centred on the
            // cutout's edge, so the hole grows by half its width on each side: with a border of 4,
            // a cutout 100 wide leaves a hole 104 wide, and the shade does not show through the
            // border.
            QRectF hole = to_q(*dim->cutout)
                              .translated(frame.topLeft())
                              .adjusted(-w / 2, -w / 2, w / 2, w / 2);
            QPainterPath cut;
            cut.addRoundedRect(hole, r, r);
            shade = shade.subtracted(cut);
        }
        p.setPen(Qt::NoPen);
        // The shade uses the view's opacity, while the border below uses its colour's own alpha.
        p.setBrush(from_rgba(dim->color, dim->opacity));
        p.drawPath(shade);
        if (dim->cutout && dim->border) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(from_rgba(dim->border->color, dim->border->color.alpha),
                          dim->border->line_width));
            p.drawRoundedRect(to_q(*dim->cutout).translated(frame.topLeft()),
                              dim->border->corner_radius, dim->border->corner_radius);
        }
        return;
    }
    const auto& flash = std::get<macos::FlashMessageViewSpec>(*overlay.view);
    // Scales every part's own alpha, so the message fades as a whole: at 0.5 the background's 0.88
    // becomes 0.44.
    double o = flash.opacity;
    // Half the height as radius gives a plain message fully round ends.
    double radius = flash.emphasized ? 24 : frame.height() / 2;
    p.setPen(QPen(QColor::fromRgbF(1, 1, 1, float(o * 0.15)), 1));
    p.setBrush(QColor::fromRgbF(0.12f, 0.12f, 0.12f, float(o * 0.88)));
    p.drawRoundedRect(frame, radius, radius);
    p.setPen(QColor::fromRgbF(1, 1, 1, float(o * 0.95)));
    p.setFont(font(flash.emphasized ? frame.height() * 0.62 : 30, flash.emphasized));
    QRectF text_area = flash.emphasized ? frame : frame.adjusted(24, 0, -24, 0);
    p.drawText(text_area, Qt::AlignCenter,
               p.fontMetrics().elidedText(QString::fromStdString(flash.text), Qt::ElideRight,
                                          int(text_area.width())));
}

}  // namespace

void prepare() {
    // An application object the caller has already made is used as it is, since Qt allows only
    // one.
    if (QGuiApplication::instance()) return;
    // Offscreen unless the caller chose a platform; nothing here needs a display.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // QGuiApplication keeps references to argc and argv, so they are static to outlive this call.
    // The application itself is never deleted and lasts until the process ends.
    static int argc = 1;
    static char name[] = "korvix-sim";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
}

// Fails if there is no display or the PNG cannot be encoded; otherwise returns the encoded bytes.
korvix::Result<std::vector<std::uint8_t>> render_png(const WorldSnapshot& world) {
    prepare();
    std::lock_guard lock(render_mutex);
    if (world.displays.empty()) return korvix::fail("the world has no display to draw");
    QRectF everything;
    // Uniting with the empty starting rectangle yields the first display's bounds. Displays left
    // of or above the main one make the top-left corner negative.
    for (const SimDisplay& d : world.displays) everything = everything.united(to_q(d.bounds));
    const double margin = 24;
    // Only ever shrinks, and looks at the width alone: 6400 wide gives 0.5. The margin is added
    // after scaling, so that image is 3248 wide.
    double scale = std::min(1.0, 3200.0 / everything.width());
    QImage image(int(everything.width() * scale + 2 * margin),
                 int(everything.height() * scale + 2 * margin),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(28, 28, 30));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Painter transforms apply to points in reverse order: shift the corner to zero, scale, then
    // add the unscaled margin. With bounds 3840 wide starting at -1920, the scale is 5/6 and x = 0
    // lands at 1920 * 5/6 + 24 = 1624.
    p.translate(margin, margin);
    p.scale(scale, scale);
    p.translate(-everything.topLeft());

    for (const SimDisplay& d : world.displays) draw_desktop(p, world, d);
    for (const SimDisplay& d : world.displays) {
        p.save();
        // Windows and overlays are drawn anew for each display and cut to it, so one that spans
        // two displays shows its part on both. The restore lifts the clip for the next display.
        p.setClipRect(to_q(d.bounds));
        // Back to front, so the frontmost window ends on top; the menu-bar
        // application's normal windows stand among them by when each came forward.
        std::vector<const AppWindow*> normal, above_windows, above_menu_bar;
        // Walked in reverse, as world.windows is below, so that earlier entries end on top within
        // the two upper groups. Levels up to 0 mix with the windows, 1 to 24 go under the menu
        // bar, and higher ones over it.
        for (auto it = world.app_windows.rbegin(); it != world.app_windows.rend(); ++it) {
            const int level = it->record.level;
            (level <= 0 ? normal : level <= menu_bar_level ? above_windows : above_menu_bar).push_back(&*it);
        }
        std::sort(normal.begin(), normal.end(),
                  [](const AppWindow* a, const AppWindow* b) { return a->stacked_at < b->stacked_at; });
        auto next_normal = normal.begin();
        for (auto it = world.windows.rbegin(); it != world.windows.rend(); ++it) {
            if (!on_screen(world, *it)) continue;
            // Merges two back-to-front sequences: application windows stacked at 3 and 8 and
            // others at 5 and 9 are drawn 3, 5, 8, 9. On a tie the application's window comes
            // later, so on top. This needs world.windows to run from front to back by stacked_at.
            for (; next_normal != normal.end() && (*next_normal)->stacked_at < it->stacked_at; ++next_normal)
                draw_app_window(p, **next_normal, world.dark);
            const SimProcess* owner = process_of(world, it->pid);
            // Both must hold: the owner is the front process, and this is the window it has
            // focused. A background process's focused window gets no ring.
            bool focused =
                owner && owner->pid == world.front_pid && owner->focused_window == it->id;
            draw_window(p, world, *it, focused);
        }
        // Those left over came forward after every window drawn above.
        for (; next_normal != normal.end(); ++next_normal) draw_app_window(p, **next_normal, world.dark);
        // From here on the order is the stacking: Dock, overlays, raised application windows, menu
        // bar, then windows above it. Moving a call changes what covers what.
        draw_dock(p, d);
        for (const SimOverlay& overlay : world.overlays) draw_overlay(p, world, overlay);
        for (const AppWindow* window : above_windows) draw_app_window(p, *window, world.dark);
        draw_menu_bar(p, world, d);
        for (const AppWindow* window : above_menu_bar) draw_app_window(p, *window, world.dark);
        p.restore();
    }
    // Done after the clipped passes, because a clip to the bounds would cut off the outer half of
    // this line.
    for (const SimDisplay& d : world.displays) {
        p.setPen(QPen(QColor(0, 0, 0, 160), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(to_q(d.bounds));
    }
    // Painting has to be finished before the image is encoded.
    p.end();

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) return korvix::fail("could not encode the snapshot as PNG");
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace korvix::sim::render
