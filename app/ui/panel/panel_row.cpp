/*
 * Turns a row's record into cached Qt strings and widget state, then paints from that cache alone.
 * present() compares the new record with what is held, returns early when nothing differs, and
 * otherwise updates the changed attributes and asks for a repaint. paintContent(), called by the
 * base class after the fill, works inwards from both edges: the icon moves the left edge, key caps
 * and accessory the right one, and the title and detail share the width between.
 */
#include "app/ui/panel/panel_row.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <QStyle>

#include "app/core/text/text.h"
#include "app/ui/glyphs/glyph_painter.h"
#include "app/ui/panel/row_glyphs.h"
#include "app/ui/panel/qt_text.h"
#include "app/ui/theme/theme.h"
#include "app/ui/theme/tool_tip_text.h"

namespace korvix_ui::panel {

using korvix_app::menu_panel::MenuPopoverItem;
using korvix_app::menu_panel::RowPresentation;
using theme::Appearance;
using theme::Theme;

namespace {

constexpr int iconWidth = 16;
constexpr int spacing = 8;
constexpr int accessoryWidth = 12;


}  // namespace

PanelRow::PanelRow(QWidget* parent) : MenuRowButton(parent) {
    setMinimumHeight(minimumHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize PanelRow::sizeHint() const { return {284, minimumHeight}; }

void PanelRow::present(const MenuPopoverItem& item, const std::optional<std::string>& highlighted) {
    // The highlighted id enters only here; whether the row is lit comes back out as part of the
    // presentation.
    auto presentation = RowPresentation::make(item, highlighted);
    // Titles and details are names from outside (windows, apps, profiles):
    // a line break in one is drawn as a space, keeping the row to one line.
    QString title = qtext(korvix_app::text::lineBreaksToSpaces(item.title));
    // No detail and an empty detail both become an empty string, which paintContent skips.
    QString detail = item.detail ? qtext(korvix_app::text::lineBreaksToSpaces(*item.detail)) : QString();
    std::optional<QString> symbol;
    if (item.symbol) symbol = qtext(*item.symbol);
    // Enabled and checked are compared with the widget's real state, not a stored copy: clicking a
    // checkable button toggles it by itself, and the next present() then puts the record's value
    // back.
    const bool drawn = title != title_ || detail != detail_ || symbol != symbol_ || item.glyph != glyph_ ||
                       !(presentation == presentation_) || isEnabled() == item.disabled ||
                       isChecked() != item.checked;
    if (!drawn) return;
    // Each attribute only when it changed: a new name or property tells
    // accessibility and the desktop, and a panel may hold a thousand rows.
    const bool renamed = presentation.identifier != presentation_.identifier;
    // These comparisons have to come before presentation_ is overwritten below; after the move
    // there is no old value left to compare with.
    const bool relabelled = presentation.accessibilityLabel != presentation_.accessibilityLabel;
    const bool revalued = presentation.accessibilityValue != presentation_.accessibilityValue;
    const bool retipped = presentation.tooltip != presentation_.tooltip;
    title_ = std::move(title);
    detail_ = std::move(detail);
    symbol_ = std::move(symbol);
    glyph_ = item.glyph;
    presentation_ = std::move(presentation);
    // Read from the member, as the local presentation has just been moved from.
    keycaps_ = presentation_.keycaps ? qtext(*presentation_.keycaps) : QString();
    if (renamed) {
        id_ = qtext(item.id);
        setObjectName(qtext(presentation_.identifier));
    }
    if (relabelled) setAccessibleName(qtext(presentation_.accessibilityLabel));
    if (revalued) {
        setAccessibleDescription(qtext(presentation_.accessibilityValue));
        setProperty("korvix.value", qtext(presentation_.accessibilityValue));
    }
    // The selected trait of a row that is on.
    if (isCheckable() != item.checked) setCheckable(item.checked);
    if (isChecked() != item.checked) setChecked(item.checked);
    // Outside text (window titles) is never read as markup.
    if (retipped) setToolTip(theme::toolTipText(presentation_.tooltip));
    if (isEnabled() == item.disabled) setEnabled(!item.disabled);
    // The base class paints the fill from its own flag, so the flag has to follow the
    // presentation.
    setLit(presentation_.lit);
    update();
}

void PanelRow::paintContent(QPainter& painter, const QRect& content, bool onFill) {
    const Appearance appearance = Appearance::current();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QColor onBrand = Theme::onBrand().resolve(appearance);
    // Over the fill every colour becomes the on-brand one, the check mark's included, since brand
    // ink on a brand fill would not show. Key caps, chevron and detail are set apart there by an
    // alpha of 0.85 instead of a different hue.
    const QColor ink = onFill ? onBrand : Theme::ink().resolve(appearance);
    const QColor secondary = onFill ? onBrand : Theme::inkMuted().resolve(appearance);
    QColor faint = onFill ? onBrand : Theme::inkFaint().resolve(appearance);
    if (onFill) faint.setAlphaF(0.85);
    QColor detailColor = secondary;
    if (onFill) detailColor.setAlphaF(0.85);
    const QColor brand = onFill ? onBrand : Theme::brand().resolve(appearance);

    // Laid out left to right, then mirrored for a right-to-left language.
    const auto place = [&](QRect r) { return rtl ? QStyle::visualRect(Qt::RightToLeft, content, r) : r; };
    const int top = content.top();
    const int height = content.height();
    int left = content.left();
    // QRect::right() is the last pixel inside, so one is added to get an exclusive edge. In a row
    // 284 wide the content runs from 8 to 276, and `right - left` is its true width of 268.
    int right = content.right() + 1;

    // Leading icon.
    const auto& p = presentation_;
    const QRect iconRect = place(QRect(left + int(p.leadingIndent), top, iconWidth, height));
    // A row that asks for a symbol but has none falls through to its glyph.
    if (p.leading == RowPresentation::Leading::symbol && symbol_) {
        // Centres a 14-high band: in a row 28 high, 7 is taken off the top and the bottom.
        glyphs::paintSymbol(painter, symbol_->toStdString(), QRectF(iconRect).adjusted(0, (height - 14) / 2.0, 0, -(height - 14) / 2.0),
                            secondary);
    } else if (p.leading == RowPresentation::Leading::check) {
        if (p.leadingVisible)
            glyphs::paintSymbol(painter, "checkmark", QRectF(iconRect).adjusted(2, (height - 11) / 2.0, -2, -(height - 11) / 2.0),
                                brand);
    } else {
        glyphs::paintGlyph(painter, glyphKind(glyph_), QRectF(iconRect).adjusted(0, (height - 14) / 2.0, 0, -(height - 14) / 2.0),
                           secondary);
    }
    // Moved on even when the check is hidden, so titles of checked and unchecked rows line up.
    // Without an indent the title starts at 8 + 16 + 8 = 32.
    left += int(p.leadingIndent) + iconWidth + spacing;

    // Right-hand pieces, from the edge inwards: key caps, accessory, detail.
    QFont caption = theme::Typeface::callout().font();
    if (!keycaps_.isEmpty()) {
        const QFontMetricsF capsMetrics(caption, this);
        // Rounded up with a pixel to spare: an advance of 30.2 gives 32, and the right edge goes
        // from 276 to 236.
        const int width = int(std::ceil(capsMetrics.horizontalAdvance(keycaps_))) + 1;
        const QRect capsRect = place(QRect(right - width, top, width, height));
        painter.setFont(caption);
        painter.setPen(faint);
        // Key caps read left to right in every language.
        painter.drawText(capsRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextForceLeftToRight, keycaps_);
        right -= width + spacing;
    }
    if (p.trailing != RowPresentation::Trailing::none) {
        const QRectF accessory(place(QRect(right - accessoryWidth, top, accessoryWidth, height)));
        const QRectF mark = accessory.adjusted(0, (height - accessoryWidth) / 2.0, 0, -(height - accessoryWidth) / 2.0);
        if (p.trailing == RowPresentation::Trailing::check) {
            glyphs::paintSymbol(painter, "checkmark", mark, brand);
        } else {
            // The turn is made about the mark's centre, and undone by restore() so that the title
            // and detail are not drawn turned as well. An open chevron needs no mirroring, as down
            // is the same in both directions.
            painter.save();
            painter.translate(mark.center());
            // Open: pointing down; closed: pointing to the reading direction's end.
            if (p.chevronOpen) painter.rotate(90);
            else if (rtl) painter.scale(-1, 1);
            painter.translate(-mark.center());
            glyphs::paintSymbol(painter, "chevron.right", mark, faint);
            painter.restore();
        }
        right -= accessoryWidth + spacing;
    }

    const QFont body = theme::Typeface::rowTitle().font();
    const QFontMetricsF metrics(body, this);
    // Negative when the pieces on both sides leave no room; the max(0.0, ...) below keeps the
    // upper bound of each clamp from falling under its lower one.
    const double available = right - left;
    // The title first; the detail takes what is left after the spacer.
    const double titleAdvance = metrics.horizontalAdvance(title_);
    // With 184 available, a title of 150 leaves the detail 184 - 150 - 8 = 26. A title of 200 is
    // held to 184 and the detail gets 0, so it isn't drawn.
    const double titleWidth = std::clamp(titleAdvance, 0.0, std::max(0.0, available));
    double detailWidth = 0;
    if (!detail_.isEmpty())
        detailWidth = std::clamp(metrics.horizontalAdvance(detail_), 0.0, std::max(0.0, available - titleWidth - spacing));
    // Cut only what does not fit (rounding must not cut a title that does).
    const auto fitted = [&](const QString& text, double width, double advance) {
        return advance <= width + 0.5 ? text : metrics.elidedText(text, Qt::ElideRight, width);
    };
    // Set again because the key caps may have left their smaller setup on the painter; it must
    // match the font measured above or the cuts would be wrong.
    painter.setFont(body);
    painter.setPen(ink);
    const Qt::Alignment leading = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    const Qt::Alignment trailing = (rtl ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter;
    painter.drawText(place(QRect(left, top, int(std::ceil(titleWidth)) + 1, height)), leading,
                     fitted(title_, titleWidth, titleAdvance));
    if (detailWidth > 0) {
        painter.setPen(detailColor);
        const int width = int(std::ceil(detailWidth)) + 1;
        // Ends at the right edge left over by the caps and accessory, so the detail sits against
        // them and any slack falls between it and the title.
        painter.drawText(place(QRect(right - width, top, width, height)), trailing,
                         fitted(detail_, detailWidth, metrics.horizontalAdvance(detail_)));
    }
}

}  // namespace korvix_ui::panel
