#pragma once
// A short note under a control: a symbol, then the text in the footnote font,
// both in one colour, wrapping as needed, the whole aligned to the trailing
// edge (as settings notes and advisories sit under their control).

#include <QWidget>
#include <string>

#include "app/ui/theme/design_tokens.h"

namespace korvix_ui::controls {

class ThemedLabel;

class IconNote final : public QWidget {
public:
    IconNote(std::string symbol, const theme::DynamicColor& color, const QString& text, QWidget* parent = nullptr);
    ThemedLabel* label() const { return label_; }
    QString text() const;

private:
    ThemedLabel* label_ = nullptr;
};

}  // namespace korvix_ui::controls
