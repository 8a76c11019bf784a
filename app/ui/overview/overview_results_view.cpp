/*
 * Shows the overview model's search results as a list, with the list model, the view and the
 * delegate all reading the same results instead of keeping copies. A row number is therefore the
 * link between them, and reload() has to follow each change of the results so that Qt's idea of
 * the rows matches. The highlight also lives in the overview model: followSelection() repaints and
 * scrolls, and the delegate compares identifiers as it paints. A click travels from the row to its
 * entry and on to the model's onChoose.
 */
#include "app/ui/overview/overview_results_view.h"

#include <QPainter>
#include <QScrollBar>

#include "app/core/localization/localizer.h"
#include "app/core/text/text.h"
#include "app/ui/design/app_icons.h"
#include "app/ui/design/continuous_shape.h"
#include "app/ui/glyphs/glyph_painter.h"
#include "app/ui/theme/theme.h"

namespace korvix_ui::overview {

namespace core = korvix_app;
using theme::Appearance;
using theme::Theme;

OverviewResultsModel::OverviewResultsModel(const core::overview::OverviewModel& model, QObject* parent)
    : QAbstractListModel(parent), model_(model) {}

int OverviewResultsModel::rowCount(const QModelIndex& parent) const {
    // A flat list has no children, so a valid parent gets 0 rows.
    return parent.isValid() ? 0 : int(model_.results().size());
}

// The pointer leads into the model's own results, so use it at once and don't keep it past a
// change of them. A row outside the list, such as the -1 of an invalid index, gives null.
const core::overview::WindowSearchEntry* OverviewResultsModel::entry(int row) const {
    const auto& results = model_.results();
    return row >= 0 && std::size_t(row) < results.size() ? &results[std::size_t(row)] : nullptr;
}

// Display text is not answered, because the delegate draws from the entry itself; these roles
// serve accessibility and identification.
QVariant OverviewResultsModel::data(const QModelIndex& index, int role) const {
    const auto* e = entry(index.row());
    if (!e) return {};
    switch (role) {
        case Qt::AccessibleTextRole: return QString::fromStdString(e->accessibilityLabel());
        case windowIDRole: return QVariant::fromValue<qlonglong>(e->id);
        case identifierRole: return QString("overlay.overview.result.%1").arg(e->id);
        default: return {};
    }
}

void OverviewResultsModel::reload() {
    // Nothing happens between the two calls because the results have already changed elsewhere.
    // The reset makes the attached view forget its layout and ask for the row count again.
    beginResetModel();
    endResetModel();
}

// Searches from the top and gives none for a window that is not among the results.
std::optional<int> OverviewResultsModel::row(std::int64_t windowID) const {
    const auto& results = model_.results();
    for (std::size_t i = 0; i < results.size(); ++i)
        if (results[i].id == windowID) return int(i);
    return std::nullopt;
}

OverviewResultsView::OverviewResultsView(core::overview::OverviewModel& model, QWidget* parent)
    : QListView(parent), model_(model), results_(new OverviewResultsModel(model, this)) {
    setObjectName("overlay.overview.results");
    setAccessibleName(QString::fromStdString(core::localization::L("Search windows")));
    setModel(results_);
    setItemDelegate(new OverviewResultDelegate(model, this));
    // This holds only while sizeHint gives each row the same height.
    setUniformItemSizes(true);  // rows are laid out as they scroll into view
    // Spacing surrounds each item, so two neighbours add 1 + 1.
    setSpacing(1);              // 2 between rows
    setFrameShape(QFrame::NoFrame);
    // Qt's own selection stays off because the highlighted row is decided by the overview model.
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);  // the search field keeps the keyboard
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setMaximumWidth(maximumWidth);
    setContentsMargins(8, 8, 8, 8);
    // These margins move the viewport in from the widget's edge, which is why paintedElements()
    // has to shift its frames.
    setViewportMargins(8, 8, 8, 8);
    viewport()->setAutoFillBackground(false);
    setStyleSheet("QListView { background: transparent; }");
    connect(this, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (const auto* e = results_->entry(index.row())) model_.onChoose(e->id);
    });
}

void OverviewResultsView::reload() {
    results_->reload();
    followSelection();
}

void OverviewResultsView::followSelection() {
    // The whole viewport is repainted, since the row that lost the highlight has to change as well
    // and is not known here.
    viewport()->update();
    const auto& id = model_.selection().id;
    if (!id) return;
    if (auto row = results_->row(*id)) scrollTo(results_->index(*row), QAbstractItemView::EnsureVisible);
}

// Lists the rows that are at least partly in view. visualRect answers in viewport coordinates, so
// each frame is moved by the viewport's position to become relative to this widget: with the
// viewport at y 8, a row at y 50 is reported at 58.
std::vector<desktop::PaintedElement> OverviewResultsView::paintedElements() const {
    std::vector<desktop::PaintedElement> elements;
    const QRect shown = viewport()->rect();
    const auto& results = model_.results();
    for (int row = 0; row < int(results.size()); ++row) {
        const QRect r = visualRect(results_->index(row));
        if (!r.intersects(shown)) continue;
        const auto& entry = results[std::size_t(row)];
        desktop::PaintedElement e;
        e.identifier = "overlay.overview.result." + std::to_string(entry.id);
        e.role = "row";
        e.label = entry.accessibilityLabel();
        e.frame = QRectF(r.translated(viewport()->pos()));
        // Without a selection the comparison is false for every row.
        e.selected = model_.selection().id == entry.id;
        elements.push_back(std::move(e));
    }
    return elements;
}

OverviewResultDelegate::OverviewResultDelegate(const core::overview::OverviewModel& model, QObject* parent)
    : QStyledItemDelegate(parent), model_(model) {}

QSize OverviewResultDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), OverviewResultsView::rowHeight};
}

// Lays out a row from its leading edge: icon, then text, then the Return symbol if the row is
// highlighted. Right-to-left swaps the two ends, while the vertical positions stay the same.
void OverviewResultDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    const auto& results = model_.results();
    if (index.row() < 0 || std::size_t(index.row()) >= results.size()) return;
    const auto& entry = results[std::size_t(index.row())];
    const bool selected = model_.selection().id == entry.id;
    const Appearance appearance = Appearance::current();
    const bool rtl = option.direction == Qt::RightToLeft;

    // The painter is shared with the other rows, so its state is saved here and restored at the
    // end; a return added in between would have to restore it too.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF row = option.rect;
    if (selected) painter->fillPath(design::continuousRoundedRect(row, 8), Theme::brand().resolve(appearance));

    const QColor ink = selected ? QColor(Qt::white) : Theme::ink().resolve(appearance);
    QColor muted = selected ? QColor(Qt::white) : Theme::inkMuted().resolve(appearance);
    if (selected) muted.setAlphaF(0.8f);
    // In a row 48 high, the inner area runs from 6 to 42 and its centre is 24, so the icon of 28
    // spans 10 to 38.
    const QRectF inner = row.adjusted(12, 6, -12, -6);
    const double icon = 28;
    const QRectF iconRect(rtl ? inner.right() - icon : inner.left(), inner.center().y() - icon / 2, icon, icon);
    design::paintAppIcon(*painter, iconRect, entry.bundleID, "macwindow");

    const double returnSize = selected ? 13 : 0;
    // For a row 640 wide, left to right, the inner area runs from 12 to 628 and the icon ends at
    // 40. Text starts at 52 and ends at 628, or at 607 when highlighted, as the symbol takes 13
    // and its gap 8.
    const double textLeft = rtl ? inner.left() + (selected ? returnSize + 8 : 0) : iconRect.right() + 12;
    const double textRight = rtl ? iconRect.left() - 12 : inner.right() - (selected ? returnSize + 8 : 0);
    // A very narrow row would give a negative width; it is held at 0.
    const QRectF text(textLeft, inner.top(), std::max(0.0, textRight - textLeft), inner.height());

    const QFont headingFont = theme::Typeface::body().font();
    const QFont subtitleFont = theme::Typeface::callout().font();
    const QFontMetricsF headingMetrics(headingFont), subtitleMetrics(subtitleFont);
    // A title or a name with line breaks keeps to its one line.
    const std::string subtitle = core::text::lineBreaksToSpaces(entry.subtitle());
    // Heading and subtitle are centred as one block with 1 between them; without a subtitle the
    // heading is centred alone.
    const double block = headingMetrics.height() + (subtitle.empty() ? 0 : 1 + subtitleMetrics.height());
    double y = text.center().y() - block / 2;
    const int align = int((rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop) | Qt::TextSingleLine;
    painter->setFont(headingFont);
    painter->setPen(ink);
    painter->drawText(QRectF(text.left(), y, text.width(), headingMetrics.height()), align,
                      headingMetrics.elidedText(QString::fromStdString(core::text::lineBreaksToSpaces(entry.heading())),
                                                Qt::ElideRight, text.width()));
    if (!subtitle.empty()) {
        y += headingMetrics.height() + 1;
        painter->setFont(subtitleFont);
        painter->setPen(muted);
        painter->drawText(QRectF(text.left(), y, text.width(), subtitleMetrics.height()), align,
                          subtitleMetrics.elidedText(QString::fromStdString(subtitle), Qt::ElideRight, text.width()));
    }
    if (selected) {
        const QRectF mark(rtl ? inner.left() : inner.right() - returnSize, inner.center().y() - returnSize / 2,
                          returnSize, returnSize);
        glyphs::paintGlyph(*painter, glyphs::GlyphKind::returnKey, mark, muted);
    }
    painter->restore();
}

}  // namespace korvix_ui::overview
