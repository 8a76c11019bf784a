#pragma once
// The strip overview's search field. It keeps the keyboard while the overview
// is open: typing edits the query, and the keys the overview reads (arrows,
// Tab, Shift-Tab, Return and Enter, Escape) go to the overview first as
// commands; only a command the overview leaves alone (Left and Right while
// searching) reaches the field, to move its caret.

#include <QLineEdit>
#include <functional>
#include <optional>

#include "app/core/overview/overview_model.h"

namespace korvix_ui::overview {

class OverviewSearchField final : public QLineEdit {
    Q_OBJECT
public:
    using Command = korvix_app::overview::OverviewFieldCommand;
    static constexpr int width = 400;
    static constexpr int height = 34;

    explicit OverviewSearchField(QWidget* parent = nullptr);

    // Answers whether it consumed the command.
    std::function<bool(Command)> onCommand;
    // The field's own edits of its text.
    std::function<void(const std::string& text)> onEdited;

    // Sets the text unless it is already there (the caret stays put then).
    void setQuery(const std::string& text);
    void setRightToLeft(bool rightToLeft);
    // A rounded, raised field in the colours of the look in force.
    void restyle();

    // The command a key asks for, as the field's editor names it (Up is "move
    // up"); none for typing and every other editing key.
    static std::optional<Command> command(const QKeyEvent& event);

protected:
    bool event(QEvent* event) override;
};

}  // namespace korvix_ui::overview
