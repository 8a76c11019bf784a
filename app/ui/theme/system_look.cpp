/*
 * Keeps the look in force for the whole process and passes changes of it on. apply() stores the
 * new look, rebuilds the application palette from the design tokens, has the top-level windows
 * repaint and then emits changed(). Appearance::current() reads the same stored look, so
 * self-painted views and standard widgets turn dark or light together.
 */
#include "app/ui/theme/system_look.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

#include "app/ui/theme/design_tokens.h"

namespace korvix_ui::theme {

namespace {

// The standard widgets' palette for a look, from the same tokens the views paint with.
QPalette paletteFor(const SystemLook& look) {
    const Appearance appearance{look.dark ? Appearance::darkAqua : Appearance::aqua, look.increaseContrast};
    auto color = [&](const DynamicColor& c) { return c.resolve(appearance); };
    QPalette palette;
    palette.setColor(QPalette::Window, color(DS::Color::canvas()));
    palette.setColor(QPalette::Base, color(DS::Color::raised()));
    palette.setColor(QPalette::AlternateBase, color(DS::Color::sunken()));
    palette.setColor(QPalette::Button, color(DS::Color::elevated()));
    palette.setColor(QPalette::WindowText, color(DS::Color::ink()));
    palette.setColor(QPalette::Text, color(DS::Color::ink()));
    palette.setColor(QPalette::ButtonText, color(DS::Color::ink()));
    palette.setColor(QPalette::PlaceholderText, color(DS::Color::inkMuted()));
    palette.setColor(QPalette::ToolTipBase, color(DS::Color::elevated()));
    palette.setColor(QPalette::ToolTipText, color(DS::Color::ink()));
    palette.setColor(QPalette::Highlight, color(DS::Color::jade()));
    palette.setColor(QPalette::HighlightedText, QColor(Qt::white));
    palette.setColor(QPalette::Link, color(DS::Color::jade()));
    // The Disabled entries must come after the general ones: setColor() without a group writes the
    // colour to every group and would overwrite them.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, color(DS::Color::inkMuted()));
    palette.setColor(QPalette::Disabled, QPalette::Text, color(DS::Color::inkMuted()));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, color(DS::Color::inkMuted()));
    return palette;
}

}  // namespace

SystemLookCenter& SystemLookCenter::instance() {
    static SystemLookCenter* center = new SystemLookCenter;  // lives as long as the process
    return *center;
}

void SystemLookCenter::apply(const SystemLook& look) {
    if (look == look_) return;
    // Stored before the palette is set and the signal goes out, so whatever runs in answer to
    // either already reads the new look.
    look_ = look;
    // Palettes and widgets need a QApplication. Without one, the look is still stored and the
    // signal still emitted.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QApplication::setPalette(paletteFor(look));
        // Views that paint from the tokens redraw with the new colours.
        for (QWidget* window : QApplication::topLevelWidgets()) window->update();
    }
    Q_EMIT changed();
}

}  // namespace korvix_ui::theme
