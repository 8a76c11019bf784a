#pragma once
// The shared visual vocabulary every view draws with: semantic colours over
// the design tokens and the system's own colours, the motion curves, the one
// surface style for cards and panels (Elevation), the named fonts
// (Typeface) and the display serif with the languages it covers.

#include <QColor>
#include <QEasingCurve>
#include <QFont>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "app/ui/theme/design_tokens.h"

namespace korvix_ui::theme {

struct Theme {
    static const DynamicColor& link();
    static const DynamicColor& caution();
    static const DynamicColor& canvas();
    static const DynamicColor& sidebar();
    static const DynamicColor& card();
    static const DynamicColor& raised();
    static const DynamicColor& elevated();
    static const DynamicColor& sunken();
    static const DynamicColor& selection();  // the primary foreground at 10 %
    static const DynamicColor& hover();      // the primary foreground at 6 %
    static const DynamicColor& hairline();
    static const DynamicColor& line();
    static const DynamicColor& lineStrong();
    static const DynamicColor& highlight();  // clear
    static const DynamicColor& desk();
    static const DynamicColor& ink();
    static const DynamicColor& inkBody();
    static const DynamicColor& inkMuted();
    static const DynamicColor& inkFaint();
    static const DynamicColor& brand();
    static const DynamicColor& jade();
    static const DynamicColor& jadeSoft();
    static const DynamicColor& sage();
    static const DynamicColor& onBrand();
    static const DynamicColor& elevatedPane();
    static const DynamicColor& raisedPane();
    static const DynamicColor& heroInk();
    // The system's standard red and green (errors, refusals; success).
    static const DynamicColor& red();
    static const DynamicColor& green();
    // The system's quaternary fill (text boxes), before any opacity of the caller.
    static const DynamicColor& quaternaryFill();

    // A spring (settling in about its response time, critically damped) or a
    // cubic Bézier curve over a fixed duration.
    struct Animation {
        enum class Kind { spring, curve };
        Kind kind = Kind::curve;
        double seconds = 0;  // the response of a spring, the duration of a curve
        double damping = 1;
        QPointF control1;
        QPointF control2;

        int milliseconds() const;
        QEasingCurve easing() const;
    };

    struct Motion {
        static const Animation& snappy();
        static const Animation& glide();
        static const Animation& settle();
        static const Animation& fade();
        static const Animation& fadeFast();
    };
};

// The surface of a card or a panel: fill, an inner border, a top highlight and
// a shadow by level.
struct Elevation {
    struct Shadow {
        double blur = 0;
        double yOffset = 0;
        double opacity = 0;
        friend bool operator==(const Shadow&, const Shadow&) = default;
    };

    int level = 1;
    double radius = 12;
    std::optional<DynamicColor> fill;

    // Levels below 1 draw as 1, above 4 as 4.
    static Shadow shadow(int level, bool dark);
    // The border: the strong line with increased contrast.
    static const DynamicColor& borderColor(bool increasedContrast);
    void paint(QPainter& painter, const QRectF& rect, const Appearance& appearance) const;
};

// The system text styles, in the sizes macOS gives them.
enum class TextStyle { body, callout, footnote, headline, title3, title2, title, largeTitle };

struct FontSpec {
    TextStyle style = TextStyle::body;
    QFont::Weight weight = QFont::Normal;
    bool monospaced = false;
    friend bool operator==(const FontSpec&, const FontSpec&) = default;
    QFont font() const;
};

struct Typeface {
    static FontSpec body() { return {TextStyle::body}; }
    static FontSpec callout() { return {TextStyle::callout}; }
    static FontSpec detail() { return {TextStyle::callout}; }
    static FontSpec footnote() { return {TextStyle::footnote}; }
    static FontSpec rowTitle() { return {TextStyle::body}; }
    static FontSpec sectionTitle() { return {TextStyle::headline, QFont::DemiBold}; }
    static FontSpec leadLarge() { return {TextStyle::title3}; }
    static FontSpec hudPhrase() { return {TextStyle::headline, QFont::DemiBold}; }
    static FontSpec key() { return {TextStyle::callout, QFont::Normal, true}; }
    // A title font by size band; the weight given does not change it.
    static FontSpec display(double size, double weight);
    static double pointSize(TextStyle style);
};

// The display serif: registered for this process from the resources, and the
// languages it can show. When the resources do not carry it, a serif of the
// system's font packages stands in (installed by the setup script); without
// either, titles use the system font.
class FontRegistry {
public:
    static constexpr std::string_view fontName = "InstrumentSerif-Regular";

    // Where the stand-in serif is looked for, in order of preference.
    static const std::vector<std::filesystem::path>& systemStandIns();

    // Registers the serif from the core library's resources, else the first
    // stand-in that loads; once.
    static void registerBundledFonts();
    // The same from a given resources folder (its "fonts" folder or itself)
    // and given stand-ins.
    static void registerBundledFonts(const std::filesystem::path& resources,
                                     const std::vector<std::filesystem::path>& standIns = {});
    static bool serifAvailable();
    // The family the serif registered under; empty without it.
    static QString serifFamily();
    // False for ar, hi, th, ja, ko, zh, vi, ru, uk and their regional forms
    // ("zh-Hant"); exact and case-sensitive.
    static bool serifCovers(std::string_view languageCode);
    // For tests: forgets the registration.
    static void resetForTesting();
};

}  // namespace korvix_ui::theme
