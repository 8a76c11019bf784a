/*
 * Supplies the values behind the shared look and paints the card and panel surface with them. A
 * colour stays an unresolved DynamicColor until a drawing call such as Elevation::paint resolves
 * it for an Appearance, so one accessor serves light and dark. Motion presets and font specs are
 * plain data too, turned into Qt objects by easing(), milliseconds() and font(). The display serif
 * is process-wide state: until registerBundledFonts succeeds, serifAvailable() is false and
 * serifFamily() is empty.
 */
#include "app/ui/theme/theme.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QLinearGradient>
#include <QPainterPath>
#include <algorithm>
#include <array>
#include <cmath>

#include "app/core/identity/app_identity.h"
#include "app/core/logging/log.h"
#include "base/spdlog.h"

namespace korvix_ui::theme {

namespace {

// The system colours, as AppKit resolves them in light and dark appearances.
constexpr Rgba themePrimaryLight{0, 0, 0, 1}, themePrimaryDark{1, 1, 1, 1};
constexpr Rgba themeSecondaryLight{0, 0, 0, 0.5}, themeSecondaryDark{1, 1, 1, 0.55};
constexpr Rgba themeTertiaryLight{0, 0, 0, 0.26}, themeTertiaryDark{1, 1, 1, 0.25};
constexpr Rgba themeSeparatorLight{0, 0, 0, 0.1}, themeSeparatorDark{1, 1, 1, 0.1};

// Scales the alpha the colour already has instead of replacing it: 0.1 on the opaque primary gives
// 0.1, but on a colour at 0.5 it would give 0.05. The argument is a copy, so the shared constants
// stay as they are.
Rgba themeWithAlpha(Rgba c, double alpha) {
    c[3] *= alpha;
    return c;
}

// A critically damped spring's path over its response time, scaled to end at 1.
qreal themeSpringProgress(qreal t) {
    // With omega at 2π the raw spring has only reached about 0.986 at t = 1. Dividing by that end
    // value makes the curve land exactly on 1, so an animation does not jump at its last frame.
    // Halfway, at t = 0.5, it is already at about 0.83.
    constexpr double omega = 2 * 3.14159265358979323846;
    static const double end = 1 - (1 + omega) * std::exp(-omega);
    return qreal((1 - (1 + omega * t) * std::exp(-omega * t)) / end);
}

// The flag and the family change together: both are set by a successful registration and both
// cleared by resetForTesting. The string sits inside a function so that it is built on first use,
// not during static initialisation.
bool themeSerifLoaded = false;
QString& themeSerifFamily() {
    static QString family;
    return family;
}

}  // namespace

// Each accessor builds its colour on the first call and returns the same object from then on, so
// callers may keep the reference. Building late also avoids depending on the initialisation order
// of other source files.
#define KORVIX_THEME_COLOR(name, expression)         \
    const DynamicColor& Theme::name() {              \
        static const DynamicColor color = expression; \
        return color;                                \
    }
KORVIX_THEME_COLOR(link, DS::Color::jade())
KORVIX_THEME_COLOR(caution, DS::Color::warn())
KORVIX_THEME_COLOR(canvas, DS::Color::canvas())
KORVIX_THEME_COLOR(sidebar, DS::Color::elevated())
KORVIX_THEME_COLOR(card, DS::Color::raised())
KORVIX_THEME_COLOR(raised, DS::Color::raised())
KORVIX_THEME_COLOR(elevated, DS::Color::elevated())
KORVIX_THEME_COLOR(sunken, DS::Color::sunken())
KORVIX_THEME_COLOR(selection, DS::dynamic(themeWithAlpha(themePrimaryLight, 0.1), themeWithAlpha(themePrimaryDark, 0.1)))
KORVIX_THEME_COLOR(hover, DS::dynamic(themeWithAlpha(themePrimaryLight, 0.06), themeWithAlpha(themePrimaryDark, 0.06)))
KORVIX_THEME_COLOR(hairline, DS::dynamic(themeSeparatorLight, themeSeparatorDark))
KORVIX_THEME_COLOR(line, DS::dynamic(themeSeparatorLight, themeSeparatorDark))
KORVIX_THEME_COLOR(lineStrong, DS::dynamic(themeSeparatorLight, themeSeparatorDark))
KORVIX_THEME_COLOR(highlight, DS::dynamic({0, 0, 0, 0}, {0, 0, 0, 0}))
KORVIX_THEME_COLOR(desk, DS::Color::sunken())
KORVIX_THEME_COLOR(ink, DS::dynamic(themePrimaryLight, themePrimaryDark))
KORVIX_THEME_COLOR(inkBody, DS::dynamic(themePrimaryLight, themePrimaryDark))
KORVIX_THEME_COLOR(inkMuted, DS::dynamic(themeSecondaryLight, themeSecondaryDark))
KORVIX_THEME_COLOR(inkFaint, DS::dynamic(themeTertiaryLight, themeTertiaryDark))
KORVIX_THEME_COLOR(brand, DS::Color::jade())
KORVIX_THEME_COLOR(jade, DS::Color::jade())
KORVIX_THEME_COLOR(jadeSoft, DS::Color::jadeSoft())
KORVIX_THEME_COLOR(sage, DS::Color::inkMuted())
KORVIX_THEME_COLOR(onBrand, DS::Color::onJade())
KORVIX_THEME_COLOR(elevatedPane, DS::Color::elevated())
KORVIX_THEME_COLOR(raisedPane, DS::Color::raised())
KORVIX_THEME_COLOR(heroInk, DS::Color::ink())
KORVIX_THEME_COLOR(red, DS::dynamic({1, 0.231, 0.188, 1}, {1, 0.271, 0.227, 1}))
KORVIX_THEME_COLOR(green, DS::dynamic({0.157, 0.804, 0.255, 1}, {0.196, 0.843, 0.294, 1}))
KORVIX_THEME_COLOR(quaternaryFill, DS::dynamic({0, 0, 0, 0.05}, {1, 1, 1, 0.1}))
#undef KORVIX_THEME_COLOR

int Theme::Animation::milliseconds() const { return int(std::lround(seconds * 1000)); }

// The curve only maps progress from 0 to 1; the time scale comes separately from milliseconds(),
// so the two belong together. A spring is passed to Qt as a plain function pointer, which can
// carry no state, so every spring has the same shape and differs only in its seconds.
QEasingCurve Theme::Animation::easing() const {
    if (kind == Kind::spring) {
        QEasingCurve curve;
        curve.setCustomType(&themeSpringProgress);
        return curve;
    }
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // Qt starts the spline at (0, 0), so one segment ending at (1, 1) covers the whole animation.
    curve.addCubicBezierSegment(control1, control2, QPointF(1, 1));
    return curve;
}

// The three springs share one path and differ in response time alone: 240 ms here, 360 ms for
// glide and 400 ms for settle.
const Theme::Animation& Theme::Motion::snappy() {
    static const Animation a{Animation::Kind::spring, 0.24, 1.0, {}, {}};
    return a;
}
const Theme::Animation& Theme::Motion::glide() {
    static const Animation a{Animation::Kind::spring, 0.36, 1.0, {}, {}};
    return a;
}
const Theme::Animation& Theme::Motion::settle() {
    static const Animation a{Animation::Kind::spring, 0.4, 1.0, {}, {}};
    return a;
}
const Theme::Animation& Theme::Motion::fade() {
    static const Animation a{Animation::Kind::curve, 0.22, 1.0, {0.22, 0.8}, {0.24, 1.0}};
    return a;
}
const Theme::Animation& Theme::Motion::fadeFast() {
    static const Animation a{Animation::Kind::curve, 0.14, 1.0, {0.16, 1.0}, {0.3, 1.0}};
    return a;
}

Elevation::Shadow Elevation::shadow(int level, bool dark) {
    static constexpr std::array<Shadow, 4> light{{{1, 1, 0.06}, {9, 6, 0.08}, {20, 16, 0.12}, {40, 32, 0.18}}};
    static constexpr std::array<Shadow, 4> darkTable{{{1, 1, 0.4}, {9, 6, 0.45}, {20, 16, 0.55}, {40, 32, 0.65}}};
    // The clamp has to come before the cast to an unsigned index, or level 0 would wrap to a huge
    // number. Level 0 gives index 0, and level 7 gives index 3 with blur 40 and offset 32.
    std::size_t index = std::size_t(std::clamp(level, 1, 4) - 1);
    return dark ? darkTable[index] : light[index];
}

const DynamicColor& Elevation::borderColor(bool increasedContrast) {
    return increasedContrast ? Theme::lineStrong() : Theme::line();
}

// Paints from back to front: shadow, fill, border, highlight. The shadow layers are full shapes,
// not rings, so without a fill they also tint the inside of the surface. The painter's state is
// saved and restored around it all.
void Elevation::paint(QPainter& painter, const QRectF& rect, const Appearance& appearance) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(rect, radius, radius);
    // The shadow: a few widening layers stand in for the blur.
    Shadow s = shadow(level, appearance.isDark());
    const int layers = 4;
    for (int i = layers; i >= 1; --i) {
        // The widest layer comes first. At level 2 the blur of 9 gives spreads of 4.5, 3.375, 2.25
        // and 1.125. In the light look each layer has opacity 0.08 / 4 = 0.02, so they add up to
        // nearly 0.08 where all four overlap and thin out towards the edge.
        double spread = s.blur * i / layers / 2;
        QPainterPath layer;
        layer.addRoundedRect(rect.translated(0, s.yOffset).adjusted(-spread, -spread, spread, spread),
                             radius + spread, radius + spread);
        painter.fillPath(layer, QColor::fromRgbF(0, 0, 0, float(s.opacity / layers)));
    }
    if (fill) painter.fillPath(shape, fill->resolve(appearance));
    // The border and the highlight lie inside the edge.
    QRectF inner = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    // A pen of width 1 is centred on its path, so the half-unit inset keeps the whole stroke
    // within rect. The corner radius shrinks by the same half and is held at 0 for square corners.
    painter.setPen(QPen(borderColor(appearance.increasedContrast).resolve(appearance), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(inner, std::max(0.0, radius - 0.5), std::max(0.0, radius - 0.5));
    // The highlight fades out over the top 35 % of the height, 70 units on a surface 200 high. The
    // end stop is the same colour with alpha 0, so only the opacity changes along the way.
    QLinearGradient mask(QPointF(rect.center().x(), rect.top()),
                         QPointF(rect.center().x(), rect.top() + rect.height() * 0.35));
    QColor top = Theme::highlight().resolve(appearance);
    mask.setColorAt(0, top);
    top.setAlpha(0);
    mask.setColorAt(1, top);
    painter.setPen(QPen(QBrush(mask), 1));
    painter.drawRoundedRect(inner, std::max(0.0, radius - 0.5), std::max(0.0, radius - 0.5));
    painter.restore();
}

double Typeface::pointSize(TextStyle style) {
    switch (style) {
        case TextStyle::body: return 13;
        case TextStyle::callout: return 12;
        case TextStyle::footnote: return 10;
        case TextStyle::headline: return 13;
        case TextStyle::title3: return 15;
        case TextStyle::title2: return 17;
        case TextStyle::title: return 22;
        case TextStyle::largeTitle: return 26;
    }
    // Reached only by a value outside the enum, which then gets the body size.
    return 13;
}

// The bands are tested from the largest down, so the first match wins. The size asked for picks a
// style and is not the size drawn: 34 gives largeTitle at 26 points, 17 gives title3 at 15, and
// anything below 17 gives headline at 13.
FontSpec Typeface::display(double size, double) {
    if (size >= 34) return {TextStyle::largeTitle, QFont::Bold};
    if (size >= 28) return {TextStyle::title, QFont::DemiBold};
    if (size >= 22) return {TextStyle::title2, QFont::DemiBold};
    if (size >= 17) return {TextStyle::title3, QFont::DemiBold};
    return {TextStyle::headline, QFont::DemiBold};
}

QFont FontSpec::font() const {
    // A default QFont is the application's font, so a proportional style follows whatever the
    // application has set.
    QFont f = monospaced ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QFont();
    f.setPointSizeF(Typeface::pointSize(style));
    // A headline left at the normal weight becomes semibold, which means a headline cannot be
    // drawn at normal weight; another explicit weight is kept.
    f.setWeight(style == TextStyle::headline && weight == QFont::Normal ? QFont::DemiBold : weight);
    return f;
}

const std::vector<std::filesystem::path>& FontRegistry::systemStandIns() {
    // EB Garamond from Debian's fonts-ebgaramond: an open-licence display serif.
    static const std::vector<std::filesystem::path> standIns{
        "/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Regular.otf",
    };
    return standIns;
}

void FontRegistry::registerBundledFonts() {
    registerBundledFonts(korvix_app::identity::ResourceBundle::current(), systemStandIns());
}

namespace {

bool themeIsFile(const std::filesystem::path& path) {
    // The overload with an error code returns false for a path that is missing or cannot be read,
    // where the other one would throw.
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// The family the file registers under, when a font made from it at 30 points
// (as the views make it) really is that family.
std::optional<QString> themeLoadFont(const std::filesystem::path& file) {
    // Qt returns -1 for a file it cannot load. It also silently substitutes another font when a
    // family cannot be matched, so QFontInfo is asked which family was really chosen.
    // QFontDatabase needs the GUI application object to exist first.
    int id = QFontDatabase::addApplicationFont(QString::fromStdString(file.string()));
    QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
    if (!families.isEmpty() && QFontInfo(QFont(families.first(), 30)).family() == families.first())
        return families.first();
    return std::nullopt;
}

}  // namespace

void FontRegistry::registerBundledFonts(const std::filesystem::path& resources,
                                        const std::vector<std::filesystem::path>& standIns) {
    if (themeSerifLoaded) return;
    std::filesystem::path bundled;
    for (const auto& candidate : {resources / "fonts" / "InstrumentSerif-Regular.ttf",
                                  resources / "InstrumentSerif-Regular.ttf"}) {
        if (themeIsFile(candidate)) {
            bundled = candidate;
            break;
        }
    }
    std::optional<QString> family;
    if (!bundled.empty()) family = themeLoadFont(bundled);
    for (const auto& standIn : standIns) {
        if (family) break;
        if (themeIsFile(standIn)) family = themeLoadFont(standIn);
    }
    if (!family) {
        // A missing font is expected on a bare machine; one that is there and will not load is not.
        if (!bundled.empty())
            korvix_app::logging::Log::app().error("the display serif did not load; titles use the system font");
        return;
    }
    themeSerifLoaded = true;
    themeSerifFamily() = *family;
}

bool FontRegistry::serifAvailable() { return themeSerifLoaded; }

QString FontRegistry::serifFamily() { return themeSerifFamily(); }

// A listed code matches when it is the whole code or is followed by a hyphen. "zh-Hant" is
// therefore refused, while "hil" passes because its third character is not a hyphen. The size
// check keeps that character lookup in range, and an empty code counts as covered.
bool FontRegistry::serifCovers(std::string_view code) {
    for (std::string_view uncovered : {"ar", "hi", "th", "ja", "ko", "zh", "vi", "ru", "uk"}) {
        if (code == uncovered) return false;
        if (code.size() > uncovered.size() && code.substr(0, uncovered.size()) == uncovered &&
            code[uncovered.size()] == '-')
            return false;
    }
    return true;
}

// Clears only the record kept here. The font stays in Qt's database, and the next registration
// adds its file again.
void FontRegistry::resetForTesting() {
    themeSerifLoaded = false;
    themeSerifFamily().clear();
}

}  // namespace korvix_ui::theme
