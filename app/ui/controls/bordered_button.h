#pragma once
// The plain bordered push button of sheets, banners and rows: the title on a
// raised surface with a hairline border, in the regular control size or the
// small one (banners and rows). With a menu it shows a chevron and opens the
// menu when clicked. Titles are shown as given ('&' included). Its ideal size
// holds its title whole; a pop-up's holds the widest of its options, so it
// keeps its width whatever is chosen.

#include <QPushButton>
#include <QStringList>

namespace korvix_ui::controls {

class BorderedButton final : public QPushButton {
public:
    enum class Size { regular, small };

    explicit BorderedButton(const QString& title, QWidget* parent = nullptr, Size size = Size::regular);
    const QString& title() const { return title_; }
    void setTitle(const QString& title);
    // The titles its ideal size holds besides its own (a pop-up's options).
    void setTitlesToFit(QStringList titles);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // Where the title and, with a menu, the chevron are drawn.
    QRectF titleRect() const;
    // The title as drawn: cut with an ellipsis when the button is narrower than it needs.
    QString shownTitle() const;
    QRectF chevronRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_;
    QStringList titlesToFit_;
    Size size_;
};

}  // namespace korvix_ui::controls
