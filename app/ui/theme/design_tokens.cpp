/*
 * Holds the light and dark values of the colour tokens and picks between them by the name of an
 * appearance. A painter takes Appearance::current(), which reads the process-wide look, and hands
 * it to resolve(), whose choice rests on isDark() and bestMatch(). The tokens themselves never
 * change with the look, so a colour resolved earlier goes stale when the look changes and has to
 * be resolved again.
 */
#include "app/ui/theme/design_tokens.h"

#include "app/ui/theme/system_look.h"

namespace korvix_ui::theme {

QString Appearance::bestMatch() const {
    QString plain = name;
    // "NSAppearanceNameAccessibilityHighContrastDarkAqua" becomes "NSAppearanceNameDarkAqua", so
    // one comparison serves both forms.
    plain.replace("AccessibilityHighContrast", "");
    for (const char* candidate : {darkAqua, vibrantDark, aqua, vibrantLight})
        if (plain == QLatin1String(candidate)) return plain;
    return {};
}

bool Appearance::isDark() const {
    // A name that matches nothing gives an empty string here, equal to neither dark name, and so
    // counts as light.
    QString match = bestMatch();
    return match == QLatin1String(darkAqua) || match == QLatin1String(vibrantDark);
}

Appearance Appearance::current() {
    const SystemLook& look = systemLook();
    return {look.dark ? darkAqua : aqua, look.increaseContrast};
}

QColor DynamicColor::resolve(const Appearance& appearance) const {
    const Rgba& c = appearance.isDark() ? dark : light;
    return QColor::fromRgbF(float(c[0]), float(c[1]), float(c[2]), float(c[3]));
}

#define KORVIX_TOKEN(name, lr, lg, lb, la, dr, dg, db, da)                  \
    const DynamicColor& DS::Color::name() {                                  \
        static const DynamicColor color = DS::dynamic({lr, lg, lb, la}, {dr, dg, db, da}); \
        return color;                                                        \
    }
KORVIX_TOKEN(canvas, 0.9804, 0.9765, 0.9647, 1.0, 0.0706, 0.0706, 0.0784, 1.0)
KORVIX_TOKEN(raised, 1.0, 1.0, 1.0, 1.0, 0.1059, 0.1059, 0.1216, 1.0)
KORVIX_TOKEN(elevated, 1.0, 1.0, 1.0, 1.0, 0.1373, 0.1373, 0.1569, 1.0)
KORVIX_TOKEN(sunken, 0.949, 0.9412, 0.9216, 1.0, 0.0471, 0.0471, 0.0549, 1.0)
KORVIX_TOKEN(ink, 0.0863, 0.0863, 0.102, 1.0, 0.949, 0.9412, 0.9176, 1.0)
KORVIX_TOKEN(inkMuted, 0.4196, 0.4157, 0.4, 1.0, 0.6118, 0.6039, 0.5765, 1.0)
KORVIX_TOKEN(jade, 0.1216, 0.3098, 0.8784, 1.0, 0.4314, 0.5451, 1.0, 1.0)
KORVIX_TOKEN(jadeSoft, 0.1216, 0.3098, 0.8784, 0.08, 0.4314, 0.5451, 1.0, 0.14)
KORVIX_TOKEN(onJade, 1.0, 1.0, 1.0, 1.0, 0.0431, 0.0588, 0.1412, 1.0)
KORVIX_TOKEN(warn, 0.6039, 0.3451, 0.0, 1.0, 1.0, 0.7098, 0.2784, 1.0)
#undef KORVIX_TOKEN

QColor mixed(const QColor& from, const QColor& to, double share) {
    // From 0.2 to 0.6 a share of 0.25 gives 0.3. The share is not clamped, so callers must keep it
    // within 0...1.
    auto channel = [share](float a, float b) { return float(a + (b - a) * share); };
    return QColor::fromRgbF(channel(from.redF(), to.redF()), channel(from.greenF(), to.greenF()),
                            channel(from.blueF(), to.blueF()), channel(from.alphaF(), to.alphaF()));
}

}  // namespace korvix_ui::theme
