/*
 * Draws the menu bar glyph in black on transparent and turns it into the coverage bytes the status
 * item takes. image() looks a combination up by its key and calls draw() only on a miss;
 * portImage() then keeps the alpha of each pixel and drops the colour. The cache is shared by all
 * callers, has no lock and is never emptied.
 */
#include "app/ui/menu_bar/status_glyph.h"

#include <QPainter>
#include <QPainterPath>
#include <array>
#include <map>

namespace korvix_ui::menu_bar {

namespace {

struct ColumnSpan {
    double x0;
    double x1;
};

// The spans of the three columns and which is current, by the sign of the shift.
struct GlyphLayout {
    std::array<ColumnSpan, 3> columns;
    int current;
};

// The current column is 6 points wide and the others 4, with gaps of 1, so all three layouts span
// 1 to 17. Only the sign of the shift matters here: 1 and 5 give the same columns.
GlyphLayout glyphLayout(int shift) {
    if (shift < 0) return {{{{1, 7}, {8, 12}, {13, 17}}}, 0};
    if (shift > 0) return {{{{1, 5}, {6, 10}, {11, 17}}}, 2};
    return {{{{1, 5}, {6, 12}, {13, 17}}}, 1};
}

// Map nodes do not move when others are added, so the references image() returns stay valid.
std::map<QString, QImage>& glyphCache() {
    static std::map<QString, QImage> cache;
    return cache;
}

}  // namespace

QString StatusGlyph::key(int shift, bool on, bool warning) {
    // Holds the shift itself and not its sign, so shifts 1 and 2 are cached apart although they
    // look alike.
    return QString("%1-%2-%3").arg(shift).arg(on ? "true" : "false").arg(warning ? "true" : "false");
}

void StatusGlyph::draw(QPainter& painter, int shift, bool on, bool warning) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor ink(Qt::black);
    painter.setPen(QPen(ink, 1));
    GlyphLayout layout = glyphLayout(shift);
    for (int i = 0; i < 3; ++i) {
        const ColumnSpan& span = layout.columns[std::size_t(i)];
        double w = span.x1 - span.x0;
        if (i == layout.current && on) {
            QPainterPath path;
            path.setFillRule(Qt::WindingFill);
            path.addRoundedRect(QRectF(span.x0, 2, w, 11), 1, 1);
            painter.fillPath(path, ink);
        } else if (i == layout.current) {
            painter.setBrush(Qt::NoBrush);
            // The inset of half a point keeps the 1 point pen inside the column: a column from 6
            // to 12 is stroked along 6.5 and 11.5.
            painter.drawRoundedRect(QRectF(span.x0, 2, w, 11).adjusted(0.5, 0.5, -0.5, -0.5), 1, 1);
        } else {
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(span.x0, 6, w, 10).adjusted(0.5, 0.5, -0.5, -0.5), 1, 1);
        }
    }
    if (warning) {
        // The badge sits over an outer column that is not the current one: on the right, or on the
        // left when the right column is current.
        double x = shift > 0 ? 3 : 15.5;
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        // A transparent ring around the badge, cut out of the columns.
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        // Clear erases whatever the brush's colour, so the ring needs a target with alpha. It is 7
        // wide under a badge of 5, which leaves 1 point free all round.
        painter.drawEllipse(QRectF(x - 3.5, -0.5, 7, 7));
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawEllipse(QRectF(x - 2.5, 0.5, 5, 5));
    }
    painter.restore();
}

const QImage& StatusGlyph::image(int shift, bool on, bool warning) {
    auto& cache = glyphCache();
    QString k = key(shift, on, warning);
    if (auto found = cache.find(k); found != cache.end()) return found->second;
    QImage image(int(size * scale), int(size * scale), QImage::Format_ARGB32_Premultiplied);
    // Set before the painter is made, so draw() works in 18 points while the image holds 36 × 36
    // pixels.
    image.setDevicePixelRatio(scale);
    // A new QImage has undefined pixels, and the parts left undrawn must be transparent.
    image.fill(Qt::transparent);
    // Flipped: y grows downwards from the top edge.
    QPainter painter(&image);
    draw(painter, shift, on, warning);
    // The painter has to let go of the image before it is moved into the cache.
    painter.end();
    image.setText("accessibilityDescription", "Korvix");
    return cache.emplace(k, std::move(image)).first->second;
}

korvix_app::ports::StatusItemImage StatusGlyph::portImage(const QImage& image) {
    korvix_app::ports::StatusItemImage out;
    out.width = image.width() / image.devicePixelRatio();
    out.height = image.height() / image.devicePixelRatio();
    out.pixelWidth = image.width();
    out.pixelHeight = image.height();
    out.isTemplate = true;
    out.alpha.reserve(std::size_t(image.width()) * std::size_t(image.height()));
    // Pixel x, y ends up at index y * pixelWidth + x, 1296 bytes for a 36 × 36 image.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) out.alpha.push_back(std::uint8_t(qAlpha(image.pixel(x, y))));
    return out;
}

std::size_t StatusGlyph::cachedImages() { return glyphCache().size(); }

}  // namespace korvix_ui::menu_bar
