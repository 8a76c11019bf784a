/*
 * Builds a column from two keys: a line with the title and an optional information button, then
 * the explanation if there is one. The labels and the button receive texts already localised, and
 * the row's height for a given width comes from its layout.
 */
#include "app/ui/controls/setting_row.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/core/localization/localizer.h"
#include "app/ui/controls/info_button.h"
#include "app/ui/controls/themed_label.h"
#include "app/ui/theme/theme.h"

namespace korvix_ui::controls {

using korvix_app::localization::L;
using theme::Theme;
using theme::Typeface;

SettingRow::SettingRow(std::string title, std::string detail,
                       std::optional<korvix_app::diagrams::InfoDiagram> diagram, QWidget* parent)
    : QWidget(parent) {
    const QString localizedTitle = QString::fromStdString(L(title));
    const QString localizedDetail = QString::fromStdString(L(detail));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* titleLine = new QHBoxLayout;
    titleLine->setContentsMargins(0, 0, 0, 0);
    titleLine->setSpacing(4);
    title_ = new ThemedLabel(localizedTitle, Typeface::rowTitle(), Theme::ink(), this);
    title_->wrapOnlyWhenNarrow();
    titleLine->addWidget(title_, 0, Qt::AlignVCenter);
    // The button depends on the picture alone and carries the explanation too, so a row with a
    // picture but an empty detail has a button and no detail label.
    if (diagram) {
        info_ = new InfoButton(localizedDetail, diagram, localizedTitle, this);
        titleLine->addWidget(info_, 0, Qt::AlignVCenter);
    }
    // Takes the spare width, so the button stays next to the title instead of drifting to the far
    // edge.
    titleLine->addStretch(1);
    column->addLayout(titleLine);
    // Whether there is an explanation is asked of the key, before localising.
    if (!detail.empty()) {
        detail_ = new ThemedLabel(localizedDetail, Typeface::detail(), Theme::inkMuted(), this);
        detail_->setWordWrap(true);
        column->addWidget(detail_);
    }
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

// The constructor always installs the layout, so it can be used here without a check. The height
// varies with the width because the labels can wrap.
bool SettingRow::hasHeightForWidth() const { return layout()->hasHeightForWidth(); }

int SettingRow::heightForWidth(int width) const { return layout()->heightForWidth(width); }

}  // namespace korvix_ui::controls
