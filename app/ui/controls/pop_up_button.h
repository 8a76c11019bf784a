#pragma once
// A choice among options shown as a bordered button with the chosen option's
// title and a chevron; a click opens a menu of the options (the chosen one
// checked, separators where asked). The button is as wide as its widest
// option needs, so it keeps its width whatever is chosen. Options carry integer tags; titles come
// localised and are shown as given ('&' included). It has no label of its
// own: its owner gives it an accessible name.
//
//   auto* mode = new PopUpButton({{L("Always"), 0}, {L("Off"), 2}}, 0, [](int tag) { ... });
//   mode->setSelection(1);  // when the model changes; never calls back

#include <QWidget>
#include <functional>
#include <vector>

class QMenu;

namespace korvix_ui::controls {

class BorderedButton;

class PopUpButton final : public QWidget {
public:
    struct Option {
        QString title;
        int tag = 0;
        bool separatorBefore = false;
    };

    PopUpButton(std::vector<Option> options, int selection, std::function<void(int tag)> onChoose,
                QWidget* parent = nullptr);

    void setOptions(std::vector<Option> options);
    // The model's value; never calls back.
    void setSelection(int tag);
    int selection() const { return selection_; }
    const std::vector<Option>& options() const { return options_; }
    // Chooses as the user would from the menu.
    void choose(int tag);
    BorderedButton* button() const { return button_; }
    QMenu* menu() const { return menu_; }
    // Keeps the button at least this wide, wider when an option needs it.
    void setMinimumButtonWidth(int width);

private:
    void rebuildMenu();

    std::vector<Option> options_;
    int selection_ = 0;
    std::function<void(int)> onChoose_;
    BorderedButton* button_ = nullptr;
    QMenu* menu_ = nullptr;
};

}  // namespace korvix_ui::controls
