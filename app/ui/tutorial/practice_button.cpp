/*
 * A push button that paints itself: a rounded face with an optional symbol and a title that takes
 * one line or two. Size hints and painting share the same paddings, font and text width, so the
 * room asked for matches what is drawn. The setters ignore equal values and otherwise request a
 * new layout and a repaint.
 */
#include "app/ui/tutorial/practice_button.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

#include "app/ui/design/continuous_shape.h"
#include "app/ui/glyphs/glyph_painter.h"
#include "app/ui/theme/theme.h"
#include "app/ui/theme/tool_tip_text.h"
#include "app/ui/tutorial/practice_drawing.h"

namespace korvix_ui::tutorial {

namespace {

using theme::Theme;

// Changing a padding or the symbol's size here moves both the measuring and the painting; the two
// must not use separate numbers.
constexpr double buttonPaddingX = 8;
constexpr double buttonPaddingY = 4;
constexpr double symbolSide = 12;
constexpr double symbolGap = 5;
constexpr double buttonRadius = 5;
constexpr int buttonMinimumHeight = 22;

}  // namespace

PracticeButton::PracticeButton(QString title, std::optional<std::string> symbol, std::function<void()> action,
                               QWidget* parent)
    : QAbstractButton(parent), symbol_(std::move(symbol)) {
    // The button can be reached with Tab, but a click does not move the keyboard focus to it.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setTitle(title);
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        // Calling an empty std::function would throw, so a button without an action ignores the
        // click.
        if (action) action();
    });
}

void PracticeButton::setTitle(const QString& title) {
    if (title == title_) return;
    title_ = title;
    setAccessibleName(title_);
    setToolTip(theme::toolTipText(title_.toStdString()));
    updateGeometry();
    update();
}

void PracticeButton::setSymbol(std::optional<std::string> symbol) {
    if (symbol == symbol_) return;
    symbol_ = std::move(symbol);
    updateGeometry();
    update();
}

// The highlight makes the title semibold and so possibly wider, which is why the geometry is
// updated and not just the paint.
void PracticeButton::setHighlighted(bool highlighted) {
    if (highlighted == highlighted_) return;
    highlighted_ = highlighted;
    updateGeometry();
    update();
}

QFont PracticeButton::titleFont() const {
    QFont font = theme::Typeface::callout().font();
    font.setWeight(highlighted_ ? QFont::DemiBold : QFont::Normal);
    return font;
}

// The width left for the title: a button 100 wide leaves 84, or 67 with a symbol. At least 1 is
// returned, however narrow the button.
double PracticeButton::textWidth(int width) const {
    return std::max(1.0, width - 2 * buttonPaddingX - (symbol_ ? symbolSide + symbolGap : 0));
}

QSize PracticeButton::sizeHint() const {
    const QFontMetricsF metrics(titleFont());
    // Rounding up keeps the title on one line at the hinted width. An advance of 40.3 becomes 41,
    // the width with a symbol 74, and textWidth(74) gives back 41.
    const double text = std::ceil(metrics.horizontalAdvance(title_));
    const int width = int(text + 2 * buttonPaddingX + (symbol_ ? symbolSide + symbolGap : 0));
    return {width, heightForWidth(width)};
}

// Narrower than most titles need, at 40, so a layout may shrink the button and let the title wrap.
QSize PracticeButton::minimumSizeHint() const { return {int(2 * buttonPaddingX + 24), buttonMinimumHeight}; }

// Counts two lines as soon as the title is wider than its room. With a line height of 15 that
// gives 23 for one line and 38 for two; smaller results are raised to 22.
int PracticeButton::heightForWidth(int width) const {
    const QFontMetricsF metrics(titleFont());
    const double oneLine = metrics.horizontalAdvance(title_);
    const int lines = oneLine <= textWidth(width) ? 1 : 2;
    return std::max(buttonMinimumHeight, int(std::ceil(lines * metrics.height() + 2 * buttonPaddingY)));
}

void PracticeButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const theme::Appearance look = theme::Appearance::current();
    // Set before the first fill, so it fades face, border, symbol and title alike.
    if (!isEnabled()) painter.setOpacity(0.45);
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = design::continuousRoundedRect(area, buttonRadius);
    const QColor brand = Theme::brand().resolve(look);
    painter.fillPath(shape, Theme::elevated().resolve(look));
    if (highlighted_) painter.fillPath(shape, withAlpha(brand, 0.12));
    // Pressed takes precedence over hover, and a disabled button shows no hover.
    if (isDown())
        painter.fillPath(shape, Theme::selection().resolve(look));
    else if (hovering_ && isEnabled())
        painter.fillPath(shape, Theme::hover().resolve(look));
    painter.strokePath(shape, QPen(theme::Elevation::borderColor(look.increasedContrast).resolve(look), 1));
    if (highlighted_) painter.strokePath(shape, QPen(withAlpha(brand, 0.65), 1));
    if (hasFocus()) painter.strokePath(shape, QPen(withAlpha(brand, 0.5), 2));

    const QColor ink = highlighted_ ? brand : Theme::inkBody().resolve(look);
    double x = buttonPaddingX;
    if (symbol_) {
        // Centres the symbol vertically: in a button 22 high it starts at y = 5. The title then
        // starts at x = 25 instead of 8.
        const QRectF box(x, (height() - symbolSide) / 2, symbolSide, symbolSide);
        glyphs::paintSymbol(painter, *symbol_, box, ink, highlighted_ ? 1.7 : 1.4);
        x += symbolSide + symbolGap;
    }
    const QFont font = titleFont();
    const QFontMetricsF metrics(font);
    const double available = textWidth(width());
    // The same test as in heightForWidth(), used here to centre the block of one or two lines.
    const int lines = metrics.horizontalAdvance(title_) <= available ? 1 : 2;
    const double textHeight = lines * metrics.height();
    painter.setPen(ink);
    paintWrapped(painter, QRectF(x, (height() - textHeight) / 2, available, textHeight), title_, font, 2);
}

void PracticeButton::enterEvent(QEnterEvent*) {
    hovering_ = true;
    update();
}

void PracticeButton::leaveEvent(QEvent*) {
    hovering_ = false;
    update();
}

}  // namespace korvix_ui::tutorial
