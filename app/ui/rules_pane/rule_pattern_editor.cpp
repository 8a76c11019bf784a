/*
 * Keeps no copy of the rule: text comes in through stored_ when the editor is shown and goes out
 * through save_ on a click, and in between the field alone holds the user's edit.
 */
#include "app/ui/rules_pane/rule_pattern_editor.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QShowEvent>
#include <QVBoxLayout>

#include "app/ui/controls/bordered_button.h"
#include "app/ui/controls/localized.h"
#include "app/ui/controls/themed_label.h"

namespace korvix_ui::rules_pane {

using controls::localized;
using theme::Theme;

RulePatternEditor::RulePatternEditor(std::function<std::optional<std::string>()> stored,
                                     std::function<void(const std::string&)> save, QWidget* parent)
    : QWidget(parent), stored_(std::move(stored)), save_(std::move(save)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(8);
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    field_ = new QLineEdit(this);
    field_->setObjectName(QStringLiteral("rules.title-pattern"));
    field_->setPlaceholderText(localized("Window title pattern"));
    field_->setAccessibleName(localized("Window title pattern"));
    line->addWidget(field_, 1);
    apply_ = new controls::BorderedButton(localized("Apply"), this);
    apply_->setObjectName(QStringLiteral("rules.apply-pattern"));
    apply_->setAccessibleName(localized("Apply"));
    line->addWidget(apply_);
    column->addLayout(line);
    auto* help = new controls::ThemedLabel(
        localized("Optional regular expression. Leave empty to match every window from this app."),
        theme::Typeface::footnote(), Theme::inkMuted(), this);
    help->setWordWrap(true);
    column->addWidget(help);
    // The text goes out exactly as typed, an empty field as an empty string. The check matters
    // because calling an empty std::function throws.
    connect(apply_, &QAbstractButton::clicked, this, [this] {
        if (save_) save_(field_->text().toStdString());
    });
}

void RulePatternEditor::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Filling the field then would throw away text not yet applied.
    if (event->spontaneous()) return;
    // A missing reader, a rule without a pattern and an empty pattern all end as an empty field.
    const auto pattern = stored_ ? stored_() : std::nullopt;
    field_->setText(QString::fromStdString(pattern.value_or(std::string())));
}

}  // namespace korvix_ui::rules_pane
