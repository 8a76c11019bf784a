#pragma once
// "Floating": one row per application whose windows the user floated out of
// the strip (its icon and name), each with "Add app to strip"
// ("general.add-app.<bundle id>"), disabled while an engine operation runs.
// The pane shows the section only while the engine runs and lists one.

#include <QWidget>
#include <string>
#include <vector>

namespace korvix_app::store {
class AppStore;
}

class QAbstractButton;

namespace korvix_ui::controls {
class FormSection;
}

namespace korvix_ui::general {

class FloatingSection final : public QWidget {
public:
    explicit FloatingSection(korvix_app::store::AppStore& store, QWidget* parent = nullptr);
    // Whether there is anything to show; the rows follow the engine's state.
    bool refresh();
    // The add buttons shown now, in row order.
    std::vector<QAbstractButton*> addButtons() const;
    // The applications listed, as shown.
    std::vector<std::string> names() const;

private:
    struct Row {
        std::int64_t id = 0;
        std::string bundleID;
        std::string name;
        friend bool operator==(const Row&, const Row&) = default;
    };
    korvix_app::store::AppStore& store_;
    controls::FormSection* section_ = nullptr;
    std::vector<Row> shown_;
    std::vector<QWidget*> rowWidgets_;
    std::vector<QAbstractButton*> buttons_;
};

}  // namespace korvix_ui::general
