#pragma once
// Plain text that wraps to the width it is given, up to a number of lines;
// what does not fit ends the last line with an ellipsis. Its height follows
// its width (at most that many lines). It may first shrink its font, down to
// a minimum scale, so that the whole text fits before any of it is cut.

#include <QString>
#include <QWidget>

#include "app/ui/theme/theme.h"

namespace korvix_ui::controls {

class LineLimitedLabel final : public QWidget {
public:
    LineLimitedLabel(QString text, int maximumLines, theme::FontSpec font, const theme::DynamicColor& color,
                     QWidget* parent = nullptr);

    void setText(QString text);
    // Shows a text that takes every line the label may show: the tallest it
    // can be, for measuring the room it may need.
    void fillEveryLine();
    const QString& text() const { return text_; }
    // How far the font may shrink (0.8: to 80 % of its size) before the text
    // is cut; 1, the default, never shrinks.
    void setMinimumScale(double scale);
    // The scale the text is drawn at for a width: 1 when it fits its lines,
    // else the largest down to the minimum at which it fits, else the minimum.
    double scaleAt(int width) const;
    // The lines shown at the given width (the last one elided when cut).
    QStringList shownLines(int width) const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QFont fontAt(double scale) const;
    int linesNeeded(const QFont& font, int width) const;
    QFont shownFont(int width) const { return fontAt(scaleAt(width)); }

    QString text_;
    int maximumLines_;
    theme::DynamicColor color_;
    double minimumScale_ = 1;
    // The last width asked for and its scale: layouts ask again and again.
    mutable int scaledWidth_ = -1;
    mutable double scale_ = 1;
};

}  // namespace korvix_ui::controls
