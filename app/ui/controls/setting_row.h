#pragma once
// The title and explanation of one setting: the title (with an information
// button right after it when the setting has a picture), and under it the
// explanation in the muted colour, wrapping as the width asks. Both texts are
// English keys; the row localises them itself.
//
//   auto* row = new SettingRow("Window gap", "Space between windows.", InfoDiagram::gap);

#include <QWidget>
#include <optional>
#include <string>

#include "app/core/diagrams/info_diagram.h"

namespace korvix_ui::controls {

class InfoButton;
class ThemedLabel;

class SettingRow final : public QWidget {
public:
    SettingRow(std::string title, std::string detail,
               std::optional<korvix_app::diagrams::InfoDiagram> diagram = std::nullopt, QWidget* parent = nullptr);

    ThemedLabel* titleLabel() const { return title_; }
    // None when the explanation is empty.
    ThemedLabel* detailLabel() const { return detail_; }
    // None without a picture.
    InfoButton* infoButton() const { return info_; }
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

private:
    ThemedLabel* title_ = nullptr;
    ThemedLabel* detail_ = nullptr;
    InfoButton* info_ = nullptr;
};

}  // namespace korvix_ui::controls
