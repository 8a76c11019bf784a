/*
 * Builds the placeholder for an empty list as one centred column: badge, title, explanation,
 * button. Everything is created and sized in the constructor, and the caller's function goes
 * straight to the button. The badge has its own painting and resolves its colours at each repaint,
 * so it follows the appearance.
 */
#include "app/ui/controls/brand_empty_state.h"

#include <QPainter>
#include <QVBoxLayout>

#include "app/ui/controls/brand_primary_button.h"
#include "app/ui/controls/symbol_view.h"
#include "app/ui/controls/themed_label.h"
#include "app/ui/glyphs/glyph_painter.h"
#include "app/ui/theme/theme.h"

namespace korvix_ui::controls {

namespace {

using theme::Appearance;
using theme::Theme;

// The badge: a soft disc with a thin ring and the symbol in the brand colour.
class EmptyStateBadge final : public QWidget {
public:
    EmptyStateBadge(std::string symbol, QWidget* parent) : QWidget(parent), symbol_(std::move(symbol)) {
        setFixedSize(64, 64);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Appearance appearance = Appearance::current();
        QColor disc = Theme::sage().resolve(appearance);
        disc.setAlphaF(0.16f);
        QColor ring = Theme::sage().resolve(appearance);
        ring.setAlphaF(0.35f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(disc);
        painter.drawEllipse(QRectF(rect()));
        // The ring is a second pass because disc and ring differ in opacity. Inset by half a
        // point, its one-point line stays inside the widget: on the 64-point square the ellipse
        // runs from 0.5 to 63.5 and the line covers 0 to 64.
        painter.setPen(QPen(ring, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        // The symbol scales with the title text size, not with the badge: a title size of 20 gives
        // a side of 22, placed from 21 to 43 in both directions.
        const double side = theme::Typeface::pointSize(theme::TextStyle::title) * 1.1;
        QRectF symbolArea(0, 0, side, side);
        symbolArea.moveCenter(QRectF(rect()).center());
        paintSymbolImage(painter, symbol_, symbolArea, Theme::brand().resolve(appearance));
    }

private:
    std::string symbol_;
};

}  // namespace

BrandEmptyState::BrandEmptyState(std::string symbol, const QString& title, const QString& detail,
                                 const QString& action, std::optional<std::string> identifier,
                                 std::function<void()> perform, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 24, 0, 24);
    column->setSpacing(12);
    column->addWidget(new EmptyStateBadge(std::move(symbol), this), 0, Qt::AlignHCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    title_ = new ThemedLabel(title, {theme::TextStyle::headline, QFont::DemiBold}, Theme::ink(), this);
    title_->setAlignment(Qt::AlignHCenter);
    title_->setWordWrap(true);
    // The full width, centred by the label itself: a wrapping label the layout
    // centres gets the width its hint guesses and cuts its second line off.
    texts->addWidget(title_);
    detail_ = new ThemedLabel(detail, theme::Typeface::callout(), Theme::inkMuted(), this);
    detail_->setAlignment(Qt::AlignHCenter);
    detail_->setWordWrap(true);
    // As wide as its text, up to 380 points; beyond, it wraps and grows downwards.
    detail_->setFixedWidth(std::min(detailWidth, detail_->fontMetrics().horizontalAdvance(detail) + 2));
    // Must come after the width is fixed, since the height is computed for that width. A text
    // measuring 200 gets a width of 202; one measuring 500 is held to 380 and needs the height of
    // its wrapped lines. Both sizes are taken once, from the text passed in.
    detail_->setMinimumHeight(detail_->heightForWidth(detail_->width()));
    texts->addWidget(detail_, 0, Qt::AlignHCenter);
    column->addLayout(texts);
    // Neither default nor filling: it does not answer Return in the window, and it hugs its title.
    button_ = new BrandPrimaryButton(action, std::move(identifier), false, false, std::move(perform), this);
    column->addWidget(button_, 0, Qt::AlignHCenter);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

}  // namespace korvix_ui::controls
