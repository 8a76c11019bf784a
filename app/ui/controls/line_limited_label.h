#pragma once
// Plain text that wraps to the width it is given, up to a number of lines;
// what does not fit ends the last line with an ellipsis. Its height follows
// its width (at most that many lines).

#include <QString>
#include <QWidget>

#include "app/ui/theme/theme.h"

namespace korvix_ui::controls {

class LineLimitedLabel final : public QWidget {
public:
    LineLimitedLabel(QString text, int maximumLines, theme::FontSpec font, const theme::DynamicColor& color,
                     QWidget* parent = nullptr);

    void setText(QString text);
    const QString& text() const { return text_; }
    // The lines shown at the given width (the last one elided when cut).
    QStringList shownLines(int width) const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    int maximumLines_;
    theme::DynamicColor color_;
};

}  // namespace korvix_ui::controls
