#pragma once
// A text of the interface in one of the theme's fonts and colours. The text is
// always plain (never read as markup, whatever it holds) and its colour
// follows the appearance: it is resolved again whenever the application's
// palette changes (light, dark, increased contrast). Its leading edge is the
// window's: in right to left an English text starts at the right, as on a Mac
// (Qt would place a plain text by its own script).

#include <QLabel>
#include <QString>

#include "app/ui/theme/theme.h"

namespace korvix_ui::controls {

class ThemedLabel : public QLabel {
public:
    ThemedLabel(const QString& text, theme::FontSpec font, const theme::DynamicColor& color,
                QWidget* parent = nullptr);

    void setColor(const theme::DynamicColor& color);
    const theme::DynamicColor& color() const { return color_; }
    // Asks for the width of its text on one line and wraps only when the
    // layout gives it less (a word-wrapped label otherwise wraps early).
    void wrapOnlyWhenNarrow();
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyColor();
    theme::DynamicColor color_;
    bool naturalWidth_ = false;
};

}  // namespace korvix_ui::controls
