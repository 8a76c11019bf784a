#pragma once
// The window-title pattern of a rule: a field and "Apply", with a line of
// help below. The field is filled from the stored pattern each time the
// editor is shown and then keeps what the user types; only "Apply" hands the
// text on (Return does not). The store checks it: a pattern that is no valid
// regular expression is refused with its banner and never sent, and the
// field keeps the text so the user can correct it.

#include <QWidget>
#include <functional>
#include <optional>
#include <string>

class QLineEdit;

namespace korvix_ui::controls {
class BorderedButton;
}

namespace korvix_ui::rules_pane {

class RulePatternEditor final : public QWidget {
public:
    // `stored` reads the rule's pattern now; `save` stores a text as it.
    RulePatternEditor(std::function<std::optional<std::string>()> stored, std::function<void(const std::string&)> save,
                      QWidget* parent = nullptr);
    QLineEdit* field() const { return field_; }
    controls::BorderedButton* apply() const { return apply_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::function<std::optional<std::string>()> stored_;
    std::function<void(const std::string&)> save_;
    QLineEdit* field_ = nullptr;
    controls::BorderedButton* apply_ = nullptr;
};

}  // namespace korvix_ui::rules_pane
