/*
 * Lays out the grouped form and paints its cards. A page stacks sections above a closing stretch;
 * a section stacks an optional header, a card and a footer made on first use. The hairlines are no
 * widgets: the card finds them at paint time by walking its children, so rows must become its
 * children in the order they are laid out, which addRow sees to.
 */
#include "app/ui/controls/form_section.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "app/ui/controls/themed_label.h"
#include "app/ui/theme/theme.h"

namespace korvix_ui::controls {

namespace {

using theme::Appearance;
using theme::Theme;

constexpr double cardRadius = 8;

// The card: the rows on the card colour, a hairline between two rows.
class FormCard final : public QWidget {
public:
    explicit FormCard(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Appearance appearance = Appearance::current();
        QPainterPath shape;
        // Half a pixel in, so that the one-wide border stroke is not clipped at the widget's edge.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cardRadius, cardRadius);
        painter.fillPath(shape, Theme::card().resolve(appearance));
        painter.strokePath(shape, QPen(theme::Elevation::borderColor(appearance.increasedContrast).resolve(appearance), 1));
        painter.setPen(QPen(Theme::line().resolve(appearance), 1));
        QWidget* previous = nullptr;
        // The card's layout is a child as well, but no widget, so the cast drops it. A hidden row
        // is passed over and leaves no doubled line.
        for (QObject* child : children()) {
            auto* row = qobject_cast<QWidget*>(child);
            if (!row || row->isHidden() || row->objectName() == QLatin1String("korvix.anchorHighlight")) continue;
            if (previous) {
                // QRect::bottom() is the last row of pixels, hence the + 1. A row with bottom 39
                // and the next with top 57 give (40 + 57) / 2 = 48.5, the middle of the gap.
                const double y = (previous->geometry().bottom() + 1 + row->geometry().top()) / 2.0;
                painter.drawLine(QPointF(FormSection::rowPaddingH, y), QPointF(width() - FormSection::rowPaddingH, y));
            }
            previous = row;
        }
    }
};

}  // namespace

FormSection::FormSection(const QString& header, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    if (!header.isEmpty()) {
        theme::FontSpec headerFont = theme::Typeface::body();
        headerFont.weight = QFont::DemiBold;
        header_ = new ThemedLabel(header, headerFont, Theme::ink(), this);
        header_->setContentsMargins(2, 0, 2, 0);
        column->addWidget(header_);
    }
    card_ = new FormCard(this);
    cardRows_ = new QVBoxLayout(card_);
    cardRows_->setContentsMargins(rowPaddingH, rowPaddingV, rowPaddingH, rowPaddingV);
    // Padding below one row, a pixel for the hairline, padding above the next: 8 + 1 + 8 = 17.
    cardRows_->setSpacing(2 * rowPaddingV + 1);
    column->addWidget(card_);
}

QWidget* FormSection::addRow(QWidget* row) {
    row->setParent(card_);
    cardRows_->addWidget(row);
    ++rows_;
    return row;
}

void FormSection::setFooter(const QString& footer) {
    if (!footer_) {
        footer_ = new ThemedLabel(footer, theme::Typeface::footnote(), Theme::inkMuted(), this);
        footer_->setWordWrap(true);
        footer_->setContentsMargins(2, 0, 2, 0);
        // The constructor has already added the card, so the footer lands beneath it.
        layout()->addWidget(footer_);
    }
    footer_->setText(footer);
    // An empty footer takes no room.
    footer_->setVisible(!footer.isEmpty());
}

LabeledRow::LabeledRow(QWidget* label, QWidget* content, QWidget* parent)
    : QWidget(parent), label_(label), content_(content) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(label, 1, Qt::AlignVCenter);
    row->addWidget(content, 0, Qt::AlignVCenter | Qt::AlignTrailing);
}

FormPage::FormPage(QWidget* parent) : QWidget(parent), column_(new QVBoxLayout(this)) {
    column_->setContentsMargins(24, 20, 24, 24);
    column_->setSpacing(20);
    // Takes the spare height so that sections keep to the top; addSection counts on it staying the
    // last item.
    column_->addStretch(1);
}

void FormPage::addSection(QWidget* section) {
    // Before the closing stretch.
    column_->insertWidget(column_->count() - 1, section);
}

}  // namespace korvix_ui::controls
