/*
 * Shows one step as a row: a painted mark or a spinner in a narrow column, then a wrapping title.
 * Everything that varies passes through setRow(), which the constructor also uses, so a row looks
 * the same whether it was built with a state or changed to it later. The mark keeps its own copy
 * of the row, as it needs it whenever it is painted.
 */
#include "app/ui/onboarding/check_row_view.h"

#include <QHBoxLayout>
#include <QPainter>

#include "app/ui/controls/localized.h"
#include "app/ui/controls/progress_spinner.h"
#include "app/ui/controls/themed_label.h"
#include "app/ui/glyphs/glyph_painter.h"
#include "app/ui/theme/theme.h"

namespace korvix_ui::onboarding {

namespace {
namespace core = korvix_app;
using core::onboarding::CheckRow;
using theme::Theme;
// Together with the row's spacing of 12 this sets the title's left edge at 36, which the
// accessibility page repeats as the indent of its divider.
constexpr int markColumn = 24;
constexpr int markSide = 22;
}  // namespace

// The check mark (a brand disc with the mark in the on-brand colour) or the number.
class CheckRowView::Mark final : public QWidget {
public:
    explicit Mark(QWidget* parent) : QWidget(parent) { setFixedSize(markColumn, markSide); }
    void setRow(const CheckRow& row) {
        row_ = row;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const auto look = theme::Appearance::current();
        // Centred across the column: (24 - 22) / 2 leaves 1 point on each side.
        const QRectF square((width() - markSide) / 2.0, 0, markSide, markSide);
        if (row_.mark() == CheckRow::Mark::done) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Theme::brand().resolve(look));
            // The inset of 1.5 makes a disc 19 across; the tick below gets the middle 10 points,
            // 22 less 6 on both sides.
            painter.drawEllipse(square.adjusted(1.5, 1.5, -1.5, -1.5));
            glyphs::paintSymbol(painter, "checkmark", square.adjusted(6, 6, -6, -6), Theme::onBrand().resolve(look),
                                2.2);
            return;
        }
        if (row_.mark() == CheckRow::Mark::number) {
            const QColor color = row_.current ? Theme::brand().resolve(look) : Theme::inkFaint().resolve(look);
            // The symbol name is put together from the number, so step 2 asks for "2.circle"; the
            // painter has to know a symbol for each number in use.
            glyphs::paintSymbol(painter, std::to_string(row_.number) + ".circle", square, color, 1.0);
        }
    }

private:
    CheckRow row_{};
};

CheckRowView::CheckRowView(const CheckRow& row, QWidget* parent) : QWidget(parent), row_(row) {
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 12, 0, 12);
    line->setSpacing(12);
    auto* markBox = new QWidget(this);
    // The fixed width holds the title in place when the 22-point mark gives way to the 16-point
    // spinner.
    markBox->setFixedWidth(markColumn);
    auto* stack = new QHBoxLayout(markBox);
    stack->setContentsMargins(0, 0, 0, 0);
    mark_ = new Mark(markBox);
    spinner_ = new controls::ProgressSpinner(16, markBox);
    stack->addWidget(mark_, 0, Qt::AlignCenter);
    stack->addWidget(spinner_, 0, Qt::AlignCenter);
    line->addWidget(markBox, 0, Qt::AlignVCenter);
    title_ = new controls::ThemedLabel(QString(), theme::Typeface::body(), Theme::ink(), this);
    title_->setWordWrap(true);
    line->addWidget(title_, 1, Qt::AlignVCenter);
    setRow(row);
}

// Defined here because turning these pointers into QWidget pointers needs the full types, which
// the header only declares.
QWidget* CheckRowView::spinner() const { return spinner_; }
QWidget* CheckRowView::mark() const { return mark_; }

void CheckRowView::setRow(const CheckRow& row) {
    row_ = row;
    const bool waiting = row.mark() == CheckRow::Mark::waiting;
    // Mark and spinner share the column, so one is hidden whenever the other shows.
    mark_->setVisible(!waiting);
    mark_->setRow(row);
    spinner_->setVisible(waiting);
    const QString title = controls::localized(row.title);
    title_->setText(title);
    title_->setColor(row.done ? Theme::inkMuted() : Theme::ink());
    setAccessibleName(title);
    const std::string_view value = row.accessibilityValue();
    // Written on each call, even when empty, so a row that leaves a state also loses the value
    // that went with it.
    setProperty("korvix.value", value.empty() ? QString() : controls::localized(value));
    setAccessibleDescription(value.empty() ? QString() : controls::localized(value));
}

}  // namespace korvix_ui::onboarding
