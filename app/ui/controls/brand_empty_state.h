#pragma once
// What a pane shows where a list has nothing yet: a round badge with a
// symbol, a title, a short explanation (at most 380 points wide, wrapping) and
// one brand button that takes the first step. All texts come localised.
//
//   auto* empty = new BrandEmptyState("macwindow.on.rectangle", L("No app rules yet"),
//                                     L("Rules decide how an app's windows open."), L("Add a Rule"),
//                                     "rules.add-first", [this] { addRule(); });

#include <QWidget>
#include <functional>
#include <optional>
#include <string>

namespace korvix_ui::controls {

class BrandPrimaryButton;
class ThemedLabel;

class BrandEmptyState final : public QWidget {
public:
    static constexpr int detailWidth = 380;

    BrandEmptyState(std::string symbol, const QString& title, const QString& detail, const QString& action,
                    std::optional<std::string> identifier, std::function<void()> perform, QWidget* parent = nullptr);

    ThemedLabel* title() const { return title_; }
    ThemedLabel* detail() const { return detail_; }
    BrandPrimaryButton* button() const { return button_; }

private:
    ThemedLabel* title_ = nullptr;
    ThemedLabel* detail_ = nullptr;
    BrandPrimaryButton* button_ = nullptr;
};

}  // namespace korvix_ui::controls
