#pragma once
// The application's design tokens: the brand and surface colours, each with
// one value for light appearances and one for dark ones, resolved against
// the appearance of whatever draws them. Colours only; spacing, fonts and
// motion are the theme's.

#include <QColor>
#include <QString>
#include <array>

namespace korvix_ui::theme {

// An appearance by its system name ("NSAppearanceNameDarkAqua" ...).
struct Appearance {
    static constexpr const char* aqua = "NSAppearanceNameAqua";
    static constexpr const char* darkAqua = "NSAppearanceNameDarkAqua";
    static constexpr const char* vibrantLight = "NSAppearanceNameVibrantLight";
    static constexpr const char* vibrantDark = "NSAppearanceNameVibrantDark";

    QString name = aqua;
    bool increasedContrast = false;

    // The best match among dark Aqua, vibrant dark, Aqua and vibrant light,
    // in that order of preference; empty when it matches none of them. The
    // high-contrast variants match their plain forms.
    QString bestMatch() const;
    bool isDark() const;

    static Appearance light() { return {aqua, false}; }
    static Appearance dark() { return {darkAqua, false}; }
    // The appearance of the running application, from its palette.
    static Appearance current();
};

// sRGB red, green, blue and alpha.
using Rgba = std::array<double, 4>;

// A colour with one value per kind of appearance.
struct DynamicColor {
    Rgba light;
    Rgba dark;
    QColor resolve(const Appearance& appearance) const;
    friend bool operator==(const DynamicColor&, const DynamicColor&) = default;
};

// `from` turned towards `to` by `share` (0...1), channel by channel, alpha
// included: the colour of a look that eases from one to the other.
QColor mixed(const QColor& from, const QColor& to, double share);

struct DS {
    // The dark values exactly when the appearance's best match is dark Aqua
    // or vibrant dark; the light values otherwise, also when nothing matches.
    static DynamicColor dynamic(Rgba light, Rgba dark) { return {light, dark}; }

    struct Color {
        static const DynamicColor& canvas();
        static const DynamicColor& raised();
        static const DynamicColor& elevated();
        static const DynamicColor& sunken();
        static const DynamicColor& ink();
        static const DynamicColor& inkMuted();
        static const DynamicColor& jade();
        static const DynamicColor& jadeSoft();
        static const DynamicColor& onJade();
        static const DynamicColor& warn();
    };
};

}  // namespace korvix_ui::theme
