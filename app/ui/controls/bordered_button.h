#pragma once
// The plain bordered push button of sheets, banners and rows: the title on a
// raised surface with a hairline border, in the regular control size or the
// small one (banners and rows). With a menu it shows a chevron and opens the
// menu when clicked. Titles are shown as given ('&' included).

#include <QPushButton>

namespace korvix_ui::controls {

class BorderedButton final : public QPushButton {
public:
    enum class Size { regular, small };

    explicit BorderedButton(const QString& title, QWidget* parent = nullptr, Size size = Size::regular);
    const QString& title() const { return title_; }
    void setTitle(const QString& title);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // Where the title and, with a menu, the chevron are drawn.
    QRectF titleRect() const;
    QRectF chevronRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_;
    Size size_;
};

}  // namespace korvix_ui::controls
