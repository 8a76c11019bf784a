/*
 * Builds the whole row once from the rule and keeps no reference to it, so a changed rule, or an
 * icon that becomes known later, shows only in a newly made row.
 */
#include "app/ui/rules_pane/rule_row.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/core/rules_pane/rule_summary.h"
#include "app/core/text/text.h"
#include "app/ui/controls/line_limited_label.h"
#include "app/ui/controls/symbol_view.h"
#include "app/ui/controls/themed_label.h"
#include "app/ui/design/app_icons.h"

namespace korvix_ui::rules_pane {

namespace {

namespace core = korvix_app;
using theme::Theme;

}  // namespace

RuleRow::RuleRow(const core::settings::WindowRule& rule, QWidget* parent) : QWidget(parent) {
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    // Decided before either widget is made, so placeholder_ and the kind of icon_ always agree.
    // Both branches ask for 28, which keeps the texts of different rows aligned.
    placeholder_ = design::AppIcons::entry(rule.bundleIdentifier).miss();
    if (placeholder_)
        icon_ = new controls::SymbolView("app.dashed", Theme::inkFaint(), 22, QSize(28, 28));
    else
        icon_ = new design::AppIconView(rule.bundleIdentifier, "app", 28);
    line->addWidget(icon_, 0, Qt::AlignVCenter);
    auto* texts = new QWidget;
    auto* lines = new QVBoxLayout(texts);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(2);
    const QString name = design::applicationName(rule.bundleIdentifier);
    // Only the label gets the isolated form; the accessible name below uses the plain one.
    name_ = new controls::ThemedLabel(QString::fromStdString(core::text::isolated(name.toStdString())), theme::Typeface::body(), Theme::ink());
    lines->addWidget(name_);
    // Kept for two uses: the label is limited to one line, while the accessible name carries the
    // full text.
    const QString summary = QString::fromStdString(core::rules_pane::RuleSummary::text(rule));
    summary_ = new controls::LineLimitedLabel(summary, 1, theme::Typeface::callout(), Theme::inkMuted());
    lines->addWidget(summary_);
    line->addWidget(texts, 1, Qt::AlignVCenter);
    // Name and summary read together.
    setAccessibleName(name + QStringLiteral(", ") + summary);
}

}  // namespace korvix_ui::rules_pane
