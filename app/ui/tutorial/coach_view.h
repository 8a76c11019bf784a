#pragma once
// The tutorial coach's content ("overlay.coach"): "Five moves" with the step
// dots and Skip on top; below, the move to make with the keys that make it
// (or the request to open a second window when the move needs one), or the
// closing sentence once all five are done. It draws the store's tutorial
// and, each time a move is completed, says the next one (or the closing
// sentence) through `announce`. A coach made anew says nothing until then.

#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/signals/signal.h"

namespace korvix_app::store {
class AppStore;
enum class StoreField : std::uint8_t;
}  // namespace korvix_app::store

class QAbstractButton;

namespace korvix_ui::controls {
class ThemedLabel;
}
namespace korvix_ui::theme {
class KeycapRow;
}
namespace korvix_ui::onboarding {
class DotRow;
}

namespace korvix_ui::tutorial {

class CoachView final : public QWidget {
public:
    static constexpr int width = 400;
    static constexpr int padding = 20;

    struct Hooks {
        std::function<void()> skip;
        std::function<void(const std::string& text)> announce;
    };

    CoachView(korvix_app::store::AppStore& store, Hooks hooks, QWidget* parent = nullptr);

    void refresh();
    // The height the content needs at the coach's width.
    int contentHeight() const;

    onboarding::DotRow* dots() const { return dots_; }
    QAbstractButton* skipButton() const { return skip_; }
    controls::ThemedLabel* moveTitle() const { return moveTitle_; }
    controls::ThemedLabel* request() const { return request_; }
    QWidget* keys() const { return keysRow_; }
    theme::KeycapRow* keycaps() const { return keys_; }
    controls::ThemedLabel* finishedText() const { return finishedText_; }
    // The texts said so far, for tests.
    const std::vector<std::string>& announced() const { return announced_; }

private:
    void storeChanged(korvix_app::store::StoreField field);
    void announceStep();

    korvix_app::store::AppStore& store_;
    Hooks hooks_;
    onboarding::DotRow* dots_ = nullptr;
    QAbstractButton* skip_ = nullptr;
    QWidget* moveBody_ = nullptr;
    controls::ThemedLabel* moveTitle_ = nullptr;
    controls::ThemedLabel* request_ = nullptr;
    QWidget* keysRow_ = nullptr;
    theme::KeycapRow* keys_ = nullptr;
    QWidget* finishedBody_ = nullptr;
    controls::ThemedLabel* finishedText_ = nullptr;
    std::optional<std::int64_t> completed_;
    std::vector<std::string> announced_;
    korvix_app::signals::Connection changed_;
    korvix_app::signals::Connection live_;
};

}  // namespace korvix_ui::tutorial
