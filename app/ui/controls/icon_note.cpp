/*
 * Sets an icon and a wrapping label side by side, and works out the label's minimum width from its
 * text.
 */
#include "app/ui/controls/icon_note.h"

#include <QHBoxLayout>
#include <algorithm>

#include "app/ui/controls/symbol_view.h"
#include "app/ui/controls/themed_label.h"
#include "app/ui/theme/theme.h"

namespace korvix_ui::controls {

namespace {
// Caps the label's minimum width: a text 200 wide asks for 202, one 900 wide for 380.
constexpr int maxLineWidth = 380;
}

IconNote::IconNote(std::string symbol, const theme::DynamicColor& color, const QString& text, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    // Takes the spare width, which pushes icon and text to the trailing edge.
    row->addStretch(1);
    auto* icon = new SymbolView(std::move(symbol), color, 10, QSize(12, 14), this);
    // Top alignment keeps the icon beside the first line when the text wraps.
    row->addWidget(icon, 0, Qt::AlignTop);
    label_ = new ThemedLabel(text, theme::Typeface::footnote(), color, this);
    label_->setWordWrap(true);
    label_->setAlignment(Qt::AlignTrailing | Qt::AlignTop);
    // A wrapping label asks for a narrow column: a short note stays on one line.
    label_->setMinimumWidth(std::min(maxLineWidth, label_->fontMetrics().horizontalAdvance(text) + 2));
    row->addWidget(label_, 0, Qt::AlignTop);
    setAccessibleName(text);
}

QString IconNote::text() const { return label_->text(); }

}  // namespace korvix_ui::controls
