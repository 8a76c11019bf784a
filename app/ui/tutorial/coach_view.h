#pragma once
// The tutorial coach's content ("overlay.coach"): "Five moves" with the step
// dots and Skip on top; below, the move to make with the keys that make it
// (or the request to open a second window when the move needs one), or the
// closing sentence once all five are done. It draws the store's tutorial
// and, each time a move is completed, says the next one (or the closing
// sentence) through `announce`. A coach made anew says nothing until then.
// A step change moves the content with the glide: the old body fades out as
// the new one fades in (at once when motion is reduced).

#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/signals/signal.h"
#include "app/ui/motion/tween.h"

namespace korvix_app::store {
class AppStore;
enum class StoreField : std::uint8_t;
}  // namespace korvix_app::store

class QAbstractButton;
class QLabel;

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
    // How far the content of a new step has come in, 0...1.
    double stepShown() const { return stepShown_; }

private:
    void storeChanged(korvix_app::store::StoreField field);
    void announceStep();
    // The body on show now (the move or the closing sentence), if any.
    QWidget* shownBody() const;
    void moveContent(const QPixmap& before, const QRect& where);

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
    QLabel* leaving_ = nullptr;  // the old step's picture while it fades out
    double stepShown_ = 1;
    motion::Tween stepTween_;
    std::optional<std::int64_t> completed_;
    std::vector<std::string> announced_;
    korvix_app::signals::Connection changed_;
    korvix_app::signals::Connection live_;
};

}  // namespace korvix_ui::tutorial
